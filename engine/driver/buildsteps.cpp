/*
 * Leaves the conversion unchanged and gives an empty time list for any steps.
 */
#include "engine/driver/buildsteps.h"

#include "engine/driver/entry.h"

namespace driver {

void WriteBuildSteps(Conversion&) {}
std::vector<double> EvenClickTimes(std::span<const BuildStep>, double) { return {}; }

}  // namespace driver
