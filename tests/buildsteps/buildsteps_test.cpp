// Build steps: click waits, timed waits and squeezed steps, step frames with their fragments,
// the background restored, the slide time, the final click wait and the last-state frame.
#include "engine/slides/buildsteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/assembly/as3sections.h"
#include "engine/core/engine.h"
#include "engine/driver/entry.h"
#include "tests/buildsteps/steps_util.h"

namespace driver {
namespace {

using steps_test::AllLabels;
using steps_test::CloseAndRead;
using steps_test::Codes;
using steps_test::Frame;
using swftest::FrameLabels;
using swftest::FrameOfLabel;
using swftest::FramePlacements;
using swftest::HasStop;
using steps_test::MarkEntryFragments;
using steps_test::OpenConversion;
using steps_test::ReadAll;
using steps_test::Root;

using Strings = std::vector<std::string>;

// Fixture for the tests that open a conversion. The tests of the pure functions EvenClickTimes and
// TruncateToInt32 need no conversion and use plain TEST.
class BuildSteps : public entry_test::SettingsGuard {};

// A conversion of slide 1 whose background (record 0, id 10) is also the buttons' face.
std::unique_ptr<Conversion> Open(const Root& root, const Strings& header, uint32_t division = 0) {
  // The background record and the button face get the same id, so a placement of character 10 in
  // the output can be checked as the background. The test of a slide without a background calls
  // OpenConversion directly, which leaves both at 0.
  auto c = OpenConversion(root, header, division);
  c->slides.tables.objects[0].characterId = 10;
  c->slides.backgroundFace = 10;
  return c;
}

// The flag is set apart from the value because 0 seconds is a valid given time: it still ends the
// slide without a final click wait, while a slide with no given time stops for the click.
void SetSlideTime(Conversion& c, double seconds) {
  c.slides.settings.slideTime = seconds;
  c.slides.settings.timeGiven = 1;
}

// Only steps whose second field is set count as clicks. With n clicks the time is cut into n + 1
// equal parts and each click falls on a boundary: 9 s with two clicks gives 9 / 3 = 3, so 3 and 6;
// 10 s with one click gives 5. Without clicks the list stays empty.
TEST(EvenClickTimes, ClickStepsShareTheSlideTime) {
  const std::vector<BuildStep> twoClicks = {{0, 0, 13}, {0, 1, 1}, {0, 1, 1}};
  EXPECT_EQ(EvenClickTimes(twoClicks, 9.0), (std::vector<double>{3.0, 6.0}));
  const std::vector<BuildStep> oneClick = {{0, 1, 1}};
  EXPECT_EQ(EvenClickTimes(oneClick, 10.0), (std::vector<double>{5.0}));
  const std::vector<BuildStep> noClick = {{0, 0, 5}};
  EXPECT_TRUE(EvenClickTimes(noClick, 10.0).empty());
}

TEST(TruncateToInt32, TowardZeroAndTheIndefiniteValueOutsideTheRange) {
  EXPECT_EQ(TruncateToInt32(2.99), 2);
  EXPECT_EQ(TruncateToInt32(-2.99), -2);
  // The range applies to the truncated value: 2147483647.5 drops its fraction and still fits,
  // while 2147483648.0 is the first whole number past the top. Large values and NaN give INT32_MIN
  // as well.
  EXPECT_EQ(TruncateToInt32(2147483647.5), 2147483647);
  EXPECT_EQ(TruncateToInt32(2147483648.0), INT32_MIN);
  EXPECT_EQ(TruncateToInt32(1e300), INT32_MIN);
  EXPECT_EQ(TruncateToInt32(std::numeric_limits<double>::quiet_NaN()), INT32_MIN);
}

// Runs a single click step of no frames with the background button on and off. The stop labels
// continue from the preset count of 4: S5 belongs to the step's click and S6 to the final wait,
// hence the count of 6 in both runs.
TEST_F(BuildSteps, ClickWaitWithAndWithoutTheBackgroundButton) {
  for (const uint32_t disable : {0u, 1u}) {
    Root root;
    auto c = Open(root, {"EXTRACONV:2", "DISABLEBACKGROUNDCLICK:" + std::to_string(disable)});
    c->slides.steps = {{0, 1, 1}};
    c->slides.stopCount = 4;
    // Read before writing, since the button takes the next free character id and its instance name
    // is built from that id.
    const uint16_t button = c->movies.main.nextCharacterId;
    WriteBuildSteps(*c);
    EXPECT_EQ(c->slides.stopCount, 6u);
    // The listing is closed before it is read back, so that its buffered lines are in the file.
    c->header.listing.Close();
    const auto frames = CloseAndRead(*c);
    const std::string listing = ReadAll(root / "out.lst");
    // Listing numbers start at 1 while the frames vector starts at 0, so listed(2) asks about
    // frames[1].
    auto listed = [&](int frame) {
      return listing.find(swf::Format("frame%5d END", frame)) != std::string::npos;
    };

    if (disable == 0) {
      // The button frame, the bare stop frame, the labelled frame.
      ASSERT_EQ(frames.size(), 8u);
      EXPECT_EQ(Codes(frames[0]),
                (std::vector<uint16_t>{swftest::kTagDefineButton, swftest::kTagRemoveObject2,
                                       swftest::kTagPlaceObject2, swftest::kTagDoAction}));
      const auto placed = FramePlacements(frames[0]);
      EXPECT_EQ(placed.at(0).depth, 2);
      EXPECT_EQ(placed.at(0).characterId, button);
      EXPECT_EQ(placed.at(0).name, swf::Format("S%05u", button));
      EXPECT_TRUE(HasStop(frames[1]));
      // A step of length 1 has no frames of its own, so its label 1.1 and the following label 1.2
      // share one frame.
      EXPECT_EQ(FrameLabels(frames[2]), Strings{"S5"});
      // The step label with the button that skips to the next step, then the last state.
      EXPECT_EQ(FrameLabels(frames[3]), (Strings{"1.1", "1.2"}));
      const auto codes = Codes(frames[3]);
      EXPECT_EQ(std::count(codes.begin(), codes.end(), swftest::kTagDefineButton), 1);
      EXPECT_TRUE(HasStop(frames[4]));
      EXPECT_EQ(FrameLabels(frames[5]), Strings{"S6"});
      EXPECT_EQ(FrameLabels(frames[6]), Strings{"1.LAST"});
      for (int f : {1, 3, 4, 5, 6, 7}) EXPECT_TRUE(listed(f)) << f;
      EXPECT_FALSE(listed(2));  // the bare stop frame
    } else {
      // Without the button its frame drops out, giving seven frames instead of eight. Here the
      // stop frames are listed too, so the numbers 1 to 6 have no gap.
      ASSERT_EQ(frames.size(), 7u);
      EXPECT_TRUE(HasStop(frames[0]));
      EXPECT_EQ(FrameLabels(frames[1]), Strings{"S5"});
      EXPECT_EQ(FrameLabels(frames[2]), (Strings{"1.1", "1.2"}));
      EXPECT_TRUE(HasStop(frames[3]));
      EXPECT_EQ(FrameLabels(frames[4]), Strings{"S6"});
      EXPECT_EQ(FrameLabels(frames[5]), Strings{"1.LAST"});
      for (int f = 1; f <= 6; ++f) EXPECT_TRUE(listed(f)) << f;
      for (const Frame& f : frames) {
        const auto codes = Codes(f);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), swftest::kTagDefineButton), 0);
      }
    }
    // After the steps the background is back at depth 2.
    const int last = FrameOfLabel(frames, "1.2");
    // The last placement in the frame is the one checked, because a frame may place other things
    // before the background.
    const auto placed = FramePlacements(frames.at(last));
    ASSERT_FALSE(placed.empty());
    EXPECT_EQ(placed.back().depth, 2);
    EXPECT_EQ(placed.back().characterId, 10);
  }
}

