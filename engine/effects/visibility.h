// Whether an object shows in the slide's start and end pictures, kept after every effect: only
// an object's first effect on the slide decides its start; every effect decides its end.
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/objecttable.h"

namespace effects {

// Entrance (build type 8): hidden at start, visible at end; exit: the reverse.
void ApplyEntranceExitState(std::span<driver::SlideObject> table, uint16_t index,
                            int32_t buildType);
// Visible at start and end.
void ApplyEmphasisState(std::span<driver::SlideObject> table, uint16_t index);
// Hidden at end; at start hidden for build type 8, else visible.
void ApplyTransientState(std::span<driver::SlideObject> table, uint16_t index, int32_t buildType);

}  // namespace effects
