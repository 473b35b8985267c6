// The control bar's knob where the show rests, one movie and divided, AVM1 and ActionScript 3
// (played divided; the single movie checked by its timeline): a timed slide passes by itself to a
// slide entered with a comb, which stops for a click. The knob then stands at BASEX + (frame -
// framestart) / (frameend - framestart) x 200 over the timeline that plays the slide: in every
// form the range is the slide's own frames, the comb left out (one movie plays it before the
// slide's first frame, a divided show's main movie plays it), each where its own frames put it.
// The frames are read from the AVM1 movies (the ActionScript 3 ones hold them in compiled code).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/driver/progress.h"
#include "engine/slides/slidestart.h"
#include "tests/conversion/conversion_util.h"
#include "tests/liveplayer/live_util.h"
#include "tests/support/as3compiler.h"
#include "tests/support/playercheck.h"
#include "tests/support/swfdecode.h"
#include "tests/support/swfframes.h"

namespace navibar_knob_live {

using conversion_test::Root;
using testsupport::Bitmap;

// The view of the example deck's checks (one browser serves both): the bar, 380 x 320 without a
// slide index, stands centred in it.
constexpr int32_t kViewWidth = 960, kViewHeight = 540;
constexpr int32_t kLeft = (kViewWidth - 380) / 2, kTop = (kViewHeight - 320) / 2;
constexpr int kSlides = 2;
const uint8_t kColours[kSlides][3] = {{220, 40, 40}, {40, 60, 220}};

std::string SlidePicture(int slide) { return "slide0000000" + std::to_string(slide) + ".jpg"; }

// Slide 1 moves on after a second; slide 2 comes in with a comb and stops for a click.
std::string ConvertDeck(const Root& root, bool as3, bool divided, const std::string& install) {
  conversion_test::InstallFixture(root, "single", [&](std::vector<std::string>& lines) {
    int slide = 0;
    for (std::string& line : lines) {
      if (line.rfind("SLIDENUM:", 0) == 0) ++slide;
      if (line == "SLIDECLICK" && slide == 1) line = "SLIDETIME:1";
    }
    conversion_test::AddSlideLine(lines, 2, "SLIDEEFFECT:CombHorizontal");
    conversion_test::AddSlideLine(lines, 2, "SLIDESPEED:Medium");
    conversion_test::SetKey(lines, "NAVI", "1");
    conversion_test::SetKey(lines, "DIVISION", divided ? "1" : "0");
    if (as3) {
      conversion_test::UseAs3(lines, install);
    }
  });
  liveplayer::WritePlainSlides(root, kColours, kSlides, SlidePicture);
  const std::string movie = root / "deck.swf";
  EXPECT_EQ(conversion_test::Convert(root, movie, 0, 0), 0) << root.log();
  return movie;
}

// The movie that plays slide 2: the main movie, or its own movie in a divided show.
std::string SlideTwoMovie(const std::string& movie, bool divided) {
  return divided ? driver::SlideMoviePath(movie, 1, 2) : movie;
}

// BASEX in the view; the slide shown at the movie area's centre (the area 360 x 270 at (10, 7)
// of the bar).
constexpr int32_t kBaseX = kLeft + 135;

int ShownSlide(const Bitmap& b) {
  return liveplayer::NearestSlide(b, kViewWidth, kLeft + 10 + 180, kTop + 7 + 135, kColours,
                                  kSlides, 3 * 40);
}

// The knob's left end in the view: its triangle, 10 px wide at its top (y 286 of the bar) and
// pointing down, seen in its two top rows, above the buttons and the slider area (y 288 on):
// the centre of its dark pixels, each weighed by its darkness, less 5; -1 when none is there.
double KnobX(const Bitmap& b) {
  double sum = 0, weight = 0;
  for (int32_t y = kTop + 286; y <= kTop + 287; ++y) {
    for (int32_t x = kBaseX - 10; x <= kBaseX + 220; ++x) {
      const size_t at = (static_cast<size_t>(y) * b.width + x) * 3;
      if (at + 3 > b.rgb.size()) return -1;
      const int dark = 255 - std::min({b.rgb[at], b.rgb[at + 1], b.rgb[at + 2]});
      if (dark < 32) continue;
      sum += dark * (x + 0.5), weight += dark;
    }
  }
  return weight == 0 ? -1 : sum / weight - 5;
}

constexpr double kFrameMs = 1000.0 / 12 + 0.0001;  // a hair over a frame at 12 per second

// Slide 2's rest in the AVM1 form: the frame range the main movie sets last (slide 2's), and
// the first frame with a Stop from slide 2's start on in the timeline that plays it ("2.0" of the
// main movie, "START" of a divided show's slide movie). Frames from 1, as the player counts them.
struct Rest {
  int frame = -1, framestart = -1, frameend = -1;
};

double PushedNumber(const swftest::PushValue& v) {
  return v.type == swftest::PushValue::kInteger ? static_cast<double>(static_cast<int32_t>(v.value))
                                                : v.number;
}

std::vector<swftest::FrameTags> Timeline(const std::string& path) {
  const auto movie = swftest::ParseMovieFile(path);
  EXPECT_TRUE(movie.ok()) << path << ": " << movie.error;
  return movie.ok() ? swftest::SplitFrames(movie.value.tags) : std::vector<swftest::FrameTags>{};
}

Rest RestOf(const std::string& movie, bool divided) {
  Rest rest;
  for (const swftest::FrameTags& frame : Timeline(movie)) {
    std::vector<swftest::PushValue> pushed;
    for (const swftest::Action& a : swftest::FrameActions(frame)) {
      if (a.code == swftest::kActionPush)
        pushed.insert(pushed.end(), a.values.begin(), a.values.end());
    }
    for (size_t k = 0; k + 1 < pushed.size(); ++k) {
      if (pushed[k].type != swftest::PushValue::kString) continue;
      const int n = static_cast<int>(PushedNumber(pushed[k + 1]));
      if (pushed[k].text == "framestart") rest.framestart = n;
      if (pushed[k].text == "frameend") rest.frameend = n;
    }
  }
  const auto timeline = Timeline(SlideTwoMovie(movie, divided));
  const int start = swftest::FrameOfLabel(timeline, divided ? "START" : "2.0");
  for (size_t i = start < 0 ? timeline.size() : static_cast<size_t>(start); i < timeline.size();
       ++i) {
    const auto actions = swftest::FrameActions(timeline[i]);
    if (std::any_of(actions.begin(), actions.end(),
                    [](const swftest::Action& a) { return a.code == swftest::kActionStop; })) {
      rest.frame = static_cast<int>(i) + 1;
      break;
    }
  }
  return rest;
}

// The knob's x by the slider's mapping: 0 before the range, 200 at its end and beyond, from BASEX;
// ActionScript 3 truncates the position to a whole pixel.
double KnobFor(const Rest& r, bool as3) {
  if (r.frame < r.framestart) return kBaseX;
  const double v = std::min(
      200.0, static_cast<double>(r.frame - r.framestart) / (r.frameend - r.framestart) * 200);
  return kBaseX + (as3 ? std::trunc(v) : v);
}

// The player's clock held while the bars play, given back (the page emptied) however the test
// ends: a later check loads its movie with the clock as this leaves it.
class HeldClock {
 public:
  explicit HeldClock(platform::player::BrowserPlayer& player) : player_(player) {
    held_ = player_.HoldClock(true);
  }
  ~HeldClock() {
    player_.HoldClock(false);
    player_.Park();
  }
  HeldClock(const HeldClock&) = delete;
  HeldClock& operator=(const HeldClock&) = delete;
  bool held() const { return held_; }

