// The single movie's frames of each slide as a viewer meets them, read back with the independent
// decoder: the control bar's knob ranges over the slide's own frames (never over its transition,
// where a knob let go leaves the movie area half drawn), and in both script versions a click on
// the slide's background before its first step is that step (never the slide's end, which skips
// its steps).
#include <gtest/gtest.h>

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
  // The deck converted as one movie (AVM1, or ActionScript 3 with the compiler of `install`),
  // read back; its error says when that failed.
  MovieView Convert(const deckgen::Deck& deck, bool as3 = false, const std::string& install = "") {
    const std::string folder =
        root_.folder() + std::to_string(deck.seed) + (as3 ? "-as3" : "") + "/";
    const std::string work = folder + "work/", logs = folder + "logs/";
    std::filesystem::create_directories(logs);
    MovieView failed;
    failed.error = "deck " + std::to_string(deck.seed) + " not converted";
    if (!deckgen::WriteWorkFolder(deck, deckgen::Form{as3, 0}, work, logs, install)) return failed;
    driver::ResetProgressForLoad();
    const std::string movie = folder + "deck.swf";
    if (stagebuild((work + "convert.txt").c_str(), movie.c_str(), 80, 100, 0, 0, 0, 0, 0) != 0)
      return failed;
    return ReadMovie(movie);
  }
  testsupport::TempFolder root_{"singleslideframes"};
};

// The character a frame places at a depth (0: none).
uint16_t PlacedAt(const Frame& frame, uint16_t depth) {
  uint16_t id = 0;
  for (const swftest::Tag* tag : frame.tags) {
    if (tag->code != swftest::kTagPlaceObject2) continue;
    const auto place = swftest::DecodePlaceObject2(*tag);
    if (place.ok() && place.value.depth == depth && place.value.hasCharacter)
      id = place.value.characterId;
  }
  return id;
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

}  // namespace
}  // namespace conversion_test
