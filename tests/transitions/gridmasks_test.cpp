/*
 * Checks the masks made of many rectangles: blinds, combs and checkerboards, for whole slides and
 * for single objects. Each writer produces two outputs, the shape records in the movie and a line
 * of items in the display list, and both are compared because they do not agree in full: they
 * round positions differently, may list cells in another order, and the line can drop items whose
 * records are still written. The sizes are chosen so that these differences, and the stretched
 * last bar of a comb, show up in the numbers.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/transitions/clipmask.h"
#include "tests/transitions/masktable.h"

namespace {

using swf::MovieFilePair;
using namespace transitions;

// The search goes on one character after each hit, so overlapping matches count too.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The moves of a mask's rectangles, "x,y" in px.
std::string Moves(const transtest::Mask& m) {
  std::string out;
  for (const auto& r : m.shape.records) {
    // Only a style change record carries a move, one per rectangle; the edge records after it are
    // skipped.
    if (r.kind != swftest::ShapeRecord::kStyleChange) continue;
    if (!out.empty()) out += " ";
    out += transtest::Px(r.moveX) + "," + transtest::Px(r.moveY);
  }
  return out;
}

TEST(GridMasks, TableOfCases) {
  // The bounds are the slide in twentieths of a pixel, also for masks of one object: 100 x 50 px
  // gives 2000 x 1000. A comb takes the start of its first bar, so 27 selects set 1 and 0 set 2 on
  // a 540 px slide. Bars are a twentieth of the slide thick, and 19 / 20 = 0 leaves no item.
  const transtest::MaskCase cases[] = {
      // Records at the pitch H / 6 = 16, items at (k H) / 6.
      {"blinds: records and line round apart",
       [](MovieFilePair& p) { return WriteClipSlideBlindsHorizontal(p, 10, 720, 100, 20); }, 20,
       111, 0, 14400, 0, 2000, nullptr,
       "squ,0,0,720,10;squ,0,16,720,26;squ,0,33,720,43;squ,0,50,720,60;squ,0,66,720,76;"
       "squ,0,83,720,93"},
      {"blinds with no opening: all records, no item",
       [](MovieFilePair& p) { return WriteClipSlideBlindsHorizontal(p, 0, 720, 540, 21); }, 21, 111,
       0, 14400, 0, 10800, nullptr, ""},
      {"vertical blinds",
       [](MovieFilePair& p) { return WriteClipSlideBlindsVertical(p, 20, 600, 100, 22); }, 22, 111,
       0, 12000, 0, 2000, nullptr,
       "squ,0,0,20,100;squ,100,0,120,100;squ,200,0,220,100;squ,300,0,320,100;"
       "squ,400,0,420,100;squ,500,0,520,100"},
      {"object blinds",
       [](MovieFilePair& p) { return WriteClipBlindsHorizontal(p, 5, 7, 3, 60, 30, 100, 50, 23); },
       23, 111, 0, 2000, 0, 1000, nullptr,
       "squ,5,7,65,10;squ,5,12,65,15;squ,5,17,65,20;squ,5,22,65,25;squ,5,27,65,30;"
       "squ,5,32,65,35"},
      {"object vertical blinds",
       [](MovieFilePair& p) { return WriteClipBlindsVertical(p, 5, 7, 4, 60, 30, 100, 50, 24); },
       24, 111, 0, 2000, 0, 1000, nullptr,
       "squ,5,7,9,37;squ,15,7,19,37;squ,25,7,29,37;squ,35,7,39,37;squ,45,7,49,37;"
       "squ,55,7,59,37"},
      {"comb, set 1 of a 720 x 540 slide",
       [](MovieFilePair& p) { return WriteClipSlideCombHorizontal(p, 27, 720, 540, 25); }, 25, 184,
       0, 14400, 0, 10800, nullptr,
       "squ,0,27,720,54;squ,0,81,720,108;squ,0,135,720,162;squ,0,189,720,216;"
       "squ,0,243,720,270;squ,0,297,720,324;squ,0,351,720,378;squ,0,405,720,432;"
       "squ,0,459,720,486;squ,0,513,720,540"},
      {"comb, set 2",
       [](MovieFilePair& p) { return WriteClipSlideCombHorizontal(p, 0, 720, 540, 26); }, 26, 184,
       0, 14400, 0, 10800, nullptr,
       "squ,0,0,720,27;squ,0,54,720,81;squ,0,108,720,135;squ,0,162,720,189;"
       "squ,0,216,720,243;squ,0,270,720,297;squ,0,324,720,351;squ,0,378,720,405;"
       "squ,0,432,720,459;squ,0,486,720,513"},
      // 550 is no multiple of 20: set 1's last bar reaches the bottom edge.
      {"comb, set 1 of a height that leaves a strip",
       [](MovieFilePair& p) { return WriteClipSlideCombHorizontal(p, 27, 720, 550, 27); }, 27, 184,
       0, 14400, 0, 11000, nullptr,
       "squ,0,27,720,54;squ,0,82,720,109;squ,0,137,720,164;squ,0,192,720,219;"
       "squ,0,247,720,274;squ,0,302,720,329;squ,0,357,720,384;squ,0,412,720,439;"
       "squ,0,467,720,494;squ,0,522,720,550"},
      {"comb under 20 px: no item",
       [](MovieFilePair& p) { return WriteClipSlideCombHorizontal(p, 0, 720, 19, 28); }, 28, 184, 0,
       14400, 0, 380, nullptr, ""},
      {"vertical comb",
       [](MovieFilePair& p) { return WriteClipSlideCombVertical(p, 36, 720, 540, 29); }, 29, 184, 0,
       14400, 0, 10800, nullptr,
       "squ,36,0,72,540;squ,108,0,144,540;squ,180,0,216,540;squ,252,0,288,540;"
       "squ,324,0,360,540;squ,396,0,432,540;squ,468,0,504,540;squ,540,0,576,540;"
       "squ,612,0,648,540;squ,684,0,720,540"},
  };
  transtest::RunMaskCases(cases);
}

TEST(GridMasks, BlindsRecordsKeepThePitch) {
  // The division comes first here: 100 / 6 = 16 and the sixth record is at 5 * 16 = 80, while the
  // line has 500 / 6 = 83.
  const auto w = transtest::WriteOneMask(
      [](MovieFilePair& p) { return WriteClipSlideBlindsHorizontal(p, 10, 720, 100, 1); });
  EXPECT_EQ(Moves(w.mask), "0,0 0,16 0,32 0,48 0,64 0,80");
  // A width of 62 tells the two roundings apart: the pitch is 10, so the last record is at 5 + 50
  // = 55, whereas 5 * 62 / 6 = 51 would put it at 56.
  const auto v = transtest::WriteOneMask(
      [](MovieFilePair& p) { return WriteClipBlindsVertical(p, 5, 7, 4, 62, 30, 100, 50, 1); });
  EXPECT_EQ(Moves(v.mask), "5,7 15,7 25,7 35,7 45,7 55,7");
}

// The stretched last bar of set 1 reaches the edge in the records too; set 2 keeps its size.
TEST(GridMasks, CombLastBarOfSetOneReachesTheEdge) {
  const auto one = transtest::WriteOneMask(
      [](MovieFilePair& p) { return WriteClipSlideCombHorizontal(p, 27, 720, 550, 1); });
  EXPECT_EQ(Moves(one.mask), "0,27 0,81 0,135 0,189 0,243 0,297 0,351 0,405 0,459 0,513");
  EXPECT_NE(one.mask.path.find("M0,513 f0=1 V37 H720 V-37 H-720"), std::string::npos)
      << one.mask.path;
  const auto two = transtest::WriteOneMask(
      [](MovieFilePair& p) { return WriteClipSlideCombHorizontal(p, 0, 720, 550, 1); });
  // The last bar of set 2 ends at 486 + 27 = 513, where the stretched bar of set 1 begins, so
  // stretching it as well would make the two overlap.
  EXPECT_NE(two.mask.path.find("M0,486 f0=1 V27 H720 V-27 H-720"), std::string::npos);
  // Across the width the rule is the same: 730 / 20 = 36, the last bar starts at 19 * 36 = 684 and
  // gets 730 - 684 = 46.
  const auto vertical = transtest::WriteOneMask(
      [](MovieFilePair& p) { return WriteClipSlideCombVertical(p, 36, 730, 540, 1); });
  EXPECT_NE(vertical.mask.path.find("M684,0 f0=1 V540 H46 V-540 H-46"), std::string::npos)
      << vertical.mask.path;
}

TEST(GridMasks, Checkerboards) {
  struct Case {
    const char* what;
    std::function<int32_t(MovieFilePair&)> write;
    const char* firstRecords;  // the first two rectangles
    size_t items;
    const char* firstItems;  // the line starts with these
    const char* pass2Item;   // the first item of the second pass
    int32_t xMin, xMax, yMin, yMax;
  };
  // Cells come in two passes, 35 and then 40, 75 in all. Across a 720 x 540 slide, columns are 720
  // / 7 = 102 apart and rows 540 / 10 = 54 high; the second pass starts one row down and half a
  // column left, at -51. Down swaps the roles: 72 wide, 77 apart, starting at -38. The second
  // record is the next cell to the right, while the second item of the line is the next one below.
  const Case cases[] = {
      {"across, cell 11",
       [](MovieFilePair& p) { return WriteClipSlideCheckerboardAcross(p, 11, 720, 540, 1); },
       "M0,0 f0=1 V54 H11 V-54 H-11 M102,0 f0=1 V54 H11 V-54 H-11", 75,
       "squ,0,0,11,54;squ,0,108,11,162;", ";squ,-51,54,-40,108;", 0, 14400, 0, 10800},
      // The second pass still lists its cells, at zero width.
      {"across, cell 0",
       [](MovieFilePair& p) { return WriteClipSlideCheckerboardAcross(p, 0, 720, 540, 1); },
       "M0,0 f0=1 V54 H0 V-54 H0 M102,0 f0=1 V54 H0 V-54 H0", 40, "squ,-51,54,-51,108;",
       "squ,-51,54,-51,108;", 0, 14400, 0, 10800},
      {"across under 10 px high",
       [](MovieFilePair& p) { return WriteClipSlideCheckerboardAcross(p, 11, 720, 9, 1); }, nullptr,
       0, "", nullptr, 0, 14400, 0, 180},
      {"down, cell 7",
       [](MovieFilePair& p) { return WriteClipSlideCheckerboardDown(p, 7, 720, 540, 1); },
       "M0,0 f0=1 V7 H72 V-7 H-72 M144,0 f0=1 V7 H72 V-7 H-72", 75, "squ,0,0,72,7;squ,0,77,72,84;",
       ";squ,72,-38,144,-31;", 0, 14400, 0, 10800},
      {"object down: centred bounds",
       [](MovieFilePair& p) { return WriteClipCheckerboardDown(p, 10, 20, 3, 50, 70, 100, 50, 1); },
       "M10,20 f0=1 V3 H5 V-3 H-5 M20,20 f0=1 V3 H5 V-3 H-5", 75, "squ,10,20,15,23;",
       ";squ,15,15,20,18;", -2000, 2000, -1000, 1000},
      {"object across: x and y as 16-bit values",
       [](MovieFilePair& p) {
         // 65546 keeps its low 16 bits and becomes 10, as the first record and the first item
         // show.
         return WriteClipCheckerboardAcross(p, 65536 + 10, 20, 4, 70, 50, 100, 50, 1);
       },
       "M10,20 f0=1 V5 H4 V-5 H-4 M20,20 f0=1 V5 H4 V-5 H-4", 75, "squ,10,20,14,25;",
       ";squ,5,25,9,30;", 0, 2000, 0, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto w = transtest::WriteOneMask(c.write);
    EXPECT_EQ(w.mask.recordBytes, 1370u);
    // A tag body of 63 bytes or more needs the long header, two bytes and a four-byte length.
    EXPECT_EQ(w.mask.headerSize, 6);
    // The number of records does not depend on the opening or the size: even the case with no
    // items on its line writes all 75.
    EXPECT_EQ(Count(w.mask.path, "M"), 75u);
    EXPECT_EQ(w.mask.bounds.xMin, c.xMin);
    EXPECT_EQ(w.mask.bounds.xMax, c.xMax);
    EXPECT_EQ(w.mask.bounds.yMin, c.yMin);
    EXPECT_EQ(w.mask.bounds.yMax, c.yMax);
    if (c.firstRecords != nullptr) {
      EXPECT_EQ(w.mask.path.substr(0, std::string(c.firstRecords).size()), c.firstRecords);
    }
    EXPECT_EQ(Count(w.line, "squ,"), c.items);
    // Position 0 ties the items to the start of the line, directly after the clip's opening tag.
    EXPECT_EQ(w.line.find(std::string("<clip id=\"1\">") + c.firstItems), 0u) << w.line;
    // The leading semicolon in most of these texts shows that other items come before the second
    // pass. With cell 0 the first pass lists nothing, so the same item opens the line and has
    // none.
    if (c.pass2Item != nullptr) {
      EXPECT_NE(w.line.find(c.pass2Item), std::string::npos) << w.line;
    }
  }
}

// The first lower-half cell starts half a column left of the box: a negative move, decoded
// from the 17-bit two's complement.
TEST(GridMasks, CheckerboardSecondPassStartsOutsideTheBox) {
  const auto w = transtest::WriteOneMask(
      [](MovieFilePair& p) { return WriteClipSlideCheckerboardAcross(p, 11, 720, 540, 1); });
  // -51 px is -1020 units, stored in 17 bits as 131072 - 1020 = 130052; read without the sign it
  // would lie far to the right of the slide.
  EXPECT_NE(w.mask.path.find("M-51,54 f0=1 V54 H11"), std::string::npos);
  const auto d = transtest::WriteOneMask(
      [](MovieFilePair& p) { return WriteClipSlideCheckerboardDown(p, 7, 720, 540, 1); });
  // Half of the 77 px pitch is 38 after rounding, so the second pass starts 38 px above the slide,
  // one column in.
  EXPECT_NE(d.mask.path.find("M72,-38 f0=1 V7 H72"), std::string::npos);
}

}  // namespace
