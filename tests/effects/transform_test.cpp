// Effects that transform the object in place: Pinwheel, RiseUp, Sling, Spin, Shimmer, Zoom, Whip
// and Zip through their worked values, and Strips' staircase offsets.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/effects/generators.h"
#include "tests/effects/generator_util.h"

namespace {

using effecttest::DisplayOn;
using effecttest::GeneratorRun;
using Tags = std::vector<std::string>;

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines) {
    if (l == line) return true;
  }
  return false;
}

TEST(PinwheelRiseUpSling, WorkedFrames) {
  DisplayOn display;
  {  // Pinwheel entrance, N = 12: two turns and nothing at frame 0, at rest at frame 11.
    GeneratorRun run;
    effects::WriteEffectPinwheel(run.a);
    EXPECT_TRUE(HasLine(run.Lines(0), "<po>2,,150,80,0.00,0.00,720,0</po>"))
        << run.Lines(0).front();
    EXPECT_TRUE(HasLine(run.Lines(11), "<po>2,,100,50,1.00,1.00,0,255</po>"));
    EXPECT_EQ(run.End(), Tags{});
  }
  {  // RiseUp entrance, N = 10, slide height 600, y = 100: 700, the top line 60 at 8, 100.
    GeneratorRun run;
    run.a.slideHeight = 600;
    run.a.y = 100;
    run.a.duration = 10.0 / 12;
    effects::WriteEffectRiseUp(run.a);
    EXPECT_EQ(run.Tags(0), (Tags{"Move 2 100,700 s65536,65536 r0,0 a0"}));
    EXPECT_EQ(run.Tags(8), (Tags{"Move 2 100,60 s65536,65536 r0,0 a226"}));
    EXPECT_EQ(run.Tags(9), (Tags{"Move 2 100,100 s65536,65536 r0,0 a255"}));
  }
  {  // Sling entrance, 200 x 100 on 800: frame 3 at X = 225 before the pivot offsets (149, -50).
    GeneratorRun run;
    run.a.width = 200;
    run.a.height = 100;
    run.a.slideWidth = 800;
    run.a.duration = 21.0 / 12;
    effects::WriteEffectSling(run.a);
    EXPECT_EQ(run.Tags(3).front().rfind("Move 2 374,0 ", 0), 0u) << run.Tags(3).front();
    EXPECT_EQ(run.Tags(0).front().rfind("Move 2 -51,-150 ", 0), 0u) << run.Tags(0).front();
    EXPECT_TRUE(HasLine(run.Lines(20), "<po>2,,100,50,1.00,1.00,0,255</po>"));
  }
}

TEST(SpinShimmer, WorkedFramesAndTwoLinesAPlacement) {
  DisplayOn display;
  {  // Spin by 360 of a 100 x 50 object, N = 13: frame 3 turned 90 at (x + 74, y - 25).
    GeneratorRun run;
    run.a.height = 50;
    run.a.animationTo = 360;
    run.a.duration = 13.0 / 12;
    effects::WriteEffectSpin(run.a);
    EXPECT_EQ(run.Lines(3), (Tags{"<po>2,,174,25,0.00,0.00</po>", "<po>2,,174,25,1.00,1.00,90</po>"}));
    EXPECT_TRUE(HasLine(run.Lines(12), "<po>2,,100,50,1.00,1.00,360</po>"));
  }
  {  // Spin from 30 by -30: the angles go from 30 to 0 degrees.
    GeneratorRun run;
    run.a.rotation = 30;
    run.a.animationTo = -30;
    effects::WriteEffectSpin(run.a);
    EXPECT_EQ(run.Lines(0).back().substr(run.Lines(0).back().rfind(',')), ",30</po>");
    EXPECT_EQ(run.Lines(11).back().substr(run.Lines(11).back().rfind(',')), ",0</po>");
  }
  {  // Shimmer, N = 13: frame 6 at scale 0.8 tilted -15 (printed 65521), frame 12 at rest.
    GeneratorRun run;
    run.a.duration = 13.0 / 12;
    effects::WriteEffectShimmer(run.a);
    const auto six = run.Lines(6);
    ASSERT_EQ(six.size(), 2u);
    EXPECT_NE(six[1].find(",0.80,0.80,65521</po>"), std::string::npos) << six[1];
    EXPECT_TRUE(HasLine(run.Lines(12), "<po>2,,100,50,1.00,1.00,0</po>"));
  }
}

TEST(ZoomWhipZip, WorkedFrames) {
  {  // Zoom "In" entrance, 100 x 60 at (200, 100): from the centre at scale 0, then 1/11.
    GeneratorRun run;
    run.a.x = 200;
    run.a.y = 100;
    run.a.direction = "In";
    effects::WriteEffectZoom(run.a);
    EXPECT_EQ(run.Tags(0), (Tags{"Move 2 250,130 s0,0 r0,0"}));
    EXPECT_EQ(run.Tags(1).front().rfind("Move 2 246,128 s5957,5957", 0), 0u) << run.Tags(1).front();
    EXPECT_EQ(run.Tags(11), (Tags{"Move 2 200,100"}));
  }
  {  // Zoom "OutSlightly" exit: scale 0.6 toward (x + w/5, y + h/5), parked in frame K.
    GeneratorRun run;
    run.a.buildType = 5;
    run.a.direction = "OutSlightly";
    effects::WriteEffectZoom(run.a);
    EXPECT_EQ(run.Tags(10).front().rfind("Move 2 118,60 s41704,41704", 0), 0u) << run.Tags(10).front();
    EXPECT_EQ(run.Tags(11), (Tags{"Move 2 -100,-60"}));
  }
  {  // Whip entrance, N = 11: frame 4 whole at x + q, frame 10 in place.
    GeneratorRun run;
    run.a.duration = 11.0 / 12;
    effects::WriteEffectWhip(run.a);
    EXPECT_EQ(run.Tags(4), (Tags{"Move 2 172,50 s65536,65536 r0,0 a255"}));
    EXPECT_EQ(run.Tags(10), (Tags{"Move 2 100,50 s65536,65536 r0,0 a255"}));
  }
  {  // Zip exit ends parked, unscaled, transparent.
    GeneratorRun run;
    run.a.buildType = 5;
    effects::WriteEffectZip(run.a);
    EXPECT_EQ(run.Tags(11), (Tags{"Move 2 -100,-60 s65536,65536 r0,0 a0"}));
  }
}

