// Text blocks through the whole conversion: a deck with Latin and Japanese text, a numbered list
// and a link over two lines, read back with the independent decoder and with Debian's swfparser.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/core/engine.h"
#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/support/files.h"
#include "tests/support/swfdecode.h"
#include "tests/support/swfparser.h"

namespace conversion_test {
namespace {

class TextBlocks : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SettingsGuard::SetUp();
    driver::ResetProgressForLoad();
  }
};

struct Fonts {
  std::vector<swftest::Font2> fonts;  // in movie order
  std::vector<int> frames;            // the frame each was defined in
};
Fonts FontsOf(const MovieView& view) {
  Fonts out;
  for (size_t f = 0; f < view.frames.size(); ++f) {
    for (const swftest::Tag* tag : view.frames[f].tags) {
      if (tag->code != swftest::kTagDefineFont2) continue;
      auto font = swftest::DecodeDefineFont2(*tag);
      EXPECT_TRUE(font.ok()) << font.error;
      out.fonts.push_back(font.value);
      out.frames.push_back(static_cast<int>(f));
    }
  }
  return out;
}

void ExpectReadable(const MovieView& view, const std::string& path) {
  ASSERT_TRUE(view.error.empty()) << view.error;
  EXPECT_TRUE(view.checkError.empty()) << view.checkError;
  ASSERT_TRUE(swftest::SwfParserAvailable()) << "swfparser missing (python3-yaswfp)";
  ASSERT_EQ(view.movie.header.signature, "FWS");
  const swftest::SwfParserResult parsed = swftest::RunSwfParser(path);
  std::string failing;
  for (const std::string& tag : parsed.failingTags) failing += tag + " ";
  EXPECT_TRUE(parsed.ok) << parsed.problem << ": " << failing;
}

TEST_F(TextBlocks, FontsHoldEachBlocksNewGlyphsAndRepeatedTextAddsNone) {
  Root root;
  InstallFixture(root, "text");
  const std::string movie = root / "out.swf";
  ASSERT_EQ(Convert(root, movie, 0, 0), 0) << root.log();
  const MovieView view = ReadMovie(movie);
  ExpectReadable(view, movie);
  const Fonts fonts = FontsOf(view);
  // Title: H e l o space and five kana and kanji ("l" drawn twice, defined once); the list: its
  // two bullets' characters (never reused) and O n T w ("e" and "o" come from the title).
  ASSERT_EQ(fonts.fonts.size(), 3u);
  std::vector<std::vector<uint16_t>> codes;
  for (const swftest::Font2& f : fonts.fonts) {
    EXPECT_EQ(f.flags, 0x0C);
    EXPECT_EQ(f.name, "A");
    EXPECT_EQ(f.glyphs.size(), f.codes.size());
    codes.push_back(f.codes);
  }
  EXPECT_EQ(codes[0], (std::vector<uint16_t>{'H', 'e', 'l', 'o', ' ', 0x8868, 0x793A, 0x30BD,
                                             0x30D5, 0x30C8}));
  EXPECT_EQ(codes[1], (std::vector<uint16_t>{'1', '.', 'O', 'n', '2', '.', 'T', 'w'}));
  // Underlined link letters are glyphs of their own; "t" and the second "o" are reused.
  EXPECT_EQ(codes[2], (std::vector<uint16_t>{'G', 'o', ' ', 't', 's', 'i', 'e', '!'}));
  // Slide 2 repeats "Hello": its text refers to the title's font and defines no glyph.
  const int slide2 = view.FrameOf("2.0");
  ASSERT_GE(slide2, 0);
  for (int frame : fonts.frames) EXPECT_LT(frame, slide2);
}

