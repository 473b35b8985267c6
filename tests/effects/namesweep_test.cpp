// Every effect name from Pinwheel to Zoom through the dispatcher (the harness): each plays its
// frames, its end fragment and its masks on a shape, entrances and exits alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/effects/effects_util.h"

namespace {

using effecttest::Frame;
using effecttest::HarnessRun;
using effecttest::RunHarness;
using Tags = std::vector<std::string>;

TEST(EffectNameSweep, SplitFixtureThroughTheDispatcher) {
  HarnessRun run;
  RunHarness(run, effecttest::Fixture("split_horizontal_in.txt"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.Tags(Frame(0)), (Tags{"Move 2 -100,-60"}));
  EXPECT_EQ(run.Tags(Frame(1)), (Tags{"Move 2 100,50", "Shape 100", "Mask 100 1 2"}));
  EXPECT_EQ(run.Tags(Frame(11)), (Tags{"Remove 1", "Move 2 100,50"}));
  EXPECT_NE(run.output.find("nextCharacterId 110"), std::string::npos) << run.output;
  EXPECT_NE(run.Bytes(Frame(5) + ".xml").find("squ,0,0,100,13;squ,0,47,100,60"),
            std::string::npos);
}

TEST(EffectNameSweep, EveryNameWritesItsFramesAndMasks) {
  struct Case {
    const char* name;
    const char* extra;  // direction, subtype or amount
    int masks;          // ids used by a one-second entrance (11 frames of steps)
  };
  const std::vector<Case> cases = {
      {"Pinwheel", "", 0},          {"Plus", "direction Out", 10},
      {"RandomBars", "direction Horizontal", 11},
      {"RiseUp", "", 0},            {"Sling", "", 0},
      {"Spin", "animationTo 90", 0}, {"Spinner", "", 0},
      {"Spiral", "", 0},            {"Split", "direction VerticalOut", 10},
      {"Stretch", "direction Left", 0}, {"Stretchy", "", 0},
      {"Strips", "direction UpLeft", 10}, {"Swish", "", 0},
      {"Swivel", "direction Vertical", 0}, {"Teeter", "", 0},
      {"ThinLine", "", 0},          {"Transparency", "animationTo 0.5", 0},
      {"Unfold", "", 0},            {"VerticalGrow", "", 0},
      {"Wave", "motionPath M 0 0 L 0.1 0.1 E", 0},
      {"Wedge", "", 11},            {"Wheel", "subType Spokes8", 10},
      {"Whip", "", 0},              {"Wipe", "direction Up", 11},
      {"Zip", "", 0},               {"Zoom", "direction InCenter", 0},
  };
  for (const Case& c : cases) {
    for (int build : {8, 5}) {
      HarnessRun run;
      RunHarness(run, std::string("record 0 characterId 7\nrecord 0 pieceCount 1\n"
                                  "record 0 x 100\nrecord 0 y 50\nrecord 0 width 100\n"
                                  "record 0 height 60\neffectName ") +
                          c.name + "\nbuildType " + std::to_string(build) + "\nduration 1\n" +
                          c.extra + "\n");
      ASSERT_EQ(run.exitCode, 0) << c.name;
      for (int f = 0; f < 12; ++f) EXPECT_TRUE(run.Has(Frame(f))) << c.name << " " << f;
      EXPECT_FALSE(run.Has(Frame(12))) << c.name;
      EXPECT_TRUE(run.Has("ANIM0000.END")) << c.name;
      EXPECT_NE(run.output.find("nextCharacterId " + std::to_string(100 + c.masks)),
                std::string::npos)
          << c.name << ": " << run.output;
    }
  }
}

}  // namespace
