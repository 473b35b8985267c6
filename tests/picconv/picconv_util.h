// Helpers of the picture converter tests: a temporary folder, the entries of our picconv, and
// independent readers and writers of the picture formats (libjpeg and libpng used directly).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "tests/support/files.h"
#include "tests/support/pictures.h"

namespace picconv_test {

struct TestDir : testsupport::TempFolder {
  TestDir() : TempFolder("pic") {}
};

using testsupport::ReadAll;
using testsupport::WriteAll;

inline uint32_t Le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b.at(at + i));
  return v;
}

inline void Put(std::string& out, uint32_t v, int bytes) { testsupport::PutLe(out, v, bytes); }

// RGBA pixels, top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

inline Picture Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  Picture p{width, height, {}};
  for (int i = 0; i < width * height; ++i) p.rgba.insert(p.rgba.end(), {r, g, b, a});
  return p;
}

inline void WritePng(const std::string& path, const Picture& p) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(p.width);
  image.height = static_cast<png_uint_32>(p.height);
  image.format = PNG_FORMAT_RGBA;
  ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, p.rgba.data(), 0, nullptr), 0);
}

// A JPEG made and read by libjpeg itself.
inline std::string EncodeJpeg(const Picture& p, int quality = 95) {
  return testsupport::EncodeTestJpeg(
      p.width, p.height,
      [&p](int x, int y) {
        const uint8_t* px = p.At(x, y);
        return testsupport::Rgb{px[0], px[1], px[2]};
      },
      quality);
}

inline Picture DecodeJpeg(const std::string& bytes) {
  jpeg_decompress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&c, TRUE);
  c.out_color_space = JCS_RGB;
  jpeg_start_decompress(&c);
  Picture p{static_cast<int>(c.output_width), static_cast<int>(c.output_height), {}};
  std::vector<uint8_t> row(static_cast<size_t>(p.width) * 3);
  while (c.output_scanline < c.output_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&c, rows, 1);
    for (int x = 0; x < p.width; ++x) {
      p.rgba.insert(p.rgba.end(), {row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 255});
    }
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  return p;
}

// A baseline frame header (what the movie writer's size reader looks for) is present.
inline bool HasBaselineFrame(const std::string& jpeg) {
  return jpeg.find(std::string("\xFF\xC0", 2)) != std::string::npos;
}

// The pixels of a 24-bit bottom-up BMP with a 54-byte header; empty when it is not one.
inline Picture Read24BitBmp(const std::string& b) {
  Picture p;
  if (b.size() < 54 || b.compare(0, 2, "BM") != 0 || Le(b, 10, 4) != 54 || Le(b, 14, 4) != 40 ||
      Le(b, 28, 2) != 24 || Le(b, 30, 4) != 0 || static_cast<int32_t>(Le(b, 22, 4)) <= 0) {
    return p;
  }
  const int w = static_cast<int>(Le(b, 18, 4)), h = static_cast<int>(Le(b, 22, 4));
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  if (b.size() != 54 + stride * h) return p;
  p.width = w, p.height = h;
  for (int y = 0; y < h; ++y) {
    const size_t row = 54 + stride * (h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const size_t at = row + x * 3;
      p.rgba.insert(p.rgba.end(), {static_cast<uint8_t>(b[at + 2]), static_cast<uint8_t>(b[at + 1]),
                                   static_cast<uint8_t>(b[at]), 255});
    }
  }
  return p;
}

// Colour channels within tolerance (JPEG is lossy).
inline bool Near(const uint8_t* px, int r, int g, int b, int tolerance = 12) {
  return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance &&
         std::abs(px[2] - b) <= tolerance;
}

// picconv loaded as the engine loads it, with its entries bound.
inline const driver::HelperDllEntries& BoundPicconv() {
  driver::LoadPictureConverter();
  EXPECT_EQ(driver::BindPictureConverter(), 0);
  return driver::PictureDlls().entries;
}

}  // namespace picconv_test
