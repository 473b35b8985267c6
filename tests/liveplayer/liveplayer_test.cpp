// The real player (Ruffle in Debian's chromium): the frame grabber on movies written here, and
// the example deck as the README converts it. Slow, so each test runs few player sessions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/process.h"
#include "tests/support/files.h"
#include "tests/support/framegrabcheck.h"
#include "tests/support/playercheck.h"
#include "tests/support/scopedenv.h"
#include "tests/support/swfdecode.h"
#include "tests/support/testmovies.h"

namespace {

using testsupport::Bitmap;
using testsupport::Rgb;
namespace fgc = testsupport::framegrabcheck;

const Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 160, 0}, kGrey{128, 128, 128};

Bitmap Solid(int32_t width, int32_t height, Rgb c) {
  Bitmap b;
  b.width = width;
  b.height = height;
  for (int32_t i = 0; i < width * height; ++i) b.rgb.insert(b.rgb.end(), {c.r, c.g, c.b});
  return b;
}

// A picture the grabber saved, compared with a colour over the whole 64 x 48 view.
double PsnrAgainst(const std::string& path, Rgb c) {
  Bitmap picture;
  if (!testsupport::ReadPicture(path, 64, 48, picture)) return -1;
  return testsupport::Psnr(picture, Solid(64, 48, c));
}

class FramegrabLiveTest : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_PLAYER_TESTS_UNDER_SANITIZERS();
    ASSERT_FALSE(dir_.path().empty());
    testsupport::WriteAll(Xtl(), fgc::XtlHead());
    ASSERT_TRUE(platform::fs::MakeDir(dir_ / "frames"));
  }
  std::string Xtl() const { return dir_ / "convert.xtl"; }
  std::string Frames() const { return dir_ / "frames/"; }
  std::vector<std::string> Args(const std::string& movie, int count) const {
    return {Xtl(), dir_ / movie, "64", "48", Frames(), "0", "0",   std::to_string(count),
            "0",   ".",          "0",  "0",  "0",      "0", "120", "1",
            "-1",  "-1"};
  }
  int32_t Grab(const std::vector<std::string>& args, const std::string& stdoutFile = "",
               const std::vector<int>& passFds = {}) {
    const int32_t rc =
        fgc::RunProgram(std::string(QOV_BINARY_DIR) + "/framegrab", args, stdoutFile, passFds);
    if (rc == 2) {
      ADD_FAILURE() << "framegrab failed (2): is the player installed? scripts/setup.sh installs "
                       "chromium and the player's npm packages.";
    }
    return rc;
  }

  testsupport::TempFolder dir_{"grablive"};
};

TEST_F(FramegrabLiveTest, RedThenBlueAtTwelveFramesPerSecond) {
  std::vector<Rgb> colours(10, kRed);
  colours.insert(colours.end(), 5, kBlue);
  testsupport::WriteAll(dir_ / "movie.swf",
                        testsupport::BuildTestMovie(testsupport::ColourFrames(64, 48, colours)));
  auto args = Args("movie.swf", 15);
  args[17] = "1";  // standard output is no progress pipe
  ASSERT_EQ(Grab(args, dir_ / "stdout.txt"), 0);
  EXPECT_EQ(testsupport::ReadAll(dir_ / "stdout.txt"), "");
  EXPECT_EQ(testsupport::NamesIn(Frames()),
            (std::vector<std::string>{"00000001.bmp", "00000011.bmp", "temp.bmp"}));
  EXPECT_EQ(fgc::AppendedLines(Xtl()), fgc::Tracks({{Frames() + "00000001.bmp", "0.00", "0.83"},
                                                    {Frames() + "00000011.bmp", "0.83", "1.25"}}));
  EXPECT_GE(PsnrAgainst(Frames() + "00000001.bmp", kRed), 40);
  EXPECT_GE(PsnrAgainst(Frames() + "00000011.bmp", kBlue), 40);
}

