// The end of a slide and of the show: the slide-end frames of a single movie, a divided output's
// finished slide movie, the main movie's closing frames per slide, and the HTML5 documents the
// end of a slide and of the conversion close.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assembly/as3compile.h"
#include "engine/assembly/as3sections.h"
#include "engine/assembly/clipcontrol.h"
#include "engine/assembly/movieload.h"
#include "engine/core/engine.h"
#include "engine/driver/closingframes.h"
#include "engine/driver/entry.h"
#include "engine/slides/moviecontext.h"
#include "engine/slides/slideendframes.h"
#include "engine/swf/header.h"
#include "engine/swf/output.h"
#include "tests/entry/entry_util.h"
#include "tests/support/swfdecode.h"
#include "tests/support/swfframes.h"
#include "tests/support/xmlcheck.h"

namespace driver {
namespace {

using entry_test::Exists;
using entry_test::ReadAll;
using entry_test::Root;
using swftest::FrameActions;
using swftest::LabelsByFrame;
using testsupport::IsWellFormedXml;

constexpr size_t npos = std::string::npos;

using Frame = swftest::FrameTags;

// The tags of each frame of a finished movie, ShowFrame and End left out.
std::vector<Frame> SplitFrames(const swftest::Movie& movie) {
  std::vector<Frame> frames = swftest::SplitFrames(movie.tags);
  frames.pop_back();  // the tags after the last ShowFrame (none in a finished movie)
  return frames;
}

// A readable trace of actions: "Push END", "GotoFrame2 play", "SetTarget ..", "Stop".
std::vector<std::string> Trace(const std::vector<swftest::Action>& actions) {
  std::vector<std::string> out;
  for (const swftest::Action& a : actions) {
    std::string line = swftest::ActionName(a.code);
    for (const std::string& s : a.strings) line += " " + s;
    for (const swftest::PushValue& v : a.values) {
      line += " " + (v.type == swftest::PushValue::kString ? v.text : std::to_string(v.value));
    }
    if (a.code == swftest::kActionGotoFrame2 && !a.ints.empty() && (a.ints[0] & 1) != 0) {
      line += " play";
    }
    out.push_back(line);
  }
  return out;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines) {
    if (l == line) return true;
  }
  return false;
}

struct Placement {
  uint16_t code;
  uint16_t depth;
  uint16_t characterId;  // 0 for a move or a removal
  int32_t x, y;          // twips
};
std::vector<Placement> Placements(const Frame& frame) {
  std::vector<Placement> out;
  for (const swftest::Tag& tag : frame) {
    if (tag.code == swftest::kTagPlaceObject2) {
      const auto p = swftest::DecodePlaceObject2(tag);
      EXPECT_TRUE(p.ok()) << p.error;
      out.push_back({tag.code, p.value.depth, p.value.characterId, p.value.matrix.translateX,
                     p.value.matrix.translateY});
    } else if (tag.code == swftest::kTagRemoveObject2) {
      const auto r = swftest::DecodeRemoveObject2(tag);
      EXPECT_TRUE(r.ok()) << r.error;
      out.push_back({tag.code, r.value.depth, 0, 0, 0});
    }
  }
  return out;
}

// An ActionScript 3 main timeline's frame script, the frame as the player numbers frames (from
// 1); empty when the frame has none.
std::string FrameScript(const std::string& source, size_t frame) {
  const size_t at = source.find(swf::Format("public function frame%05zu():void{", frame - 1));
  return at == npos ? std::string()
                    : source.substr(at, source.find("public function", at + 1) - at);
}

class SlideFinish : public entry_test::SettingsGuard {
 protected:
  // A conversion whose header was read: main movie open, nothing of any slide written yet.
  std::unique_ptr<Conversion> Start(uint32_t slideCount, uint32_t division,
                                    const std::vector<std::string>& extra = {}) {
    auto c = entry_test::NewConversion(Output());
    std::vector<std::string> lines = {"LOGFILE:1",
                                      "LOGDIR:" + root.logs(),
                                      "SILENTMODE:1",
                                      "LANGUAGE:1",
                                      "TEMPDIR:" + root.work(),
                                      "SIZEWIDTH:800",
                                      "SIZEHEIGHT:600",
                                      "SLIDECOUNT:" + std::to_string(slideCount)};
    lines.insert(lines.end(), extra.begin(), extra.end());
    lines.push_back("DIVISION:" + std::to_string(division));
    entry_test::Feed(*c, lines);
    EXPECT_TRUE(c->movies.main.pair.MovieOpen());
    EXPECT_FALSE(c->Stopped()) << root.log();
    return c;
  }
  // The finished main movie, read by the independent decoder. An ActionScript 3 movie finds no
  // compiler here: its conversion ends as a failure, with the movie kept.
  swftest::Movie Finished(Conversion& c, const std::string& path) {
    EXPECT_EQ(FinishConversion(c), Settings().ScriptMode == 3 ? 1 : 0) << root.log();
    auto movie = swftest::ParseMovieFile(path);
    EXPECT_TRUE(movie.ok()) << movie.error;
    return movie.value;
  }
  std::string Output() const { return root / "out.swf"; }
  Root root;
};

// ---- Closing frames of the main movie ----

TEST_F(SlideFinish, WithoutSlidesOnlyTheEndAndTheFinalFrame) {
  auto c = Start(0, 0);
  const swftest::Movie movie = Finished(*c, Output());
  EXPECT_EQ(movie.header.frameCount, 2);
  const std::vector<Frame> frames = SplitFrames(movie);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(LabelsByFrame(frames), (std::vector<std::pair<std::string, size_t>>{{"END", 0}}));
  EXPECT_EQ(Trace(FrameActions(frames[1])), std::vector<std::string>{"Stop"});
}

TEST_F(SlideFinish, SingleMovieClosingFramesPerSlide) {
  for (int32_t loop : {0, 1}) {
    SCOPED_TRACE(loop);
    Root r;
    auto c = entry_test::NewConversion(r / "out.swf");
    c->args.loop = loop;
    entry_test::Feed(*c, {"SILENTMODE:1", "TEMPDIR:" + r.work(), "SIZEWIDTH:800", "SIZEHEIGHT:600",
                          "SLIDECOUNT:2", "DIVISION:0"});
    ASSERT_EQ(Settings().ScriptMode, 1);
    c->slideCounter = 2;
    c->slides.slideEndSpriteIds[0] = 21;
    c->slides.slideEndSpriteIds[1] = 22;
    // Media 0 plays on slide 1 only: in and out of view in the same end frame, then stopped.
    // Media 1, a sound of slides 1 and 2, is stopped at the end of slide 2.
    SlideObjectTables& tables = c->slides.tables;
    tables.mediaCount = 3;
    tables.media[0].firstSlide = tables.media[0].lastSlide = 1;
    tables.media[0].movieNumber = 3;
    tables.media[0].soundNumber = 4;
    tables.media[0].x = 10;
    tables.media[0].y = 20;
    tables.media[1].firstSlide = 1;
    tables.media[1].lastSlide = 2;
    tables.media[1].soundNumber = 5;
    tables.media[2].firstSlide = tables.media[2].lastSlide = 1;  // neither movie nor sound
    ASSERT_EQ(FinishConversion(*c), 0);
    const auto parsed = swftest::ParseMovieFile(r / "out.swf");
    ASSERT_TRUE(parsed.ok()) << parsed.error << "\n" << r.log();
    const swftest::Movie& movie = parsed.value;

    // Per slide: jump entry, end frame, continue frame; then "END" and the final frame.
    EXPECT_EQ(movie.header.frameCount, 2 * kClosingFramesPerSlide + 2);
    const std::vector<Frame> frames = SplitFrames(movie);
    ASSERT_EQ(frames.size(), 8u);
    EXPECT_EQ(LabelsByFrame(frames), (std::vector<std::pair<std::string, size_t>>{
                                  {"L1", 0}, {"1.END", 1}, {"L2", 3}, {"2.END", 4}, {"END", 6}}));
    // The jump entry sets nextlabel and plays from the shown slide's end, through qovgoto on
    // this timeline.
    const std::vector<std::string> jump = Trace(FrameActions(frames[0]));
    EXPECT_EQ(jump, (std::vector<std::string>{"Push nextlabel", "Push 1.0", "SetVariable",
                                              "Push nowslide", "GetVariable", "Push this",
                                              "GetVariable", "Push 2", "Push qovgoto",
                                              "CallFunction", "Pop"}));
    EXPECT_TRUE(Contains(Trace(FrameActions(frames[3])), "Push 2.0"));

    // Slide 1's end frame: media in, out, stopped; the slide's end picture at depths 3 and 6.
    const std::vector<Placement> end1 = Placements(frames[1]);
    ASSERT_EQ(end1.size(), 6u);
    EXPECT_EQ(end1[0].depth, 9800);
    EXPECT_EQ(end1[0].x, 10 * 20);
    EXPECT_EQ(end1[0].y, 20 * 20);
    EXPECT_EQ(end1[1].depth, 9800);
    EXPECT_EQ(end1[1].x, -10 * 20);
    EXPECT_EQ(end1[1].y, -20 * 20);
    EXPECT_EQ(end1[2].code, swftest::kTagRemoveObject2);
    EXPECT_EQ(end1[2].depth, 3);
    EXPECT_EQ(end1[3].depth, 6);
    EXPECT_EQ(end1[4].depth, 3);
    EXPECT_EQ(end1[4].characterId, 21);
    EXPECT_EQ(end1[5].depth, 6);
    EXPECT_EQ(end1[5].characterId, 21);
    const std::vector<std::string> stops1 = Trace(FrameActions(frames[1]));
    const std::string joined1 = testing::PrintToString(stops1);
    EXPECT_NE(joined1.find("m3"), npos) << joined1;
    EXPECT_NE(joined1.find("s4"), npos) << joined1;
    EXPECT_EQ(joined1.find("s5"), npos) << joined1;
    EXPECT_LT(joined1.find("m3"), joined1.find("s4"));
    // The movie clip leaves the stage before its stop: the moves come first in the frame.
    size_t firstAction = frames[1].size(), lastMove = 0;
    for (size_t i = 0; i < frames[1].size(); ++i) {
      if (frames[1][i].code == swftest::kTagDoAction && firstAction == frames[1].size()) {
        firstAction = i;
      }
      if (frames[1][i].code == swftest::kTagPlaceObject2 && i < 3) lastMove = i;
    }
    EXPECT_LT(lastMove, firstAction);

    const std::vector<Placement> end2 = Placements(frames[4]);
    ASSERT_EQ(end2.size(), 4u);  // no media moves: only the sound stops
    EXPECT_EQ(end2[2].characterId, 22);
    const std::string joined2 = testing::PrintToString(Trace(FrameActions(frames[4])));
    EXPECT_NE(joined2.find("s5"), npos) << joined2;
    // The continue frame plays from nextlabel.
    const std::vector<std::string> cont = Trace(FrameActions(frames[2]));
    EXPECT_TRUE(Contains(cont, "Push nextlabel") && Contains(cont, "Push qovgoto") &&
                Contains(cont, "CallFunction"))
        << testing::PrintToString(cont);

    const std::vector<std::string> last = Trace(FrameActions(frames[7]));
    if (loop == 0) {
      EXPECT_EQ(last, std::vector<std::string>{"Stop"});
    } else {
      EXPECT_EQ(last, (std::vector<std::string>{"GotoLabel 1.0", "Play"}));
    }
  }
}

TEST_F(SlideFinish, SlidePastTheTablesOrWithoutAnEndSpritePlacesNothingUndefined) {
  auto c = Start(2, 0);
  c->slides.slideEndSpriteIds[0] = 0;  // slide 1 never reached its end
  const swftest::Movie movie = Finished(*c, Output());
  const std::vector<Frame> frames = SplitFrames(movie);
  ASSERT_EQ(frames.size(), 8u);
  const std::vector<Placement> end1 = Placements(frames[1]);
  ASSERT_EQ(end1.size(), 2u);  // the removals of depths 3 and 6 only
  EXPECT_EQ(end1[0].code, swftest::kTagRemoveObject2);
  EXPECT_EQ(end1[1].code, swftest::kTagRemoveObject2);
}

TEST_F(SlideFinish, DividedClosingFramesLoadEachSlideMovieTwice) {
  auto c = Start(2, 1);
  const swftest::Movie movie = Finished(*c, Output());
  EXPECT_EQ(movie.header.frameCount, 2 * kClosingFramesPerSlideWithCopies + 2);
  const std::vector<Frame> frames = SplitFrames(movie);
  ASSERT_EQ(frames.size(), 22u);
  EXPECT_EQ(LabelsByFrame(frames), (std::vector<std::pair<std::string, size_t>>{
                                {"L1", 0}, {"1.END", 1}, {"L2", 10}, {"2.END", 11}, {"END", 20}}));
  // The end frame leaves at once when slide 1's copies stand (copyslide is 1): the playing copy
  // ("slide6") to its last state, the main movie on to nextlabel; else it plays on into the loads.
  // Its one load is the copy at 3's, beside a lead's copy at 6 under way.
  const std::vector<std::string> leave = Trace(FrameActions(frames[1]));
  EXPECT_TRUE(Contains(leave, "Push copyslide") && Contains(leave, "SetTarget slide6") &&
              Contains(leave, "GotoLabel LAST") && Contains(leave, "Push nextlabel"))
      << testing::PrintToString(leave);
  EXPECT_EQ(std::count(leave.begin(), leave.end(), "GetURL2"), 1) << testing::PrintToString(leave);
  EXPECT_EQ(std::count(leave.begin(), leave.end(), "Push slide3"), 1)
      << testing::PrintToString(leave);
  // AVM1: the holders keep their names; slide 1's movie goes into "slide6" and "slide3".
  const std::vector<std::string> load6 = Trace(FrameActions(frames[2]));
  EXPECT_TRUE(Contains(load6, "Push out0001.swf") && Contains(load6, "Push slide6"))
      << testing::PrintToString(load6);
  EXPECT_TRUE(Contains(load6, "GetURL2")) << testing::PrintToString(load6);
  // It loads the copy at 3 in the same frame; frame 3 waits for wait == 1 (the copy at 3 has
  // started) and then plays frame 8, where both copies come into view; frame 4 loops back to
  // frame 3.
  const std::string wait = testing::PrintToString(Trace(FrameActions(frames[3])));
  EXPECT_NE(wait.find("wait"), npos) << wait;
  const auto waitActions = FrameActions(frames[3]);
  bool jumpsOn = false;
  for (const swftest::Action& a : waitActions) {
    if (a.code == swftest::kActionGotoFrame && a.ints[0] == 8) jumpsOn = true;
  }
  EXPECT_TRUE(jumpsOn) << wait;
  const auto back = FrameActions(frames[4]);
  ASSERT_FALSE(back.empty());
  EXPECT_EQ(back[0].code, swftest::kActionGotoFrame);
  EXPECT_EQ(back[0].ints[0], 3);
  // The depth-6 copy comes back on stage before the depth-3 load.
  const std::vector<Placement> show6 = Placements(frames[5]);
  ASSERT_FALSE(show6.empty());
  EXPECT_EQ(show6[0].depth, 6);
  EXPECT_EQ(show6[0].x, 0);
  const std::vector<std::string> load3 = Trace(FrameActions(frames[5]));
  EXPECT_TRUE(Contains(load3, "Push out0001.swf") && Contains(load3, "Push slide3"))
      << testing::PrintToString(load3);
  EXPECT_EQ(Placements(frames[8]).back().depth, 3);
  EXPECT_EQ(Placements(frames[8]).back().x, 0);
  EXPECT_TRUE(Contains(Trace(FrameActions(frames[12])), "Push out0002.swf"));
  // One loader number per load in AVM1 too: the depth-3 loads count.
  EXPECT_EQ(c->slides.loaderCount, 2);
}

// A jump from a slide whose copies do not stand waits for the load under way where it is the
// latest (waitlabel): the copy at 3's in its last state (the copy at 6 plays: it goes to its last
// state), or the copy at 6's (the lead plays: that load is to stop at the last state, and the copy
// at 3 loads beside it). Loading both again held the target back by about 8 frames.
TEST_F(SlideFinish, DividedJumpFromAPlayingSlideWaitsForTheLoadUnderWay) {
  auto c = Start(2, 1);
  const std::vector<Frame> frames = SplitFrames(Finished(*c, Output()));
  ASSERT_EQ(frames.size(), 22u);
  struct Case {
    const char* latest;  // the load's start-label variable, as waitlabel holds it
    const char* holder;  // loaded in the frame before the wait
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"startlabel3", "slide3", {"SetTarget slide6", "GotoLabel LAST"}},
      {"startlabel6", "slide6",
       {"Push startlabel6", "Push LAST", "SetVariable", "Push slide3", "GetURL2"}},
  };
  for (const size_t end : {size_t{1}, size_t{11}}) {
    const std::vector<swftest::Action> actions = FrameActions(frames[end]);
    const std::vector<std::string> trace = Trace(actions);
    for (const Case& k : cases) {
      SCOPED_TRACE(std::to_string(end) + " " + k.latest);
      size_t at = 0;
      while (at < trace.size() && trace[at] != std::string("Push ") + k.latest) ++at;
      ASSERT_LT(at, trace.size()) << testing::PrintToString(trace);
      ASSERT_GT(at, 4u);
      EXPECT_EQ(trace[at - 2], "Push waitlabel") << testing::PrintToString(trace);
      EXPECT_TRUE(Contains(std::vector<std::string>(trace.begin(), trace.begin() + at),
                           "Push copyslide"))
          << testing::PrintToString(trace);
      size_t target = 0, go = at;
      for (; go < actions.size() && target == 0; ++go) {
        if (actions[go].code == swftest::kActionGotoFrame) target = actions[go].ints[0];
      }
      const std::vector<std::string> block(trace.begin() + static_cast<std::ptrdiff_t>(at),
                                           trace.begin() + static_cast<std::ptrdiff_t>(go));
      for (const std::string& step : k.steps)
        EXPECT_TRUE(Contains(block, step)) << step << " " << testing::PrintToString(block);
      // The wait for that load, whose load frame is passed over.
      ASSERT_GT(target, end);
      ASSERT_LT(target, frames.size());
      EXPECT_TRUE(Contains(Trace(FrameActions(frames[target])), "Push wait"))
          << testing::PrintToString(Trace(FrameActions(frames[target])));
      const std::vector<std::string> load = Trace(FrameActions(frames[target - 1]));
      EXPECT_TRUE(Contains(load, std::string("Push ") + k.holder) && Contains(load, "GetURL2"))
          << testing::PrintToString(load);
    }
  }
  // After the copy at 6's wait it stands at its last state, whichever load brought it.
  const std::vector<std::string> after = Trace(FrameActions(frames[5]));
  EXPECT_TRUE(Contains(after, "SetTarget slide6") && Contains(after, "GotoLabel LAST"))
      << testing::PrintToString(after);
}

