/*
 * Makes small test pictures in memory: JPEG through libjpeg and PNG through libpng, from callbacks
 * that give each pixel's colour, and WMF and EMF metafiles put together byte by byte. The metafile
 * builders take records already encoded by the record helpers, joined into one string, and walk
 * them again to fill in the totals their headers need. All metafile numbers go through one
 * little-endian writer.
 */
#include "tests/support/pictures.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <png.h>
// clang-format on

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace testsupport {

// The pixel callback is asked row by row from the top, left to right. The standard error manager
// ends the process on a fatal libjpeg error, so no failure is returned.
std::string EncodeTestJpeg(int width, int height, const PixelAt& pixel, int quality,
                           bool progressive) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates the memory itself and the caller frees it. Pointer and
  // size are final only after jpeg_finish_compress.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space set above and would overwrite quality and
  // progression, so they come between.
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
  // Closing first flushes the stream, so a write that fails only then is still noticed.
  return !out.fail();
}

bool WriteTestJpeg(const std::string& path, int width, int height, Rgb seed) {
  return WriteTestJpeg(path, width, height, [seed](int x, int y) {
    // Red rises by 4 per column and green by 4 per row, both wrapping after 64 pixels; blue stays
    // constant.
    return Rgb{static_cast<uint8_t>((seed.r + x * 4) & 255),
               static_cast<uint8_t>((seed.g + y * 4) & 255), seed.b};
  });
}

// 0x1234 in 2 bytes becomes 34 12. Higher bytes are dropped, and bytes must not exceed 4.
void PutLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string WmfRecord(uint16_t function, const std::vector<uint16_t>& params) {
  std::string r;
  // The size counts 16-bit words, including two for itself and one for the function: two
  // parameters give 5.
  PutLe(r, 3 + static_cast<uint32_t>(params.size()), 4);
  PutLe(r, function, 2);
  for (uint16_t p : params) PutLe(r, p, 2);
  return r;
}

// Adds no closing record; the caller's records must bring their own.
std::string PlaceableWmf(uint16_t width, uint16_t height, const std::string& records,
                         uint16_t objects) {
  std::string placeable;
  PutLe(placeable, 0x9AC6CDD7, 4);
  PutLe(placeable, 0, 2);
  for (uint32_t v : {0u, 0u, uint32_t{width}, uint32_t{height}}) PutLe(placeable, v, 2);
  PutLe(placeable, 96, 2);
  PutLe(placeable, 0, 4);
  // The checksum is the XOR of the ten 16-bit words before it, so it must be computed once those
  // 20 bytes are complete.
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
  // The total is in words: 9 for this header plus the records, without the placeable header in
  // front.
  PutLe(header, static_cast<uint32_t>(9 + records.size() / 2), 4);
  uint32_t largest = 0;  // in words
  for (size_t at = 0; at + 4 <= records.size();) {
    uint32_t words = 0;
    // Reads the record's little-endian size from its highest byte down. A size of zero would never
    // advance, hence the break.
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

std::string EncodeTestPng(int width, int height, const PixelAt& pixel,
                          const std::function<uint8_t(int x, int y)>& alpha) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = pixel(x, y);
      uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = alpha(x, y);
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // The first call has no memory to write to and only finds the size; the second one encodes. A
  // row stride of 0 means tightly packed rows.
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::string out(size, '\0');
  if (png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr) == 0) {
    return {};
  }
  // The second call sets the size actually used.
  out.resize(size);
  return out;
}

std::string EmfRecord(uint32_t type, const std::vector<uint32_t>& params) {
  std::string out;
  PutLe(out, type, 4);
  // Unlike WMF, the size is in bytes and follows the type: 8 for the two fields plus 4 per
  // parameter.
  PutLe(out, static_cast<uint32_t>(8 + params.size() * 4), 4);
  for (uint32_t p : params) PutLe(out, p, 4);
  return out;
}

std::string TestEmf(int width, int height, const std::string& records, uint16_t handles) {
  // The end-of-file record is added here, so callers leave it out. Its last value repeats its own
  // size: 8 + 3 * 4 = 20.
  const std::string body = records + EmfRecord(14, {0, 16, 20});
  std::string out;
  PutLe(out, 1, 4);
  PutLe(out, 88, 4);
  // The bounds are inclusive, so a width of 100 ends at 99.
  for (int v : {0, 0, width - 1, height - 1}) PutLe(out, static_cast<uint32_t>(v), 4);
  // The frame in hundredths of a millimetre at 96 dpi.
  for (int v : {0, 0, width * 2540 / 96, height * 2540 / 96}) PutLe(out, static_cast<uint32_t>(v), 4);
  PutLe(out, 0x464D4520, 4);
  PutLe(out, 0x10000, 4);
  PutLe(out, static_cast<uint32_t>(88 + body.size()), 4);
  // Starts at 1 for the header, itself a record; the end record is counted with the body.
  uint32_t count = 1;
  for (size_t at = 0; at + 8 <= body.size();) {
    uint32_t size = 0;
    for (int i = 7; i >= 4; --i) size = size << 8 | static_cast<uint8_t>(body[at + i]);
    if (size == 0) break;
    at += size;
    ++count;
  }
  PutLe(out, count, 4);
  PutLe(out, handles, 2);
  PutLe(out, 0, 2);
  for (int i = 0; i < 3; ++i) PutLe(out, 0, 4);
  // The device's size in pixels, then in millimetres: 960 pixels over 254 mm, or 10 inches, is the
  // 96 dpi used for the frame above.
  for (int v : {960, 960, 254, 254}) PutLe(out, static_cast<uint32_t>(v), 4);
  return out + body;
}

}  // namespace testsupport