TEST_F(FramegrabLiveTest, JpegPicturesWithFramesLeftOutAndProgressOverAPipe) {
  std::vector<Rgb> colours;
  for (int i = 0; i < 12; ++i) colours.push_back({static_cast<uint8_t>(20 * i), 0, 100});
  testsupport::WriteAll(dir_ / "movie.swf",
                        testsupport::BuildTestMovie(testsupport::ColourFrames(64, 48, colours)));
  // First frame 0, capture start 1, 10 frames, 5..7 left out: frame 8 is picture 5.
  auto args = Args("movie.swf", 10);
  args[6] = "1";
  args[12] = "5";
  args[13] = "7";
  args[15] = "0";
  // The cancel pipe's read end and the progress pipe's write end become its descriptors 3 and 4.
  int cancel[2], progress[2];
  ASSERT_TRUE(platform::process::MakePipe(cancel));
  ASSERT_TRUE(platform::process::MakePipe(progress));
  args[16] = "3";
  args[17] = "4";
  const int32_t rc = Grab(args, "", {cancel[0], progress[1]});
  for (int fd : {cancel[0], cancel[1], progress[1]}) platform::process::CloseFd(fd);
  std::string percents;
  char buf[256];
  for (ssize_t n; (n = read(progress[0], buf, sizeof buf)) > 0;) percents.append(buf, n);
  platform::process::CloseFd(progress[0]);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(percents, std::string({10, 20, 30, 40, 50, 60, 70, 80, 90}));
  EXPECT_EQ(
      testsupport::NamesIn(Frames()),
      (std::vector<std::string>{"00000001.jpg", "00000002.jpg", "00000003.jpg", "00000004.jpg",
                                "00000005.jpg", "00000006.jpg", "00000007.jpg", "temp.jpg"}));
  EXPECT_EQ(fgc::AppendedLines(Xtl()).size(), 21u);
  EXPECT_GE(PsnrAgainst(Frames() + "00000001.jpg", colours[1]), 40);
  EXPECT_GE(PsnrAgainst(Frames() + "00000005.jpg", colours[8]), 40);
  EXPECT_GE(PsnrAgainst(Frames() + "00000007.jpg", colours[10]), 40);
}

TEST_F(FramegrabLiveTest, SlideClipLoadedDuringThePreRoll) {
  // The main movie loads the slide movie into "slide6" on its first frame and waits for it.
  testsupport::TestMovie main;
  main.width = 64;
  main.height = 48;
  main.holder = "slide6";
  main.frames.resize(4);
  main.frames[0].colour = kGrey;
  main.frames[0].loadUrl = "slide.swf";
  main.frames[2].waitForHolder = true;
  main.frames[3].stop = true;
  testsupport::WriteAll(dir_ / "main.swf", testsupport::BuildTestMovie(main));
  testsupport::TestMovie slide = testsupport::ColourFrames(64, 48, {kRed, kGreen, kBlue});
  slide.frames[0].stop = true;
  testsupport::WriteAll(dir_ / "slide.swf", testsupport::BuildTestMovie(slide));

  auto args = Args("main.swf", 3);
  args[9] = "slide6";
  args[10] = "0";
  args[11] = "3";
  ASSERT_EQ(Grab(args), 0);
  EXPECT_EQ(testsupport::NamesIn(Frames()),
            (std::vector<std::string>{"00000001.bmp", "00000002.bmp", "00000003.bmp", "temp.bmp"}));
  EXPECT_GE(PsnrAgainst(Frames() + "00000001.bmp", kRed), 40);
  EXPECT_GE(PsnrAgainst(Frames() + "00000002.bmp", kGreen), 40);
  EXPECT_GE(PsnrAgainst(Frames() + "00000003.bmp", kBlue), 40);
}

// The example's slide 1 carries its title and list over rows 50 to 330; below them its background
// shows.
constexpr int32_t kTextTop = 50, kTextBottom = 330;
// Slide 2 shows two shapes below this row, a half-transparent PNG picture with an orange disc and
// a blue rectangle with a hyperlink; slide 3 a green oval that jumps back to slide 1.
constexpr int32_t kShapesTop = 295;

// Rows top .. bottom - 1 of a picture.
Bitmap Rows(const Bitmap& picture, int32_t top, int32_t bottom) {
  Bitmap out;
  out.width = picture.width;
  out.height = bottom - top;
  const size_t stride = static_cast<size_t>(picture.width) * 3;
  out.rgb.assign(picture.rgb.begin() + static_cast<std::ptrdiff_t>(stride * top),
                 picture.rgb.begin() + static_cast<std::ptrdiff_t>(stride * bottom));
  return out;
}

