#include "tools/clipencoder/clipencoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/media/media_util.h"
#include "tests/support/files.h"

namespace {

using media_test::Ffmpeg;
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

}  // namespace
