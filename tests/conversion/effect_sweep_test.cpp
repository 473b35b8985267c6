// Every effect name twice on one text, through the whole conversion in the four forms of a show
// (AVM1 and ActionScript 3, undivided and divided): first the text as a whole and then letter by
// letter or word by word, and the other way round, the first with an after-effect (dim, hide or
// hide on the next click) and, letters first, the package's intervals for the names that read
// them. Every movie's display list must hold together: no placement refused at a taken depth, no
// move of an empty depth, no id defined twice. Then effects of one object that start together,
// in both orders: each emphasis name with an entrance (Fade, Wipe or Dissolve; letter by letter
// every other name), and each entrance or exit name with the next one, one second and half a
// second long (as a whole, or letter by letter every other name); the object must also stand
// hidden until its click.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/driver/progress.h"
#include "engine/effects/table.h"
#include "tests/conversion/conversion_util.h"
#include "tests/conversion/effect_deck.h"
#include "tests/support/as3compiler.h"
#include "tests/support/sweep.h"

namespace {

using effect_deck::Object;
using effect_deck::Row;
using effect_deck::Then;

constexpr int kIn = effect_deck::kEntrance;

// The extra keys a name needs to do something (its row of the effect deck, or these).
std::vector<std::string> KeysOf(const std::string& name) {
  if (name == "ChangeFont") return {"ANIMATIONTO:DejaVu Serif"};
  if (name == "ChangeFontStyle") return {"ANIMATIONITALIC:ON"};
  return effect_deck::RowOf(name).keys;
}

// The object of a name's row of the effect deck; a text for a name without one.
effect_deck::Object ObjectOf(const std::string& name) {
  const Row row = effect_deck::RowOf(name);
  return row.effect == nullptr ? effect_deck::Object::Text : row.object;
}

// The names whose letter or word interval the package gives (a share of the duration).
bool ReadsPackageInterval(const std::string& name) {
  for (const char* n : {"Appear", "ChangeFontColor", "Transparency", "ChangeFont", "BoldReveal",
                        "StyleEmphasis", "ChangeFontStyle"}) {
    if (name == n) return true;
  }
  return false;
}

// The after-effect of the i-th name's first animation.
std::vector<std::string> AfterEffectOf(size_t i) {
  if (i % 3 == 0) return {"ANIMATIONAFTER:Dim", "ANIMATIONDIM:8421504"};
  if (i % 3 == 1) return {"ANIMATIONAFTER:Hide"};
  return {"ANIMATIONAFTER:HideOnClick"};
}

// The effect name of a row's second animation.
std::string SecondEffect(const Row& row) {
  for (const std::string& key : row.more.at(0)) {
    if (key.starts_with("ANIMATIONEFFECT:")) return key.substr(16);
  }
  return "";
}

// A slide per name (and one for a motion path) of every stride-th: the text, the name's first
// animation on a click and its second after it, one of them by unit (letters for names of even
// index, words for the others).
std::vector<Row> SweepRows(bool wholeFirst, size_t stride) {
  std::vector<std::string> names;
  for (const effects::EffectNameRow& row : effects::EffectNameTable()) names.push_back(row.name);
  names.push_back("PathRight");  // no such name: the motion path
  std::vector<Row> rows;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!testsupport::SweepTakes(i, wholeFirst ? 0 : 1, stride)) continue;
    const std::string& name = names[i];
    const std::string unit = i % 2 == 0 ? "Character" : "Word";
    const std::vector<std::string> keys = KeysOf(name);
    Row row{nullptr, effect_deck::Object::Text, effect_deck::kEntrance, keys, 0};
    row.effect =
        i < effects::EffectNameTable().size() ? effects::EffectNameTable()[i].name : "PathRight";
    if (!wholeFirst) row.keys.push_back("ANIMATIONTEXTUNIT:" + unit);
    const std::vector<std::string> after = AfterEffectOf(i);
    row.keys.insert(row.keys.end(), after.begin(), after.end());
    if (!wholeFirst && ReadsPackageInterval(name)) row.letterTimings = {50, 50};
    std::vector<std::string> second = {"ANIMATIONEFFECT:" + name, "ANIMATIONBTYPE:5",
                                       "ANIMATIONDURATION:0.5", "ANIMATIONTRIGGER:AfterPrevious"};
    second.insert(second.end(), keys.begin(), keys.end());
    if (wholeFirst) second.push_back("ANIMATIONTEXTUNIT:" + unit);
    row.more = {second};
    rows.push_back(row);
  }
  return rows;
}

