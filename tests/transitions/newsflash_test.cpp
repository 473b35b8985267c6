#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/transitions/generators.h"
#include "tests/transitions/trans_util.h"

namespace {

using Strings = std::vector<std::string>;
using namespace transitions;

// The stage clip (character 1) clips the new slide; per frame the matrix move and its rotation
// line; the clip goes in the frame after.
TEST(Newsflash, FramesAndAngles) {
  const auto d = transtest::Draw(WriteTransitionNewsflash, transtest::StageArgs(0, 720, 540, 12));
  ASSERT_FALSE(d.tags.empty());
  EXPECT_EQ(d.tags.front(), "Mask 1 4 5");
  EXPECT_EQ(d.tags.back(), "Remove 4");
  EXPECT_EQ(d.tags.size(), 1u + 12u * 2u + 1u);
  EXPECT_EQ(d.tags[1], "Move 5 360,270 s0,0 r0,0");
  EXPECT_EQ(d.tags[d.tags.size() - 3], "Move 5 0,0 s65536,65536 r0,0");
  ASSERT_EQ(d.lines.size(), 1u + 12u * 3u + 1u);
  EXPECT_EQ(d.lines.front(), "<poc>4,1,0,0,5</poc>");
  EXPECT_EQ(d.lines[1], "<po>5,,360,270,0.00,0.00</po>");
  EXPECT_EQ(d.lines[2], "<po>5,,360,270,0.00,0.00,360</po>");
  EXPECT_EQ(d.lines[d.lines.size() - 4], "<po>5,,0,0,1.00,1.00</po>");
  EXPECT_EQ(d.lines[d.lines.size() - 3], "<po>5,,0,0,1.00,1.00,0</po>");
  EXPECT_EQ(d.lines.back(), "<ro>4</ro>");
  const int angles[] = {360, 327, 294, 261, 229, 196, 163, 130, 98, 65, 32, 0};
  for (int i = 0; i < 12; ++i) {
    const std::string& line = d.lines[static_cast<size_t>(2 + 3 * i)];
    const std::string tail = "," + std::to_string(angles[i]) + "</po>";
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
  }
}

// Frame 1 of 4 on 720 x 540: theta = 2 pi - 2 pi / 3, s = 1/3; the slide turned and scaled about
// its centre.
TEST(Newsflash, MiddleFrame) {
  const auto d = transtest::Draw(WriteTransitionNewsflash, transtest::StageArgs(0, 720, 540, 4));
  EXPECT_EQ(d.lines[4], "<po>5,,342,418,-0.17,-0.17</po>");
  EXPECT_EQ(d.lines[5], "<po>5,,342,418,0.33,0.33,240</po>");
}

}  // namespace
