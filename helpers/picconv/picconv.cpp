#include "helpers/picconv/picconv.h"

#include <algorithm>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "helpers/picconv/metafile.h"
#include "helpers/picconv/raster.h"
#include "platform/clipboard.h"
#include "platform/fs.h"
#include "platform/system.h"
#include "platform/ui.h"

namespace picconv {
namespace {

constexpr size_t kMaxInputBytes = size_t{256} << 20;

struct Output {
  const char* path;
  std::string bytes;
};

bool SamePath(const char* a, const char* b) {
  return platform::fs::ToNative(a) == platform::fs::ToNative(b);
}

// A failed call leaves none of its outputs: files of those names from an earlier run are
// removed too, so no caller takes them for this call's work. An output that is also an input
// is kept.
int32_t Fail(int32_t rc, std::initializer_list<const char*> outputs,
             std::initializer_list<const char*> inputs) {
  for (const char* out : outputs) {
    if (out == nullptr || *out == '\0') continue;
    bool isInput = false;
    for (const char* in : inputs) isInput = isInput || (in != nullptr && SamePath(out, in));
    if (!isInput && platform::fs::IsRegularFile(out)) platform::fs::RemoveFile(out);
  }
  return rc;
}

// Writes every output beside its target and then renames them all into place; on any failure
// nothing of this call stays.
int32_t WriteOutputs(std::vector<Output>& outputs) {
  std::vector<std::string> temps;
  bool ok = true;
  for (const Output& out : outputs) {
    platform::fs::File file;
    std::string temp;
    for (int attempt = 0; attempt < 100 && !file.IsOpen(); ++attempt) {
      temp = std::string(out.path) + "~" + std::to_string(platform::system::CurrentProcessId()) +
             "." + std::to_string(attempt);
      file.Open(temp, platform::fs::File::Mode::CreateNew);
    }
    if (!file.IsOpen()) {
      ok = false;
      break;
    }
    temps.push_back(temp);
    if (!file.Write(out.bytes) || !file.Flush()) {
      ok = false;
      break;
    }
  }
  size_t renamed = 0;
  while (ok && renamed < temps.size()) {
    ok = platform::fs::Rename(temps[renamed], outputs[renamed].path);
    if (ok) ++renamed;
  }
  if (ok) return kOk;
  for (size_t i = 0; i < temps.size(); ++i) {
    platform::fs::RemoveFile(i < renamed ? std::string(outputs[i].path) : temps[i]);
  }
  return kWriteFailed;
}

bool ReadInput(const char* path, std::string& bytes) {
  return platform::fs::IsRegularFile(path) && platform::fs::ReadFile(path, bytes, kMaxInputBytes);
}

int32_t FromDecode(DecodeResult r) {
  return r == DecodeResult::kUnsupported ? kUnsupported : kBadInput;
}

int32_t ConvertMetafile(int32_t* width, int32_t* height, const char* metafile, const char* jpeg,
                        const char* maskBmp, int32_t quality, const char* colourBmp) {
  if (width == nullptr || height == nullptr || metafile == nullptr || jpeg == nullptr ||
      maskBmp == nullptr || colourBmp == nullptr) {
    return kBadArgument;
  }
  const auto outputs = {jpeg, maskBmp, colourBmp};
  std::string bytes;
  if (!ReadInput(metafile, bytes)) return Fail(kBadInput, outputs, {metafile});
  Image image;
  DecodeResult r = DecodeResult::kBad;
  if (IsWmf(bytes)) {
    r = RenderWmf(bytes, image);
  } else if (IsEmf(bytes)) {
    r = RenderEmf(bytes, image);
  }
  if (r != DecodeResult::kOk) return Fail(FromDecode(r), outputs, {metafile});
  std::vector<Output> files{
      {jpeg, {}}, {maskBmp, EncodeMaskBmp(image)}, {colourBmp, EncodeBmp24(image)}};
  if (!EncodeJpeg(image, quality, files[0].bytes)) return Fail(kBadInput, outputs, {metafile});
  if (int32_t rc = WriteOutputs(files); rc != kOk) return Fail(rc, outputs, {metafile});
  *width = image.width;
  *height = image.height;
  return kOk;
}

int32_t ConvertPng(int32_t* width, int32_t* height, const char* png, const char* jpeg,
                   const char* alphaFile, int32_t quality, int16_t* alphaFlag,
                   const char* colourBmp) {
  if (alphaFlag != nullptr) *alphaFlag = 0;
  if (width == nullptr || height == nullptr || png == nullptr || jpeg == nullptr ||
      alphaFile == nullptr || colourBmp == nullptr) {
    return kBadArgument;
  }
  const auto outputs = {jpeg, alphaFile, colourBmp};
  std::string bytes;
  Image image;
  if (!ReadInput(png, bytes) || !DecodePng(bytes, image)) {
    return Fail(kBadInput, outputs, {png});
  }
  std::vector<Output> files{{jpeg, {}}, {alphaFile, EncodeRawAlpha(image)}, {colourBmp, {}}};
  // The JPEG keeps the colours as they are (the player multiplies them by the alpha plane);
  // the colour bitmap feeds lossless alpha bitmaps, whose colours are premultiplied.
  Image straight = image;
  Image premultiplied = image;
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    const unsigned alpha = image.rgba[i + 3];
    for (size_t c = 0; c < 3; ++c) {
      if (alpha == 0) straight.rgba[i + c] = 255;
      premultiplied.rgba[i + c] = static_cast<uint8_t>((image.rgba[i + c] * alpha + 127) / 255);
    }
  }
  files[2].bytes = EncodeBmp24(premultiplied);
  if (!EncodeJpeg(straight, quality, files[0].bytes)) return Fail(kBadInput, outputs, {png});
  if (int32_t rc = WriteOutputs(files); rc != kOk) return Fail(rc, outputs, {png});
  *width = image.width;
  *height = image.height;
  if (alphaFlag != nullptr) *alphaFlag = 1;
  return kOk;
}

// The target size: the asked one, or the picture's own when either side is 0 or less.
bool TargetSize(const Image& image, int32_t& width, int32_t& height) {
  if (width <= 0 || height <= 0) {
    width = image.width;
    height = image.height;
  }
  return SizeAllowed(width, height);
}

enum class Kind { kBmp, kJpeg };

// The buffers of one picture's conversion (decoded then resampled, and the half resampled
// picture between), kept between calls. A slide show converts hundreds of pictures of one size:
// fresh buffers of several megabytes each time cost a page fault per page, and the allocator,
// whose mapping threshold moves up to the largest buffer freed, then serves them from its
// per-thread heaps, which grow with the number of pictures when buffers of several sizes come
// and go on several threads. Sets above kKeptBufferBytes (pictures far larger than a slide) are
// released.
struct Scratch {
  Image image;
  Image between;

