#include <gtest/gtest.h>

#include <string>

#include "engine/media/xtlrender.h"
#include "platform/media/video.h"
#include "tests/media/media_util.h"
#include "tests/support/files.h"
#include "tests/support/workfolder.h"

namespace {

using media_test::Ffmpeg;
using media_test::Probe;
using testsupport::ReadAll;
using testsupport::WriteAll;

class RenderTest : public testsupport::WorkFolderTest {
 protected:
  // A red and a blue 64 x 48 picture and one second of 440 Hz, made once for the suite.
  static void SetUpTestSuite() {
    media_ = new testsupport::TempFolder("media");
    const std::string m = media_->folder();
    ASSERT_TRUE(
        Ffmpeg({"-f", "lavfi", "-i", "color=red:size=64x48", "-frames:v", "1", m + "a.bmp"}));
    ASSERT_TRUE(
        Ffmpeg({"-f", "lavfi", "-i", "color=blue:size=64x48", "-frames:v", "1", m + "b&c.jpg"}));
    ASSERT_TRUE(Ffmpeg(
        {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050", "-t", "1", m + "s.wav"}));
  }
  static void TearDownTestSuite() {
    delete media_;
    media_ = nullptr;
  }
  void ConfigureSettings() override { driver::Settings().SILENTMODE = 1; }

  // A timeline of them ("@" is their folder).
  void MakeTimeline(const std::string& groups) {
    const std::string m = media_->folder();
    std::string text = "<timeline>\r\n" + groups + "</timeline>\r\n";
    for (size_t at = text.find("@"); at != std::string::npos; at = text.find("@", at)) {
      text.replace(at, 1, m);
    }
    WriteAll(folder_ + "show.xtl", text);
  }
  static testsupport::TempFolder* media_;
};
testsupport::TempFolder* RenderTest::media_ = nullptr;

constexpr const char* kShow =
    "<group type=\"video\" framerate=\"12.0\" width=\"64\" height=\"48\" bitdepth=\"24\">\r\n"
    "<track>\r\n<clip src=\"@a.bmp\" start=\"0.00\" stop=\"0.58\"/>\r\n</track>\r\n"
    "<track>\r\n<clip src=\"@b&amp;c.jpg\" start=\"0.83\" stop=\"1.00\"/>\r\n</track>\r\n"
    "</group>\r\n<group type=\"audio\">\r\n<track>\r\n"
    "<clip src=\"@s.wav\" start=\"0.50\" stop=\"1.00\" mstart=\"0\" />\r\n</track>\r\n"
    "</group>\r\n";

TEST_F(RenderTest, PicturesAtTheirFramesGapsBlackSoundMixed) {
  MakeTimeline(kShow);
  ASSERT_EQ(media::RenderXtlToAvi(folder_, folder_ + "show.xtl", folder_ + "show.avi",
                                  "Uncompression", 1.0, 0, 1),
            0);
  const std::string streams = Probe(folder_ + "show.avi",
                                    "stream=codec_name,width,height,r_frame_rate,nb_frames,"
                                    "sample_rate,channels",
                                    folder_ + "probe.txt");
  EXPECT_NE(streams.find("codec_name=rawvideo|width=64|height=48|r_frame_rate=12/1"),
            std::string::npos)
      << streams;
  EXPECT_NE(streams.find("nb_frames=12"), std::string::npos) << streams;
  EXPECT_NE(streams.find("codec_name=pcm_s16le"), std::string::npos) << streams;
  EXPECT_NE(streams.find("sample_rate=44100|channels=2"), std::string::npos) << streams;
  // Frames 0..6 red, 7..9 black, 10..11 blue.
  platform::media::VideoReader reader;
  ASSERT_TRUE(reader.Open(folder_ + "show.avi"));
  platform::media::Picture p;
  std::string colours;
  while (reader.Next(p, platform::media::Layout::Bgr24TopDown)) {
    const uint8_t* px = &p.pixels[(24 * 64 + 32) * 3];
    colours += px[2] > 200 ? 'R' : px[0] > 200 ? 'B' : px[0] + px[1] + px[2] < 30 ? 'K' : '?';
  }
  EXPECT_EQ(colours, "RRRRRRRKKKBB");
  EXPECT_FALSE(testsupport::Exists(folder_ + "show.avi.part"));
}

TEST_F(RenderTest, FailedStepsAreLoggedAndLeaveNoAvi) {
  MakeTimeline(kShow);
  const std::string log = folder_ + "logfile.txt";
  EXPECT_EQ(media::RenderXtlToAvi(folder_, folder_ + "show.xtl", folder_ + "show.avi",
                                  "no such compressor", 0.5, 0, 1),
            2);
  EXPECT_NE(ReadAll(log).find("ERRORINFO:REELRENDER\r\n"), std::string::npos);
  EXPECT_NE(ReadAll(log).find("ERRORINFO:GetCompressor Error"), std::string::npos);
  EXPECT_FALSE(testsupport::Exists(folder_ + "show.avi"));

  WriteAll(folder_ + "empty.xtl", "<timeline>\r\n</timeline>\r\n");
  EXPECT_EQ(media::RenderXtlToAvi(folder_, folder_ + "empty.xtl", folder_ + "show.avi",
                                  "Uncompression", 0.5, 0, 1),
            2);
  EXPECT_NE(ReadAll(log).find("ERRORINFO:ConnectOutpurFile Error\r\n"), std::string::npos);
  EXPECT_NE(ReadAll(log).find("ERRORINFO:Invalid argument"), std::string::npos);

  WriteAll(folder_ + "bad.xtl", "not a timeline");
  EXPECT_EQ(media::RenderXtlToAvi(folder_, folder_ + "bad.xtl", folder_ + "show.avi",
                                  "Uncompression", 0.5, 0, 1),
            2);
  EXPECT_NE(ReadAll(log).find("ERRORINFO:ReadXMLFile Error"), std::string::npos);
  EXPECT_FALSE(testsupport::Exists(folder_ + "show.avi"));
}

TEST_F(RenderTest, EncodersTakeTheQuality) {
  MakeTimeline(kShow);
  for (const char* encoder : {"mpeg4", "mjpeg"}) {
    ASSERT_EQ(
        media::RenderXtlToAvi(folder_, folder_ + "show.xtl", folder_ + "q.avi", encoder, 7.0, 0, 1),
        0)
        << encoder;
    EXPECT_NE(Probe(folder_ + "q.avi", "stream=codec_name", folder_ + "p.txt").find(encoder),
              std::string::npos);
  }
}

}  // namespace
