// The effect dispatcher: one animation's request turned into its fragments. The whole-object
// pass runs on the object's record, the text pass on the record after it; each finds the name's
// row in the name table, fills the argument list in the row's form, runs the generator, the
// visibility update and the record update, then the after-effect. The closing steps write the
// sound, clear the next-step fragments and split or rejoin a text animated by paragraph.
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/objecttable.h"
#include "engine/effects/request.h"

namespace effects {

// 1 + the sum over the first `records` records of 0, 2 or 2n - 2 for a piece count of 0, 1 or
// n >= 2, in 16 bits (records past the table count nothing).
uint16_t EffectDepthBase(std::span<const driver::SlideObject> table, uint32_t records);

// Always 0; nothing inside is examined.
int32_t EffectDispatch(const EffectRequest& request);

}  // namespace effects
