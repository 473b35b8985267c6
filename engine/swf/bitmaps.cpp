#include "engine/swf/bitmaps.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/swf/matrix.h"
#include "engine/swf/shaperecords.h"
#include "platform/fs.h"

namespace swf {
namespace {

constexpr uint16_t kTagDefineShape = 2;
constexpr uint16_t kTagDefineBitsLossless = 20;
constexpr uint16_t kTagDefineBitsJpeg2 = 21;

constexpr size_t kBmpHeaderSize = 54;      // file header 14 + info header 40
constexpr size_t kMaskPixelOffset = 1078;  // 54 + 256-entry palette
constexpr uint32_t kTransparentAbove = 0xF0F0F0;

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The whole file as bytes; false (logged) when it cannot be read.
bool ReadAll(std::string_view path, Bytes& out, const char* what) {
  std::string data;
  if (!platform::fs::ReadFile(path, data)) {
    driver::LogError(std::string(what) + " cannot be read: " + std::string(path));
    return false;
  }
  out.assign(data.begin(), data.end());
  return true;
}

// Width and height a caller gives must be non-negative; their product is computed in 64 bits.
bool ValidSize(int32_t width, int32_t height, const char* what) {
  if (width >= 0 && height >= 0) return true;
  driver::LogError(std::string(what) + ": invalid size " + std::to_string(width) + " x " +
                   std::to_string(height));
  return false;
}

bool LongEnough(const Bytes& data, uint64_t needed, std::string_view path, const char* what) {
  if (data.size() >= needed) return true;
  driver::LogError(std::string(what) + " too short (" + std::to_string(data.size()) + " of " +
                   std::to_string(needed) + " bytes): " + std::string(path));
  return false;
}

// The raw pixel file, at least width x height pixels long.
bool ReadRawPixels(std::string_view path, int32_t width, int32_t height, Bytes& data) {
  if (!ValidSize(width, height, "raw pixel file")) return false;
  if (!ReadAll(path, data, "raw pixel file")) return false;
  return LongEnough(data, uint64_t(width) * uint64_t(height) * 4, path, "raw pixel file");
}

// Visits the mask's pixels top row first; visit(index, transparent) returns false to stop.
template <typename Visit>
bool ScanMask(std::string_view path, int32_t width, int32_t height, Visit&& visit) {
  if (!ValidSize(width, height, "mask")) return false;
  Bytes data;
  if (!ReadAll(path, data, "mask")) return false;
  if (!LongEnough(data, kMaskPixelOffset + 1, path, "mask")) return false;
  const uint64_t stride = (uint64_t(width) + 3) & ~uint64_t{3};
  if (!LongEnough(data, kMaskPixelOffset + stride * uint64_t(height), path, "mask")) return false;
  const uint8_t* palette = data.data() + kBmpHeaderSize;
  const uint8_t* pixels = data.data() + kMaskPixelOffset;
  bool transparent[256];
  for (int i = 0; i < 256; ++i) transparent[i] = Le32(palette + 4 * i) > kTransparentAbove;
  uint64_t index = 0;
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* src = pixels + stride * uint64_t(height - 1 - row);
    for (int32_t col = 0; col < width; ++col, ++index) {
      if (!visit(index, transparent[src[col]])) return true;
    }
  }
  return true;
}

int32_t ConvertBmp(std::string_view bmpPath, std::string_view outPath, int32_t width,
                   int32_t height, uint8_t first) {
  if (!ValidSize(width, height, "BMP")) return 1;
  Bytes bmp;
  if (!ReadAll(bmpPath, bmp, "BMP")) return 1;
  if (!LongEnough(bmp, kBmpHeaderSize + 1, bmpPath, "BMP")) return 1;
  const uint64_t offset = Le32(bmp.data() + 10);
  const uint64_t rowLength = (uint64_t(width) * 3 + 3) & ~uint64_t{3};
  if (height > 0 &&
      !LongEnough(bmp, offset + rowLength * uint64_t(height - 1) + uint64_t(width) * 3, bmpPath,
                  "BMP")) {
    return 1;
  }
  Bytes out(uint64_t(width) * uint64_t(height) * 4);
  uint8_t* dst = out.data();
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* src = bmp.data() + offset + rowLength * uint64_t(height - 1 - row);
    for (int32_t col = 0; col < width; ++col, src += 3) {
      *dst++ = first;
      *dst++ = src[2];
      *dst++ = src[1];
      *dst++ = src[0];
    }
  }
  const std::string_view bytes(reinterpret_cast<const char*>(out.data()), out.size());
  if (!platform::fs::WriteFile(outPath, bytes)) {
    driver::LogError("raw pixel file cannot be written: " + std::string(outPath));
    return 1;
  }
  return 0;
}