TEST_F(BuildSteps, SlideWithoutBackgroundGetsNoButtonOfAMissingCharacter) {
  Root root;
  auto c = OpenConversion(root, {});  // no BACKGROUND line: record 0 and the face stay 0
  c->slides.steps = {{0, 1, 1}};
  WriteBuildSteps(*c);
  const auto frames = CloseAndRead(*c);
  ASSERT_GE(frames.size(), 2u);
  for (const Frame& f : frames) {
    const auto codes = Codes(f);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), swftest::kTagDefineButton), 0);
    for (const auto& placed : FramePlacements(f)) EXPECT_NE(placed.characterId, 0);
  }
  // The click waits stay.
  EXPECT_EQ(c->slides.stopCount, 2u);
}

// A step's third field is one more than its frame count, so 13 means 12 frames. With no click
// times preset, the 9 s are shared evenly between the two clicks. The stop count must stay at 3,
// as neither the clicks nor the slide's end stops the movie.
TEST_F(BuildSteps, TimedAdvanceReplacesClickWaitsWithBlankFrames) {
  Root root;
  auto c = Open(root, {"SLIDESHOWADVANCEMODE:2"});
  SetSlideTime(*c, 9);
  c->slides.steps = {{0, 0, 13}, {0, 1, 1}, {0, 1, 1}};
  c->slides.stopCount = 3;
  WriteBuildSteps(*c);
  EXPECT_EQ(c->slides.clickTimes, (std::vector<double>{3.0, 6.0}));
  EXPECT_EQ(c->slides.stopCount, 3u);
  const auto frames = CloseAndRead(*c);

  // Step 1 ends 1 s in (12 frames); its click at 3 s waits 24 blank frames, then the button
  // frame, and no stop.
  EXPECT_EQ(FrameOfLabel(frames, "1.1"), 0);
  for (int f = 12; f < 36; ++f) EXPECT_TRUE(frames.at(f).empty()) << f;
  EXPECT_EQ(Codes(frames.at(36)).front(), swftest::kTagDefineButton);
  EXPECT_EQ(FrameOfLabel(frames, "1.2"), 37);
  // The second click at 6 s: 36 blank frames from 3 s.
  EXPECT_EQ(FrameOfLabel(frames, "1.3"), 37 + 36 + 1);
  // 72 slide frames of 108, besides the first, the last-state and the last frame: 33 frames of
  // slide time, no final click wait.
  EXPECT_EQ(FrameOfLabel(frames, "1.4"), 74);
  // The 72 slide frames are 12 + 24 + 36. The two button frames, 36 and 73, shift the labels but
  // are not part of that sum, which is why 1.4 stands at 74 and not at 72.
  EXPECT_EQ(FrameOfLabel(frames, "1.LAST"), 74 + 33);
  // Stop frames are labelled S plus a number, so no label starting with S means that no click wait
  // was written.
  for (const std::string& label : AllLabels(frames)) EXPECT_NE(label[0], 'S') << label;
}

