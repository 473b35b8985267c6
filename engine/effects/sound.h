// An animation's sound: started in the effect's first moving frame, or at the start of every
// character or word of a text; for a video, recorded in the soundtrack tables instead.
#pragma once

#include <cstdint>

#include "engine/effects/request.h"

namespace effects {

// glyphCount, firstWord and lastWord are the text pass's values. Returns 0.
int32_t WriteEffectSound(const EffectRequest& r, uint16_t glyphCount, uint16_t firstWord,
                         uint16_t lastWord);

}  // namespace effects
