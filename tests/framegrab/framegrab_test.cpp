// The frame grabber's logic on the player double (pictures from a list), and the program's exits
// that come before any player runs.
#include "tools/framegrab/framegrab.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/player/controller.h"
#include "platform/process.h"
#include "tests/support/files.h"
#include "tests/support/framegrabcheck.h"
#include "tests/support/pictures.h"
#include "tests/support/scopedenv.h"

namespace {

using platform::player::Bitmap;
using platform::player::ListPlayer;
using testsupport::Rgb;
namespace fgc = testsupport::framegrabcheck;

Bitmap Solid(Rgb c) {
  Bitmap b;
  b.width = 4;
  b.height = 3;
  for (int i = 0; i < 12; ++i) b.rgb.insert(b.rgb.end(), {c.r, c.g, c.b});
  return b;
}

// Frames of distinct greys.
std::vector<Bitmap> Distinct(int n) {
  std::vector<Bitmap> frames;
  for (int i = 0; i < n; ++i) frames.push_back(Solid({static_cast<uint8_t>(i * 10), 0, 0}));
  return frames;
}

std::vector<Bitmap> RedThenBlue() {
  std::vector<Bitmap> frames(10, Solid({255, 0, 0}));
  frames.insert(frames.end(), 5, Solid({0, 0, 255}));
  return frames;
}

class FramegrabTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    testsupport::WriteAll(Xtl(), fgc::XtlHead());
    platform::fs::MakeDir(dir_ / "frames");
  }
  std::string Xtl() const { return dir_ / "convert.xtl"; }
  std::string Frames() const { return dir_ / "frames/"; }

  // The 18 parameters with the defaults of a plain run; change what a case needs.
  std::vector<std::string> Args(int count) const {
    return {Xtl(), dir_ / "movie.swf", "4", "3", Frames(), "0", "0", std::to_string(count),
            "0", ".", "0", "0", "0", "0", "120", "1", "-1", "-1"};
  }

  int32_t Run(const std::vector<std::string>& args, ListPlayer& player) {
    return framegrab::Run(args, [&](const framegrab::Parameters&) {
      return std::unique_ptr<platform::player::Control>(new Forward(player));
    });
  }

  // Hands the test's double to the grabber, which owns what the factory gives.
  struct Forward : platform::player::Control {
    explicit Forward(platform::player::Control& to) : to(to) {}
    bool Load(const std::string& m) override { return to.Load(m); }
    bool Stop() override { return to.Stop(); }
    bool Play() override { return to.Play(); }
    bool GotoFrame(int32_t f) override { return to.GotoFrame(f); }
    bool TGotoFrame(const std::string& t, int32_t f) override { return to.TGotoFrame(t, f); }
    int32_t CurrentFrame() override { return to.CurrentFrame(); }
    int32_t TCurrentFrame(const std::string& t) override { return to.TCurrentFrame(t); }
    int32_t IsPlaying() override { return to.IsPlaying(); }
    bool Paint(Bitmap& out) override { return to.Paint(out); }
    platform::player::Control& to;
  };

  testsupport::TempFolder dir_{"framegrab"};
};

TEST_F(FramegrabTest, RunsOfEqualFramesBecomeOnePictureAndOneTrack) {
  ListPlayer player(RedThenBlue());
  ASSERT_EQ(Run(Args(15), player), framegrab::kDone);
  EXPECT_EQ(testsupport::NamesIn(Frames()),
            (std::vector<std::string>{"00000001.bmp", "00000011.bmp", "temp.bmp"}));
  EXPECT_EQ(fgc::AppendedLines(Xtl()),
            fgc::Tracks({{Frames() + "00000001.bmp", "0.00", "0.83"},
                         {Frames() + "00000011.bmp", "0.83", "1.25"}}));
}

TEST_F(FramegrabTest, JpegPicturesAndLeftOutFramesTakeNoIndex) {
  // First frame 0, capture start 1, 10 frames, 5..7 left out, JPEG: frame 8 is picture 5.
  ListPlayer player(Distinct(12));
  auto args = Args(10);
  args[6] = "1";
  args[12] = "5";
  args[13] = "7";
  args[15] = "0";
  ASSERT_EQ(Run(args, player), framegrab::kDone);
  EXPECT_EQ(testsupport::NamesIn(Frames()),
            (std::vector<std::string>{"00000001.jpg", "00000002.jpg", "00000003.jpg",
                                      "00000004.jpg", "00000005.jpg", "00000006.jpg",
                                      "00000007.jpg", "temp.jpg"}));
  const auto& calls = player.Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "goto 8"), calls.end());
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "goto 6"), calls.end());
  const auto lines = fgc::AppendedLines(Xtl());
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[13], "<clip src=\"" + Frames() + "00000005.jpg\" start=\"0.33\" stop=\"0.42\"/>");
}

