// Small pictures made for the tests: JPEGs written by libjpeg itself, and placeable metafiles.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};
// The colour of the pixel at column x of row y (top row first).
using PixelAt = std::function<Rgb(int x, int y)>;

// A baseline JPEG of width x height pixels (libjpeg's defaults at the given quality), or a
// progressive one.
std::string EncodeTestJpeg(int width, int height, const PixelAt& pixel, int quality = 75,
                           bool progressive = false);
// The same written to path; false when the file cannot be written.
bool WriteTestJpeg(const std::string& path, int width, int height, const PixelAt& pixel,
                   int quality = 75);
// A gradient from a colour seed, so that pictures of different seeds never share bytes:
// red rises along x, green along y, blue stays.
bool WriteTestJpeg(const std::string& path, int width, int height, Rgb seed);

// Little-endian bytes of v appended to out.
void PutLe(std::string& out, uint32_t v, int bytes);

// One metafile record: its size in words, the function and its parameters.
std::string WmfRecord(uint16_t function, const std::vector<uint16_t>& params);
// A placeable metafile of width x height units at 96 per inch around the records (which end
// with the end-of-file record); objects is the number of objects the records create.
std::string PlaceableWmf(uint16_t width, uint16_t height, const std::string& records,
                         uint16_t objects);

}  // namespace testsupport
