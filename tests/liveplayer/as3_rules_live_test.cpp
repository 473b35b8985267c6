// The example deck with what its ActionScript 3 form once lost against the AVM1 form (see
// tests/conversion/as3_rules_deck.h), in the real player: slide 1's sound is heard and so is an
// invisible shape's click on slide 2, which plays the same sound; slide 2's rectangle does not
// show before its entrance; slide 3, entered through a comb, moves on to slide 4 on a click;
// slide 4's oval shows after its entrance and leads back to slide 1; no script error on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/conversion/as3_rules_deck.h"
#include "tests/conversion/conversion_util.h"
#include "tests/liveplayer/live_util.h"
#include "tests/support/as3compiler.h"
#include "tests/support/fontrender.h"
#include "tests/support/playercheck.h"

namespace as3_rules_live {

using conversion_test::Root;
using testsupport::Bitmap;
namespace deck = as3_rules_deck;

constexpr int32_t kWidth = 960, kHeight = 540;
// Held, the clock moves one frame (15 per second) a step; frames are painted at a quarter size.
constexpr int32_t kQuarter = 4;
constexpr double kFrameMs = 1000.0 / 15 + 0.0001;
// The rows above the slides' shapes.
constexpr int32_t kTitleBottom = 295;

Bitmap Background(int slide, int32_t divisor) {
  Bitmap b;
  const std::string path = std::string(QOV_SOURCE_DIR) + "/examples/deck/work/bg0000000" +
                           std::to_string(slide) + ".jpg";
  EXPECT_TRUE(testsupport::ReadPicture(path, kWidth / divisor, kHeight / divisor, b)) << path;
  return b;
}

// The box left, top, width, height of the slide (pixels) in a picture painted at 1 / divisor.
double BoxPsnr(const Bitmap& a, const Bitmap& b, int left, int top, int width, int height,
               int32_t divisor) {
  return testsupport::Psnr(testsupport::Crop(a, left / divisor, top / divisor,
                                             (left + width) / divisor, (top + height) / divisor),
                           testsupport::Crop(b, left / divisor, top / divisor,
                                             (left + width) / divisor, (top + height) / divisor));
}

using As3RulesLive = liveplayer::LiveConversion;

TEST_F(As3RulesLive, SoundsClicksAndEntrancesAsInTheAvm1Form) {
  QOV_NEED_AS3_COMPILER(install);
  Root root;
  conversion_test::InstallExample(root, install, [&](std::vector<std::string>& lines) {
    conversion_test::SetKey(lines, "FLASHVERSION", "1");
    conversion_test::SetKey(lines, "ASVERSION", "1");
    conversion_test::SetKey(lines, "HTML5", "0");
    deck::WriteSlide2Page(root.work());
    deck::Edit(lines);
  });
  const std::string movie = root / "deck.swf";
  ASSERT_EQ(conversion_test::Convert(root, movie, 0, 0), 0) << root.log();

  testsupport::PlayerSession session(kWidth, kHeight);
  ASSERT_TRUE(session.ok());
  auto& player = session.player();
  ASSERT_TRUE(session.LoadPlain(movie)) << player.Error();
  // Slide 1's sound, from the load on (heard in steps, for a slow start).
  std::string heard;
  EXPECT_TRUE(
      testsupport::Eventually([&] { return session.LoudestHeard(2000, heard) > 0.02; }, 10000))
      << "slide 1 silent: " << heard.substr(0, 800);
  const Bitmap slide1 = Background(1, 1), slide2 = Background(2, kQuarter),
               slide3 = Background(3, 1), slide4 = Background(4, 1);
  Bitmap shown;
  EXPECT_TRUE(session.PaintUntil(
      [&](const Bitmap& b) { return BoxPsnr(b, slide1, 0, 330, kWidth, 210, 1) >= 30; }, 20000,
      shown));

  // Frame by frame from the click on slide 1 until slide 2 stands: its rectangle fades in after
  // the slide has started, so in the slide's first frames its box shows the background (it once
  // showed the rectangle whole for a frame before its fade began).
  ASSERT_TRUE(player.HoldClock(true)) << player.Error();
  ASSERT_TRUE(player.Click(kWidth / 2, kHeight / 2));
  int standing = -1;
  double faintest = 1000;
  std::string seen;
  for (int f = 0; f < 60 && (standing < 0 || f < standing + 4); ++f) {
    ASSERT_TRUE(player.Step(kFrameMs)) << player.Error();
    Bitmap frame;
    ASSERT_TRUE(player.PaintScaled(frame, kQuarter)) << player.Error();
    if (standing < 0 && BoxPsnr(frame, slide2, 0, 0, kWidth, 295, kQuarter) >= 28) standing = f;
    if (standing >= 0) {
      const double box = BoxPsnr(frame, slide2, deck::kRectLeft, deck::kRectTop, deck::kRectWidth,
                                 deck::kRectHeight, kQuarter);
      faintest = std::min(faintest, box);
      seen += " " + std::to_string(box);
    }
    // QOV_LIVE_FRAMES names a folder that gets these frames as PNG files.
    if (const char* keep = std::getenv("QOV_LIVE_FRAMES")) {
      testsupport::WritePng(std::string(keep) + "/as3rules-" + std::to_string(f) + ".png", frame);
    }
  }
  EXPECT_GE(standing, 0) << "slide 2 not reached";
  EXPECT_GE(faintest, 22) << "slide 2's rectangle shown before its entrance:" << seen;
  ASSERT_TRUE(player.HoldClock(false)) << player.Error();

  // A click on the invisible shape plays slide 1's sound again.
  ASSERT_TRUE(player.Click(deck::kSoundLeft + deck::kSoundWidth / 2,
                           deck::kSoundTop + deck::kSoundHeight / 2));
  EXPECT_GT(session.LoudestHeard(1500, heard), 0.02) << "click silent: " << heard.substr(0, 800);

  // Slide 2 moves on by itself; slide 3 comes through a comb, and a click on its background,
  // clear of the oval, leads to slide 4.
  const auto stands = [&](const Bitmap& source) {
    return [&](const Bitmap& b) { return BoxPsnr(b, source, 0, 0, kWidth, kTitleBottom, 1) >= 30; };
  };
  EXPECT_TRUE(session.PaintUntil(stands(slide3), 15000, shown)) << "slide 3 not reached";
  ASSERT_TRUE(player.Click(200, 480));
  EXPECT_TRUE(session.PaintUntil(stands(slide4), 6000, shown)) << "slide 3 did not move on";
  // Slide 4's oval enters, and a click on it leads to slide 1.
  const auto ovalShown = [&](const Bitmap& b) {
    return BoxPsnr(b, slide4, deck::kOvalLeft, deck::kOvalTop, deck::kOvalWidth, deck::kOvalHeight,
                   1) < 20;
  };
  EXPECT_TRUE(session.PaintUntil(ovalShown, 5000, shown)) << "slide 4's oval not shown";
  ASSERT_TRUE(
      player.Click(deck::kOvalLeft + deck::kOvalWidth / 2, deck::kOvalTop + deck::kOvalHeight / 2));
  EXPECT_TRUE(session.PaintUntil(
      [&](const Bitmap& b) { return BoxPsnr(b, slide1, 0, 330, kWidth, 210, 1) >= 30; }, 6000,
      shown))
      << "the oval's click did not lead to slide 1";

  std::string log;
  ASSERT_TRUE(player.ConsoleLog(log)) << player.Error();
  for (const char* error : {"TypeError", "ReferenceError", "VerifyError", "Error running"}) {
    EXPECT_EQ(log.find(error), std::string::npos) << error << " in " << log;
  }
}

}  // namespace as3_rules_live
