/*
 * Checks the transitions that change only the colour or alpha of the slides and need no masks.
 * Each case names a generator and a frame count and spells out the expected placements and frames,
 * with two helpers that turn a list of alphas into tags and chain the phases. Further tests cover
 * the display list lines, lists without a placed record and lists with several.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/transitions/generators.h"
#include "tests/transitions/trans_util.h"

namespace {

using Strings = std::vector<std::string>;
using namespace transitions;

// Expands "alpha per frame" into the tags: the placements of the frame, then Show.
Strings Frames(const std::string& depth, const std::vector<int>& alphas) {
  Strings out;
  for (const int a : alphas) {
    out.push_back("Move " + depth + " a" + std::to_string(a));
    out.push_back("Show");
  }
  return out;
}

Strings Join(std::initializer_list<Strings> parts) {
  Strings all;
  for (const Strings& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(FadeTransitions, TableOfCases) {
  struct Case {
    const char* what;
    TransitionGenerator generator;
    uint16_t frames;
    Strings tags;
  };
  // Alpha rises by 256 / frames, rounded down, and the last frame is set to 256, full strength:
  // with 12 frames, frame 3 has 3 * 256 / 12 = 64, and the last has 256 instead of 234. Fade gives
  // the odd frame to the new slide: 11 frames are five out and six in, with steps of 256 / 6 (42,
  // 85, 128). Its new slide is already placed at alpha 0 in the first frame.
  const Case cases[] = {
      {"FadeSmoothly, 12 frames", WriteTransitionFadeSmoothly, 12,
       Frames("5", {0, 21, 42, 64, 85, 106, 128, 149, 170, 192, 213, 256})},
      {"FadeSmoothly, 2 frames", WriteTransitionFadeSmoothly, 2, Frames("5", {0, 256})},
      {"Fade, 10 frames: out in 5, in in 5", WriteTransitionFade, 10,
       Join({{"Move 5 a0"},
             Frames("3", {204, 153, 102, 51, 0}),
             Frames("5", {0, 51, 102, 153, 256})})},
      {"Fade, 11 frames: the new slide takes six", WriteTransitionFade, 11,
       Join({{"Move 5 a0"},
             Frames("3", {204, 153, 102, 51, 0}),
             Frames("5", {0, 42, 85, 128, 170, 256})})},
      {"CutThroughBlack, 10 frames: nine black, then the new slide", WriteTransitionCutThroughBlack,
       10, Join({{"Move 5 a0", "Move 3 m0"}, Strings(9, "Show"), {"Move 5 a256", "Show"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto d = transtest::Draw(c.generator, transtest::StageArgs(0, 720, 540, c.frames));
    EXPECT_EQ(d.tags, c.tags);
  }
}

TEST(FadeTransitions, DisplayLines) {
  const auto d =
      transtest::Draw(WriteTransitionCutThroughBlack, transtest::StageArgs(0, 720, 540, 2));
  // The display line of this transition ends at 255 although its movie tag carries 256;
  // FadeSmoothly writes 256 to both.
  EXPECT_EQ(d.lines, (Strings{"<po>5,,,,,,,0</po>", "<po>3,,,,,,,,0,0,0,0,0,0</po>", "<showframe/>",
                              "<po>5,,,,,,,255</po>", "<showframe/>"}));
  const auto f = transtest::Draw(WriteTransitionFadeSmoothly, transtest::StageArgs(0, 720, 540, 2));
  EXPECT_EQ(f.lines, (Strings{"<po>5,,,,,,,0</po>", "<showframe/>", "<po>5,,,,,,,256</po>",
                              "<showframe/>"}));
}

// Lists without a placed record get no placement; the frames are still written.
TEST(FadeTransitions, EmptyListsStillWriteTheFrames) {
  auto args = transtest::StageArgs(0, 720, 540, 4);
  // A last index of -1 makes the new list count as empty, whatever records it holds.
  args.newLast = -1;
  driver::SlideObject unplaced;  // piece count 0
  args.oldObjects = std::span(&unplaced, 1);
  for (const TransitionGenerator g :
       {WriteTransitionFadeSmoothly, WriteTransitionFade, WriteTransitionCutThroughBlack}) {
    EXPECT_EQ(transtest::Draw(g, args).tags, Strings(4, "Show"));
  }
}

// A list of several records: the placed ones take consecutive depths.
TEST(FadeTransitions, PlacedRecordsTakeConsecutiveDepths) {
  // The middle record is unplaced and uses up no depth, so the third one gets 6 and not 7.
  driver::SlideObject records[3] = {transtest::StageRecord(), {}, transtest::StageRecord()};
  auto args = transtest::StageArgs(0, 720, 540, 2);
  args.newObjects = records;
  args.newLast = 2;
  const auto d = transtest::Draw(WriteTransitionFadeSmoothly, args);
  EXPECT_EQ(d.tags,
            (Strings{"Move 5 a0", "Move 6 a0", "Show", "Move 5 a256", "Move 6 a256", "Show"}));
}

}  // namespace
