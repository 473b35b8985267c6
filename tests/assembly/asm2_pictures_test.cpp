// Picture definitions: the JPEG3 alpha plane (mask threshold 0xF0F0F0, plane rows turned top
// first, exactly w x h bytes), the Lossless2 ARGB data (colour zeroed where the alpha is 0), the
// choice of the smaller form (a tie keeps the lossless one), the picture shape (one pixel more
// than the bounds except for the opaque lossless picture), refusals of short or empty inputs, and
// the video frame callback of the SWF writer reaching these writers.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "engine/assembly/pictures.h"
#include "engine/swf/bitmaps.h"
#include "tests/assembly/asm2_util.h"

namespace {

using asm2::Hex;
using P = swf::MovieFilePair&;

// An 8-bit palettised BMP (bottom-up rows padded to 4 bytes) from palette values 0x00RRGGBB and
// the palette index of every pixel, top row first.
std::string MaskBmp(int32_t w, int32_t h, const std::vector<uint32_t>& palette,
                    const std::vector<uint8_t>& topDown) {
  // BMP rows are filled up to a multiple of 4 bytes: a width of 3 gives (3 + 3) & ~3 = 4, while 16
  // stays 16.
  const uint32_t stride = (static_cast<uint32_t>(w) + 3) & ~3u;
  std::string b;
  auto u16 = [&](uint32_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  b += "BM";
  // Pixel data starts at 1078: 14 bytes of file header, 40 of info header and 256 palette entries
  // of 4 bytes.
  u32(1078 + stride * static_cast<uint32_t>(h));
  u32(0);
  u32(1078);
  u32(40);
  u32(static_cast<uint32_t>(w));
  u32(static_cast<uint32_t>(h));
  u16(1);
  u16(8);
  // Compression, image size, both resolutions and the two colour counts stay 0. A colour count of
  // 0 means the full 256 entries at this depth, so the palette below has to be written out whole.
  for (int i = 0; i < 6; ++i) u32(0);
  // Written low byte first, 0x00RRGGBB lands as blue, green, red, 0, the order a BMP palette uses.
  for (int i = 0; i < 256; ++i) u32(i < static_cast<int>(palette.size()) ? palette[i] : 0);
  for (int32_t row = h - 1; row >= 0; --row) {
    for (uint32_t col = 0; col < stride; ++col) {
      b += static_cast<char>(col < static_cast<uint32_t>(w) ? topDown[row * w + col] : 0);
    }
  }
  return b;
}

// Pixels 0, R, G, B top row first; colours vary so that they compress poorly when random.
std::string PixelFile(int32_t w, int32_t h, uint32_t seed) {
  // The same non-zero seed gives the same bytes on each call; the size comparison test relies on
  // this when it rebuilds the contents of its pixel file in memory.
  std::mt19937 gen(seed);
  std::string p;
  for (int32_t i = 0; i < w * h; ++i) {
    // The leading byte is 0 and carries no alpha. The opaque writer has to turn it into 0xFF, so a
    // plain copy of the file would fail its test.
    p += '\0';
    for (int k = 0; k < 3; ++k)
      p += static_cast<char>(seed == 0 ? (i * 7 + k) & 0xFF : gen() & 0xFF);
  }
  return p;
}

// Only the start and end markers are real, with filler between them, so no picture size can be
// read from this data; it has to come from the arguments or the mask. The size must be at least 4
// to keep the two markers apart.
std::string FakeJpeg(size_t size) {
  std::string j(size, '\x11');
  j[0] = '\xFF';
  j[1] = '\xD8';
  j[size - 2] = '\xFF';
  j[size - 1] = '\xD9';
  return j;
}

// The buffer starts at zlib's worst case, and compress then replaces size with the bytes really
// used. The exact tag lengths expected further down hold only while the writers compress to the
// same size.
size_t CompressedSize(const swf::Bytes& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  swf::Bytes out(size);
  EXPECT_EQ(compress(out.data(), &size, data.data(), static_cast<uLong>(data.size())), Z_OK);
  return size;
}

struct Extent {
  int32_t xMax = 0, yMax = 0;
};

// The right and bottom reach of the shape's edges, in twips.
Extent ShapeExtent(const swftest::DefineShape& shape) {
  Extent e;
  int32_t x = 0, y = 0;
  // A move sets an absolute position, while edges add to the current one, so the pen position has
  // to be carried through all records. The maxima start at 0, so reach to the left or above the
  // origin is not measured.
  for (const auto& r : shape.shape.records) {
    if (r.kind == swftest::ShapeRecord::kStyleChange) {
      if (r.hasMove) x = r.moveX, y = r.moveY;
    } else {
      x += r.dx;
      y += r.dy;
    }
    e.xMax = std::max(e.xMax, x);
    e.yMax = std::max(e.yMax, y);
  }
  return e;
}

class Asm2Pictures : public asm2::WorkFolderTest {
 protected:
  // The base class runs first because the inputs go into its work folder. The alpha plane text is
  // given an explicit length of 7, since its first byte is 0 and would otherwise end the string.
  void SetUp() override {
    asm2::WorkFolderTest::SetUp();
    // 3 x 2 mask: 0xF0F0F0 stays opaque, 0xF0F0F1 and white are transparent.
    asm2::WriteAll(
        folder_ + "mask.bmp",
        MaskBmp(3, 2, {0xF0F0F0, 0xF0F0F1, 0xFFFFFF, 0x000000}, {0, 1, 2, 3, 0, 1}));
    // Alpha plane of 3 x 2, bottom row first, with a spare byte at the end.
    asm2::WriteAll(folder_ + "alpha.raw", std::string("\x00\x80\xFF\xFF\x00\x40\x99", 7));
    asm2::WriteAll(folder_ + "pixels.raw", PixelFile(3, 2, 0));
    asm2::WriteAll(folder_ + "a.jpg", FakeJpeg(40));
  }
  std::vector<swftest::Tag> Written() { return asm2::SplitTags(movie_); }
  static swftest::DefineShape Shape(const swftest::Tag& tag) {
    auto shape = swftest::DecodeDefineShape(tag);
    // A failed decode is reported without stopping, because the fatal assertions of gtest cannot
    // be used in a function that returns a value.
    EXPECT_TRUE(shape.ok()) << shape.error;
    return shape.value;
  }
  // The shape of a w x h picture: bounds, bitmap fill, the records' reach.
  void ExpectShape(const swftest::Tag& tag, uint16_t id, int32_t w, int32_t h, int32_t recordW,
                   int32_t recordH, int32_t fillTranslate) {
    EXPECT_EQ(tag.code, swftest::kTagDefineShape);
    // A length of 63 or more needs the long header: 2 bytes of code and marker, then 4 of length.
    EXPECT_EQ(tag.headerSize, tag.length < 63 ? 2 : 6);
    auto shape = Shape(tag);
    // A picture takes two ids, the given one for the bitmap and the next one for its shape.
    EXPECT_EQ(shape.id, id + 1);
    EXPECT_EQ(shape.bounds.xMin, 0);
    EXPECT_EQ(shape.bounds.yMin, 0);
    EXPECT_EQ(shape.bounds.xMax, w * 20);
    EXPECT_EQ(shape.bounds.yMax, h * 20);
    ASSERT_EQ(shape.shape.fills.size(), 1u);
    const auto& fill = shape.shape.fills[0];
    EXPECT_EQ(fill.type, 0x41);
    EXPECT_EQ(fill.bitmapId, id);
    // Scales are 16.16 fixed point, and 20 maps one bitmap pixel to the 20 twips of a screen
    // pixel. The translation below is in twips, so -1 is a twentieth of a pixel.
    EXPECT_EQ(fill.matrix.scaleX, 20 << 16);
    EXPECT_EQ(fill.matrix.scaleY, 20 << 16);
    EXPECT_EQ(fill.matrix.translateX, fillTranslate);
    EXPECT_EQ(fill.matrix.translateY, fillTranslate);
    EXPECT_TRUE(shape.shape.lines.empty());
    Extent e = ShapeExtent(shape);
    // The edges may reach past the bounds: a 3 x 2 picture with records of 4 x 3 has bounds of 60
    // x 40 twips and edges reaching 80 x 60.
    EXPECT_EQ(e.xMax, recordW * 20);
    EXPECT_EQ(e.yMax, recordH * 20);
  }
};

TEST_F(Asm2Pictures, JpegWithMaskAlpha) {
  // No size is passed here; the 3 x 2 of the expected shape comes from the mask file.
  ASSERT_EQ(Capture([&](P p) {
              return assembly::WriteJpegMaskedPicture(p, folder_ + "a.jpg", folder_ + "mask.bmp",
                                                      10);
            }),
            0);
  auto tags = Written();
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0].code, swftest::kTagDefineBitsJpeg3);
  EXPECT_EQ(tags[0].headerSize, 6);  // bitmap tags always take the long header
  auto bits = swftest::DecodeDefineBitsJpeg3(tags[0]);
  ASSERT_TRUE(bits.ok()) << bits.error;
  EXPECT_EQ(bits.value.id, 10);
  EXPECT_EQ(bits.value.image, asm2::ToBytes(FakeJpeg(40)));
  // The mask indices 0 1 2 / 3 0 1 give 0xFF for 0xF0F0F0 and black, and 0 for 0xF0F0F1 and white.
  EXPECT_EQ(asm2::ToHex(bits.value.alpha), "FF 00 00 FF FF 00");
  ExpectShape(tags[1], 10, 3, 2, 4, 3, -1);
}