TEST_F(FramegrabTest, FilesBeforeNumberThePictures) {
  ListPlayer player(RedThenBlue());
  auto args = Args(15);
  args[8] = "40";
  args[14] = "250";  // 25 frames per second
  ASSERT_EQ(Run(args, player), framegrab::kDone);
  EXPECT_EQ(fgc::AppendedLines(Xtl()),
            fgc::Tracks({{Frames() + "00000041.bmp", "1.60", "2.00"},
                         {Frames() + "00000051.bmp", "2.00", "2.20"}}));
}

TEST_F(FramegrabTest, LongPicturePathsAreWrittenWhole) {
  // A clip line far beyond 1024 UTF-16 units.
  std::string folder = dir_.path();
  for (int i = 0; i < 12; ++i) {
    folder += "/" + std::string(100, static_cast<char>('a' + i));
    ASSERT_TRUE(platform::fs::MakeDir(folder));
  }
  ListPlayer player(RedThenBlue());
  auto args = Args(15);
  args[4] = folder;  // no closing separator: one is added
  ASSERT_EQ(Run(args, player), framegrab::kDone);
  EXPECT_EQ(fgc::AppendedLines(Xtl()),
            fgc::Tracks({{folder + "/00000001.bmp", "0.00", "0.83"},
                         {folder + "/00000011.bmp", "0.83", "1.25"}}));
}

TEST_F(FramegrabTest, TargetClipIsRolledToItsFramesFirst) {
  // Pre-roll 2..5 on the main timeline, the main timeline stopped there, then frames 1..3 of the
  // clip. A stop on the way is played past; a stop at the pre-roll's end holds (played on, the
  // main timeline would go on to the next part of the movie under the capture).
  const struct {
    int32_t stop;
    std::vector<std::string> roll;  // the calls from the pre-roll's goto to its stop
  } cases[] = {
      {4, {"goto 2", "play", "play", "stop"}},
      {5, {"goto 2", "play", "stop"}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE("stop at " + std::to_string(t.stop));
    ListPlayer player(Distinct(8), {t.stop});
    auto args = Args(3);
    args[5] = "1";
    args[9] = "slide6";
    args[10] = "2";
    args[11] = "5";
    ASSERT_EQ(Run(args, player), framegrab::kDone);
    std::vector<std::string> expected = {"load", "stop", "goto 0", "stop", "paint"};
    expected.insert(expected.end(), t.roll.begin(), t.roll.end());
    expected.insert(expected.end(), {"tgoto slide6 1", "paint", "tgoto slide6 2", "paint",
                                     "tgoto slide6 3", "paint"});
    EXPECT_EQ(player.Calls(), expected);
    EXPECT_EQ(testsupport::NamesIn(Frames()).size(), 4u);
    for (const std::string& name : testsupport::NamesIn(Frames()))
      platform::fs::RemoveFile(Frames() + name);
  }
}

// A target clip that never loads fails the run, with no picture taken of the empty holder.
TEST_F(FramegrabTest, ClipThatNeverLoadsFailsTheRun) {
  struct NoClip : ListPlayer {
    using ListPlayer::ListPlayer;
    int32_t TCurrentFrame(const std::string& target) override {
      return target == "." ? ListPlayer::TCurrentFrame(target) : -1;
    }
  } player(Distinct(8));
  auto args = Args(3);
  args[9] = "slide6";
  args[11] = "2";
  framegrab::Parameters p;
  ASSERT_TRUE(framegrab::ParseParameters(args, p));
  p.clipWaitMs = 200;
  platform::fs::File xtl;
  ASSERT_TRUE(xtl.Open(Xtl(), platform::fs::File::Mode::ReadWrite));
  EXPECT_EQ(framegrab::Capture(p, xtl, player), framegrab::kFailed);
  const std::vector<std::string> calls = player.Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "paint"), 1);  // the load's own
  EXPECT_TRUE(testsupport::NamesIn(Frames()).empty());
}

TEST_F(FramegrabTest, FrameCountZeroWritesNothing) {
  ListPlayer player(RedThenBlue());
  ASSERT_EQ(Run(Args(0), player), framegrab::kDone);
  EXPECT_TRUE(testsupport::NamesIn(Frames()).empty());
  EXPECT_EQ(testsupport::ReadAll(Xtl()), fgc::XtlHead());
}

