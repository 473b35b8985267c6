// The controller movie through which the real player reaches a movie's frames: an AVM1 movie
// with the movie's stage size, frame rate and background that loads the movie into level 1 and
// offers two ExternalInterface callbacks to the page, "qget" (target, property) and "qcall"
// (target, method, argument), where target is a path such as "_level1" or "_level1.slide6".
// It also counts its frame ticks in _level0.qticks and keeps _level0.qplaying: whether level 1's
// frame moved on the last tick.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::player {

struct MovieFacts {
  int32_t width = 0;  // stage size in pixels
  int32_t height = 0;
  uint16_t frameRate = 0;  // 8.8 fixed point, as in the header
  int32_t frameCount = 0;  // as the header counts them
  uint8_t red = 255, green = 255, blue = 255;  // background; white when the movie sets none
  // Labels of the main timeline and their frames (from 0), in movie order.
  std::vector<std::pair<std::string, int32_t>> labels;
};

// Reads an "FWS" or "CWS" movie's header, its background colour and its frame labels; false when
// it is not such a movie or is cut short before its frame rate.
bool ReadMovieFacts(const std::string& moviePath, MovieFacts& out);

// The frame of a main-timeline label (the first exact match, else the first match without regard
// to ASCII case); -1 when there is none.
int32_t LabelFrame(const MovieFacts& facts, const std::string& label);

// A URL path segment: bytes other than letters, digits and "-._~" percent-encoded.
std::string EncodeUrlSegment(std::string_view utf8);

// An uncompressed version 8 movie of width x height pixels around the tags (which end with End).
std::vector<uint8_t> Version8Movie(int32_t width, int32_t height, uint16_t frameRate,
                                   uint16_t frameCount, const std::vector<uint8_t>& tags);

// The controller movie (version 8) that loads movieUrl into level 1.
std::vector<uint8_t> ControllerMovie(const MovieFacts& facts, std::string_view movieUrl);

}  // namespace platform::player
