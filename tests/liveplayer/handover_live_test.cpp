// A divided show's hand-over under a viewer's clicks, in the real player with the held clock: the
// main movie, the copies of each slide movie and the control bar meet while slides load, and the
// show must take what a viewer does as the single movie takes it. Small decks of plain-coloured
// slides; a sequence of clicks, bar buttons and knob drags is played frame by frame in each form,
// and each form is held to the slide the single ActionScript 1 movie ends on, to the sounds it
// plays and to the frames it answers in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/liveplayer/formcompare.h"
#include "tests/liveplayer/live_util.h"
#include "tests/support/mediafiles.h"
#include "tests/support/pictures.h"
#include "tests/support/playercheck.h"

namespace handover_live {

using conversion_test::Root;
using testsupport::Bitmap;

constexpr int32_t kWidth = 320, kHeight = 240;
constexpr double kFrameMs = 1000.0 / 12 + 0.0001;
constexpr int kMostSlides = 5;
const uint8_t kColours[kMostSlides][3] = {
    {220, 40, 40}, {40, 200, 60}, {40, 60, 220}, {220, 220, 40}, {40, 220, 220}};
// The click sound: a 990 Hz tone.
constexpr double kDingHz = 990;

// A deck: three plain slides that wait for a click, under the control bar (with its index).
struct DeckSpec {
  int slides = 3;
  // Slide 1 carries a rectangle (20, 20, 80 x 60) whose click jumps to the last slide with the
  // click sound.
  bool jumpShape = false;
  // Slide 2 comes in with a fade (a second).
  bool secondFades = false;
};

// ActionScript 1, one movie or divided.
struct Form {
  const char* name;
  int division;
};
const Form kSingle1{"ActionScript 1", 0};
const Form kDivided1{"divided", 1};

std::string SlidePicture(int slide) { return "bg" + std::to_string(slide) + ".jpg"; }

std::vector<std::string> Rectangle(int z, int left, int top, int colour) {
  return {"SHAPE:@WORK@shape" + std::to_string(z) + ".emf",
          "SHAPETYPE:AUTOSHAPE",
          "SHAPEAUTOSHAPETYPE:RECTANGLE",
          "FILLFORMAT:SOLID",
          "SHAPECOLOR:" + std::to_string(colour),
          "SHAPELEFT:" + std::to_string(left),
          "SHAPETOP:" + std::to_string(top),
          "SHAPEWIDTH:80",
          "SHAPEHEIGHT:60",
          "SHAPEZORDER:" + std::to_string(z)};
}

// Converts the deck in the form; the movie to load (the bar's), "" on failure.
std::string Convert(const Root& root, const DeckSpec& deck, const Form& form) {
  const std::string files = root.work() + "convert.files/";
  std::filesystem::create_directory(files);
  mediatest::WritePcmWav(files + "ding.wav", mediatest::Sine(22050, 8820, kDingHz, 12000), 1, 22050,
                         16);
  std::vector<std::string> lines = {"LANGUAGE:1",
                                    "SILENTMODE:1",
                                    "LOGFILE:1",
                                    "LOGDIR:" + root.logs(),
                                    "TEMPDIR:" + root.work(),
                                    "ORIGINALFILENAME:deck.ppt",
                                    "PPTVERSION:140",
                                    "FPS:12",
                                    "SAMPLINGRATE:22",
                                    "SIZESCALE:10000",
                                    "SIZEWIDTH:" + std::to_string(kWidth),
                                    "SIZEHEIGHT:" + std::to_string(kHeight),
                                    "FLASHVERSION:0",
                                    "ASVERSION:0",
                                    "SLIDECOUNT:" + std::to_string(deck.slides),
                                    "DEBUG:0",
                                    "NAVI:1",
                                    "NAVIINDEX:1",
                                    "NAVIINDEXSLIDENUMBER:1"};
  lines.push_back("DIVISION:" + std::to_string(form.division));
  for (int n = 1; n <= deck.slides; ++n) {
    char page[32];
    std::snprintf(page, sizeof page, "slide%04d.htm", n);
    conversion_test::WriteAll(files + page,
                              "<html><body>\n<p:sound name=\"ding\" href=\"ding.wav\"></p:sound>\n"
                              "</body></html>\n");
    lines.insert(lines.end(), {"SLIDENUM:" + std::to_string(n), "SLIDECLICK:1"});
    if (n == 2 && deck.secondFades)
      lines.insert(lines.end(), {"SLIDEEFFECT:Fade", "SLIDESPEED:Medium"});
    lines.push_back("BACKGROUND:" + root.work() + SlidePicture(n));
    if (n == 1 && deck.jumpShape) {
      std::vector<std::string> shape = Rectangle(2, 20, 20, 0x202020);
      shape.insert(shape.end(), {"SHAPECLICKACTION:LastSlide", "SHAPECLICKSOUND:ding", "SHAPEEND"});
      for (std::string& line : shape) conversion_test::ReplaceAll(line, "@WORK@", root.work());
      lines.insert(lines.end(), shape.begin(), shape.end());
    }
    lines.push_back("SLIDEEND");
  }
  root.Describe(lines);
  liveplayer::WritePlainSlides(root, kColours, deck.slides, SlidePicture);
  const std::string movie = root / "deck.swf";
  const int32_t rc = conversion_test::Convert(root, movie, 0, 0);
  EXPECT_EQ(rc, 0) << form.name << "\n" << root.log();
  if (rc != 0) return {};
  return root / "deck_navi.swf";
}

// Where things are in the bar's view of 600 x 320: the movie fitted at 1.125 into 360 x 270 at
// (230, 7), the row of buttons at (230, 283), the knob's track from 355.
constexpr int32_t kViewWidth = 600, kViewHeight = 320;
constexpr int32_t ViewX(int32_t x) { return 230 + x * 9 / 8; }
constexpr int32_t ViewY(int32_t y) { return 7 + y * 9 / 8; }
constexpr int32_t kRowY = 283 + 15;
constexpr int32_t kKnobY = kRowY - 9;
constexpr int32_t kLastX = 345, kBaseX = 355;

// The knob's x in the bar's view (before slide 1 it stands where it was placed, 25 px left of the
// track's start at 355).
int32_t KnobX(platform::player::BrowserPlayer& player) {
  Bitmap b;
  EXPECT_TRUE(player.Paint(b)) << player.Error();
  return liveplayer::KnobX(b, 355 - 30);
}
constexpr int32_t kDivisor = 4;
constexpr int kAfterFrames = 20;

// The slide a picture (painted at a quarter) shows at the movie's point (160, 150), 0 for none.
int ShownSlide(const Bitmap& b) {
  return liveplayer::NearestSlide(b, kViewWidth / kDivisor, ViewX(160) / kDivisor,
                                  ViewY(150) / kDivisor, kColours, kMostSlides, 3 * 40);
}

class HandOverLiveTest : public liveplayer::LiveConversion {};

struct Played {
  std::string shown;   // per frame, the slide shown ('0' none)
  int dings = 0;       // click sounds started
  std::string errors;  // the console's script errors
  int last() const { return shown.empty() ? 0 : shown.back() - '0'; }
};

// Plays a sequence of actions, separated by spaces: "wN" N frames; "c" a click on the slide's
// free background; "s" a click on slide 1's jump rectangle; "e" the bar's "last" (the mouse
// there a frame before); "knob" the bar's knob pressed, dragged 30 px in three frames and let go;
// "kN" the same to N % of the track. Then kAfterFrames more.
Played Play(testsupport::PlayerSession& session, const std::string& movie,
            const std::string& sequence) {
  Played run;
  auto& player = session.player();
  EXPECT_TRUE(player.HoldClock(true)) << player.Error();
  EXPECT_TRUE(session.LoadPlain(movie)) << player.Error();
  const auto frames = [&](int n) {
    std::vector<Bitmap> pictures;
    EXPECT_TRUE(player.StepFrames(n, kFrameMs, kDivisor, pictures)) << player.Error();
    for (const Bitmap& p : pictures) run.shown += static_cast<char>('0' + ShownSlide(p));
  };
  using Mouse = platform::player::BrowserPlayer::Mouse;
  std::istringstream in(sequence);
  std::string a;
  while (in >> a) {
    if (a[0] == 'w') {
      frames(std::atoi(a.c_str() + 1));
    } else if (a == "c") {
      EXPECT_TRUE(player.Click(ViewX(160), ViewY(200)));
    } else if (a == "s") {
      EXPECT_TRUE(player.Click(ViewX(60), ViewY(50)));
    } else if (a == "e") {
      EXPECT_TRUE(player.MouseAt(Mouse::Move, kLastX, kRowY));
      frames(1);
      EXPECT_TRUE(player.Click(kLastX, kRowY));
    } else if (a == "knob" || a[0] == 'k') {
      const int32_t from = KnobX(player);
      const int32_t to = a == "knob" ? from + 30 : kBaseX + 2 * std::atoi(a.c_str() + 1);
      EXPECT_TRUE(player.MouseAt(Mouse::Down, from, kKnobY));
      for (int32_t part : {1, 2, 3}) {
        frames(1);
        EXPECT_TRUE(player.MouseAt(Mouse::Move, from + (to - from) * part / 3, kKnobY));
      }
      frames(1);
      EXPECT_TRUE(player.MouseAt(Mouse::Up, to, kKnobY));
    } else {
      ADD_FAILURE() << "unknown action " << a;
    }
  }
  frames(kAfterFrames);
  std::string mixed, console;
  EXPECT_TRUE(player.Mixed(mixed)) << player.Error();
  EXPECT_TRUE(player.ConsoleLog(console)) << player.Error();
  EXPECT_TRUE(player.HoldClock(false));
  bool sounding = false;
  for (const std::vector<double>& b : formcompare::NumberRows(mixed, 6)) {
    const bool ding = b[1] > 0.02 && std::abs(b[2] - kDingHz) < 60;
    if (ding && !sounding) ++run.dings;
    sounding = ding;
  }
  if (console.find("Error") != std::string::npos) run.errors = console;
  return run;
}

// Converts the deck in each form and plays the sequence in each.
std::vector<Played> PlayForms(testsupport::PlayerSession& session, const DeckSpec& deck,
                              const std::vector<Form>& forms, const std::string& sequence) {
  std::vector<Played> runs;
  for (const Form& form : forms) {
    driver::ResetProgressForLoad();
    Root root;
    const std::string movie = Convert(root, deck, form);
    if (movie.empty()) return runs;
    runs.push_back(Play(session, movie, sequence));
  }
  return runs;
}

std::string Shown(const std::vector<Form>& forms, const std::vector<Played>& runs) {
  std::string out;
  for (size_t i = 0; i < runs.size(); ++i) {
    out += std::string(forms[i].name) + ": " + runs[i].shown + " (" +
           std::to_string(runs[i].dings) + " click sounds) " + runs[i].errors + "\n";
  }
  return out;
}

// On slide 1 a rectangle whose click jumps to the last slide with a click sound: the jump shows
// slide 3 and the sound is heard once, as in the single movie. In the divided show the sound was
// never heard: the jump unloads the slide movie whose button started it, and its sounds end with
// it (half a second of a sound's start is silence). The main movie now plays it.
TEST_F(HandOverLiveTest, DividedJumpPlaysItsClickSoundOnce) {
  DeckSpec deck;
  deck.jumpShape = true;
  const std::vector<Form> forms = {kSingle1, kDivided1};
  testsupport::PlayerSession session(kViewWidth, kViewHeight);
  ASSERT_TRUE(session.ok());
  const std::vector<Played> runs = PlayForms(session, deck, forms, "w12 s w10");
  ASSERT_EQ(runs.size(), forms.size());
  SCOPED_TRACE(Shown(forms, runs));
  for (const Played& run : runs) {
    EXPECT_EQ(run.last(), 3);
    EXPECT_EQ(run.dings, 1);
    EXPECT_EQ(run.errors, "");
  }
}

// Under the control bar, the knob pressed, dragged and let go while slide 1's movie loads: slide 1
// stands, and a click moves on to slide 2, as in the single movie. The divided show stayed blank
// for good: the press stopped the main movie in its wait for the load (it now holds the slide
// movie), or the drag moved a copy before its first frame had run, whose start the main movie
// then waited for in vain (the knob now moves a copy only while none loads). Pressed in the
// frame before slide 1 shows (the fourth).
TEST_F(HandOverLiveTest, DividedKnobDragBeforeSlideOneLeavesItStanding) {
  const DeckSpec deck;
  testsupport::PlayerSession session(kViewWidth, kViewHeight);
  ASSERT_TRUE(session.ok());
  const std::vector<Played> runs = PlayForms(session, deck, {kDivided1}, "w3 knob w12 c w5");
  ASSERT_EQ(runs.size(), 1u);
  const std::string& shown = runs[0].shown;
  SCOPED_TRACE(shown);
  // Slide 1 in the six frames before the click.
  const size_t click = shown.size() - 5 - kAfterFrames;
  EXPECT_EQ(shown.substr(click - 6, 6), "111111");
  EXPECT_EQ(runs[0].last(), 2);
  EXPECT_EQ(runs[0].errors, "");
}

// The bar's "last" and the knob pressed in the same frame: the jump, asked first, goes on, and the
// knob moves nothing of the slide left. The knob stopped the one movie's main movie in the jump's
// end sequence and took it back into slide 1, where the show stood. (The divided show's knob
// holds only the copy that plays its slide: ClickMonkeyLive.)
TEST_F(HandOverLiveTest, KnobPressedWithABarJumpLeavesTheJumpToGoOn) {
  const DeckSpec deck;
  testsupport::PlayerSession session(kViewWidth, kViewHeight);
  ASSERT_TRUE(session.ok());
  const std::vector<Played> runs = PlayForms(session, deck, {kSingle1}, "w16 e k0");
  ASSERT_EQ(runs.size(), 1u);
  SCOPED_TRACE(Shown({kSingle1}, runs));
  EXPECT_EQ(runs[0].last(), 3);
  EXPECT_EQ(runs[0].errors, "");
}

// Divided, slide 1 left by a click for slide 2, which fades in: the knob shows the copy the viewer
// sees, from the track's start as the change begins (the copy that stands for it), then as its
// lead plays while the copy at 6 loads, and never stands past where it comes to rest. It read
// the copy at 6 alone: it stood at the track's end (slide 1's copy there had ended) through the
// fade and the load, then jumped back.
TEST_F(HandOverLiveTest, DividedKnobFollowsTheSlideShownAtItsChange) {
  DeckSpec deck;
  deck.secondFades = true;
  driver::ResetProgressForLoad();
  Root root;
  const std::string movie = Convert(root, deck, kDivided1);
  ASSERT_FALSE(movie.empty());
  testsupport::PlayerSession session(kViewWidth, kViewHeight);
  ASSERT_TRUE(session.ok());
  auto& player = session.player();
  ASSERT_TRUE(player.HoldClock(true)) << player.Error();
  ASSERT_TRUE(session.LoadPlain(movie)) << player.Error();
  // One frame a step: a longer step plays fewer frames than it holds.
  for (int f = 0; f < 16; ++f) ASSERT_TRUE(player.Step(kFrameMs)) << player.Error();
  ASSERT_TRUE(player.Click(ViewX(160), ViewY(200)));
  // Pictures at half the view's size: the knob's dark pixels in its triangle's top row.
  constexpr int32_t kHalf = 2;
  const auto knob = [](const Bitmap& b) {
    int32_t sum = 0, count = 0;
    for (int32_t x = (kBaseX - 8) / kHalf; x <= (kBaseX + 208) / kHalf; ++x) {
      const size_t at = (static_cast<size_t>(287 / kHalf) * b.width + x) * 3;
      if (at + 3 <= b.rgb.size() && b.rgb[at] < 80 && b.rgb[at + 1] < 80 && b.rgb[at + 2] < 80)
        sum += x, ++count;
    }
    return count == 0 ? -1 : sum * kHalf / count - kBaseX;
  };
  std::vector<Bitmap> pictures;
  ASSERT_TRUE(player.StepFrames(24, kFrameMs, kHalf, pictures)) << player.Error();
  std::vector<std::pair<int, int32_t>> frames;  // the slide shown, the knob's place on its track
  std::string trace;
  for (const Bitmap& b : pictures) {
    frames.emplace_back(liveplayer::NearestSlide(b, kViewWidth / kHalf, ViewX(160) / kHalf,
                                                 ViewY(150) / kHalf, kColours, kMostSlides, 3 * 40),
                        knob(b));
    trace += std::to_string(frames.back().first) + ":" + std::to_string(frames.back().second) + " ";
  }
  EXPECT_TRUE(player.HoldClock(false));
  SCOPED_TRACE(trace);
  ASSERT_EQ(frames.back().first, 2);
  const int32_t rest = frames.back().second;
  EXPECT_GT(rest, 20);  // slide 2's stop for the click, past its first frames
  const auto left = std::find_if(frames.begin(), frames.end(),
                                 [](const auto& frame) { return frame.first != 1; });
  ASSERT_NE(left, frames.end());
  EXPECT_EQ(
      std::count_if(left, frames.end(), [&](const auto& frame) { return frame.second > rest; }), 0);
  EXPECT_LE(left->second, 10);  // the change starts at the track's start
}

}  // namespace handover_live
