// The movie being written: the driver writes into one movie at a time, its current context. A
// single movie has one context, a divided output two (the main movie and the current slide
// movie); block handlers switch to the slide movie for what they write and back.
#pragma once

#include <cstdint>
#include <string>

#include "engine/assembly/as3sections.h"
#include "engine/swf/output.h"

namespace driver {

struct Conversion;

// The most frames a movie header can count (16 bits).
inline constexpr uint32_t kMaxMovieFrames = 65535;

struct MovieContext {
  swf::MovieFilePair pair;
  std::string path;           // the movie file the pair writes
  uint16_t frameCounter = 0;  // ShowFrame tags written so far: the frame being built
  uint32_t framesWritten = 0;  // the same count without the 16-bit wrap, for the frame limit
  uint16_t nextCharacterId = 1;
  assembly::FrameScriptFlags scriptFlags{};  // frames that carry an AS3 frame script
  uint16_t slideStartFrame = 0;
  uint16_t previousEndFrame = 0;
};

enum class MovieKind : uint8_t { Main = 0, Slide = 1 };

struct MovieContexts {
  MovieContext main;
  MovieContext slide;
  MovieKind current = MovieKind::Main;

  MovieContext& Current() { return current == MovieKind::Main ? main : slide; }
};

// Makes the slide movie (section suffix ".ASSUB") or the main movie (".AS") current.
void SwitchToSlideMovie(MovieContexts& contexts);
void SwitchToMainMovie(MovieContexts& contexts);

// Ends the current frame: the action object's actions for it, ShowFrame, frame counter + 1, and
// the listing's frame-end line. mainMovie 1 for a frame of the main movie, 0 for one of a slide
// movie. 0, or the first write error. A movie that passes kMaxMovieFrames fails the conversion
// at once, with an "ERRORINFO:" line.
int32_t CloseFrame(Conversion& c, uint8_t mainMovie);

// Counts one closed frame: frame counter + 1 (16 bits) and the unwrapped count. Every frame
// closed without CloseFrame is counted with this.
void CountFrame(MovieContext& movie);

// Closes a movie pair (both files). A pair whose writes failed is logged as an "ERRORINFO:" line
// with its name and marks the conversion failed, so the result never reports such a movie as
// done.
void CloseMovie(Conversion& c, swf::MovieFilePair& pair, const std::string& name);

}  // namespace driver
