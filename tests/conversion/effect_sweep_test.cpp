// Every effect name twice on one text, through the whole conversion in the four forms of a show
// (AVM1 and ActionScript 3, undivided and divided): first the text as a whole and then letter by
// letter or word by word, and the other way round. Every movie's display list must hold
// together: no placement refused at a taken depth, no move of an empty depth, no id defined twice.
#include <gtest/gtest.h>

#include <filesystem>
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

using effect_deck::Row;

// The extra keys a name needs to do something (its row of the effect deck, or these).
std::vector<std::string> KeysOf(const std::string& name) {
  if (name == "ChangeFont") return {"ANIMATIONTO:DejaVu Serif"};
  if (name == "ChangeFontStyle") return {"ANIMATIONITALIC:ON"};
  return effect_deck::RowOf(name).keys;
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
    std::vector<std::string> second = {"ANIMATIONEFFECT:" + name, "ANIMATIONBTYPE:5",
                                       "ANIMATIONDURATION:0.5", "ANIMATIONTRIGGER:AfterPrevious"};
    second.insert(second.end(), keys.begin(), keys.end());
    if (wholeFirst) second.push_back("ANIMATIONTEXTUNIT:" + unit);
    row.more = {second};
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

  // Converts the deck in the form; the faults of every movie it wrote, "<movie>: <fault>".
  std::vector<std::string> Faults(const std::vector<Row>& rows, const Form& form,
                                  const std::string& install) {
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
      for (const std::string& fault :
           swftest::MovieFaults(view.movie, swftest::MovieRules::kPlayed)) {
        faults.push_back(file.path().filename().string() + ": " + fault);
      }
    }
    return faults;
  }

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
  }
};

TEST_F(EffectSweep, EveryNameBothOrdersAvm1) { Sweep(false, ""); }

TEST_F(EffectSweep, EveryNameBothOrdersActionScript3) {
  QOV_NEED_AS3_COMPILER(install);
  Sweep(true, install);
}

}  // namespace