// ActionScript 3: the same where the copy at 6 plays (the copy at 3's load the latest), and where
// the slide's change plays (its ready copy loaded, readycopy): that copy moves into the holder at
// 6 at its last state and only the copy at 3 loads.
TEST_F(SlideFinish, DividedAs3JumpFromASlideWhoseCopiesDoNotStandKeepsWhatHasLoaded) {
  auto c = Start(2, 1, {"FLASHVERSION:1", "ASVERSION:1", "INSTALLDIR:" + root.logs(), "DEBUG:1"});
  ASSERT_EQ(Settings().ScriptMode, 3);
  const std::string upper = c->slides.holderNames[3];
  const std::vector<Frame> frames = SplitFrames(Finished(*c, root / "out.swf"));
  const std::string source = ReadAll(root.work() + "MainTimeline.as");
  const auto script = [&](size_t frame) { return FrameScript(source, frame); };
  struct Case {
    const char* when;
    std::vector<std::string> steps;
    bool toWait;  // to the wait for the copy at 3's load, else to that load
  };
  const Case cases[] = {
      {" && waitlabel==\"startlabel3\"){\r\n", {"tmpmc.gotoAndStop(\"LAST\");", "endframe="}, true},
      {" && readycopy!=null){\r\n",
       {assembly::EmptyHolderScript(upper) + upper + ".addChild(readycopy);\r\n",
        "tmpmc.gotoAndStop(\"LAST\");", "readycopy=null;"},
       false},
  };
  for (const auto& [label, index] : LabelsByFrame(frames)) {
    if (label.size() < 4 || label.substr(label.size() - 4) != ".END") continue;
    const std::string entry = script(index + 1);
    for (const Case& k : cases) {
      SCOPED_TRACE(label + k.when);
      const size_t at = entry.find("if (copyslide!=" + label.substr(0, label.size() - 4) + k.when);
      ASSERT_NE(at, npos) << entry;
      const size_t go = entry.find("gotoAndPlay(", at);
      ASSERT_NE(go, npos) << entry;
      const std::string leave = entry.substr(at, go - at);
      for (const std::string& step : k.steps)
        EXPECT_NE(leave.find(step), npos) << step << "\n" << leave;
      const size_t target = std::strtoul(entry.c_str() + go + 12, nullptr, 10);
      if (k.toWait) {
        EXPECT_NE(leave.find("endframe=" + std::to_string(target) + ";"), npos) << leave;
        EXPECT_NE(script(target).find("if (wait==1) {gotoAndPlay("), npos) << script(target);
      }
      const std::string load = script(k.toWait ? target - 1 : target);
      EXPECT_NE(load.find("waitlabel=\"startlabel3\";"), npos) << load;
      EXPECT_NE(load.find(".load(url_obj);"), npos) << load;
      EXPECT_EQ(load.find(upper), npos) << load;
      // Before the bar lets go of the copy.
      EXPECT_LT(at, entry.find("mainloader=null;")) << entry;
    }
  }
}

