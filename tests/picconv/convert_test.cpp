// Our picconv converting through the entries the engine binds: PNG with alpha to JPEG, alpha
// file and colour bitmap; BMP forms to 24-bit BMP and JPEG; resizing; WMF to JPEG, mask and
// colour bitmap; refused inputs leave no output behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "helpers/picconv/picconv.h"
#include "helpers/picconv/raster.h"
#include "tests/picconv/picconv_util.h"
#include "tests/support/pictures.h"

namespace {

using namespace picconv_test;
using testsupport::WmfRecord;

// ---- BMP inputs made by hand ----

std::string BmpFile(int width, int height, int bits, uint32_t compression, const std::string& extra,
                    const std::string& pixels) {
  std::string info;
  Put(info, 40, 4);
  Put(info, static_cast<uint32_t>(width), 4);
  Put(info, static_cast<uint32_t>(height), 4);
  Put(info, 1, 2);
  Put(info, static_cast<uint32_t>(bits), 2);
  Put(info, compression, 4);
  Put(info, static_cast<uint32_t>(pixels.size()), 4);
  Put(info, 2835, 4);
  Put(info, 2835, 4);
  Put(info, 0, 4);
  Put(info, 0, 4);
  std::string file = "BM";
  const uint32_t offset = 14 + 40 + static_cast<uint32_t>(extra.size());
  Put(file, offset + static_cast<uint32_t>(pixels.size()), 4);
  Put(file, 0, 4);
  Put(file, offset, 4);
  return file + info + extra + pixels;
}

// Rows of a BMP from a pixel function, bottom-up unless topDown, padded to 4 bytes.
std::string Rows(int width, int height, bool topDown, int bitsPerPixel,
                 const std::function<uint32_t(int, int)>& value) {
  std::string out;
  const size_t stride = (static_cast<size_t>(width) * bitsPerPixel + 31) / 32 * 4;
  for (int r = 0; r < height; ++r) {
    const int y = topDown ? r : height - 1 - r;
    std::string row(stride, '\0');
    for (int x = 0; x < width; ++x) {
      const uint32_t v = value(x, y);
      if (bitsPerPixel < 8) {
        const int bit = x * bitsPerPixel;
        row[bit / 8] = static_cast<char>(row[bit / 8] | v << (8 - bitsPerPixel - bit % 8));
      } else {
        for (int k = 0; k < bitsPerPixel / 8; ++k) {
          row[x * bitsPerPixel / 8 + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
        }
      }
    }
    out += row;
  }
  return out;
}

std::string Palette(const std::vector<uint32_t>& rgb) {
  std::string out;
  for (uint32_t c : rgb) Put(out, c & 0xFFFFFF, 4);  // stored blue, green, red, 0
  return out;
}

constexpr uint32_t kA = 0xC86432;  // 200, 100, 50 as 0xRRGGBB
constexpr uint32_t kB = 0x0A141E;  // 10, 20, 30

uint32_t Checker(int x, int y) { return (x + y) % 2 == 0 ? kA : kB; }

struct BmpCase {
  const char* name;
  std::string bytes;
  int width, height;
};

std::vector<BmpCase> BmpCases() {
  auto index = [](int x, int y) -> uint32_t { return (x + y) % 2 == 0 ? 1u : 0u; };
  auto rgb555 = [](uint32_t c) {
    return ((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31);
  };
  std::string masks;
  Put(masks, 0xFF0000, 4), Put(masks, 0x00FF00, 4), Put(masks, 0x0000FF, 4);
  return {
      {"24-bit, odd width", BmpFile(5, 3, 24, 0, "", Rows(5, 3, false, 24, Checker)), 5, 3},
      {"32-bit, top-down", BmpFile(5, -3, 32, 0, "", Rows(5, 3, true, 32, Checker)), 5, 3},
      {"32-bit, bit fields", BmpFile(3, 2, 32, 3, masks, Rows(3, 2, false, 32, Checker)), 3, 2},
      {"8-bit palette", BmpFile(5, 3, 8, 0, Palette({kB, kA}), Rows(5, 3, false, 8, index)), 5, 3},
      {"4-bit palette", BmpFile(7, 2, 4, 0, Palette({kB, kA}), Rows(7, 2, false, 4, index)), 7, 2},
      {"1-bit palette", BmpFile(9, 2, 1, 0, Palette({kB, kA}), Rows(9, 2, false, 1, index)), 9, 2},
      {"16-bit 5-5-5",
       BmpFile(3, 2, 16, 0, "",
               Rows(3, 2, false, 16, [&](int x, int y) { return rgb555(Checker(x, y)); })),
       3, 2},
  };
}

// The channels of 0xRRGGBB as 5-bit values scaled back to 8 bits, for the 16-bit case.
int Scaled5(int v) { return ((v >> 3) * 255 + 15) / 31; }

TEST(PicconvBmp, EveryFormCopiesTo24BitExactly) {
  const auto& entries = BoundPicconv();
  ASSERT_NE(entries.bmp24bit, nullptr);
  for (const BmpCase& c : BmpCases()) {
    SCOPED_TRACE(c.name);
    TestDir dir;
    WriteAll(dir / "in.bmp", c.bytes);
    // Size 0 x 0 keeps the picture's own size.
    for (int asked : {0, 1}) {
      const int w = asked ? c.width : 0, h = asked ? c.height : 0;
      ASSERT_EQ(entries.bmp24bit((dir / "in.bmp").c_str(), (dir / "out.b24").c_str(), w, h, 1), 0);
      const Picture out = Read24BitBmp(ReadAll(dir / "out.b24"));
      ASSERT_EQ(out.width, c.width);
      ASSERT_EQ(out.height, c.height);
      const bool is16 = std::string(c.name).find("16-bit") != std::string::npos;
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
          const uint32_t want = Checker(x, y);
          int r = want >> 16 & 255, g = want >> 8 & 255, b = want & 255;
          if (is16) r = Scaled5(r), g = Scaled5(g), b = Scaled5(b);
          EXPECT_TRUE(Near(out.At(x, y), r, g, b, 0)) << x << "," << y;
        }
      }
    }
  }
}

TEST(PicconvBmp, ResizesToTheAskedSize) {
  const auto& e = BoundPicconv();
  TestDir dir;
  WriteAll(dir / "in.bmp",
           BmpFile(10, 10, 24, 0, "", Rows(10, 10, false, 24, [](int, int) { return kA; })));
  const struct { int w, h; } sizes[] = {{20, 5}, {3, 17}, {1, 1}};
  for (const auto& s : sizes) {
    ASSERT_EQ(e.bmpresize((dir / "in.bmp").c_str(), (dir / "r.bmp").c_str(), s.w, s.h, 1), 0);
    const Picture r = Read24BitBmp(ReadAll(dir / "r.bmp"));
    ASSERT_EQ(r.width, s.w);
    ASSERT_EQ(r.height, s.h);
    EXPECT_TRUE(Near(r.At(s.w - 1, s.h - 1), 200, 100, 50, 0));
    ASSERT_EQ(e.bmp24bit((dir / "in.bmp").c_str(), (dir / "c.bmp").c_str(), s.w, s.h, 1), 0);
    EXPECT_EQ(ReadAll(dir / "c.bmp"), ReadAll(dir / "r.bmp"));
  }
}

TEST(PicconvBmp, ToJpegOfTheAskedSizeAndQuality) {
  const auto& e = BoundPicconv();
  TestDir dir;
  // A grabbed video frame is a 32-bit bottom-up BMP.
  auto pattern = [](int x, int y) -> uint32_t { return x < 20 ? kA : (x * 7 + y * 13) * 0x010101; };
  WriteAll(dir / "vgrab.bmp", BmpFile(40, 20, 32, 0, "", Rows(40, 20, false, 32, pattern)));
  ASSERT_EQ(e.bmp2jpg((dir / "vgrab.bmp").c_str(), (dir / "hi.jpg").c_str(), 20, 10, 95, 1), 0);
  ASSERT_EQ(e.bmp2jpg((dir / "vgrab.bmp").c_str(), (dir / "lo.jpg").c_str(), 20, 10, 5, 1), 0);
  const std::string hi = ReadAll(dir / "hi.jpg"), lo = ReadAll(dir / "lo.jpg");
  EXPECT_TRUE(HasBaselineFrame(hi));
  EXPECT_LT(lo.size(), hi.size());
  const Picture p = DecodeJpeg(hi);
  ASSERT_EQ(p.width, 20);
  ASSERT_EQ(p.height, 10);
  EXPECT_TRUE(Near(p.At(3, 5), 200, 100, 50));
  // The fixed picconv entry the video decoder receives is the same converter.
  EXPECT_EQ(e.picconvBmp2jpg, e.bmp2jpg);
}

TEST(PicconvJpeg, ResizesAndKeepsTheOwnSizeForZero) {
  const auto& e = BoundPicconv();
  TestDir dir;
  Picture src = Solid(64, 32, 255, 0, 0);
  for (int y = 0; y < 32; ++y) {
    for (int x = 32; x < 64; ++x) {
      uint8_t* p = &src.rgba[(static_cast<size_t>(y) * 64 + x) * 4];
      p[0] = 0, p[2] = 255;
    }
  }
  WriteAll(dir / "bg.jpg", EncodeJpeg(src));
  const struct {
    int w, h, wantW, wantH;
  } cases[] = {{32, 16, 32, 16}, {128, 40, 128, 40}, {0, 0, 64, 32}, {-5, 10, 64, 32}};
  for (const auto& c : cases) {
    ASSERT_EQ(e.jpegresize((dir / "bg.jpg").c_str(), (dir / "bg.jpe").c_str(), c.w, c.h, 90, 1), 0);
    const std::string bytes = ReadAll(dir / "bg.jpe");
    EXPECT_TRUE(HasBaselineFrame(bytes));
    const Picture p = DecodeJpeg(bytes);
    ASSERT_EQ(p.width, c.wantW);
    ASSERT_EQ(p.height, c.wantH);
    EXPECT_TRUE(Near(p.At(1, p.height / 2), 255, 0, 0, 20));
    EXPECT_TRUE(Near(p.At(p.width - 2, p.height / 2), 0, 0, 255, 20));
  }
}

// Resampling through kept buffers (as the converter does for every slide picture) gives the
// bytes of a plain resample, also in place, and allocates nothing once the buffers have grown.
TEST(PicconvResize, KeptBuffersGiveTheSameBytesAndAreReused) {
  picconv::Image source;
  ASSERT_TRUE(picconv::AllocImage(40, 30, source));
  for (size_t i = 0; i < source.rgba.size(); ++i) source.rgba[i] = static_cast<uint8_t>(i * 37 % 251);
  const struct { int32_t w, h; } sizes[] = {{30, 22}, {17, 29}, {64, 12}, {40, 30}};
  picconv::Image between, out, image;
  for (const auto& s : sizes) {
    picconv::Image plain;
    ASSERT_TRUE(picconv::Resize(source, s.w, s.h, plain));
    ASSERT_TRUE(picconv::Resize(source, s.w, s.h, between, out));
    EXPECT_EQ(out.rgba, plain.rgba) << s.w << "x" << s.h;
    image = source;
    ASSERT_TRUE(picconv::Resize(image, s.w, s.h, between, image));
    EXPECT_EQ(image.rgba, plain.rgba) << s.w << "x" << s.h << " in place";
    EXPECT_EQ(image.width, s.w);
    EXPECT_EQ(image.height, s.h);
  }
  // The same sizes again: no buffer moves.
  const uint8_t* kept[] = {between.rgba.data(), out.rgba.data(), image.rgba.data()};
  for (const auto& s : sizes) {
    ASSERT_TRUE(picconv::Resize(source, s.w, s.h, between, out));
    image = source;
    ASSERT_TRUE(picconv::Resize(image, s.w, s.h, between, image));
  }
  EXPECT_EQ(between.rgba.data(), kept[0]);
  EXPECT_EQ(out.rgba.data(), kept[1]);
  EXPECT_EQ(image.rgba.data(), kept[2]);
}

// ---- PNG ----

// 32 x 16: left half opaque red; right half transparent above, half-transparent orange below.
Picture PngPicture() {
  Picture p = Solid(32, 16, 255, 0, 0);
  for (int y = 0; y < 16; ++y) {
    for (int x = 16; x < 32; ++x) {
      uint8_t* px = &p.rgba[(static_cast<size_t>(y) * 32 + x) * 4];
      if (y < 8) {
        px[0] = 0, px[1] = 0, px[2] = 255, px[3] = 0;
      } else {
        px[0] = 200, px[1] = 100, px[2] = 50, px[3] = 128;
      }
    }
  }
  return p;
}

TEST(PicconvPng, AlphaPictureToJpegAlphaFileAndColourBitmap) {
  const auto& e = BoundPicconv();
  const struct {
    const char* name;
    driver::PngToJpegEntry entry;
  } entries[] = {{"png2jpg", e.png2jpg}, {"png2jpg2", e.png2jpg2}, {"png2jpg3", e.png2jpg3}};
  const Picture src = PngPicture();
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.name);
    TestDir dir;
    WritePng(dir / "shape.png", src);
    int32_t w = 0, h = 0;
    int16_t flag = 7;
    ASSERT_EQ(entry.entry(&w, &h, (dir / "shape.png").c_str(), (dir / "shape.jpg").c_str(),
                          (dir / "shape.bmp").c_str(), 90, &flag, (dir / "shape.bms").c_str()),
              0);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(flag, 1);

