/*
 * Draws the dissolve and random bar transitions under a fixed seed and checks what must hold for
 * whatever order the seed gives: how much is shown per frame, alignment, no repeats, and growth
 * from frame to frame. Rects turns a clip's display line into rectangles, and ClipLine finds that
 * line by clip id, which starts at 100 and rises by one per frame. The seed outlives a single
 * draw, so the fixture sets it before a test and replaces it afterwards.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/transitions/generators.h"
#include "tests/transitions/trans_util.h"

namespace {

using namespace transitions;
using Rect = std::tuple<int, int, int, int>;

// The rectangles of a mask's display line ("squ,x1,y1,x2,y2;" each).
std::vector<Rect> Rects(const std::string& line) {
  std::vector<Rect> out;
  // A line without rectangles gives an empty vector, which is the expected result for frame 0.
  size_t at = line.find("squ,");
  while (at != std::string::npos) {
    int a = 0, b = 0, c = 0, d = 0;
    char comma = 0;
    // The fourth number ends at the ";" or "<" behind it, so reading to the end of the line does
    // no harm.
    std::istringstream in(line.substr(at + 4));
    in >> a >> comma >> b >> comma >> c >> comma >> d;
    out.emplace_back(a, b, c, d);
    at = line.find("squ,", at + 4);
  }
  return out;
}

class RandomTransitions : public ::testing::Test {
 protected:
  void SetUp() override { SetTransitionRandomSeed(12345); }
  // Keeps the fixed seed from leaking into later tests of the same process.
  void TearDown() override { SetTransitionRandomSeed(-1); }
};

TEST_F(RandomTransitions, DissolveCellSizes) {
  struct Case {
    int32_t width, height, cell;
  };
  // The results do not go below 4, even for a slide of 0 x 0.
  const Case cases[] = {
      {720, 540, 11},  {2000, 100, 10}, {150, 150, 4},    {30, 20, 4},
      {20, 10000, 50}, {48, 48, 4},     {4000, 3000, 61}, {0, 0, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DissolveCellSize(c.width, c.height), c.cell) << c.width << " x " << c.height;
  }
}

// 66 x 50 cells of 11 px; frames 0 .. 8 show 0, 366 .. 2933 cells, each cell once, each mask
// holding the previous one; frame 9 the whole slide.
TEST_F(RandomTransitions, Dissolve) {
  const auto d = transtest::Draw(WriteTransitionDissolve, transtest::StageArgs(0, 720, 540, 10));
  // 720 / 11 and 540 / 11 round up to 66 and 50, so there are 3300 cells, and frame i shows i *
  // 3300 / 9 truncated: 366 for frame 1, 2933 for frame 8.
  const size_t shown[] = {0, 366, 733, 1100, 1466, 1833, 2200, 2566, 2933};
  std::vector<Rect> previous;
  for (int i = 0; i < 9; ++i) {
    const std::vector<Rect> cells = Rects(transtest::ClipLine(d, 100 + i));
    // This has to stop the test on a mismatch: with fewer cells than before, the prefix taken
    // below would run past the end.
    ASSERT_EQ(cells.size(), shown[i]) << i;
    EXPECT_EQ(std::vector<Rect>(cells.begin(), cells.begin() + previous.size()), previous);
    EXPECT_EQ(transtest::ReadMask(d.raw[static_cast<size_t>(i)]).recordBytes,
              (146 * shown[i] + 13) / 8);
    previous = cells;
  }
  std::set<Rect> distinct(previous.begin(), previous.end());
  EXPECT_EQ(distinct.size(), previous.size());
  for (const auto& [x1, y1, x2, y2] : previous) {
    EXPECT_EQ(x1 % 11, 0);
    EXPECT_EQ(y1 % 11, 0);
    EXPECT_EQ(x2 - x1, 11);
    EXPECT_EQ(y2 - y1, 11);
    // Cells are not cut at the slide's edge: the last column covers 715 to 726 on a width of 720,
    // the last row starts at 539.
    EXPECT_LT(x1, 726);
    EXPECT_LT(y1, 540);
  }
  EXPECT_EQ(transtest::ClipLine(d, 100), "<clip id=\"100\"></clip>");
  EXPECT_EQ(transtest::ClipLine(d, 109), "<clip id=\"109\">squ,0,0,720,540</clip>");
}

// A slide under 49 px: 4-px cells, every one of them shown by the frame before the last.
TEST_F(RandomTransitions, DissolveOnATinySlide) {
  const auto d = transtest::Draw(WriteTransitionDissolve, transtest::StageArgs(0, 30, 20, 2));
  EXPECT_EQ(transtest::ClipLine(d, 100), "<clip id=\"100\"></clip>");
  const auto big = transtest::Draw(WriteTransitionDissolve, transtest::StageArgs(0, 30, 20, 3));
  // 30 x 20 gives 8 x 5 cells, and the middle one of three frames shows half of them, 20.
  EXPECT_EQ(Rects(transtest::ClipLine(big, 101)).size(), 8u * 5u / 2u);
}

// 135 rows; frames 0 .. 8 use 0, 15 .. 120 rows, merged into runs of adjacent rows in ascending
// order.
TEST_F(RandomTransitions, RandomBars) {
  struct Case {
    TransitionGenerator generator;
    bool horizontal;
    int32_t width, height;
    int bars;
  };
  // Bars are 4 px thick and a partial one counts: 540 / 4 = 135, 720 / 4 = 180, and 4001 / 4
  // rounds up to 1001.
  const Case cases[] = {{WriteTransitionRandomBarsHorizontal, true, 720, 540, 135},
                        {WriteTransitionRandomBarsVertical, false, 720, 540, 180},
                        {WriteTransitionRandomBarsHorizontal, true, 30, 4001, 1001}};
  for (const Case& c : cases) {
    const auto d = transtest::Draw(c.generator, transtest::StageArgs(0, c.width, c.height, 10));
    for (int i = 0; i < 9; ++i) {
      const std::vector<Rect> runs = Rects(transtest::ClipLine(d, 100 + i));
      int rows = 0;
      // Starts below zero so that a first run beginning at 0 passes the strict comparison.
      int end = -1;
      for (const auto& [x1, y1, x2, y2] : runs) {
        const int from = c.horizontal ? y1 : x1;
        const int to = c.horizontal ? y2 : x2;
        EXPECT_EQ(c.horizontal ? x1 : y1, 0);
        EXPECT_EQ(c.horizontal ? x2 : y2, c.horizontal ? c.width : c.height);
        // A run starting exactly where the previous one ended should have been merged with it,
        // hence greater and not greater or equal.
        EXPECT_GT(from, end) << "ascending, never adjacent";
        EXPECT_EQ(from % 4, 0);
        EXPECT_EQ((to - from) % 4, 0);
        rows += (to - from) / 4;
        end = to;
      }
      EXPECT_EQ(rows, i * c.bars / 9) << i;
    }
  }
}

// The same seed gives the same order; another seed another one.
TEST_F(RandomTransitions, OrderFollowsTheSeed) {
  const auto args = transtest::StageArgs(0, 720, 540, 10);
  const auto once = transtest::Draw(WriteTransitionDissolve, args);
  // No new seed is set in between, so a draw has to start from the seed again instead of
  // continuing the previous random sequence.
  const auto again = transtest::Draw(WriteTransitionDissolve, args);
  EXPECT_EQ(once.lines, again.lines);
  SetTransitionRandomSeed(54321);
  const auto other = transtest::Draw(WriteTransitionDissolve, args);
  EXPECT_NE(once.lines, other.lines);
}

}  // namespace
