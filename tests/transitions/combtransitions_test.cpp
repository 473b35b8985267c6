/*
 * Checks the two comb transitions tag by tag, from the mask shapes written up front to the moves,
 * mask placements and removals of each frame. Two stacks of depths run side by side: through the
 * bars of one mask set the old and new slide move forward, through the bars between them the same
 * pair moves backward. The expected tags are built in writing order from a table of offsets, so a
 * changed order fails as surely as a wrong number. A second test takes a height that leaves a
 * remainder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/transitions/generators.h"
#include "tests/transitions/trans_util.h"

namespace {

using Strings = std::vector<std::string>;
using namespace transitions;

std::string Move(int depth, int x, int y) {
  return "Move " + std::to_string(depth) + " " + std::to_string(x) + "," + std::to_string(y);
}

TEST(CombTransitions, TableOfCases) {
  struct Case {
    const char* name;
    TransitionGenerator generator;
    bool horizontal;
    std::vector<int> offsets;  // per frame
    const char* set1Frame0;    // the first items of the two mask sets of frame 0
    const char* set2Frame0;
  };
  const Case cases[] = {
      {"CombHorizontal",
       WriteTransitionCombHorizontal,
       true,
       {0, 80, 160, 240, 320, 400, 480, 560, 640, 720},
       "squ,0,27,720,54;squ,0,81,720,108;",
       "squ,0,0,720,27;squ,0,54,720,81;"},
      {"CombVertical",
       WriteTransitionCombVertical,
       false,
       {0, 60, 120, 180, 240, 300, 360, 420, 480, 540},
       "squ,36,0,72,540;squ,108,0,144,540;",
       "squ,0,0,36,540;squ,72,0,108,540;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto d = transtest::Draw(c.generator, transtest::StageArgs(2, 720, 540, 10));
    Strings expected;
    // Both mask sets are defined before the first frame, interleaved by frame: 100, 200, 101, 201
    // and so on.
    for (int i = 0; i < 10; ++i) {
      expected.push_back("Shape " + std::to_string(100 + i));
      expected.push_back("Shape " + std::to_string(200 + i));
    }
    const int size = c.horizontal ? 720 : 540;
    for (int i = 0; i < 10; ++i) {
      // Ten frames make nine steps, so the offset is i * size / 9: frame 3 of 720 px gives 240.
      // There the old slide stands at 240 and the new one at 240 - 720 = -480; in the last frame
      // the new one reaches 0.
      const int e = c.offsets[static_cast<size_t>(i)];
      const auto at = [&](int depth, int offset) {
        return c.horizontal ? Move(depth, offset, 0) : Move(depth, 0, offset);
      };
      expected.push_back(at(3, e));
      expected.push_back(at(4, e - size));
      expected.push_back(at(6, -e));
      expected.push_back(at(7, size - e));
      expected.push_back("Mask " + std::to_string(100 + i) + " 2 4");
      expected.push_back("Mask " + std::to_string(200 + i) + " 5 7");
      expected.push_back("Show");
      expected.push_back("Remove 2");
      expected.push_back("Remove 5");
    }
    EXPECT_EQ(d.tags, expected);
    const std::string one = "<clip id=\"100\">" + std::string(c.set1Frame0);
    const std::string two = "<clip id=\"200\">" + std::string(c.set2Frame0);
    EXPECT_EQ(transtest::ClipLine(d, 100).substr(0, one.size()), one);
    EXPECT_EQ(transtest::ClipLine(d, 200).substr(0, two.size()), two);
    EXPECT_EQ(transtest::ClipLine(d, 109), "<clip id=\"109\">squ,0,0,720,540</clip>");
    EXPECT_EQ(transtest::ClipLine(d, 209), "<clip id=\"209\">squ,0,0,720,540</clip>");
  }
}

// A slide height that is no multiple of 20: set 1's last bar reaches the bottom edge in every
// mask but the last (the whole slide), so no strip stays under neither comb.
TEST(CombTransitions, NoStripUnderNeitherComb) {
  const auto d =
      transtest::Draw(WriteTransitionCombHorizontal, transtest::StageArgs(2, 720, 550, 4));
  for (int i = 0; i < 3; ++i) {
    const std::string line = transtest::ClipLine(d, 100 + i);
    EXPECT_EQ(line.substr(line.size() - 24), "squ,0,522,720,550</clip>") << line;
    // The shapes of the two sets alternate in raw, so index 2 * i is set 1. With 550 / 20 = 27 the
    // last record starts at 19 * 27 = 513 and is 550 - 513 = 37 high.
    const auto mask = transtest::ReadMask(d.raw[static_cast<size_t>(2 * i)]);
    EXPECT_NE(mask.path.find("M0,513 f0=1 V37"), std::string::npos) << mask.path;
  }
}

}  // namespace
