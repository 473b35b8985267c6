/*
 * Checks the masks shaped as a plus, as the four corners around a plus, and as staircases, for the
 * whole slide and for an object's box. The table rows run through RunMaskCases; the step count
 * that decides a staircase's length is then tested directly, and a last test drives edges beyond
 * what a record field can hold.
 */
#include <gtest/gtest.h>

#include "engine/transitions/clipmask.h"
#include "tests/transitions/masktable.h"

namespace {

using swf::MovieFilePair;
using namespace transitions;

TEST(PlusMasks, TableOfCases) {
  // The plus arguments are half widths: 40 and 30 on 720 x 540 give arms at 360 - 40 = 320 to 400
  // and 270 - 30 = 240 to 300. Its 44 record bytes make a body of 63, the first size that needs
  // the 6-byte header. A staircase descends by s per step, drops the remainder, then runs one full
  // width past its outermost point on that side: in A the steps end at x = 180, so the far edge is
  // at 180 + 300 = 480.
  const transtest::MaskCase cases[] = {
      {"a plus: R = 44, a tag of exactly 63 bytes",
       [](MovieFilePair& p) { return WriteClipSlidePlus(p, 40, 30, 720, 540, 50); }, 50, 44, 0,
       14400, 0, 10800, "M0,240 f1=1 H320 V-240 H80 V240 H320 V60 H-320 V240 H-80 V-240 H-320 V-60",
       "pnt,0,240,320,240,320,0,400,0,400,240,720,240,720,300,400,300,400,540,320,540,320,300,"
       "0,300,0,240,"},
      {"odd sizes: the records reach 2 (W / 2), the line lists W",
       [](MovieFilePair& p) { return WriteClipSlidePlus(p, 0, 0, 721, 541, 51); }, 51, 44, 0, 14420,
       0, 10820, "M0,270 f1=1 H360 V-270 H0 V270 H360 V0 H-360 V270 H0 V-270 H-360 V0",
       "pnt,0,270,360,270,360,0,360,0,360,270,721,270,721,270,360,270,360,540,360,540,360,270,"
       "0,270,0,270,"},
      {"a plus over an object box",
       [](MovieFilePair& p) { return WriteClipPlus(p, 10, 20, 5, 4, 40, 30, 100, 60, 52); }, 52, 44,
       0, 2000, 0, 1200, "M10,31 f1=1 H15 V-11 H10 V11 H15 V8 H-15 V11 H-10 V-11 H-15 V-8",
       "pnt,10,31,25,31,25,20,35,20,35,31,50,31,50,39,35,39,35,50,25,50,25,39,10,39,10,31,"},
      {"the box minus the plus: four corners",
       [](MovieFilePair& p) { return WriteClipPlusHole(p, 10, 20, 5, 4, 40, 30, 100, 60, 53); }, 53,
       74, 0, 2000, 0, 1200, nullptr,
       "squ,10,20,25,31;squ,35,20,50,31;squ,10,39,25,50;squ,35,39,50,50;"},
      {"staircase A: H = 100, s = 20 gives 4 steps and 20 left",
       [](MovieFilePair& p) { return WriteClipSlideStripsLeftDown(p, 100, 20, 300, 100, 54); }, 54,
       44, 0, 6000, 0, 2000, "M100,0 f0=1 V20 H20 V20 H20 V20 H20 V20 H20 V20 H300 V-100 H-380",
       "pnt,100,0,100,20,120,20,120,40,140,40,140,60,160,60,160,80,180,80,180,100,480,100,480,0,"
       "100,0"},
      {"staircase B: s = 30 gives 3 steps and 10 left",
       [](MovieFilePair& p) { return WriteClipSlideStripsLeftUp(p, 200, 30, 300, 100, 55); }, 55,
       38, 0, 6000, 0, 2000, "M200,0 f0=1 V30 H-30 V30 H-30 V30 H-30 V10 H390 V-100 H-300",
       "pnt,200,0,200,30,170,30,170,60,140,60,140,90,110,90,110,100,500,100,500,0,200,0"},
      {"staircase C with s = H: no step, a plain rectangle left of c",
       [](MovieFilePair& p) { return WriteClipSlideStripsRightDown(p, 50, 100, 300, 100, 56); }, 56,
       19, 0, 6000, 0, 2000, "M50,0 f0=1 V100 H-300 V-100 H300",
       "pnt,50,0,50,100,-250,100,-250,0,50,0"},
      {"staircase D entering from the left: a negative move",
       [](MovieFilePair& p) { return WriteClipSlideStripsRightUp(p, -40, 20, 200, 50, 57); }, 57,
       32, 0, 4000, 0, 1000, "M-40,0 f0=1 V20 H20 V20 H20 V10 H-240 V-50 H200",
       "pnt,-40,0,-40,20,-20,20,-20,40,0,40,0,50,-240,50,-240,0,-40,0"},
      {"a height of 0 or less has no steps",
       [](MovieFilePair& p) { return WriteClipSlideStripsLeftDown(p, 0, 4, 300, -10, 58); }, 58, 19,
       0, 6000, 0, -200, "M0,0 f0=1 V-10 H300 V10 H-300", "pnt,0,0,0,-10,300,-10,300,0,0,0"},
      {"a step below 1 counts as 1",
       [](MovieFilePair& p) { return WriteClipSlideStripsLeftDown(p, 0, 0, 10, 3, 59); }, 59, 32, 0,
       200, 0, 60, "M0,0 f0=1 V1 H1 V1 H1 V1 H10 V-3 H-12",
       "pnt,0,0,0,1,1,1,1,2,2,2,2,3,12,3,12,0,0,0"},
      {"object staircase: the line closes over the bounds",
       [](MovieFilePair& p) {
         // The start is the box's left plus the offset, 20 + 5 = 25, and height 25 with step 10
         // gives two steps and 5 left. The records use the box of 100 x 25 and reach x = 45 + 100
         // = 145, while the line uses 200 x 60 and lists 45 + 200 = 245 and 30 + 60 = 90.
         return WriteClipStripsDownLeft(p, 5, 10, 20, 30, 100, 25, 200, 60, 60);
       },
       60, 32, 0, 4000, 0, 1200, "M25,30 f0=1 V10 H10 V10 H10 V5 H100 V-25 H-120",
       "pnt,25,30,25,40,35,40,35,50,45,50,45,90,245,90,245,30,25,30"},
      {"object staircases B, C, D",
       [](MovieFilePair& p) {
         // The steps go left here and the band lies to the right, so the outermost point is the
         // start itself: 25 + 100 = 125 in the records, 25 + 200 = 225 in the line.
         return WriteClipStripsUpLeft(p, 5, 10, 20, 30, 100, 25, 200, 60, 61);
       },
       61, 32, 0, 4000, 0, 1200, "M25,30 f0=1 V10 H-10 V10 H-10 V5 H120 V-25 H-100",
       "pnt,25,30,25,40,15,40,15,50,5,50,5,90,225,90,225,30,25,30"},
      {"object staircase C",
       [](MovieFilePair& p) {
         // Same steps as B with the band on the left, so the far edge counts from the last step: 5
         // - 100 = -95, and -195 in the line.
         return WriteClipStripsDownRight(p, 5, 10, 20, 30, 100, 25, 200, 60, 62);
       },
       62, 32, 0, 4000, 0, 1200, "M25,30 f0=1 V10 H-10 V10 H-10 V5 H-100 V-25 H120",
       "pnt,25,30,25,40,15,40,15,50,5,50,5,90,-195,90,-195,30,25,30"},
      {"object staircase D",
       [](MovieFilePair& p) {
         // Same steps as the first object staircase, closed on the left from the start: 25 - 100 =
         // -75.
         return WriteClipStripsUpRight(p, 5, 10, 20, 30, 100, 25, 200, 60, 63);
       },
       63, 32, 0, 4000, 0, 1200, "M25,30 f0=1 V10 H10 V10 H10 V5 H-120 V-25 H100",
       "pnt,25,30,25,40,35,40,35,50,45,50,45,90,-175,90,-175,30,25,30"},
  };
  transtest::RunMaskCases(cases);
}

TEST(PlusMasks, StaircaseSteps) {
  // The last drop is not a step, so an exact multiple gives one less than the quotient. The
  // positive heights here follow (H - 1) / s truncated: 99 / 20 = 4 and 99 / 30 = 3.
  EXPECT_EQ(StaircaseSteps(100, 20), 4u);
  EXPECT_EQ(StaircaseSteps(100, 30), 3u);
  EXPECT_EQ(StaircaseSteps(100, 100), 0u);
  EXPECT_EQ(StaircaseSteps(100, 101), 0u);
  EXPECT_EQ(StaircaseSteps(0, 4), 0u);
  EXPECT_EQ(StaircaseSteps(-5, 4), 0u);  // never the wrapped H / s - 1
  // Steps of 0 and below count as 1, which also avoids a division by zero: (3 - 1) / 1 = 2.
  EXPECT_EQ(StaircaseSteps(3, 0), 2u);
  EXPECT_EQ(StaircaseSteps(3, -7), 2u);
}

// Edges past the 17-bit field are clamped and logged, never wrapped.
TEST(PlusMasks, LongStaircaseEdgesAreClamped) {
  // The capture has to exist before the mask is written, or the clamping messages would be missed.
  transtest::LogCapture log;
  const auto w = transtest::WriteOneMask(
      [](MovieFilePair& p) { return WriteClipSlideStripsLeftDown(p, 0, 200, 4000, 3000, 1); });
  // The width of 4000 px is 80000 twips and is cut to 65535. The way back is 14 steps of 200 plus
  // 4000, 6800 px or 136000 twips, and is cut to -65536; the height of 60000 twips still fits.
  EXPECT_NE(w.mask.path.find("H65535tw V-3000 H-65536tw"), std::string::npos) << w.mask.path;
  EXPECT_GE(log.ErrorLines(), 1);
}

}  // namespace