// A jump's end sequence shows the slide left while one movie shows the target: the bar's next
// and previous answer from the target (nextlabel "%d.0"; "END" keeps the slide's own) before any
// way out of the end frame.
TEST_F(SlideFinish, DividedAs3JumpAnswersNextAndPreviousFromItsTarget) {
  auto c = Start(3, 1, {"FLASHVERSION:1", "ASVERSION:1", "INSTALLDIR:" + root.logs(), "DEBUG:1"});
  ASSERT_EQ(Settings().ScriptMode, 3);
  const std::vector<Frame> frames = SplitFrames(Finished(*c, root / "out.swf"));
  const std::string source = ReadAll(root.work() + "MainTimeline.as");
  const std::string neighbours =
      "if (parseInt(nextlabel)>0){\r\n"
      "nextslide=parseInt(nextlabel)==parseInt(lastslide) ? lastslide : "
      "String(parseInt(nextlabel)+1)+\".0\";\r\n"
      "prevslide=parseInt(nextlabel)==1 ? \"1.0\" : String(parseInt(nextlabel)-1)+\".0\";\r\n}";
  size_t ends = 0;
  for (const auto& [label, index] : LabelsByFrame(frames)) {
    if (label.size() < 4 || label.substr(label.size() - 4) != ".END") continue;
    SCOPED_TRACE(label);
    ++ends;
    const size_t at = source.find(swf::Format("public function frame%05zu():void{", index));
    ASSERT_NE(at, npos) << source;
    const std::string entry = source.substr(at, source.find("public function", at + 1) - at);
    const size_t set = entry.find(neighbours);
    EXPECT_NE(set, npos) << entry;
    EXPECT_LT(set, entry.find("gotoAndPlay(")) << entry;
  }
  EXPECT_EQ(ends, 3u);
}

