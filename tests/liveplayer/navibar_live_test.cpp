// The loading screen and the control-bar movie in the real player: a three-slide deck of solid
// colours with the loading screen and the bar with its slide index. The bar loads the main movie
// (the loading screen passes to slide 1 with nothing of it left), its next button moves to slide
// 2, and the third index item jumps to slide 3. AVM1, and ActionScript 3 with the compiler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/support/as3compiler.h"
#include "tests/support/pictures.h"
#include "tests/support/playercheck.h"

namespace {

using conversion_test::Root;
using testsupport::Bitmap;

constexpr int32_t kBarWidth = 600, kBarHeight = 320;
const uint8_t kColours[3][3] = {{220, 40, 40}, {40, 200, 60}, {40, 60, 220}};

std::string ConvertDeck(const Root& root, bool as3, const std::string& install) {
  conversion_test::InstallFixture(root, "single", [&](std::vector<std::string>& lines) {
    lines.insert(lines.end(), {"SLIDENUM:3", "SLIDECLICK", "BACKGROUND:@WORK@slide00000003.jpg",
                               "SLIDEEND"});
    conversion_test::SetKey(lines, "SLIDECOUNT", "3");
    conversion_test::SetKey(lines, "LOADING", "1");
    conversion_test::SetKey(lines, "NAVI", "1");
    conversion_test::SetKey(lines, "NAVIINDEX", "1");
    conversion_test::SetKey(lines, "NAVIINDEXSLIDENUMBER", "1");
    if (as3) {
      conversion_test::SetKey(lines, "FLASHVERSION", "1");
      conversion_test::SetKey(lines, "ASVERSION", "1");
      conversion_test::SetKey(lines, "INSTALLDIR", install);
    }
  });
  // Written after the fixture, whose own pictures they replace.
  for (int n = 0; n < 3; ++n) {
    const testsupport::Rgb colour = {kColours[n][0], kColours[n][1], kColours[n][2]};
    testsupport::WriteTestJpeg(root.work() + "slide0000000" + std::to_string(n + 1) + ".jpg", 320,
                               240, [colour](int, int) { return colour; });
  }
  const std::string movie = root / "deck.swf";
  EXPECT_EQ(conversion_test::Convert(root, movie, 0, 0), 0) << root.log();
  return root / "deck_navi.swf";
}

// The slide whose colour is nearest to the movie area's centre (the 320 x 240 movie fitted at
// 1.125 into 360 x 270 at (230, 7)); 0 when none is within reach (the loading screen is white).
int ShownSlide(const Bitmap& b) {
  const size_t at = (static_cast<size_t>(7 + 135) * kBarWidth + 230 + 180) * 3;
  if (b.rgb.size() < at + 3) return 0;
  int best = 0, bestDistance = 3 * 40;
  for (int n = 0; n < 3; ++n) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d += std::abs(int{b.rgb[at + c]} - int{kColours[n][c]});
    if (d < bestDistance) best = n + 1, bestDistance = d;
  }
  return best;
}
bool ShowsSlide(const Bitmap& b, int slide) { return ShownSlide(b) == slide; }

// The bar of one back end in the running session: next shows slide 2, which stays (the main
// movie does not play on past it), and the third index item slide 3.
void CheckBar(testsupport::PlayerSession& session, const std::string& bar) {
  ASSERT_TRUE(conversion_test::Exists(bar));
  ASSERT_TRUE(session.LoadPlain(bar)) << session.player().Error();
  Bitmap shown;
  EXPECT_TRUE(session.PaintUntil([](const Bitmap& b) { return ShowsSlide(b, 1); }, 25000, shown))
      << "slide 1 after the loading screen, shown " << ShownSlide(shown);
  // Next: row (230, 283), its button at (80, 5).
  ASSERT_TRUE(session.player().Click(230 + 90, 283 + 15));
  EXPECT_TRUE(session.PaintUntil([](const Bitmap& b) { return ShowsSlide(b, 2); }, 15000, shown))
      << "slide 2 after next, shown " << ShownSlide(shown);
  EXPECT_FALSE(session.PaintUntil([](const Bitmap& b) { return !ShowsSlide(b, 2); }, 1500, shown))
      << "slide 2 left by itself, shown " << ShownSlide(shown);
  // The index: panel (10, 7), items 26 px high 30 px apart from y 4; the third at y 64.
  ASSERT_TRUE(session.player().Click(10 + 40, 7 + 64 + 13));
  EXPECT_TRUE(session.PaintUntil([](const Bitmap& b) { return ShowsSlide(b, 3); }, 15000, shown))
      << "slide 3 from the index, shown " << ShownSlide(shown);
}

// One browser for both back ends (ActionScript 3 only with the compiler).
TEST(NaviBarLive, LoadingNextAndIndexInBothBackEnds) {
  SKIP_PLAYER_TESTS_UNDER_SANITIZERS();
  ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded());
  Root avm1Root;
  const std::string avm1 = ConvertDeck(avm1Root, false, "");
  const std::string install = testsupport::As3InstallFolder();
  Root as3Root;
  const std::string as3 = install.empty() ? std::string() : ConvertDeck(as3Root, true, install);
  testsupport::PlayerSession session(kBarWidth, kBarHeight);
  ASSERT_TRUE(session.ok());
  {
    SCOPED_TRACE("AVM1");
    CheckBar(session, avm1);
  }
  if (install.empty()) {
    if (testsupport::As3CompilerRequired()) FAIL() << "no AS3 compiler";
    GTEST_SKIP() << "skipped: no AS3 compiler";
  }
  SCOPED_TRACE("ActionScript 3");
  CheckBar(session, as3);
}

}  // namespace
