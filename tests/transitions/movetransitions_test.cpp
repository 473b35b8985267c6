/*
 * Draws the push, cover and uncover transitions on a test stage and compares the complete list of
 * written tags or display lines with the expected one, so an extra, missing or reordered entry
 * fails too. The table test turns rows of per-frame positions into tag strings; the later tests
 * set single fields of a record or of the arguments by hand before drawing. Arguments start from
 * StageArgs, get their overrides, and go to Draw last, since the object spans view local records
 * that must still be alive then.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/transitions/generators.h"
#include "tests/transitions/trans_util.h"

namespace {

using Strings = std::vector<std::string>;
using namespace transitions;

struct Pos {
  int x, y;
};

// Gives the tag text of a move without scale or opacity, for example "Move 3 -80,0" for depth 3
// and {-80, 0}. A record with its own scales or alpha prints further fields, so this helper suits
// just the plain record that the table test draws.
std::string Move(int depth, Pos p) {
  return "Move " + std::to_string(depth) + " " + std::to_string(p.x) + "," + std::to_string(p.y);
}

TEST(MoveTransitions, TableOfCases) {
  struct Case {
    const char* name;
    TransitionGenerator generator;
    // In this table cls is 1 for the uncover rows and 0 for the push and cover rows; it goes to
    // StageArgs unchanged.
    int32_t cls, width, height;
    uint16_t frames;
    // A list that is not empty needs one entry per frame, because the loop below indexes it up to
    // frames without a bounds check. An empty list means that no move tag may appear for that
    // slide.
    std::vector<Pos> old, fresh;  // per frame; empty: not moved
  };
  // The last frame lands exactly on the end position, so the distance is divided by frames - 1:
  // 720 over 10 frames gives 720 * i / 9, steps of 80. The new slide's place is its start plus the
  // truncated distance, not a division of its own: at width 100 in frame 2 of 4 it is 100 - 66 =
  // 34, and at width 721 in the middle frame -721 + 360 = -361.
  const Case cases[] = {
      {"PushLeft 720, 10 frames",
       WriteTransitionPushLeft,
       0,
       720,
       540,
       10,
       {{0, 0},
        {-80, 0},
        {-160, 0},
        {-240, 0},
        {-320, 0},
        {-400, 0},
        {-480, 0},
        {-560, 0},
        {-640, 0},
        {-720, 0}},
       {{720, 0},
        {640, 0},
        {560, 0},
        {480, 0},
        {400, 0},
        {320, 0},
        {240, 0},
        {160, 0},
        {80, 0},
        {0, 0}}},
      // Each frame's sum divided anew: 0, 33, 66, 100.
      {"PushLeft 100, 4 frames",
       WriteTransitionPushLeft,
       0,
       100,
       50,
       4,
       {{0, 0}, {-33, 0}, {-66, 0}, {-100, 0}},
       {{100, 0}, {67, 0}, {34, 0}, {0, 0}}},
      {"PushDown",
       WriteTransitionPushDown,
       0,
       720,
       540,
       4,
       {{0, 0}, {0, 180}, {0, 360}, {0, 540}},
       {{0, -540}, {0, -360}, {0, -180}, {0, 0}}},
      {"PushRight",
       WriteTransitionPushRight,
       0,
       720,
       540,
       3,
       {{0, 0}, {360, 0}, {720, 0}},
       {{-720, 0}, {-360, 0}, {0, 0}}},
      {"PushUp",
       WriteTransitionPushUp,
       0,
       720,
       540,
       3,
       {{0, 0}, {0, -270}, {0, -540}},
       {{0, 540}, {0, 270}, {0, 0}}},
      {"UncoverDown", WriteTransitionUncoverDown, 1, 720, 540, 3, {{0, 0}, {0, 270}, {0, 540}}, {}},
      {"UncoverLeft",
       WriteTransitionUncoverLeft,
       1,
       720,
       540,
       3,
       {{0, 0}, {-360, 0}, {-720, 0}},
       {}},
      {"UncoverRight",
       WriteTransitionUncoverRight,
       1,
       720,
       540,
       3,
       {{0, 0}, {360, 0}, {720, 0}},
       {}},
      {"UncoverUp", WriteTransitionUncoverUp, 1, 720, 540, 3, {{0, 0}, {0, -270}, {0, -540}}, {}},
      {"UncoverLeftDown",
       WriteTransitionUncoverLeftDown,
       1,
       720,
       540,
       3,
       {{0, 0}, {-360, 270}, {-720, 540}},
       {}},
      {"UncoverLeftUp",
       WriteTransitionUncoverLeftUp,
       1,
       720,
       540,
       3,
       {{0, 0}, {-360, -270}, {-720, -540}},
       {}},
      {"UncoverRightDown",
       WriteTransitionUncoverRightDown,
       1,
       720,
       540,
       3,
       {{0, 0}, {360, 270}, {720, 540}},
       {}},
      {"UncoverRightUp ends at (720, -540)",
       WriteTransitionUncoverRightUp,
       1,
       720,
       540,
       10,
       {{0, 0},
        {80, -60},
        {160, -120},
        {240, -180},
        {320, -240},
        {400, -300},
        {480, -360},
        {560, -420},
        {640, -480},
        {720, -540}},
       {}},
      {"CoverDown", WriteTransitionCoverDown, 0, 720, 540, 3, {}, {{0, -540}, {0, -270}, {0, 0}}},
      {"CoverLeft", WriteTransitionCoverLeft, 0, 720, 540, 3, {}, {{720, 0}, {360, 0}, {0, 0}}},
      {"CoverRight", WriteTransitionCoverRight, 0, 720, 540, 3, {}, {{-720, 0}, {-360, 0}, {0, 0}}},
      {"CoverUp", WriteTransitionCoverUp, 0, 720, 540, 3, {}, {{0, 540}, {0, 270}, {0, 0}}},
      {"CoverLeftDown",
       WriteTransitionCoverLeftDown,
       0,
       720,
       540,
       3,
       {},
       {{720, -540}, {360, -270}, {0, 0}}},
      {"CoverLeftUp",
       WriteTransitionCoverLeftUp,
       0,
       720,
       540,
       3,
       {},
       {{720, 540}, {360, 270}, {0, 0}}},
      {"CoverRightDown",
       WriteTransitionCoverRightDown,
       0,
       720,
       540,
       3,
       {},
       {{-720, -540}, {-360, -270}, {0, 0}}},
      {"CoverRightUp, odd sizes",
       WriteTransitionCoverRightUp,
       0,
       721,
       541,
       3,
       {},
       {{-721, 541}, {-361, 271}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto args = transtest::StageArgs(c.cls, c.width, c.height, c.frames);
    Strings expected;
    for (size_t i = 0; i < c.frames; ++i) {
      // Within a frame the old slide's move comes before the new one's, and Show ends the frame.
      // The depths are taken from args, so the table does not depend on their values.
      if (!c.old.empty()) expected.push_back(Move(args.oldDepth, c.old[i]));
      if (!c.fresh.empty()) expected.push_back(Move(args.newDepth, c.fresh[i]));
      expected.push_back("Show");
    }
    EXPECT_EQ(transtest::Draw(c.generator, args).tags, expected);
  }
}

// The moved record's own rotation, opacity and scales go with every move; its display line.
TEST(MoveTransitions, RecordValuesAndDisplayLines) {
  driver::SlideObject r = transtest::StageRecord();
  r.x = 10;
  r.y = -5;
  r.alpha = 128;
  // The tag holds scales as 16.16 fixed point: 2.0 becomes 131072 and 0.5 becomes 32768. The
  // display line prints the same scales with two decimals.
  r.scaleX = 2.0;
  r.scaleY = 0.5;
  auto args = transtest::StageArgs(0, 100, 50, 2);
  // Both slides view the same record, so the depths 3 and 5 alone tell their moves apart.
  args.oldObjects = std::span(&r, 1);
  args.newObjects = std::span(&r, 1);
  const auto d = transtest::Draw(WriteTransitionPushLeft, args);
  // The slide's offset is added to the record's own place: the new slide starts at 10 + 100 = 110
  // and ends at 10, the old one ends at 10 - 100 = -90. Offsets are not accumulated in the record,
  // or the two slides sharing it would disturb each other.
  EXPECT_EQ(d.tags, (Strings{"Move 3 10,-5 s131072,32768 a128", "Move 5 110,-5 s131072,32768 a128",
                             "Show", "Move 3 -90,-5 s131072,32768 a128",
                             "Move 5 10,-5 s131072,32768 a128", "Show"}));
  EXPECT_EQ(d.lines,
            (Strings{"<po>3,,10,-5,2.00,0.50,0,128</po>", "<po>5,,110,-5,2.00,0.50,0,128</po>",
                     "<showframe/>", "<po>3,,-90,-5,2.00,0.50,0,128</po>",
                     "<po>5,,10,-5,2.00,0.50,0,128</po>", "<showframe/>"}));
}

// Positions are 16-bit: a record far right wraps modulo 2^16 rather than growing (the line
// shows the position; the tag's field clamps the far place).
TEST(MoveTransitions, PositionsWrapInSixteenBits) {
  driver::SlideObject r = transtest::StageRecord();
  // With two frames the second one carries the full width: 32000 + 1000 = 33000, which wraps to
  // 33000 - 65536 = -32536.
  r.x = 32000;
  auto args = transtest::StageArgs(0, 1000, 50, 2);
  args.oldObjects = std::span(&r, 1);
  const auto d = transtest::Draw(WriteTransitionUncoverRight, args);
  EXPECT_EQ(d.lines, (Strings{"<po>3,,32000,0,1.00,1.00,0,255</po>", "<showframe/>",
                              "<po>3,,-32536,0,1.00,1.00,0,255</po>", "<showframe/>"}));
}

// A last index of -1 leaves no object to move on either slide. The three Show tags must still
// come, or the transition would take fewer frames than asked for.
TEST(MoveTransitions, EmptyListsStillWriteTheFrames) {
  auto args = transtest::StageArgs(0, 720, 540, 3);
  args.oldLast = -1;
  args.newLast = -1;
  EXPECT_EQ(transtest::Draw(WriteTransitionPushDown, args).tags, Strings(3, "Show"));
}

}  // namespace
