#include <gtest/gtest.h>

#include <string>

#include "engine/transitions/generators.h"
#include "tests/transitions/trans_util.h"

namespace {

using namespace transitions;

// Each row: a member, a frame of a 720 x 540 slide over 10 frames (C = (360, 270), T = (360, 0)),
// the polygons of its mask as the display line lists them.
TEST(WheelTransitions, TableOfCases) {
  struct Case {
    TransitionGenerator generator;
    int frame;
    const char* items;
    uint32_t recordBytes;
  };
  const Case cases[] = {
      // Frame 0: the end ray at exactly 12 o'clock, a polygon with no area.
      {WriteTransitionWheel1Spoke, 0, "pnt,360,270,360,0,360,0", (41 * 3 + 59) / 8},
      {WriteTransitionWheel1Spoke, 1, "pnt,360,270,360,0,586,0", (41 * 3 + 59) / 8},
      {WriteTransitionWheel1Spoke, 2, "pnt,360,270,360,0,720,0,720,206", (41 * 4 + 59) / 8},
      {WriteTransitionWheel1Spoke, 4, "pnt,360,270,360,0,720,0,720,540,458,540", (41 * 5 + 59) / 8},
      // Spoke 1 starts exactly at the bottom middle: 8 entries, 2 polygons.
      {WriteTransitionWheel2Spoke, 1,
       "pnt,360,270,360,0,458,0,360,270;pnt,360,270,360,540,261,540,360,270",
       (41 * 8 + 5 * 2 + 13) / 8},
      {WriteTransitionWedge, 1, "pnt,360,270,360,0,458,0,360,270;pnt,360,270,261,0,360,0,360,270",
       (41 * 8 + 5 * 2 + 13) / 8},
      {WriteTransitionWedge, 0, "pnt,360,270,360,0,360,0,360,270;pnt,360,270,360,0,360,0,360,270",
       (41 * 8 + 5 * 2 + 13) / 8},
      {WriteTransitionWheel4Spoke, 0,
       "pnt,360,270,360,0,360,0,360,270;pnt,360,270,720,270,720,270,360,270;"
       "pnt,360,270,360,540,360,540,360,270;pnt,360,270,0,270,0,270,360,270",
       (41 * 16 + 5 * 4 + 13) / 8},
      {WriteTransitionWheel1Spoke, 9, "squ,0,0,720,540", 19},
      {WriteTransitionWheel8Spoke, 9, "squ,0,0,720,540", 19},
  };
  for (const Case& c : cases) {
    const auto d = transtest::Draw(c.generator, transtest::StageArgs(0, 720, 540, 10));
    const int id = 100 + c.frame;
    EXPECT_EQ(transtest::ClipLine(d, id),
              "<clip id=\"" + std::to_string(id) + "\">" + c.items + "</clip>");
    EXPECT_EQ(transtest::ReadMask(d.raw[static_cast<size_t>(c.frame)]).recordBytes, c.recordBytes)
        << c.items;
  }
}

// Near the end the sectors pass the corners: at frame 8 of 10 one spoke covers all but the
// last ninth, four corners and the left edge included.
TEST(WheelTransitions, LateFramesPassEveryCorner) {
  const auto d = transtest::Draw(WriteTransitionWheel1Spoke, transtest::StageArgs(0, 720, 540, 10));
  EXPECT_EQ(transtest::ClipLine(d, 108),
            "<clip id=\"108\">pnt,360,270,360,0,720,0,720,540,0,540,0,0,133,0</clip>");
}

}  // namespace
