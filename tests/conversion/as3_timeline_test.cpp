// ActionScript 3 timelines hold the player's rules whatever the deck combines (the movie check's
// kPlayed rules): in every frame at most one placement per depth unless a removal comes between,
// a symbol class bound in a frame where its character is already defined, and a frame script that
// addresses only the instances standing in its frame. The example deck's combinations that once
// broke them, undivided and divided.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/driver/progress.h"
#include "tests/conversion/as3_rules_deck.h"
#include "tests/conversion/conversion_util.h"
#include "tests/support/as3compiler.h"
#include "tests/support/swfdecode.h"

namespace conversion_test {
namespace {

class As3Timeline : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SettingsGuard::SetUp();
    ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded()) << "libpicconv.so beside the engine";
    driver::ResetProgressForLoad();
  }
};

// The example with one combination each, and divided (the main movie and its slide movies) with
// all of them; every movie passes the movie check with the player's rules.
TEST_F(As3Timeline, ExampleCombinationsKeepThePlayersRules) {
  QOV_NEED_AS3_COMPILER(install);
  namespace deck = as3_rules_deck;
  const struct {
    const char* what;
    int division;
    std::function<void(std::vector<std::string>&)> edit;
  } cases[] = {
      {"slide sound clicked again by a shape", 0, [](auto& l) { deck::AddClickSound(l, false); }},
      {"slide sound clicked again by a text run", 0, [](auto& l) { deck::AddClickSound(l, true); }},
      {"circle into an animated button", 0,
       [](auto& l) { deck::MaskedIntoAnimatedOval(l, "CircleOut"); }},
      // The comb leads to a slide before the last, whose background button shares depth 2 with
      // the comb's first mask.
      {"comb into an animated button", 0,
       [](auto& l) { deck::MaskedIntoAnimatedOval(l, "CombVertical"); }},
      {"an entrance after the slide's start", 0, [](auto& l) { deck::FadeInRectangle(l); }},
      {"steps without length in one frame", 0, [](auto& l) { deck::StepsWithoutLength(l); }},
      {"a clickable shape entering by a Dissolve", 0,
       [](auto& l) { deck::DissolveIntoClickSound(l); }},
      {"a clickable shape entering by a Dissolve, divided", 1,
       [](auto& l) { deck::DissolveIntoClickSound(l); }},
      {"all of them, divided", 1, [](auto& l) { deck::Edit(l); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Root root;
    InstallExample(root, install, [&](std::vector<std::string>& lines) {
      SetKey(lines, "FLASHVERSION", "1");
      SetKey(lines, "ASVERSION", "1");
      SetKey(lines, "HTML5", "0");
      SetKey(lines, "DIVISION", std::to_string(c.division));
      deck::WriteSlide2Page(root.work());
      c.edit(lines);
    });
    ASSERT_EQ(Convert(root, root / "deck.swf", 0, 0), 0) << root.log();
    EXPECT_EQ(root.log().find("ERRORINFO"), npos) << root.log();
    EXPECT_EQ(Joined(swftest::CheckMoviesBelow(root.path(), swftest::MovieRules::kPlayed)), "");
  }
}

}  // namespace
}  // namespace conversion_test