TEST_F(TextBlocks, DividedOutputDefinesTheRepeatedTextInItsOwnMovie) {
  Root root;
  InstallFixture(root, "text",
                 [](std::vector<std::string>& lines) { SetKey(lines, "DIVISION", "1"); });
  const std::string movie = root / "out.swf";
  ASSERT_EQ(Convert(root, movie, 0, 0), 0) << root.log();
  const MovieView second = ReadMovie(root / "out0002.swf");
  ExpectReadable(second, root / "out0002.swf");
  const Fonts fonts = FontsOf(second);
  ASSERT_EQ(fonts.fonts.size(), 1u);
  // Nothing is reused in a divided output, not even inside a block.
  EXPECT_EQ(fonts.fonts[0].codes, (std::vector<uint16_t>{'H', 'e', 'l', 'l', 'o'}));
}

TEST_F(TextBlocks, ALinkOverTwoLinesBecomesTwoButtonsOnItsRectangles) {
  Root root;
  InstallFixture(root, "text");
  const std::string movie = root / "out.swf";
  ASSERT_EQ(Convert(root, movie, 0, 0), 0) << root.log();
  const MovieView view = ReadMovie(movie);
  ASSERT_TRUE(view.error.empty()) << view.error;
  std::map<uint16_t, swftest::Rect> hitAreas;
  for (const swftest::Tag* tag : view.TagsOf(swftest::kTagDefineShape3)) {
    auto shape = swftest::DecodeDefineShape(*tag);
    ASSERT_TRUE(shape.ok()) << shape.error;
    if (shape.value.shape.fills.size() == 1 && shape.value.shape.fills[0].color.a == 0) {
      hitAreas[shape.value.id] = shape.value.bounds;
    }
  }
  std::map<uint16_t, std::vector<swftest::Action>> buttons;
  std::map<uint16_t, uint16_t> hitOf;
  for (const swftest::Tag* tag : view.TagsOf(swftest::kTagDefineButton)) {
    auto button = swftest::DecodeDefineButton(*tag);
    ASSERT_TRUE(button.ok()) << button.error;
    buttons[button.value.id] = button.value.actions;
    for (const auto& r : button.value.records) {
      if (r.states & 8) hitOf[button.value.id] = r.characterId;
    }
  }
  struct Expected {
    uint16_t depth;
    int32_t x, y, width, height;  // pixels
  };
  // "Go to" from 40 to 89 and "site" from 40 to 84, 21 pixels tall, at their line tops.
  const Expected expected[] = {{9900, 40, 140, 49, 21}, {9901, 40, 165, 44, 21}};
  const int slide1 = view.FrameOf("1.0");
  ASSERT_GE(slide1, 0);
  std::set<uint16_t> seen;
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.depth);
    bool found = false;
    for (const auto& frame : view.frames) {
      for (const swftest::PlaceObject& p : Placements(frame, view.movie.header.version)) {
        if (p.depth != e.depth || !p.hasCharacter) continue;
        found = true;
        EXPECT_EQ(p.matrix.translateX, e.x * 20);
        EXPECT_EQ(p.matrix.translateY, e.y * 20);
        ASSERT_TRUE(buttons.count(p.characterId));
        const swftest::Rect& hit = hitAreas.at(hitOf.at(p.characterId));
        EXPECT_EQ(hit.xMax - hit.xMin, e.width * 20);
        EXPECT_EQ(hit.yMax - hit.yMin, e.height * 20);
        const std::vector<swftest::Action>& actions = buttons.at(p.characterId);
        ASSERT_FALSE(actions.empty());
        EXPECT_EQ(actions[0].code, swftest::kActionGetUrl);
        ASSERT_EQ(actions[0].strings.size(), 2u);
        EXPECT_EQ(actions[0].strings[0], "http://example.com/%E3%83%86%E3%82%B9%E3%83%88");
        EXPECT_EQ(actions[0].strings[1], "_blank");
        seen.insert(p.characterId);
      }
    }
    EXPECT_TRUE(found);
  }
  EXPECT_EQ(seen.size(), 2u);
}

