// jpegresize keeps a JPEG as it is when it already has the asked size and no finer quantisation
// than the asked quality gives; every other picture is decoded, resized and encoded again.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "helpers/picconv/picconv.h"
#include "tests/picconv/picconv_util.h"
#include "tests/support/pictures.h"

namespace {

using namespace picconv_test;

// A textured picture (so quantisation shows in the bytes), encoded by libjpeg at that quality.
std::string Textured(int width, int height, int quality, bool progressive = false) {
  return testsupport::EncodeTestJpeg(
      width, height,
      [](int x, int y) {
        return testsupport::Rgb{static_cast<uint8_t>(x * 7 + y * 3),
                                static_cast<uint8_t>((x ^ y) * 5), static_cast<uint8_t>(y * 11)};
      },
      quality, progressive);
}

// The luminance quantisation table of a JPEG, in libjpeg's natural order.
std::array<int, 64> LuminanceTable(const std::string& bytes) {
  jpeg_decompress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&c, TRUE);
  std::array<int, 64> out{};
  const JQUANT_TBL* t = c.quant_tbl_ptrs[c.comp_info[0].quant_tbl_no];
  for (int k = 0; k < 64; ++k) out[k] = t->quantval[k];
  jpeg_destroy_decompress(&c);
  return out;
}

TEST(PicconvJpegAsIs, CoarserOrEqualSourceOfTheSizeIsCopiedElseEncodedAgain) {
  const auto& e = BoundPicconv();
  const struct {
    const char* name;
    std::string source;
    int width, height, quality;
    bool copied;
  } cases[] = {
      {"coarser, same size", Textured(64, 48, 50), 64, 48, 80, true},
      {"equal quality, same size", Textured(64, 48, 80), 64, 48, 80, true},
      {"coarser, own size asked (0 x 0)", Textured(64, 48, 50), 0, 0, 80, true},
      {"finer, same size", Textured(64, 48, 95), 64, 48, 80, false},
      {"coarser, other size", Textured(64, 48, 50), 32, 24, 80, false},
      {"coarser, same size, progressive", Textured(64, 48, 50, true), 64, 48, 80, false},
  };
  const std::array<int, 64> asked = LuminanceTable(Textured(8, 8, 80));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDir dir;
    WriteAll(dir / "bg.jpg", c.source);
    WriteAll(dir / "bg.jpe", "stale");
    ASSERT_EQ(e.jpegresize((dir / "bg.jpg").c_str(), (dir / "bg.jpe").c_str(), c.width, c.height,
                           c.quality, 1),
              0);
    const std::string out = ReadAll(dir / "bg.jpe");
    EXPECT_EQ(ReadAll(dir / "bg.jpg"), c.source);  // the source is never touched
    if (c.copied) {
      EXPECT_EQ(out, c.source);
    } else {
      EXPECT_NE(out, c.source);
      EXPECT_TRUE(HasBaselineFrame(out));
      EXPECT_EQ(LuminanceTable(out), asked);  // encoded at the asked quality
      const Picture p = DecodeJpeg(out);
      EXPECT_EQ(p.width, c.width);
      EXPECT_EQ(p.height, c.height);
    }
    // Only the source and the output: nothing written beside them stays.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"bg.jpe", "bg.jpg"}));
  }
}

TEST(PicconvJpegAsIs, BrokenSourceOfTheSizeIsStillRefused) {
  const auto& e = BoundPicconv();
  const std::string good = Textured(64, 48, 50);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut inside the picture data", good.substr(0, good.size() * 2 / 3)},
      {"end marker missing", good.substr(0, good.size() - 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDir dir;
    WriteAll(dir / "bg.jpg", c.bytes);
    WriteAll(dir / "bg.jpe", "stale");
    EXPECT_NE(e.jpegresize((dir / "bg.jpg").c_str(), (dir / "bg.jpe").c_str(), 64, 48, 80, 1), 0);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"bg.jpg"});
  }
}

}  // namespace