// Effects of one object that start together (the second with the first), of every stride-th
// emphasis name and entrance or exit name; `entranceFirst` orders each pair the one way or the
// other.
std::vector<Row> TogetherRows(bool entranceFirst, size_t stride) {
  const std::span<const effects::EffectNameRow> table = effects::EffectNameTable();
  static const std::vector<std::pair<const char*, std::vector<std::string>>> entrances = {
      {"Fade", {}}, {"Wipe", {"ANIMATIONDIR:Left"}}, {"Dissolve", {}}};
  std::vector<const char*> enterNames;
  for (const effects::EffectNameRow& row : table) {
    if (row.generator != nullptr && row.visibility == effects::EffectVisibility::EntranceExit)
      enterNames.push_back(row.name);
  }
  // What an entrance needs to come from out of sight: "Appear" enters at 1.0, a flight comes
  // from an edge, ArcUp's path from below the slide.
  const auto enterKeys = [](const std::string& name) {
    std::vector<std::string> keys = KeysOf(name);
    if (name == "Appear") keys.push_back("ANIMATIONTO:1");
    if (name == "Fly" || name == "Crawl") keys.push_back("ANIMATIONDIR:Left");
    if (name == "ArcUp") keys.push_back("ANIMATIONPATH:M 0 1 L 0 0 E");
    return keys;
  };
  std::vector<Row> rows;
  size_t index = 0;  // of the combination, for the sample
  for (size_t i = 0; i < table.size(); ++i) {
    const effects::EffectNameRow& named = table[i];
    if (named.generator == nullptr || named.visibility != effects::EffectVisibility::Emphasis)
      continue;
    if (!testsupport::SweepTakes(index++, entranceFirst ? 0 : 1, stride)) continue;
    const auto& [entrance, entranceKeys] = entrances[i % entrances.size()];
    std::vector<std::string> keys = KeysOf(named.name);
    const Object object = ObjectOf(named.name);
    if (object == Object::Text && i % 2 == 1) keys.push_back("ANIMATIONTEXTUNIT:Character");
    Row row{nullptr, object, kIn, {}, 0};
    if (entranceFirst) {
      row.effect = entrance;
      row.keys = entranceKeys;
      row.more = {Then(named.name, kIn, "0.5", "WithPrevious", keys)};
    } else {
      row.effect = named.name;
      row.keys = keys;
      row.more = {Then(entrance, kIn, "0.5", "WithPrevious", entranceKeys)};
    }
    rows.push_back(row);
  }
  for (size_t i = 0; i < enterNames.size(); ++i) {
    if (!testsupport::SweepTakes(index++, entranceFirst ? 0 : 1, stride)) continue;
    const char* longer = enterNames[i];
    const char* shorter = enterNames[(i + 1) % enterNames.size()];
    std::vector<std::string> longerKeys = enterKeys(longer), shorterKeys = enterKeys(shorter);
    Object object = ObjectOf(longer);
    if (i % 2 == 1) {
      object = Object::Text;
      longerKeys.push_back("ANIMATIONTEXTUNIT:Character");
      shorterKeys.push_back("ANIMATIONTEXTUNIT:Character");
    }
    // The longer one first, or the shorter.
    Row row{entranceFirst ? longer : shorter,         object, kIn,
            entranceFirst ? longerKeys : shorterKeys, 0,      entranceFirst ? "1" : "0.5"};
    row.more = {Then(entranceFirst ? shorter : longer, kIn, entranceFirst ? "0.5" : "1",
                     "WithPrevious", entranceFirst ? shorterKeys : longerKeys)};
    rows.push_back(row);
  }
  return rows;
}

struct Form {
  const char* name;
  bool as3;
  bool divided;
};