// One animation of 30 fragments meets a click time of 1 s, which is frame 12 at 12 frames per
// second. In mode 2 the step closes 11 frames: the first ten carry A0.1 to A0.10, and the last
// takes the remaining A0.11 to A0.29, 19 fragments, so none is lost. In mode 1 the click time has
// no effect and the 29 frames carry one fragment each.
TEST_F(BuildSteps, StepRunningPastTheNextClickTimeIsSqueezed) {
  const struct {
    uint32_t advanceMode;
    size_t stepFrames;          // frames the step closes
    size_t lastFrameFragments;  // fragments in its last frame
  } cases[] = {{2, 11, 19}, {1, 29, 1}};
  for (const auto& t : cases) {
    Root root;
    auto c = Open(root, {"SLIDESHOWADVANCEMODE:" + std::to_string(t.advanceMode),
                         "DISABLEBACKGROUNDCLICK:1"});
    c->slides.clickTimes = {1.0};  // read from the export: kept
    c->slides.steps = {{1, 0, 30}};
    c->slides.entries = {{30, 0, 200, 0, 0}};
    MarkEntryFragments(root.work(), 0, 30);
    WriteBuildSteps(*c);
    const auto frames = CloseAndRead(*c);
    ASSERT_EQ(FrameOfLabel(frames, "1.2"), static_cast<int>(t.stepFrames)) << t.advanceMode;
    for (size_t f = 0; f + 1 < t.stepFrames; ++f) {
      Strings expected = {"A0." + std::to_string(f + 1)};
      // The step label comes before the fragment in the step's first frame.
      if (f == 0) expected.insert(expected.begin(), "1.1");
      EXPECT_EQ(FrameLabels(frames[f]), expected) << f;
    }
    Strings last;
    // With 19 fragments in the last frame the run starts at 30 - 19 = 11; with one it is just
    // A0.29.
    for (size_t k = 30 - t.lastFrameFragments; k < 30; ++k)
      last.push_back("A0." + std::to_string(k));
    EXPECT_EQ(FrameLabels(frames[t.stepFrames - 1]), last);
  }
}

