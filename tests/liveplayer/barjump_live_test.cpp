// The control bar's jumps are answered as fast in a divided show as in one movie, in the real
// player with its clock held and moved a frame at a time: five slides of plain colours, each
// standing until a click, each but the first entered with a fade, under the bar with its slide
// index, divided, in ActionScript 1 and 3. "first" on slide 1 leaves every frame as it was; index
// item 3 and then "last" start their fades within the target's load of the one movie's, which
// starts them in the first frame after the click. A divided show once left the shown slide by
// loading two more copies of it, one after the other, before the target's own load began: a jump
// took 6 to 11 frames more than in one movie, and "first" on slide 1 showed the empty movie area
// for two frames.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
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

namespace barjump_live {

using conversion_test::Root;
using testsupport::Bitmap;

constexpr int32_t kViewWidth = 600, kViewHeight = 320;
constexpr int kSlides = liveplayer::kBarDeckSlides;
constexpr double kFrameMs = 1000.0 / 12 + 0.0001;  // a hair over one frame at 12 fps
// One movie starts a jump's fade in the first frame after the click; a divided show may take
// this many frames more: the target's own load.
constexpr int kOneMovieFrames = 1, kLoadFrames = 3;

// The movie area: the 320 x 240 movie fitted at 1.125 into 360 x 270 at (230, 7) of the bar.
// The view is painted at a quarter of its size. The slide whose colour the area shows at the
// movie's point (20, 20), near enough to tell a fade's first frame from the slide it leaves; 0
// for anything else (a fade's frames, the empty area).
constexpr int32_t kAreaX = 230, kAreaY = 7, kQuarter = 4;
int ShownSlide(const Bitmap& b) {
  return liveplayer::NearestSlide(b, kViewWidth / kQuarter, (kAreaX + 22) / kQuarter,
                                  (kAreaY + 22) / kQuarter, liveplayer::kBarDeckColours, kSlides,
                                  3 * 8);
}

// The bar's "first" and "last" (its row at (230, 283), 20 px buttons at x 40 and 115) and the
// index item of slide 3 (the items at (10, 7), 30 px apart below the 25 px scroll button).
struct Point {
  int32_t x, y;
};
constexpr Point kFirst = {kAreaX + 40, 283 + 15}, kLast = {kAreaX + 115, 283 + 15},
                kItemSlide3 = {10 + 40, 7 + 25 + 4 + 30 + 13};

// The sequence: "first" once slide 1 stands, index item 3, "last"; per frame the slide shown,
// the picture painted after the frame's step (a click comes before its frame's step).
constexpr int kFirstAt = 18, kItemAt = 32, kLastAt = 60, kFrames = 76;

std::vector<int> Play(testsupport::PlayerSession& session, const std::string& bar) {
  auto& player = session.player();
  std::vector<int> shown;
  EXPECT_TRUE(player.HoldClock(true)) << player.Error();
  EXPECT_TRUE(session.LoadPlain(bar)) << player.Error();
  std::vector<Bitmap> pictures;
  int f = 0;
  for (const auto& [at, point] :
       {std::pair{kFirstAt, kFirst}, std::pair{kItemAt, kItemSlide3}, std::pair{kLastAt, kLast}}) {
    if (!player.StepFrames(at - f, kFrameMs, kQuarter, pictures)) break;
    EXPECT_TRUE(player.Click(point.x, point.y)) << player.Error();
    f = at;
  }
  EXPECT_TRUE(player.StepFrames(kFrames - f, kFrameMs, kQuarter, pictures)) << player.Error();
  for (const Bitmap& b : pictures) shown.push_back(ShownSlide(b));
  shown.resize(kFrames, -1);
  EXPECT_TRUE(player.HoldClock(false));
  return shown;
}

std::string Trace(const std::vector<int>& shown) {
  std::string out;
  for (const int s : shown) out += static_cast<char>('0' + std::max(s, 0));
  return out;
}

// Frames from a click made at frame `at` until the picture first leaves the slide shown there
// (1 when the first frame after the click shows the change); -1 when it never does.
int FramesToChange(const std::vector<int>& shown, int at) {
  for (int f = at; f < static_cast<int>(shown.size()); ++f) {
    if (shown[f] != shown[at - 1]) return f - at + 1;
  }
  return -1;
}

void CheckJumps(testsupport::PlayerSession& session, const std::string& bar) {
  const std::vector<int> shown = Play(session, bar);
  const std::string trace = Trace(shown);
  SCOPED_TRACE(trace);
  EXPECT_EQ(trace.substr(kFirstAt - 1, kItemAt - kFirstAt + 1),
            std::string(kItemAt - kFirstAt + 1, '1'))
      << "\"first\" on slide 1 changed a frame";
  EXPECT_EQ(trace[kItemAt - 1], '1');
  EXPECT_EQ(trace[kLastAt - 1], '3');
  EXPECT_EQ(trace.back(), '5');
  const int item = FramesToChange(shown, kItemAt), last = FramesToChange(shown, kLastAt);
  std::printf("%s: index item 3 answered in %d frames, \"last\" in %d\n", bar.c_str(), item, last);
  for (const auto& [what, frames] :
       {std::pair{"index item 3", item}, std::pair{"\"last\"", last}}) {
    EXPECT_GT(frames, 0) << what;
    EXPECT_LE(frames, kOneMovieFrames + kLoadFrames)
        << what << ": the fade starts " << frames << " frames after the click";
  }
}

// The bar's play button in the fade to slide 2 that a click on slide 1 started: it shows while the
// slide left's copy stands at its end, but the bar plays only the copy that plays its slide. It
// once played the slide left's copy on into its jump to its own end: the show went back to slide
// 1 (ActionScript 1 for 10 frames, ActionScript 3 for good).
constexpr int kClickAt = 18, kPlayAt = 26, kPlayFrames = 56;
constexpr Point kSlideArea = {kAreaX + 180, kAreaY + 135}, kPlay = {kAreaX + 15, 283 + 10};

void CheckPlayInTransition(testsupport::PlayerSession& session, const std::string& bar) {
  auto& player = session.player();
  EXPECT_TRUE(player.HoldClock(true)) << player.Error();
  EXPECT_TRUE(session.LoadPlain(bar)) << player.Error();
  std::vector<Bitmap> pictures;
  EXPECT_TRUE(player.StepFrames(kClickAt, kFrameMs, kQuarter, pictures)) << player.Error();
  EXPECT_TRUE(player.Click(kSlideArea.x, kSlideArea.y)) << player.Error();
  EXPECT_TRUE(player.StepFrames(kPlayAt - kClickAt, kFrameMs, kQuarter, pictures));
  EXPECT_TRUE(player.Click(kPlay.x, kPlay.y)) << player.Error();
  EXPECT_TRUE(player.StepFrames(kPlayFrames - kPlayAt, kFrameMs, kQuarter, pictures));
  EXPECT_TRUE(player.HoldClock(false));
  std::vector<int> shown;
  for (const Bitmap& b : pictures) shown.push_back(ShownSlide(b));
  const std::string trace = Trace(shown);
  ASSERT_EQ(trace.size(), static_cast<size_t>(kPlayFrames)) << trace;
  EXPECT_EQ(trace[kClickAt - 1], '1') << trace;
  EXPECT_EQ(trace.find('1', kPlayAt), std::string::npos) << "slide 1 again: " << trace;
  EXPECT_EQ(trace.back(), '2') << trace;
}

TEST(BarJumpLive, DividedJumpsAnswerAsOneMovieDoes) {
  SKIP_PLAYER_TESTS_UNDER_SANITIZERS();
  ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded());
  driver::ResetProgressForLoad();
  Root avm1Root, as3Root;
  const std::string avm1 = liveplayer::ConvertBarDeck(avm1Root, "");
  const std::string install = testsupport::As3InstallFolder();
  // The ActionScript 3 deck converts (its compiler the slow part) while the AVM1 one plays, at a
  // lower priority, so that the player keeps its pace.
  std::future<std::string> as3 = std::async(std::launch::async, [&] {
    if (install.empty()) return std::string();
    setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    return liveplayer::ConvertBarDeck(as3Root, install);
  });
  testsupport::PlayerSession session(kViewWidth, kViewHeight);
  ASSERT_TRUE(session.ok());
  {
    SCOPED_TRACE("AVM1");
    CheckJumps(session, avm1);
    CheckPlayInTransition(session, avm1);
  }
  const std::string as3Bar = as3.get();
  QOV_END_WITHOUT_AS3_COMPILER(install);
  SCOPED_TRACE("ActionScript 3");
  CheckJumps(session, as3Bar);
  CheckPlayInTransition(session, as3Bar);
}

}  // namespace barjump_live