// Picture sides must fit a bitmap's u16 fields.
bool FitsBitmapField(int32_t width, int32_t height) {
  if (width >= 0 && height >= 0 && width <= 0xFFFF && height <= 0xFFFF) return true;
  driver::LogError("bitmap size " + std::to_string(width) + " x " + std::to_string(height) +
                   " does not fit its fields");
  return false;
}

int32_t WriteLosslessTag(MovieFilePair& pair, const Bytes& compressed, int32_t width,
                         int32_t height, uint16_t bitmapId) {
  Bytes body;
  body.reserve(compressed.size() + 7);
  WriteU16(body, bitmapId);
  WriteU8(body, 5);  // 32-bit pixels
  WriteU16(body, static_cast<uint16_t>(width));
  WriteU16(body, static_cast<uint16_t>(height));
  WriteBytes(body, compressed.data(), compressed.size());
  return WriteTagLong(pair, kTagDefineBitsLossless, body);
}

int32_t WriteJpegTag(MovieFilePair& pair, const Bytes& jpeg, uint16_t bitmapId) {
  Bytes body;
  body.reserve(jpeg.size() + 2);
  WriteU16(body, bitmapId);
  WriteBytes(body, jpeg.data(), jpeg.size());
  return WriteTagLong(pair, kTagDefineBitsJpeg2, body);
}

// A JPEG file to copy into a tag: read whole first, so that a missing or unreadable file writes
// nothing.
bool ReadJpeg(std::string_view path, Bytes& jpeg) {
  if (!ReadAll(path, jpeg, "JPEG file")) return false;
  if (jpeg.empty()) {
    driver::LogError("JPEG file is empty: " + std::string(path));
    return false;
  }
  return true;
}

MovieFilePair* g_videoFramePair = nullptr;

int32_t HandleOf(const OutputFile& file) { return file.IsOpen() ? file.file.fd() : -1; }

}  // namespace

int32_t ReadBitmapSize(std::string_view path, int32_t* width, int32_t* height) {
  *width = 0;
  *height = 0;
  platform::fs::File file;
  uint8_t info[40];
  if (!file.Open(path, platform::fs::File::Mode::Read) || !file.Seek(14, SEEK_SET) ||
      file.Read(info, sizeof info) != sizeof info) {
    driver::LogError("BMP header cannot be read: " + std::string(path));
    return 1;
  }
  *width = static_cast<int32_t>(Le32(info + 4));
  *height = static_cast<int32_t>(Le32(info + 8));
  return 0;
}

int32_t ReadJpegSize(std::string_view path, int32_t* width, int32_t* height) {
  *width = 0;
  *height = 0;
  Bytes data;
  if (!ReadAll(path, data, "JPEG file")) return 1;
  // The last baseline frame header wins (a thumbnail comes before the main image).
  for (size_t i = 0; i + 9 <= data.size(); ++i) {
    if (data[i] == 0xFF && data[i + 1] == 0xC0) {
      *height = data[i + 5] << 8 | data[i + 6];
      *width = data[i + 7] << 8 | data[i + 8];
    }
  }
  return 0;
}

int32_t ConvertBmpToRgb32File(std::string_view bmpPath, std::string_view outPath, int32_t width,
                              int32_t height) {
  return ConvertBmp(bmpPath, outPath, width, height, 0x00);
}

int32_t ConvertBmpToArgbFile(std::string_view bmpPath, std::string_view outPath, int32_t width,
                             int32_t height) {
  return ConvertBmp(bmpPath, outPath, width, height, 0xFF);
}

