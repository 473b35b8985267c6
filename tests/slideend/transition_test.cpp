// The transition part of a slide end: layering by class, mask ids, blank transition frames, the
// removal of the slide pictures, the loader frames of a divided output and the media that leave.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/assembly/movieload.h"
#include "engine/core/engine.h"
#include "engine/core/objecttable.h"
#include "engine/driver/entry.h"
#include "engine/slides/moviecontext.h"
#include "engine/slides/slideend.h"
#include "engine/slides/slidetransition.h"
#include "tests/entry/entry_util.h"
#include "tests/slideend/slideend_util.h"
#include "tests/support/swfdecode.h"

namespace driver {
namespace {

using slideend_test::Actions;
using slideend_test::DescribeFirst;
using slideend_test::PushedStrings;
using Strings = std::vector<std::string>;

class Transition : public slideend_test::SlideEndTest {};

// Steps 3 to 15 of a slide end, as EndSlide runs them (the slide sound is not built).
void RunTransitionSteps(Conversion& c) {
  const bool divided = c.header.division != 0;
  WriteSlideStartPicture(c);
  MarkOldSlideDepths(c);
  MoveLeavingMedia(c);
  LayOutSlides(c);
  WriteStopFrameBeforeTransition(c);
  DispatchSlideTransition(c);
  if (divided) SwitchToMainMovie(c.movies);
  WriteTransitionFrames(c);
  RemoveSlidePictures(c);
  WriteLoadersAfterTransition(c);
  SwitchToMainMovie(c.movies);
}

Strings Repeat(const std::string& text, size_t count) { return Strings(count, text); }
Strings Join(std::initializer_list<Strings> parts) {
  Strings all;
  for (const Strings& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<std::string> SetTargets(const swftest::Tag& tag) {
  std::vector<std::string> out;
  for (const swftest::Action& a : Actions(tag)) {
    if (a.code == swftest::kActionSetTarget && !a.strings.empty()) out.push_back(a.strings[0]);
  }
  return out;
}

// The labels of the tag's GoToLabel actions.
std::vector<std::string> GotoLabels(const swftest::Tag& tag) {
  std::vector<std::string> out;
  for (const swftest::Action& a : Actions(tag)) {
    if (a.code == swftest::kActionGotoLabel && !a.strings.empty()) out.push_back(a.strings[0]);
  }
  return out;
}

int32_t GotoFrameTarget(const swftest::Tag& tag) {
  for (const swftest::Action& a : Actions(tag)) {
    if (a.code == swftest::kActionGotoFrame && !a.ints.empty()) return a.ints[0];
  }
  return -1;
}

std::vector<int32_t> UsedDepths(const Conversion& c) {
  std::vector<int32_t> out;
  for (size_t i = 0; i < c.slides.depths.flags.size(); ++i) {
    if (c.slides.depths.flags[i] != 0) out.push_back(static_cast<int32_t>(i + 1));
  }
  return out;
}

// ---- The three names that draw nothing ----

class NoTransition : public slideend_test::SlideEndTest,
                     public ::testing::WithParamInterface<const char*> {};

TEST_P(NoTransition, OldSlideAloneForOneFrameThenNoTransitionFrames) {
  Begin(0, {}, 2);
  entry_test::Feed(*c, {"SLIDEEND"});
  NextSlide();
  SetTransition(GetParam(), 2);  // a drawn transition would take 12 frames here
  const uint16_t sprite = c->movies.main.nextCharacterId;
  const int64_t start = MainOffset();
  entry_test::Feed(*c, {"SLIDEEND"});
  EXPECT_EQ(c->slides.transitionHandled, 1);
  const auto tags = FinishAndReadFrom(start);
  EXPECT_EQ(DescribeFirst(tags, 4),
            (Strings{"Sprite " + std::to_string(sprite), "Remove 6", "Show", "Remove 3"}));
}

TEST_P(NoTransition, StepsTakeExactlyOneFrameAndLeaveNoDepthInUse) {
  Begin(0, {}, 2);
  entry_test::Feed(*c, {"SLIDEEND"});
  NextSlide();
  SetTransition(GetParam(), 2);
  const uint16_t before = c->movies.main.frameCounter;
  RunTransitionSteps(*c);
  EXPECT_EQ(c->movies.main.frameCounter, before + 1);
  EXPECT_EQ(c->movies.main.framesWritten, before + 1u);
  EXPECT_TRUE(UsedDepths(*c).empty());
}

// Before the first slide there is no old slide, only the black stand-in: no frame shows it.
TEST_P(NoTransition, FirstSlideShowsNoFrameBeforeItself) {
  Begin(0);
  SetTransition(GetParam(), 2);
  const uint16_t before = c->movies.main.frameCounter;
  const int64_t start = MainOffset();
  RunTransitionSteps(*c);
  EXPECT_EQ(c->movies.main.frameCounter, before);
  EXPECT_TRUE(UsedDepths(*c).empty());
  const auto tags = FinishAndReadFrom(start);
  EXPECT_EQ(
      DescribeFirst(tags, 3),
      (Strings{"Sprite " + std::to_string(c->slides.slideStartSpriteId), "Remove 6", "Remove 3"}));
}

INSTANTIATE_TEST_SUITE_P(Names, NoTransition, ::testing::Values("Cut", "None", "Random"));

// ---- Names the table does not hold: their time in blank frames ----

struct BlankCase {
  const char* name;
  int32_t speedCode;
  const char* fps;
  size_t frames;
  int32_t handled;
};

void PrintTo(const BlankCase& t, std::ostream* out) {
  *out << t.name << " speed " << t.speedCode << " at " << t.fps << " fps";
}

class BlankTransition : public slideend_test::SlideEndTest,
                        public ::testing::WithParamInterface<BlankCase> {};

TEST_P(BlankTransition, KeepsItsTimeWithBlankFrames) {
  const BlankCase& t = GetParam();
  Begin(0, {std::string("FPS:") + t.fps});
  SetTransition(t.name, t.speedCode);
  const std::string sprite = std::to_string(c->movies.main.nextCharacterId);
  const uint16_t frames = c->movies.main.frameCounter;
  const int64_t start = MainOffset();
  entry_test::Feed(*c, {"SLIDEEND"});
  EXPECT_EQ(c->slides.transitionHandled, t.handled);
  const auto tags = FinishAndReadFrom(start);
  // New slide at 5 over the old one at 3, the copy at 6 gone; the blank frames; the pictures
  // removed in the frame after them.
  const Strings expected = Join({{"Sprite " + sprite, "Place 5 id " + sprite, "Remove 6"},
                                 Repeat("Show", t.frames),
                                 {"Remove 3", "Remove 5"}});
  EXPECT_EQ(DescribeFirst(tags, expected.size()), expected);
  EXPECT_GE(c->movies.main.frameCounter, frames + t.frames);
  EXPECT_EQ(root.log().find("plain frames"), std::string::npos) << root.log();
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, BlankTransition,
    ::testing::Values(BlankCase{"Sparkle", 2, "12", 12, 0}, BlankCase{"Sparkle", 1, "12", 10, 0},
                      BlankCase{"Sparkle", 3, "24", 28, 0}, BlankCase{"fade", 2, "12", 12, 0},
                      // Before any SLIDESPEED: a known name draws and counts nothing.
                      BlankCase{"Fade", 0, "12", 0, 1}, BlankCase{"WipeDown", 0, "12", 0, 1},
                      BlankCase{"Sparkle", 0, "12", 0, 0}));

// A drawn transition: its frames between the new slide's placement and the removals, the
// frame counter raised by them.
TEST_F(Transition, DrawnTransitionFramesAreCounted) {
  Begin(0);
  SetTransition("WipeDown", 1);  // 10 frames, masks from the id after the start sprite
  const uint16_t sprite = c->movies.main.nextCharacterId;
  const uint16_t frames = c->movies.main.frameCounter;
  RunTransitionSteps(*c);
  EXPECT_EQ(c->slides.transitionHandled, 1);
  EXPECT_EQ(c->slides.plan.maskIdBase, sprite + 1);
  EXPECT_EQ(c->movies.main.nextCharacterId, sprite + 1 + 10);
  EXPECT_EQ(c->movies.main.frameCounter, frames + 10);
  EXPECT_EQ(c->movies.main.framesWritten, frames + 10u);
}

// Mask ids are 16-bit: a reservation past 65535 leaves the ids alone and the slide gets blank
// frames instead of masks with ids used before.
TEST_F(Transition, MaskIdsPastTheLastIdGiveBlankFrames) {
  Begin(0);
  SetTransition("WipeDown", 2);  // 12 frames
  c->movies.main.nextCharacterId = 65530;
  const int64_t start = MainOffset();
  RunTransitionSteps(*c);
  EXPECT_EQ(c->slides.transitionHandled, 0);
  EXPECT_TRUE(c->slides.plan.maskIdsRefused);
  EXPECT_EQ(c->movies.main.nextCharacterId, 65531);  // the start sprite only
  const auto tags = FinishAndReadFrom(start);
  const Strings expected = Join({{"Sprite 65530", "Place 5 id 65530", "Remove 6"},
                                 Repeat("Show", 12),
                                 {"Remove 3", "Remove 5"}});
  EXPECT_EQ(DescribeFirst(tags, expected.size()), expected);
  EXPECT_NE(root.log().find("ERRORINFO:no character ids left for the masks of the transition "
                            "WipeDown"),
            std::string::npos)
      << root.log();
}

// ---- Depth plan and mask ids per class ----

struct PlanCase {
  const char* name;
  DepthPlan plan;  // depths expected; the id bases as offsets from the sprite id
  uint16_t idsTaken;
  std::vector<int32_t> usedDepths;
};

void PrintTo(const PlanCase& t, std::ostream* out) { *out << t.name; }

class LayOut : public slideend_test::SlideEndTest,
               public ::testing::WithParamInterface<PlanCase> {};

TEST_P(LayOut, PlacesTheNewSlideAndReservesMaskIds) {
  const PlanCase& t = GetParam();
  Begin(0);
  SetTransition(t.name, 2);  // 12 frames at 12 per second
  const uint16_t sprite = c->movies.main.nextCharacterId;
  WriteSlideStartPicture(*c);
  EXPECT_EQ(c->slides.slideStartSpriteId, sprite);
  MarkOldSlideDepths(*c);
  LayOutSlides(*c);
  const DepthPlan& p = c->slides.plan;
  EXPECT_EQ(p.newDepth, t.plan.newDepth);
  EXPECT_EQ(p.oldDepth, t.plan.oldDepth);
  EXPECT_EQ(p.maskDepth, t.plan.maskDepth);
  EXPECT_EQ(p.maskedDepth, t.plan.maskedDepth);
  EXPECT_EQ(p.newDepth2, t.plan.newDepth2);
  EXPECT_EQ(p.oldDepth2, t.plan.oldDepth2);
  EXPECT_EQ(p.maskDepth2, t.plan.maskDepth2);
  EXPECT_EQ(p.maskedDepth2, t.plan.maskedDepth2);
  EXPECT_EQ(p.maskIdBase, sprite + t.plan.maskIdBase);
  EXPECT_EQ(p.maskIdBase2, t.plan.maskIdBase2 == 0 ? 0 : sprite + t.plan.maskIdBase2);
  EXPECT_EQ(c->movies.main.nextCharacterId, sprite + 1 + t.idsTaken);
  EXPECT_EQ(UsedDepths(*c), t.usedDepths);
}

DepthPlan Plan(int32_t newDepth, int32_t oldDepth, int32_t newDepth2, int32_t oldDepth2,
               int32_t maskDepth, int32_t maskedDepth, int32_t maskDepth2, int32_t maskedDepth2,
               uint16_t base, uint16_t base2) {
  DepthPlan p;
  p.newDepth = newDepth;
  p.oldDepth = oldDepth;
  p.newDepth2 = newDepth2;
  p.oldDepth2 = oldDepth2;
  p.maskDepth = maskDepth;
  p.maskedDepth = maskedDepth;
  p.maskDepth2 = maskDepth2;
  p.maskedDepth2 = maskedDepth2;
  p.maskIdBase = base;
  p.maskIdBase2 = base2;
  return p;
}

INSTANTIATE_TEST_SUITE_P(
    Classes, LayOut,
    ::testing::Values(
        // Class 0 with masks: 12 ids kept free after the base.
        PlanCase{"WipeDown", Plan(5, 3, 0, 0, 4, 5, 0, 0, 1, 0), 12, {3, 5}},
        PlanCase{"Fade", Plan(5, 3, 0, 0, 4, 5, 0, 0, 1, 0), 0, {3, 5}},
        PlanCase{"UncoverLeft", Plan(4, 6, 0, 0, 5, 6, 0, 0, 1, 0), 0, {4, 6}},
        // The comb: each placement gets its own 12 ids.
        PlanCase{"CombVertical", Plan(4, 3, 7, 6, 2, 4, 5, 7, 1, 13), 24, {3, 4, 6, 7}}));

TEST_F(Transition, CombShowsTheNewSlideTwice) {
  Begin(0);
  SetTransition("CombHorizontal", 2);
  const std::string sprite = std::to_string(c->movies.main.nextCharacterId);
  const int64_t start = MainOffset();
  entry_test::Feed(*c, {"SLIDEEND"});
  const auto tags = FinishAndReadFrom(start);
  // Both copies placed, the two mask sets defined, twelve frames of moves, masks, show and
  // mask removal, then the pictures removed.
  const Strings frame = {"Move 3 (0,0)",
                         "Move 4 (-800,0)",
                         "Move 6 (0,0)",
                         "Move 7 (800,0)",
                         "Place 2 id " + std::to_string(std::stoi(sprite) + 1),
                         "Place 5 id " + std::to_string(std::stoi(sprite) + 13),
                         "Show",
                         "Remove 2",
                         "Remove 5"};
  const Strings expected =
      Join({{"Sprite " + sprite, "Place 4 id " + sprite, "Place 7 id " + sprite},
            Repeat("DefineShape", 24),
            frame});
  EXPECT_EQ(DescribeFirst(tags, expected.size()), expected);
  const Strings end = {"Remove 2", "Remove 5", "Remove 3", "Remove 4", "Remove 6", "Remove 7"};
  const size_t last = 3 + 24 + 12 * 9 - 2;
  ASSERT_GE(tags.size(), last + end.size());
  EXPECT_EQ(DescribeFirst(std::vector(tags.begin() + static_cast<std::ptrdiff_t>(last), tags.end()),
                          end.size()),
            end);
}

// ---- Divided output: the slide movie loaded into holders of the main movie ----

// One loader sequence of the main movie after its holder: the wait flag and label, the load,
// and the three frames in which the main movie waits.
Strings LoaderFrames() { return {"Action", "Action", "Show", "Action", "Show", "Action", "Show"}; }

// "Fade" over 12 frames: the new slide hidden, the old one faded out in six frames, the new one
// in over six.
Strings FadeFrames() {
  Strings out = {"Move 5 (0,0)"};
  for (int i = 0; i < 6; ++i) out.insert(out.end(), {"Move 3 (0,0)", "Show"});
  for (int i = 0; i < 6; ++i) out.insert(out.end(), {"Move 5 (0,0)", "Show"});
  return out;
}

// One wait of two frames after the transition, for a copy loaded while it ran.
Strings WaitFrames() { return {"Action", "Show", "Action", "Show"}; }

TEST_F(Transition, DividedClassZeroLoadsBeforeDuringAndTwiceAfterTheTransition) {
  Begin(1);
  SetTransition("Fade", 2);
  const std::string holder = std::to_string(c->movies.main.nextCharacterId);
  const std::string lead = std::to_string(c->movies.main.nextCharacterId + 1);
  const uint16_t loadersBefore = c->slides.loaderCount;
  const int64_t start = MainOffset();
  entry_test::Feed(*c, {"SLIDEEND"});
  EXPECT_EQ(c->slides.loaderCount, loadersBefore + 4);
  EXPECT_EQ(c->slides.depth3LoaderNumber, loadersBefore + 4);
  const auto tags = FinishAndReadFrom(start, false);
  // A copy that plays first loads at depth 9 during the transition and plays from its end, while
  // the playing copy loads at depth 6; that one comes into view and takes over, the first stops
  // off the stage and the transition's copy goes in one frame; then the copy kept at the last
  // state loads under them. The slide's frame range and names come with the transition's copy:
  // loaded ahead, the loads before stand while the slide before plays. The copies that stand (the
  // transition's, the last state) take no clicks; the one at 6 takes them as it plays.
  const Strings expected = Join(
      {{"Sprite " + holder, "Place 5 id " + holder, "Move 5 (800,600)"},
       LoaderFrames(),
       {"Move 5 (0,0)", "Action", "Action", "Action", "Action", "Action", "Action",
        "Move 6 (800,600)", "Sprite " + lead, "Place 9 id " + lead, "Move 9 (800,600)", "Action",
        "Action"},
       FadeFrames(),
       WaitFrames(),
       {"Move 9 (0,0)", "Action", "Move 6 (800,600)"},
       LoaderFrames(),
       {"Move 6 (0,0)", "Move 9 (800,600)", "Action", "Action", "Remove 5", "Move 3 (800,600)"},
       {"Action", "Action", "Action", "Show", "Action", "Show", "Action", "Show"},
       {"Move 3 (0,0)", "Action", "Action", "Action"}});
  ASSERT_EQ(DescribeFirst(tags, expected.size()), expected);

  // The first sequence: wait = 0, the copy waited for (waitlabel) and startlabel5 = "READY", the
  // slide movie into "slide5".
  EXPECT_EQ(PushedStrings(tags[3].tag),
            (Strings{"wait", "waitlabel", "startlabel5", "startlabel5", "READY"}));
  EXPECT_EQ(PushedStrings(tags[4].tag), (Strings{"out0001.swf", "slide5"}));
  // The second frame jumps on to the frame after the third once wait is 1; the third goes back.
  EXPECT_EQ(GotoFrameTarget(tags[6].tag), static_cast<int32_t>(tags[6].frame) + 2);
  EXPECT_EQ(GotoFrameTarget(tags[8].tag), static_cast<int32_t>(tags[6].frame));
  // The transition's copy takes no clicks: its holder's idle press handler takes them.
  EXPECT_EQ(PushedStrings(tags[11].tag), (Strings{"slide5", "onPress", "slide5", "useHandCursor"}));
  EXPECT_EQ(tags[12].frame, tags[10].frame);
  EXPECT_EQ(PushedStrings(tags[12].tag), (Strings{"framestart", "frameend"}));
  EXPECT_EQ(PushedStrings(tags[13].tag),
            (Strings{"nextslide", "END", "prevslide", "1.0", "nowslide", "1.END"}));
  // The slide left takes no more clicks, and the bar's play leaves its copy at 6.
  EXPECT_EQ(PushedStrings(tags[14].tag), (Strings{"slide6", "onPress", "slide6", "useHandCursor"}));
  // From the frame the slide's name changes, the copies at 6 and 3 are no longer the slide's
  // (copyslide 0); once both stand again, they are (copyslide 1, the slide's number).
  EXPECT_EQ(PushedStrings(tags[15].tag), (Strings{"copyslide"}));
  // Until the copy at 6 plays the slide, a jump is held (jumphold 1), and answered then.
  EXPECT_EQ(PushedStrings(tags[16].tag), (Strings{"jumphold"}));
  // In the transition's first frame the copy at 9 starts loading, to stand at "START"; after the
  // transition it is waited for and played.
  EXPECT_EQ(tags[21].frame, tags[23].frame);
  EXPECT_EQ(PushedStrings(tags[21].tag),
            (Strings{"wait", "waitlabel", "startlabel9", "startlabel9", "START"}));
  EXPECT_EQ(PushedStrings(tags[22].tag), (Strings{"out0001.swf", "slide9"}));
  EXPECT_EQ(GotoFrameTarget(tags[48].tag), static_cast<int32_t>(tags[48].frame) + 2);
  EXPECT_EQ(SetTargets(tags[53].tag), (Strings{"slide9", ""}));
  EXPECT_TRUE(PushedStrings(tags[53].tag).empty());
  // Then the holder at 6 starts at "START" and plays, with its clicks, from the frame the copy at
  // 9 has reached; the one at 3 stops at the slide's last state (and is sent there), taking none.
  EXPECT_EQ(PushedStrings(tags[55].tag),
            (Strings{"wait", "waitlabel", "startlabel6", "startlabel6", "START"}));
  EXPECT_EQ(PushedStrings(tags[64].tag), (Strings{"slide6", "onPress"}));
  EXPECT_EQ(SetTargets(tags[65].tag), (Strings{"slide6", "", "slide9", ""}));
  EXPECT_EQ(PushedStrings(tags[68].tag),
            (Strings{"wait", "waitlabel", "startlabel3", "startlabel3", "LAST"}));
  // In that frame, past the copy at 3's load, a held jump goes to nowslide.
  EXPECT_EQ(tags[70].frame, tags[68].frame);
  EXPECT_EQ(PushedStrings(tags[70].tag), (Strings{"jumphold", "jumphold", "nowslide", "this",
                                                  "qovgoto", "jumphold"}));
  const size_t n = expected.size();
  EXPECT_EQ(PushedStrings(tags[n - 3].tag),
            (Strings{"slide3", "onPress", "slide3", "useHandCursor"}));
  EXPECT_EQ(GotoLabels(tags[n - 2].tag), (Strings{"LAST"}));
  EXPECT_EQ(SetTargets(tags[n - 2].tag), (Strings{"slide3", ""}));
  EXPECT_EQ(PushedStrings(tags[n - 1].tag), (Strings{"copyslide"}));
  EXPECT_EQ(tags[n - 1].frame, tags[n - 2].frame);
}

// ActionScript 1 without a transition: the copy shown plays where it is (depth 8 or 9, by the
// slide's number), from the frame after its first, while the copy at depth 6 loads; that one then
// takes over at the frame the first has reached, and the first stops off the stage, keeping the
// sound it started. The copy kept so by the slide before goes then.
TEST_F(Transition, DividedNoTransitionPlaysTheCopyShownUntilTheOneAtSixTakesOver) {
  Begin(1, {}, 2);
  entry_test::Feed(*c, {"SLIDEEND"});
  NextSlide();
  SetTransition("Cut", 2);
  const std::string holder = std::to_string(c->movies.main.nextCharacterId);
  const int64_t start = MainOffset();
  entry_test::Feed(*c, {"SLIDEEND"});
  const auto tags = FinishAndReadFrom(start, false);
  const Strings expected = Join(
      {{"Sprite " + holder, "Place 8 id " + holder, "Move 8 (800,600)"},
       LoaderFrames(),
       {"Move 8 (0,0)", "Action", "Action", "Action", "Action", "Action", "Action", "Action",
        "Action", "Show", "Move 6 (800,600)"},
       LoaderFrames(),
       {"Move 6 (0,0)", "Move 8 (800,600)", "Action", "Action", "Remove 9", "Move 3 (800,600)"}});
  ASSERT_EQ(DescribeFirst(tags, expected.size()), expected);
  EXPECT_EQ(PushedStrings(tags[3].tag),
            (Strings{"wait", "waitlabel", "startlabel8", "startlabel8", "READY", "afterend"}));
  // The wait holds the slide before's last state a frame after its end.
  EXPECT_EQ(PushedStrings(tags[6].tag), (Strings{"wait", "endwait", "afterend", "afterend"}));
  // The slide's frame range and names come with it (loaded ahead, the loads before stand while
  // the slide before plays); it stood for the change, taking no clicks, and plays, taking them.
  EXPECT_EQ(PushedStrings(tags[11].tag), (Strings{"slide8", "onPress", "slide8", "useHandCursor"}));
  EXPECT_EQ(PushedStrings(tags[12].tag), (Strings{"framestart", "frameend"}));
  // The slide before takes no more clicks, and the bar's play leaves its copy at 6.
  EXPECT_EQ(PushedStrings(tags[14].tag), (Strings{"slide6", "onPress", "slide6", "useHandCursor"}));
  EXPECT_EQ(PushedStrings(tags[15].tag), (Strings{"copyslide"}));
  EXPECT_EQ(PushedStrings(tags[16].tag), (Strings{"jumphold"}));
  EXPECT_EQ(PushedStrings(tags[17].tag), (Strings{"slide8", "onPress"}));
  EXPECT_EQ(SetTargets(tags[18].tag), (Strings{"slide8", ""}));
  EXPECT_TRUE(PushedStrings(tags[18].tag).empty());
  EXPECT_EQ(PushedStrings(tags[21].tag),
            (Strings{"wait", "waitlabel", "startlabel6", "startlabel6", "START"}));
  EXPECT_EQ(PushedStrings(tags[31].tag), (Strings{"slide8"}));
  EXPECT_EQ(SetTargets(tags[31].tag), (Strings{"slide6", "", "slide8", ""}));
}

// Before the first slide the holders show black: their scripts hide them while it loads, unless
// they hold the copies of a slide (a jump back to the first slide shows the slide left), and they
// leave the stage as it shows.
TEST_F(Transition, DividedFirstSlideWithoutTransitionLoadsWithTheHoldersHidden) {
  Begin(1);
  SetTransition("Cut", 2);
  const std::string holder = std::to_string(c->movies.main.nextCharacterId);
  const int64_t start = MainOffset();
  entry_test::Feed(*c, {"SLIDEEND"});
  const auto tags = FinishAndReadFrom(start, false);
  const Strings expected =
      Join({{"Action", "Sprite " + holder, "Place 9 id " + holder, "Move 9 (800,600)"},
            LoaderFrames(),
            {"Move 9 (0,0)", "Action", "Action", "Action", "Action", "Action", "Action",
             "Move 3 (800,600)", "Move 6 (800,600)", "Action"}});
  ASSERT_EQ(DescribeFirst(tags, expected.size()), expected);
  // Hidden in the load's frame unless copyslide is set; shown again as they leave.
  EXPECT_EQ(PushedStrings(tags[0].tag), (Strings{"copyslide", "slide3", "slide6"}));
  EXPECT_EQ(tags[0].frame, tags[3].frame);
  const size_t last = expected.size() - 1;
  EXPECT_EQ(PushedStrings(tags[last].tag), (Strings{"slide3", "slide6"}));
  EXPECT_EQ(tags[last].frame, tags[last - 2].frame);
}

TEST_F(Transition, DividedVideoRecordsItsWaitFrames) {
  Begin(1);
  c->player.avi = 1;
  SetTransition("Fade", 2);
  const uint16_t f0 = c->movies.main.frameCounter;
  RunTransitionSteps(*c);
  const SlideFrameMarks& m = c->slides.marks;
  // Three loader frames and the stop frame; twelve transition frames and the frame before the
  // loaders; their six frames and the frame after them.
  EXPECT_EQ(m.aviStopFrame[0], f0 + 4);
  EXPECT_EQ(m.aviLoaderStartFrame[0], f0 + 4 + 12 + 1);
  EXPECT_EQ(m.aviLoaderEndFrame[0], f0 + 4 + 12 + 1 + 6 + 1);
  EXPECT_EQ(c->movies.main.frameCounter, m.aviLoaderEndFrame[0]);
}

TEST_F(Transition, DividedVideoStopsBeforeTheTransitionAndRestartsSpanningClips) {
  Begin(1, {}, 2);
  NextSlide();  // slide 2
  c->player.avi = 1;
  SetTransition("Fade", 0);
  SlideObjectTables& t = c->slides.tables;
  t.mediaCount = 1;
  t.media[0].firstSlide = 1;
  t.media[0].lastSlide = 3;
  t.media[0].movieNumber = 4;
  c->slides.marks.movieStartFrames[3] = 2;
  c->slides.marks.mainStartFrame[1] = 5;
  const int64_t start = MainOffset();
  WriteSlideStartPicture(*c);
  MarkOldSlideDepths(*c);
  LayOutSlides(*c);
  const int64_t stopFrame = MainOffset();
  WriteStopFrameBeforeTransition(*c);
  const uint16_t l = c->slides.marks.aviStopFrame[1];
  EXPECT_EQ(l, c->movies.main.frameCounter);
  c->player.avi = 0;  // the video route itself is not under test
  const auto tags = FinishAndReadFrom(start, false);
  size_t i = 0;
  while (i < tags.size() && tags[i].tag.offset < static_cast<size_t>(stopFrame)) ++i;
  ASSERT_LT(i + 3, tags.size());
  EXPECT_EQ(
      DescribeFirst(std::vector(tags.begin() + static_cast<std::ptrdiff_t>(i), tags.end()), 3),
      (Strings{"Action", "Show", "Action"}));
  EXPECT_EQ(Actions(tags[i].tag).size(), 1u);
  EXPECT_EQ(Actions(tags[i].tag)[0].code, swftest::kActionStop);
  // main + mainStart - stopFrame - start of the clip + 1, with no earlier slides.
  EXPECT_EQ(SetTargets(tags[i + 2].tag), (Strings{"m4", ""}));
  EXPECT_EQ(GotoFrameTarget(tags[i + 2].tag), 5 - 2 + 1);
}

TEST_F(Transition, DividedMediaLeaveWhenTheirSlidesAreOver) {
  Begin(1, {}, 5);
  for (int i = 0; i < 4; ++i) NextSlide();  // slide 5
  ASSERT_EQ(c->slideCounter, 5u);
  SlideObjectTables& t = c->slides.tables;
  t.mediaCount = 3;
  // A movie of slides 2 to 4, a sound that started on slide 4, a sound of slides 2 to 4.
  t.media[0].firstSlide = 2;
  t.media[0].lastSlide = 4;
  t.media[0].movieNumber = 3;
  t.media[0].width = 100;
  t.media[0].height = 50;
  t.media[1].firstSlide = 4;
  t.media[1].lastSlide = 6;
  t.media[1].soundNumber = 2;
  t.media[1].width = 40;
  t.media[1].height = 30;
  t.media[2].firstSlide = 2;
  t.media[2].lastSlide = 4;
  t.media[2].soundNumber = 7;
  const int64_t start = MainOffset();
  MoveLeavingMedia(*c);
  const auto tags = FinishAndReadFrom(start, false);
  ASSERT_EQ(DescribeFirst(tags, 4),
            (Strings{"Action", "Move 9800 (-100,-50)", "Move 9801 (-40,-30)", "Action"}));
  EXPECT_EQ(SetTargets(tags[0].tag), (Strings{"m3", ""}));
  EXPECT_EQ(SetTargets(tags[3].tag), (Strings{"s7", ""}));
}

TEST_F(Transition, SingleMovieLeavesMediaToTheSlideEndFrames) {
  Begin(0, {}, 2);
  NextSlide();
  c->slides.tables.mediaCount = 1;
  c->slides.tables.media[0].firstSlide = 1;
  c->slides.tables.media[0].lastSlide = 1;
  c->slides.tables.media[0].movieNumber = 1;
  const int64_t start = MainOffset();
  MoveLeavingMedia(*c);
  EXPECT_EQ(MainOffset(), start);
}

}  // namespace
}  // namespace driver

namespace driver {
namespace {

TEST_F(Transition, DividedActionScript3NamesItsHoldersAndLoadersAndRegistersTheirScripts) {
  Begin(1, {"FLASHVERSION:1", "ASVERSION:1"});
  ASSERT_EQ(Settings().ScriptMode, 3);
  SetTransition("Fade", 0);
  const uint16_t holder = c->movies.main.nextCharacterId;
  const uint16_t f0 = c->movies.main.frameCounter;
  const uint16_t loaders = c->slides.loaderCount;
  ASSERT_EQ(loaders, 0);  // the numbers below are the conversion's first loaders
  const std::string lower = c->slides.holderNames[0], upper = c->slides.holderNames[3];
  RunTransitionSteps(*c);
  const std::string work = root.work();
  auto frameScript = [&](uint32_t frame) {
    return entry_test::ReadAll(work + swf::Format("F%05u.AS", frame));
  };
  // Before the transition: a new holder at depth 5, named by its id.
  EXPECT_EQ(c->slides.holderNames[2], swf::Format("S%05u", static_cast<unsigned>(holder)));
  EXPECT_NE(
      frameScript(f0).find("wait=0;\r\nwaitlabel=\"startlabel5\";\r\nstartlabel5=\"READY\";\r\n"),
      std::string::npos)
      << frameScript(f0);
  // After it: the holders at depths 3 and 6 stay (the show's jumps to a slide cross these
  // frames). The copy the transition showed moves into the emptied holder at depth 6 and plays
  // there at once; the holder at depth 3 is emptied and loaded with "LAST" meanwhile.
  EXPECT_EQ(c->slides.holderNames[0], lower);
  EXPECT_EQ(c->slides.holderNames[3], upper);
  EXPECT_EQ(c->slides.depth3LoaderNumber, 2);
  EXPECT_EQ(c->slides.loaderCount, 2);
  const std::string play = frameScript(f0 + 3);
  EXPECT_NE(
      play.find(assembly::EmptyHolderScript(upper) + upper + ".addChild(loader_obj00001);\r\n"),
      std::string::npos)
      << play;
  // The playing copy takes the slide's clicks from the frame it plays in.
  EXPECT_NE(play.find("mainloader=loader_obj00001;\r\nloader_obj00001.mouseChildren=true;\r\n"),
            std::string::npos)
      << play;
  EXPECT_NE(play.find("loader_obj00001.content.nextFrame();\r\nloader_obj00001.content.play();"),
            std::string::npos)
      << play;
  EXPECT_NE(play.find(assembly::EmptyHolderScript(lower) +
                      "wait=0;\r\nwaitlabel=\"startlabel3\";\r\nstartlabel3=\"LAST\";\r\n"),
            std::string::npos)
      << play;
  // The slide's navigation variables come with the copy that plays it; the frame is marked for
  // its frame range (loaded ahead, its load starts while the slide before plays).
  const uint16_t nav = c->slides.marks.navVariablesFrame[0];
  EXPECT_GT(nav, c->slides.marks.mainStartFrame[0]);
  EXPECT_NE(frameScript(nav).find("nowslide=\"1.END\";"), std::string::npos) << frameScript(nav);
  const std::string last = frameScript(f0 + 6);
  EXPECT_NE(last.find("lastloader3=loader_obj00002;\r\n"), std::string::npos) << last;
  EXPECT_EQ(last.find("mouseChildren"), std::string::npos) << last;
  EXPECT_NE(last.find("loader_obj00002.content.gotoAndStop(\"LAST\");"), std::string::npos) << last;
  const std::string functions = entry_test::ReadAll(work + "FUNCTION.AS");
  for (const char* n : {"00001", "00002"}) {
    const std::string loader = std::string("loader_obj") + n;
    EXPECT_NE(functions.find("public function on" + loader +
                             "_LOADCOMPLETE(e:Event):void{\r\n"
                             "loadmc=LoaderInfo(e.target).content as MovieClip;\r\n"),
              std::string::npos)
        << functions;
  }
  EXPECT_NE(functions.find("loadmc.startlabelname=\"startlabel3\";\r\n}\r\n"), std::string::npos);
}

// ActionScript 3 copies start from their sound's frame, the frame after the first, in the player
// frame their slide shows: the first slide's (shown as it has loaded) by itself ("PLAY", its
// "READY" frame plays on), a later slide's shown without a transition by the main movie; neither
// is played again a frame later, which could take it past a click's stop.
TEST_F(Transition, DividedActionScript3CopiesStartFromTheSoundsFrameOnce) {
  Begin(1, {"FLASHVERSION:1", "ASVERSION:1"}, 2);
  ASSERT_EQ(Settings().ScriptMode, 3);
  const std::string work = root.work();
  const auto scripts = [&](uint32_t from, uint32_t to) {
    std::string text;
    for (uint32_t f = from; f < to; ++f)
      text += entry_test::ReadAll(work + swf::Format("F%05u.AS", f));
    return text;
  };
  const auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  SetTransition("Cut", 2);
  const uint16_t first = c->movies.main.frameCounter;
  entry_test::Feed(*c, {"SLIDEEND"});
  const std::string one = scripts(first, c->movies.main.frameCounter);
  EXPECT_NE(one.find("startlabel7=\"PLAY\";"), std::string::npos) << one;
  EXPECT_EQ(count(one, "loader_obj00001.content."), 0u) << one;

  NextSlide();
  SetTransition("Cut", 2);
  const uint16_t second = c->movies.main.frameCounter;
  entry_test::Feed(*c, {"SLIDEEND"});
  const std::string two = scripts(second, c->movies.main.frameCounter);
  EXPECT_NE(two.find("=\"READY\";"), std::string::npos) << two;
  EXPECT_EQ(two.find("=\"PLAY\";"), std::string::npos) << two;
  const std::string copy = "loader_obj00003.content.";
  EXPECT_NE(two.find(copy + "nextFrame();\r\n" + copy + "play();\r\n"), std::string::npos) << two;
  EXPECT_EQ(count(two, copy + "play();"), 1u) << two;
}

}  // namespace
}  // namespace driver

namespace driver {
namespace {

TEST_F(Transition, SlideFolderWithTheOptionDrawsInsideTheSlideMovie) {
  Begin(2, {"DIVISIONOPTION:1"});
  SetTransition("WipeDown", 2);
  ASSERT_TRUE(c->movies.slide.pair.MovieOpen());
  const uint16_t mainId = c->movies.main.nextCharacterId;
  const uint16_t slideId = c->movies.slide.nextCharacterId;
  const int64_t mainStart = MainOffset();
  const int64_t slideStart = c->movies.slide.pair.movie.file.Tell();
  WriteSlideStartPicture(*c);
  MarkOldSlideDepths(*c);
  LayOutSlides(*c);
  // The start sprite and the mask ids come from the slide movie, which gets the tags.
  EXPECT_EQ(c->slides.slideStartSpriteId, slideId);
  EXPECT_EQ(c->slides.plan.maskIdBase, slideId + 1);
  EXPECT_EQ(c->movies.slide.nextCharacterId, slideId + 1 + 12);
  EXPECT_EQ(c->movies.main.nextCharacterId, mainId);
  EXPECT_EQ(MainOffset(), mainStart);
  EXPECT_GT(c->movies.slide.pair.movie.file.Tell(), slideStart);
  EXPECT_EQ(UsedDepths(*c), (std::vector<int32_t>{3, 5}));
  const int64_t beforeRemoval = c->movies.slide.pair.movie.file.Tell();
  RemoveSlidePictures(*c);
  EXPECT_EQ(c->movies.slide.pair.movie.file.Tell(), beforeRemoval + 8);  // two RemoveObject2
  EXPECT_TRUE(UsedDepths(*c).empty());
}

TEST_F(Transition, SlideFolderWithoutTheOptionWritesNoSlidePictures) {
  Begin(2);
  SetTransition("Fade", 2);
  const int64_t mainStart = MainOffset();
  const int64_t slideStart = c->movies.slide.pair.movie.file.Tell();
  WriteSlideStartPicture(*c);
  MarkOldSlideDepths(*c);
  LayOutSlides(*c);
  DispatchSlideTransition(*c);
  RemoveSlidePictures(*c);
  EXPECT_EQ(MainOffset(), mainStart);
  EXPECT_EQ(c->movies.slide.pair.movie.file.Tell(), slideStart);
  // The flags are set as for the other outputs; nothing removes them here.
  EXPECT_EQ(UsedDepths(*c), (std::vector<int32_t>{3, 5, 6}));
}

}  // namespace
}  // namespace driver