// At 12 frames per second after 30 step frames: the slide time less the step frames and the three
// frames the slide stands in besides them (first, last-state and last frame), at least one.
TEST_F(BuildSteps, SlideTimeFillsUpToItsFrames) {
  // Worked through: 5 s is 60 frames, less 30 and 3 leaves 27; 3 s is 36, leaving 3. 2.75 s is 33,
  // leaving 0, and shorter times go negative; all of these are raised to 1.
  const struct {
    double seconds;
    bool given;
    int fill;
  } cases[] = {{5, true, 27}, {3, true, 3}, {2.75, true, 1}, {2, true, 1}, {0, true, 1},
               {0.05, true, 1}};
  for (const auto& t : cases) {
    Root root;
    auto c = Open(root, {"DISABLEBACKGROUNDCLICK:1"});
    if (t.given) SetSlideTime(*c, t.seconds);
    c->slides.steps = {{0, 0, 31}};  // 30 step frames
    WriteBuildSteps(*c);
    const auto frames = CloseAndRead(*c);
    EXPECT_EQ(FrameOfLabel(frames, "1.2"), 30);
    EXPECT_EQ(FrameOfLabel(frames, "1.LAST") - FrameOfLabel(frames, "1.2"), t.fill) << t.seconds;
    EXPECT_EQ(FrameOfLabel(frames, "S1"), -1);  // a slide time ends the slide without a click
  }
}

TEST_F(BuildSteps, SlideWithoutAnimationsWaitsForTheClickAndMarksItsLastState) {
  Root root;
  auto c = Open(root, {});
  c->slides.stopCount = 2;
  WriteBuildSteps(*c);
  EXPECT_EQ(c->slides.stopCount, 3u);
  const auto frames = CloseAndRead(*c);
  ASSERT_EQ(frames.size(), 5u);
  EXPECT_TRUE(frames[0].empty());  // the slide-time frame
  EXPECT_TRUE(HasStop(frames[1]));
  EXPECT_EQ(FrameLabels(frames[2]), Strings{"S3"});
  EXPECT_EQ(FrameLabels(frames[3]), Strings{"1.LAST"});
  // Five frames are read back but both counters stand at 4: the frame after 1.LAST is in neither.
  EXPECT_EQ(c->movies.main.frameCounter, 4);
  EXPECT_EQ(c->movies.main.framesWritten, 4u);
}

