/*
 * Builds small BMP, JPEG and raw pixel files byte by byte in temporary folders, runs the size
 * readers, mask builders, converters, compressors and picture writers on them, and compares the
 * results with values worked out by hand. Compressed output is inflated again with zlib, and movie
 * output is split into tags and decoded, so the checks do not depend on how the data was packed.
 * Rows are listed top first but stored bottom first, as in a BMP, so a lost row flip changes the
 * result. A picture writer that fails must leave the movie empty. The frame callbacks also depend
 * on shared state: they write only while a target for their movie is bound.
 */
#include "engine/assembly/pictures.h"
#include "engine/swf/bitmaps.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/swf/swfb_util.h"

namespace {

using swfb::Bytes;

// Overwrites four bytes in place, lowest byte first; the buffer must already reach at + 4. A
// palette entry 0x00F10000 is stored as 00 00 F1 00, which puts F1 in the red byte of a BMP
// palette.
void PutLe32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The 16 spare bytes let a result that is slightly too long inflate completely, so the caller's
// comparison shows the extra bytes. size goes in as the capacity and comes back as the real
// length.
Bytes Inflate(const Bytes& in, size_t expected) {
  Bytes out(expected + 16);
  uLongf size = out.size();
  EXPECT_EQ(uncompress(out.data(), &size, in.data(), in.size()), Z_OK);
  out.resize(size);
  return out;
}

// A 54-byte BMP header with the info header's width and height (the rest as a writer leaves it).
Bytes BmpHeader(int32_t width, int32_t height, uint32_t pixelOffset, uint16_t bits) {
  Bytes b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  PutLe32(b, 10, pixelOffset);
  PutLe32(b, 14, 40);
  // The cast keeps the bit pattern of a negative number, which is how a height of -480 marks a
  // top-down picture.
  PutLe32(b, 18, static_cast<uint32_t>(width));
  PutLe32(b, 22, static_cast<uint32_t>(height));
  b[26] = 1;
  b[28] = static_cast<uint8_t>(bits);
  return b;
}

// An 8-bit mask: palette entries (the rest black), rows given top first (stored bottom first,
// padded to 4 bytes).
Bytes MaskBmp(int32_t width, const std::vector<Bytes>& rowsTopFirst,
              const std::vector<std::pair<uint8_t, uint32_t>>& palette) {
  const int32_t height = static_cast<int32_t>(rowsTopFirst.size());
  // The pixels start at 1078: 54 header bytes plus 256 palette entries of 4 bytes each.
  Bytes b = BmpHeader(width, height, 1078, 8);
  b.resize(1078, 0);
  for (const auto& [index, entry] : palette) PutLe32(b, 54 + 4 * index, entry);
  // Rounds the row up to a multiple of four bytes: a width of 3 gives (3 + 3) & ~3 = 4, and a
  // width of 2 gives 4 as well.
  const size_t stride = (width + 3) & ~3;
  // Walks the list backwards, because a BMP with a positive height stores its bottom row first.
  for (int32_t row = height - 1; row >= 0; --row) {
    Bytes line = rowsTopFirst[row];
    line.resize(stride, 0xEE);
    b.insert(b.end(), line.begin(), line.end());
  }
  return b;
}

// ---- Size readers ----

TEST(SwfbBitmaps, JpegSize) {
  struct Case {
    const char* name;
    Bytes file;  // empty name = missing file
    bool missing;
    int32_t result, width, height;
  };
  // The last frame header decides the size: the thumbnail's 32 x 16 comes first and must be
  // replaced by the main image's 640 x 480. In each header the height is stored before the width,
  // high byte first: 01 E0 is 480 and 02 80 is 640.
  const Bytes thumbnailThenMain = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x10,
                                   // thumbnail frame header: 16 high, 32 wide
                                   0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x20, 0x03,
                                   0xFF, 0xD9,
                                   // main frame header: 480 high, 640 wide
                                   0xFF, 0xC0, 0x00, 0x11, 0x08, 0x01, 0xE0, 0x02, 0x80, 0x03,
                                   0x01, 0x22, 0x00, 0xFF, 0xD9};
  // The height starts 5 bytes after the marker's first byte and the width 7, so a header needs
  // nine bytes. Nine at the very end of the file are enough; eight are not. An existing file
  // without a usable header, including a progressive one, gives 0 x 0 with result 0; only a
  // missing file gives result 1.
  const Case kCases[] = {
      {"thumbnail and main image", thumbnailThenMain, false, 0, 640, 480},
      {"progressive", {0xFF, 0xD8, 0xFF, 0xC2, 0x00, 0x11, 0x08, 0x01, 0xE0, 0x02, 0x80, 0xFF,
                       0xD9},
       false, 0, 0, 0},
      {"header in the last nine bytes", {0xFF, 0xC0, 0, 0, 0, 0x00, 0x05, 0x00, 0x07}, false, 0,
       7, 5},
      {"header cut short", {0xFF, 0xC0, 0, 0, 0, 0x00, 0x05, 0x00}, false, 0, 0, 0},
      {"marker at the very end", {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xC0}, false, 0, 0, 0},
      {"empty", {}, false, 0, 0, 0},
      {"missing", {}, true, 1, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    swfb::TempFolder dir;
    const std::string path = dir / "a.jpg";
    if (!c.missing) swfb::WriteBytes(path, c.file);
    // Starting at -1 shows that the reader sets both sizes to 0 itself, also when it fails.
    int32_t w = -1, h = -1;
    EXPECT_EQ(swf::ReadJpegSize(path, &w, &h), c.result);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
}

TEST(SwfbBitmaps, BitmapSize) {
  struct Case {
    const char* name;
    Bytes file;
    int32_t result, width, height;
  };
  const Bytes header = BmpHeader(3, 2, 54, 24);
  // A top-down picture reports its height as stored, -480, so callers have to expect a negative
  // value. The 30-byte file already contains width and height (bytes 18 to 25) and still fails,
  // because the full header is required.
  const Case kCases[] = {
      {"bottom-up", header, 0, 3, 2},
      {"top-down", BmpHeader(640, -480, 54, 24), 0, 640, -480},
      {"truncated header", Bytes(header.begin(), header.begin() + 30), 1, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    swfb::TempFolder dir;
    swfb::WriteBytes(dir / "a.bmp", c.file);
    int32_t w = -1, h = -1;
    EXPECT_EQ(swf::ReadBitmapSize(dir / "a.bmp", &w, &h), c.result);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
  int32_t w = -1, h = -1;
  EXPECT_EQ(swf::ReadBitmapSize("/nonexistent/a.bmp", &w, &h), 1);
}

// ---- Masks ----

TEST(SwfbBitmaps, MaskPlanes) {
  // A pixel's alpha comes from its palette entry, not from its index: 0xFF for dark entries and
  // 0x00 for light ones. opaque is 1 only if no pixel of the mask is transparent.
  struct Case {
    const char* name;
    int32_t width;
    std::vector<Bytes> rows;  // palette indices, top row first
    std::vector<std::pair<uint8_t, uint32_t>> palette;
    Bytes plane;  // expected, top row first
    int32_t opaque;
  };
  // The rows agree with comparing the whole entry, as one 32-bit number, with 0xF0F0F0. That value
  // is still opaque and 0xF0F0F1 is not. 0xF10000 is transparent although its green and blue are
  // 0, and so is an entry with only the reserved byte set. Masks with two rows also show the flip:
  // the plane is top row first, while the file holds the bottom row first.
  const Case kCases[] = {
      {"all black", 2, {{0, 1}, {2, 3}}, {}, {0xFF, 0xFF, 0xFF, 0xFF}, 1},
      {"one entry just above the limit", 2, {{0, 1}, {1, 0}}, {{1, 0xF0F0F1}},
       {0xFF, 0x00, 0x00, 0xFF}, 0},
      {"the limit itself is opaque", 2, {{5, 5}}, {{5, 0xF0F0F0}}, {0xFF, 0xFF}, 1},
      {"red above the limit", 1, {{7}}, {{7, 0xF10000}}, {0x00}, 0},
      {"white", 1, {{255}}, {{255, 0xFFFFFF}}, {0x00}, 0},
      {"reserved byte set", 1, {{9}}, {{9, 0x01000000}}, {0x00}, 0},
      {"three pixels wide (rows of four bytes)", 3, {{1, 0, 0}, {0, 0, 1}}, {{1, 0xFFFFFF}},
       {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    swfb::TempFolder dir;
    const std::string path = dir / "mask.bmp";
    swfb::WriteBytes(path, MaskBmp(c.width, c.rows, c.palette));
    const int32_t height = static_cast<int32_t>(c.rows.size());
    Bytes plane;
    EXPECT_EQ(swf::BuildMaskAlphaPlane(path, c.width, height, plane), 0);
    EXPECT_EQ(plane, c.plane);
    EXPECT_EQ(swf::IsMaskOpaque(path), c.opaque);
    Bytes compressed;
    EXPECT_EQ(swf::CompressMaskAlphaPlane(path, c.width, height, compressed), 0);
    // The compressed form must hold the same plane, in the same row order and without the padding
    // of the file.
    EXPECT_EQ(Inflate(compressed, c.plane.size()), c.plane);
  }
}

TEST(SwfbBitmaps, TruncatedMasksFail) {
  swfb::TempFolder dir;
  const std::string path = dir / "mask.bmp";
  // Two rows of three pixels, padded to 4 bytes each, make 1078 + 8 = 1086 bytes. Every pixel is
  // black, so a complete mask would count as opaque; the 0 expected below can come only from the
  // failed read.
  Bytes mask = MaskBmp(3, {{0, 0, 0}, {0, 0, 0}}, {});
  struct Cut {
    const char* name;
    size_t size;
  };
  // The third cut leaves all six pixels in place and drops a single padding byte, and it still has
  // to fail: a mask needs its last row with the padding.
  const Cut kCuts[] = {
      {"no pixels", 1078},
      {"palette cut", 600},
      {"last row short of its padding", mask.size() - 1},
      {"one row", 1078 + 4},
  };
  for (const Cut& c : kCuts) {
    SCOPED_TRACE(c.name);
    swfb::LogCapture log;
    swfb::WriteBytes(path, Bytes(mask.begin(), mask.begin() + c.size));
    Bytes plane, out;
    EXPECT_EQ(swf::BuildMaskAlphaPlane(path, 3, 2, plane), 1);
    EXPECT_EQ(swf::CompressMaskAlphaPlane(path, 3, 2, out), 1);
    EXPECT_EQ(swf::IsMaskOpaque(path), 0);
    EXPECT_GT(log.ErrorLines(), 0);
  }
  // A size the mask does not have, and a missing mask.
  swfb::WriteBytes(path, mask);
  Bytes plane;
  // The caller's size has to fit the file: a third row is not there, and a negative width is
  // refused.
  EXPECT_EQ(swf::BuildMaskAlphaPlane(path, 3, 3, plane), 1);
  EXPECT_EQ(swf::BuildMaskAlphaPlane(path, -3, 2, plane), 1);
  // A mask that cannot be read counts as not opaque.
  EXPECT_EQ(swf::IsMaskOpaque(dir / "none.bmp"), 0);
}

// ---- BMP to raw pixel files ----

Bytes Bmp24(int32_t width, const std::vector<Bytes>& rowsTopFirstBgr) {
  const int32_t height = static_cast<int32_t>(rowsTopFirstBgr.size());
  Bytes b = BmpHeader(width, height, 54, 24);
  // Three bytes per pixel, rounded up to a multiple of four: two pixels take 6 bytes and are
  // stored in 8.
  const size_t stride = (width * 3 + 3) & ~3;
  for (int32_t row = height - 1; row >= 0; --row) {
    Bytes line = rowsTopFirstBgr[row];
    // The padding is 0xEE, a value the pixels here do not use, so padding copied as colour would
    // show up in the output.
    line.resize(stride, 0xEE);
    b.insert(b.end(), line.begin(), line.end());
  }
  return b;
}

TEST(SwfbBitmaps, BmpToRawPixels) {
  swfb::TempFolder dir;
  // Two rows of two pixels, each pixel blue, green, red.
  const Bytes bmp = Bmp24(2, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
  swfb::WriteBytes(dir / "in.bmp", bmp);
  // The output has four bytes per pixel, top row first, and the colour order is reversed: blue,
  // green, red 1, 2, 3 becomes 0, 3, 2, 1. The two converters differ only in the first byte, 0
  // here and 0xFF in the ARGB form.
  EXPECT_EQ(swf::ConvertBmpToRgb32File(dir / "in.bmp", dir / "rgb.raw", 2, 2), 0);
  EXPECT_EQ(swfb::ReadBytes(dir / "rgb.raw"),
            (Bytes{0, 3, 2, 1, 0, 6, 5, 4, 0, 9, 8, 7, 0, 12, 11, 10}));
  EXPECT_EQ(swf::ConvertBmpToArgbFile(dir / "in.bmp", dir / "argb.raw", 2, 2), 0);
  EXPECT_EQ(swfb::ReadBytes(dir / "argb.raw"),
            (Bytes{0xFF, 3, 2, 1, 0xFF, 6, 5, 4, 0xFF, 9, 8, 7, 0xFF, 12, 11, 10}));

  // The last row needs its pixels, not its padding.
  Bytes noPadding(bmp.begin(), bmp.end() - 2);
  // The full file has 54 + 2 * 8 = 70 bytes. Without the final two padding bytes, 68 are enough;
  // the truncated case below has 67 and loses a colour byte of the last pixel.
  swfb::WriteBytes(dir / "nopad.bmp", noPadding);
  EXPECT_EQ(swf::ConvertBmpToRgb32File(dir / "nopad.bmp", dir / "nopad.raw", 2, 2), 0);

  // Truncated pixels, a header only, a pixel offset past the end, a size that is not the BMP's.
  swfb::LogCapture log;
  Bytes offsetPastEnd = bmp;
  // The offset is chosen near the top of the signed 32-bit range: adding the 16 bytes of pixel
  // rows gives 0x80000000, which no longer fits, so a bounds check done in that type would
  // overflow.
  PutLe32(offsetPastEnd, 10, 0x7FFFFFF0);
  const std::pair<const char*, Bytes> kBad[] = {
      {"truncated", Bytes(bmp.begin(), bmp.end() - 3)},
      {"header only", Bytes(bmp.begin(), bmp.begin() + 54)},
      {"offset past the end", offsetPastEnd},
  };
  for (const auto& [name, file] : kBad) {
    SCOPED_TRACE(name);
    swfb::WriteBytes(dir / "bad.bmp", file);
    EXPECT_EQ(swf::ConvertBmpToRgb32File(dir / "bad.bmp", dir / "bad.raw", 2, 2), 1);
    // A failed conversion must not leave an output file behind that a later step could take for a
    // finished one.
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.raw"));
  }
  EXPECT_EQ(swf::ConvertBmpToArgbFile(dir / "in.bmp", dir / "big.raw", 2, 3), 1);
  EXPECT_EQ(swf::ConvertBmpToArgbFile(dir / "none.bmp", dir / "none.raw", 2, 2), 1);
  EXPECT_GT(log.ErrorLines(), 0);
}

// ---- Pixel compressors ----

TEST(SwfbBitmaps, PixelCompressors) {
  swfb::TempFolder dir;
  // 3 x 2 pixels, reserved byte 0, colours 1..18.
  Bytes raw;
  // Pixel i holds the colours 3i + 1 to 3i + 3, so every colour value occurs once and a moved
  // pixel can be recognised.
  for (uint8_t i = 0; i < 6; ++i) {
    raw.insert(raw.end(), {0, static_cast<uint8_t>(3 * i + 1), static_cast<uint8_t>(3 * i + 2),
                           static_cast<uint8_t>(3 * i + 3)});
  }
  swfb::WriteBytes(dir / "p.raw", raw);
  // Mask: the top-left and the bottom-right pixels are transparent.
  swfb::WriteBytes(dir / "m.bmp", MaskBmp(3, {{1, 0, 0}, {0, 0, 1}}, {{1, 0xFFFFFF}}));
  // Alpha file, bottom row first: bottom row 0x10, 0x00, 0x30; top row 0x40, 0x50, 0x60.
  swfb::WriteBytes(dir / "a.raw", {0x10, 0x00, 0x30, 0x40, 0x50, 0x60});

  // The same buffer goes to one compressor after the other, so each has to replace the old
  // content; appended data would make Inflate return the previous result.
  Bytes out;
  ASSERT_EQ(swf::CompressArgbWithMaskBmp(dir / "p.raw", dir / "m.bmp", 3, 2, out), 0);
  // A transparent pixel loses its colours as well: the first one, 1, 2, 3, turns into four zero
  // bytes. The opaque ones get 0xFF and keep their colours.
  EXPECT_EQ(Inflate(out, raw.size()),
            (Bytes{0, 0, 0, 0, 0xFF, 4, 5, 6, 0xFF, 7, 8, 9, 0xFF, 10, 11, 12, 0xFF, 13, 14, 15,
                   0, 0, 0, 0}));

  ASSERT_EQ(swf::CompressArgbWithAlphaFile(dir / "p.raw", dir / "a.raw", 3, 2, out), 0);
  // The alpha rows are flipped to match the pixels, so the top row gets 0x40, 0x50, 0x60 from the
  // end of the file. Colours are not scaled by a partial alpha (0x40 keeps 1, 2, 3), but alpha 0
  // clears them: 13, 14, 15 becomes zeros.
  EXPECT_EQ(Inflate(out, raw.size()),
            (Bytes{0x40, 1, 2, 3, 0x50, 4, 5, 6, 0x60, 7, 8, 9, 0x10, 10, 11, 12, 0, 0, 0, 0,
                   0x30, 16, 17, 18}));

  // The whole file is compressed; only width x height first bytes are set.
  Bytes longer = raw;
  // The file now has 24 + 5 = 29 bytes. The extra ones must come back unchanged, including the
  // zero that a fifth-byte pattern past the sixth pixel would turn into 0xFF.
  longer.insert(longer.end(), {0, 0, 0, 0, 7});
  swfb::WriteBytes(dir / "long.raw", longer);
  ASSERT_EQ(swf::CompressOpaqueArgb(dir / "long.raw", 3, 2, out), 0);
  Bytes opaque = longer;
  for (int i = 0; i < 6; ++i) opaque[4 * i] = 0xFF;
  EXPECT_EQ(Inflate(out, longer.size()), opaque);

  swfb::WriteBytes(dir / "rows.raw", {1, 2, 3, 4, 5, 6, 9});
  ASSERT_EQ(swf::CompressRowsFlipped(dir / "rows.raw", 2, 3, out), 0);
  // Three rows of two bytes change places while the seventh byte, outside the 2 x 3 area, stays at
  // the end.
  EXPECT_EQ(Inflate(out, 7), (Bytes{5, 6, 3, 4, 1, 2, 9}));

  // Files shorter than the pixels their size gives fail.
  swfb::LogCapture log;
  swfb::WriteBytes(dir / "short.raw", Bytes(raw.begin(), raw.end() - 1));
  swfb::WriteBytes(dir / "short.a", {1, 2, 3, 4, 5});
  // One byte less than needed is enough to fail: 23 of 24 pixel bytes, 5 of 6 alpha bytes, and 7
  // bytes where 2 x 4 asks for 8. A size of 3 x 3 exceeds both the pixel file and the mask.
  EXPECT_EQ(swf::CompressOpaqueArgb(dir / "short.raw", 3, 2, out), 1);
  EXPECT_EQ(swf::CompressArgbWithMaskBmp(dir / "short.raw", dir / "m.bmp", 3, 2, out), 1);
  EXPECT_EQ(swf::CompressArgbWithAlphaFile(dir / "p.raw", dir / "short.a", 3, 2, out), 1);
  EXPECT_EQ(swf::CompressRowsFlipped(dir / "rows.raw", 2, 4, out), 1);
  EXPECT_EQ(swf::CompressArgbWithMaskBmp(dir / "p.raw", dir / "m.bmp", 3, 3, out), 1);
  EXPECT_GT(log.ErrorLines(), 0);
}

// ---- Picture writers ----

struct PictureFiles {
  swfb::TempFolder dir;
  Bytes pixels;  // 2 x 2, raw
  // The frame header in these bytes says 2 x 2, whatever size a test passes to the writer.
  Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0, 0x11, 8, 0, 2, 0, 2, 3, 0xFF, 0xD9};
  PictureFiles() {
    for (uint8_t i = 0; i < 4; ++i) pixels.insert(pixels.end(), {0, i, uint8_t(i + 1), 9});
    swfb::WriteBytes(dir / "p.raw", pixels);
    swfb::WriteBytes(dir / "p.jpg", jpeg);
  }
};

// The bitmap shape after a bitmap tag: id + 1, bounds of the picture, one clipped bitmap fill of
// the bitmap at one bitmap pixel per pixel, the rectangle's records filling the tag exactly.
void ExpectBitmapShape(const swftest::Tag& tag, uint16_t bitmapId, int32_t width, int32_t height) {
  EXPECT_EQ(tag.code, 2);
  EXPECT_EQ(tag.length, 49u);  // 30 + 19 bytes of rectangle records
  auto shape = swftest::DecodeDefineShape(tag);
  ASSERT_TRUE(shape.ok()) << shape.error;
  // The shape takes the id right after the bitmap's, so one picture uses up two ids.
  EXPECT_EQ(shape.value.id, bitmapId + 1);
  EXPECT_EQ(shape.value.bounds.xMax, width * 20);
  EXPECT_EQ(shape.value.bounds.yMax, height * 20);
  ASSERT_EQ(shape.value.shape.fills.size(), 1u);
  const auto& fill = shape.value.shape.fills[0];
  EXPECT_EQ(fill.type, 0x41);
  EXPECT_EQ(fill.bitmapId, bitmapId);
  // Scales are 16.16 fixed point numbers, so 20 * 65536 means a factor of 20: one bitmap pixel
  // covers 20 twips, which is one pixel on the stage.
  EXPECT_EQ(fill.matrix.scaleX, 20 * 65536);
  EXPECT_EQ(fill.matrix.scaleY, 20 * 65536);
  EXPECT_EQ(fill.matrix.translateX, 0);
  EXPECT_TRUE(shape.value.shape.lines.empty());
}

TEST(SwfbBitmaps, LosslessPictureInflatesToItsPixels) {
  PictureFiles f;
  const swfb::Captured got = swfb::Capture([&](auto& p) {
    return swf::WriteLosslessPicture(p, f.dir / "p.raw", 2, 2, 7);
  });
  EXPECT_EQ(got.result, 0);
  ASSERT_GE(got.movie.size(), 6u);
  // The bytes 3F 05 are 0x053F, that is 20 * 64 + 63: tag code 20 with the length bits at 63,
  // which says that a 32-bit length follows. It is used even though this body would fit the short
  // form.
  EXPECT_EQ(got.movie[0], 0x3F);  // always the long header
  EXPECT_EQ(got.movie[1], 0x05);
  const auto tags = swfb::SplitTags(got.movie);
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0].code, 20);
  EXPECT_EQ(tags[0].headerSize, 6);
  auto bits = swftest::DecodeDefineBitsLossless(tags[0]);
  ASSERT_TRUE(bits.ok()) << bits.error;
  EXPECT_EQ(bits.value.id, 7);
  EXPECT_EQ(bits.value.format, 5);
  EXPECT_EQ(bits.value.width, 2);
  EXPECT_EQ(bits.value.height, 2);
  EXPECT_EQ(bits.value.data, f.pixels);
  ExpectBitmapShape(tags[1], 7, 2, 2);
}

TEST(SwfbBitmaps, JpegPicture) {
  PictureFiles f;
  const swfb::Captured got = swfb::Capture(
      [&](auto& p) { return swf::WriteJpegPicture(p, f.dir / "p.jpg", 100, 50, 7); });
  EXPECT_EQ(got.result, 0);
  ASSERT_GE(got.movie.size(), 6u);
  // 0x057F is 21 * 64 + 63, again the long form. The length is the 14 bytes of the JPEG plus 2 for
  // the bitmap id.
  EXPECT_EQ(Bytes(got.movie.begin(), got.movie.begin() + 6),
            (Bytes{0x7F, 0x05, static_cast<uint8_t>(f.jpeg.size() + 2), 0, 0, 0}));
  const auto tags = swfb::SplitTags(got.movie);
  ASSERT_EQ(tags.size(), 2u);
  auto bits = swftest::DecodeDefineBitsJpeg2(tags[0]);
  ASSERT_TRUE(bits.ok()) << bits.error;
  EXPECT_EQ(bits.value.id, 7);
  EXPECT_EQ(bits.value.image, f.jpeg);
  // The shape follows the size passed in, 100 x 50, and not the 2 x 2 in the JPEG's own header.
  ExpectBitmapShape(tags[1], 7, 100, 50);
}

// A missing, empty or unreadable JPEG writes nothing at all.
TEST(SwfbBitmaps, UnusableJpegWritesNothing) {
  PictureFiles f;
  swfb::WriteBytes(f.dir / "empty.jpg", {});
  // A folder under a picture's name exists but has no content to read, so a check for existence
  // alone would let it through.
  std::filesystem::create_directory(f.dir / "folder.jpg");
  for (const char* name : {"missing.jpg", "empty.jpg", "folder.jpg"}) {
    SCOPED_TRACE(name);
    swfb::LogCapture log;
    const std::string path = f.dir / name;
    const swfb::Captured got =
        swfb::Capture([&](auto& p) { return swf::WriteJpegPicture(p, path, 10, 10, 3); });
    EXPECT_EQ(got.result, 1);
    // Not even a tag header may be written, since it would announce a body that never follows. The
    // JPEG therefore has to be read before the first byte goes out.
    EXPECT_TRUE(got.movie.empty());
    EXPECT_GT(log.ErrorLines(), 0);
  }
}

TEST(SwfbBitmaps, LosslessPictureFailures) {
  PictureFiles f;
  swfb::LogCapture log;
  // 2 x 3 needs 24 bytes and the file has 16; a negative width is no size at all; 70000 does not
  // fit the tag's 16-bit width field, which ends at 65535.
  for (auto [w, h] : {std::pair{2, 3}, std::pair{-1, 2}, std::pair{70000, 1}}) {
    // The bindings w and h are copied into captures of their own, because before C++20 a lambda
    // cannot capture structured bindings directly.
    const swfb::Captured got = swfb::Capture([&, w = w, h = h](auto& p) {
      return swf::WriteLosslessPicture(p, f.dir / "p.raw", w, h, 3);
    });
    EXPECT_EQ(got.result, 1);
    EXPECT_TRUE(got.movie.empty());
  }
  const swfb::Captured missing = swfb::Capture(
      [&](auto& p) { return swf::WriteLosslessPicture(p, f.dir / "none.raw", 2, 2, 3); });
  EXPECT_EQ(missing.result, 1);
  EXPECT_TRUE(missing.movie.empty());
  EXPECT_GT(log.ErrorLines(), 0);
}

TEST(SwfbBitmaps, SmallerPicture) {
  PictureFiles f;
  Bytes compressed;
  // Compresses the pixels in advance to learn n, the size the JPEG has to beat. The cases are then
  // placed one byte below it, on it and one byte above it.
  ASSERT_EQ(swf::CompressBytes(f.pixels.data(), f.pixels.size(), compressed), 0);
  const size_t n = compressed.size();
  struct Case {
    const char* name;
    long jpegSize;  // -1: no JPEG file
    uint16_t bitmapCode;
  };
  // The JPEG is chosen only if it is strictly smaller. An empty JPEG would win by size, yet it
  // holds no picture, so the pixels are written and the call still succeeds.
  const Case kCases[] = {
      {"JPEG smaller than the pixels", static_cast<long>(n) - 1, 21},
      {"a tie writes the pixels", static_cast<long>(n), 20},
      {"JPEG larger", static_cast<long>(n) + 1, 20},
      {"no JPEG", -1, 20},
      {"empty JPEG", 0, 20},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string jpegPath = f.dir / "s.jpg";
    // All cases share one folder, so the file of the previous case has to go; otherwise the case
    // without a JPEG would find one.
    std::filesystem::remove(jpegPath);
    if (c.jpegSize >= 0) {
      Bytes jpeg(static_cast<size_t>(c.jpegSize), 0x00);
      // Only the two start bytes are set and the rest is zeros, since the choice depends on the
      // file's size. The comma keeps both assignments under the condition, which protects the
      // empty file.
      if (jpeg.size() >= 2) jpeg[0] = 0xFF, jpeg[1] = 0xD8;
      swfb::WriteBytes(jpegPath, jpeg);
    }
    const swfb::Captured got = swfb::Capture([&](auto& p) {
      return swf::WriteSmallerPicture(p, jpegPath, f.dir / "p.raw", 2, 2, 11);
    });
    EXPECT_EQ(got.result, 0);
    const auto tags = swfb::SplitTags(got.movie);
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].code, c.bitmapCode);
    EXPECT_EQ(tags[0].headerSize, 6);
    if (c.bitmapCode == 20) {
      auto bits = swftest::DecodeDefineBitsLossless(tags[0]);
      ASSERT_TRUE(bits.ok()) << bits.error;
      EXPECT_EQ(bits.value.data, f.pixels);
    } else {
      // The JPEG of n - 1 bytes is stored whole, after the 2 bytes of the bitmap id.
      EXPECT_EQ(tags[0].length, n - 1 + 2);
    }
    ExpectBitmapShape(tags[1], 11, 2, 2);
  }
}

// The bitmap shape of a 100 x 50 picture with bitmap id 7 is shape 8 over 2000 x 1000 twips;
// a side beyond one 17-bit edge still gives records that fill the tag.
TEST(SwfbBitmaps, BitmapShapeSizes) {
  const struct {
    int32_t w, h;
    uint32_t length;
  } kSizes[] = {{100, 50, 49}, {0, 0, 49}, {3276, 3276, 49}, {4000, 100, 57}};
  for (const auto& s : kSizes) {
    SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
    const swfb::Captured got =
        swfb::Capture([&](auto& p) { return swf::WriteBitmapShape(p, s.w, s.h, 7); });
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.displayList, "");
    const auto tags = swfb::SplitTags(got.movie);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].length, s.length);
    auto shape = swftest::DecodeDefineShape(tags[0]);
    ASSERT_TRUE(shape.ok()) << shape.error;
    EXPECT_EQ(shape.value.id, 8);
    // The bounds have to hold the full value as well: 80000 for a width of 4000, not a value
    // clamped to 17 bits.
    EXPECT_EQ(shape.value.bounds.xMax, s.w * 20);
    EXPECT_EQ(shape.value.bounds.yMax, s.h * 20);
  }
}