// BULLETEND takes the width and the face the bullet builder gives: a numbered bullet of width 30
// is drawn two thirds of it wide in the default face, and in vertical text its box is that wide.
TEST_F(TextBlocks, BulletTakesTheBuildersWidthAndFace) {
  Root root;
  auto c = entry_test::NewConversion(root / "out.swf");
  driver::SetDefaultFontName("Arial");
  entry_test::Feed(*c, {"TEMPDIR:" + root.work(),
                        "SIZEWIDTH:320",
                        "SIZEHEIGHT:240",
                        "SLIDECOUNT:1",
                        "DIVISION:0",
                        "SLIDENUM:1",
                        "STRINGSTART",
                        "STRINGZORDER:3",
                        "STRINGLEFT:10",
                        "STRINGTOP:10",
                        "STRINGWIDTH:60",
                        "STRINGHEIGHT:200",
                        "STRINGORIENTATION:Vertical",
                        "BULLETTYPE:Numbered",
                        "BULLETSTYLE:ArabicPeriod",
                        "BULLETNUMBER:1",
                        "BULLETFONT:No Such Face",
                        "BULLETSIZE:24",
                        "BULLETCOLOR:0",
                        "BULLETTOP:20",
                        "BULLETLEFT:20",
                        "BULLETHEIGHT:30",
                        "BULLETWIDTH:30",
                        "BULLETEND"});
  const driver::TextFlow& f = c->slides.text;
  EXPECT_EQ(f.bullet.width, 20u);
  EXPECT_EQ(f.bullet.font, "Arial");
  ASSERT_FALSE(f.boxes.empty());
  // The digit (below 256, turned) stands in a box one bullet width wide.
  EXPECT_EQ(f.boxes.front().right - f.boxes.front().left, 20);
}

// A character the text's face lacks is drawn from an installed font that has it (the simplified
// Chinese 车 in a Japanese face, from the Chinese font of the set-up); one no font has is named
// once in the log, however often it comes.
TEST_F(TextBlocks, CharactersOutsideTheFaceComeFromAFontThatHasThemOrAreLogged) {
  Root root;
  std::vector<std::string> lines = {"TEMPDIR:" + root.work(), "LOGFILE:1", "LOGDIR:" + root.logs(),
                                    "SIZEWIDTH:320", "SIZEHEIGHT:240", "SLIDECOUNT:1",
                                    "DIVISION:0", "SLIDENUM:1", "STRINGSTART", "STRINGZORDER:2",
                                    "STRINGLEFT:10", "STRINGTOP:10", "STRINGWIDTH:200",
                                    "STRINGHEIGHT:40"};
  int left = 12;
  for (const uint32_t code : {0x8F66u, 0x0378u, 0x0378u}) {
    lines.insert(lines.end(), {"CHAR:?", "ASCII:" + std::to_string(code),
                               "FONTNAME:\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4"
                               "\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF",
                               "FONTSIZE:24", "COLOR:0", "CHARTOP:12",
                               "CHARLEFT:" + std::to_string(left), "CHARHEIGHT:28", "CHARWIDTH:24",
                               "CHAREND"});
    left += 24;
  }
  lines.insert(lines.end(), {"STRINGEND", "SLIDEEND"});
  root.Describe(lines);
  ASSERT_EQ(root.Run(root / "out.swf"), 0) << root.log();
  const std::string log = root.log();
  EXPECT_EQ(testsupport::CountOf(log, "ERRORINFO:no installed font has the character U+0378"), 1u)
      << log;
  EXPECT_EQ(log.find("U+8F66"), npos) << log;
  // The glyph of 车 has contours (from a font that has it), not a font's empty box: the font
  // of the block holds two glyphs, the box of U+0378 drawn once.
  const conversion_test::MovieView view = conversion_test::ReadMovie(root / "out.swf");
  ASSERT_TRUE(view.error.empty()) << view.error;
  const auto fonts = view.TagsOf(swftest::kTagDefineFont2);
  ASSERT_EQ(fonts.size(), 1u);
  const auto font = swftest::DecodeDefineFont2(*fonts[0]);
  ASSERT_TRUE(font.ok()) << font.error;
  EXPECT_EQ(font.value.codes, (std::vector<uint16_t>{0x8F66, 0x0378}));
}