// The closing frames keep the holders on the timeline (a jump to a slide crosses them): each is
// emptied by the frame's script before its slide is loaded into it again.
TEST_F(SlideFinish, DividedAs3ClosingFramesKeepTheirHoldersAndNameTheLoaders) {
  auto c = Start(2, 1, {"FLASHVERSION:1", "ASVERSION:1", "INSTALLDIR:" + root.logs(), "DEBUG:1"});
  ASSERT_EQ(Settings().ScriptMode, 3);
  const std::string upper = c->slides.holderNames[3], lower = c->slides.holderNames[0];
  const swftest::Movie movie = Finished(*c, root / "out.swf");
  EXPECT_EQ(movie.header.frameCount, 22);
  // No holder is made or placed again.
  size_t sprites = 0, placed = 0;
  for (const swftest::Tag& tag : movie.tags) {
    if (tag.code == swftest::kTagDefineSprite) ++sprites;
    if (tag.code == swftest::kTagPlaceObject2) {
      const auto p = swftest::DecodePlaceObject2(tag);
      if (p.ok() && p.value.hasCharacter) ++placed;
    }
  }
  EXPECT_EQ(sprites, 0u);
  EXPECT_EQ(placed, 0u);
  EXPECT_EQ(c->slides.loaderCount, 4);
  EXPECT_EQ(c->slides.holderNames[3], upper);
  EXPECT_EQ(c->slides.holderNames[0], lower);

  const std::string source = ReadAll(root.work() + "MainTimeline.as");
  EXPECT_NE(source.find(assembly::LoadCompleteHandler("loader_obj00001", "startlabel6")), npos)
      << source;
  EXPECT_NE(source.find(assembly::LoadCompleteHandler("loader_obj00002", "startlabel3")), npos)
      << source;
  EXPECT_NE(source.find(assembly::LoadCompleteHandler("loader_obj00004", "startlabel3")), npos)
      << source;
  EXPECT_NE(source.find("tmpmc.addChild(lastloader3);\r\n"), npos) << source;
  EXPECT_LT(source.find("if (copyslide==2){"), source.find("out0002.swf")) << source;
  EXPECT_NE(source.find("out0002.swf"), npos) << source;
  for (const std::string& holder : {upper, lower}) {
    const size_t emptied = source.find(assembly::EmptyHolderScript(holder));
    EXPECT_NE(emptied, npos) << source;
    EXPECT_LT(emptied, source.find(holder + ".addChild(loader_obj")) << holder;
  }
}

// ---- The end of a slide ----

// Opens slide movie n of a divided output with its placeholder header and `frames` frames.
void OpenSlideMovie(Conversion& c, const std::string& path, int frames) {
  MovieContext& slide = c.movies.slide;
  slide = MovieContext{};
  slide.path = path;
  slide.pair = swf::CreateMovieFilePair(path);
  ASSERT_TRUE(slide.pair.MovieOpen());
  swf::WriteSwfHeader(slide.pair, 0, 0, 0, 0, 0);
  SwitchToSlideMovie(c.movies);
  for (int i = 0; i < frames; ++i) CloseFrame(c, 0);
}

