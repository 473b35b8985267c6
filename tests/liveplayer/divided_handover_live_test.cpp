// A divided ActionScript 3 show under the viewer's clicks and the control bar's jumps, in the
// real player with its clock held and moved a frame at a time: five slides of plain colours, each
// entered with a fade, the second with a rectangle that appears on a click, under the bar with
// its slide index. The deck is converted once; each sequence reloads the bar. Each sequence
// checks where the show stands at a few frames, and that the player's console has no script
// error.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/liveplayer/live_util.h"
#include "tests/support/as3compiler.h"
#include "tests/support/pictures.h"
#include "tests/support/playercheck.h"

namespace divided_handover_live {

using conversion_test::Root;
using testsupport::Bitmap;

constexpr int32_t kViewWidth = 600, kViewHeight = 320;
constexpr int kSlides = liveplayer::kBarDeckSlides;
constexpr double kFrameMs = 1000.0 / 12 + 0.0001;  // a hair over one frame at 12 fps

// The deck, divided with ActionScript 3; the bar movie's path.
std::string ConvertDeck(const Root& root, const std::string& install) {
  return liveplayer::ConvertBarDeck(root, install, [](int n, std::vector<std::string>& lines) {
    if (n == 2) {
      // A white rectangle in the middle, hidden until the slide's first click.
      lines.insert(lines.end(), {"SHAPE:@WORK@shape2.emf",
                                 "SHAPETYPE:AUTOSHAPE",
                                 "SHAPEAUTOSHAPETYPE:RECTANGLE",
                                 "FILLFORMAT:SOLID",
                                 "SHAPECOLOR:16777215",
                                 "SHAPELEFT:100",
                                 "SHAPETOP:80",
                                 "SHAPEWIDTH:120",
                                 "SHAPEHEIGHT:80",
                                 "SHAPEZORDER:2",
                                 "SHAPEEND",
                                 "ANIMATION:1",
                                 "ANIMATIONZORDER:2",
                                 "ANIMATIONSHAPEID:2",
                                 "ANIMATIONEFFECT:Appear",
                                 "ANIMATIONBTYPE:8",
                                 "ANIMATIONTO:1",
                                 "ANIMATIONDURATION:0.5",
                                 "ANIMATIONTRIGGER:OnPageClick",
                                 "ANIMATIONEND",
                                 "ANIMATIONALLEND"});
    }
  });
}

// The movie area: the 320 x 240 movie fitted at 1.125 into 360 x 270 at (230, 7) of the bar.
// The view is painted at a quarter of its size.
constexpr int32_t kAreaX = 230, kAreaY = 7, kQuarter = 4;
// The slide whose colour the area shows at the movie's point (20, 20); 0 for anything else (a
// fade's mixed frames, the empty area).
int ShownSlide(const Bitmap& b) {
  return liveplayer::NearestSlide(b, kViewWidth / kQuarter, (kAreaX + 22) / kQuarter,
                                  (kAreaY + 22) / kQuarter, liveplayer::kBarDeckColours, kSlides,
                                  3 * 40);
}
// Slide 2's rectangle stands in the area's middle.
bool RectangleShown(const Bitmap& b) {
  const size_t at = (static_cast<size_t>((kAreaY + 135) / kQuarter) * (kViewWidth / kQuarter) +
                     (kAreaX + 180) / kQuarter) *
                    3;
  return b.rgb.size() > at + 2 && b.rgb[at] > 230 && b.rgb[at + 1] > 230 && b.rgb[at + 2] > 230;
}

// What a viewer does at a frame: a click on the slide (off the rectangle), a bar button or an
// index item.
enum class Act { kSlide, kFirst, kPrevious, kNext, kLast, kTrackStart, kItem1, kItem2, kItem3 };
struct Step {
  int frame;
  Act act;
};

void Point(Act act, int32_t& x, int32_t& y) {
  // The row's buttons at (230, 283), 20 px square, 25 px apart from x 40; the index items at
  // (10, 7), 30 px apart below the 25 px scroll button.
  y = 283 + 15;
  switch (act) {
    case Act::kSlide:
      x = kAreaX + 330, y = kAreaY + 240;
      return;
    case Act::kFirst:
      x = kAreaX + 40;
      return;
    case Act::kPrevious:
      x = kAreaX + 65;
      return;
    case Act::kNext:
      x = kAreaX + 90;
      return;
    case Act::kLast:
      x = kAreaX + 115;
      return;
    case Act::kTrackStart:  // the knob's track at its start (BASEX), above the row's middle
      x = kAreaX + 125, y -= 9;
      return;
    default:
      x = 10 + 40;
      y = 7 + 25 + 4 + 30 * (static_cast<int>(act) - static_cast<int>(Act::kItem1)) + 13;
      return;
  }
}

// One sequence played from the bar's load: per frame, the slide shown (10 x the slide when the
// rectangle stands over it), and the console's script errors.
struct Played {
  std::vector<int> shown;
  std::string errors;
};

std::string Trace(const Played& run) {
  std::string out;
  for (int s : run.shown) out += s >= 10 ? static_cast<char>('a' + s / 10 - 1) : '0' + s;
  return out;
}

class DividedHandoverLive : public liveplayer::LiveConversion {
 protected:
  static void SetUpTestSuite() {
    const std::string install = testsupport::As3InstallFolder();
    if (install.empty()) return;
    ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded());
    driver::ResetProgressForLoad();
    root_ = std::make_unique<Root>();
    bar_ = ConvertDeck(*root_, install);
  }
  static void TearDownTestSuite() { root_.reset(); }
  void SetUp() override {
    liveplayer::LiveConversion::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    QOV_END_WITHOUT_AS3_COMPILER(testsupport::As3InstallFolder());
    ASSERT_TRUE(conversion_test::Exists(bar_));
  }

