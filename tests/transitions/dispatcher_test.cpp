/*
 * Checks how a transition name, a speed and a frame rate turn into movie tags. The table lookups
 * and the frame count come first; then a small fake table shows which row is run, what its
 * generator receives and when nothing is drawn. The last part sends the real table through the
 * dispatcher at many speeds, rates and sizes, reads the written movie and display list back, and
 * checks depths, mask ids and frame counts. The tests share global state (the recorded fake call,
 * the log switch, the display list setting and the random seed), so each user resets or restores
 * what it changes.
 */
#include "engine/transitions/dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/output.h"
#include "engine/transitions/generators.h"
#include "tests/support/files.h"
#include "tests/support/sweep.h"
#include "tests/transitions/trans_util.h"

namespace {

using transitions::ClassifyTransition;
using transitions::IsMaskTransition;
using transitions::IsNoTransition;

TEST(TransitionTable, RowsClassesAndMasks) {
  const auto table = transitions::TransitionTable();
  ASSERT_EQ(table.size(), 59u);
  EXPECT_STREQ(table.front().name, "None");
  EXPECT_STREQ(table[40].name, "Cut");
  EXPECT_STREQ(table.back().name, "RandomBarsVertical");
  std::set<std::string> names;
  int masks = 0;
  int perClass[4] = {};
  for (const auto& row : table) {
    EXPECT_TRUE(names.insert(row.name).second) << "twice: " << row.name;
    masks += row.mask;
    // The class is used as an index into perClass below, so these two checks must stop the test
    // before a value outside 0 to 3 gets there.
    ASSERT_GE(row.transitionClass, 0);
    ASSERT_LE(row.transitionClass, 3);
    ++perClass[row.transitionClass];
    // The lookups answer from the same rows.
    EXPECT_EQ(ClassifyTransition(row.name), row.transitionClass) << row.name;
    EXPECT_EQ(IsMaskTransition(row.name), row.mask) << row.name;
    EXPECT_EQ(IsNoTransition(row.name), row.transitionClass == 3 ? 1 : 0) << row.name;
  }
  EXPECT_EQ(masks, 32);
  EXPECT_EQ(perClass[1], 8);
  EXPECT_EQ(perClass[2], 2);
  EXPECT_EQ(perClass[3], 3);
}

TEST(TransitionTable, NameLookups) {
  struct Case {
    const char* name;
    int32_t cls, mask, none;
  };
  const Case cases[] = {
      {"None", 3, 0, 1},
      {"Random", 3, 0, 1},
      {"Cut", 3, 0, 1},
      {"UncoverDown", 1, 0, 0},
      {"UncoverRightUp", 1, 0, 0},
      {"CombHorizontal", 2, 1, 0},
      {"CombVertical", 2, 1, 0},
      {"Newsflash", 0, 0, 0},
      {"FadeSmoothly", 0, 0, 0},
      {"CutThroughBlack", 0, 0, 0},
      {"CoverLeftUp", 0, 0, 0},
      {"WipeUp", 0, 1, 0},
      {"Wheel8Spoke", 0, 1, 0},
      {"Dissolve", 0, 1, 0},
      {"RandomBarsHorizontal", 0, 1, 0},
      // Unknown: compared exactly and case-sensitively.
      {"fade", 0, 0, 0},
      {"Push", 0, 0, 0},
      {"", 0, 0, 0},
      {"none", 0, 0, 0},
      {"Uncover Down", 0, 0, 0},
      {"CutX", 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyTransition(c.name), c.cls) << c.name;
    EXPECT_EQ(IsMaskTransition(c.name), c.mask) << c.name;
    EXPECT_EQ(IsNoTransition(c.name), c.none) << c.name;
  }
  // A C text ends at its zero byte.
  EXPECT_EQ(ClassifyTransition(std::string("Cut\0junk", 8)), 3);
}

TEST(TransitionFrames, BySpeedAndRate) {
  struct Case {
    uint16_t speed;
    double rate;
    uint16_t frames;
  };
  // The counts fit 5/6, 1 and 7/6 of the rate for speeds 1, 2 and 3, rounded down: 25 * 7/6 =
  // 29.17 gives 29 and 255 * 5/6 = 212.5 gives 212. Other speed codes and a rate that is not a
  // number give 0.
  const Case cases[] = {
      {1, 12.0, 10},    {2, 12.0, 12},        {3, 12.0, 14},  {1, 25.0, 20}, {2, 25.0, 25},
      {3, 25.0, 29},    {1, 6.0, 5},          {2, 6.0, 6},    {3, 6.0, 7},   {1, 255.0, 212},
      {2, 255.0, 255},  {3, 255.0, 297},      {2, 29.97, 29}, {0, 12.0, 0},  {4, 12.0, 0},
      {65535, 12.0, 0}, {2, std::nan(""), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(transitions::GetTransitionFrames(c.speed, c.rate), c.frames)
        << "speed " << c.speed << " rate " << c.rate;
  }
}

// Speed 2 at 12 frames a second makes 12 frames. The object lists stay empty, and the request
// keeps the pointer, so the caller's flag must outlive the dispatch.
transitions::TransitionRequest Request(const char* name, int32_t* handled) {
  transitions::TransitionRequest r;
  r.name = name;
  r.speedCode = 2;
  r.frameRate = 12.0;
  r.slideWidth = 720;
  r.slideHeight = 540;
  r.handled = handled;
  return r;
}

// Names that write nothing: the three without frames (handled) and unknown names (not handled).
TEST(TransitionDispatch, WritesNothingWithoutGenerator) {
  struct Case {
    const char* name;
    int32_t handled;
  };
  const Case cases[] = {{"None", 1}, {"Random", 1}, {"Cut", 1},        {"fade", 0},
                        {"Push", 0}, {"", 0},       {"Newsflash ", 0}, {"Comb", 0}};
  for (const Case& c : cases) {
    // 7 is neither answer, so the check fails if the dispatcher leaves the flag untouched, for
    // known and unknown names alike.
    int32_t handled = 7;
    const auto out = transtest::Capture([&](swf::MovieFilePair& pair) {
      return transitions::TransitionDispatch(pair, Request(c.name, &handled));
    });
    EXPECT_EQ(out.result, 0) << c.name;
    EXPECT_EQ(handled, c.handled) << c.name;
    EXPECT_TRUE(out.movie.empty()) << c.name;
    EXPECT_TRUE(out.displayList.empty()) << c.name;
  }
}

// What the fake generator saw. The copied args still view the caller's object lists, so they may
// be read only while those lists live.
struct Seen {
  int calls = 0;
  transitions::TransitionArgs args;
};
Seen g_seen;

// A plain function has no captures, hence the global record. One written frame per requested frame
// makes the count visible in the movie as well.
int32_t FakeGenerator(swf::MovieFilePair& pair, const transitions::TransitionArgs& args) {
  ++g_seen.calls;
  g_seen.args = args;
  for (uint16_t i = 0; i < args.frames; ++i) swf::WriteShowFrame(pair);
  return 0;
}

constexpr transitions::TransitionEntry kFakeTable[] = {
    {"None", transitions::kClassNoFrames, 0, nullptr},
    {"Fake", transitions::kClassNewAbove, 0, FakeGenerator},
    {"Fake", transitions::kClassNewAbove, 0, nullptr},  // the first equal name wins
};

// Follows each request field into the args the generator gets. Speed 3 at 12.0 gives 14 frames,
// which is why the second mask set starts at 114, right after 100 to 113.
TEST(TransitionDispatch, RunsTheRowGeneratorWithTheRequest) {
  const std::vector<driver::SlideObject> newSlide(1), oldSlide(2);
  transitions::TransitionRequest r;
  r.name = "Fake";
  r.newObjects = newSlide;
  r.oldObjects = oldSlide;
  r.newLast = 0;
  r.oldLast = 1;
  r.newDepth = 4;
  r.oldDepth = 3;
  r.newDepth2 = 7;
  r.oldDepth2 = 6;
  r.maskId = 100;
  r.maskDepth = 2;
  r.clipDepth = 4;
  r.maskId2 = 114;
  r.maskDepth2 = 5;
  r.clipDepth2 = 7;
  r.speedCode = 3;
  r.frameRate = 12.0;
  r.slideWidth = 800;
  r.slideHeight = 600;
  int32_t handled = 0;
  r.handled = &handled;
  g_seen = {};
  const auto out = transtest::Capture([&](swf::MovieFilePair& pair) {
    return transitions::DispatchTransition(kFakeTable, pair, r);
  });
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(handled, 1);
  ASSERT_EQ(g_seen.calls, 1);
  const auto& a = g_seen.args;
  EXPECT_EQ(a.frames, 14);
  // Equal addresses show that the generator sees the caller's list itself and not a copy of it.
  EXPECT_EQ(a.newObjects.data(), newSlide.data());
  EXPECT_EQ(a.oldObjects.size(), 2u);
  EXPECT_EQ(a.newLast, 0);
  EXPECT_EQ(a.oldLast, 1);
  EXPECT_EQ(a.newDepth, 4);
  EXPECT_EQ(a.oldDepth, 3);
  EXPECT_EQ(a.newDepth2, 7);
  EXPECT_EQ(a.oldDepth2, 6);
  EXPECT_EQ(a.maskId, 100);
  EXPECT_EQ(a.maskDepth, 2);
  EXPECT_EQ(a.clipDepth, 4);
  EXPECT_EQ(a.maskId2, 114);
  EXPECT_EQ(a.maskDepth2, 5);
  EXPECT_EQ(a.clipDepth2, 7);
  EXPECT_EQ(a.slideWidth, 800);
  EXPECT_EQ(a.slideHeight, 600);
  EXPECT_EQ(transtest::SplitTags(out.movie).size(), 14u);  // the generator's frames reach the pair
}

// Fewer than two frames never reach a generator (it steps by frames - 1); the name is handled
// all the same (before the first speed nothing is drawn or counted).
TEST(TransitionDispatch, TooFewFramesDrawNothing) {
  struct Case {
    uint16_t speed;
    double rate;
  };
  // Speeds 0 and 4 have no frame count, speed 2 at 1.0 gives one frame and at 0.5 none; each stays
  // below the two a generator needs.
  const Case cases[] = {{0, 12.0}, {4, 12.0}, {1, 1.2}, {2, 1.0}, {2, 0.5}};
  for (const Case& c : cases) {
    int32_t handled = 7;
    transitions::TransitionRequest r = Request("Fake", &handled);
    r.speedCode = c.speed;
    r.frameRate = c.rate;
    g_seen = {};
    const auto out = transtest::Capture([&](swf::MovieFilePair& pair) {
      return transitions::DispatchTransition(kFakeTable, pair, r);
    });
    EXPECT_EQ(g_seen.calls, 0) << c.speed << " " << c.rate;
    EXPECT_EQ(handled, 1) << c.speed << " " << c.rate;
    EXPECT_TRUE(out.movie.empty());
  }
  // A name without frames stays handled at any speed.
  int32_t handled = 0;
  transitions::TransitionRequest r = Request("None", &handled);
  r.speedCode = 0;
  transtest::Capture([&](swf::MovieFilePair& pair) {
    return transitions::DispatchTransition(kFakeTable, pair, r);
  });
  EXPECT_EQ(handled, 1);
}

TEST(TransitionDispatch, WithoutHandledFlag) {
  const auto out = transtest::Capture([&](swf::MovieFilePair& pair) {
    return transitions::TransitionDispatch(pair, Request("Fade", nullptr));
  });
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(transtest::SplitTags(out.movie).size(), 12u);  // no slide given: frames only
}

TEST(TransitionSlideList, CountIsBoundedByTheList) {
  transtest::LogCapture log;
  const std::vector<driver::SlideObject> list(3);
  // The argument is the index of the last record, so the count is one more: 2 gives 3, and a
  // negative index means an empty list, without a log line. An index past the end is cut to the
  // list's size and logged, once for 3 and once for 32767.
  EXPECT_EQ(transitions::SlideListCount(list, -1), 0u);
  EXPECT_EQ(transitions::SlideListCount(list, -32768), 0u);
  EXPECT_EQ(transitions::SlideListCount(list, 0), 1u);
  EXPECT_EQ(transitions::SlideListCount(list, 2), 3u);
  EXPECT_EQ(log.ErrorLines(), 0);
  EXPECT_EQ(transitions::SlideListCount(list, 3), 3u);
  EXPECT_EQ(transitions::SlideListCount(list, 32767), 3u);
  EXPECT_EQ(log.ErrorLines(), 2);
}

// ---- Every name at every speed, rate and size ----

struct Layout {
  int32_t newDepth, oldDepth, maskDepth, clipDepth;
  int32_t newDepth2, oldDepth2, maskDepth2, clipDepth2;
};

// A mask clips the depths above its own up to its clip depth. With the old slide on top (4, 6,
// mask 5) only the old one is clipped; in the default order (5, 3, mask 4) only the new one. A
// comb has two stacks, 2 to 4 and 5 to 7, and each mask clips both slides of its stack.
Layout LayoutOf(int32_t cls) {
  if (cls == transitions::kClassOldAbove) return {4, 6, 5, 6, 0, 0, 0, 0};
  if (cls == transitions::kClassComb) return {4, 3, 2, 4, 7, 6, 5, 7};
  return {5, 3, 4, 5, 0, 0, 0, 0};
}

struct HarnessRun {
  std::string name;
  uint16_t speed;
  double rate;
  int32_t width, height;
};

// One folder and one log for the whole harness: a run writes over the same pair and counts the
// error lines it added to the log.
struct HarnessFiles {
  testsupport::TempFolder dir{"harness"};
  transtest::LogCapture log;
};

// Reads only what was appended since the last call and moves the offset past it, so each run is
// charged with its own errors and the growing log is not read again from the start. The offset
// must start at 0 and stay with one log. If nothing was added, the result is 0 and the offset
// stands.
int ErrorLinesSince(const std::string& path, size_t* offset) {
  // Binary mode keeps the count of bytes read equal to the distance moved in the file, which the
  // offset relies on.
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(*offset));
  const std::string added((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  *offset += added.size();
  return static_cast<int>(testsupport::CountOf(added, "ERRORINFO:"));
}

// Draws one request as the driver lays it out (the stage record per side, masks from 100, the
// second set right after the first) and checks what the movie may hold.
void CheckOneRun(const HarnessRun& run, const transitions::TransitionEntry& row,
                 HarnessFiles& files, size_t* logOffset) {
  SCOPED_TRACE(run.name + " speed " + std::to_string(run.speed) + " rate " +
               std::to_string(run.rate) + " " + std::to_string(run.width) + "x" +
               std::to_string(run.height));
  const uint16_t frames = transitions::GetTransitionFrames(run.speed, run.rate);
  const Layout l = LayoutOf(row.transitionClass);
  const driver::SlideObject& stage = transtest::StageRecord();
  transitions::TransitionRequest r;
  r.name = run.name;
  r.newObjects = std::span(&stage, 1);
  r.oldObjects = std::span(&stage, 1);
  r.newLast = 0;
  r.oldLast = 0;
  r.newDepth = l.newDepth, r.oldDepth = l.oldDepth, r.maskDepth = l.maskDepth;
  r.clipDepth = l.clipDepth, r.newDepth2 = l.newDepth2, r.oldDepth2 = l.oldDepth2;
  r.maskDepth2 = l.maskDepth2, r.clipDepth2 = l.clipDepth2;
  r.maskId = 100;
  // With 12 frames the first set is 100 to 111 and the second 112 to 123, so the ids of the two
  // sets never overlap.
  r.maskId2 = 100 + frames;
  r.speedCode = run.speed;
  r.frameRate = run.rate;
  r.slideWidth = run.width;
  r.slideHeight = run.height;
  int32_t handled = 0;
  r.handled = &handled;
  // The clamps of the largest slide are counted at one rate: their log lines are many.
  const bool logged = run.width != 4000 || run.rate == 12.0;
  // This switch is global and stays as the last run left it, so the test turns it on again at its
  // end.
  driver::CurrentLog().enabled = logged ? 1 : 0;
  transtest::Captured out;
  {
    // The pair is closed and its scope left before the two files are read back, so the checks see
    // the finished output.
    swf::MovieFilePair pair = swf::CreateMovieFilePair(files.dir / "movie.dat");
    ASSERT_TRUE(pair.MovieOpen());
    out.result = transitions::TransitionDispatch(pair, r);
    swf::CloseMovieFilePair(pair);
  }
  out.movie = testsupport::ReadBytes(files.dir / "movie.dat");
  out.displayList = testsupport::ReadAll(files.dir / "movie.dat.xml");
  const int errors = ErrorLinesSince(files.log.Path(), logOffset);
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(handled, 1);
  const auto tags = transtest::SplitTags(out.movie);  // every declared length fills its tag

  const bool draws = row.transitionClass != transitions::kClassNoFrames && frames >= 2;
  const bool comb = row.transitionClass == transitions::kClassComb;
  const int32_t sets = comb ? 2 : 1;
  // Only the depths of this layout may appear. The second set is added for combs alone, as it is
  // all zero for the other classes and would let depth 0 pass.
  std::set<int32_t> depths = {l.newDepth, l.oldDepth, l.maskDepth};
  if (comb) depths.insert({l.newDepth2, l.oldDepth2, l.maskDepth2});

  size_t shows = 0;
  std::vector<int32_t> shapes;
  std::vector<int32_t> placedMasks;  // per frame, in order
  // A mask enters its depth when placed and leaves it when removed. A second mask on an occupied
  // depth fails at once, and one that is never removed is found after the loop.
  std::set<int32_t> maskDepthsInUse;
  for (const swftest::Tag& tag : tags) {
    switch (tag.code) {
      case swftest::kTagShowFrame:
        ++shows;
        break;
      case swftest::kTagDefineShape: {
        const auto shape = swftest::DecodeDefineShape(tag);
        ASSERT_TRUE(shape.ok()) << shape.error;
        shapes.push_back(shape.value.id);
        // A shape that comes after a frame has been shown breaks this rule, so every mask must be
        // written before the first ShowFrame.
        ASSERT_EQ(shows, 0u) << "masks are defined before the first frame ends";
        break;
      }
      case swftest::kTagPlaceObject2: {
        const auto place = swftest::DecodePlaceObject2(tag);
        ASSERT_TRUE(place.ok()) << place.error;
        EXPECT_TRUE(depths.count(place.value.depth)) << "depth " << place.value.depth;
        // A clip depth is what tells a mask from an ordinary slide placement.
        if (place.value.hasClipDepth) {
          EXPECT_EQ(maskDepthsInUse.count(place.value.depth), 0u) << "one mask per depth";
          maskDepthsInUse.insert(place.value.depth);
          placedMasks.push_back(place.value.characterId);
        }
        break;
      }
      case swftest::kTagRemoveObject2: {
        const auto removed = swftest::DecodeRemoveObject2(tag);
        ASSERT_TRUE(removed.ok());
        EXPECT_TRUE(depths.count(removed.value.depth)) << "depth " << removed.value.depth;
        maskDepthsInUse.erase(removed.value.depth);
        break;
      }
      default:
        ADD_FAILURE() << "unexpected tag " << swftest::TagName(tag.code);
    }
  }
  EXPECT_EQ(shows, draws ? frames : 0u);
  EXPECT_TRUE(maskDepthsInUse.empty()) << "every mask is removed in the frame after its own";
  // Rows without generated masks may define no shape. Newsflash still places a mask, though its
  // mask flag is 0: the stage clip, exactly once.
  if (!draws || row.mask == 0) {
    EXPECT_TRUE(shapes.empty());
    if (draws && run.name == "Newsflash") {
      EXPECT_EQ(placedMasks, std::vector<int32_t>{transitions::kStageClipId});
    }
    return;
  }
  // F masks per set from maskId (and maskId2), placed one per frame in id order.
  std::vector<int32_t> ids;
  std::vector<int32_t> placed;
  for (int32_t i = 0; i < frames; ++i) {
    ids.push_back(100 + i);
    placed.push_back(100 + i);
    // Combs alternate between the sets: with 12 frames the order is 100, 112, 101, 113 and so on,
    // for the definitions and for the placements.
    if (comb) {
      ids.push_back(100 + frames + i);
      placed.push_back(100 + frames + i);
    }
  }
  EXPECT_EQ(shapes, ids);
  EXPECT_EQ(placedMasks, placed);
  // The last mask of each set is the whole slide.
  const auto lines = transtest::Lines(out.displayList);
  for (int32_t set = 0; set < sets; ++set) {
    // For 12 frames this is 111 for the first set and 100 + 12 + 11 = 123 for the second.
    const int32_t last = 100 + set * frames + frames - 1;
    const std::string whole =
        swf::Format("<clip id=\"%d\">squ,0,0,%d,%d</clip>", last, run.width, run.height);
    EXPECT_NE(std::find(lines.begin(), lines.end(), whole), lines.end()) << whole;
  }
  // Geometry past the 17-bit fields is clamped and logged; none below them.
  if (run.width <= 721) {
    EXPECT_EQ(errors, 0);
  }
  // At 20 units a pixel, 4000 px is 80000, past the 65535 that a signed 17-bit field can hold;
  // 3000 px is 60000 and still fits. Runs with the log switched off have nothing to count and are
  // left out.
  if (run.width == 4000 && logged) {
    EXPECT_GE(errors, 1);
  }
}

TEST(TransitionHarness, EveryNameSpeedRateAndSize) {
  // A fixed seed makes transitions that draw random numbers give the same movie in each run of the
  // test.
  transitions::SetTransitionRandomSeed(7);
  auto& settings = driver::Settings();
  const int32_t displayList = settings.DisplayListEnabled;
  // The display list has to be on, because the check for the whole-slide mask searches its lines.
  settings.DisplayListEnabled = 1;
  HarnessFiles files;
  size_t logOffset = 0;
  const uint16_t speeds[] = {0, 1, 2, 3, 4};
  const double rates[] = {6.0, 12.0, 25.0, 29.97};
  const int32_t sizes[][2] = {{720, 540}, {721, 541}, {30, 20}, {4000, 3000}};
  // Under the sanitizers a sample: each row takes every stride-th combination, shifted by the
  // row's number.
  const size_t stride = testsupport::SweepStride();
  size_t rowNumber = 0;
  for (const transitions::TransitionEntry& row : transitions::TransitionTable()) {
    size_t combination = 0;
    for (const uint16_t speed : speeds) {
      for (const double rate : rates) {
        for (const auto& size : sizes) {
          // Five speeds, four rates and four sizes make 80 combinations a row, 4720 for the 59
          // rows before sampling. The number also advances for skipped combinations, so each keeps
          // the same number in every row.
          if (!testsupport::SweepTakes(combination++, rowNumber, stride)) continue;
          CheckOneRun({row.name, speed, rate, size[0], size[1]}, row, files, &logOffset);
          // This leaves the innermost loop only; the test does not return here, so control still
          // reaches the lines that restore the log switch, the setting and the seed.
          if (::testing::Test::HasFatalFailure()) break;
        }
      }
    }
    ++rowNumber;
  }
  driver::CurrentLog().enabled = 1;
  settings.DisplayListEnabled = displayList;
  transitions::SetTransitionRandomSeed(-1);
}

}  // namespace
