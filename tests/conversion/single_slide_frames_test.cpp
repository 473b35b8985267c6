// The single AVM1 movie's frames of each slide as a viewer meets them, read back with the
// independent decoder: the control bar's knob ranges over the slide's own frames (never over its
// transition, where a knob let go leaves the movie area half drawn), and a click on the slide's
// background before its first step is that step (never the slide's end, which skips its steps),
// also in the ActionScript 3 movies, one and divided.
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
  // The deck converted as one AVM1 movie, read back; its error says when that failed.
  MovieView Convert(const deckgen::Deck& deck) {
    const std::string folder = root_.folder() + std::to_string(deck.seed) + "/";
    const std::string work = folder + "work/", logs = folder + "logs/";
    std::filesystem::create_directories(logs);
    MovieView failed;
    failed.error = "deck " + std::to_string(deck.seed) + " not converted";
    if (!deckgen::WriteWorkFolder(deck, deckgen::Form{false, 0}, work, logs, "")) return failed;
    driver::ResetProgressForLoad();
    const std::string movie = folder + "deck.swf";
    if (stagebuild((work + "convert.txt").c_str(), movie.c_str(), 80, 100, 0, 0, 0, 0, 0) != 0)
      return failed;
    return ReadMovie(movie);
  }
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

TEST_F(SingleSlideFrames, ClickBeforeTheFirstStepGoesToIt) {
  int checked = 0;
  for (const uint32_t seed : kDeckSeeds) {
    const deckgen::Deck deck = deckgen::GenerateForClicks(seed);
    SCOPED_TRACE(deck.summary);
    const MovieView view = Convert(deck);
    ASSERT_TRUE(view.error.empty()) << view.error;
    // Each button's jump, by its id.
    std::map<uint16_t, std::string> jumps;
    for (const swftest::Tag& tag : view.movie.tags) {
      if (tag.code != swftest::kTagDefineButton) continue;
      const auto button = swftest::DecodeDefineButton(tag);
      ASSERT_TRUE(button.ok()) << button.error;
      for (const swftest::Action& a : button.value.actions) {
        if (a.code == swftest::kActionGotoLabel && !a.strings.empty())
          jumps[button.value.id] = a.strings[0];
      }
    }
    for (int slide = 1; slide <= deck.slides; ++slide) {
      const std::string s = std::to_string(slide);
      const int step = view.FrameOf(s + ".1");
      if (step < 0) continue;  // no steps: a click ends the slide
      ++checked;
      for (int f = SlideFirstFrame(view, slide); f >= 0 && f < step; ++f) {
        const uint16_t button = PlacedAt(view.frames[static_cast<size_t>(f)], kBackgroundDepth);
        if (button == 0) continue;
        EXPECT_NE(jumps[button], s + ".LAST") << "slide " << s << ", frame " << f + 1;
      }
    }
  }
  EXPECT_GT(checked, 2);
}

// ActionScript 3, one movie and each divided slide movie: a background click before the slide's
// first step, from its first frame on (a divided copy plays from its "READY" frame), is that
// step. The first frame's button went to the slide's end: a click landing as a divided copy began
// to play skipped the steps and the slide.
TEST_F(SingleSlideFrames, ActionScript3ClickBeforeTheFirstStepGoesToIt) {
  QOV_NEED_AS3_COMPILER(install);
  const deckgen::Deck deck = deckgen::GenerateForClicks(kDeckSeeds[0]);
  SCOPED_TRACE(deck.summary);
  int checked = 0;
  for (const int division : {0, 1}) {
    const std::vector<std::string> movies = Convert(deck, true, division, install);
    ASSERT_FALSE(movies.empty()) << "division " << division;
    for (size_t m = 0; m < movies.size(); ++m) {
      const MovieView view = ReadMovie(movies[m]);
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
      for (int slide = 1; slide <= deck.slides; ++slide) {
        if (division == 1 && static_cast<size_t>(slide) != m) continue;
        const std::string s = std::to_string(slide);
        const int step = view.FrameOf(s + ".1");
        if (step < 0) continue;  // no steps: a click ends the slide
        const int first = division == 0 ? SlideFirstFrame(view, slide) : view.FrameOf("READY");
        ASSERT_GE(first, 0) << "slide " << s;
        ++checked;
        for (int f = first; f < step; ++f) {
          const std::string button =
              PlacementAt(view.frames[static_cast<size_t>(f)], kBackgroundDepth).name;
          if (button.empty()) continue;
          const std::vector<std::string>& jumps = pushed["on" + button + "_CLICK"];
          EXPECT_FALSE(jumps.empty()) << button;
          EXPECT_EQ(std::count(jumps.begin(), jumps.end(), s + ".LAST"), 0)
              << "division " << division << ", slide " << s << ", frame " << f + 1 << ": "
              << button << " ends the slide";
        }
      }
    }
  }
  EXPECT_GT(checked, 3);
}

}  // namespace
}  // namespace conversion_test
