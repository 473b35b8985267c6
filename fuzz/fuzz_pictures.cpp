// Fuzzes the picture readers: the input is written as a picture file, then read by the movie
// writer's size readers, BMP converters and mask readers, and converted by the picture
// converter as a BMP (also resampled), a JPEG resampled, a PNG and a metafile. Inputs over 64 KB
// are skipped to keep runs fast.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assembly/picconvert.h"
#include "engine/swf/bitmaps.h"
#include "fuzz/scratch.h"

namespace {

const std::string& WorkFolder() {
  static const std::string folder = [] {
    const std::string pattern = fuzzsupport::MakeScratchFolder("fuzzpic");
    driver::LoadPictureConverter();
    if (driver::BindPictureConverter() != 0) {
      std::fprintf(stderr, "fuzz_pictures: libpicconv.so not found beside the engine\n");
    }
    return pattern + "/";
  }();
  return folder;
}

void Clear(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::filesystem::remove_all(entry.path(), ec);
  }
}

// The movie writer's readers, with the size the BMP header gives (kept small: the converters
// read that many pixels).
void ReadAsMovieWriter(const std::string& w, const std::string& in) {
  int32_t width = 0, height = 0;
  swf::ReadJpegSize(in, &width, &height);
  swf::ReadBitmapSize(in, &width, &height);
  if (width <= 0 || height <= 0 || width > 512 || height > 512) {
    width = 4;
    height = 4;
  }
  const std::string raw = w + "pixels.raw";
  swf::ConvertBmpToRgb32File(in, raw, width, height);
  swf::ConvertBmpToArgbFile(in, raw, width, height);
  swf::Bytes out;
  swf::BuildMaskAlphaPlane(in, width, height, out);
  swf::CompressMaskAlphaPlane(in, width, height, out);
  swf::CompressArgbWithMaskBmp(raw, in, width, height, out);
  swf::CompressArgbWithAlphaFile(raw, in, width, height, out);
  swf::IsMaskOpaque(in);
}

void Convert(const std::string& w, const std::string& in) {
  const std::string jpeg = w + "out.jpg", mask = w + "mask.bmp", colour = w + "colour.bmp";
  driver::Bmp2Jpg(in, jpeg, 0, 0, 75, 0);
  driver::Bmp24Bit(in, colour, 0, 0, 0);
  // Resampled through the converter's kept buffers, to a smaller and a wider size.
  driver::BmpResize(in, colour, 7, 5, 0);
  driver::JpegResize(in, jpeg, 33, 3, 75, 0);
  int32_t width = 0, height = 0;
  int16_t alpha = 0;
  driver::Png2Jpg(width, height, in, jpeg, mask, 75, alpha, colour);
  driver::Wmf2Jpg(width, height, in, jpeg, mask, 0, 75, colour, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  const std::string& w = WorkFolder();
  const std::string in = w + "picture.bin";
  {
    std::ofstream out(in, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ReadAsMovieWriter(w, in);
  Convert(w, in);
  Clear(w);
  return 0;
}