TEST_F(SlideFinish, SingleMovieSlideEndLeavesItsPictureAndGoesToTheEnd) {
  for (uint32_t slide : {1u, 2u}) {
    SCOPED_TRACE(slide);
    Root r;
    auto c = entry_test::NewConversion(r / "out.swf");
    entry_test::Feed(*c, {"SILENTMODE:1", "TEMPDIR:" + r.work(), "SIZEWIDTH:800", "SIZEHEIGHT:600",
                          "SLIDECOUNT:2", "DIVISION:0"});
    c->slideCounter = slide;
    CloseFrame(*c, 1);  // the slide's earlier frames
    CloseFrame(*c, 1);
    c->slides.hotspots.resize(2);
    c->slides.tables.objects[0].pieceCount = 0;  // an empty end picture
    SlideObjectTables& tables = c->slides.tables;
    tables.mediaCount = 1;
    tables.media[0].firstSlide = static_cast<uint16_t>(slide);
    tables.media[0].lastSlide = 2;
    tables.media[0].soundNumber = 7;
    tables.media[0].width = 30;
    tables.media[0].height = 40;
    const uint16_t spriteId = c->movies.main.nextCharacterId;

    FinishSlideFrames(*c);
    EXPECT_EQ(c->movies.current, MovieKind::Main);
    EXPECT_EQ(c->slides.slideEndSpriteIds[slide - 1], spriteId);
    EXPECT_EQ(c->movies.main.nextCharacterId, spriteId + 1);
    EXPECT_EQ(c->slides.marks.slideEndFrame[slide - 1], 2);
    EXPECT_EQ(c->slides.marks.sliderEndFrame[slide - 1], 2);
    EXPECT_EQ(c->movies.main.previousEndFrame, 2);
    EXPECT_EQ(c->movies.main.frameCounter, 3);

    c->slides.slideEndSpriteIds[slide == 1 ? 1 : 0] = spriteId;  // the other slide's
    ASSERT_EQ(FinishConversion(*c), 0);
    const auto parsed = swftest::ParseMovieFile(r / "out.swf");
    ASSERT_TRUE(parsed.ok()) << parsed.error << "\n" << r.log();
    // The hand-made slide placed none of what its end removes and moves: the tags only.
    EXPECT_EQ(swftest::CheckMovie(parsed.value, swftest::MovieRules::kTags), "");
    const std::vector<Frame> frames = SplitFrames(parsed.value);
    const Frame& last = frames[2];
    const std::vector<Placement> p = Placements(last);
    // Hot-spots removed; the sound clip of a first slide leaves the stage; the end picture.
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0].depth, 9900);
    EXPECT_EQ(p[1].depth, 9901);
    EXPECT_EQ(p[2].depth, 9800);
    EXPECT_EQ(p[2].x, -30 * 20);
    EXPECT_EQ(p[2].y, -40 * 20);
    EXPECT_EQ(p[3].depth, 3);
    EXPECT_EQ(p[3].characterId, spriteId);
    EXPECT_EQ(p[4].depth, 6);
    EXPECT_EQ(p[4].characterId, spriteId);
    const std::vector<std::string> actions = Trace(FrameActions(last));
    if (slide == 2) {
      // The last slide stops its sound and goes to "END".
      EXPECT_TRUE(Contains(actions, "GotoLabel END")) << testing::PrintToString(actions);
      EXPECT_NE(testing::PrintToString(actions).find("s7"), npos);
    } else {
      EXPECT_EQ(testing::PrintToString(actions).find("END"), npos)
          << testing::PrintToString(actions);
    }
  }
}

TEST_F(SlideFinish, DividedSlideMovieIsFinishedWithItsRealFrameCount) {
  for (int32_t compress : {0, 1}) {
    SCOPED_TRACE(compress);
    Root r;
    auto c = entry_test::NewConversion(r / "out.swf");
    c->args.compress = compress;
    entry_test::Feed(*c, {"SILENTMODE:1", "LOGFILE:1", "LOGDIR:" + r.logs(), "TEMPDIR:" + r.work(),
                          "SIZEWIDTH:800", "SIZEHEIGHT:600", "SLIDECOUNT:1", "DIVISION:1"});
    c->slideCounter = 1;
    const std::string path = r / "out0001.swf";
    OpenSlideMovie(*c, path, 3);
    c->slides.hotspots.resize(1);

    FinishSlideFrames(*c);
    EXPECT_EQ(c->movies.current, MovieKind::Main);
    EXPECT_FALSE(c->movies.slide.pair.MovieOpen());
    EXPECT_FALSE(c->failed) << r.log();
    EXPECT_FALSE(c->slides.slideMovieOverLimit);
    // Slide movie: 3 frames, the frame to the next label, the stop frame, then the frames behind
    // "1.END": nextlabel back to the main movie, a stop, "SUBEND".
    EXPECT_EQ(c->movies.slide.frameCounter, 8);
    EXPECT_EQ(c->slides.marks.slideEndFrame[0], 5);
    // The slider reaches frame 3 (as the player counts), the slide's own last frame: a knob sent
    // to the frame to the next label would move the show on.
    EXPECT_EQ(c->slides.marks.sliderEndFrame[0], 3);
    EXPECT_EQ(c->slides.marks.mainEndFrame[0], 0);
    EXPECT_EQ(c->movies.main.frameCounter, 2);  // the stop frame and the slide's last frame

    const std::string bytes = ReadAll(path);
    EXPECT_EQ(bytes.substr(0, 3), compress == 1 ? "CWS" : "FWS");
    const auto parsed = swftest::ParseMovieFile(path);
    ASSERT_TRUE(parsed.ok()) << parsed.error << "\n" << r.log();
    const swftest::Movie& movie = parsed.value;
    EXPECT_EQ(swftest::CheckMovie(movie), "");
    EXPECT_EQ(movie.header.frameCount, 8);
    EXPECT_EQ(movie.header.frame.xMax, 800 * 20);
    EXPECT_EQ(movie.header.frame.yMax, 600 * 20);
    EXPECT_EQ(movie.header.frameRate, 12 * 256);
    EXPECT_FALSE(Exists(swf::CompressTempPath(path)));
    const std::vector<Frame> frames = SplitFrames(movie);
    ASSERT_EQ(frames.size(), 8u);
    EXPECT_EQ(LabelsByFrame(frames),
              (std::vector<std::pair<std::string, size_t>>{{"1.END", 5}, {"SUBEND", 7}}));
    EXPECT_EQ(Placements(frames[3])[0].depth, 9900);
    // The last slide sends the main movie to "END", then stops.
    const std::vector<std::string> next = Trace(FrameActions(frames[3]));
    EXPECT_TRUE(Contains(next, "SetTarget ..")) << testing::PrintToString(next);
    EXPECT_TRUE(Contains(next, "GotoLabel END") && Contains(next, "Play"))
        << testing::PrintToString(next);
    EXPECT_EQ(Trace(FrameActions(frames[4])), std::vector<std::string>{"Stop"});
    // Behind "1.END": nextlabel to the main movie, which plays its "1.END".
    const std::vector<std::string> back = Trace(FrameActions(frames[5]));
    EXPECT_TRUE(Contains(back, "GotoLabel 1.END") && Contains(back, "Play"))
        << testing::PrintToString(back);
    EXPECT_NE(testing::PrintToString(back).find("nextlabel"), npos);
    EXPECT_EQ(Trace(FrameActions(frames[6])), std::vector<std::string>{"Stop"});

    // The main movie waits at a stop for the slide movie, or goes on to "END" when the copy at 6
    // already stands at or past the send (frame 4 as the player counts): it took over from a
    // lead that had ended there.
    ASSERT_EQ(FinishConversion(*c), 0) << r.log();
    const auto main = swftest::ParseMovieFile(r / "out.swf");
    ASSERT_TRUE(main.ok()) << main.error;
    EXPECT_EQ(Trace(FrameActions(SplitFrames(main.value)[0])),
              (std::vector<std::string>{"Push slide6", "Push 4", "GetProperty", "Push 4", "Less",
                                        "If", "GotoLabel END", "Play", "Jump", "Stop"}));
  }
}