int32_t CompressBytes(const uint8_t* data, size_t size, Bytes& out) {
  uLongf capacity = compressBound(static_cast<uLong>(size));
  out.resize(capacity);
  if (compress(out.data(), &capacity, data, static_cast<uLong>(size)) != Z_OK) {
    driver::LogError("zlib compression failed");
    out.clear();
    return 1;
  }
  out.resize(capacity);
  return 0;
}

int32_t BuildMaskAlphaPlane(std::string_view maskPath, int32_t width, int32_t height,
                            Bytes& plane) {
  plane.clear();
  Bytes result;
  const bool ok = ScanMask(maskPath, width, height, [&](uint64_t, bool transparent) {
    result.push_back(transparent ? 0x00 : 0xFF);
    return true;
  });
  if (!ok) return 1;
  plane = std::move(result);
  return 0;
}

int32_t CompressMaskAlphaPlane(std::string_view maskPath, int32_t width, int32_t height,
                               Bytes& out) {
  Bytes plane;
  if (BuildMaskAlphaPlane(maskPath, width, height, plane) != 0) return 1;
  return CompressBytes(plane.data(), plane.size(), out);
}

int32_t CompressArgbWithMaskBmp(std::string_view rawPath, std::string_view maskPath, int32_t width,
                                int32_t height, Bytes& out) {
  Bytes pixels;
  if (!ReadRawPixels(rawPath, width, height, pixels)) return 1;
  Bytes plane;
  if (BuildMaskAlphaPlane(maskPath, width, height, plane) != 0) return 1;
  for (size_t i = 0; i < plane.size(); ++i) {
    uint8_t* p = &pixels[4 * i];
    p[0] = plane[i];
    if (plane[i] == 0) p[1] = p[2] = p[3] = 0;
  }
  return CompressBytes(pixels.data(), pixels.size(), out);
}

int32_t CompressArgbWithAlphaFile(std::string_view rawPath, std::string_view alphaPath,
                                  int32_t width, int32_t height, Bytes& out) {
  Bytes pixels;
  if (!ReadRawPixels(rawPath, width, height, pixels)) return 1;
  Bytes alpha;
  if (!ReadAll(alphaPath, alpha, "alpha file") ||
      !LongEnough(alpha, uint64_t(width) * uint64_t(height), alphaPath, "alpha file")) {
    return 1;
  }
  size_t index = 0;
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* src = alpha.data() + uint64_t(width) * uint64_t(height - 1 - row);
    for (int32_t col = 0; col < width; ++col, ++index) {
      uint8_t* p = &pixels[4 * index];
      p[0] = src[col];
      if (src[col] == 0) p[1] = p[2] = p[3] = 0;
    }
  }
  return CompressBytes(pixels.data(), pixels.size(), out);
}

int32_t CompressOpaqueArgb(std::string_view rawPath, int32_t width, int32_t height, Bytes& out) {
  Bytes pixels;
  if (!ReadRawPixels(rawPath, width, height, pixels)) return 1;
  const uint64_t count = uint64_t(width) * uint64_t(height);
  for (uint64_t i = 0; i < count; ++i) pixels[4 * i] = 0xFF;
  return CompressBytes(pixels.data(), pixels.size(), out);
}

int32_t CompressRowsFlipped(std::string_view rawPath, int32_t rowLength, int32_t rowCount,
                            Bytes& out) {
  if (!ValidSize(rowLength, rowCount, "rows")) return 1;
  Bytes data;
  if (!ReadAll(rawPath, data, "raw file") ||
      !LongEnough(data, uint64_t(rowLength) * uint64_t(rowCount), rawPath, "raw file")) {
    return 1;
  }
  for (int64_t top = 0, bottom = int64_t{rowCount} - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(data.begin() + top * rowLength, data.begin() + (top + 1) * rowLength,
                     data.begin() + bottom * rowLength);
  }
  return CompressBytes(data.data(), data.size(), out);
}

int32_t IsMaskOpaque(std::string_view maskPath) {
  int32_t width = 0, height = 0;
  if (ReadBitmapSize(maskPath, &width, &height) != 0) return 0;
  bool opaque = true;
  const bool ok = ScanMask(maskPath, width, height, [&](uint64_t, bool transparent) {
    if (transparent) opaque = false;
    return opaque;
  });
  return ok && opaque ? 1 : 0;
}