  size_t Bytes() const { return image.rgba.capacity() + between.rgba.capacity(); }
};

constexpr size_t kKeptBufferBytes = size_t{64} << 20;

// One kept set per thread that may convert at once (the engine's picture workers and its own
// thread): a worker that found none would allocate fresh buffers for every picture.
constexpr size_t kKeptBuffers = 9;

std::mutex& SpareLock() {
  static std::mutex lock;
  return lock;
}

std::vector<Scratch>& Spares() {
  static std::vector<Scratch> spares;
  return spares;
}

Scratch TakeSpare() {
  std::lock_guard<std::mutex> hold(SpareLock());
  std::vector<Scratch>& spares = Spares();
  if (spares.empty()) return Scratch{};
  Scratch scratch = std::move(spares.back());
  spares.pop_back();
  return scratch;
}

void GiveBack(Scratch&& scratch) {
  if (scratch.Bytes() > kKeptBufferBytes || scratch.Bytes() == 0) return;
  std::lock_guard<std::mutex> hold(SpareLock());
  std::vector<Scratch>& spares = Spares();
  if (spares.size() < kKeptBuffers) {
    spares.push_back(std::move(scratch));
    return;
  }
  // Full: the smallest kept set gives way to a larger one.
  auto smallest = std::min_element(spares.begin(), spares.end(), [](const Scratch& a, const Scratch& b) {
    return a.Bytes() < b.Bytes();
  });
  if (smallest->Bytes() < scratch.Bytes()) *smallest = std::move(scratch);
}

// Decodes a BMP or JPEG into s.image and resamples it there to the target size.
int32_t LoadResized(Kind kind, std::string_view bytes, int32_t width, int32_t height, Scratch& s) {
  Image& image = s.image;
  int32_t rc = kOk;
  if (kind == Kind::kBmp) {
    if (DecodeResult r = DecodeBmp(bytes, image); r != DecodeResult::kOk) rc = FromDecode(r);
  } else if (!DecodeJpeg(bytes, image)) {
    rc = kBadInput;
  }
  if (rc == kOk && !TargetSize(image, width, height)) rc = kBadArgument;
  if (rc != kOk || (image.width == width && image.height == height)) return rc;
  return Resize(image, width, height, s.between, image) ? kOk : kBadArgument;
}

int32_t ToJpeg(Kind kind, const char* source, const char* target, int32_t width, int32_t height,
               int32_t quality) {
  if (source == nullptr || target == nullptr) return kBadArgument;
  std::vector<Output> files{{target, {}}};
  std::string bytes;
  if (!ReadInput(source, bytes)) return Fail(kBadInput, {target}, {source});
  if (kind == Kind::kJpeg && JpegServesAsIs(bytes, width, height, quality)) {
    files[0].bytes = std::move(bytes);
  } else {
    Scratch scratch = TakeSpare();
    int32_t rc = LoadResized(kind, bytes, width, height, scratch);
    bytes = std::string();  // the source's bytes are not needed while encoding
    if (rc == kOk && !EncodeJpeg(scratch.image, quality, files[0].bytes)) rc = kBadInput;
    GiveBack(std::move(scratch));
    if (rc != kOk) return Fail(rc, {target}, {source});
  }
  if (int32_t rc = WriteOutputs(files); rc != kOk) return Fail(rc, {target}, {source});
  return kOk;
}

int32_t ToBmp24(const char* source, const char* target, int32_t width, int32_t height) {
  if (source == nullptr || target == nullptr) return kBadArgument;
  std::string bytes;
  if (!ReadInput(source, bytes)) return Fail(kBadInput, {target}, {source});
  Scratch scratch = TakeSpare();
  const int32_t rc = LoadResized(Kind::kBmp, bytes, width, height, scratch);
  std::vector<Output> files{{target, rc == kOk ? EncodeBmp24(scratch.image) : std::string()}};
  GiveBack(std::move(scratch));
  if (rc != kOk) return Fail(rc, {target}, {source});
  if (int32_t written = WriteOutputs(files); written != kOk) return Fail(written, {target}, {source});
  return kOk;
}

}  // namespace
}  // namespace picconv

