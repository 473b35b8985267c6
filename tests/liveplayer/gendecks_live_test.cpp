// Generated decks (tests/support/deckgen.h) in the real player: the single ActionScript 3 movie
// shows what the single ActionScript 1 movie shows after each click on the slide's background
// (animation steps and slide changes, with the slides that move on by themselves between), and
// its audio from the load on holds as many sounds, each heard once. QOV_GENDECK_SEEDS
// "first:count" plays other seeds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/driver/entry.h"
#include "engine/driver/progress.h"
#include "tests/entry/entry_util.h"
#include "tests/liveplayer/formcompare.h"
#include "tests/support/as3compiler.h"
#include "tests/support/deckgen.h"
#include "tests/support/files.h"
#include "tests/support/playercheck.h"

namespace gendecks_live {

using formcompare::Heard;
using testsupport::Bitmap;

// A sample of the seeds the conversion test runs, short enough for the player checks' time.
const std::vector<uint32_t> kSeeds = {102};

// What a form showed: the picture where the show stands after each click, and the audio tap.
struct FormRun {
  std::vector<Bitmap> afterClicks;
  std::vector<Heard> heard;
};

FormRun Play(testsupport::PlayerSession& session, const std::string& movie,
             const deckgen::Deck& deck) {
  FormRun run;
  auto& player = session.player();
  EXPECT_TRUE(session.LoadPlain(movie)) << player.Error();
  // Slide 1 with its sounds and what moves on by itself after it, in real time.
  run.heard = formcompare::ListenUntilQuiet(player);
  EXPECT_TRUE(player.HoldClock(true)) << player.Error();
  const double frameMs = 1000.0 / deck.fps + 0.0001;
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(player.Step(frameMs));
  // A click per slide and one past the end, each watched until the picture, changed, stands
  // still: both forms are compared where the show stands, not inside a transition, whose frames
  // may fall a little apart.
  for (int k = 0; k <= deck.slides; ++k) {
    const std::vector<Bitmap> frames =
        formcompare::ClickAndWatch(player, deckgen::kFreeX, deckgen::kFreeY, true, frameMs);
    if (frames.empty()) break;
    run.afterClicks.push_back(frames.back());
  }
  EXPECT_TRUE(player.HoldClock(false));
  return run;
}

TEST(GeneratedDecksLive, As3ShowsWhatAs1ShowsAfterEachClickAndHearsEachSoundOnce) {
  SKIP_PLAYER_TESTS_UNDER_SANITIZERS();
  QOV_NEED_AS3_COMPILER(install);
  testsupport::PlayerSession session(deckgen::kWidth, deckgen::kHeight);
  ASSERT_TRUE(session.ok());
  for (uint32_t seed : deckgen::SeedsToRun(kSeeds)) {
    const deckgen::Deck deck = deckgen::Generate(seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + ": " + deck.summary);
    std::vector<FormRun> runs;
    for (bool as3 : {false, true}) {
      entry_test::Root root;
      ASSERT_TRUE(
          deckgen::WriteWorkFolder(deck, deckgen::Form{as3, 0}, root.work(), root.logs(), install));
      driver::ResetProgressForLoad();
      const std::string movie = root / "deck.swf";
      ASSERT_EQ(stagebuild(root.description().c_str(), movie.c_str(), 80, 100, 0, 0, 0, 0, 0), 0)
          << root.log();
      runs.push_back(Play(session, movie, deck));
    }
    const FormRun& as1 = runs[0];
    const FormRun& as3 = runs[1];
    const auto [sounds1, longest1] = formcompare::Sounds(as1.heard);
    const auto [sounds3, longest3] = formcompare::Sounds(as3.heard);
    EXPECT_EQ(sounds3, sounds1) << formcompare::Loudness(as1.heard) << "\n"
                                << formcompare::Loudness(as3.heard);
    // Each sound is at most a second long: one heard twice over itself would be longer.
    EXPECT_LE(longest1, 1000) << formcompare::Loudness(as1.heard);
    EXPECT_LE(longest3, 1000) << formcompare::Loudness(as3.heard);
    ASSERT_EQ(as3.afterClicks.size(), as1.afterClicks.size());
    // The clicks show something: the pictures after them are not all one.
    EXPECT_GT(formcompare::Distinct(as1.afterClicks).size(), 1u);
    // QOV_LIVE_FRAMES names a folder that gets the pictures after each click as PNG files.
    if (const char* keep = std::getenv("QOV_LIVE_FRAMES")) {
      for (size_t n = 0; n < as1.afterClicks.size(); ++n) {
        for (int form = 0; form < 2; ++form) {
          testsupport::WritePng(std::string(keep) + "/seed" + std::to_string(seed) + "-" +
                                    (form == 0 ? "as1" : "as3") + "-" + std::to_string(n + 1) +
                                    ".png",
                                runs[static_cast<size_t>(form)].afterClicks[n]);
        }
      }
    }
    for (size_t n = 0; n < as1.afterClicks.size(); ++n) {
      EXPECT_GE(testsupport::Psnr(as3.afterClicks[n], as1.afterClicks[n]), formcompare::kMatchDb)
          << "after click " << n + 1;
    }
  }
}

}  // namespace gendecks_live