    const std::string jpeg = ReadAll(dir / "shape.jpg");
    EXPECT_TRUE(HasBaselineFrame(jpeg));
    const Picture j = DecodeJpeg(jpeg);
    ASSERT_EQ(j.width, 32);
    ASSERT_EQ(j.height, 16);
    EXPECT_TRUE(Near(j.At(4, 4), 255, 0, 0));
    EXPECT_TRUE(Near(j.At(27, 3), 255, 255, 255));  // fully transparent: white, not the blue
    EXPECT_TRUE(Near(j.At(27, 12), 200, 100, 50));  // partly transparent: colour unchanged

    // The alpha file: width x height bytes, bottom row first.
    const std::string alpha = ReadAll(dir / "shape.bmp");
    ASSERT_EQ(alpha.size(), 32u * 16u);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 32; ++x) {
        ASSERT_EQ(static_cast<uint8_t>(alpha[(15 - y) * 32 + x]), src.At(x, y)[3]) << x << "," << y;
      }
    }

    // The colour bitmap: 24-bit, colours premultiplied by the alpha.
    const Picture c = Read24BitBmp(ReadAll(dir / "shape.bms"));
    ASSERT_EQ(c.width, 32);
    ASSERT_EQ(c.height, 16);
    EXPECT_TRUE(Near(c.At(4, 4), 255, 0, 0, 0));
    EXPECT_TRUE(Near(c.At(27, 3), 0, 0, 0, 0));
    EXPECT_TRUE(Near(c.At(27, 12), 100, 50, 25, 0));
  }
}

