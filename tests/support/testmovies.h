// Small movies for the player tests, written with the engine's SWF writer: frames of one colour
// filling the stage, frame labels, stop actions, and a holder clip that a movie is loaded into.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/pictures.h"

namespace testsupport {

struct TestFrame {
  std::optional<Rgb> colour;  // a rectangle of this colour over the whole stage from here on
  std::string label;          // a frame label when not empty
  bool stop = false;          // a stop action
  std::string loadUrl;        // loads this movie into the holder clip (AVM1 loadMovie)
  bool waitForHolder = false; // plays the frame before again until the holder has 2 frames
};

struct TestMovie {
  int32_t width = 64;
  int32_t height = 48;
  uint16_t frameRate = 12 << 8;  // 8.8 fixed point
  Rgb background{255, 255, 255};
  std::string holder;  // when not empty: an empty clip of this name placed on the first frame
  std::vector<TestFrame> frames;
};

// The movie (uncompressed, version 8).
std::string BuildTestMovie(const TestMovie& movie);
// Frames 0.. of the given colours, one after another.
TestMovie ColourFrames(int32_t width, int32_t height, const std::vector<Rgb>& colours);

}  // namespace testsupport