TEST_F(Asm2Pictures, JpegWithAlphaPlane) {
  ASSERT_EQ(Capture([&](P p) {
              return assembly::WriteJpegAlphaPicture(p, folder_ + "a.jpg", folder_ + "alpha.raw", 3,
                                                     2, 10);
            }),
            0);
  auto tags = Written();
  ASSERT_EQ(tags.size(), 2u);
  auto bits = swftest::DecodeDefineBitsJpeg3(tags[0]);
  ASSERT_TRUE(bits.ok()) << bits.error;
  // Rows turned top first; the spare byte of the file stays out.
  EXPECT_EQ(asm2::ToHex(bits.value.alpha), "FF 00 40 00 80 FF");
  ExpectShape(tags[1], 10, 3, 2, 4, 3, -1);

  // The bitmap form writes the picture definition alone, without a shape.
  ASSERT_EQ(Capture([&](P p) {
              return assembly::WriteJpegAlphaBitmap(p, folder_ + "a.jpg", folder_ + "alpha.raw", 3,
                                                    2, 10);
            }),
            0);
  tags = Written();
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0].code, swftest::kTagDefineBitsJpeg3);
}

TEST_F(Asm2Pictures, LosslessColourZeroedWhereTransparent) {
  const swf::Bytes pixels = asm2::ToBytes(PixelFile(3, 2, 0));
  struct Case {
    const char* name;
    std::function<int32_t(P, const std::string&)> write;
    std::vector<uint8_t> alpha;
  } cases[] = {
      {"mask",
       [](P p, const std::string& d) {
         return assembly::WriteMaskedLosslessPicture(p, d + "pixels.raw", d + "mask.bmp", 3, 2, 10);
       },
       {0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00}},
      {"alpha plane",
       [](P p, const std::string& d) {
         return assembly::WriteAlphaLosslessPicture(p, d + "pixels.raw", d + "alpha.raw", 3, 2, 10);
       },
       {0xFF, 0x00, 0x40, 0x00, 0x80, 0xFF}},
      {"opaque",
       [](P p, const std::string& d) {
         return assembly::WriteOpaqueLosslessPicture(p, d + "pixels.raw", 3, 2, 10);
       },
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Capture([&](P p) { return c.write(p, folder_); }), 0);
    auto tags = Written();
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].code, swftest::kTagDefineBitsLossless2);
    EXPECT_EQ(tags[0].headerSize, 6);
    auto bits = swftest::DecodeDefineBitsLossless(tags[0]);
    ASSERT_TRUE(bits.ok()) << bits.error;
    // Format 5 holds 32-bit pixels, in this tag with the alpha byte first.
    EXPECT_EQ(bits.value.format, 5);
    EXPECT_EQ(bits.value.width, 3);
    EXPECT_EQ(bits.value.height, 2);
    swf::Bytes expected;
    for (size_t i = 0; i < 6; ++i) {
      const uint8_t a = c.alpha[i];
      expected.push_back(a);
      // Colour is dropped only at alpha 0. Partial alpha does not scale it: in the alpha plane
      // case pixel 2 has alpha 0x40 and keeps its 14, 15, 16.
      for (int k = 1; k < 4; ++k) expected.push_back(a == 0 ? 0 : pixels[4 * i + k]);
    }
    EXPECT_EQ(asm2::ToHex(bits.value.data), asm2::ToHex(expected));
  }
}