  static Played Play(const std::vector<Step>& steps, int frames) {
    testsupport::PlayerSession session(kViewWidth, kViewHeight);
    Played run;
    EXPECT_TRUE(session.ok());
    if (!session.ok()) return run;
    auto& player = session.player();
    EXPECT_TRUE(player.HoldClock(true)) << player.Error();
    EXPECT_TRUE(session.LoadPlain(bar_)) << player.Error();
    // Frame by frame in batches up to each act.
    std::vector<Bitmap> pictures;
    for (int f = 0; f < frames;) {
      for (const Step& s : steps) {
        if (s.frame != f) continue;
        int32_t x = 0, y = 0;
        Point(s.act, x, y);
        EXPECT_TRUE(player.Click(x, y)) << player.Error();
      }
      int next = frames;
      for (const Step& s : steps) {
        if (s.frame > f) next = std::min(next, s.frame);
      }
      if (!player.StepFrames(next - f, kFrameMs, kQuarter, pictures)) {
        ADD_FAILURE() << player.Error();
        break;
      }
      f = next;
    }
    for (const Bitmap& b : pictures)
      run.shown.push_back(ShownSlide(b) * (RectangleShown(b) ? 10 : 1));
    run.shown.resize(static_cast<size_t>(frames), -1);
    std::string console;
    EXPECT_TRUE(player.ConsoleLog(console)) << player.Error();
    for (size_t at = console.find("Error #"); at != std::string::npos;
         at = console.find("Error #", at + 1)) {
      run.errors += console.substr(at, 140) + "\n";
    }
    EXPECT_TRUE(player.HoldClock(false));
    return run;
  }

  static std::unique_ptr<Root> root_;
  static std::string bar_;
};
std::unique_ptr<Root> DividedHandoverLive::root_;
std::string DividedHandoverLive::bar_;

// A slide whose build starts with a click takes its clicks: the rectangle appears, and the next
// click goes on to slide 3. The copy of the slide movie that plays starts into the frame after
// its "READY" frame; that frame once placed the step's background button, which the player had
// not yet made when the frame's script bound it (TypeError #1010, accessing buttonMode): no click
// was taken after it, and the show stood on slide 2 for good.
TEST_F(DividedHandoverLive, SlideWithAClickStepTakesItsClicks) {
  const Played run = Play({{20, Act::kSlide}, {50, Act::kSlide}, {75, Act::kSlide}}, 100);
  SCOPED_TRACE(Trace(run));
  EXPECT_EQ(run.shown[19], 1);
  EXPECT_EQ(run.shown[49], 2) << "slide 2 without its rectangle before the click";
  EXPECT_EQ(run.shown[74], 20) << "the rectangle after the click";
  EXPECT_EQ(run.shown[99], 3);
  EXPECT_EQ(run.errors, "");
}

// Jumps made while a jump's copies load: index item 3 (slide 4), then "first", a press on the
// knob's track while the first jump's copies load, and index item 2 (slide 3) before slide 1
// shows. The show ends on slide 3, as the single movies do, and no script runs against a holder
// or a copy that has gone. Before, the copies that the later jump left still loading ran their
// start script without a main movie (TypeError #1009, accessing waitlabel, in frame00003).
TEST_F(DividedHandoverLive, JumpsDuringALoadLeaveNoScriptError) {
  const Played run =
      Play({{20, Act::kItem3}, {50, Act::kFirst}, {53, Act::kTrackStart}, {58, Act::kItem2}}, 110);
  SCOPED_TRACE(Trace(run));
  EXPECT_EQ(run.shown[49], 4);
  EXPECT_EQ(run.shown[109], 3);
  EXPECT_EQ(run.errors, "");
}

}  // namespace divided_handover_live
