// Two invisible shapes that share one click sound, in ActionScript 3 with the real compiler:
// in the real player a click on each plays the sound (heard through the page's audio tap).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/conversion/shared_buttons_deck.h"
#include "tests/support/as3compiler.h"
#include "tests/support/playercheck.h"

namespace shared_buttons_live {

using conversion_test::Root;
using testsupport::Bitmap;

constexpr int32_t kWidth = 960, kHeight = 540;

TEST(SharedButtonsLive, EachShapePlaysTheSharedClickSound) {
  SKIP_PLAYER_TESTS_UNDER_SANITIZERS();
  QOV_NEED_AS3_COMPILER(install);
  ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded());
  driver::ResetProgressForLoad();
  Root root;
  conversion_test::InstallExample(root, install, [](std::vector<std::string>& lines) {
    conversion_test::SetKey(lines, "FLASHVERSION", "1");
    conversion_test::SetKey(lines, "ASVERSION", "1");
    shared_buttons_deck::Edit(lines, true);
  });
  const std::string movie = root / "deck.swf";
  ASSERT_EQ(conversion_test::Convert(root, movie, 0, 0), 0) << root.log();

  testsupport::PlayerSession session(kWidth, kHeight);
  ASSERT_TRUE(session.ok());
  ASSERT_TRUE(session.LoadPlain(movie)) << session.player().Error();
  // Slide 1 is on (its text drawn) and silent.
  Bitmap shown;
  ASSERT_TRUE(session.PaintUntil([](const Bitmap& b) { return !b.rgb.empty(); }, 20000, shown));
  std::string heard;
  EXPECT_LT(session.LoudestHeard(1200, heard), 0.02) << heard.substr(0, 2000);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE("shape " + std::to_string(k + 1));
    ASSERT_TRUE(session.player().Click(
        shared_buttons_deck::kShapeLeft[k] + shared_buttons_deck::kShapeWidth / 2,
        shared_buttons_deck::kShapeTop + shared_buttons_deck::kShapeHeight / 2));
    EXPECT_GT(session.LoudestHeard(1500, heard), 0.02) << heard.substr(0, 2000);
    std::string console;
    ASSERT_TRUE(session.player().ConsoleLog(console));
    EXPECT_EQ(console.find("Error"), std::string::npos) << console;
  }
}

}  // namespace shared_buttons_live
