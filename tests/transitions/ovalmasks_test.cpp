/*
 * Checks the clip masks made of an oval, a diamond, and a box with either shape cut out. The table
 * rows go through RunMaskCases, which writes one mask per row and compares the decoded record and
 * the display line; the second test walks the decoded curve records itself to prove that the
 * outline closes.
 */
#include <gtest/gtest.h>

#include "engine/transitions/clipmask.h"
#include "tests/transitions/masktable.h"

namespace {

using swf::MovieFilePair;
using namespace transitions;

TEST(OvalMasks, TableOfCases) {
  // Moves and straight edges in the expected paths are in pixels, curve deltas in twips. In the
  // circle the first control is at y = 585 twips, so its delta from the start at 1000 is -415; the
  // anchor at 292 then gives -293.
  const transtest::MaskCase cases[] = {
      // a = b = 50, r = 70.7107, p = q = 35.3553: first control (0, 29.29) px, first anchor
      // (14.64, 14.64) px, each truncated after the x 20.
      {"a circle in 0..100",
       [](MovieFilePair& p) { return WriteClipOval(p, 0, 100, 0, 100, 720, 540, 40); }, 40, 81, 0,
       2000, 0, 2000,
       "M0,50 f1=1 C0,-415,292,-293 C293,-292,415,0 C414,0,293,292 C293,293,0,415 "
       "C0,414,-293,293 C-293,293,-414,0 C-415,0,-293,-293 C-292,-293,0,-414",
       "ova,0,0,100,100"},
      {"an oval starting left of the slide: negative move and bounds",
       [](MovieFilePair& p) { return WriteClipOval(p, -50, 50, 10, 30, 720, 540, 41); }, 41, 81,
       -1000, 1000, 200, 600, nullptr, "ova,-50,10,50,30"},
      {"a box of size zero: p = q = 0, every point the corner",
       [](MovieFilePair& p) { return WriteClipOval(p, 10, 10, 20, 20, 720, 540, 42); }, 42, 81, 200,
       200, 400, 400,
       "M10,20 f1=1 C0,0,0,0 C0,0,0,0 C0,0,0,0 C0,0,0,0 C0,0,0,0 C0,0,0,0 C0,0,0,0 C0,0,0,0",
       "ova,10,20,10,20"},
      {"a box with an oval hole: fill style 0 outside, 1 unset inside",
       [](MovieFilePair& p) {
         // The arguments come as x pair, then y pair, the hole before the box; the display line
         // prints corners as x, y, x, y instead.
         return WriteClipOvalHole(p, 10, 90, 10, 40, 0, 100, 0, 50, 720, 540, 43);
       },
       43, 99, 200, 1800, 200, 800, nullptr, "nova,10,10,90,40,0,0,100,50"},
      {"a diamond: the midpoints truncated",
       [](MovieFilePair& p) { return WriteClipDiamond(p, 0, 101, 0, 51, 720, 540, 44); }, 44, 27, 0,
       14400, 0, 10800, "M50,0 f1=1 L51,25 L-51,26 L-50,-26 L50,-25", "pnt,50,0,0,25,50,51,101,25"},
      {"a diamond of size zero at the centre",
       [](MovieFilePair& p) { return WriteClipDiamond(p, 360, 360, 270, 270, 720, 540, 45); }, 45,
       27, 0, 14400, 0, 10800, "M360,270 f1=1 L0,0 L0,0 L0,0 L0,0",
       "pnt,360,270,360,270,360,270,360,270"},
      {"a box with a diamond hole",
       [](MovieFilePair& p) {
         // The hole is built from what surrounds it: four rectangles fill the box outside 20..80
         // by 10..50, and four triangles fill that inner box's corners outside the diamond.
         return WriteClipDiamondHole(p, 20, 80, 10, 50, 0, 100, 0, 60, 100, 60, 46);
       },
       46, 159, 0, 2000, 0, 1200,
       "M0,0 f0=1 V10 H100 V-10 H-100 M0,50 f0=1 V10 H100 V-10 H-100 "
       "M0,10 f0=1 V40 H20 V-40 H-20 M80,10 f0=1 V40 H20 V-40 H-20 "
       "M20,10 f0=1 L30,0 L-30,20 L0,-20 M80,10 f0=1 L0,20 L-30,-20 L30,0 "
       "M80,50 f0=1 L-30,0 L30,-20 L0,20 M20,50 f0=1 L0,-20 L30,20 L-30,0",
       "squ,0,0,100,10;squ,0,50,100,60;squ,0,10,20,50;squ,80,10,100,50;"
       "pnt,20,10,50,10,20,30,20,10;pnt,80,10,80,30,50,10,80,10;"
       "pnt,80,50,50,50,80,30,80,50;pnt,20,50,20,30,50,50,20,50;"},
  };
  transtest::RunMaskCases(cases);
}

// The oval hole: the box, then the oval with both fill indexes (0 = 1, 1 = 0); the oval path
// closes exactly at its start.
TEST(OvalMasks, HoleFillsAndClosure) {
  const auto w = transtest::WriteOneMask([](MovieFilePair& p) {
    return WriteClipOvalHole(p, 10, 90, 10, 40, 0, 100, 0, 50, 1, 1, 1);
  });
  const auto& records = w.mask.shape.records;
  // Five records for the box (a move and four edges), one move to the oval's start, eight curves.
  ASSERT_EQ(records.size(), 5u + 1u + 8u);
  EXPECT_EQ(w.mask.path.substr(0, 48), "M0,0 f0=1 V50 H100 V-50 H-100 M10,25 f0=1 f1=0 C");
  int64_t x = 0;
  int64_t y = 0;
  // Index 6 is the first curve. A control is relative to the previous anchor and an anchor to its
  // control, so both deltas add to the position; a sum of zero means the rounding of single points
  // has not drifted.
  for (size_t i = 6; i < records.size(); ++i) {
    x += records[i].controlX + records[i].anchorX;
    y += records[i].controlY + records[i].anchorY;
  }
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

}  // namespace
