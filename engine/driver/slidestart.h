// The start of a slide (SLIDENUM): numbering, the slide movie of a divided output, the slide's
// HTML5 data file, the main movie's set-up on the first slide, the per-slide resets, the status
// bar, the labels and scripts of the slide's first main-movie frame, and progress.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace driver {

struct Conversion;
struct KeyHandler;

std::span<const KeyHandler> SlideStartKeyHandlers();

// The SLIDENUM handler; value is the slide's number in the presentation.
void StartSlide(Conversion& c, const std::string& value);

// Once, on the first slide: the conversion-wide resources and the main movie's opening frames
// and definitions (stage clip, first frame, movie variables, holders, Protect, background).
void SetUpMainMovie(Conversion& c);

// The movie of slide n of a divided output: the movie path without its last 4 characters
// followed by "%04d.swf" (DIVISION 1) or "\%d.swf" (DIVISION 2).
std::string SlideMoviePath(const std::string& moviePath, uint32_t division, uint32_t slide);

}  // namespace driver