 private:
  platform::player::BrowserPlayer& player_;
  bool held_ = false;
};

// Plays the bar's show under the held clock from its start until slide 2 stands with the knob
// still for a second (a divided show's knob stays at the previous slide's end for a while after
// the next slide shows); the knob's x then, -1 when it never rests. seen: what each look found.
double RestingKnob(testsupport::PlayerSession& session, const std::string& bar, std::string& seen) {
  auto& player = session.player();
  if (!session.LoadPlain(bar)) return -1;
  double last = -1;
  int still = 0;
  // Slide 2 stands after some 30 frames; looks every 6 frames from frame 24 on.
  for (int frame = 24; frame <= 150; frame += 6) {
    for (int i = 0; i < (frame == 24 ? 24 : 6); ++i) {
      if (!player.Step(kFrameMs)) return -1;
    }
    Bitmap b;
    if (!player.Paint(b)) return -1;
    const double x = KnobX(b);
    char look[48];
    std::snprintf(look, sizeof look, " %d:slide %d knob %.1f", frame, ShownSlide(b), x);
    seen += look;
    still = ShownSlide(b) == 2 && x >= 0 && std::abs(x - last) < 0.25 ? still + 1 : 0;
    if (still == 2) return x;
    last = x;
  }
  return -1;
}

// The forms rest on slide 2 with the knob where the formula puts the frame they rest on.
TEST(NaviBarKnobLive, RestsWhereTheSlidesOwnFramesPutIt) {
  SKIP_PLAYER_TESTS_UNDER_SANITIZERS();
  ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded());
  const std::string install = testsupport::As3InstallFolder();
  struct Form {
    const char* name;
    bool as3, divided;
    Root root;
    std::string movie;
  };
  Form forms[] = {{"single AVM1", false, false, {}, {}},
                  {"divided AVM1", false, true, {}, {}},
                  {"single ActionScript 3", true, false, {}, {}},
                  {"divided ActionScript 3", true, true, {}, {}}};
  for (Form& f : forms) {
    if (!f.as3) f.movie = ConvertDeck(f.root, false, f.divided, "");
  }
  // The ActionScript 3 decks convert (the compiler the slow part) while the AVM1 bars play, at a
  // lower priority, so that the player keeps its pace.
  std::future<void> as3 = std::async(std::launch::async, [&] {
    if (install.empty()) return;
    setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    for (Form& f : forms) {
      if (f.as3) f.movie = ConvertDeck(f.root, true, f.divided, install);
    }
  });
  testsupport::PlayerSession session(kViewWidth, kViewHeight);
  ASSERT_TRUE(session.ok());
  const HeldClock clock(session.player());
  ASSERT_TRUE(clock.held()) << session.player().Error();
  Rest avm1[2];
  for (Form& f : forms) {
    SCOPED_TRACE(f.name);
    if (f.as3) {
      as3.wait();
      QOV_END_WITHOUT_AS3_COMPILER(install);
    }
    ASSERT_FALSE(f.movie.empty());
    Rest& rest = avm1[f.divided];
    if (!f.as3) {
      rest = RestOf(f.movie, f.divided);
      ASSERT_GT(rest.frame, 0);
      ASSERT_LT(rest.framestart, rest.frameend);
    } else if (!f.divided) {
      // The single ActionScript 3 movie lays out the AVM1 one's timeline, label by label: its
      // slide rests on the same frame of the same range (its knob handler differs from the
      // divided one, played below, only in the timeline it reads).
      EXPECT_EQ(swftest::LabelsByFrame(Timeline(f.movie)),
                swftest::LabelsByFrame(Timeline(forms[0].movie)));
      continue;
    }
    // A divided ActionScript 3 show's slide movie is a frame shorter than the AVM1 one, and so is
    // the range its main movie sets (5 to 9 for 6 to 10): its slide rests at the same place of
    // its range.
    std::string seen;
    const double knob = RestingKnob(session, f.root / "deck_navi.swf", seen);
    EXPECT_NEAR(knob, KnobFor(rest, f.as3), 1.0)
        << "AVM1 frame " << rest.frame << " of " << rest.framestart << " to " << rest.frameend
        << ";" << seen;
  }
}

}  // namespace navibar_knob_live
