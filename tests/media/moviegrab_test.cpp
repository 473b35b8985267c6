/*
 * Tests turning a movie file into pictures for an SWF clip, and its sound track into a WAV. Small
 * movies are made once with ffmpeg and shared by the suite, while each test gets its own work
 * folder, SWF file pair and id list. Grab passes a movie through GrabMovieFrames, which returns
 * the number of clip frames, fills one list entry per frame and advances the next free id. The
 * tests then compare these entries and ids with values worked out from the movie's length, the
 * frame rate of 12 and the speed.
 */
#include "engine/media/moviegrab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/core/engine.h"
#include "engine/stagebuild.h"
#include "engine/swf/output.h"
#include "helpers/clipdecoder/clipdecoder.h"
#include "tests/media/media_util.h"
#include "tests/support/files.h"
#include "tests/support/workfolder.h"

namespace {

using media_test::Ffmpeg;
using testsupport::ReadAll;

class MovieGrabTest : public testsupport::WorkFolderTest {
 protected:
  // A 10 s movie of 32 x 24 pictures at 4 per second with 5 s of 22,050 Hz mono sound, made
  // once for the suite.
  static void SetUpTestSuite() {
    media_ = new testsupport::TempFolder("movies");
    const std::string m = media_->folder();
    // The sound is trimmed to 5 s while the pictures run for 10, so the WAV length below follows
    // the sound and not the movie.
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=32x24:rate=4", "-f", "lavfi", "-i",
                        "sine=sample_rate=22050", "-t", "10", "-c:v", "mjpeg", "-c:a", "pcm_s16le",
                        "-ac", "1", "-af", "atrim=0:5", m + "clip.avi"}));
    // Made from the AVI, so the order matters; it is left without sound for the test that expects
    // no WAV.
    ASSERT_TRUE(Ffmpeg({"-i", m + "clip.avi", "-c:v", "libx264", "-an", m + "clip.mp4"}));
    testsupport::WriteAll(m + "text.mp4", "not a movie at all");
    const std::string avi = ReadAll(m + "clip.avi");
    // The first 200 bytes keep the start of a real AVI but too little to decode, unlike the text
    // file, which is no movie from its first byte.
    testsupport::WriteAll(m + "cut.avi", avi.substr(0, 200));
  }
  static void TearDownTestSuite() {
    delete media_;
    media_ = nullptr;
  }
  void ConfigureSettings() override {
    driver::Settings().SILENTMODE = 1;
    driver::Settings().SwfVersion = 6;
    driver::Settings().ScriptMode = 1;
  }
  void SetUp() override {
    WorkFolderTest::SetUp();
    ASSERT_EQ(driver::BindPictureConverter(), 0);
    pair_ = swf::CreateMovieFilePair(folder_ + "m.swf");
    // Filled with 0xFFFF because 0 has a meaning, a frame without a new picture, so an entry never
    // written stands out.
    ids_.assign(media::kFrameIdListSize, 0xFFFF);
  }
  void TearDown() override {
    swf::CloseMovieFilePair(pair_);
    WorkFolderTest::TearDown();
  }
  // The next id is both input and output: it enters as the first free id and comes back past the
  // last one used.
  int32_t Grab(const std::string& name, int32_t speed, uint16_t& next) {
    int32_t w = 16, h = 12;
    return media::GrabMovieFrames(pair_, media_->folder() + name, folder_, &w, &h, 80, speed, 12.0,
                                  ids_.data(), &next);
  }
  static testsupport::TempFolder* media_;
  swf::MovieFilePair pair_;
  std::vector<uint16_t> ids_;
};
testsupport::TempFolder* MovieGrabTest::media_ = nullptr;

TEST_F(MovieGrabTest, RoadsByName) {
  // The extension is matched without regard to case.
  EXPECT_EQ(media::GrabRoadOf("clip.MOV"), media::GrabRoad::FileSource);
  EXPECT_EQ(media::GrabRoadOf("clip.Wmv"), media::GrabRoad::AsfReader);
  EXPECT_EQ(media::GrabRoadOf("a.gif"), media::GrabRoad::Gif);
  EXPECT_EQ(media::GrabRoadOf("clip.webm"), media::GrabRoad::None);
  uint16_t next = 10;
  // An extension with no road gives 0 frames.
  EXPECT_EQ(Grab("clip.webm", 100, next), 0);
  EXPECT_EQ(media::FrameStepOfSpeed(75), 3);
}

