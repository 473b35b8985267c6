// Text as the real player (Ruffle in Debian's chromium) draws it: the text fixture's slide 1
// (Latin and Japanese text, a numbered list, a two-line link) at "S1", each text compared with
// FreeType's rendering of its characters where the movie puts them; a click on the link's second
// line opens its address.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/liveplayer/live_util.h"
#include "tests/support/fontrender.h"
#include "tests/support/playercheck.h"

namespace text_live {

using conversion_test::Root;
using testsupport::Bitmap;

constexpr int32_t kWidth = 320, kHeight = 240;

// A glyph drawn by the movie: its character, where its origin lies (pixels) and its em.
struct PlacedGlyph {
  uint16_t code = 0;
  double x = 0, y = 0, em = 0;
  swftest::Rgba color;
};

// A text of the frame: its glyphs and the box they cover (pixels).
struct PlacedText {
  std::vector<PlacedGlyph> glyphs;
  int left = kWidth, top = kHeight, right = 0, bottom = 0;
};

// Every DefineText2 placed on the main timeline up to and with frame `last`, read from the movie:
// the glyphs' codes from their fonts, their origins from the placement, the text's matrix and its
// records, and the em the player draws (the record's height; a font's em square is 1024 units
// while its glyphs are outlined at a 1060-twip em).
std::vector<PlacedText> TextsUpTo(const conversion_test::MovieView& view, int last) {
  std::map<uint16_t, swftest::Font2> fonts;
  std::map<uint16_t, swftest::Text2> texts;
  std::map<uint16_t, std::pair<uint16_t, swftest::Matrix>> depths;  // depth -> text, matrix
  for (int f = 0; f <= last; ++f) {
    for (const swftest::Tag* tag : view.frames[static_cast<size_t>(f)].tags) {
      if (tag->code == swftest::kTagDefineFont2) {
        auto font = swftest::DecodeDefineFont2(*tag);
        if (font.ok()) fonts[font.value.id] = font.value;
      } else if (tag->code == swftest::kTagDefineText2) {
        auto text = swftest::DecodeDefineText2(*tag);
        if (text.ok()) texts[text.value.id] = text.value;
      } else if (tag->code == swftest::kTagPlaceObject2) {
        auto place = swftest::DecodePlaceObject2(*tag, view.movie.header.version);
        if (!place.ok()) continue;
        if (place.value.hasCharacter && texts.count(place.value.characterId) != 0) {
          depths[place.value.depth] = {place.value.characterId, place.value.matrix};
        } else if (place.value.hasCharacter) {
          depths.erase(place.value.depth);
        } else if (place.value.hasMatrix && depths.count(place.value.depth) != 0) {
          depths[place.value.depth].second = place.value.matrix;
        }
      } else if (tag->code == swftest::kTagRemoveObject2) {
        auto removed = swftest::DecodeRemoveObject2(*tag);
        if (removed.ok()) depths.erase(removed.value.depth);
      }
    }
  }
  std::vector<PlacedText> out;
  for (const auto& [depth, placed] : depths) {
    const swftest::Text2& text = texts[placed.first];
    PlacedText t;
    double x = 0, y = 0, height = 0;
    uint16_t font = 0;
    swftest::Rgba color;
    for (const swftest::TextRecord& r : text.records) {
      if (r.hasFont) font = r.fontId, height = r.height;
      if (r.hasColor) color = r.color;
      if (r.hasX) x = r.x;
      if (r.hasY) y = r.y;
      for (const swftest::TextGlyph& g : r.glyphs) {
        const swftest::Font2& f = fonts[font];
        if (g.index < f.codes.size()) {
          PlacedGlyph p;
          p.code = f.codes[g.index];
          p.x = (placed.second.translateX + text.matrix.translateX + x) / 20.0;
          p.y = (placed.second.translateY + text.matrix.translateY + y) / 20.0;
          p.em = height / 20.0 * 1060 / 1024;
          p.color = color;
          t.glyphs.push_back(p);
          t.left = std::min(t.left, static_cast<int>(p.x));
          t.right = std::max(t.right, static_cast<int>(p.x + g.advance / 20.0) + 1);
          t.top = std::min(t.top, static_cast<int>(p.y - p.em));
          t.bottom = std::max(t.bottom, static_cast<int>(p.y + p.em / 4) + 1);
        }
        x += g.advance;
      }
    }
    t.left = std::max(t.left, 0), t.top = std::max(t.top, 0);
    t.right = std::min(t.right, kWidth), t.bottom = std::min(t.bottom, kHeight);
    if (!t.glyphs.empty() && t.right > t.left && t.bottom > t.top) out.push_back(t);
  }
  return out;
}

// The background with FreeType's unhinted rendering of each glyph laid over it in its colour
// (Latin in Liberation Sans, the rest in IPA P Gothic, the fixture's faces, or in the face
// given).
Bitmap Expected(const Bitmap& background, const std::vector<PlacedText>& texts,
                const std::string& face = "") {
  Bitmap out = background;
  std::vector<testsupport::DrawnGlyph> glyphs;
  for (const PlacedText& t : texts) {
    for (const PlacedGlyph& g : t.glyphs) {
      const std::string drawn = !face.empty() ? face : g.code < 0x80 ? "Arial" : "IPAPGothic";
      glyphs.push_back({g.code, drawn, g.x, g.y, g.em, g.color.r, g.color.g, g.color.b});
    }
  }
  EXPECT_TRUE(testsupport::DrawGlyphs(out, glyphs));
  return out;
}

class TextLive : public liveplayer::LiveConversion {};

// The text's box as shown is within a pixel of FreeType's rendering, and the bare background is
// farther from it: the text is there.
void ExpectTextShown(const Bitmap& shown, const Bitmap& expected, const Bitmap& background,
                     const PlacedText& t) {
  const double best =
      testsupport::BestPsnrWithinAPixel(shown, expected, t.left, t.top, t.right, t.bottom);
  EXPECT_GE(best, 18);
  const double bare =
      testsupport::Psnr(testsupport::Crop(shown, t.left, t.top, t.right, t.bottom),
                        testsupport::Crop(background, t.left, t.top, t.right, t.bottom));
  EXPECT_LT(bare, best - 3);
}

TEST_F(TextLive, TextsMatchFreeTypesRendering) {
  Root root;
  conversion_test::InstallFixture(root, "text");
  Bitmap background;
  ASSERT_TRUE(
      testsupport::ReadPicture(root.work() + "slide00000001.jpg", kWidth, kHeight, background));
  const std::string movie = root / "text.swf";
  ASSERT_EQ(conversion_test::Convert(root, movie, 0, 0), 0) << root.log();
  const conversion_test::MovieView view = conversion_test::ReadMovie(movie);
  ASSERT_TRUE(view.error.empty()) << view.error;
  const int s1 = view.FrameOf("S1");
  ASSERT_GT(s1, 0);
  const std::vector<PlacedText> texts = TextsUpTo(view, s1);
  ASSERT_GE(texts.size(), 3u);  // the title line, the list, the link
  const Bitmap expected = Expected(background, texts);

  testsupport::PlayerSession session(kWidth, kHeight);
  ASSERT_TRUE(session.ok());
  Bitmap shown;
  ASSERT_TRUE(session.RenderAtLabel(movie, "S1", shown)) << session.player().Error();
  for (const PlacedText& t : texts) {
    SCOPED_TRACE("text at " + std::to_string(t.left) + "," + std::to_string(t.top));
    ExpectTextShown(shown, expected, background, t);
  }

  // The link: a click beside it (on the unlinked "!") opens nothing, one on its second line
  // opens the encoded address. The player takes the clicks in turn, so the address asked for
  // after both is the second click's alone.
  ASSERT_TRUE(session.player().Click(105, 175));
  ASSERT_TRUE(session.player().Click(60, 175));
  std::string asked;
  ASSERT_TRUE(testsupport::Eventually(
      [&] { return session.player().OpenedAddresses(asked) && asked != "[]"; }, 20000))
      << asked;
  EXPECT_EQ(asked, "[\"http://example.com/%E3%83%86%E3%82%B9%E3%83%88\"]");
}

// Simplified Chinese in the Japanese default face, which lacks these characters: the player
// draws them as the set-up's Chinese font (WenQuanYi Zen Hei) has them, not as empty boxes, and
// the log names no character.
TEST_F(TextLive, ChineseTextIsDrawnFromTheChineseFont) {
  Root root;
  conversion_test::InstallFixture(root, "single", [](std::vector<std::string>& lines) {
    std::vector<std::string> text = {"STRINGSTART",  "STRINGZORDER:2",  "STRINGLEFT:20",
                                     "STRINGTOP:80", "STRINGWIDTH:280", "STRINGHEIGHT:60"};
    int left = 30;
    for (const uint32_t code : {0x8F66u, 0x5C42u, 0x6D4Bu, 0x6CFDu, 0x7C7Bu}) {
      text.insert(text.end(),
                  {"CHAR:?", "ASCII:" + std::to_string(code), "FONTNAME:MS PGothic", "FONTSIZE:36",
                   "COLOR:0", "CHARTOP:90", "CHARLEFT:" + std::to_string(left), "CHARHEIGHT:44",
                   "CHARWIDTH:40", "CHAREND"});
      left += 40;
    }
    text.push_back("STRINGEND");
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == "SLIDEEND") {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), text.begin(), text.end());
        break;
      }
    }
  });
  Bitmap background;
  ASSERT_TRUE(
      testsupport::ReadPicture(root.work() + "slide00000001.jpg", kWidth, kHeight, background));
  const std::string movie = root / "chinese.swf";
  ASSERT_EQ(conversion_test::Convert(root, movie, 0, 0), 0) << root.log();
  EXPECT_EQ(root.log().find("no installed font has"), std::string::npos) << root.log();
  const conversion_test::MovieView view = conversion_test::ReadMovie(movie);
  ASSERT_TRUE(view.error.empty()) << view.error;
  const int s1 = view.FrameOf("S1");
  ASSERT_GT(s1, 0);
  const std::vector<PlacedText> texts = TextsUpTo(view, s1);
  ASSERT_EQ(texts.size(), 1u);
  ASSERT_EQ(texts[0].glyphs.size(), 5u);
  const Bitmap expected = Expected(background, texts, "WenQuanYi Zen Hei");

  testsupport::PlayerSession session(kWidth, kHeight);
  ASSERT_TRUE(session.ok());
  Bitmap shown;
  ASSERT_TRUE(session.RenderAtLabel(movie, "S1", shown)) << session.player().Error();
  ExpectTextShown(shown, expected, background, texts[0]);
}

}  // namespace text_live
