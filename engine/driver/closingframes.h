// The main movie's closing frames: every slide's jump entry ("L%d") and end sequence ("%d.END"),
// then the "END" frame, the final stop or loop frame and the End tag.
#pragma once

#include <cstdint>
#include <string>

namespace driver {

struct Conversion;

// Frames each slide adds to the closing frames: jump entry, end frame and continue frame; a
// divided output also loads the slide movie twice (three frames each), DIVISION 1 without video
// after a frame of its own that leaves at once when the slide's copies stand.
inline constexpr uint32_t kClosingFramesPerSlide = 3;
inline constexpr uint32_t kClosingFramesPerDividedSlide = 9;
inline constexpr uint32_t kClosingFramesPerSlideWithCopies = 10;

// Writes the closing frames into the main movie, which becomes the current movie. Nothing when
// the main movie is not open. 0, or the first write error of the frames' own tags.
int32_t WriteMainMovieClosingFrames(Conversion& c);

// The AS3 frame script that moves the loader of the last depth-3 copy into the new holder.
std::string LastLoaderScript();

}  // namespace driver