class EffectSweep : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SettingsGuard::SetUp();
    ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded()) << "libpicconv.so beside the engine";
    driver::ResetProgressForLoad();
  }

  // Converts the deck in the form; the faults of every movie it wrote, "<movie>: <fault>"; with
  // `hidden`, also each frame of the undivided movie in which a slide's object shows before its
  // first step.
  std::vector<std::string> Faults(const std::vector<Row>& rows, const Form& form,
                                  const std::string& install, bool hidden = false) {
    conversion_test::Root root;
    std::vector<std::string> settings;
    if (form.as3) settings = {"FLASHVERSION:1", "ASVERSION:1", "INSTALLDIR:" + install};
    if (form.divided) settings.push_back("DIVISION:1");
    effect_deck::WriteDeck(root, rows, settings);
    const std::string movie = root / "deck.swf";
    EXPECT_EQ(conversion_test::Convert(root, movie, 0, 0), 0) << root.log();
    std::vector<std::string> faults;
    for (const auto& file : std::filesystem::recursive_directory_iterator(root.path())) {
      if (file.path().extension() != ".swf") continue;
      const conversion_test::MovieView view = conversion_test::ReadMovie(file.path());
      if (!view.error.empty()) {
        faults.push_back(file.path().filename().string() + ": " + view.error);
        continue;
      }
      ++movies_;
      for (const std::string& fault :
           swftest::MovieFaults(view.movie, swftest::MovieRules::kPlayed)) {
        faults.push_back(file.path().filename().string() + ": " + fault);
      }
      if (!hidden || form.divided) continue;
      const std::vector<effect_deck::Stage> stages = effect_deck::Stages(view);
      for (size_t s = 1; s <= rows.size(); ++s) {
        for (const std::string& shown : effect_deck::ShownBeforeFirstStep(view, stages, s)) {
          faults.push_back("slide " + std::to_string(s) + " (" + rows[s - 1].effect + " with " +
                           SecondEffect(rows[s - 1]) + ") shown before its click, " + shown);
        }
      }
    }
    ++decks_;
    return faults;
  }

  // Both orders of the pairs started together, undivided and divided; the faults found, at most
  // 20 shown. ActionScript 3 takes every 3rd pair undivided and every 21st divided (its compiles
  // are most of the sweep's time; AVM1 takes them all), the two orders different ones.
  void SweepTogether(bool as3, const std::string& install) {
    const size_t stride = testsupport::SweepStride();
    for (const bool entranceFirst : {true, false}) {
      for (const bool divided : {false, true}) {
        const std::vector<Row> rows = TogetherRows(entranceFirst, !as3      ? stride
                                                                  : divided ? 42 * stride
                                                                            : 3 * stride);
        SCOPED_TRACE(std::string(as3 ? "AS3" : "AVM1") + (divided ? " divided" : "") +
                     (entranceFirst ? ", entrance or longer first" : ", the other first") + ", " +
                     std::to_string(rows.size()) + " pairs");
        const std::vector<std::string> faults = Faults(rows, {"", as3, divided}, install, true);
        for (size_t i = 0; i < faults.size() && i < 20; ++i) ADD_FAILURE() << faults[i];
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults";
      }
    }
    std::printf("effect sweep, pairs started together: %zu decks, %zu movies\n", decks_, movies_);
  }

  size_t decks_ = 0, movies_ = 0;

  // Both orders in the undivided and the divided form; the faults found, at most 20 shown. A
  // divided ActionScript 3 show compiles a class per slide (seconds each): it takes every 21st
  // name, the two orders different ones.
  void Sweep(bool as3, const std::string& install) {
    const size_t stride = testsupport::SweepStride();
    for (const bool wholeFirst : {true, false}) {
      for (const bool divided : {false, true}) {
        const std::vector<Row> rows = SweepRows(wholeFirst, as3 && divided ? 21 * stride : stride);
        SCOPED_TRACE(std::string(as3 ? "AS3" : "AVM1") + (divided ? " divided" : "") +
                     (wholeFirst ? ", whole first" : ", by unit first") + ", " +
                     std::to_string(rows.size()) + " names");
        const std::vector<std::string> faults = Faults(rows, {"", as3, divided}, install);
        for (size_t i = 0; i < faults.size() && i < 20; ++i) ADD_FAILURE() << faults[i];
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults";
      }
    }
    std::printf("effect sweep, every name: %zu decks, %zu movies\n", decks_, movies_);
  }
};

TEST_F(EffectSweep, EveryNameBothOrdersAvm1) { Sweep(false, ""); }

TEST_F(EffectSweep, EveryNameBothOrdersActionScript3) {
  QOV_NEED_AS3_COMPILER(install);
  Sweep(true, install);
}

TEST_F(EffectSweep, StartedTogetherBothOrdersAvm1) { SweepTogether(false, ""); }

TEST_F(EffectSweep, StartedTogetherBothOrdersActionScript3) {
  QOV_NEED_AS3_COMPILER(install);
  SweepTogether(true, install);
}

}  // namespace
