/*
 * Turns prepared picture files into SWF bitmap and shape tags appended to a movie's file pair. The
 * public writers choose an alpha source and a size, then hand over to shared helpers that read,
 * check, combine and compress everything in memory before the first tag goes out. The bitmap tag
 * is written first and the shape that fills from it second, under the next id. Helpers with a bool
 * result report success as true, while the writers return 0 for success and pass on a non-zero
 * write result unchanged. The two C callbacks at the end find the movie's pair from its handles
 * and use the same writers for video frames.
 */
#include "engine/assembly/pictures.h"

#include <string_view>

#include "engine/core/log.h"
#include "engine/swf/bitmaps.h"
#include "engine/swf/matrix.h"
#include "engine/swf/shaperecords.h"
#include "platform/fs.h"

namespace assembly {

namespace {

// SWF tag codes. A tag header holds the code above six length bits, so code 21 with the
// long-length marker 0x3F gives 21 * 64 + 63 = 0x057F.
constexpr uint16_t kTagDefineShape = 2;
constexpr uint16_t kTagDefineBitsJpeg2 = 21;
constexpr uint16_t kTagDefineBitsJpeg3 = 35;
constexpr uint16_t kTagDefineBitsLossless2 = 36;
constexpr uint8_t kFormatArgb32 = 5;

using swf::Bytes;

// Width and height of a picture whose bitmap fields are 16 bits.
bool ValidSize(int32_t width, int32_t height) {
  // The lossless tag stores each side in 16 bits, so 65536 would be written as 0. Zero itself
  // passes. The check also keeps negative sides away from the unsigned casts in PlaneAlpha and
  // ArgbPixels, where they would become huge, so it has to run before either of them.
  if (width >= 0 && height >= 0 && width <= 0xFFFF && height <= 0xFFFF) return true;
  driver::LogError("picture size " + std::to_string(width) + " x " + std::to_string(height) +
                   " refused");
  return false;
}

// The text in what only names the kind of input in the log line.
bool ReadWhole(const std::string& path, Bytes& out, const char* what) {
  if (platform::fs::ReadFile(path, out)) return true;
  driver::LogError(std::string(what) + " cannot be read: " + path);
  return false;
}

bool ReadJpeg(const std::string& path, Bytes& jpeg) {
  if (!ReadWhole(path, jpeg, "JPEG file")) return false;
  // An empty file reads successfully, but would give a bitmap tag with no image data. Nothing else
  // about the content is examined here.
  if (jpeg.empty()) {
    driver::LogError("JPEG file is empty: " + path);
    return false;
  }
  return true;
}

// The first `needed` bytes of a file that must hold at least that many.
bool ReadAtLeast(const std::string& path, uint64_t needed, Bytes& out, const char* what) {
  if (!ReadWhole(path, out, what)) return false;
  if (out.size() < needed) {
    driver::LogError(std::string(what) + " too short (" + std::to_string(out.size()) + " of " +
                     std::to_string(needed) + " bytes): " + path);
    return false;
  }
  // Cutting off surplus bytes matters to the callers: PlaneAlpha sizes its result from this
  // buffer, and ArgbPixels has the whole buffer compressed into the tag.
  out.resize(needed);
  return true;
}

// Alpha bytes, w x h, top row first.
bool MaskAlpha(const std::string& maskPath, int32_t width, int32_t height, Bytes& alpha) {
  return swf::BuildMaskAlphaPlane(maskPath, width, height, alpha) == 0;
}

// Flips the bottom-up plane into the top-down order the tags and the pixel file use. For 3 x 2
// pixels the plane has 6 bytes: output row 0 is copied from offset 3 and output row 1 from offset
// 0.
bool PlaneAlpha(const std::string& alphaPath, int32_t width, int32_t height, Bytes& alpha) {
  const uint64_t rowLength = uint64_t(width);
  Bytes plane;
  if (!ReadAtLeast(alphaPath, rowLength * uint64_t(height), plane, "alpha plane")) return false;
  alpha.resize(plane.size());
  for (int64_t row = 0; row < height; ++row) {
    const auto src = plane.begin() + static_cast<int64_t>(rowLength) * (height - 1 - row);
    std::copy(src, src + static_cast<int64_t>(rowLength),
              alpha.begin() + static_cast<int64_t>(rowLength) * row);
  }
  return true;
}

// The pixel file's w x h pixels with the alpha as each leading byte; colour 0 where it is 0.
bool ArgbPixels(const std::string& pixelPath, int32_t width, int32_t height, const Bytes* alpha,
                Bytes& pixels) {
  // Counted in 64 bits because the largest accepted size, 65535 x 65535, needs 17179344900 bytes
  // at 4 per pixel, more than 32 bits can hold.
  const uint64_t count = uint64_t(width) * uint64_t(height);
  if (!ReadAtLeast(pixelPath, count * 4, pixels, "pixel file")) return false;
  for (uint64_t i = 0; i < count; ++i) {
    uint8_t* p = &pixels[4 * i];
    // The file's own leading byte is always overwritten, with 0xFF when no alpha is given. A given
    // alpha must hold width * height bytes in the same top-down order, which BuildAlpha provides
    // when called with the same size.
    p[0] = alpha != nullptr ? (*alpha)[i] : 0xFF;
    if (p[0] == 0) p[1] = p[2] = p[3] = 0;
  }
  return true;
}

bool Compress(const Bytes& data, Bytes& out) {
  return swf::CompressBytes(data.data(), data.size(), out) == 0;
}

int32_t WriteJpeg2Tag(swf::MovieFilePair& pair, const Bytes& jpeg, uint16_t bitmapId) {
  Bytes body;
  // The 2 extra bytes are the bitmap id.
  body.reserve(jpeg.size() + 2);
  swf::WriteU16(body, bitmapId);
  swf::WriteBytes(body, jpeg.data(), jpeg.size());
  return swf::WriteTagLong(pair, kTagDefineBitsJpeg2, body);
}

int32_t WriteJpeg3Tag(swf::MovieFilePair& pair, const Bytes& jpeg, const Bytes& alphaData,
                      uint16_t bitmapId) {
  Bytes body;
  // 6 extra bytes: 2 for the id and 4 for the JPEG length.
  body.reserve(jpeg.size() + alphaData.size() + 6);
  swf::WriteU16(body, bitmapId);
  // A reader finds the alpha data by this length, counted from the end of the field, so it must be
  // the exact size of the JPEG bytes that follow. The alpha has no length of its own and runs to
  // the end of the tag.
  swf::WriteU32(body, static_cast<uint32_t>(jpeg.size()));
  swf::WriteBytes(body, jpeg.data(), jpeg.size());
  swf::WriteBytes(body, alphaData.data(), alphaData.size());
  return swf::WriteTagLong(pair, kTagDefineBitsJpeg3, body);
}

int32_t WriteLossless2Tag(swf::MovieFilePair& pair, const Bytes& argbData, int32_t width,
                          int32_t height, uint16_t bitmapId) {
  Bytes body;
  // 7 extra bytes: id 2, format 1, width 2 and height 2.
  body.reserve(argbData.size() + 7);
  swf::WriteU16(body, bitmapId);
  swf::WriteU8(body, kFormatArgb32);
  swf::WriteU16(body, static_cast<uint16_t>(width));
  swf::WriteU16(body, static_cast<uint16_t>(height));
  swf::WriteBytes(body, argbData.data(), argbData.size());
  return swf::WriteTagLong(pair, kTagDefineBitsLossless2, body);
}

// The picture shape over one pixel more than the bounds, fill translated by (-1, -1) twips.
int32_t WriteOffsetShape(swf::MovieFilePair& pair, int32_t width, int32_t height, uint16_t id) {
  // A 100 x 50 picture keeps bounds of 100 x 50 but is drawn with a rectangle of 101 x 51.
  return WritePictureShape(pair, width, height, width + 1, height + 1, id, true);
}

// Tells the shared writers how to read the alpha file: as a mask bitmap whose colours decide
// transparency, or as a raw plane of alpha bytes.
enum class AlphaSource { kMask, kPlane };

// Either source ends as width * height bytes, top row first, so the code after this point need not
// know which one was used.
bool BuildAlpha(AlphaSource source, const std::string& path, int32_t width, int32_t height,
                Bytes& alpha) {
  return source == AlphaSource::kMask ? MaskAlpha(path, width, height, alpha)
                                      : PlaneAlpha(path, width, height, alpha);
}

// Common path of the JPEG writers with alpha. The JPEG bytes are not decoded or compared with the
// size; width and height serve only the alpha and the shape.
int32_t WriteJpegWithAlpha(swf::MovieFilePair& pair, const std::string& jpegPath,
                           AlphaSource source, const std::string& alphaPath, int32_t width,
                           int32_t height, int32_t bitmapId, bool withShape) {
  const uint16_t id = static_cast<uint16_t>(bitmapId);
  Bytes jpeg, alpha, alphaData;
  if (!ReadJpeg(jpegPath, jpeg)) return 1;
  if (!ValidSize(width, height)) return 1;
  if (!BuildAlpha(source, alphaPath, width, height, alpha) || !Compress(alpha, alphaData)) {
    return 1;
  }
  // The shape refers to the bitmap by id, so it follows the bitmap and is skipped when the bitmap
  // fails. If the shape itself fails, the bitmap tag has already been written.
  if (int32_t rc = WriteJpeg3Tag(pair, jpeg, alphaData, id); rc != 0) return rc;
  return withShape ? WriteOffsetShape(pair, width, height, id) : 0;
}

// The same alpha and size go into the pixels and into the tag's size fields, which must agree for
// the compressed data to be read back correctly.
int32_t WriteLosslessWithAlpha(swf::MovieFilePair& pair, const std::string& pixelPath,
                               AlphaSource source, const std::string& alphaPath, int32_t width,
                               int32_t height, int32_t bitmapId) {
  const uint16_t id = static_cast<uint16_t>(bitmapId);
  Bytes alpha, pixels, argbData;
  if (!ValidSize(width, height)) return 1;
  if (!BuildAlpha(source, alphaPath, width, height, alpha)) return 1;
  if (!ArgbPixels(pixelPath, width, height, &alpha, pixels) || !Compress(pixels, argbData)) {
    return 1;
  }
  if (int32_t rc = WriteLossless2Tag(pair, argbData, width, height, id); rc != 0) return rc;
  return WriteOffsetShape(pair, width, height, id);
}

// Both forms are built completely before they are compared, so a missing JPEG fails the call even
// when the lossless form would have been chosen.
int32_t WriteSmallerPicture(swf::MovieFilePair& pair, const std::string& jpegPath,
                            const std::string& pixelPath, AlphaSource source,
                            const std::string& alphaPath, int32_t width, int32_t height,
                            int32_t bitmapId) {
  const uint16_t id = static_cast<uint16_t>(bitmapId);
  if (!ValidSize(width, height)) return 1;
  Bytes alpha, pixels, argbData, jpeg, alphaData;
  if (!BuildAlpha(source, alphaPath, width, height, alpha)) return 1;
  if (!ArgbPixels(pixelPath, width, height, &alpha, pixels) || !Compress(pixels, argbData)) {
    return 1;
  }
  if (!ReadJpeg(jpegPath, jpeg)) return 1;
  if (!Compress(alpha, alphaData)) return 1;
  int32_t rc;
  // Only the payloads are compared, not the 6 or 7 field bytes around them. With 1000 bytes of
  // ARGB data, a 900-byte JPEG and 100 bytes of alpha tie and the lossless form is written; with
  // 99 bytes of alpha the JPEG form wins.
  if (uint64_t(argbData.size()) > uint64_t(jpeg.size()) + alphaData.size()) {
    rc = WriteJpeg3Tag(pair, jpeg, alphaData, id);
  } else {
    rc = WriteLossless2Tag(pair, argbData, width, height, id);
  }
  if (rc != 0) return rc;
  return WriteOffsetShape(pair, width, height, id);
}

}  // namespace

int32_t WritePictureShape(swf::MovieFilePair& pair, int32_t width, int32_t height,
                          int32_t recordWidth, int32_t recordHeight, uint16_t bitmapId,
                          bool offsetFill) {
  // Negative sides count as 0 instead of turning into huge unsigned values; this function does not
  // call ValidSize itself.
  auto side = [](int32_t v) { return v < 0 ? 0u : static_cast<uint32_t>(v); };
  Bytes body;
  // The sum is kept in 16 bits, so bitmapId must be below 65535 for the shape to get the next id.
  swf::WriteU16(body, static_cast<uint16_t>(bitmapId + 1));
  swf::WriteShapeBounds(body, side(width), side(height));
  swf::WriteU8(body, 1);     // one fill style
  swf::WriteU8(body, 0x41);  // clipped bitmap fill
  swf::WriteU16(body, bitmapId);
  if (offsetFill) {
    swf::WriteBitmapFillMatrixOrigin(body);
  } else {
    swf::WriteBitmapFillMatrix(body, 0, 0);
  }
  swf::WriteU8(body, 0);     // no line styles
  swf::WriteU8(body, 0x10);  // one fill-index bit, no line-index bits
  swf::WriteRectShapeRecords(body, side(recordWidth), side(recordHeight));
  return swf::WriteTag(pair, kTagDefineShape, body);
}

int32_t WriteJpegPictureChecked(swf::MovieFilePair& pair, const std::string& jpegPath,
                                int32_t width, int32_t height, uint16_t bitmapId) {
  Bytes jpeg;
  if (!ReadJpeg(jpegPath, jpeg)) return 1;
  if (!ValidSize(width, height)) return 1;
  if (int32_t rc = WriteJpeg2Tag(pair, jpeg, bitmapId); rc != 0) return rc;
  // The rectangle is one pixel larger each way, as in WriteOffsetShape, but the fill is not
  // shifted.
  return WritePictureShape(pair, width, height, width + 1, height + 1, bitmapId, false);
}

// With no shape to size, the dimensions are not checked either, so an out-of-range size does not
// stop the bitmap from being written.
int32_t WriteJpegBitmap(swf::MovieFilePair& pair, const std::string& jpegPath, int32_t, int32_t,
                        uint16_t bitmapId) {
  Bytes jpeg;
  if (!ReadJpeg(jpegPath, jpeg)) return 1;
  return WriteJpeg2Tag(pair, jpeg, bitmapId);
}

int32_t WriteJpegMaskedPicture(swf::MovieFilePair& pair, const std::string& jpegPath,
                               const std::string& maskPath, int32_t bitmapId) {
  int32_t width = 0, height = 0;
  // The mask is opened here just for its size, and read again for its alpha when the JPEG has
  // passed its checks.
  if (swf::ReadBitmapSize(maskPath, &width, &height) != 0) return 1;
  return WriteJpegWithAlpha(pair, jpegPath, AlphaSource::kMask, maskPath, width, height, bitmapId,
                            true);
}

int32_t WriteJpegAlphaPicture(swf::MovieFilePair& pair, const std::string& jpegPath,
                              const std::string& alphaPath, int32_t width, int32_t height,
                              int32_t bitmapId) {
  return WriteJpegWithAlpha(pair, jpegPath, AlphaSource::kPlane, alphaPath, width, height, bitmapId,
                            true);
}

int32_t WriteJpegAlphaBitmap(swf::MovieFilePair& pair, const std::string& jpegPath,
                             const std::string& alphaPath, int32_t width, int32_t height,
                             int32_t bitmapId) {
  return WriteJpegWithAlpha(pair, jpegPath, AlphaSource::kPlane, alphaPath, width, height, bitmapId,
                            false);
}

int32_t WriteOpaqueLosslessPicture(swf::MovieFilePair& pair, const std::string& pixelPath,
                                   int32_t width, int32_t height, int32_t bitmapId) {
  const uint16_t id = static_cast<uint16_t>(bitmapId);
  Bytes pixels, argbData;
  if (!ValidSize(width, height)) return 1;
  // Passing no alpha makes ArgbPixels set every pixel opaque and keep its colour.
  if (!ArgbPixels(pixelPath, width, height, nullptr, pixels) || !Compress(pixels, argbData)) {
    return 1;
  }
  if (int32_t rc = WriteLossless2Tag(pair, argbData, width, height, id); rc != 0) return rc;
  return WritePictureShape(pair, width, height, width, height, id, true);
}

int32_t WriteMaskedLosslessPicture(swf::MovieFilePair& pair, const std::string& pixelPath,
                                   const std::string& maskPath, int32_t width, int32_t height,
                                   int32_t bitmapId) {
  return WriteLosslessWithAlpha(pair, pixelPath, AlphaSource::kMask, maskPath, width, height,
                                bitmapId);
}

int32_t WriteAlphaLosslessPicture(swf::MovieFilePair& pair, const std::string& pixelPath,
                                  const std::string& alphaPath, int32_t width, int32_t height,
                                  int32_t bitmapId) {
  return WriteLosslessWithAlpha(pair, pixelPath, AlphaSource::kPlane, alphaPath, width, height,
                                bitmapId);
}

int32_t WriteSmallerMaskedPicture(swf::MovieFilePair& pair, const std::string& jpegPath,
                                  const std::string& pixelPath, const std::string& maskPath,
                                  int32_t, int32_t, int32_t bitmapId) {
  // One size for both forms: the lossless fields must describe the pixels compressed.
  int32_t width = 0, height = 0;
  // The caller's size is ignored. A 100 x 50 mask requires a pixel file of at least 100 * 50 * 4 =
  // 20000 bytes, whatever size was passed in.
  if (swf::ReadBitmapSize(maskPath, &width, &height) != 0) return 1;
  return WriteSmallerPicture(pair, jpegPath, pixelPath, AlphaSource::kMask, maskPath, width, height,
                             bitmapId);
}

int32_t WriteSmallerAlphaPicture(swf::MovieFilePair& pair, const std::string& jpegPath,
                                 const std::string& pixelPath, const std::string& alphaPath,
                                 int32_t width, int32_t height, int32_t bitmapId) {
  return WriteSmallerPicture(pair, jpegPath, pixelPath, AlphaSource::kPlane, alphaPath, width,
                             height, bitmapId);
}

}  // namespace assembly

// Uses two character ids per frame: id 7 gives bitmap 7 and shape 8, so the next free id is 9.
extern "C" int32_t VideoFramePictureCallback(int32_t movieHandle, int32_t displayListHandle,
                                             const char* jpegPath, int32_t width, int32_t height,
                                             int32_t id) {
  swf::MovieFilePair* pair = swf::VideoFramePair(movieHandle, displayListHandle, jpegPath);
  if (pair == nullptr) return 1;
  // The path becomes a std::string in this call, so it must not be null by now. The id is cut to
  // its low 16 bits.
  return assembly::WriteJpegPictureChecked(*pair, jpegPath, width, height,
                                           static_cast<uint16_t>(id));
}

// Uses a single id per frame, since no shape is written.
extern "C" int32_t VideoFrameBitmapCallback(int32_t movieHandle, int32_t displayListHandle,
                                            const char* jpegPath, int32_t width, int32_t height,
                                            int32_t id) {
  swf::MovieFilePair* pair = swf::VideoFramePair(movieHandle, displayListHandle, jpegPath);
  if (pair == nullptr) return 1;
  return assembly::WriteJpegBitmap(*pair, jpegPath, width, height, static_cast<uint16_t>(id));
}
