// The last part of a slide's end: the slide cleared away, the picture of its final state left for
// the next transition, the frames to the next slide, the slide's frame marks, and the end of the
// slide's output (its HTML5 document, or in a divided output the whole slide movie).
#pragma once

#include <cstdint>
#include <string>

namespace driver {

struct Conversion;

// Runs after the slide's last-state frame; ends with the main movie current.
void FinishSlideFrames(Conversion& c);

// The label the slide sends the show to when it ends: "%d.0" of the next slide, "END" after the
// last slide (SLIDECOUNT). Its holders show it as it ends, the old slide of the next transition:
// the jump entry "L%d", which loads them again first, would keep it standing for those loads.
std::string NextSlideLabel(uint32_t slide, uint32_t slideCount);

// Divided output: the current slide movie's closing frames (its "%d.END" label, the frames that
// hand nextlabel back to the main movie, "SUBEND"), its End tag and its HTML5 document, then the
// finished file: the compiled script spliced in (ScriptMode 3), the real header, the frame limit
// flag and compression (compress argument 1). A header that cannot be rewritten is logged and
// fails the conversion; a failed compression keeps the movie uncompressed (logged).
void FinishSlideMovie(Conversion& c);

}  // namespace driver
