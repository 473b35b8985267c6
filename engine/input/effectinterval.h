// Delay between the characters or words of a text effect, taken from the presentation's own data.
#pragma once

#include <cstdint>
#include <string>

namespace driver {

// Negative: minus the delay in seconds; positive: the delay as a percentage of the effect's
// duration; fixed values by effect name where nothing is found. effective and stated are the
// effect's effective and stated durations in one unit; textUnit is 1 character, 2 word.
double ReadEffectIterateInterval(const std::string& workFolder, const std::string& filesFolder,
                                 int32_t page, int32_t slidePosition, int32_t shapeNumber,
                                 int32_t k, const std::string& effectName, double effective,
                                 double stated, int32_t version, int32_t textUnit,
                                 int32_t animationNumber);

}  // namespace driver
