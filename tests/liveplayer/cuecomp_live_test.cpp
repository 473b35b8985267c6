// A compiled script in the real player: two slides that wait for a click, with the user's
// actions for frame 4 (in slide 1, before its wait) compiled by the script compiler and named
// by ASOFILENAME. The player must show slide 2 without a click and log the trace.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "compiler/cuecomp.h"
#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/liveplayer/live_util.h"
#include "tests/support/pictures.h"
#include "tests/support/playercheck.h"
#include "tests/support/scopedenv.h"
#include "tests/support/swfparser.h"

namespace cuecomp_live {

using conversion_test::Root;
using testsupport::Bitmap;
using testsupport::Rgb;

constexpr int32_t kWidth = 320, kHeight = 240;

Rgb Slide1(int x, int y) { return {220, static_cast<uint8_t>(40 + x * 150 / kWidth), 40}; }
Rgb Slide2(int x, int y) { return {40, static_cast<uint8_t>(40 + y * 150 / kHeight), 220}; }

// The script through the compiler, with the prelude of the install folder.
std::string CompileToAso(const Root& root, const std::string& script) {
  const std::string prelude = testsupport::ReadAll(std::string(QOV_AS3_INSTALL) + "default.as");
  const cuecomp::CompileOutput out = cuecomp::CompileText(prelude + script, "live.as");
  EXPECT_EQ(out.result, 0) << out.errors;
  std::string object, errors;
  EXPECT_EQ(cuecomp::AssembleText(out.listing, object, errors), 0) << errors;
  const std::string path = root / "user.aso";
  testsupport::WriteAll(path, object);
  return path;
}

std::string ConvertWith(const Root& root, const std::string& script, const std::string& name) {
  const std::string aso = CompileToAso(root, script);
  conversion_test::InstallFixture(root, "single", [&](std::vector<std::string>& lines) {
    liveplayer::KeepHeader(lines, 2, kWidth, kHeight);
    conversion_test::SetKey(lines, "DIVISION", "0");
    conversion_test::SetKey(lines, "ASOFILENAME", aso);
    for (int n = 1; n <= 2; ++n) {
      lines.push_back("SLIDENUM:" + std::to_string(n));
      lines.push_back("SLIDECLICK");
      lines.push_back(std::string("BACKGROUND:@WORK@") + (n == 1 ? "bg1.jpg" : "bg2.jpg"));
      lines.push_back("SLIDEEND");
    }
  });
  const std::string movie = root / name;
  EXPECT_EQ(conversion_test::Convert(root, movie, 0, 0), 0) << root.log();
  return movie;
}

class CuecompLive : public liveplayer::LiveConversion {};

TEST_F(CuecompLive, FrameScriptTracesAndGoesToSlideTwo) {
  const struct {
    std::string script;
    std::vector<uint8_t> actions;  // in frame 4
    std::string traced;
  } cases[] = {
      {"SWFMAIN_FRAME00004() { trace(\"cuecomp\"); gotoAndStop(\"S2\"); }", {0x26, 0x9F},
       "cuecomp"},
      {"SWFMAIN_FRAME00004() { n = 7; if (n % 3 == 1) gotoAndStop(\"S2\"); }",
       {0x18, 0x9D, 0x9F}, ""},
  };
  // The movie's traces reach the console at the player's info level.
  testsupport::ScopedEnv logLevel("QOV_PLAYER_LOG", "info");
  testsupport::PlayerSession session(kWidth, kHeight);
  ASSERT_TRUE(session.ok());
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Root root;
    ASSERT_TRUE(testsupport::WriteTestJpeg(root.work() + "bg1.jpg", kWidth, kHeight, Slide1, 95));
    ASSERT_TRUE(testsupport::WriteTestJpeg(root.work() + "bg2.jpg", kWidth, kHeight, Slide2, 95));
    Bitmap second;
    ASSERT_TRUE(testsupport::ReadPicture(root.work() + "bg2.jpg", kWidth, kHeight, second));
    const std::string movie = ConvertWith(root, c.script, "deck" + std::to_string(index++) + ".swf");

    // The script's actions stand in frame 4, before slide 1 waits; both readers take the movie.
    const conversion_test::MovieView view = conversion_test::ReadMovie(movie);
    ASSERT_TRUE(view.error.empty()) << view.error;
    ASSERT_GT(view.FrameOf("S1"), 3);
    ASSERT_GT(view.frames.size(), 4u);
    for (uint8_t code : c.actions)
      EXPECT_TRUE(conversion_test::HasAction(view.frames[3].actions, code)) << int(code);
    EXPECT_FALSE(conversion_test::HasAction(view.frames[2].actions, 0x9F));
    const swftest::SwfParserResult parsed = swftest::RunSwfParser(movie);
    EXPECT_TRUE(parsed.ok) << parsed.problem;

    // Slide 2 without a click, and the trace in the console.
    ASSERT_TRUE(session.LoadPlain(movie)) << session.player().Error();
    Bitmap shown;
    EXPECT_TRUE(session.PaintUntilLike(second, 30, 20000, shown))
        << testsupport::Psnr(shown, second);
    // The console lines reach the driver on their own path, maybe after the picture.
    std::string log;
    bool answered = true;
    testsupport::Eventually(
        [&] {
          std::string more;
          answered = session.player().ConsoleLog(more);
          log += more;
          if (!answered || log.find(c.traced) != std::string::npos) return true;
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          return false;
        },
        c.traced.empty() ? 0 : 5000);
    ASSERT_TRUE(answered) << session.player().Error();
    if (!c.traced.empty()) {
      EXPECT_NE(log.find(c.traced), std::string::npos) << log;
    }
  }
}

}  // namespace cuecomp_live
