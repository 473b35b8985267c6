/*
 * Draws reveal transitions on a 720 x 540 slide over 10 frames and compares what they write with
 * expected texts. transtest::Draw runs a generator into a captured movie pair and returns its
 * tags, raw and described, and its display lines; ClipLine then finds a mask's line by its id, 100
 * plus the frame. The first test checks chosen frames in full along with the whole tag order, the
 * second follows the start of the mask line through frames 0 to 8, and the third measures one
 * staircase shape in records and bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/transitions/generators.h"
#include "tests/transitions/trans_util.h"

namespace {

using Strings = std::vector<std::string>;
using namespace transitions;

// No CR LF at the end: transtest::Lines has already taken it off the lines this text is compared
// with.
std::string Clip(int id, const std::string& items) {
  return "<clip id=\"" + std::to_string(id) + "\">" + items + "</clip>";
}

// Every mask transition: F masks from maskId, the last the whole slide, then F frames of place,
// show, remove.
Strings MaskFrames(uint16_t frames) {
  // The numbers follow StageArgs for class 0: mask ids from 100, mask depth 4, clip depth 5. The
  // shapes all come before the first placement, so 10 frames give 10 + 3 * 10 = 40 entries, and
  // each mask is removed after its Show, which frees depth 4 for the next.
  Strings out;
  for (int i = 0; i < frames; ++i) out.push_back("Shape " + std::to_string(100 + i));
  for (int i = 0; i < frames; ++i) {
    out.push_back("Mask " + std::to_string(100 + i) + " 4 5");
    out.push_back("Show");
    out.push_back("Remove 4");
  }
  return out;
}

// Each row: a member, a frame of a 720 x 540 slide over 10 frames, its mask's display line.
TEST(RevealTransitions, TableOfCases) {
  struct Case {
    TransitionGenerator generator;
    int frame;
    const char* items;
  };
  // Progress is frame / 9, as the last of the 10 frames is the whole slide: a wipe down reaches
  // 540 * 1 / 9 = 60 in frame 1. Fractions are cut off: a vertical blind is 720 / 6 = 120 wide and
  // opens by 120 / 9 = 13. The circle's radii are the box's times the square root of 2, so in
  // frame 1 40 * 1.414 = 56.57 puts the left edge at 303 and the right at 416.
  const Case cases[] = {
      {WriteTransitionWipeDown, 0, "squ,0,0,720,0"},
      {WriteTransitionWipeDown, 1, "squ,0,0,720,60"},
      {WriteTransitionWipeDown, 8, "squ,0,0,720,480"},
      {WriteTransitionWipeDown, 9, "squ,0,0,720,540"},
      {WriteTransitionWipeLeft, 1, "squ,640,0,720,540"},
      {WriteTransitionWipeRight, 1, "squ,0,0,80,540"},
      {WriteTransitionWipeUp, 1, "squ,0,480,720,540"},
      {WriteTransitionSplitHorizontalIn, 1, "squ,0,0,720,30;squ,0,510,720,540"},
      {WriteTransitionSplitHorizontalOut, 0, "squ,0,270,720,270"},
      {WriteTransitionSplitHorizontalOut, 1, "squ,0,240,720,300"},
      {WriteTransitionSplitHorizontalOut, 8, "squ,0,30,720,510"},
      {WriteTransitionSplitVerticalIn, 1, "squ,0,0,40,540;squ,680,0,720,540"},
      {WriteTransitionSplitVerticalOut, 1, "squ,320,0,400,540"},
      {WriteTransitionBoxIn, 1,
       "squ,0,0,720,30;squ,0,30,40,510;squ,680,30,720,510;squ,0,510,720,540"},
      {WriteTransitionBoxOut, 1, "squ,320,240,400,300"},
      {WriteTransitionBlindsHorizontal, 1,
       "squ,0,0,720,10;squ,0,90,720,100;squ,0,180,720,190;squ,0,270,720,280;"
       "squ,0,360,720,370;squ,0,450,720,460"},
      {WriteTransitionBlindsHorizontal, 8,
       "squ,0,0,720,80;squ,0,90,720,170;squ,0,180,720,260;squ,0,270,720,350;"
       "squ,0,360,720,440;squ,0,450,720,530"},
      {WriteTransitionBlindsVertical, 1,
       "squ,0,0,13,540;squ,120,0,133,540;squ,240,0,253,540;squ,360,0,373,540;"
       "squ,480,0,493,540;squ,600,0,613,540"},
      {WriteTransitionPlusOut, 0,
       "pnt,0,270,360,270,360,0,360,0,360,270,720,270,720,270,360,270,360,540,360,540,360,270,"
       "0,270,0,270,"},
      {WriteTransitionPlusOut, 8,
       "pnt,0,30,40,30,40,0,680,0,680,30,720,30,720,510,680,510,680,540,40,540,40,510,0,510,0,"
       "30,"},
      {WriteTransitionDiamondOut, 1, "pnt,360,210,280,270,360,330,440,270"},
      {WriteTransitionCircleOut, 0, "pnt,360,270,360,270,360,270,360,270"},
      {WriteTransitionCircleOut, 1, "ova,303,227,416,312"},
      {WriteTransitionCircleOut, 2, "ova,246,185,473,354"},
      {WriteTransitionCircleOut, 9, "squ,0,0,720,540"},
  };
  for (const Case& c : cases) {
    const auto d = transtest::Draw(c.generator, transtest::StageArgs(0, 720, 540, 10));
    EXPECT_EQ(transtest::ClipLine(d, 100 + c.frame), Clip(100 + c.frame, c.items));
    EXPECT_EQ(d.tags, MaskFrames(10));
  }
}

// The growing value of each frame: the first item of the line, and for the staircases their
// start and step.
TEST(RevealTransitions, GrowthOverTheFrames) {
  struct Case {
    const char* what;
    TransitionGenerator generator;
    std::vector<std::string> firstItems;  // frames 0 .. 8
  };
  // Across, a checkerboard cell is 720 / 7 wide, so frame 3 shows 720 / 7 * 3 / 9 = 34. The
  // staircases move (720 + 540) / 9 = 140 a frame. An empty text, as in frame 0 of the blinds,
  // asks only for a line with the right id.
  const Case cases[] = {
      {"blind openings 0, 10 .. 80",
       WriteTransitionBlindsHorizontal,
       {"", "squ,0,0,720,10", "squ,0,0,720,20", "squ,0,0,720,30", "squ,0,0,720,40",
        "squ,0,0,720,50", "squ,0,0,720,60", "squ,0,0,720,70", "squ,0,0,720,80"}},
      {"cell widths 0, 11, 22, 34, 45, 57, 68, 80, 91",
       WriteTransitionCheckerboardAcross,
       {"squ,-51,54,-51,108", "squ,0,0,11,54", "squ,0,0,22,54", "squ,0,0,34,54", "squ,0,0,45,54",
        "squ,0,0,57,54", "squ,0,0,68,54", "squ,0,0,80,54", "squ,0,0,91,54"}},
      {"cell heights by H / 7",
       WriteTransitionCheckerboardDown,
       {"squ,72,-38,144,-38", "squ,0,0,72,8", "squ,0,0,72,17", "squ,0,0,72,25", "squ,0,0,72,34",
        "squ,0,0,72,42", "squ,0,0,72,51", "squ,0,0,72,60", "squ,0,0,72,68"}},
      {"StripsLeftDown starts 720, 580 .. -400, step 36",
       WriteTransitionStripsLeftDown,
       {"pnt,720,0,720,36", "pnt,580,0,580,36", "pnt,440,0,440,36", "pnt,300,0,300,36",
        "pnt,160,0,160,36", "pnt,20,0,20,36", "pnt,-120,0,-120,36", "pnt,-260,0,-260,36",
        "pnt,-400,0,-400,36"}},
      {"StripsLeftUp from W + H down",
       WriteTransitionStripsLeftUp,
       {"pnt,1260,0,1260,36", "pnt,1120,0,1120,36", "pnt,980,0,980,36", "pnt,840,0,840,36",
        "pnt,700,0,700,36", "pnt,560,0,560,36", "pnt,420,0,420,36", "pnt,280,0,280,36",
        "pnt,140,0,140,36"}},
      {"StripsRightDown starts 0, 140 .. 1120",
       WriteTransitionStripsRightDown,
       {"pnt,0,0,0,36", "pnt,140,0,140,36", "pnt,280,0,280,36", "pnt,420,0,420,36",
        "pnt,560,0,560,36", "pnt,700,0,700,36", "pnt,840,0,840,36", "pnt,980,0,980,36",
        "pnt,1120,0,1120,36"}},
      {"StripsRightUp from -H up",
       WriteTransitionStripsRightUp,
       {"pnt,-540,0,-540,36", "pnt,-400,0,-400,36", "pnt,-260,0,-260,36", "pnt,-120,0,-120,36",
        "pnt,20,0,20,36", "pnt,160,0,160,36", "pnt,300,0,300,36", "pnt,440,0,440,36",
        "pnt,580,0,580,36"}},
      {"PlusOut half bars (0, 0), (40, 30) .. (320, 240)",
       WriteTransitionPlusOut,
       {"pnt,0,270,360,270", "pnt,0,240,320,240", "pnt,0,210,280,210", "pnt,0,180,240,180",
        "pnt,0,150,200,150", "pnt,0,120,160,120", "pnt,0,90,120,90", "pnt,0,60,80,60",
        "pnt,0,30,40,30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto d = transtest::Draw(c.generator, transtest::StageArgs(0, 720, 540, 10));
    // Frame 9 is left out, being the whole slide. Each row must hold nine texts, as the index is
    // not checked.
    for (int i = 0; i < 9; ++i) {
      const std::string head = "<clip id=\"" + std::to_string(100 + i) + "\">" + c.firstItems[i];
      // Only the beginning is compared, so further items may follow. A missing line comes back
      // empty and fails here.
      EXPECT_EQ(transtest::ClipLine(d, 100 + i).substr(0, head.size()), head) << "frame " << i;
    }
  }
}

// The staircases keep their step count (540 is a multiple of 36: 14 steps), 2 n + 5 points.
TEST(RevealTransitions, StaircaseOfTheSlide) {
  const auto d =
      transtest::Draw(WriteTransitionStripsRightDown, transtest::StageArgs(0, 720, 540, 10));
  // The shapes come first in the stream, so raw[1] is the mask of frame 1, id 101.
  const auto shape = swftest::DecodeDefineShape(d.raw[1]);
  ASSERT_TRUE(shape.ok());
  EXPECT_EQ(shape.value.shape.records.size(), 1u + 2 * 14 + 4);
  // In bits: a move of 46, 32 axis edges of 25 (two more for each step, hence 50 * 14) and an end
  // record of 6 make 852, or 107 whole bytes; with the 19 bytes before them the tag is 126 long.
  EXPECT_EQ(d.raw[1].length, 19u + (50 * 14 + 159) / 8);
}

}  // namespace