// ---- Metafiles ----

// A placeable WMF of 100 x 50 units at 96 per inch: a red rectangle (20,10)-(80,40) and a white
// one (85,10)-(95,40), both with the default black outline, on nothing.
std::string TinyWmf() {
  const std::string records = WmfRecord(0x02FC, {0, 0x00FF, 0x0000, 0}) +  // solid red brush
                              WmfRecord(0x012D, {0}) +                     // select it
                              WmfRecord(0x041B, {40, 80, 10, 20}) +        // rectangle
                              WmfRecord(0x02FC, {0, 0xFFFF, 0x00FF, 0}) +  // solid white brush
                              WmfRecord(0x012D, {1}) +                     // select it
                              WmfRecord(0x041B, {40, 95, 10, 85}) +        // rectangle
                              WmfRecord(0x0000, {});                       // end of file
  return testsupport::PlaceableWmf(100, 50, records, 2);
}

// A mask pixel is transparent when its palette entry is above 0xF0F0F0, as the movie writer
// reads it.
bool MaskTransparent(const std::string& mask, int width, int height, int x, int y) {
  const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
  const uint8_t index = static_cast<uint8_t>(mask.at(1078 + stride * (height - 1 - y) + x));
  return Le(mask, 54 + index * 4, 4) > 0xF0F0F0;
}