TEST_F(SlideFinish, DividedSlideMovieNamesTheNextSlideAndMarksTheFrameLimit) {
  auto c = Start(2, 1);
  c->slideCounter = 1;
  const std::string path = root / "out0001.swf";
  OpenSlideMovie(*c, path, 1);
  // Past 16000 frames the 16-bit counter says nothing; the unwrapped count does.
  c->movies.slide.framesWritten = 16001;
  FinishSlideFrames(*c);
  EXPECT_TRUE(c->slides.slideMovieOverLimit);
  const auto parsed = swftest::ParseMovieFile(path);
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.value.header.frameCount, 6);
  // The main movie went on into the next slide's loads and waits there: the end lets it on by
  // its flag alone, no jump entry loads the holders again first.
  const std::vector<std::string> next = Trace(FrameActions(SplitFrames(parsed.value)[1]));
  EXPECT_TRUE(Contains(next, "Push endwait")) << testing::PrintToString(next);
  EXPECT_FALSE(Contains(next, "GotoLabel 2.0")) << testing::PrintToString(next);

  ASSERT_EQ(FinishConversion(*c), 0);
  EXPECT_NE(root.log().find("The output swf file has over 16000 frames."), npos) << root.log();
}

TEST_F(SlideFinish, VideoSlideMovieEndsWithItsStopAndSubendFrames) {
  auto c = Start(1, 1);
  c->player.avi = 1;
  c->slideCounter = 1;
  const std::string path = root / "out0001.swf";
  OpenSlideMovie(*c, path, 1);
  FinishSlideFrames(*c);
  const auto parsed = swftest::ParseMovieFile(path);
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  // The frame, the frame to "END", the stop frame, "SUBEND" (which also carries "1.END").
  EXPECT_EQ(parsed.value.header.frameCount, 4);
  EXPECT_EQ(LabelsByFrame(SplitFrames(parsed.value)),
            (std::vector<std::pair<std::string, size_t>>{{"1.END", 3}, {"SUBEND", 3}}));
}

TEST_F(SlideFinish, As3SlideMovieGetsItsCompiledScriptBeforeItsHeaderIsRewritten) {
  // A fake compiler first on PATH writes an .abc (version 46.16) beside the source.
  const std::string bin = root / "bin";
  std::filesystem::create_directory(bin);
  entry_test::WriteAll(bin + "/java",
                       "#!/bin/sh\nfor a in \"$@\"; do src=\"$a\"; done\n"
                       "printf '\\020\\000\\056\\000FAKE-ABC' > \"${src%.as}.abc\"\nexit 0\n");
  std::filesystem::permissions(bin + "/java", std::filesystem::perms::owner_all);
  const char* oldPath = getenv("PATH");
  const std::string savedPath = oldPath != nullptr ? oldPath : "/usr/bin:/bin";
  setenv("PATH", (bin + ":" + savedPath).c_str(), 1);

  auto c = Start(1, 1, {"FLASHVERSION:1", "ASVERSION:1", "INSTALLDIR:" + root.logs()});
  ASSERT_EQ(Settings().ScriptMode, 3);
  c->slideCounter = 1;
  const std::string path = root / "out0001.swf";
  MovieContext& slide = c->movies.slide;
  slide.path = path;
  slide.pair = swf::CreateMovieFilePair(path);
  swf::WriteSwfHeader(slide.pair, 0, 0, 0, 0, 0);
  assembly::WriteFileAttributes(slide.pair);
  SwitchToSlideMovie(c->movies);
  const std::string work = root.work();
  ASSERT_EQ(assembly::CreatePackageSection(work, path), 0);
  ASSERT_EQ(assembly::CreateOtherClassSection(work), 0);
  ASSERT_EQ(assembly::CreateClassSection(work), 0);
  ASSERT_EQ(assembly::CreateSlideVarSection(work), 0);
  ASSERT_EQ(assembly::CreateFunctionSection(work), 0);
  ASSERT_EQ(assembly::CreateLoadCompleteSection(work), 0);
  ASSERT_EQ(assembly::CreateSymbolClassList(work), 0);
  ASSERT_EQ(assembly::AddSymbolClass(work, 0, "QOV_out0001.MainTimeline"), 0);
  c->slides.slideAs3SplicePoint = slide.pair.movie.file.Tell();
  CloseFrame(*c, 0);
  CloseFrame(*c, 0);

  FinishSlideFrames(*c);
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_FALSE(c->failed) << root.log();
  const auto parsed = swftest::ParseMovieFile(path);
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  const swftest::Movie& movie = parsed.value;
  // The stand-in compiler's ABC is no byte code: the tags only.
  EXPECT_EQ(swftest::CheckMovie(movie, swftest::MovieRules::kTags), "");
  // Two frames, the frame to "END", the stop frame, the frames behind "1.END" and "SUBEND".
  EXPECT_EQ(movie.header.frameCount, 7);
  ASSERT_GE(movie.tags.size(), 3u);
  EXPECT_EQ(movie.tags[0].code, swftest::kTagFileAttributes);
  EXPECT_EQ(movie.tags[1].code, swftest::kTagDoAbc);
  EXPECT_EQ(movie.tags[2].code, swftest::kTagSymbolClass);
  const auto abc = swftest::DecodeDoAbc(movie.tags[1]);
  ASSERT_TRUE(abc.ok()) << abc.error;
  EXPECT_EQ(std::string(abc.value.abc.begin(), abc.value.abc.end()), std::string("\x10\x00\x2E\x00"
                                                                                 "FAKE-ABC",
                                                                                 12));
  // The slide movie's script sends the main movie on and hands nextlabel back.
  const std::string source = ReadAll(work + "MainTimeline.as");
  EXPECT_NE(source.find("mc_parent.gotoAndPlay(\"END\");"), npos) << source;
  EXPECT_NE(source.find("mc_parent.gotoAndPlay(\"1.END\");"), npos) << source;
  EXPECT_NE(source.find("mc_parent.nextlabel=nextlabel;"), npos) << source;
}

