#include "engine/media/xtl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/media/xtlcapture.h"
#include "engine/media/xtlrender.h"

namespace {

using media::CapturePlan;
using media::VideoJob;

std::string Utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

TEST(XtlTest, ReadsGroupsTracksClipsAndEntities) {
  const std::string text =
      "<timeline>\r\n<group type=\"video\" framerate=\"12.0\" width=\"640\" height=\"480\" "
      "bitdepth=\"24\">\r\n<track>\r\n<clip src=\"a&amp;b &quot;c&quot; &#x41;&#66;.bmp\" "
      "start=\"0.00\" stop=\"0.58\"/>\r\n</track>\r\n</group>\r\n<group type=\"audio\" "
      "samplingrate=\"22050\">\r\n<track>\r\n<clip src=\"s.wav\" start=\"1.50\" stop=\"3.00\" "
      "mstart=\"0\" />\r\n</track>\r\n</group>\r\n</timeline>\r\n";
  for (const std::string& bytes : {Utf16(text), text}) {
    media::XtlTimeline t;
    std::string error;
    ASSERT_TRUE(media::ParseXtl(bytes, t, error)) << error;
    ASSERT_EQ(t.groups.size(), 2u);
    EXPECT_TRUE(t.groups[0].video);
    EXPECT_EQ(t.groups[0].frameRate, 12.0);
    EXPECT_EQ(t.groups[0].width, 640);
    EXPECT_EQ(t.groups[0].height, 480);
    ASSERT_EQ(t.groups[0].tracks.size(), 1u);
    ASSERT_EQ(t.groups[0].tracks[0].size(), 1u);
    EXPECT_EQ(t.groups[0].tracks[0][0].src, "a&b \"c\" AB.bmp");
    EXPECT_DOUBLE_EQ(t.groups[0].tracks[0][0].stop, 0.58);
    EXPECT_FALSE(t.groups[1].video);
    EXPECT_EQ(t.groups[1].samplingRate, 22050);
    EXPECT_DOUBLE_EQ(t.Length(), 3.0);
  }
  media::XtlTimeline t;
  std::string error;
  EXPECT_FALSE(media::ParseXtl(Utf16("<group type=\"video\"/>"), t, error));
  EXPECT_TRUE(media::ParseXtl(Utf16("<timeline></timeline>"), t, error));
  EXPECT_TRUE(t.groups.empty());
}

TEST(XtlTest, GroupHeadsAndSoundClips) {
  EXPECT_EQ(media::VideoGroupHead(12, 640, 480),
            "<group type=\"video\" framerate=\"12.0\" width=\"640\" height=\"480\" "
            "bitdepth=\"24\">");
  EXPECT_EQ(media::AudioGroupHead(11025), "<group type=\"audio\" samplingrate=\"11025\">");
  EXPECT_EQ(media::AudioGroupHead(22050), "<group type=\"audio\" samplingrate=\"22050\">");
  EXPECT_EQ(media::AudioGroupHead(44100), "<group type=\"audio\">");
  EXPECT_EQ(media::SoundClipLine("a&b.wav", 1.5, 3),
            "<clip src=\"a&amp;b.wav\" start=\"1.50\" stop=\"3.00\" mstart=\"0\" />");
}

TEST(XtlTest, SoundPlaysTileTheirLength) {
  VideoJob job;
  job.frameFolder = "/f/";
  job.soundCountPlusOne = 3;
  job.soundStart = {50, 0};
  job.soundLength = {300, 100};
  job.soundPlays = {2, 0};
  job.soundInterval = {1000, 0};
  job.soundPlayLength = {700, 100};
  const std::vector<std::string> lines = media::SoundTrackLines(job);
  const std::vector<std::string> expected{
      "<track>",
      "<clip src=\"/f/00000001.wav\" start=\"0.50\" stop=\"3.50\" mstart=\"0\" />",
      "<clip src=\"/f/00000001.wav\" start=\"3.50\" stop=\"6.50\" mstart=\"0\" />",
      "<clip src=\"/f/00000001.wav\" start=\"6.50\" stop=\"7.50\" mstart=\"0\" />",
      "</track>",
      "<track>",
      "<clip src=\"/f/00000001.wav\" start=\"10.50\" stop=\"13.50\" mstart=\"0\" />",
      "<clip src=\"/f/00000001.wav\" start=\"13.50\" stop=\"16.50\" mstart=\"0\" />",
      "<clip src=\"/f/00000001.wav\" start=\"16.50\" stop=\"17.50\" mstart=\"0\" />",
      "</track>"};
  EXPECT_EQ(lines, expected);
  job.soundPlayLength = {0, 0};
  EXPECT_EQ(media::SoundTrackLines(job),
            (std::vector<std::string>{"<track>", "</track>", "<track>", "</track>"}));
}

TEST(XtlTest, CaptureRunsOfSingleAndDividedMovies) {
  VideoJob single;
  single.slideCount = 1;
  single.slideFirstFrame = {0};
  single.slideEndFrame = {11};
  CapturePlan plan = media::PlanCaptureRuns(single);
  ASSERT_EQ(plan.runs.size(), 1u);
  EXPECT_EQ(plan.runs[0].frameCount, 12);
  EXPECT_EQ(plan.capturedFrames, 12);
  const std::vector<std::string> p =
      media::GrabberParameters(single, "x.xtl", plan.runs[0], 0, 3, 4);
  ASSERT_EQ(p.size(), 18u);
  for (int i : {5, 6, 10, 11, 12, 13}) EXPECT_EQ(p[static_cast<size_t>(i)], "0") << i + 1;
  EXPECT_EQ(p[9], ".");

  VideoJob divided;
  divided.divided = 1;
  divided.slideCount = 3;
  divided.frameRate = 12.5;
  divided.width = 640;
  divided.height = 480;
  divided.sizePreset = 9;
  divided.slideFirstFrame = {1, 1, 1};
  divided.slideEndFrame = {10, 5, 0};  // the last gives a count below 0: 0
  divided.mainStartFrame = {1, 20, 40};
  divided.mainCaptureFrame = {3, 22, 42};
  divided.mainEndFrame = {8, 27, 47};
  divided.skipFirstFrame = {5, 0, 0};
  divided.skipLastFrame = {6, 0, 0};
  plan = media::PlanCaptureRuns(divided);
  ASSERT_EQ(plan.runs.size(), 6u);
  EXPECT_EQ(plan.runs[1].target, "slide6");
  EXPECT_EQ(plan.runs[2].target, ".");
  EXPECT_EQ(plan.runs[5].frameCount, 0);
  EXPECT_EQ(plan.runs[1].prerollFrom, 1);
  EXPECT_EQ(plan.runs[1].prerollTo, 8);
  EXPECT_EQ(plan.capturedFrames, 5 + 8 + 5 + 3 + 5 + 0);
  EXPECT_EQ(plan.videoFrames, plan.capturedFrames - 2);
  const std::vector<std::string> q = media::GrabberParameters(divided, "x", plan.runs[0], 7, 3, 4);
  EXPECT_EQ(q[2], "1280");
  EXPECT_EQ(q[3], "720");
  EXPECT_EQ(q[8], "7");
  EXPECT_EQ(q[14], "125");

  int32_t w = 640, h = 480;
  media::ApplySizePreset(0, w, h);
  EXPECT_EQ(w * 10000 + h, 640 * 10000 + 480);
  media::ApplySizePreset(16, w, h);
  EXPECT_EQ(w * 10000 + h, 1440 * 10000 + 1080);
}

TEST(XtlTest, PercentsAndRenderProgress) {
  EXPECT_EQ(media::OverallPercent(false, 37, 0, 10, 0), 37);
  EXPECT_EQ(media::OverallPercent(true, 50, 10, 10, 40), 37);
  EXPECT_EQ(media::OverallPercent(true, 50, 0, 0, 0), 0);
  int32_t percent = -1;
  EXPECT_EQ(media::RenderProgressText(450000000, 900000000, percent), "45.0/90.0");
  EXPECT_EQ(percent, 50);
  EXPECT_EQ(media::RenderProgressText(5, 0, percent), "0.0/0.0");
  EXPECT_EQ(percent, 0);
  // Two-decimal times land on the nearest frame: 7 frames at 12 fps end at 0.58.
  EXPECT_EQ(media::NearestFrame(0.58, 12.0), 7);
  EXPECT_EQ(media::NearestFrame(0.83, 12.0), 10);
}

}  // namespace