TEST(PicconvMetafile, WmfToJpegMaskAndColourBitmap) {
  const auto& e = BoundPicconv();
  for (auto entry : {e.wmf2jpg, e.emf2jpg, e.emf2jpg2}) {
    TestDir dir;
    WriteAll(dir / "s.wmf", TinyWmf());
    int32_t w = 0, h = 0;
    ASSERT_EQ(entry(&w, &h, (dir / "s.wmf").c_str(), (dir / "s.jpg").c_str(),
                    (dir / "s.bmp").c_str(), 0x0000FF, 80, (dir / "s.bms").c_str(), 1),
              0);
    ASSERT_EQ(w, 100);
    ASSERT_EQ(h, 50);

    const std::string mask = ReadAll(dir / "s.bmp");
    ASSERT_GE(mask.size(), 1078u + 100u * 50u);
    EXPECT_EQ(mask.substr(0, 2), "BM");
    EXPECT_EQ(Le(mask, 10, 4), 1078u);
    EXPECT_EQ(Le(mask, 28, 2), 8u);
    EXPECT_EQ(static_cast<int32_t>(Le(mask, 18, 4)), 100);
    EXPECT_EQ(static_cast<int32_t>(Le(mask, 22, 4)), 50);
    EXPECT_TRUE(MaskTransparent(mask, 100, 50, 5, 5));     // nothing drawn
    EXPECT_TRUE(MaskTransparent(mask, 100, 50, 50, 45));   // below the rectangles
    EXPECT_FALSE(MaskTransparent(mask, 100, 50, 50, 25));  // red inside
    EXPECT_FALSE(MaskTransparent(mask, 100, 50, 90, 25));  // drawn white stays opaque
    EXPECT_FALSE(MaskTransparent(mask, 100, 50, 20, 25));  // the black outline

    const Picture colour = Read24BitBmp(ReadAll(dir / "s.bms"));
    ASSERT_EQ(colour.width, 100);
    ASSERT_EQ(colour.height, 50);
    EXPECT_TRUE(Near(colour.At(50, 25), 255, 0, 0, 0));
    EXPECT_TRUE(Near(colour.At(90, 25), 255, 255, 255, 0));

    const std::string jpeg = ReadAll(dir / "s.jpg");
    EXPECT_TRUE(HasBaselineFrame(jpeg));
    const Picture j = DecodeJpeg(jpeg);
    ASSERT_EQ(j.width, 100);
    ASSERT_EQ(j.height, 50);
    EXPECT_TRUE(Near(j.At(50, 25), 255, 0, 0));
  }
}

