// Every effect name from Pinwheel to Zoom through the dispatcher (the harness): each plays its
// frames, its end fragment and its masks on a shape, entrances and exits alike.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>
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
  EXPECT_EQ(run.Tags(Frame(1)), (Tags{"Move 2 100,50", "Remove 1", "Shape 100", "Mask 100 1 2"}));
  EXPECT_EQ(run.Tags(Frame(11)), (Tags{"Remove 1", "Move 2 100,50"}));
  EXPECT_NE(run.output.find("nextCharacterId 110"), std::string::npos) << run.output;
  EXPECT_NE(run.Bytes(Frame(5) + ".xml").find("squ,0,0,100,13;squ,0,47,100,60"),
            std::string::npos);
}

// The object's state as a move at depth 2 leaves it ("Move 2 x,y s sx,sy r r0,r1 a alpha"): a
// position brings a whole new matrix (no scale or rotation terms: none), a colour transform left
// out stays as it was.
struct ObjectState {
  int x = 100, y = 50;
  int scaleX = 65536, scaleY = 65536, rotate0 = 0, rotate1 = 0, alpha = 256;

  void Apply(const std::string& tag) {
    std::istringstream in(tag);
    std::string word;
    in >> word >> word;  // "Move 2"
    bool first = true;
    while (in >> word) {
      if (first && !std::isalpha(static_cast<unsigned char>(word[0]))) {
        scaleX = scaleY = 65536;
        rotate0 = rotate1 = 0;
      }
      first = false;
      if (word[0] == 's') {
        std::sscanf(word.c_str(), "s%d,%d", &scaleX, &scaleY);
      } else if (word[0] == 'r') {
        std::sscanf(word.c_str(), "r%d,%d", &rotate0, &rotate1);
      } else if (word[0] == 'a') {
        alpha = std::stoi(word.substr(1));
      } else if (word[0] != 'm') {
        std::sscanf(word.c_str(), "%d,%d", &x, &y);
      }
    }
  }
  // Nothing of it shows on the slide: no size, no opacity, or its box (100 x 60) wholly left of
  // or above it.
  bool Hidden() const {
    return scaleX == 0 || scaleY == 0 || alpha == 0 || x + 100.0 * scaleX / 65536 <= 0 ||
           y + 60.0 * scaleY / 65536 <= 0;
  }
  bool AtRest() const {
    return x == 100 && y == 50 && scaleX == 65536 && scaleY == 65536 && rotate0 == 0 &&
           rotate1 == 0 && alpha >= 255;
  }
  bool operator==(const ObjectState&) const = default;
};

TEST(EffectNameSweep, EveryNameWritesItsFramesAndMasks) {
  // How the object ends: an entrance in place and an exit gone; an emphasis as it began, or
  // turned a quarter.
  enum class Ends { InOrOut, AsBegun, QuarterTurn };
  struct Case {
    const char* name;
    const char* extra;  // direction, subtype or amount
    int masks;          // ids used by a one-second entrance (11 frames of steps)
    Ends ends = Ends::InOrOut;
  };
  const std::vector<Case> cases = {
      {"Pinwheel", "", 0},
      {"Plus", "direction Out", 10},
      {"RandomBars", "direction Horizontal", 11},
      {"RiseUp", "", 0},
      {"Sling", "", 0},
      {"Spin", "animationTo 90", 0, Ends::QuarterTurn},
      {"Spinner", "", 0},
      {"Spiral", "", 0},
      {"Split", "direction VerticalOut", 10},
      {"Stretch", "direction Left", 0},
      {"Stretchy", "", 0},
      {"Strips", "direction UpLeft", 10},
      {"Swish", "", 0},
      {"Swivel", "direction Vertical", 0},
      {"Teeter", "", 0, Ends::AsBegun},
      {"ThinLine", "", 0},
      {"Transparency", "animationTo 0.5", 0, Ends::AsBegun},
      {"Unfold", "", 0},
      {"VerticalGrow", "", 0, Ends::AsBegun},
      {"Wave", "motionPath M 0 0 L 0.1 0.1 E", 0, Ends::AsBegun},
      {"Wedge", "", 11},
      {"Wheel", "subType Spokes8", 10},
      {"Whip", "", 0},
      {"Wipe", "direction Up", 11},
      {"Zip", "", 0},
      {"Zoom", "direction InCenter", 0},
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

      // What the frames hold: only the object (depth 2) and its mask (depth 1, clipping it, of a
      // shape the same frame defines first); the object moved in frame 0 or masked there, and
      // changing on the way; no mask left after the last frame; the end as the name ends.
      const std::string what = std::string(c.name) + (build == 8 ? " entrance" : " exit");
      ObjectState state, first, last;
      bool masked = false, maskedAtStart = false, changed = false;
      std::set<int> shapes, maskIds;
      for (int f = 0; f < 12; ++f) {
        std::set<int> defined;
        const ObjectState before = state;
        for (const std::string& tag : run.Tags(Frame(f))) {
          int id = 0, depth = 0, clip = 0;
          if (std::sscanf(tag.c_str(), "Shape %d", &id) == 1) {
            defined.insert(id);
          } else if (std::sscanf(tag.c_str(), "Mask %d %d %d", &id, &depth, &clip) == 3) {
            EXPECT_TRUE(defined.count(id)) << what << " frame " << f << ": mask " << id;
            EXPECT_EQ(depth, 1) << what << " frame " << f;
            EXPECT_EQ(clip, 2) << what << " frame " << f;
            masked = true;
            maskIds.insert(id);
          } else if (tag == "Remove 1") {
            masked = false;
          } else if (tag.starts_with("Move 2")) {
            state.Apply(tag);
          } else {
            ADD_FAILURE() << what << " frame " << f << ": " << tag;
          }
        }
        if (f == 0) {
          first = state;
          maskedAtStart = masked;
        }
        if (f > 0 && f < 11) changed |= !(state == before) || !defined.empty();
        last = state;
      }
      EXPECT_FALSE(masked) << what << ": a mask stays after the last frame";
      EXPECT_EQ(static_cast<int>(maskIds.size()), c.masks) << what;
      EXPECT_TRUE(changed) << what << ": nothing moves between the first and the last frame";
      EXPECT_TRUE(run.Tags("ANIM0000.END").empty()) << what;
      switch (c.ends) {
        case Ends::InOrOut:
          if (build == 8) {
            EXPECT_TRUE(first.Hidden() || maskedAtStart) << what << ": shown before it enters";
            EXPECT_TRUE(last.AtRest()) << what << ": ends at " << last.x << "," << last.y;
          } else {
            EXPECT_TRUE(first.AtRest()) << what << ": starts at " << first.x << "," << first.y;
            EXPECT_TRUE(last.Hidden()) << what << ": still shows at " << last.x << "," << last.y;
          }
          break;
        case Ends::AsBegun:
          EXPECT_TRUE(last == first) << what;
          break;
        case Ends::QuarterTurn:
          EXPECT_EQ(last.rotate0, 65536) << what;
          EXPECT_EQ(last.rotate1, -65536) << what;
          break;
      }
    }
  }
}

}  // namespace