constexpr int32_t kWidth = 960, kHeight = 540;

// The example deck converted as the README does into out/movie (ActionScript 3 when as3, a main
// movie loading one movie per slide when divided); its movie's path, or "" with a test failure.
std::string ConvertExample(const testsupport::TempFolder& out, bool as3, bool divided = false) {
  const std::string script = std::string(QOV_SOURCE_DIR) + "/scripts/convert-example.sh";
  platform::process::Options options;
  options.stdoutFile = out / "convert.log";
  options.stderrFile = options.stdoutFile;
  // The build is this test's own; the script only converts.
  testsupport::ScopedEnv noBuild("QOV_NO_BUILD", "1");
  testsupport::ScopedEnv build("QOV_BUILD_DIR", QOV_BINARY_DIR);
  testsupport::ScopedEnv script3("QOV_AS3", as3 ? "1" : "0");
  testsupport::ScopedEnv division("QOV_DIVISION", divided ? "1" : "0");
  const auto converted = platform::process::Run({"bash", script, out / "movie"}, options, 240000);
  EXPECT_EQ(converted.exitCode, 0) << testsupport::ReadAll(out / "convert.log");
  for (const std::string& complaint : swftest::CheckMoviesBelow(out / "movie"))
    ADD_FAILURE() << "movie check: " << complaint;
  return converted.exitCode == 0 ? out / "movie/example.swf" : "";
}

// The example's slide backgrounds, the source pictures of its slides.
std::vector<Bitmap> ExampleBackgrounds() {
  std::vector<Bitmap> sources(4);
  for (int n = 1; n <= 4; ++n) {
    const std::string path =
        std::string(QOV_SOURCE_DIR) + "/examples/deck/work/bg0000000" + std::to_string(n) + ".jpg";
    EXPECT_TRUE(testsupport::ReadPicture(path, kWidth, kHeight, sources[n - 1])) << path;
  }
  return sources;
}

// One reading of the player's audio tap.
struct Heard {
  double ms = 0, rms = 0, hz = 0;
};
std::vector<Heard> ParseHeard(const std::string& json) {
  std::vector<Heard> out;
  for (size_t at = json.find('[', 1); at != std::string::npos; at = json.find('[', at + 1)) {
    Heard h;
    if (std::sscanf(json.c_str() + at, "[%lf,%lf,%lf]", &h.ms, &h.rms, &h.hz) == 3) {
      out.push_back(h);
    }
  }
  return out;
}