TEST_F(Asm2Pictures, ShapeCoversOnePixelMoreExceptOpaqueLossless) {
  asm2::WriteAll(folder_ + "big.raw", PixelFile(100, 50, 0));
  ASSERT_EQ(Capture([&](P p) {
              return assembly::WriteJpegPictureChecked(p, folder_ + "a.jpg", 100, 50, 10);
            }),
            0);
  auto tags = Written();
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0].code, swftest::kTagDefineBitsJpeg2);
  EXPECT_EQ(tags[0].headerSize, 6);
  // Two bytes of id and the 40 bytes of the JPEG file, copied as they are.
  EXPECT_EQ(tags[0].length, 42u);
  ExpectShape(tags[1], 10, 100, 50, 101, 51, 0);
  EXPECT_EQ(tags[1].length, 49u);

  ASSERT_EQ(Capture([&](P p) {
              return assembly::WriteOpaqueLosslessPicture(p, folder_ + "big.raw", 100, 50, 10);
            }),
            0);
  tags = Written();
  ASSERT_EQ(tags.size(), 2u);
  // Here the edges end at the bounds, yet the fill is still shifted by -1 twip; the JPEG shape
  // above has it the other way round.
  ExpectShape(tags[1], 10, 100, 50, 100, 50, -1);

  // A large picture: the shape header switches to the long form with its length.
  ASSERT_EQ(Capture([&](P p) {
              return assembly::WriteJpegPictureChecked(p, folder_ + "a.jpg", 10000, 10000, 10);
            }),
            0);
  tags = Written();
  ASSERT_EQ(tags.size(), 2u);
  // Coordinates up to 200020 twips take more bits per edge than those of the 100 x 50 picture,
  // whose shape needed only 49 bytes, and that pushes the tag past the short header.
  EXPECT_GE(tags[1].length, 63u);
  ExpectShape(tags[1], 10, 10000, 10000, 10001, 10001, 0);

  // A size of 0 x 0 is accepted here, as this form writes no shape that would need it.
  ASSERT_EQ(Capture([&](P p) { return assembly::WriteJpegBitmap(p, folder_ + "a.jpg", 0, 0, 12); }),
            0);
  tags = Written();
  ASSERT_EQ(tags.size(), 1u);
  auto bits = swftest::DecodeDefineBitsJpeg2(tags[0]);
  ASSERT_TRUE(bits.ok()) << bits.error;
  EXPECT_EQ(bits.value.id, 12);
}

