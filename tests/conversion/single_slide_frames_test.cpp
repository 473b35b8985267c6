// The single movie's frames of each slide as a viewer meets them, read back with the independent
// decoder: the control bar's knob ranges over the slide's own frames (never over its transition,
// where a knob let go leaves the movie area half drawn), and in both script versions a click on
// the slide's background before its first step is that step (never the slide's end, which skips
// its steps), also in each divided ActionScript 3 slide movie.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/driver/entry.h"
#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/support/as3compiler.h"
#include "tests/support/deckgen.h"
#include "tests/support/files.h"
#include "tests/support/swfdecode.h"

namespace conversion_test {
namespace {

constexpr uint16_t kBackgroundDepth = 2;

// Click decks whose slides are entered by transitions and have click steps: 315 without the
// bar, 316 with it.
constexpr uint32_t kDeckSeeds[] = {315, 316};

class SingleSlideFrames : public entry_test::SettingsGuard {
 protected:
  // The deck converted in a script version and division: the movie, then each slide movie
  // (empty when the conversion failed).
  std::vector<std::string> Convert(const deckgen::Deck& deck, bool as3, int division,
                                   const std::string& install) {
    const std::string folder = root_.folder() + std::to_string(deck.seed) + "-" +
                               std::to_string(as3) + std::to_string(division) + "/";
    const std::string work = folder + "work/", logs = folder + "logs/";
    std::filesystem::create_directories(logs);
    if (!deckgen::WriteWorkFolder(deck, deckgen::Form{as3, division}, work, logs, install))
      return {};
    driver::ResetProgressForLoad();
    std::vector<std::string> movies = {folder + "deck.swf"};
    if (stagebuild((work + "convert.txt").c_str(), movies[0].c_str(), 80, 100, 0, 0, 0, 0, 0) != 0)
      return {};
    for (int slide = 1; division == 1 && slide <= deck.slides; ++slide) {
      char name[32];
      std::snprintf(name, sizeof name, "deck%04d.swf", slide);
      movies.push_back(folder + name);
    }
    return movies;
  }
  // The deck converted as one movie (AVM1, or ActionScript 3 with the compiler of `install`),
  // read back; its error says when that failed.
  MovieView Convert(const deckgen::Deck& deck, bool as3 = false, const std::string& install = "") {
    const std::vector<std::string> movies = Convert(deck, as3, 0, install);
    if (!movies.empty()) return ReadMovie(movies[0]);
    MovieView failed;
    failed.error = "deck " + std::to_string(deck.seed) + " not converted";
    return failed;
  }
  testsupport::TempFolder root_{"singleslideframes"};
};

// A frame's last placement of a character at a depth (character 0: none).
swftest::PlaceObject PlacementAt(const Frame& frame, uint16_t depth) {
  swftest::PlaceObject last;
  for (const swftest::Tag* tag : frame.tags) {
    if (tag->code != swftest::kTagPlaceObject2) continue;
    const auto place = swftest::DecodePlaceObject2(*tag);
    if (place.ok() && place.value.depth == depth && place.value.hasCharacter) last = place.value;
  }
  return last;
}

uint16_t PlacedAt(const Frame& frame, uint16_t depth) {
  return PlacementAt(frame, depth).characterId;
}

// The slide's own first frame: from its start label on, the first that places the background.
int SlideFirstFrame(const MovieView& view, int slide) {
  const int start = view.FrameOf(std::to_string(slide) + ".0");
  for (int f = start; f >= 0 && f < static_cast<int>(view.frames.size()); ++f) {
    if (PlacedAt(view.frames[static_cast<size_t>(f)], kBackgroundDepth) != 0) return f;
  }
  return -1;
}

// The number a frame's actions set a variable to (-1 when they set none): the name and the
// number pushed, in one push or two, right before the SetVariable.
int SetNumber(const Frame& frame, const std::string& variable) {
  std::vector<swftest::PushValue> pushed;
  for (const swftest::Action& a : frame.actions) {
    if (a.code == swftest::kActionPush) {
      pushed.insert(pushed.end(), a.values.begin(), a.values.end());
      continue;
    }
    const size_t n = pushed.size();
    if (a.code == swftest::kActionSetVariable && n >= 2 &&
        pushed[n - 2].type == swftest::PushValue::kString && pushed[n - 2].text == variable) {
      const swftest::PushValue& v = pushed[n - 1];
      return v.type == swftest::PushValue::kInteger ? static_cast<int>(v.value)
                                                    : static_cast<int>(v.number);
    }
    pushed.clear();
  }
  return -1;
}

TEST_F(SingleSlideFrames, KnobRangeStartsAtTheSlidesOwnFirstFrame) {
  for (const uint32_t seed : kDeckSeeds) {
    const deckgen::Deck deck = deckgen::GenerateForClicks(seed);
    SCOPED_TRACE(deck.summary);
    const MovieView view = Convert(deck);
    ASSERT_TRUE(view.error.empty()) << view.error;
    for (int slide = 1; slide <= deck.slides; ++slide) {
      const int start = view.FrameOf(std::to_string(slide) + ".0");
      ASSERT_GE(start, 0) << "slide " << slide;
      const int first = SlideFirstFrame(view, slide);
      // Every slide is entered by a transition: its frames lie between.
      ASSERT_GT(first, start) << "slide " << slide;
      // The players count frames from 1.
      EXPECT_EQ(SetNumber(view.frames[static_cast<size_t>(start)], "framestart"), first + 1)
          << "slide " << slide;
    }
  }
}

// Each background button's jump by the character placed for it: the AVM1 button's GotoLabel, the
// label the ActionScript 3 click handler of the instance named after the sprite jumps to first.
std::map<uint16_t, std::string> ButtonJumps(const MovieView& view) {
  std::map<uint16_t, std::string> jumps;
  for (const swftest::Tag& tag : view.movie.tags) {
    if (tag.code != swftest::kTagDefineButton) continue;
    const auto button = swftest::DecodeDefineButton(tag);
    EXPECT_TRUE(button.ok()) << button.error;
    for (const swftest::Action& a : button.value.actions) {
      if (a.code == swftest::kActionGotoLabel && !a.strings.empty())
        jumps[button.value.id] = a.strings[0];
    }
  }
  for (const swftest::Abc& abc : AbcBlocks(view)) {
    for (const swftest::AbcClass& c : abc.classes) {
      for (const swftest::AbcTrait& t : c.traits) {
        // "onS00012_CLICK": the click handler of instance S00012, sprite 12.
        unsigned id = 0;
        char tail[8] = {};
        if (t.kind != 1 || std::sscanf(t.name.c_str(), "onS%5u_%7s", &id, tail) != 2 ||
            std::string(tail) != "CLICK")
          continue;
        const auto pushed = abc.pushedStrings.find(t.method);
        if (pushed == abc.pushedStrings.end()) continue;
        for (const std::string& text : pushed->second) {
          if (text.find('.') == std::string::npos) continue;
          jumps[static_cast<uint16_t>(id)] = text;
          break;
        }
      }
    }
  }
  return jumps;
}

TEST_F(SingleSlideFrames, ClickBeforeTheFirstStepGoesToIt) {
  QOV_NEED_AS3_COMPILER(install);
  for (const bool as3 : {false, true}) {
    int checked = 0;
    for (const uint32_t seed : kDeckSeeds) {
      const deckgen::Deck deck = deckgen::GenerateForClicks(seed);
      SCOPED_TRACE(deck.summary + (as3 ? ", ActionScript 3" : ", AVM1"));
      const MovieView view = Convert(deck, as3, install);
      ASSERT_TRUE(view.error.empty()) << view.error;
      std::map<uint16_t, std::string> jumps = ButtonJumps(view);
      for (int slide = 1; slide <= deck.slides; ++slide) {
        const std::string s = std::to_string(slide);
        const int step = view.FrameOf(s + ".1");
        if (step < 0) continue;  // no steps: a click ends the slide
        ++checked;
        for (int f = SlideFirstFrame(view, slide); f >= 0 && f < step; ++f) {
          const uint16_t button = PlacedAt(view.frames[static_cast<size_t>(f)], kBackgroundDepth);
          if (button == 0) continue;
          SCOPED_TRACE("slide " + s + ", frame " + std::to_string(f + 1));
          EXPECT_NE(jumps[button], "");  // the background's button there has a jump
          EXPECT_NE(jumps[button], s + ".LAST");
        }
      }
    }
    EXPECT_GT(checked, 2);
  }
}

// The same in each divided ActionScript 3 slide movie, from its "READY" frame on (a copy plays
// from there): the first frame's button went to the slide's end, and a click landing as a copy
// began to play skipped the steps and the slide.
TEST_F(SingleSlideFrames, DividedActionScript3ClickBeforeTheFirstStepGoesToIt) {
  QOV_NEED_AS3_COMPILER(install);
  const deckgen::Deck deck = deckgen::GenerateForClicks(kDeckSeeds[0]);
  SCOPED_TRACE(deck.summary);
  const std::vector<std::string> movies = Convert(deck, true, 1, install);
  ASSERT_GT(movies.size(), static_cast<size_t>(deck.slides));
  int checked = 0;
  for (int slide = 1; slide <= deck.slides; ++slide) {
    const MovieView view = ReadMovie(movies[static_cast<size_t>(slide)]);
    ASSERT_TRUE(view.error.empty()) << view.error;
    // Each click handler's string constants, by its name.
    std::map<std::string, std::vector<std::string>> pushed;
    for (const swftest::Tag* tag : view.TagsOf(swftest::kTagDoAbc)) {
      const auto doAbc = swftest::DecodeDoAbc(*tag);
      ASSERT_TRUE(doAbc.ok()) << doAbc.error;
      const auto abc = swftest::DecodeAbc(doAbc.value.abc);
      ASSERT_TRUE(abc.ok()) << abc.error;
      for (const swftest::AbcClass& c : abc.value.classes) {
        for (const swftest::AbcTrait& t : c.traits) {
          const auto strings = abc.value.pushedStrings.find(t.method);
          if (t.kind == 1 && strings != abc.value.pushedStrings.end())
            pushed[t.name] = strings->second;
        }
      }
    }
    const std::string s = std::to_string(slide);
    const int step = view.FrameOf(s + ".1");
    if (step < 0) continue;  // no steps: a click ends the slide
    const int first = view.FrameOf("READY");
    ASSERT_GE(first, 0) << "slide " << s;
    ++checked;
    for (int f = first; f < step; ++f) {
      const std::string button =
          PlacementAt(view.frames[static_cast<size_t>(f)], kBackgroundDepth).name;
      if (button.empty()) continue;
      const std::vector<std::string>& jumps = pushed["on" + button + "_CLICK"];
      EXPECT_FALSE(jumps.empty()) << button;
      EXPECT_EQ(std::count(jumps.begin(), jumps.end(), s + ".LAST"), 0)
          << "slide " << s << ", frame " << f + 1 << ": " << button << " ends the slide";
    }
  }
  EXPECT_GT(checked, 2);
}

}  // namespace
}  // namespace conversion_test
