#include "engine/media/mp4handoff.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "engine/core/engine.h"
#include "tests/media/media_util.h"
#include "tests/support/files.h"
#include "tests/support/scopedenv.h"
#include "tests/support/workfolder.h"

namespace {

using testsupport::ReadAll;

// A stand-in clipencoder: records its fields, makes the output unless it is named "none.mp4".
constexpr const char* kEncoderStandIn =
    "#!/bin/sh\nprintf '%s|' \"$@\" >> \"$ENCODER_RECORD\"\necho >> \"$ENCODER_RECORD\"\n"
    "case \"$3\" in *none.mp4) exit 2;; esac\nprintf x > \"$3\"\n";

class Mp4HandOffTest : public testsupport::WorkFolderTest {
 protected:
  void ConfigureSettings() override { driver::Settings().SILENTMODE = 1; }
  void SetUp() override {
    WorkFolderTest::SetUp();
    testsupport::WriteAll(folder_ + "clipencoder", kEncoderStandIn);
    ::chmod((folder_ + "clipencoder").c_str(), 0755);
    ::mkdir((folder_ + "h5").c_str(), 0755);
    media::Html5VideoCounter() = 0;
    driver::Settings().Html5VideoEntry.clear();
  }
  void Prepare(const std::string& movie, int32_t width) {
    media::PrepareHtml5Video(folder_, folder_, movie, folder_ + "h5/", width, 240, -5, 7,
                             folder_ + "tempsilent.wav");
  }
};

TEST_F(Mp4HandOffTest, FirstMovieOfASlideBecomesTheNextMp4) {
  testsupport::ScopedEnv record("ENCODER_RECORD", folder_ + "record.txt");
  ASSERT_TRUE(media_test::Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=32x24:rate=5", "-t", "1",
                                  "-c:v", "mpeg4", "-f", "mp4", folder_ + "clip.M4V"}));
  Prepare(folder_ + "clip.M4V", 320);
  EXPECT_EQ(driver::Settings().Html5VideoEntry, "00000001.mp4,320,240,-5,7");
  EXPECT_EQ(ReadAll(folder_ + "h5/00000001.mp4"), ReadAll(folder_ + "clip.M4V"));
  Prepare(folder_ + "clip.M4V", 320);  // the same slide: nothing
  EXPECT_FALSE(testsupport::Exists(folder_ + "h5/00000002.mp4"));

  driver::Settings().Html5VideoEntry.clear();  // the next slide
  testsupport::WriteAll(folder_ + "clip.avi", "avi");
  Prepare(folder_ + "clip.avi", 70000);
  EXPECT_EQ(driver::Settings().Html5VideoEntry, "00000002.mp4,70000,240,-5,7");
  driver::Settings().Html5VideoEntry.clear();
  testsupport::WriteAll(folder_ + "b.wmv", "wmv");
  Prepare(folder_ + "b.wmv", 320);
  EXPECT_EQ(ReadAll(folder_ + "record.txt"), folder_ + "clip.avi|" + folder_ + "00000001.wmv|" +
                                                 folder_ + "h5/00000002.mp4|4464|240|1|" + folder_ +
                                                 "tempsilent.wav|\n" + folder_ + "b.wmv|dummy|" +
                                                 folder_ + "h5/00000003.mp4|320|240|0||\n");
}

TEST_F(Mp4HandOffTest, NothingRecordedWithoutAnMp4) {
  testsupport::ScopedEnv record("ENCODER_RECORD", folder_ + "record.txt");
  testsupport::WriteAll(folder_ + "text.mp4", "not a movie");
  Prepare(folder_ + "text.mp4", 320);
  Prepare(folder_ + "missing.avi", 320);
  Prepare(folder_ + "clip.webm", 320);
  EXPECT_EQ(driver::Settings().Html5VideoEntry, "");
  EXPECT_EQ(testsupport::NamesIn(folder_ + "h5"), std::vector<std::string>{});
  EXPECT_NE(ReadAll(folder_ + "logfile.txt").find("ERRORINFO:no MP4 for the HTML5 output"),
            std::string::npos);
  EXPECT_EQ(media::RunClipEncoder(folder_ + "nowhere/", "a", "b", "c", 0, 0, 2, ""), 2);
  EXPECT_EQ(media::Html5VideoCounter(), 0u);
}

}  // namespace