TEST_F(SlideFinish, SlideMovieHeaderThatCannotBeRewrittenFailsTheConversion) {
  auto c = Start(1, 1);
  c->slideCounter = 1;
  const std::string path = root / "out0001.swf";
  OpenSlideMovie(*c, path, 1);
  // The open movie keeps being written; its name now belongs to a folder.
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  FinishSlideFrames(*c);
  EXPECT_TRUE(c->failed);
  EXPECT_NE(root.log().find("ERRORINFO:"), npos) << root.log();
}

TEST_F(SlideFinish, HtmlDataDocumentOfASingleMovieSlideIsClosed) {
  auto c = Start(2, 0, {"HTML5:1"});
  ASSERT_EQ(Settings().DisplayListEnabled, 1);
  const std::string folder = Settings().Html5FilesFolder;
  c->slideCounter = 1;
  c->movies.main.pair.displayList = swf::CreateHtml5DataFile(folder, 1);
  c->slides.tables.objects[0].pieceCount = 0;
  FinishSlideFrames(*c);
  EXPECT_FALSE(c->movies.main.pair.displayList.IsOpen());
  const std::string document = ReadAll(folder + "0001.xml");
  EXPECT_EQ(document.rfind("<?xml", 0), 0u) << document;
  EXPECT_NE(document.find("<slidecount>2</slidecount>"), npos) << document;
  const size_t act = document.find("<showframe/>\r\n<act>slide,2</act>\r\n<showframe/>\r\n");
  const size_t label = document.find("<lbl>1.END</lbl>");
  EXPECT_NE(act, npos) << document;
  EXPECT_NE(label, npos) << document;
  EXPECT_LT(act, label);
  EXPECT_NE(document.find("</pptdata>"), npos) << document;
  EXPECT_TRUE(IsWellFormedXml(folder + "0001.xml"));
}

// ---- The end of the conversion ----

TEST_F(SlideFinish, FrameRangeAndStopCountPlaceholdersArePatched) {
  auto c = Start(3, 0);
  MovieContext& main = c->movies.main;
  // Two slides were converted (the third never started): their placeholders and the stop count.
  for (size_t i = 0; i < 2; ++i) {
    c->slides.frameRangeOffsets[i] = static_cast<uint32_t>(main.pair.movie.file.Tell());
    ASSERT_EQ(assembly::WriteSlideFrameRangePlaceholder(main.pair), 0);
    CloseFrame(*c, 1);
  }
  c->slides.stopCountOffset = main.pair.movie.file.Tell();
  ASSERT_EQ(assembly::WriteStopCountPlaceholder(main.pair), 0);
  c->slideCounter = 2;
  c->slides.marks.sliderStartFrame[0] = 1;
  c->slides.marks.sliderEndFrame[0] = 4;
  c->slides.marks.sliderStartFrame[1] = 5;
  c->slides.marks.sliderEndFrame[1] = 900;
  c->slides.stopCount = 6;
  c->slides.slideEndSpriteIds = std::vector<uint16_t>(kSlideTableSize, 0);

  const swftest::Movie movie = Finished(*c, Output());
  std::vector<std::vector<std::string>> patched;
  for (const swftest::Tag& tag : movie.tags) {
    const auto offset = static_cast<int64_t>(tag.offset);
    if (offset == c->slides.frameRangeOffsets[0] || offset == c->slides.frameRangeOffsets[1] ||
        offset == c->slides.stopCountOffset) {
      ASSERT_EQ(tag.code, swftest::kTagDoAction);
      patched.push_back(Trace(swftest::DecodeDoAction(tag).value));
    }
  }
  EXPECT_EQ(
      patched,
      (std::vector<std::vector<std::string>>{
          // A slide's first frame in the player's numbering from 1: the counted start + 1.
          {"Push framestart", "Push 2", "SetVariable", "Push frameend", "Push 4", "SetVariable"},
          {"Push framestart", "Push 6", "SetVariable", "Push frameend", "Push 900", "SetVariable"},
          {"Push stopcount", "Push 6", "SetVariable"}}));
  EXPECT_EQ(root.log().find("ERRORINFO"), npos) << root.log();
}

TEST_F(SlideFinish, ActionScript3MovieRegistersEveryFrameRangeAndTheStopCount) {
  auto c = Start(2, 0, {"FLASHVERSION:1", "ASVERSION:1", "INSTALLDIR:" + root.logs(), "DEBUG:1"});
  ASSERT_EQ(Settings().ScriptMode, 3);
  c->slideCounter = 2;
  // Registered at the slides' start frames, the ranges start at their own first frames (after
  // their transitions).
  c->slides.marks.slideStartFrame[0] = 0;
  c->slides.marks.sliderStartFrame[0] = 1;
  c->slides.marks.sliderEndFrame[0] = 3;
  c->slides.marks.slideStartFrame[1] = 4;
  c->slides.marks.sliderStartFrame[1] = 5;
  c->slides.marks.sliderEndFrame[1] = 7;
  c->slides.stopCount = 9;
  // The closing frames register their scripts too; the movie is long enough for frame 4.
  for (int i = 0; i < 8; ++i) CloseFrame(*c, 1);
  ASSERT_EQ(FinishConversion(*c), 1) << root.log();  // no compiler here: the class is not built
  const std::string source = ReadAll(root.work() + "MainTimeline.as");
  EXPECT_NE(source.find("stopcount=9;\r\n"), npos) << source;
  // A slide's first frame as the player numbers it (from 1): the counted start + 1.
  EXPECT_NE(source.find("framestart=2;\r\nframeend=3;\r\n"), npos) << source;
  EXPECT_NE(source.find("framestart=6;\r\nframeend=7;\r\n"), npos) << source;
}