// Bad input: each fault is one ERRORINFO line, the conversion still gives 0 and a movie every
// reader accepts, and the other texts keep their glyphs.
TEST_F(TextBlocks, BadTextInputIsLoggedAndTheMovieStaysSound) {
  struct BadCase {
    const char* what;
    LineEdit edit;
    const char* logged;
  };
  const BadCase cases[] = {
      {"a missing face",
       [](std::vector<std::string>& lines) {
         for (std::string& l : lines)
           if (l == "FONTNAME:Arial") l = "FONTNAME:No Such Face";
       },
       "ERRORINFO:face not installed, drawn in "},
      {"stray block ends",
       [](std::vector<std::string>& lines) {
         AddSlideLine(lines, 1, "STRINGEND");
         AddSlideLine(lines, 1, "CHAREND");
         AddSlideLine(lines, 1, "BULLETEND");
       },
       "ERRORINFO:STRINGEND without an open text ignored"},
      {"an absurd size",
       [](std::vector<std::string>& lines) {
         for (std::string& l : lines)
           if (l == "FONTSIZE:24") l = "FONTSIZE:99999";
       },
       "ERRORINFO:text height"},
      {"a text left open",
       [](std::vector<std::string>& lines) {
         for (size_t i = 0; i < lines.size(); ++i)
           if (lines[i] == "STRINGEND") {
             lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
             break;
           }
       },
       "ERRORINFO:text without STRINGEND ended at STRINGSTART"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    Root root;
    InstallFixture(root, "text", c.edit);
    const std::string movie = root / "out.swf";
    EXPECT_EQ(Convert(root, movie, 0, 0), 0) << root.log();
    const MovieView view = ReadMovie(movie);
    ExpectReadable(view, movie);
    EXPECT_NE(root.log().find(c.logged), std::string::npos) << root.log();
    EXPECT_EQ(FontsOf(view).fonts.size(), 3u);
  }
}

// One more glyph than a slide's box table holds and one more link than its hot-spot table: the
// extra ones are left out with a line each; the rest of the slide is written.
TEST_F(TextBlocks, SlideTablesRefuseWhatPassesThem) {
  Root root;
  InstallFixture(root, "text", [](std::vector<std::string>& lines) {
    std::vector<std::string> block = {"STRINGSTART", "STRINGZORDER:8", "STRINGLEFT:0",
                                      "STRINGTOP:0", "STRINGWIDTH:300", "STRINGHEIGHT:200"};
    for (int i = 0; i < 8001; ++i) {
      const std::vector<std::string> glyph = {
          "CHAR:A", "ASCII:65", "FONTNAME:Arial", "FONTSIZE:10", "CHARTOP:" + std::to_string(i / 40 * 5),
          "CHARLEFT:" + std::to_string(i % 40 * 7), "CHARHEIGHT:10", "CHARWIDTH:7"};
      block.insert(block.end(), glyph.begin(), glyph.end());
      // The first 101 characters each link somewhere else: 101 runs of one glyph.
      if (i < 101) block.push_back("CHARCLICKLINK1:http://example.com/" + std::to_string(i));
      block.push_back("CHAREND");
    }
    block.push_back("STRINGEND");
    // Into slide 2, which has no links of its own.
    int ends = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] != "SLIDEEND" || ++ends != 2) continue;
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), block.begin(), block.end());
      break;
    }
  });
  const std::string movie = root / "out.swf";
  EXPECT_EQ(Convert(root, movie, 0, 0), 0) << root.log();
  const MovieView view = ReadMovie(movie);
  ExpectReadable(view, movie);
  const std::string log = root.log();
  EXPECT_EQ(testsupport::CountOf(log, "ERRORINFO:glyph table full"), 1u) << log;
  EXPECT_EQ(testsupport::CountOf(log, "ERRORINFO:text link left out"), 1u) << log;
  std::set<uint16_t> depths;
  for (const auto& frame : view.frames) {
    for (const swftest::PlaceObject& p : Placements(frame, view.movie.header.version)) {
      if (p.depth >= 9900 && p.depth < 10000 && p.hasCharacter) depths.insert(p.depth);
    }
  }
  EXPECT_EQ(depths.size(), 100u);
}

}  // namespace
}  // namespace conversion_test
