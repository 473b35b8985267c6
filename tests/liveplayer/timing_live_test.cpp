// One show, one timing: the timed deck's first four slides (timed_deck.h) as the single
// ActionScript 1 movie, with ActionScript 3, divided, and divided with ActionScript 3, played in
// the real player with its clock held from the load on and moved one frame at a time. A form
// shows each slide from the same frame to the same frame as the single ActionScript 1 movie
// (within one frame, counted from slide 1's first), starts each tone the same number of frames
// after its slide stands, and shows no black frame before slide 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/driver/progress.h"
#include "engine/media/soundtags.h"
#include "tests/liveplayer/formcompare.h"
#include "tests/liveplayer/timed_deck.h"
#include "tests/support/as3compiler.h"
#include "tests/support/playercheck.h"

namespace timing_live {

using conversion_test::Root;
using testsupport::Bitmap;

constexpr double kFrameMs = 1000.0 / timed_deck::kFps + 0.0001;  // a hair over one frame
// The frames played at most, and how long the last slide stands before the run ends.
constexpr size_t kMostFrames = 600;
constexpr size_t kLastSlideFrames = 14;
// The deck's first four slides: two transitions of their own kind (a Fade and a Comb) and both
// tones, the second after a transition.
constexpr int kSlides = 4;
constexpr int32_t kBatch = 20;
// The frames a divided show takes at most to load slide 1's movie before it shows it.
constexpr int kFirstLoadFrames = 3;
constexpr int32_t kDivisor = 16;  // pictures of 40 x 23: enough to tell the slides' colours

struct Span {
  int first = -1, last = -1;
};
struct FormRun {
  std::string name;
  std::vector<int> shown;  // per frame: the slide shown (timed_deck::SlideShown)
  Span slides[kSlides];
  // Per tone, the frames it may have started in: those after the clock's time of the block mixed
  // before the one it starts in, up to that of that one (a frame's sound is mixed after it).
  Span tones[2];
};

// A block of sound as the player mixed it (BrowserPlayer::Mixed).
struct Block {
  double ms = 0, rms = 0, hz = 0, at = 0, first = -1, rate = 0;
};

std::vector<Block> ParseBlocks(const std::string& json) {
  std::vector<Block> out;
  for (const std::vector<double>& r : formcompare::NumberRows(json, 6)) {
    out.push_back({r[0], r[1], r[2], r[3], r[4], r[5]});
  }
  return out;
}

FormRun Play(testsupport::PlayerSession& session, const std::string& movie,
             const std::string& name) {
  FormRun run;
  run.name = name;
  auto& player = session.player();
  EXPECT_TRUE(player.HoldClock(true)) << player.Error();
  EXPECT_TRUE(session.LoadPlain(movie)) << player.Error();
  std::string mixed;
  std::vector<Bitmap> pictures;
  EXPECT_TRUE(player.PaintScaled(pictures.emplace_back(), kDivisor)) << player.Error();
  // On in batches until the last slide has stood a while.
  const auto lastStands = [&] {
    const size_t n = run.shown.size();
    return n >= kLastSlideFrames && std::all_of(run.shown.end() - kLastSlideFrames, run.shown.end(),
                                                [](int s) { return s == kSlides; });
  };
  while (run.shown.size() < kMostFrames) {
    for (const Bitmap& p : pictures) run.shown.push_back(timed_deck::SlideShown(p));
    pictures.clear();
    if (lastStands()) break;
    if (!player.StepFrames(kBatch, kFrameMs, kDivisor, pictures)) {
      ADD_FAILURE() << name << ": " << player.Error();
      break;
    }
  }
  EXPECT_TRUE(player.Mixed(mixed)) << player.Error();
  EXPECT_TRUE(player.HoldClock(false));
  // The show runs without a script error (a copy taken off the stage in the frame it reached
  // its stop played on into the frames of a jump, whose script found no main movie).
  std::string console;
  EXPECT_TRUE(player.ConsoleLog(console)) << player.Error();
  EXPECT_EQ(console.find("Error #"), std::string::npos) << name << ": " << console;
  for (size_t f = 0; f < run.shown.size(); ++f) {
    const int slide = run.shown[f];
    if (slide < 1 || slide > kSlides) continue;
    Span& span = run.slides[slide - 1];
    if (span.first < 0) span.first = static_cast<int>(f);
    span.last = static_cast<int>(f);
  }
  // The player starts a sound at the head of the next block it mixes, and every sound of a movie
  // opens with half a second of silence: the tone is heard half a second of the stream after
  // its start, however many frames the clock took meanwhile. Counted back in the stream, the
  // start is exact.
  const std::vector<Block> blocks = ParseBlocks(mixed);
  const double silence = media::SilenceSamples(22050) / 22050.0;
  const auto frameOf = [](double ms) { return static_cast<int>(ms / kFrameMs + 0.5); };
  for (int t = 0; t < 2; ++t) {
    const auto heard = std::find_if(blocks.begin(), blocks.end(), [&](const Block& b) {
      return b.first >= 0 && b.rms > 0.02 && std::abs(b.hz - timed_deck::kToneHz[t]) < 60;
    });
    if (heard == blocks.end()) continue;
    // A few samples of slack for the player's resampling.
    const double start = heard->at + heard->first - silence * heard->rate + 64;
    const auto in =
        std::find_if(blocks.rbegin(), blocks.rend(), [&](const Block& b) { return b.at <= start; });
    if (in == blocks.rend()) continue;
    const auto before = std::next(in);
    const int last = frameOf(in->ms);
    run.tones[t] = {before == blocks.rend() ? 0 : std::min(frameOf(before->ms) + 1, last), last};
  }
  return run;
}

std::string Shown(const FormRun& run) {
  std::string out;
  for (int s : run.shown) out += s < 0 ? '~' : static_cast<char>('0' + s);
  return out;
}

struct Form {
  const char* name;
  bool as3;
  int division;
};

// Plays the forms (the first is the single ActionScript 1 movie) and compares each with it.
void ExpectSameTiming(const std::vector<Form>& forms) {
  QOV_NEED_AS3_COMPILER(install);
  ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded());
  testsupport::PlayerSession session(timed_deck::kWidth, timed_deck::kHeight);
  ASSERT_TRUE(session.ok());
  std::vector<FormRun> runs;
  const auto began = std::chrono::steady_clock::now();
  for (const Form& form : forms) {
    driver::ResetProgressForLoad();
    Root root;
    timed_deck::Write(root, form.as3, form.division, install, {}, kSlides);
    const std::string movie = root / "deck.swf";
    ASSERT_EQ(conversion_test::Convert(root, movie, 0, 0), 0) << form.name << "\n" << root.log();
    runs.push_back(Play(session, movie, form.name));
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

  // The table: each slide's first and last frame, each tone's frames, per form.
  std::string table = "form: each slide's first-last frame | each tone's frames\n";
  for (const FormRun& run : runs) {
    table += run.name + ":";
    for (const Span& s : run.slides) {
      table += " " + std::to_string(s.first) + "-" + std::to_string(s.last);
    }
    for (const Span& t : run.tones) {
      table += " | " + std::to_string(t.first) + "-" + std::to_string(t.last);
    }
    table += "\n";
  }
  std::printf("%s(%.0f s with the conversions)\n", table.c_str(), seconds);

  const FormRun& single = runs[0];
  for (const FormRun& run : runs) {
    SCOPED_TRACE(run.name + "\n" + table + Shown(run));
    // Each slide from the single movie's first to its last frame (within one), counted from
    // slide 1's first frame (a divided show loads slide 1 before it shows it).
    const int shift = run.slides[0].first - single.slides[0].first;
    EXPECT_GE(shift, 0);
    EXPECT_LE(shift, kFirstLoadFrames);
    for (int n = 0; n < kSlides; ++n) {
      ASSERT_GE(run.slides[n].first, 0) << "slide " << n + 1 << " never shown";
      EXPECT_NEAR(run.slides[n].first - shift, single.slides[n].first, 1) << "slide " << n + 1;
      // The last slide stands until the run ends.
      if (n + 1 < kSlides) {
        EXPECT_NEAR(run.slides[n].last - shift, single.slides[n].last, 1) << "slide " << n + 1;
      }
    }
    // The tone starts as many frames after its slide stands as in the single movie: the frames
    // it may have started in, counted from the slide's first, meet the single movie's.
    for (int t = 0; t < 2; ++t) {
      const int slide = timed_deck::kToneSlides[t] - 1;
      ASSERT_GE(run.tones[t].last, 0) << "tone " << t + 1 << " not heard";
      const int from = run.tones[t].first - run.slides[slide].first;
      const int to = run.tones[t].last - run.slides[slide].first;
      const int singleFrom = single.tones[t].first - single.slides[slide].first;
      const int singleTo = single.tones[t].last - single.slides[slide].first;
      EXPECT_TRUE(from <= singleTo && singleFrom <= to)
          << "tone " << t + 1 << ": " << from << ".." << to << " after its slide, the single movie "
          << singleFrom << ".." << singleTo;
    }
    // Before slide 1: no black frame.
    for (int f = 0; f < run.slides[0].first; ++f) EXPECT_NE(run.shown[f], 0) << "frame " << f;
  }
}

// Every form frame for frame with the single ActionScript 1 movie, the divided ones after slide
// 1's load. Divided ActionScript 1 slides once stood 3 frames longer when entered without a
// transition, and their tones came 4 frames late: the copy that plays loaded only after the slide
// showed. A copy of its own now plays the slide from where it shows (loaded with the slide before
// it, or during the transition) until the playing copy takes over. Before, each change added the
// next slide's load as well: divided slides stood 3 to 8 frames longer, divided ActionScript 3
// ones 9 to 16 (their main movie's wait, jumping back every other frame, also held the slide
// movies to half speed), then 4 and 5 (each jump of the main movie while a slide played held that
// slide back a frame).
// The tones, counted back from where they are heard in the stream to the block they start in:
// each in the single movie's frame after its slide's first. The copies standing at a slide
// movie's first frame must not sound, so the sound is in the frame after it, where the copy that
// plays goes as it starts; a divided tone came a frame or two late before (ActionScript 3: the
// copy played from the first frame, the first slide's a frame after it showed, its main movie's
// script for that frame coming a frame after the wait's end). Before that, the check took the
// frame in which a tone was heard: half a second of the stream after its start, 0 to 9 frames
// later as the machine took the frames fast or slowly.
TEST(TimedDeckLive, FormsShowEachSlideAndToneAtTheSingleMoviesFrames) {
  SKIP_PLAYER_TESTS_UNDER_SANITIZERS();
  ExpectSameTiming({{"ActionScript 1", false, 0},
                    {"ActionScript 3", true, 0},
                    {"divided", false, 1},
                    {"divided ActionScript 3", true, 1}});
}

}  // namespace timing_live