// A jump leaves the slide's playing copy to its last state, and the control bar lets go of it:
// moved by the knob while the target loads, the copy would reach its end and send the show on
// from the slide left.
TEST_F(SlideFinish, DividedAs3JumpLeavesTheCopyToTheBarNoMore) {
  auto c = Start(2, 1, {"FLASHVERSION:1", "ASVERSION:1", "INSTALLDIR:" + root.logs(), "DEBUG:1"});
  ASSERT_EQ(Settings().ScriptMode, 3);
  Finished(*c, root / "out.swf");
  const std::string source = ReadAll(root.work() + "MainTimeline.as");
  for (const std::string slide : {"1", "2"}) {
    const size_t leave = source.find("if (copyslide==" + slide + "){");
    ASSERT_NE(leave, npos) << source;
    const size_t end = source.find("public function", leave);
    const std::string rest = source.substr(leave, end - leave);
    EXPECT_NE(rest.find("gotoAndPlay(nextlabel);\r\n}\r\nmainloader=null;\r\n"), npos) << rest;
  }
}

// A jump that comes while a jump's end sequence loads the slide left's copies (the bar's next,
// an index item: nextlabel, then the slide's end label) goes on with the load under way and then
// to the newer target: started again, the loads answered it 8 frames or more later.
TEST_F(SlideFinish, DividedAs3JumpDuringAnEndSequenceGoesOnWithItsLoad) {
  auto c = Start(2, 1, {"FLASHVERSION:1", "ASVERSION:1", "INSTALLDIR:" + root.logs(), "DEBUG:1"});
  ASSERT_EQ(Settings().ScriptMode, 3);
  const swftest::Movie movie = Finished(*c, root / "out.swf");
  const std::string source = ReadAll(root.work() + "MainTimeline.as");
  const auto script = [&](size_t frame) { return FrameScript(source, frame); };
  for (const auto& [label, index] : LabelsByFrame(SplitFrames(movie))) {
    if (label.size() < 4 || label.substr(label.size() - 4) != ".END") continue;
    SCOPED_TRACE(label);
    const size_t end = index + 1;
    const std::string entry = script(end);
    std::vector<size_t> waits;
    for (size_t at = entry.find("if (endframe=="); at != npos;
         at = entry.find("if (endframe==", at + 1)) {
      waits.push_back(std::strtoul(entry.c_str() + at + 14, nullptr, 10));
      const std::string resume = ") {gotoAndPlay(endframe);}\r\n";
      EXPECT_EQ(entry.compare(entry.find(')', at), resume.size(), resume), 0) << entry;
    }
    // Both loads, 6 then 3: each wait frame waits for its load, which names it.
    ASSERT_EQ(waits.size(), 2u) << entry;
    for (size_t wait : waits) {
      EXPECT_GT(wait, end);
      EXPECT_LT(wait, end + 9);
      EXPECT_NE(script(wait).find("if (wait==1) {gotoAndPlay("), npos) << script(wait);
      const std::string load = script(wait - 1);
      EXPECT_NE(load.find("endframe=" + std::to_string(wait) + ";"), npos) << load;
      EXPECT_NE(load.find(".load(url_obj);"), npos) << load;
    }
    // Its last frame plays on to the target, the sequence over.
    const std::string last = script(waits.back() + 3);
    EXPECT_NE(last.find("endframe=0;\r\ngotoAndPlay(nextlabel);"), npos) << last;
  }
}

// The slider's frame range goes where the slide's navigation variables are set: a divided show
// loads the next slide ahead, so the frame its load starts in still plays the slide before (the
// knob would move that slide's copy over this slide's range).
TEST_F(SlideFinish, DividedActionScript3RangeComesWithTheNavigationVariables) {
  auto c = Start(2, 1, {"FLASHVERSION:1", "ASVERSION:1", "INSTALLDIR:" + root.logs(), "DEBUG:1"});
  ASSERT_EQ(Settings().ScriptMode, 3);
  c->slideCounter = 2;
  SlideFrameMarks& marks = c->slides.marks;
  marks.slideStartFrame[0] = 4, marks.sliderEndFrame[0] = 17;
  marks.slideStartFrame[1] = 4, marks.sliderEndFrame[1] = 25;
  marks.sliderStartFrame[0] = marks.sliderStartFrame[1] = 4;
  marks.mainStartFrame[0] = 1, marks.navVariablesFrame[0] = 4;
  marks.mainStartFrame[1] = 7, marks.navVariablesFrame[1] = 12;
  for (int i = 0; i < 16; ++i) CloseFrame(*c, 1);
  ASSERT_EQ(FinishConversion(*c), 1) << root.log();  // no compiler here: the class is not built
  const std::string source = ReadAll(root.work() + "MainTimeline.as");
  const auto frameScript = [&](int frame) {
    const size_t at = source.find(swf::Format("public function frame%05d():void{", frame));
    return at == npos ? std::string() : source.substr(at, source.find("\r\n}", at) - at);
  };
  for (const auto& [frame, range] : {std::pair{4, "framestart=5;\r\nframeend=17;"},
                                     std::pair{12, "framestart=5;\r\nframeend=25;"}}) {
    EXPECT_NE(frameScript(frame).find(range), npos) << frame << ": " << source;
  }
  for (int frame : {1, 7}) EXPECT_EQ(frameScript(frame).find("framestart="), npos) << source;
}

TEST_F(SlideFinish, HtmlPackageFilesAreWellFormedWithAwkwardTitles) {
  // "A&<B" and "C" as the add-in writes slide titles: UTF-16 units, each with its face name.
  std::vector<std::string> extra = {"HTML5:1", "NAVIFONTCOLOR:255"};
  const std::vector<std::pair<int, std::u16string>> titles = {{1, u"A&<B"}, {2, u"C\"'>"}};
  for (const auto& [index, title] : titles) {
    extra.push_back("SLIDELISTINDEX:" + std::to_string(index));
    for (char16_t unit : title) {
      extra.push_back("SLIDETITLEASCII:" + std::to_string(static_cast<int>(unit)));
      extra.push_back("SLIDETITLEFONTNAME:\"Arial\"");
    }
  }
  auto c = Start(2, 0, extra);
  Settings().Html5PlayList = {Html5PlayItem{}, Html5PlayItem{false, "missing.wav", 1, 4}};
  const std::string folder = Settings().Html5FilesFolder;
  Finished(*c, Output());
  EXPECT_TRUE(IsWellFormedXml(folder + "list.xml"));
  EXPECT_TRUE(IsWellFormedXml(folder + "config.xml"));
  const std::string list = ReadAll(folder + "list.xml");
  EXPECT_NE(list.find("<title>A&amp;&lt;B</title>"), npos) << list;
  EXPECT_NE(list.find("<title>C"), npos) << list;
  EXPECT_NE(ReadAll(folder + "config.xml").find("0000ff"), npos) << ReadAll(folder + "config.xml");
  // The sound track: silences and a missing sound, whose record starts and ends at once.
  EXPECT_NE(ReadAll(folder + "config.xml").find("<sound>1.wav</sound>\r\n<snd>1,4,5.0,5.0</snd>"),
            npos)
      << ReadAll(folder + "config.xml");
}

}  // namespace
}  // namespace driver