// More frames asked for than the movie has: the grab stops at its last frame.
TEST_F(FramegrabTest, StopsAtTheMoviesLastFrame) {
  const std::vector<uint8_t> movie = platform::player::Version8Movie(
      4, 3, 12 << 8, 5, {0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x00, 0x00});
  testsupport::WriteAll(dir_ / "movie.swf", std::string(movie.begin(), movie.end()));
  ListPlayer player(Distinct(5));
  ASSERT_EQ(Run(Args(65535), player), framegrab::kDone);
  int32_t highest = -1;
  for (const std::string& call : player.Calls()) {
    if (call.rfind("goto ", 0) == 0) highest = std::max(highest, std::stoi(call.substr(5)));
  }
  EXPECT_EQ(highest, 4);
}

TEST_F(FramegrabTest, AFrameScriptThatMovesTheMovieIsReported) {
  ListPlayer player(Distinct(4));
  player.MoveOnArrival(2, 3);
  testing::internal::CaptureStderr();
  const int32_t rc = Run(Args(4), player);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(rc, framegrab::kDone);
  EXPECT_NE(err.find("asked for frame 2 of ., the movie stands on 3"), std::string::npos) << err;
}

TEST_F(FramegrabTest, PlayerFailuresAreExitTwo) {
  ListPlayer player(RedThenBlue());
  player.FailLoad();
  EXPECT_EQ(Run(Args(15), player), framegrab::kFailed);
  EXPECT_EQ(framegrab::Run(Args(15), [](const framegrab::Parameters&) { return nullptr; }),
            framegrab::kFailed);
  EXPECT_EQ(testsupport::ReadAll(Xtl()), fgc::XtlHead());
}

TEST_F(FramegrabTest, APictureThatCannotBeWrittenIsExitTwo) {
  ListPlayer player(RedThenBlue());
  auto args = Args(15);
  args[4] = dir_ / "no/such/folder/";
  EXPECT_EQ(Run(args, player), framegrab::kFailed);
  EXPECT_EQ(testsupport::ReadAll(Xtl()), fgc::XtlHead());
}

