// The last part of a slide's end: the slide cleared away, the picture of its final state left for
// the next transition, the frames to the next slide, the slide's frame marks, and the end of the
// slide's output (its HTML5 document, or in a divided output the whole slide movie).
#pragma once

namespace driver {

struct Conversion;

// Runs after the slide's last-state frame; ends with the main movie current.
void FinishSlideFrames(Conversion& c);

}  // namespace driver