TEST(StripsOffsets, DownRightEntranceAndIds) {
  DisplayOn display;
  GeneratorRun run;
  run.a.width = 300;
  run.a.direction = "DownRight";
  run.a.height = 100;
  effects::WriteEffectStrips(run.a);
  const std::vector<int32_t> offsets = {36, 72, 109, 145, 181, 218, 254, 290, 327, 363};
  for (uint16_t k = 1; k <= 10; ++k) {
    std::string clip;
    for (const auto& l : run.Lines(k)) {
      if (l.rfind("<clip", 0) == 0) clip = l;
    }
    const std::string start =
        "<clip id=\"" + std::to_string(499 + k) + "\">pnt," + std::to_string(offsets[k - 1]) + ",0,";
    EXPECT_EQ(clip.rfind(start, 0), 0u) << clip;
  }
  EXPECT_EQ(run.Tags(11), (Tags{"Remove 1", "Move 2 100,50"}));
  EXPECT_EQ(run.counter, 510);
  GeneratorRun unknown;
  unknown.a.direction = "Across";
  effects::WriteEffectStrips(unknown.a);
  EXPECT_EQ(unknown.counter, 500);
}

// Every generator of these families: one frame shows the end state without dividing by zero,
// and zero-size boxes (whole, and a glyph box turned inside out) write without faults.
TEST(TransformEdges, OneFrameAndZeroSizes) {
  using G = int32_t (*)(const effects::EffectGeneratorArgs&);
  const std::vector<std::pair<const char*, G>> all = {
      {"Pinwheel", effects::WriteEffectPinwheel}, {"RiseUp", effects::WriteEffectRiseUp},
      {"Sling", effects::WriteEffectSling},       {"Spin", effects::WriteEffectSpin},
      {"Shimmer", effects::WriteEffectShimmer},   {"Zoom", effects::WriteEffectZoom},
      {"Whip", effects::WriteEffectWhip},         {"Zip", effects::WriteEffectZip},
      {"Strips", effects::WriteEffectStrips},     {"Split", effects::WriteEffectSplit},
      {"Plus", effects::WriteEffectPlus},         {"RandomBars", effects::WriteEffectRandomBars},
      {"Wedge", effects::WriteEffectWedge},       {"Wipe", effects::WriteEffectWipe},
      {"Wheel", effects::WriteEffectWheel},       {"Spinner", effects::WriteEffectSpinner},
      {"Spiral", effects::WriteEffectSpiral},     {"Swivel", effects::WriteEffectSwivel},
      {"Stretch", effects::WriteEffectStretch},   {"Stretchy", effects::WriteEffectStretchy},
      {"ThinLine", effects::WriteEffectThinLine}, {"Unfold", effects::WriteEffectUnfold},
      {"Swish", effects::WriteEffectSwish},       {"Teeter", effects::WriteEffectTeeter},
      {"VerticalGrow", effects::WriteEffectVerticalGrow},
      {"Transparency", effects::WriteEffectTransparency},
      {"Wave", effects::WriteEffectWave},
  };
  const std::set<std::string> emphasis = {"Spin",         "Shimmer",      "Teeter",
                                          "VerticalGrow", "Transparency", "Wave"};
  for (const auto& [name, generator] : all) {
    for (int32_t build : {8, 5}) {
      GeneratorRun one;
      one.a.duration = 0.1;
      one.a.buildType = build;
      generator(one.a);
      EXPECT_TRUE(one.Has(0)) << name;
      EXPECT_FALSE(one.Has(1)) << name;
      if (std::string(name) == "Transparency") continue;  // its single frame is 2 for 0 s only
      GeneratorRun zero;
      zero.a.width = zero.a.height = 0;
      zero.a.direction = "DownLeft";
      zero.a.buildType = build;
      zero.Glyphs({{5, 5, 0, 0}, {0, 0, 0, 0}}, 1);
      generator(zero.a);
      const bool inPlace = emphasis.count(name) != 0;
      const std::string parked = std::string(name) == "Stretchy" ? "Place 2 0,50" : "Place 2 0,0";
      const Tags end = zero.End();
      const bool held = std::string(name) == "Stretch";  // no rule for "DownLeft": held whole
      const bool alphaAfter = std::string(name) == "Transparency" ||
                              (std::string(name) == "Stretchy" && build != 8);
      ASSERT_EQ(end.size(), held ? 0u : 3u + alphaAfter) << name;
      if (!held) {
        EXPECT_EQ(end[2], build == 8 || inPlace ? "Place 2 100,50" : parked) << name;
      }
    }
  }
}

}  // namespace
