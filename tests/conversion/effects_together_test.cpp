// Effects of one object that meet, through the whole conversion and read back with the independent
// decoder: an entrance and an emphasis started together (the object stays hidden until the
// entrance, in both orders and both script versions), two letter and word entrances started
// together, two mask entrances of different lengths (the object stays clipped while the longer
// one runs), a dim after a letter animation before a whole one, and package letter timings of
// the restyling text effects (a share of the duration, not seconds).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/conversion/effect_deck.h"
#include "tests/support/as3compiler.h"
#include "tests/support/swfdecode.h"

namespace {

using conversion_test::MovieView;
using effect_deck::Depths;
using effect_deck::kEntrance;
using effect_deck::Object;
using effect_deck::Row;
using effect_deck::ShownDepths;
using effect_deck::Stage;
using effect_deck::Stages;
using effect_deck::Then;

class EffectsTogether : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SettingsGuard::SetUp();
    driver::ResetProgressForLoad();
  }

  // The deck converted (settings: the deck's own lines replaced or added), read back; the movie
  // holds to the movie check's played rules.
  MovieView Convert(const std::vector<Row>& rows, const std::vector<std::string>& settings = {}) {
    conversion_test::Root root;
    effect_deck::WriteDeck(root, rows, settings);
    const std::string movie = root / "deck.swf";
    EXPECT_EQ(conversion_test::Convert(root, movie, 0, 0), 0) << root.log();
    MovieView view = conversion_test::ReadMovie(movie);
    EXPECT_TRUE(view.error.empty()) << view.error;
    for (const std::string& fault : swftest::MovieFaults(view.movie, swftest::MovieRules::kPlayed))
      ADD_FAILURE() << fault;
    return view;
  }
};

// Slide s's object shows nothing from the slide's first frame up to its first step, and shows
// when the slide's animations are over.
void ExpectHiddenUntilItsStep(const MovieView& view, const std::vector<Stage>& stages, size_t s,
                              const std::string& what) {
  for (const std::string& shown : effect_deck::ShownBeforeFirstStep(view, stages, s))
    ADD_FAILURE() << what << ": shown before its step, " << shown;
  const int last = view.FrameOf(std::to_string(s) + ".LAST");
  ASSERT_GT(last, view.FrameOf(std::to_string(s) + ".1")) << what;
  EXPECT_NE(Depths(ShownDepths(stages[static_cast<size_t>(last)])), "") << what << " at the end";
}

// A text with an entrance and an emphasis started together, in either order (the emphasis takes
// the deck's build type 8, which it does not read): the entrance hides it until the click.
std::vector<Row> EntranceWithEmphasisRows() {
  const auto row = [](const char* first, int firstType, const std::string& second, int secondType,
                      std::vector<std::string> keys) {
    Row r{first, Object::Text, firstType, keys, 0};
    r.more = {Then(second, secondType, "0.5", "WithPrevious", keys)};
    return r;
  };
  const std::vector<std::string> letters = {"ANIMATIONTEXTUNIT:Character"};
  return {row("Fade", kEntrance, "BoldFlash", 8, {}),
          row("BoldFlash", 8, "Fade", kEntrance, {}),
          row("Wipe", kEntrance, "BoldFlash", 8, {"ANIMATIONDIR:Left"}),
          row("Dissolve", kEntrance, "BoldFlash", 8, {}),
          row("Fade", kEntrance, "BoldFlash", 8, letters),
          row("BoldFlash", 8, "Fade", kEntrance, letters),
          // Two letter and word entrances of one text at once ("Appear" enters with 1.0).
          row("Fly", kEntrance, "Appear", kEntrance,
              {"ANIMATIONTEXTUNIT:Character", "ANIMATIONDIR:Left", "ANIMATIONTO:1"}),
          {"Fly",
           Object::Text,
           kEntrance,
           {"ANIMATIONTEXTUNIT:Character", "ANIMATIONDIR:Left"},
           0,
           "0.5",
           nullptr,
           false,
           {Then("Appear", kEntrance, "0.5", "WithPrevious",
                 {"ANIMATIONTEXTUNIT:Word", "ANIMATIONTO:1"})}}};
}

// Two mask entrances of a rectangle on one click, 2 s and half a second, the shorter listed
// second.
std::vector<Row> MaskEntrancePairRows() {
  const auto row = [](const char* longer, std::vector<std::string> keys, const char* shorter,
                      std::vector<std::string> shorterKeys) {
    Row r{longer, Object::Rect, kEntrance, keys, 0, "2"};
    r.more = {Then(shorter, kEntrance, "0.5", "WithPrevious", shorterKeys)};
    return r;
  };
  return {row("Circle", {"ANIMATIONDIR:Out"}, "Wipe", {"ANIMATIONDIR:Left"}),
          row("Wedge", {}, "EaseIn", {}),
          row("Box", {"ANIMATIONDIR:In"}, "Blinds", {"ANIMATIONDIR:Horizontal"}),
          row("Dissolve", {}, "Wipe", {"ANIMATIONDIR:Left"})};
}

