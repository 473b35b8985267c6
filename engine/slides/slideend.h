// The end of a slide (SLIDEEND): the slide collected so far becomes frames, in a fixed order: the
// text list, the slide-start picture, the transition with its layering and loader frames, the
// first frame, the build steps, the last state and the slide-end frames.
#pragma once

#include <span>

#include "engine/swf/output.h"

namespace driver {

struct Conversion;
struct DepthInUse;
struct KeyHandler;

std::span<const KeyHandler> SlideEndKeyHandlers();

// The SLIDEEND handler. Ends with the main movie current.
void EndSlide(Conversion& c);

// Removes every depth whose flag is set (RemoveObject2) and clears all flags. 0, or the first
// write error.
int32_t RemoveUsedDepths(DepthInUse& depths, swf::MovieFilePair& pair);

}  // namespace driver
