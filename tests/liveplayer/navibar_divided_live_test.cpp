// The control bar over a divided show in the real player, as over the undivided one: five slides
// of solid colours, each a movie of its own entered with a fade, under the bar. First, previous,
// next and last show their slides whole (no slide stands frozen mid-fade) and the knob shows the
// position inside the slide (in ActionScript 3 once left at the track's start: the bar did not
// reach the slide movie). The knob dragged along the track and let go off the bar leaves the
// slide where it was dragged to, and lets go of the mouse (once it stuck to the mouse, and a
// knob sent to the slide's last frames moved the show on). AVM1, and ActionScript 3 with the
// compiler.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/liveplayer/live_util.h"
#include "tests/support/as3compiler.h"
#include "tests/support/pictures.h"
#include "tests/support/playercheck.h"

namespace navibar_divided_live {

using conversion_test::Root;
using testsupport::Bitmap;

constexpr int32_t kBarWidth = 600, kBarHeight = 320;
constexpr int kSlides = 5;
const uint8_t kColours[kSlides][3] = {
    {220, 40, 40}, {40, 200, 60}, {40, 60, 220}, {220, 220, 40}, {40, 220, 220}};

std::string SlidePicture(int slide) { return "slide0000000" + std::to_string(slide) + ".jpg"; }

std::string ConvertDeck(const Root& root, bool as3, const std::string& install) {
  conversion_test::InstallFixture(root, "single", [&](std::vector<std::string>& lines) {
    for (std::string& line : lines) {
      if (line == "SLIDECLICK") line = "SLIDEEFFECT:Fade";
    }
    for (int n = 1; n <= 2; ++n) conversion_test::AddSlideLine(lines, n, "SLIDECLICK");
    for (int n = 3; n <= kSlides; ++n) {
      lines.insert(lines.end(), {"SLIDENUM:" + std::to_string(n), "SLIDECLICK", "SLIDEEFFECT:Fade",
                                 "BACKGROUND:@WORK@" + SlidePicture(n), "SLIDEEND"});
    }
    conversion_test::SetKey(lines, "SLIDECOUNT", std::to_string(kSlides));
    conversion_test::SetKey(lines, "NAVI", "1");
    conversion_test::SetKey(lines, "DIVISION", "1");
    if (as3) {
      conversion_test::UseAs3(lines, install);
    }
  });
  liveplayer::WritePlainSlides(root, kColours, kSlides, SlidePicture);
  const std::string movie = root / "deck.swf";
  EXPECT_EQ(conversion_test::Convert(root, movie, 0, 0), 0) << root.log();
  return root / "deck_navi.swf";
}

// The bar (380 x 320 without a slide index) stands centred in the view, 110 px in. The movie
// area: the 320 x 240 movie fitted at 1.125 into 360 x 270 at (10, 7) of the bar.
constexpr int32_t kLeft = (kBarWidth - 380) / 2;
constexpr int32_t kCentreX = kLeft + 10 + 180, kCentreY = 7 + 135;

// The slide whose colour the movie area's centre shows, exactly enough to tell a slide standing
// whole from one half faded in; 0 for anything else.
int ShownSlide(const Bitmap& b) {
  return liveplayer::NearestSlide(b, kBarWidth, kCentreX, kCentreY, kColours, kSlides, 3 * 12);
}

// The control row at (10, 283): first, previous, next, last at x 40, 65, 90, 115 (20 px square
// at y 288); the knob's track from BASEX 135 to 335 at y 286.
constexpr int32_t kRowY = 283 + 15;
constexpr int32_t kFirstX = kLeft + 10 + 40, kPrevX = kLeft + 10 + 65, kNextX = kLeft + 10 + 90,
                  kLastX = kLeft + 10 + 115;
constexpr int32_t kBaseX = kLeft + 135;

int32_t KnobX(const Bitmap& b) { return liveplayer::KnobX(b, kBaseX); }

void CheckBar(testsupport::PlayerSession& session, const std::string& bar) {
  ASSERT_TRUE(conversion_test::Exists(bar));
  ASSERT_TRUE(session.LoadPlain(bar)) << session.player().Error();
  Bitmap shown;
  EXPECT_TRUE(session.PaintUntil([](const Bitmap& b) { return ShownSlide(b) == 1; }, 25000, shown))
      << "slide 1 at the start, shown " << ShownSlide(shown);
  // A button leaves its slide whole (its fade done) and standing at its click.
  const auto click = [&](int32_t x, int slide, const char* what) {
    ASSERT_TRUE(session.player().Click(x, kRowY));
    EXPECT_TRUE(session.PaintUntil(
        [&](const Bitmap& b) { return ShownSlide(b) == slide && KnobX(b) > kBaseX + 20; }, 10000,
        shown))
        << "slide " << slide << " after " << what << ", shown " << ShownSlide(shown)
        << ", the knob at " << KnobX(shown);
  };
  click(kNextX, 2, "next");
  click(kLastX, kSlides, "last");
  click(kPrevX, kSlides - 1, "previous");
  click(kFirstX, 1, "first");

  // The knob stands where the slide stands: at its click stop, frame 7 of its frames 5 to 9 (the
  // frames after 9 move the show on), the middle of the track.
  const auto near = [](const Bitmap& b, int32_t x) { return std::abs(KnobX(b) - x) <= 3; };
  EXPECT_TRUE(session.PaintUntil(
      [&](const Bitmap& b) { return ShownSlide(b) == 1 && near(b, kBaseX + 105); }, 5000, shown))
      << "the knob at " << KnobX(shown) << " on slide " << ShownSlide(shown);
  // Pressed and dragged left along the track, the knob follows the mouse to x 75 (frame 6) and
  // stays there while the mouse goes off the bar. Let go there, the drag ends: the slide stands at
  // frame 6 (the knob at its x 50), and a later click elsewhere (off the bar's right end) leaves
  // the knob where it is.
  using Mouse = platform::player::BrowserPlayer::Mouse;
  const int32_t from = KnobX(shown), to = from - 25, y = kRowY - 9;
  ASSERT_TRUE(session.player().MouseAt(Mouse::Down, from, y));
  for (const int32_t x : {from - 10, from - 20, to}) {
    ASSERT_TRUE(session.player().MouseAt(Mouse::Move, x, y));
  }
  EXPECT_TRUE(session.PaintUntil([&](const Bitmap& b) { return near(b, to); }, 3000, shown))
      << "dragged, the knob at " << KnobX(shown);
  ASSERT_TRUE(session.player().MouseAt(Mouse::Move, to, 200));
  EXPECT_TRUE(session.PaintUntil([&](const Bitmap& b) { return near(b, to); }, 3000, shown))
      << "the mouse off the bar, the knob at " << KnobX(shown);
  ASSERT_TRUE(session.player().MouseAt(Mouse::Up, to, 200));
  EXPECT_TRUE(session.PaintUntil(
      [&](const Bitmap& b) { return ShownSlide(b) == 1 && near(b, kBaseX + 55); }, 3000, shown))
      << "let go off the bar, the knob at " << KnobX(shown) << " on slide " << ShownSlide(shown);
  ASSERT_TRUE(session.player().Click(kLeft + 375, 150));
  EXPECT_FALSE(
      session.PaintUntil([&](const Bitmap& b) { return !near(b, kBaseX + 55); }, 800, shown))
      << "a click off the bar moved the knob to " << KnobX(shown);
}

TEST(NaviBarDividedLive, FirstPreviousNextLastAndKnobInBothBackEnds) {
  SKIP_PLAYER_TESTS_UNDER_SANITIZERS();
  ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded());
  Root avm1Root;
  const std::string avm1 = ConvertDeck(avm1Root, false, "");
  const std::string install = testsupport::As3InstallFolder();
  Root as3Root;
  // The ActionScript 3 deck converts (its compiler the slow part) while the AVM1 bar plays, at a
  // lower priority, the compiler's too, so that the player keeps its pace.
  std::future<std::string> as3 = std::async(std::launch::async, [&] {
    if (install.empty()) return std::string();
    setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    return ConvertDeck(as3Root, true, install);
  });
  testsupport::PlayerSession session(kBarWidth, kBarHeight);
  ASSERT_TRUE(session.ok());
  {
    SCOPED_TRACE("AVM1");
    CheckBar(session, avm1);
  }
  const std::string as3Bar = as3.get();
  QOV_END_WITHOUT_AS3_COMPILER(install);
  SCOPED_TRACE("ActionScript 3");
  CheckBar(session, as3Bar);
}

}  // namespace navibar_divided_live
