#include "tools/clipencoder/clipencoder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/media/media_util.h"
#include "tests/support/files.h"

namespace {

using media_test::Ffmpeg;
using media_test::GreyFrames;
using media_test::Probe;

std::string RunToText(const std::vector<std::string>& args, int32_t& code) {
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  code = clipencoder::Run(args, out);
  std::fclose(out);
  std::string s(text, size);
  std::free(text);
  return s;
}

TEST(ClipEncoderTest, ProfileBySizeAndMode) {
  struct Case {
    int32_t w, h, mode, entry;
  };
  for (const Case& c : {Case{320, 240, 0, 3}, Case{321, 240, 0, 1}, Case{640, 480, 1, 4},
                        Case{100, 100, 0, 0}, Case{176, 145, 0, 3}, Case{0, 0, 2, -1}}) {
    EXPECT_EQ(clipencoder::ChooseProfile(c.w, c.h, c.mode), c.entry) << c.w << "x" << c.h;
  }
  EXPECT_EQ(clipencoder::ReadNumber("  -12x"), -12);
  EXPECT_EQ(clipencoder::ReadNumber("abc"), 0);
  int32_t code = 0;
  EXPECT_EQ(RunToText({"a", "b", "c", "1", "2", "3"}, code), "arg error\n");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(RunToText({"a", "b", "c", "1", "2", "3", "4", "5"}, code), "arg error\n");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(RunToText({"a", "b", "c", "1", "2", "3", ""}, code), "Done.\n");
  EXPECT_EQ(code, 0);
}

TEST(ClipEncoderTest, MovieToMp4AndSoundToM4a) {
  testsupport::TempFolder dir("clipenc");
  const std::string d = dir.folder();
  ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=15", "-f", "lavfi", "-i",
                      "sine=sample_rate=22050", "-t", "1", "-c:v", "mjpeg", "-c:a", "pcm_s16le",
                      d + "clip.avi"}));
  ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=15", "-t", "1", "-c:v",
                      "mjpeg", d + "mute.mov"}));
  ASSERT_TRUE(
      Ffmpeg({"-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo", "-t", "1", d + "silent.wav"}));
  int32_t code = -1;
  std::string out =
      RunToText({d + "clip.avi", "dummy", d + "out.mp4", "320", "240", "0", ""}, code);
  EXPECT_EQ(code, 0) << out;
  const std::string streams = Probe(d + "out.mp4",
                                    "stream=codec_name,profile,width,height,"
                                    "r_frame_rate,sample_rate,channels",
                                    d + "p.txt");
  EXPECT_NE(streams.find("codec_name=h264|profile=Constrained Baseline|width=320|height=240|"
                         "r_frame_rate=2997/100"),
            std::string::npos)
      << streams;
  EXPECT_NE(streams.find("codec_name=aac"), std::string::npos) << streams;

  // Mode 1: a movie without sound takes the silence file's.
  out = RunToText(
      {d + "mute.mov", d + "x.wmv", d + "mute.mp4", "100", "100", "1", d + "silent.wav"}, code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("Avi2wmv\nunknown file\n"), std::string::npos);
  const std::string mute = Probe(d + "mute.mp4", "stream=codec_name,width", d + "p.txt");
  EXPECT_NE(mute.find("width=176"), std::string::npos) << mute;
  EXPECT_NE(mute.find("codec_name=aac"), std::string::npos) << mute;

  out = RunToText({d + "clip.avi", "dummy", d + "1.m4a", "0", "0", "2", ""}, code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(Probe(d + "1.m4a", "stream=codec_name,sample_rate,channels", d + "p.txt"),
            "stream|codec_name=aac|sample_rate=44100|channels=2\n");

  out = RunToText({d + "p.txt", "dummy", d + "bad.mp4", "320", "240", "0", ""}, code);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(out.rfind("Error: ", 0), 0u) << out;
  EXPECT_FALSE(testsupport::Exists(d + "bad.mp4"));
}

// The profile's frame size stays; the pixels take the shape that shows the movie as it is: a wide
// movie in the 720 x 576 frame shows 16:9, not stretched to the frame's 5:4.
TEST(ClipEncoderTest, Mp4KeepsTheMoviesShape) {
  testsupport::TempFolder dir("clipaspect");
  const std::string d = dir.folder();
  const struct {
    const char* size;
    const char* width;
    const char* height;
    const char* expected;
  } cases[] = {
      {"640x360", "640", "360", "width=720|height=576|sample_aspect_ratio=64:45|display_aspect_ratio=16:9"},
      {"640x480", "640", "480", "width=720|height=576|sample_aspect_ratio=16:15|display_aspect_ratio=4:3"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.size);
    const std::string avi = d + t.size + ".avi";
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", std::string("testsrc=size=") + t.size + ":rate=15",
                        "-t", "0.4", "-c:v", "mjpeg", avi}));
    int32_t code = -1;
    const std::string out =
        RunToText({avi, "dummy", d + "out.mp4", t.width, t.height, "0", ""}, code);
    EXPECT_EQ(code, 0) << out;
    const std::string streams =
        Probe(d + "out.mp4", "stream=width,height,sample_aspect_ratio,display_aspect_ratio",
              d + "p.txt");
    EXPECT_NE(streams.find(t.expected), std::string::npos) << streams;
  }
}

// The number of a frame written in eight stripes of 16 (0) or 235 (1), the lowest bit on the
// left; -1 when a stripe is neither.
int FrameNumber(const std::vector<uint8_t>& stripes) {
  int n = 0;
  for (size_t bit = 0; bit < 8; ++bit) {
    const uint8_t v = stripes[bit];
    if (v > 60 && v < 190) return -1;
    if (v >= 190) n |= 1 << bit;
  }
  return n;
}