// The example deck converted as the README does; its slide backgrounds are the source pictures.
// Played plainly: slide 1 with its sound, a click, slide 2, its time, slide 3, a click on the
// jump shape, slide 1.
TEST(ExampleDeckLive, SlidesAtTheirLabelsAndAfterAClick) {
  SKIP_PLAYER_TESTS_UNDER_SANITIZERS();
  testsupport::TempFolder out("deck");
  const std::string movie = ConvertExample(out, false);
  ASSERT_FALSE(movie.empty());
  const std::vector<Bitmap> sources = ExampleBackgrounds();

  testsupport::PlayerSession session(kWidth, kHeight);
  ASSERT_TRUE(session.ok());
  Bitmap slide1;
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE("slide " + std::to_string(n));
    Bitmap shown;
    ASSERT_TRUE(session.RenderAtLabel(movie, std::to_string(n) + ".LAST", shown))
        << session.player().Error();
    const int32_t top = n == 1 ? kTextBottom : 0;
    const int32_t bottom = n == 2 || n == 3 ? kShapesTop : kHeight;
    const double own =
        testsupport::Psnr(Rows(shown, top, bottom), Rows(sources[n - 1], top, bottom));
    EXPECT_GE(own, 30);
    for (int other = 1; other <= 4; ++other) {
      if (other != n) {
        EXPECT_LE(
            testsupport::Psnr(Rows(shown, top, bottom), Rows(sources[other - 1], top, bottom)),
            own - 10)
            << other;
      }
    }
    if (n == 1) {
      // The text is drawn: its rows are no longer the bare background.
      EXPECT_LT(testsupport::Psnr(Rows(shown, kTextTop, kTextBottom),
                                  Rows(sources[0], kTextTop, kTextBottom)),
                25);
      EXPECT_TRUE(testsupport::WritePng(out / "slide1.png", shown));
      slide1 = shown;
    }
    if (n == 2 || n == 3) {
      // The shapes: the picture's opaque disc, the rectangle's fill, the oval over the ground.
      auto at = [&](int x, int y) {
        const uint8_t* p = shown.rgb.data() + (static_cast<size_t>(y) * kWidth + x) * 3;
        return std::vector<int>{p[0], p[1], p[2]};
      };
      auto near = [](const std::vector<int>& p, int r, int g, int b) {
        return std::abs(p[0] - r) <= 24 && std::abs(p[1] - g) <= 24 && std::abs(p[2] - b) <= 24;
      };
      if (n == 2) {
        EXPECT_TRUE(near(at(180, 360), 255, 140, 0));
        EXPECT_TRUE(near(at(490, 365), 0xC0, 0x50, 0x30));
      } else {
        const std::vector<int> oval = at(760, 360);
        EXPECT_GT(oval[1], oval[0] + 40);
      }
      EXPECT_LT(testsupport::Psnr(Rows(shown, kShapesTop, kHeight),
                                  Rows(sources[n - 1], kShapesTop, kHeight)),
                30);
    }
  }
  // The written PNG is the picture the player showed.
  Bitmap png;
  ASSERT_TRUE(testsupport::ReadPicture(out / "slide1.png", kWidth, kHeight, png));
  EXPECT_GE(testsupport::Psnr(png, slide1), 30);

  // Loaded plainly: slide 1 with its slide sound, and slide 2 after one click (the first click
  // is not eaten). The sound (a 660 Hz chime of 0.6 s) follows half a second of silence.
  ASSERT_TRUE(session.LoadPlain(movie)) << session.player().Error();
  std::string heard;
  ASSERT_TRUE(session.player().Listen(2500, 40, heard)) << session.player().Error();
  const std::vector<Heard> samples = ParseHeard(heard);
  const auto loud = [](const Heard& h) { return h.rms > 0.02; };
  const auto first = std::find_if(samples.begin(), samples.end(), loud);
  ASSERT_NE(first, samples.end()) << heard.substr(0, 2000);
  EXPECT_NE(first, samples.begin()) << "no silence before the sound";
  EXPECT_NEAR(first[std::min<std::ptrdiff_t>(3, samples.end() - first - 1)].hz, 660.0, 15.0);
  EXPECT_TRUE(std::any_of(first, samples.end(), [&](const Heard& h) { return !loud(h); }))
      << "the chime does not end";
  Bitmap shown;
  EXPECT_TRUE(session.PaintUntilLike(slide1, 30, 20000, shown)) << testsupport::Psnr(shown, slide1);
  ASSERT_TRUE(session.player().Click(kWidth / 2, kHeight / 2));
  const auto slide2 = [&](const Bitmap& picture) {
    return testsupport::Psnr(Rows(picture, 0, kShapesTop), Rows(sources[1], 0, kShapesTop)) >= 30;
  };
  EXPECT_TRUE(session.PaintUntil(slide2, 20000, shown)) << testsupport::Psnr(shown, sources[1]);
  // Slide 2 moves on by itself; a click on slide 3's oval jumps back to slide 1 through the
  // closing frames' jump to the label held in nextlabel.
  const auto slide3 = [&](const Bitmap& picture) {
    return testsupport::Psnr(Rows(picture, 0, kShapesTop), Rows(sources[2], 0, kShapesTop)) >= 30;
  };
  EXPECT_TRUE(session.PaintUntil(slide3, 30000, shown)) << testsupport::Psnr(shown, sources[2]);
  ASSERT_TRUE(session.player().Click(760, 360));
  EXPECT_TRUE(session.PaintUntilLike(slide1, 30, 20000, shown)) << testsupport::Psnr(shown, slide1);
}

// The player's console since the last look holds no script error.
void ExpectNoScriptErrors(testsupport::PlayerSession& session) {
  std::string log;
  ASSERT_TRUE(session.player().ConsoleLog(log)) << session.player().Error();
  EXPECT_EQ(log.substr(0, 1), "[") << log;
  for (const char* error : {"TypeError", "ReferenceError", "VerifyError", "Error running"}) {
    EXPECT_EQ(log.find(error), std::string::npos) << error << " in " << log;
  }
}