// The same drawing without the placeable header, its window set by records: the picture is the
// box of what is drawn.
TEST(PicconvMetafile, WmfWithoutPlaceableHeaderIsTheBoxOfItsDrawing) {
  const auto& e = BoundPicconv();
  TestDir dir;
  std::string wmf = TinyWmf().substr(22);
  const std::string window = WmfRecord(0x020B, {0, 0}) + WmfRecord(0x020C, {50, 100});
  wmf.insert(18, window);
  const uint32_t words = static_cast<uint32_t>(wmf.size() / 2);
  for (int i = 0; i < 4; ++i) wmf[6 + i] = static_cast<char>((words >> (8 * i)) & 0xFF);
  WriteAll(dir / "s.wmf", wmf);
  int32_t w = 0, h = 0;
  ASSERT_EQ(e.wmf2jpg(&w, &h, (dir / "s.wmf").c_str(), (dir / "s.jpg").c_str(),
                      (dir / "s.bmp").c_str(), 0, 80, (dir / "s.bms").c_str(), 1),
            0);
  ASSERT_GT(w, 10);
  ASSERT_GT(h, 10);
  // Drawn from x 20 to 95 and y 10 to 40: the red rectangle's middle and the gap between the two.
  auto px = [&](double x) { return static_cast<int>((x - 20) * w / 75.0); };
  auto py = [&](double y) { return static_cast<int>((y - 10) * h / 30.0); };
  const std::string mask = ReadAll(dir / "s.bmp");
  EXPECT_FALSE(MaskTransparent(mask, w, h, px(50), py(25)));
  EXPECT_TRUE(MaskTransparent(mask, w, h, px(82.5), py(25)));
  EXPECT_FALSE(MaskTransparent(mask, w, h, px(90), py(25)));
  const Picture colour = Read24BitBmp(ReadAll(dir / "s.bms"));
  EXPECT_TRUE(Near(colour.At(px(50), py(25)), 255, 0, 0, 0));
}

