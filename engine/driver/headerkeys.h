// Header keys of the description file: the conversion's option values, the engine settings they
// set, and the side actions some of them start at once (the output choice, the work-file list,
// the optional helper libraries, the HTML5 folder, the AS3 sections and the main movie).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/slides/conversion.h"

namespace driver {

// The header key handlers in the order the main loop offers them a line (FPS first, SLIDENUMSTR
// last), with the player, page and video keys at their places among them.
std::span<const KeyHandler> HeaderKeyHandlers();

// The 8.8 frame rate of a frame rate: the real value times 256, truncated.
uint16_t FrameRateFixed(double fps);
// An integer size or position of the description file scaled by SIZESCALE (32-bit unsigned
// arithmetic, as the add-in's numbers were always read).
uint32_t ScaleSize(uint32_t value, uint32_t sizeScale);

// The header keys the conversion cannot go on without: TEMPDIR, SIZEWIDTH, SIZEHEIGHT, SLIDECOUNT,
// an output path ending in "swf", "avi" or "xtl", and an opened main movie. Checked once, when the
// first slide starts or at the end; a missing one is logged as an "ERRORINFO:" line. 0 when all
// are there, else 1. Also settles what a missing PPTVERSION means for the export readers.
int32_t CheckRequiredHeaderKeys(Conversion& c);

}  // namespace driver
