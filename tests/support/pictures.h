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

// An 8-bit RGBA PNG; pixel(x, y) gives the colour, alpha(x, y) its alpha.
std::string EncodeTestPng(int width, int height, const PixelAt& pixel,
                          const std::function<uint8_t(int x, int y)>& alpha);

// An EMF of width x height pixels at 96 dpi around the records (each a type and its 32-bit
// parameters), ended with the end-of-file record.
std::string EmfRecord(uint32_t type, const std::vector<uint32_t>& params);
std::string TestEmf(int width, int height, const std::string& records, uint16_t handles);

}  // namespace testsupport