TEST_F(MovieGrabTest, TenSecondsAtTwelveFramesBySpeed) {
  for (int32_t speed : {50, 75}) {
    uint16_t next = 10;
    // 10 s at 12 frames per second make 120 frames at either speed; speed changes only how many of
    // them bring a new picture.
    ASSERT_EQ(Grab("clip.avi", speed, next), 120) << speed;
    const int32_t step = media::FrameStepOfSpeed(speed);
    // Each picture takes two ids here and the list holds the second, so from 10 the entries run
    // 11, 13, 15.
    uint16_t expected = 11;
    for (int32_t v = 0; v < 120; ++v) {
      if (v % step == 0) {
        ASSERT_EQ(ids_[static_cast<size_t>(v)], expected) << speed << " " << v;
        expected = static_cast<uint16_t>(expected + 2);
      } else {
        ASSERT_EQ(ids_[static_cast<size_t>(v)], 0) << speed << " " << v;
      }
    }
    // The division rounds up. Speed 50 has step 2, so 60 pictures and a next id of 130; speed 75
    // has step 3, so 40 pictures and 90.
    EXPECT_EQ(next, 10 + 2 * ((120 + step - 1) / step));
  }
  // ActionScript 3: one id per picture, the bitmap's.
  driver::Settings().SwfVersion = 9;
  driver::Settings().ScriptMode = 3;
  uint16_t next = 10;
  ASSERT_EQ(Grab("clip.avi", 50, next), 120);
  EXPECT_EQ(ids_[0], 10);
  EXPECT_EQ(ids_[2], 11);
  // Step 2 again gives 60 pictures, now with one id each: 10 + 60 = 70.
  EXPECT_EQ(next, 70);
}

TEST_F(MovieGrabTest, DecoderLibraryFillsTheSameEntries) {
  // Filled with 0, so a frame the decoder skips and one it marks as empty look the same here.
  std::vector<uint16_t> viaDecoder(media::kFrameIdListSize, 0);
  uint16_t next = 10;
  int32_t w = 16, h = 12;
  ASSERT_EQ(
      Video2BmpMF(-1, -1, (media_->folder() + "clip.mp4").c_str(), folder_.c_str(), &w, &h, 80, 100,
                  12.0, viaDecoder.data(), &next, nullptr, nullptr, nullptr, nullptr, 6, 1, 1),
      120);
  uint16_t next2 = 10;
  ASSERT_EQ(Grab("clip.mp4", 100, next2), 120);
  // Pictures at 4 per second: every third frame of 12 brings one.
  for (int32_t v = 0; v < 120; ++v) {
    EXPECT_EQ(viaDecoder[static_cast<size_t>(v)] != 0, v % 3 == 0) << v;
  }
  // The decoder library takes ids only for the movie's own 40 pictures, ending at 90, while the
  // grab at speed 100 takes two for each of the 120 frames, ending at 250.
  EXPECT_EQ(next, 10 + 2 * 40);
  EXPECT_EQ(next2, 10 + 2 * 120);
}

TEST_F(MovieGrabTest, SoundTrackAsWav) {
  const std::string wav = folder_ + "movie.wav";
  // 5 s of 22,050 samples at 2 bytes make 220,500 bytes, and the header adds 46. The result is the
  // size of the whole file.
  EXPECT_EQ(Video2WavMF((media_->folder() + "clip.avi").c_str(), wav.c_str()), 220546);
  EXPECT_EQ(ReadAll(wav).size(), 220546u);
  // A movie without sound leaves no WAV, not even the one of the call before.
  EXPECT_EQ(Video2WavMF((media_->folder() + "clip.mp4").c_str(), wav.c_str()), 0);
  EXPECT_FALSE(testsupport::Exists(wav));
  EXPECT_EQ(Video2WavMF((media_->folder() + "text.mp4").c_str(), (wav + "2").c_str()), 0);
  EXPECT_FALSE(testsupport::Exists(wav + "2"));
}

TEST_F(MovieGrabTest, UndecodableFilesGiveNoClip) {
  for (const char* name : {"text.mp4", "cut.avi"}) {
    uint16_t next = 10;
    EXPECT_EQ(Grab(name, 100, next), 0) << name;
    // A failed grab must use up no ids, or later characters would be numbered with a gap.
    EXPECT_EQ(next, 10);
  }
  EXPECT_NE(ReadAll(folder_ + "logfile.txt").find("ERRORINFO:cannot decode the movie "),
            std::string::npos);
}

}  // namespace