// The example deck converted with ActionScript 3, loaded plainly: slide 1, a click, slide 2, its
// time, slide 3, a click, slide 4; the player logs no script error on the way.
TEST(ExampleDeckLive, As3SlidesByClickAndTimeWithoutScriptErrors) {
  SKIP_PLAYER_TESTS_UNDER_SANITIZERS();
  testsupport::TempFolder out("deck3");
  const std::string movie = ConvertExample(out, true);
  ASSERT_FALSE(movie.empty());
  const std::vector<Bitmap> sources = ExampleBackgrounds();

  testsupport::PlayerSession session(kWidth, kHeight);
  ASSERT_TRUE(session.ok());
  ASSERT_TRUE(session.LoadPlain(movie)) << session.player().Error();
  Bitmap shown;
  // Slide 1: its background below its text.
  const auto belowText = [&](const Bitmap& picture) {
    return testsupport::Psnr(Rows(picture, kTextBottom, kHeight),
                             Rows(sources[0], kTextBottom, kHeight)) >= 30;
  };
  EXPECT_TRUE(session.PaintUntil(belowText, 20000, shown));
  ASSERT_TRUE(session.player().Click(kWidth / 2, kHeight / 2));
  const auto slide2 = [&](const Bitmap& picture) {
    return testsupport::Psnr(Rows(picture, 0, kShapesTop), Rows(sources[1], 0, kShapesTop)) >= 30;
  };
  EXPECT_TRUE(session.PaintUntil(slide2, 20000, shown)) << testsupport::Psnr(shown, sources[1]);
  // Slide 2 moves on by itself.
  const auto slide3 = [&](const Bitmap& picture) {
    return testsupport::Psnr(Rows(picture, 0, kShapesTop), Rows(sources[2], 0, kShapesTop)) >= 30;
  };
  EXPECT_TRUE(session.PaintUntil(slide3, 30000, shown)) << testsupport::Psnr(shown, sources[2]);
  ASSERT_TRUE(session.player().Click(kWidth / 2, kHeight / 2));
  EXPECT_TRUE(session.PaintUntilLike(sources[3], 30, 20000, shown))
      << testsupport::Psnr(shown, sources[3]);

  ExpectNoScriptErrors(session);
}

// The example divided into a main movie and one movie per slide, with ActionScript 3: the main
// movie loads slide 1's movie and shows it, and slide 2's after a click. The first click comes as
// soon as slide 1 shows, while its further copies may still load: such a click is not taken (it
// used to jump on mid-load and stall the show with a null parent), so the check clicks again
// while slide 1 stands.
TEST(ExampleDeckLive, As3DividedSlidesLoadAndFollowAClick) {
  SKIP_PLAYER_TESTS_UNDER_SANITIZERS();
  testsupport::TempFolder out("deck3d");
  const std::string movie = ConvertExample(out, true, true);
  ASSERT_FALSE(movie.empty());
  const std::vector<Bitmap> sources = ExampleBackgrounds();

  testsupport::PlayerSession session(kWidth, kHeight);
  ASSERT_TRUE(session.ok());
  ASSERT_TRUE(session.LoadPlain(movie)) << session.player().Error();
  Bitmap shown;
  EXPECT_TRUE(session.PaintUntil(
      [&](const Bitmap& picture) {
        return testsupport::Psnr(Rows(picture, kTextBottom, kHeight),
                                 Rows(sources[0], kTextBottom, kHeight)) >= 30;
      },
      20000, shown));
  // Slide 2: its background above its shapes.
  const auto slide2 = [&](const Bitmap& picture) {
    return testsupport::Psnr(Rows(picture, 0, kShapesTop), Rows(sources[1], 0, kShapesTop)) >= 30;
  };
  bool reached = false;
  for (int attempt = 0; attempt < 6 && !reached; ++attempt) {
    ASSERT_TRUE(session.player().Click(kWidth / 2, kHeight / 2));
    reached = session.PaintUntil(slide2, 4000, shown);
  }
  EXPECT_TRUE(reached) << testsupport::Psnr(shown, sources[1]);
  ExpectNoScriptErrors(session);
}

}  // namespace
