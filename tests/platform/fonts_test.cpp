#include "platform/fonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace {

namespace fonts = platform::fonts;

TEST(Fonts, WindowsFacesResolveThroughTheAliasTable) {
  struct AliasCase {
    const char* face;  // UTF-8
    const char* family;
  };
  const AliasCase cases[] = {
      {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS Gothic", "IPAGothic"},
      {"ms mincho", "IPAMincho"},         {"Arial", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
      {"Wingdings", "Wingdings"},         {"Symbol", "Symbol"},
      {"Tahoma", ""},
  };
  for (const AliasCase& c : cases) {
    SCOPED_TRACE(c.face);
    const std::string face = platform::codepage::Ansi(c.face);
    EXPECT_EQ(fonts::AliasFamily(face), c.family);
    if (*c.family == 0) continue;
    fonts::FaceLocation where;
    ASSERT_TRUE(fonts::ResolveFace(face, false, false, where));
    EXPECT_TRUE(where.exact);
    EXPECT_EQ(where.family, c.family);
  }
}

// Walks the GGO_NATIVE records: every polygon's byte count covers whole records.
bool WellFormed(const std::vector<uint8_t>& o) {
  size_t at = 0;
  auto u32 = [&](size_t p) { uint32_t v; std::memcpy(&v, o.data() + p, 4); return v; };
  auto u16 = [&](size_t p) { uint16_t v; std::memcpy(&v, o.data() + p, 2); return v; };
  while (at < o.size()) {
    if (o.size() - at < 16 || u32(at + 4) != fonts::kPolygonType) return false;
    const size_t end = at + u32(at);
    if (end > o.size()) return false;
    size_t p = at + 16;
    while (p < end) {
      const uint16_t type = u16(p), count = u16(p + 2);
      if ((type != fonts::kPrimLine && type != fonts::kPrimQSpline) || count == 0) return false;
      p += 4 + 8 * size_t{count};
    }
    if (p != end) return false;
    at = end;
  }
  return true;
}

struct Selected {
  fonts::DeviceContext dc;
  Selected(const std::string& face, int32_t height, int32_t weight = 400, int32_t escapement = 0) {
    fonts::LogicalFont f;
    f.faceName = face;
    f.height = height;
    f.weight = weight;
    f.escapement = escapement;
    EXPECT_TRUE(dc.SelectFont(f));
  }
};

TEST(Fonts, OutlinesComeAsGdiNativeRecords) {
  Selected arial("Arial", -53);
  std::vector<uint8_t> outline;
  const uint32_t size = fonts::GetGlyphOutline(arial.dc, 'g', 0, outline);
  EXPECT_EQ(size, outline.size());
  EXPECT_GT(size, 0u);
  EXPECT_TRUE(WellFormed(outline));
  // A space has no contour; a code the font lacks is drawn as its glyph 0.
  EXPECT_EQ(fonts::GetGlyphOutline(arial.dc, ' ', 0, outline), 0u);
  EXPECT_EQ(fonts::GlyphIndexOf(arial.dc, 0x3042), 0u);
  EXPECT_GT(fonts::GetGlyphOutline(arial.dc, 0x3042, 0, outline), 0u);
  // Symbol fonts keep their characters at U+F020 .. U+F0FF; the low byte finds them as well
  // (Debian's Wingdings has the bullet at U+F06C).
  Selected wingdings("Wingdings", -53);
  EXPECT_NE(fonts::GlyphIndexOf(wingdings.dc, 0x6C), 0u);
  EXPECT_EQ(fonts::GlyphIndexOf(wingdings.dc, 0x6C), fonts::GlyphIndexOf(wingdings.dc, 0xF06C));
  EXPECT_EQ(fonts::GlyphIndexOf(wingdings.dc, 0x100), 0u);
  // No font selected.
  fonts::DeviceContext none;
  EXPECT_EQ(fonts::GetGlyphOutline(none, 'A', 0, outline), fonts::kGdiError);
}

TEST(Fonts, ExtentsSumRoundedAdvancesOverTheCell) {
  Selected arial("Arial", -24);
  fonts::TextExtent e;
  ASSERT_TRUE(fonts::GetTextExtent(arial.dc, "Hello", e));
  EXPECT_EQ(e.cx, 53);
  int32_t ascent = 0, descent = 0;
  ASSERT_TRUE(fonts::GetFontAscentDescent(arial.dc, ascent, descent));
  EXPECT_EQ(e.cy, ascent + descent);
  EXPECT_EQ(ascent, 22);  // Liberation Sans: win ascent 1854 / 2048 of 24 pixels
  fonts::AbcWidths abc;
  ASSERT_TRUE(fonts::GetCharAbcWidths(arial.dc, 'H', abc));
  EXPECT_EQ(abc.a + abc.b + abc.c, 17);
  EXPECT_GT(abc.b, 0);
}

TEST(Fonts, MissingBoldIsSynthesisedAndEscapementTurnsTheOutline) {
  const std::string gothic = platform::codepage::Ansi("ＭＳ Ｐゴシック");
  Selected regular(gothic, -53), bold(gothic, -53, 700);
  std::vector<uint8_t> a, b;
  fonts::GetGlyphOutline(regular.dc, 0x6F22, 0, a);
  fonts::GetGlyphOutline(bold.dc, 0x6F22, 0, b);
  EXPECT_NE(a, b);  // IPA P Gothic has no bold face: the outline is emboldened
  // Turned by -90 degrees, the first point (x, y) lands at (y, -x).
  Selected turned("Arial", -53, 400, -900);
  Selected upright("Arial", -53);
  fonts::GetGlyphOutline(upright.dc, 'L', 0, a);
  fonts::GetGlyphOutline(turned.dc, 'L', 0, b);
  ASSERT_GE(a.size(), 16u);
  ASSERT_GE(b.size(), 16u);
  int32_t ax, ay, bx, by;
  std::memcpy(&ax, a.data() + 8, 4);
  std::memcpy(&ay, a.data() + 12, 4);
  std::memcpy(&bx, b.data() + 8, 4);
  std::memcpy(&by, b.data() + 12, 4);
  EXPECT_NEAR(bx, ay, 1024);
  EXPECT_NEAR(by, -ax, 1024);
}

}  // namespace