std::string Joined(const std::vector<int>& numbers) {
  std::string text;
  for (int n : numbers) text += std::to_string(n) + ",";
  return text;
}

// Movies of 17 frames, all different, through the program as the engine runs it: each frame of
// the MP4 shows the last source frame that started by its time, and the MP4 lasts as long as the
// source in whole frames (rounded): a source at the profile's rate is copied frame for frame, a
// slower one shows every frame in its place. The profiles: 15 fps (720 x 576 and 352 x 288) and
// 29.97 fps (320 x 240). At 15 fps the source lasts 1.1333 s, read as a whole number of
// microseconds that falls a hair short of it.
TEST(ClipEncoderTest, EachFrameShowsTheSourceFrameOfItsTime) {
  testsupport::TempFolder dir("clipframes");
  const std::string d = dir.folder();
  constexpr int64_t kFrames = 17;
  const struct {
    int64_t rate;  // of the source
    const char* width;
    const char* height;
    int64_t num, den;  // the profile's rate
  } cases[] = {
      {15, "640", "360", 15, 1}, {10, "352", "288", 15, 1},       {12, "352", "288", 15, 1},
      {30, "352", "288", 15, 1}, {15, "320", "240", 29970, 1000},
  };
  // The sources, made by one ffmpeg; the MP4s, and the first source, read by another.
  std::vector<std::string> make, movies;
  for (size_t i = 0; i < std::size(cases); ++i) {
    make.insert(make.end(), {"-f", "lavfi", "-i",
                             "color=c=black:s=160x90:d=2:r=" + std::to_string(cases[i].rate)});
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    make.insert(
        make.end(),
        {"-map", std::to_string(i) + ":v", "-vf",
         "geq=lum='if(mod(floor(N/pow(2,floor(X*8/W))),2),235,16)':cb=128:cr=128", "-frames:v",
         std::to_string(kFrames), "-c:v", "mjpeg", "-q:v", "2", d + std::to_string(i) + ".avi"});
  }
  ASSERT_TRUE(Ffmpeg(make));
  for (size_t i = 0; i < std::size(cases); ++i) {
    platform::process::Options quiet;
    quiet.stdoutFile = d + "encoder.txt";
    const std::string source = d + std::to_string(i) + ".avi";
    movies.push_back(d + std::to_string(i) + ".mp4");
    ASSERT_EQ(
        platform::process::Run({std::string(QOV_BINARY_DIR) + "/clipencoder", source, "x",
                                movies.back(), cases[i].width, cases[i].height, "0", "silence.wav"},
                               quiet, 60000)
            .exitCode,
        0);
  }
  movies.push_back(d + "0.avi");
  const auto decoded = GreyFrames(movies, 8, 1, d + "grey");
  std::vector<int> expected;
  for (int n = 0; n < kFrames; ++n) expected.push_back(n);
  std::vector<int> shown;
  for (const auto& stripes : decoded.back()) shown.push_back(FrameNumber(stripes));
  ASSERT_EQ(shown, expected) << "the source's numbers are not read as written";

  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(std::to_string(c.rate) + " fps at " + c.width + " x " + c.height);
    const int64_t count = (2 * kFrames * c.num + c.rate * c.den) / (2 * c.rate * c.den);
    expected.clear();
    for (int64_t k = 0; k < count; ++k) {
      expected.push_back(static_cast<int>(std::min(kFrames - 1, k * c.den * c.rate / c.num)));
    }
    shown.clear();
    for (const auto& stripes : decoded[i]) shown.push_back(FrameNumber(stripes));
    EXPECT_EQ(shown, expected) << "shown: " << Joined(shown) << "\nwanted: " << Joined(expected);
  }
}

// Whether a process runs (not ended, not waiting to be reaped).
bool Running(pid_t pid) {
  const std::string stat = testsupport::ReadAll("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(") ");
  return close != std::string::npos && stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

// Started by a program that ends (killed, as a stopped conversion is), the encoder ends with it,
// whatever it waits for: here, to write its last line into a full pipe that nobody reads.
TEST(ClipEncoderTest, EndsWithTheProgramThatStartedIt) {
  int console[2];
  ASSERT_EQ(::pipe2(console, O_CLOEXEC | O_NONBLOCK), 0);
  const std::string block(4096, 'x');
  while (::write(console[1], block.data(), block.size()) > 0) {
  }
  ASSERT_EQ(::fcntl(console[1], F_SETFL, 0), 0);  // the encoder's writes wait
  int report[2];
  ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
  const pid_t starter = ::fork();
  ASSERT_GE(starter, 0);
  if (starter == 0) {
    platform::process::Options o;
    o.stdoutFd = console[1];
    platform::process::Child encoder;
    pid_t pid = -1;
    if (platform::process::Start({std::string(QOV_BINARY_DIR) + "/clipencoder"}, o, encoder)) {
      pid = encoder.pid();
    }
    if (::write(report[1], &pid, sizeof pid) != sizeof pid) ::_exit(2);
    ::raise(SIGKILL);
  }
  ::close(console[1]);
  ::close(report[1]);
  pid_t encoder = -1;
  const ssize_t got = ::read(report[0], &encoder, sizeof encoder);
  ::close(report[0]);
  int status = 0;
  ::waitpid(starter, &status, 0);
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof encoder));
  ASSERT_GT(encoder, 0);
  bool running = Running(encoder);
  for (int i = 0; i < 100 && running; ++i) {
    ::usleep(20000);
    running = Running(encoder);
  }
  EXPECT_FALSE(running);
  if (running) ::kill(encoder, SIGKILL);
  ::close(console[0]);
}

}  // namespace
