// Effects of one object that meet, through the whole conversion and read back with the independent
// decoder: an entrance and an emphasis started together (the object stays hidden until the
// entrance, in both orders and both script versions), two mask entrances of different lengths
// (the object stays clipped while the longer one runs), two letter and word entrances started
// together, a dim after a letter animation before a whole one, and package letter timings of the
// restyling text effects (a share of the duration, not seconds).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/conversion/effect_deck.h"
#include "tests/support/as3compiler.h"
#include "tests/support/swfdecode.h"

namespace {

using conversion_test::MovieView;
using effect_deck::kEntrance;
using effect_deck::Object;
using effect_deck::Row;

// What stands at a depth as a player shows it.
struct Shown {
  uint16_t id = 0;
  int32_t x = 0, y = 0;  // pixels
  bool transparent = false;
  uint16_t clipDepth = 0;  // a mask's
};
using Stage = std::map<uint16_t, Shown>;

// The stage after each frame, as an AVM1 player builds it: a new placement at a taken depth is
// refused, a move of an empty depth does nothing.
std::vector<Stage> Stages(const MovieView& view) {
  std::vector<Stage> out;
  Stage stage;
  for (const conversion_test::Frame& frame : view.frames) {
    for (const swftest::Tag* tag : frame.tags) {
      if (tag->code == swftest::kTagRemoveObject2) {
        stage.erase(swftest::DecodeRemoveObject2(*tag).value.depth);
        continue;
      }
      if (tag->code != swftest::kTagPlaceObject2) continue;
      const auto decoded = swftest::DecodePlaceObject2(*tag, view.movie.header.version);
      if (!decoded.ok()) continue;
      const swftest::PlaceObject& p = decoded.value;
      const bool taken = stage.count(p.depth) != 0;
      if (p.hasCharacter && !p.move && taken) continue;
      if (!p.hasCharacter && !taken) continue;
      Shown& at = stage[p.depth];
      if (p.hasCharacter && !p.move) at = Shown{};
      if (p.hasCharacter) at.id = p.characterId;
      if (p.hasMatrix) {
        at.x = p.matrix.translateX / 20;
        at.y = p.matrix.translateY / 20;
      }
      if (p.hasCxform) at.transparent = p.cxform.alphaMult <= 0 && p.cxform.alphaAdd <= 0;
      if (p.hasClipDepth) at.clipDepth = p.clipDepth;
    }
    out.push_back(stage);
  }
  return out;
}

// The slide objects' depths (above the background, below the slide's buttons) that show
// something: on the slide, not transparent, not under an effect's mask (the slide's own clip
// stands below them).
std::vector<uint16_t> ShownDepths(const Stage& stage) {
  std::vector<uint16_t> shown;
  for (const auto& [depth, at] : stage) {
    if (depth < 3 || depth >= 9000 || at.clipDepth != 0 || at.transparent) continue;
    if (at.x <= -effect_deck::kObjectWidth || at.x >= effect_deck::kWidth ||
        at.y <= -effect_deck::kObjectHeight || at.y >= effect_deck::kHeight)
      continue;
    bool clipped = false;
    for (const auto& [maskDepth, mask] : stage) {
      clipped |= mask.clipDepth != 0 && maskDepth >= 3 && maskDepth < depth && depth <= mask.clipDepth;
    }
    if (!clipped) shown.push_back(depth);
  }
  return shown;
}

std::string Depths(const std::vector<uint16_t>& depths) {
  std::string out;
  for (uint16_t d : depths) out += (out.empty() ? "" : " ") + std::to_string(d);
  return out;
}

// A second animation of the slide's object, its keys.
std::vector<std::string> Then(const std::string& effect, int buildType, const char* duration,
                              const char* trigger, std::vector<std::string> keys = {}) {
  keys.insert(keys.end(), {"ANIMATIONEFFECT:" + effect,
                           "ANIMATIONBTYPE:" + std::to_string(buildType),
                           std::string("ANIMATIONDURATION:") + duration,
                           std::string("ANIMATIONTRIGGER:") + trigger});
  return keys;
}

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
    log_ = root.log();
    MovieView view = conversion_test::ReadMovie(movie);
    EXPECT_TRUE(view.error.empty()) << view.error;
    for (const std::string& fault :
         swftest::MovieFaults(view.movie, swftest::MovieRules::kPlayed))
      ADD_FAILURE() << fault;
    return view;
  }

  std::string log_;
};

// Slide s's object shows nothing from the slide's first frame up to its first step, and shows
// when the slide's animations are over.
void ExpectHiddenUntilItsStep(const MovieView& view, const std::vector<Stage>& stages, size_t s,
                              const std::string& what) {
  const std::string n = std::to_string(s);
  const int first = view.FrameOf(n + ".0"), step = view.FrameOf(n + ".1"),
            last = view.FrameOf(n + ".LAST");
  ASSERT_TRUE(first >= 0 && step > first && last > step) << what;
  // The label's frame shows the slide's start picture, the object's own frames follow.
  for (int f = first + 1; f < step; ++f) {
    EXPECT_EQ(Depths(ShownDepths(stages[static_cast<size_t>(f)])), "")
        << what << ": shown in frame " << f << " (the step starts in " << step << ")";
  }
  EXPECT_NE(Depths(ShownDepths(stages[static_cast<size_t>(last)])), "") << what << " at the end";
}

