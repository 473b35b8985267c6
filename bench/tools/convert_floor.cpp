// The least single-core work of a background-deck conversion, timed on this machine:
//
//   convert_floor QUALITY WIDTH HEIGHT MOVIE SCRATCH PICTURE...
//
// floor: each picture read, decoded and encoded again at QUALITY with libjpeg-turbo (copied
// where the converter keeps it as it is) and written into SCRATCH, then the movie's body deflated
// at zlib's default level. copy: the pictures copied and the body deflated. Prints
// "floor S copy S kept N" (seconds, pictures kept as they are).
// clang-format off
#include <cstdio>  // jpeglib.h needs FILE first
#include <jpeglib.h>
// clang-format on
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "helpers/picconv/raster.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Spill(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Decode to RGB and encode at quality, the converter's encoder settings.
std::string Recode(const std::string& bytes, int quality) {
  jpeg_error_mgr err;
  jpeg_decompress_struct d{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  const size_t stride = size_t{d.output_width} * 3;
  std::vector<unsigned char> pixels(stride * d.output_height);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = pixels.data() + stride * d.output_scanline;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_compress_struct e{};
  e.err = d.err;
  jpeg_create_compress(&e);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&e, &out, &size);
  e.image_width = d.output_width;
  e.image_height = d.output_height;
  e.input_components = 3;
  e.in_color_space = JCS_RGB;
  jpeg_set_defaults(&e);
  jpeg_set_quality(&e, quality, TRUE);
  jpeg_start_compress(&e, TRUE);
  while (e.next_scanline < e.image_height) {
    JSAMPROW row = pixels.data() + stride * e.next_scanline;
    jpeg_write_scanlines(&e, &row, 1);
  }
  jpeg_finish_compress(&e);
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::string result(reinterpret_cast<const char*>(out), size);
  jpeg_destroy_compress(&e);
  std::free(out);
  return result;
}

// The movie's bytes after its 8-byte header, inflated when compressed.
std::string MovieBody(const std::string& path) {
  const std::string file = Slurp(path);
  if (file.size() < 8) return {};
  if (file[0] != 'C') return file.substr(8);
  const uLong length = static_cast<uint8_t>(file[4]) | static_cast<uint8_t>(file[5]) << 8 |
                       static_cast<uint8_t>(file[6]) << 16 | uLong{static_cast<uint8_t>(file[7])} << 24;
  std::string body(length > 8 ? length - 8 : 0, '\0');
  uLongf produced = body.size();
  uncompress(reinterpret_cast<Bytef*>(body.data()), &produced,
             reinterpret_cast<const Bytef*>(file.data() + 8), file.size() - 8);
  body.resize(produced);
  return body;
}

void Deflate(const std::string& body) {
  std::vector<Bytef> out(compressBound(body.size()));
  uLongf size = out.size();
  compress2(out.data(), &size, reinterpret_cast<const Bytef*>(body.data()), body.size(),
            Z_DEFAULT_COMPRESSION);
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: convert_floor QUALITY WIDTH HEIGHT MOVIE SCRATCH PICTURE...\n");
    return 2;
  }
  const int quality = std::atoi(argv[1]);
  const int width = std::atoi(argv[2]);
  const int height = std::atoi(argv[3]);
  const std::string body = MovieBody(argv[4]);
  const std::string scratch = std::string(argv[5]) + "/";
  const std::vector<std::string> pictures(argv + 6, argv + argc);

  auto start = std::chrono::steady_clock::now();
  int kept = 0;
  for (const std::string& p : pictures) {
    const std::string bytes = Slurp(p);
    const bool asIs = picconv::JpegServesAsIs(bytes, width, height, quality);
    kept += asIs;
    Spill(scratch + "f" + p.substr(p.rfind('/') + 1), asIs ? bytes : Recode(bytes, quality));
  }
  Deflate(body);
  const double floor = Seconds(start);

  start = std::chrono::steady_clock::now();
  for (const std::string& p : pictures) Spill(scratch + "c" + p.substr(p.rfind('/') + 1), Slurp(p));
  Deflate(body);
  const double copy = Seconds(start);
  std::printf("floor %.4f copy %.4f kept %d\n", floor, copy, kept);
  return 0;
}