TEST_F(Asm2Pictures, SmallerFormTieKeepsLossless) {
  // 16 x 16 random colours: the ARGB data compresses far worse than the alpha alone.
  const int32_t w = 16, h = 16;
  asm2::WriteAll(folder_ + "rand.raw", PixelFile(w, h, 7));
  std::vector<uint8_t> indices(w * h);
  // Index 1 is white in the mask palette and so transparent, which makes every fifth pixel
  // transparent and the others opaque.
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = (i % 5 == 0) ? 1 : 0;
  asm2::WriteAll(folder_ + "m16.bmp", MaskBmp(w, h, {0x000000, 0xFFFFFF}, indices));
  std::string plane;  // the same alpha as a plane, bottom row first
  for (int32_t row = h - 1; row >= 0; --row)
    for (int32_t col = 0; col < w; ++col) plane += indices[row * w + col] == 1 ? '\0' : '\xFF';
  asm2::WriteAll(folder_ + "a16.raw", plane);

  swf::Bytes alpha, argb;
  const swf::Bytes raw = asm2::ToBytes(PixelFile(w, h, 7));
  for (size_t i = 0; i < indices.size(); ++i) {
    const uint8_t a = indices[i] == 1 ? 0 : 0xFF;
    alpha.push_back(a);
    argb.push_back(a);
    for (int k = 1; k < 4; ++k) argb.push_back(a == 0 ? 0 : raw[4 * i + k]);
  }
  // The choice compares l, the compressed ARGB data, with the JPEG size plus a, the compressed
  // alpha. A JPEG of l - a bytes is therefore the exact tie.
  const size_t l = CompressedSize(argb), a = CompressedSize(alpha);
  // This keeps the smallest JPEG, l - a - 1, at 10 bytes or more: the unsigned subtraction cannot
  // wrap and both markers fit.
  ASSERT_GT(l, a + 10);

  struct Case {
    const char* name;
    size_t jpegSize;
    uint16_t code;
  } cases[] = {{"tie", l - a, swftest::kTagDefineBitsLossless2},
               {"jpeg smaller", l - a - 1, swftest::kTagDefineBitsJpeg3},
               {"jpeg larger", l - a + 1, swftest::kTagDefineBitsLossless2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    asm2::WriteAll(folder_ + "s.jpg", FakeJpeg(c.jpegSize));
    // Form 0 takes the alpha from the mask and form 1 from the plane. Both describe the same
    // transparency, so one set of expected bytes serves both.
    for (int form = 0; form < 2; ++form) {
      ASSERT_EQ(Capture([&](P p) {
                  return form == 0
                             ? assembly::WriteSmallerMaskedPicture(p, folder_ + "s.jpg",
                                                                   folder_ + "rand.raw",
                                                                   folder_ + "m16.bmp", 0, 0, 30)
                             : assembly::WriteSmallerAlphaPicture(p, folder_ + "s.jpg",
                                                                  folder_ + "rand.raw",
                                                                  folder_ + "a16.raw", w, h, 30);
                }),
                0);
      auto tags = Written();
      ASSERT_EQ(tags.size(), 2u);
      EXPECT_EQ(tags[0].code, c.code);
      if (c.code == swftest::kTagDefineBitsJpeg3) {
        auto bits = swftest::DecodeDefineBitsJpeg3(tags[0]);
        ASSERT_TRUE(bits.ok()) << bits.error;
        EXPECT_EQ(bits.value.alpha, alpha);
        // The 6 extra bytes are the id and the 32-bit offset of the alpha data.
        EXPECT_EQ(tags[0].length, c.jpegSize + a + 6);
      } else {
        auto bits = swftest::DecodeDefineBitsLossless(tags[0]);
        ASSERT_TRUE(bits.ok()) << bits.error;
        EXPECT_EQ(bits.value.data, argb);
        // The 7 extra bytes are id, format, width and height. These fixed fields stay out of the
        // comparison: at the tie the JPEG tag would be one byte shorter, yet lossless is kept.
        EXPECT_EQ(tags[0].length, l + 7);
      }
      // The masked form takes its size from the mask, not from the values given.
      ExpectShape(tags[1], 30, w, h, w + 1, h + 1, -1);
    }
  }
}

TEST_F(Asm2Pictures, ShortOrEmptyInputsRefused) {
  // A 3 x 2 picture needs 24 pixel bytes and 6 alpha bytes, so both files are exactly one byte
  // short, the nearest miss there is.
  asm2::WriteAll(folder_ + "short.raw", PixelFile(3, 2, 0).substr(0, 23));
  asm2::WriteAll(folder_ + "short.alpha", std::string(5, '\xFF'));
  asm2::WriteAll(folder_ + "empty.jpg", "");
  const std::string d = folder_;
  struct Case {
    const char* name;
    std::function<int32_t(P)> write;
    const char* log;
  } cases[] = {
      {"opaque, short pixels",
       [&](P p) { return assembly::WriteOpaqueLosslessPicture(p, d + "short.raw", 3, 2, 10); },
       "pixel file too short (23 of 24 bytes)"},
      {"mask, short pixels",
       [&](P p) {
         return assembly::WriteMaskedLosslessPicture(p, d + "short.raw", d + "mask.bmp", 3, 2, 10);
       },
       "pixel file too short"},
      {"plane, short pixels",
       [&](P p) {
         return assembly::WriteAlphaLosslessPicture(p, d + "short.raw", d + "alpha.raw", 3, 2, 10);
       },
       "pixel file too short"},
      {"smaller, short pixels",
       [&](P p) {
         // The JPEG and the plane are complete here, so the pixel file alone causes the refusal;
         // the writer does not fall back to the JPEG form.
         return assembly::WriteSmallerAlphaPicture(p, d + "a.jpg", d + "short.raw", d + "alpha.raw",
                                                   3, 2, 10);
       },
       "pixel file too short"},
      {"smaller masked, short pixels",
       [&](P p) {
         return assembly::WriteSmallerMaskedPicture(p, d + "a.jpg", d + "short.raw", d + "mask.bmp",
                                                    3, 2, 10);
       },
       "pixel file too short"},
      {"short alpha plane",
       [&](P p) {
         return assembly::WriteJpegAlphaPicture(p, d + "a.jpg", d + "short.alpha", 3, 2, 10);
       },
       "alpha plane too short (5 of 6 bytes)"},
      {"empty JPEG",
       [&](P p) { return assembly::WriteJpegPictureChecked(p, d + "empty.jpg", 3, 2, 10); },
       "JPEG file is empty"},
      {"missing JPEG",
       [&](P p) { return assembly::WriteJpegMaskedPicture(p, d + "none.jpg", d + "mask.bmp", 10); },
       "JPEG file cannot be read"},
      {"smaller, empty JPEG",
       [&](P p) {
         return assembly::WriteSmallerAlphaPicture(p, d + "empty.jpg", d + "pixels.raw",
                                                   d + "alpha.raw", 3, 2, 10);
       },
       "JPEG file is empty"},
      {"size beyond the bitmap fields",
       [&](P p) { return assembly::WriteOpaqueLosslessPicture(p, d + "pixels.raw", 70000, 1, 10); },
       "picture size 70000 x 1 refused"},
  };
  // In the last case 70000 exceeds the 16-bit width field, whose limit is 65535. The 24-byte pixel
  // file is too short for that size as well, but the message expected is the one about the size.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Capture(c.write), 1);
    // A refusal must leave no partial tag behind, since a bitmap without its shape or a header
    // without its data would spoil the movie.
    EXPECT_TRUE(movie_.empty());
    EXPECT_NE(LogText().find(std::string("ERRORINFO:") + c.log), std::string::npos) << LogText();
  }
}

