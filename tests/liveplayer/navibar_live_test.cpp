// The loading screen and the control-bar movie in the real player: a fourteen-slide deck of
// solid colours with the loading screen and the bar with its slide index, longer than the index
// shows. The bar loads the main movie (the loading screen passes to slide 1 with nothing of it
// left), and its buttons move between the slides: next, an index item, previous, last, first,
// play (clicked on its triangle), and the index scrolled down and back up; pause holds a timed
// slide and play resumes it; the sound button silences the last slide's sound and gives it back.
// AVM1, and ActionScript 3 with the compiler.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/liveplayer/live_util.h"
#include "tests/support/as3compiler.h"
#include "tests/support/fontrender.h"
#include "tests/support/mediafiles.h"
#include "tests/support/pictures.h"
#include "tests/support/playercheck.h"

namespace navibar_live {

using conversion_test::Root;
using testsupport::Bitmap;

constexpr int32_t kBarWidth = 600, kBarHeight = 320;
constexpr int kSlides = 14;
// The one slide that moves on by itself, after its time; the last slide has a looped sound.
constexpr int kTimedSlide = 13, kSlideSeconds = 3;
// Apart by 90 in at least one channel, and from the white loading screen.
const uint8_t kColours[kSlides][3] = {
    {220, 40, 40},  {40, 200, 60},  {40, 60, 220},  {220, 220, 40}, {220, 40, 220},
    {40, 220, 220}, {130, 40, 40},  {40, 130, 40},  {40, 40, 130},  {130, 130, 40},
    {130, 40, 130}, {40, 130, 130}, {220, 130, 40}, {40, 40, 40}};

// slide00000001.jpg ... slide00000014.jpg
std::string SlidePicture(int slide) {
  return "slide000000" + std::string(slide < 10 ? "0" : "") + std::to_string(slide) + ".jpg";
}

std::string ConvertDeck(const Root& root, bool as3, const std::string& install) {
  conversion_test::InstallFixture(root, "single", [&](std::vector<std::string>& lines) {
    for (int n = 3; n <= kSlides; ++n) {
      lines.insert(lines.end(), {"SLIDENUM:" + std::to_string(n),
                                 n == kTimedSlide ? "SLIDETIME:" + std::to_string(kSlideSeconds)
                                                  : std::string("SLIDECLICK"),
                                 "BACKGROUND:@WORK@" + SlidePicture(n)});
      if (n == kSlides) lines.insert(lines.end(), {"SLIDESOUND:tone", "SLIDESOUNDLOOP:1"});
      lines.push_back("SLIDEEND");
    }
    conversion_test::SetKey(lines, "SLIDECOUNT", std::to_string(kSlides));
    conversion_test::SetKey(lines, "LOADING", "1");
    conversion_test::SetKey(lines, "NAVI", "1");
    conversion_test::SetKey(lines, "NAVIINDEX", "1");
    conversion_test::SetKey(lines, "NAVIINDEXSLIDENUMBER", "1");
    if (as3) {
      conversion_test::UseAs3(lines, install);
    }
  });
  // The last slide's sound, named in its export page: a second of 440 Hz, looped.
  std::filesystem::create_directory(root.work() + "convert.files");
  conversion_test::WriteAll(root.work() + "convert.files/slide0014.htm",
                            "<html><body>\n<p:sound name=\"tone\" href=\"tone.wav\"></p:sound>\n"
                            "</body></html>\n");
  mediatest::WritePcmWav(root.work() + "convert.files/tone.wav",
                         mediatest::Sine(11025, 11025, 440, 12000), 1, 11025, 16);
  liveplayer::WritePlainSlides(root, kColours, kSlides, SlidePicture);
  const std::string movie = root / "deck.swf";
  EXPECT_EQ(conversion_test::Convert(root, movie, 0, 0), 0) << root.log();
  return root / "deck_navi.swf";
}

// The slide whose colour is nearest to the movie area's centre (the 320 x 240 movie fitted at
// 1.125 into 360 x 270 at (230, 7)); 0 when none is within reach (the loading screen is white).
int ShownSlide(const Bitmap& b) {
  return liveplayer::NearestSlide(b, kBarWidth, 230 + 180, 7 + 135, kColours, kSlides, 3 * 40);
}
bool ShowsSlide(const Bitmap& b, int slide) { return ShownSlide(b) == slide; }

// The row's buttons (row at (230, 283), buttons 20 px square at y 5; the play triangle's centre
// 8 px in; play and pause, and the two sound buttons, share a spot) and the index panel at
// (10, 7): scroll buttons 20 px high at its top and bottom, the list below the top one, items
// 26 px high 30 px apart from y 4.
constexpr int32_t kRowY = 283 + 15;
constexpr int32_t kPlayX = 230 + 13, kToggleX = 230 + 15, kFirstX = 230 + 40, kPrevX = 230 + 65,
                  kNextX = 230 + 90, kLastX = 230 + 115, kSoundX = 230 + 345;
constexpr int32_t kIndexX = 10 + 40, kUpY = 7 + 10, kDownY = 7 + 306 - 10;
constexpr int32_t IndexItemY(int item) { return 7 + 25 + 4 + 30 * (item - 1) + 13; }

// Clicks a point and waits for a slide to show.
void ClickFor(testsupport::PlayerSession& session, int32_t x, int32_t y, int slide,
              const char* what) {
  ASSERT_TRUE(session.player().Click(x, y));
  Bitmap shown;
  EXPECT_TRUE(
      session.PaintUntil([&](const Bitmap& b) { return ShowsSlide(b, slide); }, 15000, shown))
      << "slide " << slide << " after " << what << ", shown " << ShownSlide(shown);
}

// The index panel's first items (untouched: each at its up look).
Bitmap IndexItems(const Bitmap& b) { return testsupport::Crop(b, 12, 30, 220, 160); }

// The bar of one back end in the running session: each button shows its slide, and slide 2
// stays (the main movie does not play on past it). start gets the bar as slide 1 first shows.
void CheckBar(testsupport::PlayerSession& session, const std::string& bar, Bitmap& start) {
  ASSERT_TRUE(conversion_test::Exists(bar));
  ASSERT_TRUE(session.LoadPlain(bar)) << session.player().Error();
  Bitmap shown;
  EXPECT_TRUE(session.PaintUntil([](const Bitmap& b) { return ShowsSlide(b, 1); }, 25000, shown))
      << "slide 1 after the loading screen, shown " << ShownSlide(shown);
  start = shown;
  ClickFor(session, kNextX, kRowY, 2, "next");
  EXPECT_FALSE(session.PaintUntil([](const Bitmap& b) { return !ShowsSlide(b, 2); }, 1500, shown))
      << "slide 2 left by itself, shown " << ShownSlide(shown);
  // The movie stands: the toggle shows play.
  const auto toggle = [](const Bitmap& b) { return testsupport::Crop(b, 235, 288, 255, 308); };
  const Bitmap play = toggle(shown);
  ClickFor(session, kIndexX, IndexItemY(3), 3, "the third index item");
  ClickFor(session, kPrevX, kRowY, 2, "previous");
  ClickFor(session, kLastX, kRowY, kSlides, "last");
  ClickFor(session, kFirstX, kRowY, 1, "first");
  // Play, once the movie stands, clicked on its triangle's centre (once a hole in the hit area).
  EXPECT_TRUE(session.PaintUntil(
      [&](const Bitmap& b) { return testsupport::Psnr(toggle(b), play) >= 40; }, 5000, shown))
      << "no play button at slide 1";
  ClickFor(session, kPlayX, kRowY, 2, "play");

  // Scrolled down the list leaves its first entry; back up, it shows "1." as at the start (inside
  // the item's box, which ActionScript 3 outlines once rolled over; 30 to 32 dB back up, 15 to
  // 18 dB scrolled down).
  const auto list = [](const Bitmap& b) { return testsupport::Crop(b, 16, 40, 40, 58); };
  ASSERT_TRUE(session.player().Press(kIndexX, kDownY, 1500));
  EXPECT_TRUE(session.PaintUntil(
      [&](const Bitmap& b) { return testsupport::Psnr(list(b), list(start)) < 22; }, 5000, shown))
      << "not scrolled down: " << testsupport::Psnr(list(shown), list(start)) << " dB";
  ASSERT_TRUE(session.player().Press(kIndexX, kUpY, 3000));
  EXPECT_TRUE(session.PaintUntil(
      [&](const Bitmap& b) { return testsupport::Psnr(list(b), list(start)) >= 26; }, 5000, shown))
      << "not scrolled back up: " << testsupport::Psnr(list(shown), list(start)) << " dB";

  // Paused while the timed slide plays, it stays past its time; play, clicked in its middle,
  // moves the show on again.
  ClickFor(session, kLastX, kRowY, kSlides, "last");
  ClickFor(session, kPrevX, kRowY, kTimedSlide, "previous");
  ASSERT_TRUE(session.player().Click(kToggleX, kRowY));
  EXPECT_FALSE(session.PaintUntil([](const Bitmap& b) { return !ShowsSlide(b, kTimedSlide); },
                                  kSlideSeconds * 1000 + 1500, shown))
      << "the paused slide left, shown " << ShownSlide(shown);
  ClickFor(session, kToggleX, kRowY, kSlides, "play after pause");

  // The last slide's sound: the sound button silences it, a second click gives it back.
  std::string heard;
  const auto level = [&](bool loud) {
    return testsupport::Eventually(
        [&] { return (session.LoudestHeard(500, heard) > 0.02) == loud; }, 5000);
  };
  EXPECT_TRUE(level(true)) << "no sound on the last slide: " << heard.substr(0, 500);
  ASSERT_TRUE(session.player().Click(kSoundX, kRowY));
  EXPECT_TRUE(level(false)) << "not silenced: " << heard.substr(0, 500);
  ASSERT_TRUE(session.player().Click(kSoundX, kRowY));
  EXPECT_TRUE(level(true)) << "the sound does not come back: " << heard.substr(0, 500);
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
  Bitmap avm1Start, as3Start;
  {
    SCOPED_TRACE("AVM1");
    CheckBar(session, avm1, avm1Start);
  }
  QOV_END_WITHOUT_AS3_COMPILER(install);
  SCOPED_TRACE("ActionScript 3");
  CheckBar(session, as3, as3Start);
  // The index items look alike in both before the mouse comes near them.
  EXPECT_GE(testsupport::Psnr(IndexItems(as3Start), IndexItems(avm1Start)), 30);
}

}  // namespace navibar_live
