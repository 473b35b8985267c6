// Masked reveals: Split, Plus, RandomBars, Wedge, Wipe and Wheel, with the sweep polygons, called
// directly and read back through the independent decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/effects/generators.h"
#include "engine/transitions/sweep.h"
#include "tests/effects/generator_util.h"

namespace {

using effecttest::DisplayOn;
using effecttest::GeneratorRun;
using Tags = std::vector<std::string>;
using transitions::ClipPoint;

// The clip line of the first mask in a frame.
std::string ClipLine(const GeneratorRun& run, uint16_t frame) {
  for (const std::string& line : run.Lines(frame)) {
    if (line.rfind("<clip", 0) == 0) return line;
  }
  return "";
}

TEST(SplitPlusBars, WholeObjectFrameSequenceAndMaskIds) {
  GeneratorRun run;
  run.a.direction = "HorizontalIn";
  effects::WriteEffectSplit(run.a);
  EXPECT_EQ(run.Tags(0), (Tags{"Move 2 -100,-60"}));
  EXPECT_EQ(run.Tags(1), (Tags{"Move 2 100,50", "Remove 1", "Shape 500", "Mask 500 1 2"}));
  EXPECT_EQ(run.Tags(2), (Tags{"Remove 1", "Shape 501", "Mask 501 1 2"}));
  EXPECT_EQ(run.Tags(10), (Tags{"Remove 1", "Shape 509", "Mask 509 1 2"}));
  EXPECT_EQ(run.Tags(11), (Tags{"Remove 1", "Move 2 100,50"}));
  EXPECT_FALSE(run.Has(12));
  EXPECT_EQ(run.End(), Tags{});
  EXPECT_EQ(run.counter, 510);
}

TEST(SplitPlusBars, MaskGeometryOfTheWorkedSteps) {
  struct Case {
    const char* name;
    const char* direction;
    int32_t build;
    uint16_t frame;
    const char* clip;
  };
  // 100 x 60, K = 11: Split frame 5 hb = (5 x 60 / 11) / 2 = 13; Plus "Out" frame 3 a_w = 13,
  // a_h = 8 about the centre (50, 30).
  const std::vector<Case> cases = {
      {"Split", "HorizontalIn", 8, 5, "<clip id=\"504\">squ,0,0,100,13;squ,0,47,100,60</clip>"},
      {"Split", "HorizontalIn", 5, 6, "<clip id=\"505\">squ,0,17,100,43</clip>"},
      {"Split", "VerticalOut", 8, 5, "<clip id=\"504\">squ,28,0,72,60</clip>"},
      {"Plus", "Out", 8, 3, "<clip id=\"502\">pnt,0,22,37,22,37,0,63,0,63,22"},
      {"Plus", "In", 8, 8, "<clip id=\"507\">squ,0,0,37,22;squ,63,0,100,22;"},
  };
  for (const Case& c : cases) {
    DisplayOn display;
    GeneratorRun run;
    run.a.direction = c.direction;
    run.a.buildType = c.build;
    if (std::string(c.name) == "Split") effects::WriteEffectSplit(run.a);
    if (std::string(c.name) == "Plus") effects::WriteEffectPlus(run.a);
    EXPECT_EQ(ClipLine(run, c.frame).rfind(c.clip, 0), 0u)
        << c.name << " " << c.direction << ": " << ClipLine(run, c.frame);
  }
}

TEST(SplitPlusBars, UnknownWordOneFrameAndTwoFrames) {
  {  // An unknown word: moves only, no mask, no id.
    GeneratorRun run;
    run.a.direction = "Sideways";
    effects::WriteEffectSplit(run.a);
    EXPECT_EQ(run.Tags(1), (Tags{"Move 2 100,50"}));
    EXPECT_EQ(run.Tags(2), Tags{});
    EXPECT_EQ(run.Tags(11), (Tags{"Move 2 100,50"}));
    EXPECT_EQ(run.counter, 500);
  }
  {  // One frame: the start then the end state; no mask.
    GeneratorRun run;
    run.a.direction = "In";
    run.a.duration = 1.0 / 12;
    effects::WriteEffectPlus(run.a);
    EXPECT_EQ(run.Tags(0), (Tags{"Move 2 -100,-60", "Move 2 100,50"}));
    EXPECT_FALSE(run.Has(1));
    EXPECT_EQ(run.counter, 500);
  }
  {  // Two frames of an exit: parked at the end, never masked.
    GeneratorRun run;
    run.a.direction = "VerticalIn";
    run.a.buildType = 5;
    run.a.duration = 2.0 / 12;
    effects::WriteEffectSplit(run.a);
    EXPECT_EQ(run.Tags(0), (Tags{"Move 2 100,50"}));
    EXPECT_EQ(run.Tags(1), (Tags{"Move 2 100,50", "Move 2 -100,-60"}));
    EXPECT_EQ(run.counter, 500);
  }
}

TEST(SplitPlusBars, RandomBarCountsAndEveryBarOnce) {
  EXPECT_EQ(effects::CountRandomBars(10, 100, "Horizontal"), 25u);
  EXPECT_EQ(effects::CountRandomBars(10, 1000, "Horizontal"), 50u);
  EXPECT_EQ(effects::CountRandomBars(10, 101, "Horizontal"), 26u);
  EXPECT_EQ(effects::CountRandomBars(101, 10, "Vertical"), 26u);
  EXPECT_EQ(effects::CountRandomBars(0, 0, "Vertical"), 0u);
  effects::SetRandomBarsSeed(7);
  std::vector<effects::BarRecord> bars;
  ASSERT_EQ(effects::MakeRandomBars(5, 6, 30, 101, "Horizontal", bars), 26u);
  std::set<int32_t> tops;
  for (const auto& b : bars) {
    EXPECT_EQ(b.left, 5);
    EXPECT_EQ(b.right, 35);
    EXPECT_EQ(b.bottom - b.top, 4);
    tops.insert(b.top);
  }
  EXPECT_EQ(tops.size(), 26u);
  EXPECT_EQ(*tops.rbegin(), 6 + 100);  // the last bar reaches 3 pixels past the box
  effects::SetRandomBarsSeed(-1);
}

TEST(SplitPlusBars, RandomBarsShowsPTimesCOverKBars) {
  DisplayOn display;
  effects::SetRandomBarsSeed(3);
  GeneratorRun run;
  run.a.direction = "Horizontal";  // height 60: b = 4, 15 bars
  effects::WriteEffectRandomBars(run.a);
  effects::SetRandomBarsSeed(-1);
  for (uint16_t f = 0; f < 11; ++f) {
    const std::string clip = ClipLine(run, f);
    const size_t squares = std::count(clip.begin(), clip.end(), 's');  // "squ" once each
    EXPECT_EQ(squares, f * 15u / 11u) << f << ": " << clip;
  }
  EXPECT_EQ(run.Tags(0),
            (Tags{"Remove 1", "Shape 500", "Mask 500 1 2"}));  // an empty mask hides it
  EXPECT_EQ(run.Tags(11), (Tags{"Remove 1"}));
  GeneratorRun exit;
  exit.a.buildType = 5;
  exit.a.rotation = 30;
  effects::WriteEffectRandomBars(exit.a);
  EXPECT_EQ(exit.Tags(11), (Tags{"Remove 1", "Move 2 -100,-60"}));  // unturned at the park
  GeneratorRun zero;
  zero.a.width = zero.a.height = 0;
  effects::WriteEffectRandomBars(zero.a);
  EXPECT_EQ(zero.Tags(5), (Tags{"Remove 1", "Shape 505", "Mask 505 1 2"}));
}

TEST(SplitPlusBars, ByLetterGlyphMasksAndEndFragment) {
  GeneratorRun run;
  run.a.direction = "HorizontalOut";
  run.a.duration = 0.25;  // N = 3
  run.Glyphs({{0, 0, 10, 20}, {12, 0, 20, 20}}, 1);
  effects::WriteEffectSplit(run.a);
  // Delta = 0.3: glyph 1's steps land in trunc(1.3) = 1 and trunc(2.3) = 2.
  EXPECT_EQ(run.Tags(0), (Tags{"Remove 2", "Place 2 -100,-60", "Place 4 -100,-60"}));
  EXPECT_EQ(run.Tags(1), (Tags{"Move 2 100,50", "Remove 1", "Shape 500", "Mask 500 1 2",
                               "Move 4 100,50", "Remove 3", "Shape 501", "Mask 501 3 4"}));
  EXPECT_EQ(run.Tags(2), (Tags{"Remove 1", "Move 2 100,50", "Remove 3", "Move 4 100,50"}));
  EXPECT_EQ(run.End(), (Tags{"Remove 2", "Remove 4", "Place 2 100,50"}));
}

TEST(WedgeWipe, WorkedMasksAndSequences) {
  DisplayOn display;
  {  // Wipe "Right" entrance, 100 x 50, N = 11: frame 5 shows (50, 0)-(100, 50).
    GeneratorRun run;
    run.a.height = 50;
    run.a.duration = 11.0 / 12;
    run.a.direction = "Right";
    effects::WriteEffectWipe(run.a);
    EXPECT_EQ(ClipLine(run, 5), "<clip id=\"505\">squ,50,0,100,50</clip>");
    EXPECT_EQ(run.Tags(0), (Tags{"Remove 1", "Shape 500", "Mask 500 1 2"}));
    EXPECT_EQ(run.Tags(10), (Tags{"Remove 1", "Move 2 100,50"}));
    EXPECT_EQ(run.counter, 510);  // N - 1 ids
  }
  {  // Wedge entrance of a square: frame 0 an empty triangle, frame 6 the five-point polygon.
    GeneratorRun run;
    run.a.width = run.a.height = 100;
    effects::WriteEffectWedge(run.a);
    EXPECT_EQ(ClipLine(run, 0), "<clip id=\"500\">pnt,50,50,50,0,50,0</clip>");
    const std::string six = ClipLine(run, 6);
    EXPECT_EQ(six.rfind("<clip id=\"506\">pnt,50,50,100,", 0), 0u) << six;
    EXPECT_NE(six.find(",100,0,0,0,"), std::string::npos) << six;
    EXPECT_EQ(run.Tags(11), (Tags{"Remove 1", "Move 2 100,50"}));
  }
  {  // Wedge exit at t = pi/2 of a square (N = 3, step 1): the lower half.
    GeneratorRun run;
    run.a.width = run.a.height = 100;
    run.a.buildType = 5;
    run.a.duration = 0.25;
    effects::WriteEffectWedge(run.a);
    EXPECT_EQ(ClipLine(run, 1), "<clip id=\"501\">pnt,50,50,100,50,100,100,0,100,0,50</clip>");
  }
  {  // One frame: the final state only, no division.
    GeneratorRun run;
    run.a.duration = 0.1;
    effects::WriteEffectWipe(run.a);
    EXPECT_EQ(run.Tags(0), (Tags{"Move 2 100,50"}));
    GeneratorRun glyphs;
    glyphs.a.duration = 0.1;
    glyphs.Glyphs({{0, 0, 10, 20}}, 1);
    effects::WriteEffectWipe(glyphs.a);
    EXPECT_EQ(glyphs.Tags(0),
              (Tags{"Remove 2", "Place 2 100,50", "Remove 1", "Shape 500", "Mask 500 1 2"}));
  }
}

// One frame by letter: no step removes the frame-0 glyph masks, so the end fragment does, or
// the first would clip the whole text put back at the depth above it.
TEST(WedgeWipe, OneFrameGlyphMasksEndRemoved) {
  GeneratorRun glyphs;
  glyphs.a.duration = 0.1;
  glyphs.Glyphs({{0, 0, 10, 20}, {12, 0, 20, 20}}, 1);
  effects::WriteEffectWipe(glyphs.a);
  EXPECT_EQ(glyphs.Tags(0),
            (Tags{"Remove 2", "Place 2 100,50", "Remove 1", "Shape 500", "Mask 500 1 2",
                  "Place 4 100,50", "Remove 3", "Shape 501", "Mask 501 3 4"}));
  EXPECT_EQ(glyphs.End(), (Tags{"Remove 2", "Remove 4", "Place 2 100,50", "Remove 1", "Remove 3"}));
}

TEST(WheelSweep, SpokePolygonsAndExitMirrors) {
  std::vector<ClipPoint> pts;
  uint16_t count = 0, polygons = 0;
  const auto flat = [&] {
    std::string out;
    for (const ClipPoint& p : pts) out += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
    return out;
  };
  // One spoke, n = 13, box 100 x 60 at (0, 0): step 3 reaches 3 o'clock, step 6 6 o'clock.
  transitions::GetWheelSweepPolygon(pts, 3, 13, 0, 0, 100, 60, &count, &polygons);
  EXPECT_EQ(flat(), "50,30 50,0 100,0 100,30 -1,-1 ");
  EXPECT_EQ(count, 5);
  EXPECT_EQ(polygons, 1);
  transitions::GetWheelSweepPolygon(pts, 6, 13, 0, 0, 100, 60, &count, &polygons);
  EXPECT_EQ(flat(), "50,30 50,0 100,0 100,60 50,60 -1,-1 ");
  // Step 0 (and a step below it) is the hand at 12 o'clock, no area; an offset box moves every
  // point but the separator.
  for (int32_t i : {0, -4}) {
    transitions::GetWheelSweepPolygon(pts, i, 13, 0, 0, 100, 60, &count, &polygons);
    EXPECT_EQ(flat(), "50,30 50,0 50,0 -1,-1 ") << i;
  }
  transitions::GetWheelSweepPolygon(pts, 3, 13, 10, 20, 100, 60, &count, &polygons);
  EXPECT_EQ(flat(), "60,50 60,20 110,20 110,50 -1,-1 ");
  // The exit at i = 3 mirrors the entrance of step 9 (12 o'clock clockwise to 9 o'clock): the
  // part from 3 o'clock on to 12 o'clock.
  transitions::GetWheelUnsweptPolygon(pts, 3, 13, 0, 0, 100, 60, &count, &polygons);
  EXPECT_EQ(flat(), "50,30 50,0 0,0 0,60 100,60 100,30 -1,-1 ");
  // Two spokes at a quarter turn: 12 to 3 and 6 to 9 o'clock.
  transitions::GetWheelSweepPolygons2(pts, 6, 13, 0, 0, 100, 60, &count, &polygons);
  EXPECT_EQ(flat(), "50,30 50,0 100,0 100,30 -1,-1 50,30 50,60 0,60 0,30 -1,-1 ");
  EXPECT_EQ(polygons, 2);
  EXPECT_EQ(count, 10);
  // Total: the last step and n <= 1 give the whole box, never a fold back to 12 o'clock.
  for (int32_t n : {0, 1, 13}) {
    transitions::GetWheelSweepPolygons4(pts, 12, n, 10, 20, 100, 60, &count, &polygons);
    EXPECT_EQ(flat(), "10,20 110,20 110,80 10,80 -1,-1 ") << n;
  }
}

TEST(WheelSweep, WheelFramesAndUnknownSubtype) {
  GeneratorRun run;
  run.a.subType = "Spokes3";
  effects::WriteEffectWheel(run.a);
  EXPECT_EQ(run.Tags(0), (Tags{"Move 2 -100,-60"}));
  EXPECT_EQ(run.Tags(1), (Tags{"Move 2 100,50", "Remove 1", "Shape 500", "Mask 500 1 2"}));
  EXPECT_EQ(run.Tags(11), (Tags{"Remove 1", "Move 2 100,50"}));
  EXPECT_EQ(run.counter, 510);  // masks in frames 1 to 10
  GeneratorRun unknown;
  unknown.a.subType = "Spokes5";
  effects::WriteEffectWheel(unknown.a);
  EXPECT_EQ(unknown.Tags(5), Tags{});
  EXPECT_EQ(unknown.counter, 500);
  GeneratorRun one;
  one.a.subType = "Spokes1";
  one.a.duration = 0.1;
  effects::WriteEffectWheel(one.a);
  EXPECT_EQ(one.Tags(0).back(), "Move 2 100,50");
}

TEST(SplitPlusBars, CounterAtTheTopLeavesTheObjectUnmasked) {
  GeneratorRun run;
  run.counter = 65534;
  run.a.direction = "HorizontalIn";
  effects::WriteEffectSplit(run.a);
  EXPECT_EQ(run.Tags(1), (Tags{"Move 2 100,50", "Remove 1", "Shape 65534", "Mask 65534 1 2"}));
  EXPECT_EQ(run.Tags(2), (Tags{"Remove 1"}));
  EXPECT_EQ(run.counter, 65535);
}

}  // namespace