TEST_F(Asm2Pictures, VideoFrameCallbacksReachTheWriters) {
  ASSERT_EQ(Capture([&](P p) {
              swf::VideoFrameTarget target(p);
              // The callbacks take a C string, so the path lives in a named variable that outlasts
              // both calls.
              const std::string jpeg = folder_ + "a.jpg";
              int32_t rc = VideoFramePictureCallback(
                  target.movieHandle(), target.displayListHandle(), jpeg.c_str(), 100, 50, 20);
              // The second callback runs only after a success, so rc keeps the first failure. Its
              // id is 22 because the first picture uses 20 for the bitmap and 21 for the shape.
              if (rc == 0) {
                rc = VideoFrameBitmapCallback(target.movieHandle(), target.displayListHandle(),
                                              jpeg.c_str(), 100, 50, 22);
              }
              return rc;
            }),
            0);
  auto tags = Written();
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_EQ(tags[0].code, swftest::kTagDefineBitsJpeg2);
  // The extra pixel and the unshifted fill match what WriteJpegPictureChecked gives for the same
  // file and size. The second callback adds a bitmap only, which makes three tags in all.
  ExpectShape(tags[1], 20, 100, 50, 101, 51, 0);
  EXPECT_EQ(tags[2].code, swftest::kTagDefineBitsJpeg2);
}

}  // namespace
