#include "engine/driver/slideendframes.h"

#include "engine/driver/entry.h"

namespace driver {

void FinishSlideFrames(Conversion&) {}

}  // namespace driver
