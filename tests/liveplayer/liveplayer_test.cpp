// The real player (Ruffle in Debian's chromium): the frame grabber on movies written here, and
// the example deck as the README converts it. Slow, so each test runs few player sessions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "tests/liveplayer/formcompare.h"
#include "tests/support/files.h"
#include "tests/support/fontrender.h"
#include "tests/support/framegrabcheck.h"
#include "tests/support/playercheck.h"
#include "tests/support/scopedenv.h"
#include "tests/support/swfdecode.h"
#include "tests/support/testmovies.h"

namespace liveplayer {

using formcompare::ClickAndWatch;
using formcompare::Distinct;
using formcompare::Heard;
using formcompare::kMatchDb;
using formcompare::kQuarter;
using formcompare::ListenUntilQuiet;
using formcompare::Loudness;
using formcompare::ParseHeard;
using formcompare::PlainWhite;
using formcompare::Quarter;
using formcompare::Sounds;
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

  // Main movie frames 0..3 rolled, then the red, green and blue frames of its clip "slide6".
  void GrabSlideClip() {
    auto args = Args("main.swf", 3);
    args[9] = "slide6";
    args[10] = "0";
    args[11] = "3";
    ASSERT_EQ(Grab(args), 0);
    EXPECT_EQ(
        testsupport::NamesIn(Frames()),
        (std::vector<std::string>{"00000001.bmp", "00000002.bmp", "00000003.bmp", "temp.bmp"}));
    EXPECT_GE(PsnrAgainst(Frames() + "00000001.bmp", kRed), 40);
    EXPECT_GE(PsnrAgainst(Frames() + "00000002.bmp", kGreen), 40);
    EXPECT_GE(PsnrAgainst(Frames() + "00000003.bmp", kBlue), 40);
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

  GrabSlideClip();
}

TEST_F(FramegrabLiveTest, MainTimelineHeldWhileTheSlideClipIsCaptured) {
  // As a divided show's main movie: its slide part loads the slide into "slide6" and waits; past
  // the part (frame 3, the pre-roll's end) it would load the next slide into the same clip.
  testsupport::TestMovie main;
  main.width = 64;
  main.height = 48;
  // A frame lasts 20 ms: the grabber holds the main timeline at frame 3 however busy the machine.
  main.frameRate = 50 << 8;
  main.holder = "slide6";
  main.frames.resize(6);
  main.frames[0].colour = kGrey;
  main.frames[0].loadUrl = "slide.swf";
  main.frames[2].waitForHolder = true;
  main.frames[4].loadUrl = "next.swf";
  main.frames[5].stop = true;
  testsupport::WriteAll(dir_ / "main.swf", testsupport::BuildTestMovie(main));
  testsupport::TestMovie slide = testsupport::ColourFrames(64, 48, {kRed, kGreen, kBlue});
  slide.frames[0].stop = true;
  testsupport::WriteAll(dir_ / "slide.swf", testsupport::BuildTestMovie(slide));
  testsupport::TestMovie next = testsupport::ColourFrames(64, 48, {kGrey, kGrey, kGrey});
  next.frames[0].stop = true;
  testsupport::WriteAll(dir_ / "next.swf", testsupport::BuildTestMovie(next));

  GrabSlideClip();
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

// The example converted once per test process for each form, as the checks only read it: its
// movie's path, or "" (the check that converted it first has the failure; the others then fail
// on the empty path).
const std::string& ExampleMovie(bool as3, bool divided) {
  struct Converted {
    std::unique_ptr<testsupport::TempFolder> out;
    std::string movie;
  };
  // Cleared when the tests end, not by the static destructors: a folder's end checks its HTML5
  // packages, which must not run after what the check needs is gone.
  using Movies = std::map<std::pair<bool, bool>, Converted>;
  static Movies& converted = *new Movies;
  struct ClearMovies : testing::Environment {
    void TearDown() override { converted.clear(); }
  };
  if (converted.empty()) testing::AddGlobalTestEnvironment(new ClearMovies);
  Converted& c = converted[{as3, divided}];
  if (!c.out) {
    c.out = std::make_unique<testsupport::TempFolder>("example");
    c.movie = ConvertExample(*c.out, as3, divided);
  }
  return c.movie;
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

// A picture of the example's slide over the rows its background shows alone: below slide 1's
// text, above the shapes of the others.
std::function<bool(const Bitmap&)> ShowsSlide(const std::vector<Bitmap>& sources, int n) {
  const int32_t top = n == 1 ? kTextBottom : 0, bottom = n == 1 ? kHeight : kShapesTop;
  return [&sources, n, top, bottom](const Bitmap& picture) {
    return testsupport::Psnr(Rows(picture, top, bottom), Rows(sources[n - 1], top, bottom)) >= 30;
  };
}

// What the example's checks start from: the deck converted as the README does (ActionScript 3
// and divided as asked), a folder of the check's own, the slide backgrounds and the player.
struct ExampleShow {
  ExampleShow(const char* folder, bool as3, bool divided = false)
      : out(folder), movie(ExampleMovie(as3, divided)), sources(ExampleBackgrounds()) {}
  bool ok() const { return !movie.empty() && session.ok(); }

  testsupport::TempFolder out;
  std::string movie;
  std::vector<Bitmap> sources;
  testsupport::PlayerSession session{kWidth, kHeight};
};

// Slide 1's text lines as they should read: each from its first character's cell (left, top,
// height, FONTSIZE in the description file), Latin in Arial, the rest in ＭＳ Ｐゴシック.
struct ExampleLine {
  std::u16string text;
  int32_t left, top, height, size;
};
const ExampleLine kExampleLines[] = {
    {u"新製品のご紹介", 100, 70, 60, 48},
    {u"Fast 高速な変換", 150, 200, 40, 32},
    {u"Simple 簡単な操作", 150, 260, 40, 32},
};

// How near the player's rows of each line come to FreeType's rendering of the line over the
// background (best PSNR over shifts of a pixel): the characters in the font's own advances,
// each line's baseline 0.8 of its cell down, the em the player draws (FONTSIZE x 1060 / 1024).
std::vector<double> LinesLikeFreeType(const Bitmap& shown, const Bitmap& background) {
  std::vector<double> out;
  const std::string gothic = platform::codepage::Ansi("ＭＳ Ｐゴシック");
  for (const ExampleLine& line : kExampleLines) {
    const double em = line.size * 1060.0 / 1024.0;
    std::vector<testsupport::DrawnGlyph> glyphs;
    double pen = line.left;
    for (const char16_t c : line.text) {
      const std::string face = c < 0x80 ? "Arial" : gothic;
      if (c != u' ')
        glyphs.push_back({c, face, pen, line.top + 0.8 * line.height, em, 0x33, 0x33, 0x33});
      pen += testsupport::GlyphAdvance(face, c, em);
    }
    Bitmap expected = background;
    EXPECT_TRUE(testsupport::DrawGlyphs(expected, glyphs));
    out.push_back(testsupport::BestPsnrWithinAPixel(shown, expected, line.left - 2, line.top,
                                                    static_cast<int32_t>(pen) + 3,
                                                    line.top + line.height));
  }
  return out;
}

// The example deck converted as the README does; its slide backgrounds are the source pictures.
// Played plainly: slide 1 with its sound, a click, slide 2, its time, slide 3, a click on the
// jump shape, slide 1.
TEST(ExampleDeckLive, SlidesAtTheirLabelsAndAfterAClick) {
  SKIP_PLAYER_TESTS_UNDER_SANITIZERS();
  ExampleShow show("deck", false);
  ASSERT_TRUE(show.ok());
  auto& [out, movie, sources, session] = show;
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
      // The characters stand where the fonts' advances put them: the lines read as words (23
      // to 30 dB; characters 18 pixels apart whatever their width gave 12 to 18).
      const std::vector<double> lines = LinesLikeFreeType(shown, sources[0]);
      for (size_t i = 0; i < lines.size(); ++i) EXPECT_GE(lines[i], 21) << "line " << i;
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
  // is not eaten). The sound (a 660 Hz chime of 0.6 s) follows half a second of silence; heard
  // 4 s at a time until it has ended (at most 12 s), as a loaded machine takes a while to start
  // it after the load.
  ASSERT_TRUE(session.LoadPlain(movie)) << session.player().Error();
  std::string heard;
  std::vector<Heard> samples;
  const auto loud = [](const Heard& h) { return h.rms > 0.02; };
  for (int chunk = 0; chunk < 3; ++chunk) {
    std::string more;
    ASSERT_TRUE(session.player().Listen(4000, 40, more)) << session.player().Error();
    heard += more;
    const double offset = samples.empty() ? 0 : samples.back().ms + 40;
    for (Heard h : ParseHeard(more)) {
      h.ms += offset;
      samples.push_back(h);
    }
    const auto began = std::find_if(samples.begin(), samples.end(), loud);
    if (began != samples.end() && !loud(samples.back())) break;
  }
  const auto first = std::find_if(samples.begin(), samples.end(), loud);
  ASSERT_NE(first, samples.end()) << heard.substr(0, 2000);
  EXPECT_NE(first, samples.begin()) << "no silence before the sound";
  EXPECT_NEAR(first[std::min<std::ptrdiff_t>(3, samples.end() - first - 1)].hz, 660.0, 15.0);
  EXPECT_TRUE(std::any_of(first, samples.end(), [&](const Heard& h) { return !loud(h); }))
      << "the chime does not end";
  Bitmap shown;
  EXPECT_TRUE(session.PaintUntilLike(slide1, 30, 20000, shown)) << testsupport::Psnr(shown, slide1);
  ASSERT_TRUE(session.player().Click(kWidth / 2, kHeight / 2));
  const auto slide2 = ShowsSlide(sources, 2);
  EXPECT_TRUE(session.PaintUntil(slide2, 20000, shown)) << testsupport::Psnr(shown, sources[1]);
  // Slide 2 moves on by itself; a click on slide 3's oval jumps back to slide 1 through the
  // closing frames' jump to the label held in nextlabel.
  const auto slide3 = ShowsSlide(sources, 3);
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
  ExampleShow show("deck3", true);
  ASSERT_TRUE(show.ok());
  auto& [out, movie, sources, session] = show;
  ASSERT_TRUE(session.LoadPlain(movie)) << session.player().Error();
  Bitmap shown;
  // Slide 1: its background below its text.
  const auto belowText = ShowsSlide(sources, 1);
  EXPECT_TRUE(session.PaintUntil(belowText, 20000, shown));
  ASSERT_TRUE(session.player().Click(kWidth / 2, kHeight / 2));
  const auto slide2 = ShowsSlide(sources, 2);
  EXPECT_TRUE(session.PaintUntil(slide2, 20000, shown)) << testsupport::Psnr(shown, sources[1]);
  // Slide 2 moves on by itself.
  const auto slide3 = ShowsSlide(sources, 3);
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
// while slide 1 stands. Each time it double-clicks: the second click, on the slide already left,
// used to send the show to slide 2 again and load a second copy into the holder of the first.
TEST(ExampleDeckLive, As3DividedSlidesLoadAndFollowAClick) {
  SKIP_PLAYER_TESTS_UNDER_SANITIZERS();
  ExampleShow show("deck3d", true, true);
  ASSERT_TRUE(show.ok());
  auto& [out, movie, sources, session] = show;
  ASSERT_TRUE(session.LoadPlain(movie)) << session.player().Error();
  Bitmap shown;
  EXPECT_TRUE(session.PaintUntil(ShowsSlide(sources, 1), 20000, shown));
  // Slide 2: its background above its shapes. The clicks come as a double click: the second
  // one must not send the show to slide 2 again while slide 2's movie loads.
  const auto slide2 = ShowsSlide(sources, 2);
  bool reached = false;
  for (int attempt = 0; attempt < 6 && !reached; ++attempt) {
    ASSERT_TRUE(session.player().Click(kWidth / 2, kHeight / 2));
    usleep(300000);
    ASSERT_TRUE(session.player().Click(kWidth / 2, kHeight / 2));
    reached = session.PaintUntil(slide2, 4000, shown);
  }
  EXPECT_TRUE(reached) << testsupport::Psnr(shown, sources[1]);
  ExpectNoScriptErrors(session);
}

// scripts/watch.py as the README gives it, on the example converted whole and divided (a main
// movie that loads each slide's movie from its folder): --png writes slide 1, and the page of
// --serve shows slide 1 and, after one click, slide 2 (the first click is not lost).
TEST(WatchScriptLive, PictureAndServedPageOfAWholeAndADividedShow) {
  SKIP_PLAYER_TESTS_UNDER_SANITIZERS();
  const std::vector<Bitmap> sources = ExampleBackgrounds();
  testsupport::PlayerSession session(kWidth, kHeight);
  ASSERT_TRUE(session.ok());
  const std::string watch = std::string(QOV_SOURCE_DIR) + "/scripts/watch.py";
  const auto slide1 = ShowsSlide(sources, 1);
  const auto slide2 = ShowsSlide(sources, 2);
  // Both pictures are taken side by side (each --png starts a browser).
  testsupport::TempFolder whole("watch"), divided("watchd");
  const testsupport::TempFolder* outs[] = {&whole, &divided};
  std::string movies[2];
  platform::process::Child pictures[2];
  for (int i = 0; i < 2; ++i) {
    const testsupport::TempFolder& out = *outs[i];
    movies[i] = ExampleMovie(false, i == 1);
    ASSERT_FALSE(movies[i].empty());
    platform::process::Options options;
    options.stdoutFile = out / "png.log";
    options.stderrFile = options.stdoutFile;
    ASSERT_TRUE(platform::process::Start(
        {"/usr/bin/python3", watch, movies[i], "--png", out / "slide1.png"}, options, pictures[i]));
  }
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 1 ? "divided" : "whole");
    const testsupport::TempFolder& out = *outs[i];
    EXPECT_TRUE(pictures[i].Wait(120000) && pictures[i].exitCode() == 0)
        << testsupport::ReadAll(out / "png.log");
    Bitmap picture;
    ASSERT_TRUE(testsupport::ReadPicture(out / "slide1.png", kWidth, kHeight, picture));
    ASSERT_TRUE(slide1(picture));

    platform::process::Options options;
    options.stdoutFile = out / "serve.log";
    options.stderrFile = options.stdoutFile;
    platform::process::Child server;
    ASSERT_TRUE(platform::process::Start(
        {"/usr/bin/python3", watch, movies[i], "--serve", "--port", "0"}, options, server));
    std::string url;
    EXPECT_TRUE(testsupport::Eventually(
        [&] {
          const std::string said = testsupport::ReadAll(out / "serve.log");
          const size_t at = said.find("http://127.0.0.1:");
          const size_t end = said.find("/ ", at);
          if (at == std::string::npos || end == std::string::npos) return false;
          url = said.substr(at, end + 1 - at);
          return true;
        },
        20000));
    ASSERT_TRUE(session.Visit(url)) << session.player().Error() << url;
    // The page shows what the picture shows (slide 1 with its text: its frames have run and a
    // divided show's slide movie has loaded); one click moves on.
    Bitmap shown;
    EXPECT_TRUE(session.PaintUntilLike(picture, 30, 30000, shown))
        << testsupport::Psnr(shown, picture);
    usleep(1000 * 1000);
    ASSERT_TRUE(session.player().Click(kWidth / 2, kHeight / 2));
    EXPECT_TRUE(session.PaintUntil(slide2, 30000, shown)) << testsupport::Psnr(shown, sources[1]);
    server.Kill();
    // Every movie was found where the page's player asked for it.
    const std::string log = testsupport::ReadAll(out / "serve.log");
    EXPECT_EQ(log.find(".swf HTTP/1.1\" 404"), std::string::npos) << log;
  }
}

// ---- The example deck in its four forms, frame by frame ----

// The player's clock is held and moved one frame (15 per second) at a time; each frame is painted
// at a quarter of the view's size (formcompare.h).
constexpr double kFrameMs = 1000.0 / 15 + 0.0001;  // a hair over 1/15 s: one frame per step

// What a form showed: per slide change, the frames from the click to where the new slide stands.
struct FormRun {
  std::string name;
  std::vector<std::vector<Bitmap>> changes;  // click on slide 1, on slide 3, on slide 4 (last)
  std::vector<Heard> heard;                  // the audio tap from the load on
};

// The slide's background over its rows top .. bottom (quarter size): the slide stands.
bool Shows(const Bitmap& picture, const Bitmap& source, int32_t top, int32_t bottom) {
  return testsupport::Psnr(Rows(picture, top / kQuarter, bottom / kQuarter),
                           Rows(Quarter(source), top / kQuarter, bottom / kQuarter)) >= 28;
}

FormRun RunForm(testsupport::PlayerSession& session, const std::string& movie,
                const std::vector<Bitmap>& sources, const std::string& name) {
  FormRun run;
  run.name = name;
  auto& player = session.player();
  EXPECT_TRUE(session.LoadPlain(movie)) << player.Error();
  // The sound of slide 1: heard from the load on, until 6 s have passed without a sound after it.
  run.heard = ListenUntilQuiet(player);
  Bitmap shown;
  const auto slide1 = [&](const Bitmap& p) { return Shows(p, sources[0], kTextBottom, kHeight); };
  EXPECT_TRUE(testsupport::Eventually(
      [&] { return player.PaintScaled(shown, kQuarter) && slide1(shown); }, 30000))
      << name;
  // Held, the clock moves on far enough for every copy of a divided show to have loaded.
  EXPECT_TRUE(player.HoldClock(true)) << player.Error();
  for (int i = 0; i < 45; ++i) EXPECT_TRUE(player.Step(kFrameMs));

  const auto sample = [&](int32_t x, int32_t y, bool changes) {
    run.changes.push_back(ClickAndWatch(player, x, y, changes, kFrameMs));
  };
  sample(kWidth / 2, kHeight / 2, true);
  EXPECT_TRUE(Shows(run.changes.back().back(), sources[1], 0, kShapesTop)) << name;
  // Slide 2 moves on by itself (after 3 s): on until slide 3 stands.
  bool three = false;
  for (int i = 0; i < 16 && !three; ++i) {
    for (int k = 0; k < 10; ++k) EXPECT_TRUE(player.Step(kFrameMs));
    three = player.PaintScaled(shown, kQuarter) && Shows(shown, sources[2], 0, kShapesTop);
  }
  EXPECT_TRUE(three) << name;
  for (int k = 0; k < 20; ++k) EXPECT_TRUE(player.Step(kFrameMs));
  sample(kWidth / 2, kHeight / 2, true);
  EXPECT_TRUE(Shows(run.changes.back().back(), sources[3], 0, kHeight)) << name;
  for (int k = 0; k < 10; ++k) EXPECT_TRUE(player.Step(kFrameMs));
  sample(kWidth / 2, kHeight / 2, false);
  EXPECT_TRUE(player.HoldClock(false));
  // QOV_LIVE_FRAMES names a folder that gets every sampled frame as a PNG file.
  if (const char* keep = std::getenv("QOV_LIVE_FRAMES")) {
    for (size_t n = 0; n < run.changes.size(); ++n) {
      for (size_t i = 0; i < run.changes[n].size(); ++i) {
        testsupport::WritePng(std::string(keep) + "/" + name + "-" + std::to_string(n + 1) + "-" +
                                  std::to_string(i) + ".png",
                              run.changes[n][i]);
      }
    }
  }
  return run;
}

// The example deck as the single ActionScript 1 movie, with ActionScript 3, divided, and divided
// with ActionScript 3, played in the player frame by frame: after each click (slide 1 to 2 by a
// fade, 3 to 4 by a comb, and the last click) every form shows the single movie's pictures in
// the same order, no plain-white picture where it shows a slide, and slide 4 stays after the last
// click. Each form's audio holds slide 1's chime once (a divided show loads the slide three times).
TEST(ExampleDeckLive, FourFormsShowTheSameSlideChangesAndOneSound) {
  SKIP_PLAYER_TESTS_UNDER_SANITIZERS();
  const std::vector<Bitmap> sources = ExampleBackgrounds();
  struct Form {
    const char* name;
    bool as3, divided;
  };
  const Form forms[] = {{"ActionScript 1", false, false},
                        {"ActionScript 3", true, false},
                        {"divided", false, true},
                        {"divided ActionScript 3", true, true}};
  testsupport::PlayerSession session(kWidth, kHeight);
  ASSERT_TRUE(session.ok());
  std::vector<FormRun> runs;
  for (const Form& form : forms) {
    const std::string movie = ExampleMovie(form.as3, form.divided);
    ASSERT_FALSE(movie.empty()) << form.name;
    runs.push_back(RunForm(session, movie, sources, form.name));
  }

  const FormRun& single = runs[0];
  ASSERT_EQ(single.changes.size(), 3u);
  const Bitmap slide4 = single.changes[2].back();
  for (const FormRun& run : runs) {
    SCOPED_TRACE(run.name);
    const auto [sounds, longest] = Sounds(run.heard);
    EXPECT_EQ(sounds, 1) << Loudness(run.heard);
    EXPECT_LE(longest, 1000) << Loudness(run.heard);
    ASSERT_EQ(run.changes.size(), 3u);
    for (size_t n = 0; n < run.changes.size(); ++n) {
      SCOPED_TRACE("click " + std::to_string(n + 1));
      const std::vector<Bitmap> want = Distinct(single.changes[n]);
      const std::vector<Bitmap> got = Distinct(run.changes[n]);
      EXPECT_EQ(got.size(), want.size());
      for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
        EXPECT_GE(testsupport::Psnr(got[i], want[i]), kMatchDb) << "picture " << i;
        EXPECT_EQ(PlainWhite(got[i]), PlainWhite(want[i])) << "picture " << i;
      }
    }
    // After the last click, slide 4 in every frame.
    for (const Bitmap& f : run.changes[2]) EXPECT_GE(testsupport::Psnr(f, slide4), kMatchDb);
  }
  // The frames from a click to the first changed picture: a divided show loads the next slide
  // while a slide plays, and answers as fast as the single movie of its script version.
  const auto answer = [](const std::vector<Bitmap>& frames) {
    size_t i = 1;
    while (i < frames.size() && testsupport::Psnr(frames[i], frames[0]) >= formcompare::kSameDb)
      ++i;
    return static_cast<int>(i);
  };
  for (size_t n = 0; n < 2; ++n) {
    std::string figures;
    for (const FormRun& run : runs) {
      figures += " " + run.name + " " + std::to_string(answer(run.changes[n]));
    }
    std::cout << "click " << n + 1 << ", frames to the first change:" << figures << "\n";
    EXPECT_LE(answer(runs[2].changes[n]), answer(single.changes[n]) + 1) << figures;
    EXPECT_LE(answer(runs[3].changes[n]), answer(runs[1].changes[n]) + 1) << figures;
  }
}

// The example divided, its clock held: a click on slide 1, then slide 2 moves on by itself to
// slide 3; `after` frames after slide 3 stands, a click on its oval (to slide 1) must reach
// slide 1.
void JumpFromSlideThree(const char* folder, bool as3, int after) {
  ExampleShow show(folder, as3, true);
  ASSERT_TRUE(show.ok());
  auto& [out, movie, sources, session] = show;
  auto& player = session.player();
  ASSERT_TRUE(session.LoadPlain(movie)) << player.Error();
  Bitmap shown;
  EXPECT_TRUE(session.PaintUntil(ShowsSlide(sources, 1), 20000, shown));
  ASSERT_TRUE(player.HoldClock(true)) << player.Error();
  for (int i = 0; i < 45; ++i) ASSERT_TRUE(player.Step(kFrameMs));  // every copy loaded
  ASSERT_TRUE(player.Click(kWidth / 2, kHeight / 2));
  const auto stands = [&](int slide) {
    const int32_t top = slide == 1 ? kTextBottom : 0, bottom = slide == 1 ? kHeight : kShapesTop;
    return player.PaintScaled(shown, kQuarter) && Shows(shown, sources[slide - 1], top, bottom);
  };
  // Slide 2 moves on after 3 s: on until slide 3 stands.
  int frames = 0;
  for (; frames < 150 && !stands(3); ++frames) ASSERT_TRUE(player.Step(kFrameMs));
  ASSERT_LT(frames, 150) << "slide 3 never stood";
  for (int i = 0; i < after; ++i) ASSERT_TRUE(player.Step(kFrameMs));
  EXPECT_TRUE(stands(3)) << "slide 3 left before its time";
  ASSERT_TRUE(player.Click(760, 360));
  bool back = false;
  for (int i = 0; i < 60 && !back; ++i) {
    ASSERT_TRUE(player.Step(kFrameMs));
    back = stands(1);
  }
  EXPECT_TRUE(back) << "slide 1 not reached after the oval's click";
  EXPECT_TRUE(player.HoldClock(false));
}

// ActionScript 1: slide 3 moves on by itself after 5 s; while it plays the main movie has loaded
// slide 4 and waits for slide 3's end. A click on the oval in slide 3's last half second (its 5 s
// less a quarter of a second) still goes to slide 1: the jump leaves slide 3 before its end, and
// the main movie once waited for that end for good.
TEST(ExampleDeckLive, DividedJumpFromATimedSlidesLastHalfSecond) {
  SKIP_PLAYER_TESTS_UNDER_SANITIZERS();
  JumpFromSlideThree("deckdj", false, 71);
}

// ActionScript 3: once slide 3 stands, the main movie goes on to load slide 4's two copies (a
// comb) while slide 3 plays. A click on the oval 8 frames after slide 3 stands, while those
// copies load, goes to slide 1: a late copy's start must not end the waits of the jump's own
// loads.
TEST(ExampleDeckLive, JumpWhileTheNextSlideLoadsDividedAs3) {
  SKIP_PLAYER_TESTS_UNDER_SANITIZERS();
  JumpFromSlideThree("deckjl", true, 8);
}

}  // namespace liveplayer