// ---- Video frame callbacks ----

TEST(SwfbBitmaps, FrameCallbacksOnlyWriteToTheBoundMovie) {
  swfb::TempFolder dir;
  auto& settings = driver::Settings();
  const int32_t saved = settings.DisplayListEnabled;
  settings.DisplayListEnabled = 0;
  swf::MovieFilePair pair = swf::CreateMovieFilePair(dir / "m.swf");
  ASSERT_TRUE(pair.MovieOpen());
  const std::string jpeg = dir / "f.jpg";
  const Bytes jpegBytes = {0xFF, 0xD8, 0xFF, 0xD9};
  swfb::WriteBytes(jpeg, jpegBytes);
  // The callbacks receive plain file handles instead of the pair, so this number is what ties a
  // call to the bound movie.
  const int32_t fd = pair.movie.file.fd();
  swfb::LogCapture log;

  // Nothing bound: refused.
  EXPECT_EQ(VideoFramePictureCallback(fd, -1, jpeg.c_str(), 4, 4, 3), 1);
  EXPECT_EQ(VideoFrameBitmapCallback(fd, -1, jpeg.c_str(), 4, 4, 3), 1);
  {
    // Binds the pair for the length of this block. With the display list off there is no twin, so
    // its handle is -1 and the callers have to pass exactly that.
    swf::VideoFrameTarget target(pair);
    EXPECT_EQ(target.movieHandle(), fd);
    EXPECT_EQ(target.displayListHandle(), -1);
    // Handles of another file, or no picture path: refused.
    EXPECT_EQ(VideoFramePictureCallback(fd + 100, -1, jpeg.c_str(), 4, 4, 3), 1);
    EXPECT_EQ(VideoFrameBitmapCallback(fd, 5, jpeg.c_str(), 4, 4, 3), 1);
    EXPECT_EQ(VideoFrameBitmapCallback(fd, -1, nullptr, 4, 4, 3), 1);
    {
      swf::MovieFilePair other = swf::CreateMovieFilePair(dir / "n.swf");
      // A nested target takes over the binding, so the outer movie's handle is refused while this
      // one lives. When it goes out of scope, the outer binding is back, as the accepted calls
      // below show.
      swf::VideoFrameTarget inner(other);
      EXPECT_EQ(VideoFrameBitmapCallback(fd, -1, jpeg.c_str(), 4, 4, 3), 1);
      swf::CloseMovieFilePair(other);
    }
    // The bound movie: a picture (bitmap 3 and shape 4), then a bitmap alone (5).
    EXPECT_EQ(VideoFramePictureCallback(fd, -1, jpeg.c_str(), 4, 2, 3), 0);
    EXPECT_EQ(VideoFrameBitmapCallback(fd, -1, jpeg.c_str(), 4, 2, 5), 0);
  }
  // The movie is still open and the handle still valid; the call is refused only because the
  // target has gone out of scope.
  EXPECT_EQ(VideoFrameBitmapCallback(fd, -1, jpeg.c_str(), 4, 4, 3), 1);
  swf::CloseMovieFilePair(pair);
  settings.DisplayListEnabled = saved;
  // Every refused call has to log an error: two before the binding, three with wrong arguments,
  // one under the nested target and one after the block make seven.
  EXPECT_GE(log.ErrorLines(), 7);

  const auto tags = swfb::SplitTags(swfb::ReadBytes(dir / "m.swf"));
  // The two accepted calls account for all three tags, bitmap 3, shape 4 and bitmap 5, so the
  // refused calls wrote nothing to the movie.
  ASSERT_EQ(tags.size(), 3u);
  auto first = swftest::DecodeDefineBitsJpeg2(tags[0]);
  ASSERT_TRUE(first.ok()) << first.error;
  EXPECT_EQ(first.value.id, 3);
  EXPECT_EQ(first.value.image, jpegBytes);
  auto shape = swftest::DecodeDefineShape(tags[1]);
  ASSERT_TRUE(shape.ok()) << shape.error;
  EXPECT_EQ(shape.value.id, 4);
  EXPECT_EQ(shape.value.shape.fills.at(0).bitmapId, 3);
  auto second = swftest::DecodeDefineBitsJpeg2(tags[2]);
  ASSERT_TRUE(second.ok()) << second.error;
  EXPECT_EQ(second.value.id, 5);
}

}  // namespace