// A header claiming a largest record of 2^32 - 1 words: the player would set aside a buffer of
// that size. Run with a bounded address space, the file still converts.
TEST(PicconvMetafile, LargestRecordBeyondTheFileIsBoundedByIt) {
  const auto& e = BoundPicconv();
  TestDir dir;
  std::string wmf = TinyWmf();
  for (int i = 0; i < 4; ++i) wmf[22 + 12 + i] = '\xFF';
  WriteAll(dir / "s.wmf", wmf);
  const auto convert = [&] {
#ifndef QOV_SANITIZE_BUILD  // the sanitizer's shadow memory needs far more address space
    const rlimit limit{rlim_t{2} << 30, rlim_t{2} << 30};
    setrlimit(RLIMIT_AS, &limit);
#endif
    int32_t w = 0, h = 0;
    const int32_t result = e.wmf2jpg(&w, &h, (dir / "s.wmf").c_str(), (dir / "s.jpg").c_str(),
                                     (dir / "s.bmp").c_str(), 0, 80, (dir / "s.bms").c_str(), 1);
    _exit(result == 0 && w == 100 && h == 50 ? 0 : 1);
  };
  EXPECT_EXIT(convert(), ::testing::ExitedWithCode(0), "");
}

// An EMF: a green rectangle with a red outline drawn in its frame over a transparent ground, by
// every metafile entry.
TEST(PicconvMetafile, EmfDrawsInItsFrame) {
  const auto& e = BoundPicconv();
  const std::string records = testsupport::EmfRecord(39, {1, 0, 0x00FF00, 0}) +  // brush
                              testsupport::EmfRecord(37, {1}) +
                              testsupport::EmfRecord(38, {2, 0, 1, 0, 0x0000FF}) +  // pen
                              testsupport::EmfRecord(37, {2}) +
                              testsupport::EmfRecord(43, {10, 5, 40, 25});  // rectangle
  for (auto entry : {e.emf2jpg, e.emf2jpg2, e.wmf2jpg}) {
    TestDir dir;
    WriteAll(dir / "s.emf", testsupport::TestEmf(50, 30, records, 3));
    int32_t w = 0, h = 0;
    ASSERT_EQ(entry(&w, &h, (dir / "s.emf").c_str(), (dir / "s.jpg").c_str(),
                    (dir / "s.bmp").c_str(), 0, 80, (dir / "s.bms").c_str(), 1),
              0);
    ASSERT_EQ(w, 50);
    ASSERT_EQ(h, 30);
    const std::string mask = ReadAll(dir / "s.bmp");
    EXPECT_TRUE(MaskTransparent(mask, 50, 30, 2, 2));
    EXPECT_FALSE(MaskTransparent(mask, 50, 30, 25, 15));
    const Picture colour = Read24BitBmp(ReadAll(dir / "s.bms"));
    EXPECT_TRUE(Near(colour.At(25, 15), 0, 255, 0, 0));
    EXPECT_GT(colour.At(10, 15)[0], 150);  // the outline, smoothed over the fill's edge
  }
}