// A text with an entrance and an emphasis started together, in either order: the entrance hides
// it until the click.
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
              {"ANIMATIONTEXTUNIT:Character", "ANIMATIONTO:1"}),
          {"Fly", Object::Text, kEntrance, {"ANIMATIONTEXTUNIT:Character"}, 0, "0.5", nullptr,
           false,
           {Then("Appear", kEntrance, "0.5", "WithPrevious",
                 {"ANIMATIONTEXTUNIT:Word", "ANIMATIONTO:1"})}}};
}

TEST_F(EffectsTogether, EntranceHidesItsObjectWhateverStartsWithItAvm1) {
  const std::vector<Row> rows = EntranceWithEmphasisRows();
  const MovieView view = Convert(rows);
  ASSERT_TRUE(view.error.empty());
  const std::vector<Stage> stages = Stages(view);
  for (size_t s = 1; s <= rows.size(); ++s) {
    ExpectHiddenUntilItsStep(view, stages, s, std::string(rows[s - 1].effect) + " slide " +
                                                  std::to_string(s));
  }
}

TEST_F(EffectsTogether, EntranceHidesItsObjectWhateverStartsWithItActionScript3) {
  QOV_NEED_AS3_COMPILER(install);
  const std::vector<Row> rows = EntranceWithEmphasisRows();
  const MovieView view =
      Convert(rows, {"FLASHVERSION:1", "ASVERSION:1", "INSTALLDIR:" + install});
  ASSERT_TRUE(view.error.empty());
  const std::vector<Stage> stages = Stages(view);
  for (size_t s = 1; s <= rows.size(); ++s) {
    ExpectHiddenUntilItsStep(view, stages, s, std::string(rows[s - 1].effect) + " slide " +
                                                  std::to_string(s));
  }
}

// Two mask entrances of a rectangle on one click, the shorter listed second: the object stays
// under a mask in every frame of the longer one (2 s, 24 frames) but its last.
TEST_F(EffectsTogether, ShorterMaskEntranceLeavesTheLongerOneItsMask) {
  const auto row = [](const char* longer, std::vector<std::string> keys, const char* shorter,
                      std::vector<std::string> shorterKeys) {
    Row r{longer, Object::Rect, kEntrance, keys, 0, "2"};
    r.more = {Then(shorter, kEntrance, "0.5", "WithPrevious", shorterKeys)};
    return r;
  };
  const std::vector<Row> rows = {
      row("Circle", {"ANIMATIONDIR:Out"}, "Wipe", {"ANIMATIONDIR:Left"}),
      row("Wedge", {}, "EaseIn", {}),
      row("Box", {"ANIMATIONDIR:In"}, "Blinds", {"ANIMATIONDIR:Horizontal"}),
      row("Dissolve", {}, "Wipe", {"ANIMATIONDIR:Left"}),
  };
  for (const bool as3 : {false, true}) {
    std::vector<std::string> settings;
    if (as3) {
      QOV_NEED_AS3_COMPILER(install);
      settings = {"FLASHVERSION:1", "ASVERSION:1", "INSTALLDIR:" + install};
    }
    const MovieView view = Convert(rows, settings);
    ASSERT_TRUE(view.error.empty());
    const std::vector<Stage> stages = Stages(view);
    for (size_t s = 1; s <= rows.size(); ++s) {
      const std::string what =
          std::string(as3 ? "AS3 " : "AVM1 ") + rows[s - 1].effect + " with " +
          rows[s - 1].more[0][rows[s - 1].more[0].size() - 4].substr(16);
      const int step = view.FrameOf(std::to_string(s) + ".1");
      ASSERT_GT(step, 0) << what;
      // Step frame c (1 .. 23) of the longer entrance stands in movie frame step + c - 1; its
      // frame 23 is its last, where its mask goes.
      for (int c = 1; c < 23; ++c) {
        const Stage& stage = stages[static_cast<size_t>(step + c - 1)];
        EXPECT_EQ(Depths(ShownDepths(stage)), "") << what << ": whole in step frame " << c;
      }
      EXPECT_NE(Depths(ShownDepths(stages[static_cast<size_t>(step + 22)])), "") << what;
    }
  }
}

// The package's letter interval of 200 % (its timing node's tmPct 200000) on a text of two
// letters animated letter by letter for 2 s (24 frames): the second letter starts 48 frames after
// the first, so the step lasts 72 frames, for every effect whose interval the package may give.
TEST_F(EffectsTogether, PackageLetterIntervalIsAShareOfTheDuration) {
  const std::vector<std::pair<const char*, std::vector<std::string>>> effects = {
      {"Transparency", {"ANIMATIONTO:0.5"}}, {"ChangeFont", {"ANIMATIONTO:DejaVu Serif"}},
      {"BoldReveal", {}},                    {"StyleEmphasis", {}},
      {"ChangeFontStyle", {"ANIMATIONITALIC:ON"}}, {"ChangeFontColor", {}}};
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
    Row r{"Fly", Object::Text, kEntrance, {std::string("ANIMATIONTEXTUNIT:") + unit,
                                           std::string("ANIMATIONAFTER:") + after,
                                           "ANIMATIONDIM:8421504"}, 0};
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
