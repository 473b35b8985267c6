// The pure helpers of the effects: interpolation, geometry words, motion paths, text units and
// the export colour readers, against their worked values.
#include "engine/effects/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/objecttable.h"
#include "engine/effects/exportcolors.h"
#include "engine/effects/frame.h"
#include "engine/effects/motionpath.h"
#include "engine/effects/textunits.h"
#include "tests/support/files.h"

namespace {

// The count is duration x 12 truncated, so 0.05 s gives 0.6 and thus no frames at all. A duration
// of 0 is a separate case.
TEST(EffectFrame, CountAndInterpolation) {
  EXPECT_EQ(effects::EffectFrameCount(1.0), 12);
  EXPECT_EQ(effects::EffectFrameCount(7.9 / 12.0), 7);
  EXPECT_EQ(effects::EffectFrameCount(0.05), 0);
  EXPECT_EQ(effects::EffectFrameCount(0.0), 2);  // "until the end": its start and end states
  // The x86 conversion turns a value out of range into 0x80000000, whose low 16 bits are 0.
  EXPECT_EQ(effects::EffectFrameCount(std::numeric_limits<double>::infinity()),
            0);  // the x86 rule, then 16 bits
  EXPECT_EQ(effects::EffectFrameCount(std::nan("")), 0);
  // Opacity 0 -> 3 over F = 7: 0, 0, 1, 1, 2, 2, 3.
  std::vector<int32_t> alpha;
  for (uint32_t i = 0; i < 7; ++i) alpha.push_back(effects::InterpolateInt(0, 3, i, 7));
  // Each value is 3 x i / 6 truncated, so odd steps such as 0.5 and 1.5 drop to the integer below.
  EXPECT_EQ(alpha, (std::vector<int32_t>{0, 0, 1, 1, 2, 2, 3}));
  EXPECT_EQ(effects::InterpolateInt(-80, 100, 12, 24), 13);
  // One frame: the end value, no division by zero.
  EXPECT_EQ(effects::InterpolateInt(0, 255, 0, 1), 255);
  EXPECT_EQ(effects::InterpolateReal(0.5, 1.0, 0, 1), 1.0);
  // The second argument is the text unit. A first argument of 0 gives the whole object even for
  // unit 4, which with 3 gives Nothing.
  EXPECT_EQ(effects::ChooseBuildMode(0, 4), effects::BuildMode::WholeObject);
  EXPECT_EQ(effects::ChooseBuildMode(3, 3), effects::BuildMode::WholeObject);
  EXPECT_EQ(effects::ChooseBuildMode(3, 2), effects::BuildMode::ByWord);
  EXPECT_EQ(effects::ChooseBuildMode(3, 4), effects::BuildMode::Nothing);
}

// A direction changes just the axis it names: "Left" sets x to minus the width, and "Up" leaves x
// at 100. The off-slide start depends on the slide's edge, whereas the peek start is one object
// size from the rest place: 200 - 100 = 100 and 50 - 40 = 10.
TEST(EffectGeometry, DirectionWordsAndZoomRows) {
  EXPECT_EQ(effects::GetOffSlideX(100, 50, 720, 540, 80, 40, "Left"), -80);
  EXPECT_EQ(effects::GetOffSlideX(100, 50, 720, 540, 80, 40, "Up"), 100);
  EXPECT_EQ(effects::GetOffSlideY(100, 50, 720, 540, 80, 40, "Left"), 50);
  EXPECT_EQ(effects::GetOffSlideY(100, 50, 720, 540, 80, 40, "DownRight"), 540);
  // A word that does not match exactly leaves the coordinate as it was.
  EXPECT_EQ(effects::GetOffSlideX(100, 50, 720, 540, 80, 40, "left"), 100);  // case-sensitive
  EXPECT_EQ(effects::GetPeekStartX(200, 50, 720, 540, 100, 40, "Left"), 100);
  EXPECT_EQ(effects::GetPeekStartY(200, 50, 720, 540, 100, 40, "Up"), 10);
  const effects::WipeRect none = effects::GetWipeStart(100, 40, "Sideways");
  EXPECT_EQ(none.right - none.left + none.bottom - none.top, 0);
  EXPECT_EQ(effects::GetWipeEnd(100, 40, "Left").left, 100);
  // An entrance (8) going "Out" and an exit (5) going "In" share the same far row. The -20 is 20 -
  // 40, the top of a box three times as high about the same centre.
  EXPECT_EQ(effects::GetZoomTop(10, 20, 720, 540, 100, 40, "Out", 8), -20);
  EXPECT_EQ(effects::GetZoomTop(10, 20, 720, 540, 100, 40, "In", 5), -20);
  // 210 centres a box three times the width on the slide: (720 - 300) / 2. The top of 540 puts it
  // just below the slide.
  EXPECT_EQ(effects::GetZoomLeft(10, 20, 720, 540, 100, 40, "OutBottom", 8), 210);
  EXPECT_EQ(effects::GetZoomTop(10, 20, 720, 540, 100, 40, "OutBottom", 8), 540);
  EXPECT_EQ(effects::GetZoomEndScale("Out", 8), 1.0);
  EXPECT_EQ(effects::GetZoomStartScale("InSlightly", 8), 0.0);
  EXPECT_EQ(effects::GetZoomStartScale("Out", 5), 1.0);
  EXPECT_EQ(effects::GetZoomEndScale("OutSlightly", 5), 0.6);
  EXPECT_EQ(effects::GetZoomStartScale("In", 3), 1.0);
  int16_t x = 0, y = 0;  // the shared ray/box point
  EXPECT_EQ(effects::GetRayRectEdgePoint(0.25, 200, 100, &x, &y), 1);
  // From the centre (100,50) a ray of 0.25 radians meets the right edge at 50 - 100 x tan 0.25 =
  // 24.47, which is cut to 24.
  EXPECT_EQ(y, 24);
}

// Points are the origin plus a fraction of the slide: 100 + 0.5 x 720 = 460 at the end and 280
// halfway. Fractions outside 0 to 1 are clamped, and input that ends early or lacks a command word
// contributes no segment: 100 + 0.1 x 720 = 172.
TEST(MotionPath, WorkedPaths) {
  struct Case {
    const char* path;
    double fraction;
    double x, y;
  };
  const std::vector<Case> cases = {
      {"M 0 0 L 0.5 0", 0.5, 280, 50},
      {"M 0 0 L 0.5 0", 0.0, 100, 50},
      {"M 0 0 L 0.5 0", 1.0, 460, 50},
      {"M 0 0 L 0.5 0", 1.5, 460, 50},
      {"M 0 0 L 0.5 0", -0.5, 100, 50},  // a negative fraction counts as 0
      {"M 0 0 L 0.5 0 E", 0.5, 280, 50},
      {"M 0 0 L 0.1 0 0.2 0", 1.0, 172, 50},       // the second pair has no command word
      {"M 0 0 L 0.5", 0.7, 100, 50},               // no segment: the origin
      {"L 0.5 0", 1.0, 460, 50},                   // no "M": the first segment starts at the origin
      {"M 0 0 C 0 0 0.25 0 0.5 0", 0.5, 280, 50},  // a flat start: stored as a line
  };
  for (const Case& c : cases) {
    // Zero differs from each expected x and y, so a call that left its outputs unset would fail.
    double x = 0, y = 0;
    effects::GetMotionPathPoint(c.path, c.fraction, 100, 50, 720, 540, &x, &y);
    EXPECT_NEAR(x, c.x, 1e-9) << c.path << " at " << c.fraction;
    EXPECT_NEAR(y, c.y, 1e-9) << c.path << " at " << c.fraction;
  }
}

// The control points are (0,0), (0,50), (50,50) and (50,0). The exact length of this curve is 100
// and its exact middle is (25, 37.5), so the expected 100.005 and 25.169 pin the results of the
// numeric approximation. A more accurate method would fail these tolerances.
TEST(MotionPath, CubicLengthAndNewtonPoint) {
  const auto path = effects::ParseMotionPath("M 0 0 C 0 0.5 0.5 0.5 0.5 0", 0, 0, 100, 100);
  ASSERT_EQ(path.size(), 1u);
  EXPECT_EQ(path[0].kind, 2);
  EXPECT_NEAR(effects::GetPathLength(path), 100.005, 0.0005);
  double x = 0, y = 0;
  effects::GetPathPointAtFraction(path, 0.5, 0, 0, &x, &y);
  EXPECT_NEAR(x, 25.169, 0.001);
  EXPECT_NEAR(y, 37.499, 0.001);
  // Past 999 segments the path ends.
  std::string many = "M 0 0";
  for (int i = 0; i < 1100; ++i) many += " l 0.001 0";
  many += " ";
  // 1100 segments are offered and the rest are dropped without an error.
  EXPECT_EQ(effects::ParseMotionPath(many, 0, 0, 100, 100).size(), 999u);
  // A cusp (zero speed) inside a cubic ends the Newton steps instead of dividing by zero.
  const auto cusp = effects::ParseMotionPath("M 0 0 C 0.5 0.5 0 0.5 0.5 0", 0, 0, 100, 100);
  // At t = 0.5 the derivative is proportional to P3 + P2 - P1 - P0, which is (0,0) here. Only
  // finiteness is checked, since the exact point is not the concern.
  effects::GetPathPointAtFraction(cusp, 0.5, 0, 0, &x, &y);
  EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
}

// A paragraph's words are found by adding up glyph counts from the object's firstWord: 4 + 3 = 7
// fills paragraph 1 with words 10 and 11, and the 5 of word 12 fills paragraph 2. Object index 1
// reads table[2], so the slot is the index plus one, and paragraphs count from 1.
TEST(TextUnits, ParagraphWordRangeAndUnitDelay) {
  std::vector<driver::SlideObject> table(4);
  table[2].firstWord = 10;
  table[2].paragraphCount = 2;
  table[2].paragraphGlyphs[0] = 7;
  table[2].paragraphGlyphs[1] = 5;
  std::vector<uint16_t> words(2000);
  words[10] = 4, words[11] = 3, words[12] = 5;
  uint16_t first = 0, last = 0;
  effects::GetParagraphWordRange(table, words, 1, 1, &first, &last);
  EXPECT_EQ(first, 10);
  EXPECT_EQ(last, 11);
  effects::GetParagraphWordRange(table, words, 1, 2, &first, &last);
  EXPECT_EQ(first, 12);
  EXPECT_EQ(last, 12);
  // Neither walk reads past the table's end.
  std::vector<uint16_t> few = {1, 1};
  effects::WordRangeOfGlyphs(few, 0, 5, 5, &first, &last);
  // Glyph 5 lies beyond the two glyphs the table holds, so both ends stop at 2, the table's size.
  // That is not a valid index, and a caller must check it before reading a word.
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 2);

