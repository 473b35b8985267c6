// The first frame of a slide: every slide object at its slide-start placement, embedded movies
// loaded, media clips that start here, the hyperlink hot-spots and the animations' first frames.
#pragma once

namespace driver {

struct Conversion;

// Writes and closes the slide's first frame into the current movie (the slide movie of a divided
// output, which switches to the main movie for the media clips and back).
void WriteSlideFirstFrame(Conversion& c);

}  // namespace driver