// A metafile's picture, and each bitmap its records carry, may hold a slide's worth of pixels
// (2048 x 2048) and more the larger the file is: a file of a hundred bytes asking for a picture of
// 8000 x 8000 is refused (drawing it took seconds and most of a gigabyte), one of a whole slide
// is drawn.
TEST(PicconvMetafile, SmallFileCannotAskForAHugePicture) {
  const auto& e = BoundPicconv();
  const std::string fill = WmfRecord(0x02FC, {0, 0x00FF, 0x0000, 0}) + WmfRecord(0x012D, {0});
  // A STRETCHDIB record whose bitmap header declares width x height pixels and holds none.
  auto stretchDib = [](uint32_t width, uint32_t height) {
    std::vector<uint16_t> words = {0x0020, 0x00CC, 0, 10, 10, 0, 0, 10, 10, 0, 0,
                                   40,     0,      static_cast<uint16_t>(width),
                                   static_cast<uint16_t>(width >> 16),
                                   static_cast<uint16_t>(height),
                                   static_cast<uint16_t>(height >> 16),
                                   1,      24,     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return WmfRecord(0x0F43, words);
  };
  const std::string end = WmfRecord(0x0000, {});
  const struct {
    const char* what;
    std::string wmf;
    bool drawn;
  } cases[] = {
      {"8000 x 8000 picture", testsupport::PlaceableWmf(
                                  8000, 8000, fill + WmfRecord(0x041B, {8000, 8000, 0, 0}) + end, 1),
       false},
      {"bitmap of 30000 x 30000 in a 100 x 50 picture",
       testsupport::PlaceableWmf(100, 50, stretchDib(30000, 30000) + end, 0), false},
      {"1920 x 1080 picture",
       testsupport::PlaceableWmf(1920, 1080, fill + WmfRecord(0x041B, {1080, 1920, 0, 0}) + end, 1),
       true},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    TestDir dir;
    WriteAll(dir / "s.wmf", t.wmf);
    int32_t w = 0, h = 0;
    const int32_t rc = e.wmf2jpg(&w, &h, (dir / "s.wmf").c_str(), (dir / "s.jpg").c_str(),
                                 (dir / "s.bmp").c_str(), 0, 80, (dir / "s.bms").c_str(), 1);
    EXPECT_EQ(rc == 0, t.drawn) << rc;
    EXPECT_EQ(std::filesystem::exists(dir / "s.jpg"), t.drawn);
  }
  // An EMF whose frame asks for 8000 x 8000 pixels (the frame in hundredths of a millimetre).
  TestDir dir;
  std::string emf = testsupport::TestEmf(50, 30, testsupport::EmfRecord(43, {10, 5, 40, 25}), 1);
  const uint32_t side = 8000 * 2540 / 96;
  for (int i = 0; i < 4; ++i) {
    emf[32 + i] = static_cast<char>((side >> (8 * i)) & 0xFF);
    emf[36 + i] = static_cast<char>((side >> (8 * i)) & 0xFF);
  }
  WriteAll(dir / "s.emf", emf);
  int32_t w = 0, h = 0;
  EXPECT_NE(e.emf2jpg(&w, &h, (dir / "s.emf").c_str(), (dir / "s.jpg").c_str(),
                      (dir / "s.bmp").c_str(), 0, 80, (dir / "s.bms").c_str(), 1),
            0);
}

// ---- Refused inputs ----

TEST(PicconvRefused, BadInputsFailAndLeaveNoOutput) {
  const auto& e = BoundPicconv();
  TestDir scratch;
  WritePng(scratch / "ok.png", PngPicture());
  const std::string png = ReadAll(scratch / "ok.png");
  const std::string bmp = BmpFile(40, 30, 24, 0, "", Rows(40, 30, false, 24, Checker));
  const std::string jpeg = EncodeJpeg(Solid(64, 64, 10, 200, 30));
  const std::string wmf = TinyWmf();
  std::string hugeBmp = bmp;
  hugeBmp[18] = '\xA0', hugeBmp[19] = '\x86', hugeBmp[20] = '\x01';  // width 100000

  enum Kind { kPng, kBmpTo24, kBmpResize, kBmpToJpeg, kJpeg, kWmf };
  const struct {
    const char* name;
    Kind kind;
    std::string bytes;  // empty: no input file at all
  } cases[] = {
      {"PNG cut in half", kPng, png.substr(0, png.size() / 2)},
      {"PNG that is text", kPng, "not a picture at all"},
      {"PNG missing", kPng, ""},
      {"BMP cut short", kBmpTo24, bmp.substr(0, bmp.size() - 100)},
      {"BMP header only", kBmpResize, bmp.substr(0, 54)},
      {"BMP wider than allowed", kBmpToJpeg, hugeBmp},
      {"BMP missing", kBmpTo24, ""},
      {"JPEG cut short", kJpeg, jpeg.substr(0, jpeg.size() * 2 / 3)},
      {"JPEG header only", kJpeg, jpeg.substr(0, 20)},
      {"JPEG missing", kJpeg, ""},
      {"WMF cut inside a record", kWmf, wmf.substr(0, 22 + 18 + 10)},
      {"WMF that is text", kWmf, "GIF89a and so on"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDir dir;
    const std::string in = dir / "in";
    if (!c.bytes.empty()) WriteAll(in, c.bytes);
    // Outputs of an earlier run must not pass for this run's work.
    const std::vector<std::string> outs = {dir / "o1", dir / "o2", dir / "o3"};
    for (const auto& o : outs) WriteAll(o, "stale");
    int32_t w = -7, h = -7;
    int16_t flag = 9;
    int32_t rc = 0;
    switch (c.kind) {
      case kPng:
        rc = e.png2jpg(&w, &h, in.c_str(), outs[0].c_str(), outs[1].c_str(), 80, &flag,
                       outs[2].c_str());
        EXPECT_EQ(flag, 0);
        break;
      case kBmpTo24:
        rc = e.bmp24bit(in.c_str(), outs[0].c_str(), 0, 0, 1);
        break;
      case kBmpResize:
        rc = e.bmpresize(in.c_str(), outs[0].c_str(), 10, 10, 1);
        break;
      case kBmpToJpeg:
        rc = e.bmp2jpg(in.c_str(), outs[0].c_str(), 10, 10, 80, 1);
        break;
      case kJpeg:
        rc = e.jpegresize(in.c_str(), outs[0].c_str(), 10, 10, 80, 1);
        break;
      case kWmf:
        rc = e.wmf2jpg(&w, &h, in.c_str(), outs[0].c_str(), outs[1].c_str(), 0, 80, outs[2].c_str(),
                       1);
        break;
    }
    EXPECT_NE(rc, 0);
    EXPECT_EQ(w, -7);
    EXPECT_EQ(h, -7);
    // Left: the input, and the files that were no output of this entry.
    std::vector<std::string> want;
    if (!c.bytes.empty()) want.push_back("in");
    if (c.kind != kPng && c.kind != kWmf) want.insert(want.end(), {"o2", "o3"});
    EXPECT_EQ(dir.Names(), want);
  }
}

TEST(PicconvRefused, UnwritableOutputFailsWithoutPartialFiles) {
  const auto& e = BoundPicconv();
  TestDir dir;
  WritePng(dir / "in.png", PngPicture());
  int32_t w = 0, h = 0;
  int16_t flag = 0;
  // The colour bitmap's folder does not exist: nothing of the call may stay.
  EXPECT_EQ(e.png2jpg(&w, &h, (dir / "in.png").c_str(), (dir / "o.jpg").c_str(),
                      (dir / "o.bmp").c_str(), 80, &flag, (dir / "none/o.bms").c_str()),
            picconv::kWriteFailed);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.png"});
  EXPECT_EQ(flag, 0);
}

TEST(PicconvRefused, NullArgumentsAreRefused) {
  const auto& e = BoundPicconv();
  int32_t w = 0, h = 0;
  int16_t flag = 0;
  EXPECT_EQ(e.png2jpg(&w, &h, nullptr, "a", "b", 80, &flag, "c"), picconv::kBadArgument);
  EXPECT_EQ(e.wmf2jpg(nullptr, &h, "m", "a", "b", 0, 80, "c", 1), picconv::kBadArgument);
  EXPECT_EQ(e.bmp24bit("a", nullptr, 1, 1, 1), picconv::kBadArgument);
  EXPECT_EQ(e.jpegresize(nullptr, "b", 1, 1, 80, 1), picconv::kBadArgument);
}

}  // namespace

