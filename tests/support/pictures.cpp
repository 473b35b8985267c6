#include "tests/support/pictures.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace testsupport {

std::string EncodeTestJpeg(int width, int height, const PixelAt& pixel, int quality,
                           bool progressive) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < width; ++x) {
      const Rgb c = pixel(x, y);
      row[3 * x] = c.r;
      row[3 * x + 1] = c.g;
      row[3 * x + 2] = c.b;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

bool WriteTestJpeg(const std::string& path, int width, int height, const PixelAt& pixel,
                   int quality) {
  const std::string bytes = EncodeTestJpeg(width, height, pixel, quality);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

bool WriteTestJpeg(const std::string& path, int width, int height, Rgb seed) {
  return WriteTestJpeg(path, width, height, [seed](int x, int y) {
    return Rgb{static_cast<uint8_t>((seed.r + x * 4) & 255),
               static_cast<uint8_t>((seed.g + y * 4) & 255), seed.b};
  });
}

void PutLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string WmfRecord(uint16_t function, const std::vector<uint16_t>& params) {
  std::string r;
  PutLe(r, 3 + static_cast<uint32_t>(params.size()), 4);
  PutLe(r, function, 2);
  for (uint16_t p : params) PutLe(r, p, 2);
  return r;
}

std::string PlaceableWmf(uint16_t width, uint16_t height, const std::string& records,
                         uint16_t objects) {
  std::string placeable;
  PutLe(placeable, 0x9AC6CDD7, 4);
  PutLe(placeable, 0, 2);
  for (uint32_t v : {0u, 0u, uint32_t{width}, uint32_t{height}}) PutLe(placeable, v, 2);
  PutLe(placeable, 96, 2);
  PutLe(placeable, 0, 4);
  uint16_t sum = 0;
  for (size_t i = 0; i < 20; i += 2) {
    sum ^= static_cast<uint16_t>(static_cast<uint8_t>(placeable[i]) |
                                 static_cast<uint8_t>(placeable[i + 1]) << 8);
  }
  PutLe(placeable, sum, 2);
  std::string header;
  PutLe(header, 1, 2);  // in memory
  PutLe(header, 9, 2);
  PutLe(header, 0x0300, 2);
  PutLe(header, static_cast<uint32_t>(9 + records.size() / 2), 4);
  uint32_t largest = 0;  // in words
  for (size_t at = 0; at + 4 <= records.size();) {
    uint32_t words = 0;
    for (int i = 3; i >= 0; --i) words = words << 8 | static_cast<uint8_t>(records[at + i]);
    if (words == 0) break;
    largest = std::max(largest, words);
    at += size_t{words} * 2;
  }
  PutLe(header, objects, 2);
  PutLe(header, largest, 4);
  PutLe(header, 0, 2);
  return placeable + header + records;
}

}  // namespace testsupport