// A step's first field says how many entries it takes, in order: the first step takes two, the
// second takes one. An entry's first field is its fragment count and its second delays it, so
// fragment k shows at step frame delay + k - 1; A1.2 lands at 1 + 2 - 1 = 2.
TEST_F(BuildSteps, StepFramesCarryTheFragmentsOfTheirAnimations) {
  Root root;
  auto c = Open(root, {"DISABLEBACKGROUNDCLICK:1"});
  c->slides.steps = {{2, 0, 4}, {1, 1, 2}};
  c->slides.entries = {{3, 0, 200, 0, 0}, {3, 1, 201, 0, 0}, {2, 0, 400, 0, 0}};
  MarkEntryFragments(root.work(), 0, 3);
  MarkEntryFragments(root.work(), 1, 3);
  MarkEntryFragments(root.work(), 2, 2);
  // Record 4 is the one highestShapeIndex names, so this also checks that the highest record
  // itself takes its final character id.
  c->slides.tables.objects[4].finalCharacterId = 77;
  c->slides.tables.highestShapeIndex = 4;
  WriteBuildSteps(*c);
  EXPECT_EQ(c->slides.tables.objects[4].characterId, 77);
  const auto frames = CloseAndRead(*c);
  // The order matters as well as the content. P0 and P1, for the first step's entries, come after
  // label 1.2 and before A2.1, so they follow the click wait. P2 and the E labels come only after
  // the last step's label 1.3.
  EXPECT_EQ(AllLabels(frames),
            (Strings{"1.1", "A0.1", "A0.2", "A1.1", "A1.2", "S1", "1.2", "P0", "P1", "A2.1", "1.3",
                     "P2", "E0", "E1", "E2", "S2", "1.LAST"}));
  EXPECT_EQ(FrameOfLabel(frames, "A0.2"), 1);
  EXPECT_EQ(FrameOfLabel(frames, "A1.1"), 1);
  EXPECT_EQ(FrameOfLabel(frames, "A1.2"), 2);
  EXPECT_TRUE(HasStop(frames.at(3)));
  EXPECT_EQ(FrameOfLabel(frames, "S1"), 4);
  EXPECT_EQ(FrameOfLabel(frames, "A2.1"), 5);
  EXPECT_EQ(FrameOfLabel(frames, "E2"), 6);
}

// With division on, the frames are counted in the slide movie and the main movie stays at 0. The
// given time of 0 leaves one slide-time frame and no click wait, so the last-state frame is
// frames[1].
TEST_F(BuildSteps, DividedOutputMarksTheSlideMovieLastAndPaused) {
  Root root;
  auto c = Open(root, {}, 1);
  SetSlideTime(*c, 0);
  WriteBuildSteps(*c);
  EXPECT_EQ(c->movies.main.frameCounter, 0);
  EXPECT_EQ(c->movies.slide.frameCounter, 2);
  const auto frames = CloseAndRead(*c, true);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(FrameLabels(frames[1]), (Strings{"1.LAST", "LAST"}));
  bool pause = false;
  for (const swftest::Tag& tag : frames[1]) {
    if (tag.code != swftest::kTagDoAction) continue;
    auto actions = swftest::DecodeDoAction(tag);
    ASSERT_TRUE(actions.ok());
    for (const auto& a : actions.value) {
      // Type 0 is a string in an ActionPush record, so only a pushed string "pause" counts, not
      // another value type.
      for (const auto& v : a.values) pause = pause || (v.type == 0 && v.text == "pause");
    }
  }
  EXPECT_TRUE(pause);
}