int32_t WriteBitmapShape(MovieFilePair& pair, int32_t width, int32_t height, uint16_t bitmapId) {
  const uint32_t w = width < 0 ? 0 : static_cast<uint32_t>(width);
  const uint32_t h = height < 0 ? 0 : static_cast<uint32_t>(height);
  Bytes body;
  WriteU16(body, static_cast<uint16_t>(bitmapId + 1));
  WriteShapeBounds(body, w, h);
  WriteU8(body, 1);     // one fill style
  WriteU8(body, 0x41);  // clipped bitmap fill
  WriteU16(body, bitmapId);
  WriteBitmapFillMatrix(body, 0, 0);
  WriteU8(body, 0);     // no line styles
  WriteU8(body, 0x10);  // one fill-index bit, no line-index bits
  WriteRectShapeRecords(body, w, h);
  return WriteTag(pair, kTagDefineShape, body);
}

int32_t WriteJpegBitmapTag(MovieFilePair& pair, std::string_view jpegPath, uint16_t bitmapId) {
  Bytes jpeg;
  if (!ReadJpeg(jpegPath, jpeg)) return 1;
  return WriteJpegTag(pair, jpeg, bitmapId);
}

int32_t WriteJpegPicture(MovieFilePair& pair, std::string_view jpegPath, int32_t width,
                         int32_t height, uint16_t bitmapId) {
  if (int32_t rc = WriteJpegBitmapTag(pair, jpegPath, bitmapId); rc != 0) return rc;
  return WriteBitmapShape(pair, width, height, bitmapId);
}

int32_t WriteLosslessPicture(MovieFilePair& pair, std::string_view rawPath, int32_t width,
                             int32_t height, uint16_t bitmapId) {
  if (!FitsBitmapField(width, height)) return 1;
  Bytes pixels, compressed;
  if (!ReadRawPixels(rawPath, width, height, pixels)) return 1;
  if (CompressBytes(pixels.data(), pixels.size(), compressed) != 0) return 1;
  if (int32_t rc = WriteLosslessTag(pair, compressed, width, height, bitmapId); rc != 0) return rc;
  return WriteBitmapShape(pair, width, height, bitmapId);
}

int32_t WriteSmallerPicture(MovieFilePair& pair, std::string_view jpegPath,
                            std::string_view rawPath, int32_t width, int32_t height,
                            uint16_t bitmapId) {
  if (!FitsBitmapField(width, height)) return 1;
  Bytes pixels, compressed;
  if (!ReadRawPixels(rawPath, width, height, pixels)) return 1;
  if (CompressBytes(pixels.data(), pixels.size(), compressed) != 0) return 1;
  // Without a usable JPEG the pixels are written.
  std::string jpeg;
  const bool haveJpeg = platform::fs::ReadFile(jpegPath, jpeg) && !jpeg.empty();
  int32_t rc;
  if (haveJpeg && compressed.size() > jpeg.size()) {
    rc = WriteJpegTag(pair, Bytes(jpeg.begin(), jpeg.end()), bitmapId);
  } else {
    rc = WriteLosslessTag(pair, compressed, width, height, bitmapId);
  }
  if (rc != 0) return rc;
  return WriteBitmapShape(pair, width, height, bitmapId);
}

MovieFilePair* VideoFramePair(int32_t movieHandle, int32_t displayListHandle,
                              const char* jpegPath) {
  MovieFilePair* pair = g_videoFramePair;
  if (pair == nullptr || HandleOf(pair->movie) != movieHandle || movieHandle < 0 ||
      HandleOf(pair->displayList) != displayListHandle) {
    driver::LogError("video frame for a movie that is not being written");
    return nullptr;
  }
  if (jpegPath == nullptr) {
    driver::LogError("video frame without a picture file");
    return nullptr;
  }
  return pair;
}

VideoFrameTarget::VideoFrameTarget(MovieFilePair& pair)
    : previous_(g_videoFramePair), pair_(&pair) {
  g_videoFramePair = &pair;
}

VideoFrameTarget::~VideoFrameTarget() { g_videoFramePair = previous_; }

int32_t VideoFrameTarget::movieHandle() const { return HandleOf(pair_->movie); }
int32_t VideoFrameTarget::displayListHandle() const { return HandleOf(pair_->displayList); }

}  // namespace swf
