// Pictures as bitmap characters: picture size readers, BMP to raw pixel converters, the alpha
// plane and pixel compressors of the transparent pictures, the JPEG / lossless picture writers
// with their bitmap-filled shape, and the two callbacks that write grabbed video frames.
//
// Raw pixel file: 4 bytes per pixel (reserved-or-alpha, red, green, blue), top row first, no
// padding. Mask BMP: 8-bit palettised, palette at byte 54, pixel rows from byte 1078, bottom row
// first, rows padded to 4 bytes; a pixel is transparent when its palette entry (little-endian
// u32) is above 0xF0F0F0. Raw alpha file: one byte per pixel, bottom row first, no padding.
//
// Results: 0 done, 1 failed (logged), unless said otherwise. Every reader checks the file's real
// size before it reads, so a truncated file fails instead of being read past its end.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/internal.h"
#include "engine/swf/output.h"

namespace swf {

// ---- Readers and converters ----

// Width and height fields of the BMP info header at byte 14 (height as stored, negative for
// top-down files); both 0 on failure.
int32_t ReadBitmapSize(std::string_view path, int32_t* width, int32_t* height);
// Size from the last baseline frame header (0xFF 0xC0) in the file; 0 x 0 with result 0 when
// there is none (progressive files); 0 x 0 with result 1 when the file cannot be read.
int32_t ReadJpegSize(std::string_view path, int32_t* width, int32_t* height);
// A bottom-up 24-bit BMP of the given size as a raw pixel file, first byte 0 / 0xFF.
int32_t ConvertBmpToRgb32File(std::string_view bmpPath, std::string_view outPath, int32_t width,
                              int32_t height);
int32_t ConvertBmpToArgbFile(std::string_view bmpPath, std::string_view outPath, int32_t width,
                             int32_t height);

// Alpha plane of a mask (width x height bytes, top row first, 0x00 transparent, 0xFF opaque).
int32_t BuildMaskAlphaPlane(std::string_view maskPath, int32_t width, int32_t height, Bytes& plane);
// zlib (compress) of the mask's alpha plane: the alpha data of a DefineBitsJPEG3.
int32_t CompressMaskAlphaPlane(std::string_view maskPath, int32_t width, int32_t height,
                               Bytes& out);
// The raw pixel file with the mask's alpha in each pixel's first byte (colour 0 where the alpha
// is 0), compressed whole.
int32_t CompressArgbWithMaskBmp(std::string_view rawPath, std::string_view maskPath, int32_t width,
                                int32_t height, Bytes& out);
// The same with the alpha from a raw alpha file (its rows turned top first).
int32_t CompressArgbWithAlphaFile(std::string_view rawPath, std::string_view alphaPath,
                                  int32_t width, int32_t height, Bytes& out);
// The raw pixel file with the first byte of width x height pixels 0xFF, compressed whole.
int32_t CompressOpaqueArgb(std::string_view rawPath, int32_t width, int32_t height, Bytes& out);
// The file with its first rowCount rows of rowLength bytes in reverse order, compressed whole.
int32_t CompressRowsFlipped(std::string_view rawPath, int32_t rowLength, int32_t rowCount,
                            Bytes& out);
// 1 when no pixel of the mask (size from its own header) is transparent; 0 when one is or the
// mask cannot be read (the caller then takes the transparent path).
int32_t IsMaskOpaque(std::string_view maskPath);

// zlib compress of a buffer (default level); 1 when zlib fails.
int32_t CompressBytes(const uint8_t* data, size_t size, Bytes& out);

// ---- Picture writers (bitmap id and the shape id that follows it) ----

// DefineShape with id bitmapId + 1: a width x height rectangle filled with the bitmap (clipped
// bitmap fill, one bitmap pixel per pixel).
int32_t WriteBitmapShape(MovieFilePair& pair, int32_t width, int32_t height, uint16_t bitmapId);
// DefineBitsJPEG2 of the JPEG file; nothing is written and 1 returned when the file is missing,
// empty or unreadable.
int32_t WriteJpegBitmapTag(MovieFilePair& pair, std::string_view jpegPath, uint16_t bitmapId);
// DefineBitsJPEG2 of the JPEG file, then the bitmap shape.
int32_t WriteJpegPicture(MovieFilePair& pair, std::string_view jpegPath, int32_t width,
                         int32_t height, uint16_t bitmapId);
// DefineBitsLossless (32-bit pixels) of the compressed raw pixel file, then the bitmap shape.
int32_t WriteLosslessPicture(MovieFilePair& pair, std::string_view rawPath, int32_t width,
                             int32_t height, uint16_t bitmapId);
// The smaller of the two: the JPEG when the compressed pixels are larger than the JPEG file,
// else (ties included, or without a usable JPEG) the pixels; then the bitmap shape.
int32_t WriteSmallerPicture(MovieFilePair& pair, std::string_view jpegPath,
                            std::string_view rawPath, int32_t width, int32_t height,
                            uint16_t bitmapId);

// ---- Video frame callbacks ----

// Binds the pair that the frame callbacks write to while clipdecoder grabs the frames of a
// movie; the callbacks get the pair's file handles back and refuse any others.
class VideoFrameTarget {
 public:
  explicit VideoFrameTarget(MovieFilePair& pair);
  VideoFrameTarget(const VideoFrameTarget&) = delete;
  VideoFrameTarget& operator=(const VideoFrameTarget&) = delete;
  ~VideoFrameTarget();
  // The handles to hand to clipdecoder (-1 for a missing display list).
  int32_t movieHandle() const;
  int32_t displayListHandle() const;

 private:
  MovieFilePair* previous_;
  MovieFilePair* pair_;
};

// The pair bound by the live VideoFrameTarget when both handles are its own and a picture file is
// named; else nullptr (logged).
ENGINE_INTERNAL MovieFilePair* VideoFramePair(int32_t movieHandle, int32_t displayListHandle,
                                              const char* jpegPath);

}  // namespace swf