using namespace picconv;

extern "C" int32_t wmf2jpg(int32_t* width, int32_t* height, const char* metafile, const char* jpeg,
                           const char* maskBmp, uint32_t, int32_t quality, const char* colourBmp,
                           int32_t) {
  return ConvertMetafile(width, height, metafile, jpeg, maskBmp, quality, colourBmp);
}

extern "C" int32_t emf2jpg(int32_t* width, int32_t* height, const char* metafile, const char* jpeg,
                           const char* maskBmp, uint32_t, int32_t quality, const char* colourBmp,
                           int32_t) {
  return ConvertMetafile(width, height, metafile, jpeg, maskBmp, quality, colourBmp);
}

extern "C" int32_t emf2jpg2(int32_t* width, int32_t* height, const char* metafile, const char* jpeg,
                            const char* maskBmp, uint32_t, int32_t quality, const char* colourBmp,
                            int32_t) {
  return ConvertMetafile(width, height, metafile, jpeg, maskBmp, quality, colourBmp);
}

extern "C" int32_t png2jpg(int32_t* width, int32_t* height, const char* png, const char* jpeg,
                           const char* alphaFile, int32_t quality, int16_t* alphaFlag,
                           const char* colourBmp) {
  return ConvertPng(width, height, png, jpeg, alphaFile, quality, alphaFlag, colourBmp);
}

extern "C" int32_t png2jpg2(int32_t* width, int32_t* height, const char* png, const char* jpeg,
                            const char* alphaFile, int32_t quality, int16_t* alphaFlag,
                            const char* colourBmp) {
  return ConvertPng(width, height, png, jpeg, alphaFile, quality, alphaFlag, colourBmp);
}

extern "C" int32_t png2jpg3(int32_t* width, int32_t* height, const char* png, const char* jpeg,
                            const char* alphaFile, int32_t quality, int16_t* alphaFlag,
                            const char* colourBmp) {
  return ConvertPng(width, height, png, jpeg, alphaFile, quality, alphaFlag, colourBmp);
}

extern "C" int32_t doevent(void) {
  platform::ui::PumpMessages();
  return 0;
}

extern "C" int32_t bmp2jpg(const char* bmp, const char* jpeg, int32_t width, int32_t height,
                           int32_t quality, int32_t) {
  return ToJpeg(Kind::kBmp, bmp, jpeg, width, height, quality);
}

extern "C" int32_t jpegresize(const char* source, const char* target, int32_t width, int32_t height,
                              int32_t quality, int32_t) {
  return ToJpeg(Kind::kJpeg, source, target, width, height, quality);
}

extern "C" int32_t bmpresize(const char* source, const char* target, int32_t width, int32_t height,
                             int32_t) {
  return ToBmp24(source, target, width, height);
}

extern "C" int32_t bmp24bit(const char* source, const char* target, int32_t width, int32_t height,
                            int32_t) {
  return ToBmp24(source, target, width, height);
}

extern "C" int32_t clipboard2wmf(const char* path) {
  if (path == nullptr) return kBadArgument;
  std::string bytes;
  if (!platform::clipboard::GetData(platform::clipboard::kMetafileFormat, bytes) || !IsWmf(bytes)) {
    return Fail(kBadInput, {path}, {});
  }
  std::vector<Output> files{{path, std::move(bytes)}};
  if (int32_t rc = WriteOutputs(files); rc != kOk) return Fail(rc, {path}, {});
  return kOk;
}