// One deck of both kinds of rows: each slide's object hidden until its click; the rectangle of a
// pair of mask entrances under a mask in every frame of the longer one (24 frames) but its last.
void ExpectStartedTogether(const MovieView& view, const std::string& form) {
  ASSERT_TRUE(view.error.empty());
  const std::vector<Stage> stages = Stages(view);
  const std::vector<Row> hidden = EntranceWithEmphasisRows(), masks = MaskEntrancePairRows();
  for (size_t s = 1; s <= hidden.size() + masks.size(); ++s) {
    const Row& row = s <= hidden.size() ? hidden[s - 1] : masks[s - 1 - hidden.size()];
    const std::string what = form + " slide " + std::to_string(s) + ", " + row.effect;
    ExpectHiddenUntilItsStep(view, stages, s, what);
    if (s <= hidden.size()) continue;
    // Step frame c (1 .. 23) of the longer entrance stands in movie frame step + c - 1; its
    // frame 23 is its last, where its mask goes.
    const int step = view.FrameOf(std::to_string(s) + ".1");
    for (int c = 1; c < 23; ++c) {
      EXPECT_EQ(Depths(ShownDepths(stages[static_cast<size_t>(step + c - 1)])), "")
          << what << ": whole in step frame " << c;
    }
    EXPECT_NE(Depths(ShownDepths(stages[static_cast<size_t>(step + 22)])), "") << what;
  }
}

std::vector<Row> StartedTogetherRows() {
  std::vector<Row> rows = EntranceWithEmphasisRows();
  const std::vector<Row> masks = MaskEntrancePairRows();
  rows.insert(rows.end(), masks.begin(), masks.end());
  return rows;
}

TEST_F(EffectsTogether, StartedTogetherAvm1) {
  ExpectStartedTogether(Convert(StartedTogetherRows()), "AVM1");
}

TEST_F(EffectsTogether, StartedTogetherActionScript3) {
  QOV_NEED_AS3_COMPILER(install);
  ExpectStartedTogether(
      Convert(StartedTogetherRows(), {"FLASHVERSION:1", "ASVERSION:1", "INSTALLDIR:" + install}),
      "AS3");
}

// The package's letter interval of 200 % (its timing node's tmPct 200000) on a text of two
// letters animated letter by letter for 2 s (24 frames): the second letter starts 48 frames after
// the first, so the step lasts 72 frames, for every effect whose interval the package may give.
TEST_F(EffectsTogether, PackageLetterIntervalIsAShareOfTheDuration) {
  const std::vector<std::pair<const char*, std::vector<std::string>>> effects = {
      {"Transparency", {"ANIMATIONTO:0.5"}},
      {"ChangeFont", {"ANIMATIONTO:DejaVu Serif"}},
      {"BoldReveal", {}},
      {"StyleEmphasis", {}},
      {"ChangeFontStyle", {"ANIMATIONITALIC:ON"}},
      {"ChangeFontColor", {}}};
  std::vector<Row> rows;
  for (const auto& [effect, keys] : effects) {
    Row row{effect, Object::Text, kEntrance, keys, 0, "2"};
    row.keys.push_back("ANIMATIONTEXTUNIT:Character");
    row.letterTimings = {200};
    rows.push_back(row);
  }
  const MovieView view = Convert(rows);
  ASSERT_TRUE(view.error.empty());
  for (size_t s = 1; s <= rows.size(); ++s) {
    const std::string n = std::to_string(s);
    const int steps = view.FrameOf(n + ".LAST") - view.FrameOf(n + ".1");
    // The step's frames and the final click's wait.
    EXPECT_TRUE(steps >= 72 && steps <= 76) << rows[s - 1].effect << ": " << steps << " frames";
  }
}

// An after-effect of a letter or word animation, then a whole animation (a turn) of the same text
// on the next click: the next-step tags (a dim of every letter) come while the letters still
// stand, and the whole text the letters' end puts back is dimmed or hidden as they were (the
// movie check, in Convert, holds the display list to what a player does).
TEST_F(EffectsTogether, AfterEffectOfLettersBeforeAWholeAnimation) {
  const auto row = [](const char* unit, const char* after) {
    Row r{"Fly",
          Object::Text,
          kEntrance,
          {std::string("ANIMATIONTEXTUNIT:") + unit, std::string("ANIMATIONAFTER:") + after,
           "ANIMATIONDIM:8421504"},
          0};
    r.more = {Then("Spin", 8, "0.5", "OnPageClick", {"ANIMATIONTO:90"})};
    return r;
  };
  const std::vector<Row> rows = {row("Character", "Dim"), row("Word", "Dim"),
                                 row("Character", "HideOnClick"), row("Word", "Hide")};
  const MovieView view = Convert(rows);
  ASSERT_TRUE(view.error.empty());
  const std::vector<Stage> stages = Stages(view);
  for (size_t s = 1; s <= 2; ++s) {
    const int last = view.FrameOf(std::to_string(s) + ".LAST");
    ASSERT_GT(last, 0);
    EXPECT_NE(Depths(ShownDepths(stages[static_cast<size_t>(last)])), "") << "dimmed " << s;
  }
}

}  // namespace
