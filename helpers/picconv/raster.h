// Pictures in memory and the file formats picconv reads and writes: BMP, JPEG and PNG readers,
// the BMP, mask BMP, raw alpha and JPEG writers, and resampling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace picconv {

// Largest side and area accepted, read or written: far above any slide picture, low enough that
// a forged header cannot make us allocate gigabytes.
inline constexpr int32_t kMaxSide = 16384;
inline constexpr int64_t kMaxPixels = int64_t{1} << 26;

// An allocator whose resize leaves new bytes uninitialised: a decoder writes every pixel anyway,
// and filling megabytes first only costs time and touches every page twice.
template <typename T>
struct UninitAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitAllocator<U>;
  };
  UninitAllocator() = default;
  template <typename U>
  UninitAllocator(const UninitAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// Pixels top row first, 4 bytes each: red, green, blue, alpha (not premultiplied).
struct Image {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t, UninitAllocator<uint8_t>> rgba;

  uint8_t* Pixel(int32_t x, int32_t y) {
    return rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4;
  }
  const uint8_t* Pixel(int32_t x, int32_t y) const {
    return rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4;
  }
};

bool SizeAllowed(int64_t width, int64_t height);
// An opaque white picture; false when the size is not allowed.
bool MakeImage(int32_t width, int32_t height, Image& out);
// A picture of that size whose pixels the caller writes; false when the size is not allowed.
bool AllocImage(int32_t width, int32_t height, Image& out);

// Readers: false for anything that is not a complete picture of their kind.
enum class DecodeResult { kOk, kBad, kUnsupported };
DecodeResult DecodeBmp(std::string_view bytes, Image& out);
bool DecodeJpeg(std::string_view bytes, Image& out);
bool DecodePng(std::string_view bytes, Image& out);

// True when the bytes are a complete baseline YCbCr JPEG of width x height (its own size when
// either is 0 or less) in one interleaved scan that ends the file, and none of its quantisation
// steps is finer than EncodeJpeg would use at this quality: encoding it again would lose detail
// and save no bytes, so the file itself serves.
bool JpegServesAsIs(std::string_view bytes, int32_t width, int32_t height, int32_t quality);

// Writers (into memory). Quality is clamped to 1..100; the JPEG is baseline, 4:2:0, opaque.
bool EncodeJpeg(const Image& image, int32_t quality, std::string& out);
// 24-bit bottom-up BMP with a 40-byte info header.
std::string EncodeBmp24(const Image& image);
// 8-bit bottom-up BMP of the alpha: palette index 0 black (opaque), index 1 white (transparent);
// a pixel is transparent when its alpha is below 128.
std::string EncodeMaskBmp(const Image& image);
// width x height alpha bytes, bottom row first, no padding.
std::string EncodeRawAlpha(const Image& image);
// 8-bit RGBA PNG (colours not premultiplied).
bool EncodePng(const Image& image, std::string& out);

// Resampled copy (triangle filter widened when shrinking, so every source pixel counts); false
// when a size is not allowed.
bool Resize(const Image& source, int32_t width, int32_t height, Image& out);
// The same through the caller's buffers (their capacity reused, so converting many pictures
// allocates none); out may be source, between may not.
bool Resize(const Image& source, int32_t width, int32_t height, Image& between, Image& out);

}  // namespace picconv