// During the final click wait the stop bar is up at 600 and the end bar is down at 640, lower by
// the bar height of 40. In the last-state frame both are down. Bars that were never placed must
// get no tags at all, since a move needs an object already at that depth.
TEST_F(BuildSteps, StatusBarsMoveOnlyWhenPlaced) {
  for (const bool placed : {true, false}) {
    Root root;
    auto c = Open(root, {"STATUSBAR:1", "STATUSBARHEIGHT:40"});
    c->slides.stopBarPlaced = placed;
    c->slides.endBarPlaced = placed;
    c->slides.stopBarScale = 2.0;
    c->slides.endBarScale = 1.5;
    WriteBuildSteps(*c);
    const auto frames = CloseAndRead(*c);
    ASSERT_EQ(frames.size(), 5u);
    const auto shown = FramePlacements(frames[1]);  // the final click wait
    const auto hidden = FramePlacements(frames[3]);
    if (!placed) {
      EXPECT_TRUE(shown.empty());
      EXPECT_TRUE(hidden.empty());
      continue;
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].move);
    EXPECT_EQ(shown[0].depth, 10003);
    // Positions are in twips, 20 to a pixel, so 600 becomes 12000. Scales are 16.16 fixed point:
    // 2.0 is 131072 and 1.5 is 98304.
    EXPECT_EQ(shown[0].matrix.translateY, 600 * 20);
    EXPECT_EQ(shown[0].matrix.scaleX, 2 * 65536);
    EXPECT_EQ(shown[1].depth, 10002);
    EXPECT_EQ(shown[1].matrix.translateY, 640 * 20);
    EXPECT_EQ(shown[1].matrix.scaleX, 65536 * 3 / 2);
    ASSERT_EQ(hidden.size(), 2u);
    EXPECT_EQ(hidden[0].matrix.translateY, 640 * 20);
    EXPECT_EQ(hidden[1].matrix.translateY, 640 * 20);
  }
}

TEST_F(BuildSteps, ActionScript3BackgroundButtonIsANamedSpriteWithFrameScripts) {
  Root root;
  auto c = Open(root, {"FLASHVERSION:1", "ASVERSION:1", "BACKGROUNDTRANSPARENT:1"});
  // The rest relies on the header having selected ActionScript 3, so the test ends here if it did
  // not.
  ASSERT_EQ(Settings().ScriptMode, 3);
  c->slides.steps = {{0, 1, 1}};
  const uint16_t sprite = c->movies.main.nextCharacterId;
  WriteBuildSteps(*c);
  const auto frames = CloseAndRead(*c);
  // Unlike the button frame in the click wait test there is no DoAction tag: the script goes to a
  // separate .AS file, which is read below.
  EXPECT_EQ(Codes(frames.at(0)),
            (std::vector<uint16_t>{swftest::kTagDefineSprite, swftest::kTagRemoveObject2,
                                   swftest::kTagPlaceObject2}));
  const std::string name = swf::Format("S%05u", sprite);
  EXPECT_EQ(FramePlacements(frames[0]).at(0).name, name);
  const std::string script = ReadAll(root.work() + "A00000.AS");  // the frame's arming
  EXPECT_NE(script.find(name + ".useHandCursor=false;\r\n"), std::string::npos) << script;
  EXPECT_NE(script.find(name + ".hitArea=BGHITAREA;\r\n"), std::string::npos) << script;
}

TEST_F(BuildSteps, VideoOutputRecordsWhereAnAnimationStartsItsMovieClip) {
  Root root;
  auto c = Open(root, {}, 1);
  c->player.avi = 1;
  c->movies.main.frameCounter = 7;
  c->slides.steps = {{1, 0, 3}};
  c->slides.entries = {{2, 0, 200, 5, 2}};
  // Sound numbers start at 1 and the table at 0, so sound 5 sits in slot 4. Its nonzero length is
  // what lets it receive a start.
  c->slides.videoSounds[4].length = 300;  // sound 5 is on the video's sound track
  WriteBuildSteps(*c);
  // Timeline frame at step frame 1: slide frame 0 + main frame 7 - 1 (no earlier slides).
  EXPECT_EQ(c->slides.marks.movieStartFrames[1], 6u);
  // The sound starts there: 6 frames at 12 per second, in hundredths.
  EXPECT_EQ(c->slides.videoSounds[4].start, 50u);
  // A sound without a video length gets no start.
  c->slides.entries = {{2, 0, 200, 6, 0}};
  WriteBuildSteps(*c);
  EXPECT_EQ(c->slides.videoSounds[5].start, 0u);
}

}  // namespace
}  // namespace driver