TEST_F(FramegrabTest, BadParametersAreExitOne) {
  const struct {
    const char* name;
    size_t index;
    const char* value;
  } cases[] = {
      {"width 0", 2, "0"},          {"width not a number", 2, "4x"},
      {"frame beyond 16 bits", 7, "65536"}, {"negative count", 7, "-1"},
      {"frame rate 0", 14, "0"},    {"target with a quote", 9, "a\"b"},
      {"empty movie path", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto args = Args(15);
    args[c.index] = c.value;
    bool started = false;
    EXPECT_EQ(framegrab::Run(args,
                             [&](const framegrab::Parameters&) {
                               started = true;
                               return nullptr;
                             }),
              framegrab::kBadParameters);
    EXPECT_FALSE(started);
  }
  auto seventeen = Args(15);
  seventeen.pop_back();
  EXPECT_EQ(framegrab::Run(seventeen, [](const framegrab::Parameters&) { return nullptr; }),
            framegrab::kBadParameters);
  auto noXtl = Args(15);
  noXtl[0] = dir_ / "missing.xtl";
  EXPECT_EQ(framegrab::Run(noXtl, [](const framegrab::Parameters&) { return nullptr; }),
            framegrab::kBadParameters);
  EXPECT_FALSE(testsupport::Exists(dir_ / "missing.xtl"));
}

TEST_F(FramegrabTest, ClipLines) {
  const struct {
    const char* src;
    int32_t h, l, rate;
    const char* line;
  } cases[] = {
      {"a.bmp", 0, 10, 120, "<clip src=\"a.bmp\" start=\"0.00\" stop=\"0.83\"/>"},
      {"a.bmp", 10, 5, 120, "<clip src=\"a.bmp\" start=\"0.83\" stop=\"1.25\"/>"},
      {"a&b<\"'>.jpg", 1, 1, 10, "<clip src=\"a&amp;b&lt;&quot;&apos;&gt;.jpg\" start=\"1.00\" stop=\"2.00\"/>"},
      {"x.bmp", 3, 1, 299, "<clip src=\"x.bmp\" start=\"0.10\" stop=\"0.13\"/>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(framegrab::ClipLine(c.src, c.h, c.l, c.rate), c.line);
  }
}

// ---- Pipes ----

class FramegrabPipeTest : public FramegrabTest {
 protected:
  void SetUp() override {
    FramegrabTest::SetUp();
    ASSERT_TRUE(platform::process::MakePipe(cancel_));
    ASSERT_TRUE(platform::process::MakePipe(progress_));
  }
  void TearDown() override {
    for (int* p : {cancel_, progress_}) {
      platform::process::CloseFd(p[0]);
      platform::process::CloseFd(p[1]);
    }
  }
  std::vector<std::string> PipeArgs(int count) {
    auto args = Args(count);
    args[16] = std::to_string(cancel_[0]);
    args[17] = std::to_string(progress_[1]);
    return args;
  }
  std::string Progress() {
    platform::process::CloseFd(progress_[1]);
    std::string bytes;
    char buf[512];
    for (ssize_t n; (n = read(progress_[0], buf, sizeof buf)) > 0;) bytes.append(buf, n);
    return bytes;
  }
  int cancel_[2] = {-1, -1};
  int progress_[2] = {-1, -1};
};

TEST_F(FramegrabPipeTest, PercentBytesOnlyWhenTheyChange) {
  ListPlayer player(Distinct(100));
  ASSERT_EQ(Run(PipeArgs(100), player), framegrab::kDone);
  std::string expected;
  for (int p = 1; p <= 99; ++p) expected += static_cast<char>(p);
  EXPECT_EQ(Progress(), expected);
}

TEST_F(FramegrabPipeTest, StopBeforeTheFirstFrame) {
  ListPlayer player(RedThenBlue());
  ASSERT_EQ(write(cancel_[1], "S", 1), 1);
  EXPECT_EQ(Run(PipeArgs(15), player), framegrab::kStopped);
  EXPECT_TRUE(testsupport::NamesIn(Frames()).empty());
  EXPECT_EQ(testsupport::ReadAll(Xtl()), fgc::XtlHead());
}

TEST_F(FramegrabPipeTest, StopDuringThePreRoll) {
  ListPlayer player(Distinct(30));
  ASSERT_EQ(write(cancel_[1], "S", 1), 1);
  auto args = PipeArgs(5);
  args[6] = "20";  // capture from 20: the movie plays there first
  EXPECT_EQ(Run(args, player), framegrab::kStopped);
  EXPECT_TRUE(testsupport::NamesIn(Frames()).empty());
  EXPECT_EQ(testsupport::ReadAll(Xtl()), fgc::XtlHead());
}

// A double that asks the grabber to stop while it paints one frame.
struct StopAt : ListPlayer {
  StopAt(std::vector<Bitmap> frames, int32_t frame, int fd)
      : ListPlayer(std::move(frames)), frame(frame), fd(fd) {}
  bool Paint(Bitmap& out) override {
    if (TCurrentFrame(".") == frame) {
      EXPECT_EQ(write(fd, "S", 1), 1);
    }
    return ListPlayer::Paint(out);
  }
  int32_t frame;
  int fd;
};

TEST_F(FramegrabPipeTest, StopMidRunAppendsTheCurrentTrack) {
  StopAt player(RedThenBlue(), 12, cancel_[1]);
  EXPECT_EQ(Run(PipeArgs(15), player), framegrab::kStopped);
  EXPECT_EQ(testsupport::NamesIn(Frames()),
            (std::vector<std::string>{"00000001.bmp", "00000011.bmp", "temp.bmp"}));
  EXPECT_EQ(fgc::AppendedLines(Xtl()),
            fgc::Tracks({{Frames() + "00000001.bmp", "0.00", "0.83"},
                         {Frames() + "00000011.bmp", "0.83", "1.08"}}));
}

TEST_F(FramegrabPipeTest, DescriptorsThatAreNotOurPipesAreAbsent) {
  const int file = open((dir_ / "convert.xtl").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(file, 0);
  const struct {
    const char* name;
    std::string number;
    bool forRead;
    int expected;
  } cases[] = {
      {"cancel read end", std::to_string(cancel_[0]), true, cancel_[0]},
      {"progress write end", std::to_string(progress_[1]), false, progress_[1]},
      {"standard output", "1", false, -1},
      {"standard input", "0", true, -1},
      {"wrong direction", std::to_string(cancel_[1]), true, -1},
      {"a file", std::to_string(file), true, -1},
      {"closed", "999", true, -1},
      {"not a number", "3x", true, -1},
      {"negative", "-1", true, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::process::AdoptInheritedPipe(c.number, c.forRead), c.expected) << c.name;
  }
  close(file);
}

// ---- The program ----

TEST_F(FramegrabTest, ProgramExitsBeforeThePlayer) {
  const std::string program = std::string(QOV_BINARY_DIR) + "/framegrab";
  auto seventeen = Args(15);
  seventeen.pop_back();
  EXPECT_EQ(fgc::RunProgram(program, seventeen), framegrab::kBadParameters);
  auto noXtl = Args(15);
  noXtl[0] = dir_ / "missing.xtl";
  EXPECT_EQ(fgc::RunProgram(program, noXtl), framegrab::kBadParameters);
  // No browser where the player looks for it: the player cannot start.
  testsupport::ScopedEnv chromium("QOV_CHROMIUM", dir_ / "no-chromium");
  EXPECT_EQ(fgc::RunProgram(program, Args(15)), framegrab::kFailed);
  EXPECT_EQ(testsupport::ReadAll(Xtl()), fgc::XtlHead());
  EXPECT_TRUE(testsupport::NamesIn(Frames()).empty());
}

}  // namespace
