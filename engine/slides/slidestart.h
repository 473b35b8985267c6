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
struct SlideObject;

std::span<const KeyHandler> SlideStartKeyHandlers();

// The SLIDENUM handler; value is the slide's number in the presentation.
void StartSlide(Conversion& c, const std::string& value);

// Once, on the first slide: the conversion-wide resources and the main movie's opening frames
// and definitions (stage clip, first frame, movie variables, holders, Protect, background).
void SetUpMainMovie(Conversion& c);

// The frame-range placeholder and the navigation variables of the slide in the main movie's
// current frame: they say which slide shows.
void WriteSlideNavVariables(Conversion& c);

// The movie of slide n of a divided output: the movie path without its last 4 characters
// followed by "%04d.swf" (DIVISION 1), or a folder of that name holding "%d.swf" (DIVISION 2);
// "" for an undivided output.
std::string SlideMoviePath(const std::string& moviePath, uint32_t division, uint32_t slide);

// Height of the stage clip rectangles: the movie height, plus the status bar's when it is on.
uint32_t StageClipHeight(const Conversion& c);

// The folder the captured frames of a video output go to, ending in a separator: the work
// folder's "avi" for AVI 1, the output path with the extension "files" for AVI 2; "" otherwise.
std::string VideoFrameFolder(const Conversion& c);

// The scratch background record wrapped in sprites: the character, piece count 1, positions,
// sizes and rotations 0, alphas 255, scales 1.0, no end fill colour.
void SetScratchBackground(SlideObject& record, uint16_t characterId);

}  // namespace driver
