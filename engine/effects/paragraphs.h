// A text animated paragraph by paragraph: at its first paragraph animation the whole text is
// exchanged for its paragraph characters; when all the slide's animations are over the
// paragraph characters give way to the whole text again.
#pragma once

#include <cstdint>

#include "engine/effects/request.h"

namespace effects {

// Both do nothing for a text part without pieces; both return 0.
int32_t WriteParagraphSplit(const EffectRequest& r);
int32_t WriteParagraphRejoin(const EffectRequest& r);

}  // namespace effects