  EXPECT_NEAR(effects::GetTextUnitDelay(12.0, 2, "0.5"), 0.3, 1e-12);
  // The delay scales with the first argument: doubling 12 to 24 doubles 0.3 to 0.6.
  EXPECT_NEAR(effects::GetTextUnitDelay(24.0, 2, "0.5"), 0.6, 1e-12);
  EXPECT_NEAR(effects::GetTextUnitDelay(12.0, 1, "1"), 0.5, 1e-12);
  EXPECT_NEAR(effects::GetTextUnitDelay(12.0, 1, "2"), 0.75, 1e-12);
  EXPECT_NEAR(effects::GetTextUnitDelay(12.0, 2, "5"), 1.0, 1e-12);
  // Units other than 1 and 2 have no delay here, so the text plays as one.
  EXPECT_EQ(effects::GetTextUnitDelay(12.0, 0, "0.5"), 0.0);
  EXPECT_EQ(effects::GetTextUnitDelay(12.0, 3, "0.5"), 0.0);
}

// The result counts the colours found, and red goes in the low byte: #123456 becomes 0x00563412. A
// malformed rgb() fails the whole text and also clears a first colour that had parsed, while an
// unknown word after ";" still counts as a second colour.
TEST(ExportColours, ParseHtmlColor) {
  struct Case {
    const char* text;
    int32_t result, first, second;
  };
  const std::vector<Case> cases = {
      {"#ff0000", 1, 0x000000FF, 0},
      {"rgb(0, 128, 255)", 1, 0x00FF8000, 0},
      {"#00ff00;#0000ff", 2, 0x0000FF00, 0x00FF0000},
      {"none", 0, 0, 0},
      {"rgb(1,2)", 0, 0, 0},
      {"#123456;auto", 2, 0x00563412, 0},  // a ";" part with neither form gives 0
      {"#ff0000;rgb(1,2)", 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting at -1 shows that both outputs are written even on failure, when they must be 0.
    int32_t first = -1, second = -1;
    EXPECT_EQ(effects::ParseHtmlColor(c.text, &first, &second), c.result) << c.text;
    EXPECT_EQ(first, c.first) << c.text;
    EXPECT_EQ(second, c.second) << c.text;
  }
}

// The page is found by slide number, padded to four digits, and its tag is matched although the
// attributes run over two lines. The colour inside the "if !ppt" block is passed over, so the
// result is #123456 and not #aabbcc.
TEST(ExportColours, TargetColourAndSubtypeFromTheSlidePage) {
  testsupport::TempFolder work("exp");
  std::filesystem::create_directories(work / "convert.files");
  testsupport::WriteAll(
      work / "convert.files/slide0003.htm",
      "<html>\n<oa:par o:presetID=\"ppt_1\" o:presetClass=\"emphasis\"\n"
      "  o:presetSubType=\"0x10\">\n"
      "<![if !ppt]>\n<oa:animColor attributeName=\"fillcolor\" to=\"#aabbcc\"/>\n<![endif]>\n"
      "<oa:animColor attributeName=\"fillcolor\" to=\"#123456\"/>\n</html>\n");
  int32_t first = -1, second = -1;
  EXPECT_EQ(effects::ReadEffectTargetColor(work.folder(), "convert.files", 3, "ppt_1", "emphasis",
                                           1, &first, &second),
            1);
  EXPECT_EQ(first, 0x00563412);
  // The right id with another class does not match, and the first output is reset to 0 rather than
  // keeping the colour of the call before.
  EXPECT_EQ(effects::ReadEffectTargetColor(work.folder(), "convert.files", 3, "ppt_1", "exit", 1,
                                           &first, &second),
            0);
  EXPECT_EQ(first, 0);
  // Slide 9 has no page, and that gives 0 like an effect that is not found.
  EXPECT_EQ(effects::ReadEffectTargetColor(work.folder(), "convert.files", 9, "ppt_1", "emphasis",
                                           1, &first, &second),
            0);
  EXPECT_EQ(
      effects::ReadEffectPresetSubType(work.folder(), "convert.files", 3, "ppt_1", "emphasis", 1),
      "0x1");
  EXPECT_EQ(effects::ReadEffectPresetSubType(work.folder(), "../x", 3, "ppt_1", "emphasis", 1), "");
}

}  // namespace
