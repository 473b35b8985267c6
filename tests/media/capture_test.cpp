// The video path's capture with a stand-in framegrab (a script that records its arguments, writes
// progress bytes, appends a track and, when asked, waits for the stop byte).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/media/xtlcapture.h"
#include "tests/media/media_util.h"
#include "tests/support/files.h"
#include "tests/support/scopedenv.h"
#include "tests/support/workfolder.h"

namespace {

using media_test::ReadUtf16Lines;
using testsupport::ReadAll;

// The positions matter: args[0] is the timeline, args[4] the picture folder, args[8] the number of
// files the earlier runs made, args[16] the descriptor the stop byte is read from and args[17] the
// one for progress. When told to wait, the script polls 100 times at 0.05 s, so for about 5 s,
// then exits with 3 on a stop byte or 0 without one, and adds no track either way. The track is
// encoded without a byte order mark because it goes onto the end of a timeline already begun.
constexpr const char* kGrabberStandIn = R"(#!/usr/bin/python3
import os, sys, time
args = sys.argv[1:]
with open(os.environ["GRAB_RECORD"], "a") as r:
    r.write(" ".join(args) + "\n")
os.write(int(args[17]), bytes([10, 50, 99]))
if os.environ.get("GRAB_WAIT_STOP"):
    for _ in range(100):
        time.sleep(0.05)
        try:
            if os.read(int(args[16]), 16):
                sys.exit(3)
        except BlockingIOError:
            pass
    sys.exit(0)
line = '<track>\r\n<clip src="%s%08d.bmp" start="0.00" stop="1.00"/>\r\n</track>\r\n' % (args[4], int(args[8]) + 1)
with open(args[0], "ab") as x:
    x.write(line.encode("utf-16-le"))
sys.exit(int(os.environ.get("GRAB_EXIT", "0")))
)";

// Gives each test the same undivided job of three slides, so a test sets only the fields it is
// about.
class CaptureTest : public testsupport::WorkFolderTest {
 protected:
  void SetUp() override {
    WorkFolderTest::SetUp();
    testsupport::WriteAll(folder_ + "framegrab", kGrabberStandIn);
    ::chmod((folder_ + "framegrab").c_str(), 0755);
    ::mkdir((folder_ + "show.files").c_str(), 0755);
    // The script written above is found through this folder; pointing it elsewhere makes the build
    // return 2.
    job_.installFolder = folder_;
    job_.logFolder = folder_;
    // The closing slash is needed, as picture names are joined straight onto this text.
    job_.frameFolder = folder_ + "show.files/";
    job_.moviePath = folder_ + "convert.swf";
    job_.outputPath = folder_ + "show.xtl";
    job_.width = 320;
    job_.height = 240;
    job_.frameRate = 15;
    job_.timelineFrameRate = 15;
    job_.slideCount = 3;
    // First and end frames are both inclusive: 0 to 4, 5 to 8 and 9 to 14 make 15 frames with no
    // gap.
    job_.slideFirstFrame = {0, 5, 9};
    job_.slideEndFrame = {4, 8, 14};
    job_.aviMode = 2;
    job_.samplingRate = 44100;
    // No progress display and no cancel.
    driver::Settings().SILENTMODE = 1;
  }
  media::VideoJob job_;
};

TEST_F(CaptureTest, TimelineOfOneRunWithSounds) {
  testsupport::ScopedEnv record("GRAB_RECORD", folder_ + "record.txt");
  // One more than the number of sounds, so 2 goes with the single entry in each list below.
  job_.soundCountPlusOne = 2;
  job_.soundStart = {0};
  job_.soundLength = {300};
  job_.soundPlays = {1};
  job_.soundInterval = {0};
  // In hundredths of a second, like the length: 7 s of a 3 s sound becomes clips of 3, 3 and 1 s,
  // the last one cut short.
  job_.soundPlayLength = {700};
  ASSERT_EQ(media::BuildXtlAndGrabFrames(job_), 0);
  const std::string d = job_.frameFolder;
  const std::vector<std::string> expected{
      "<timeline>",
      "<group type=\"video\" framerate=\"15.0\" width=\"320\" height=\"240\" bitdepth=\"24\">",
      "<track>",
      "<clip src=\"" + d + "00000001.bmp\" start=\"0.00\" stop=\"1.00\"/>",
      "</track>",
      "</group>",
      "<group type=\"audio\">",
      "<track>",
      "<clip src=\"" + d + "00000001.wav\" start=\"0.00\" stop=\"3.00\" mstart=\"0\" />",
      "<clip src=\"" + d + "00000001.wav\" start=\"3.00\" stop=\"6.00\" mstart=\"0\" />",
      "<clip src=\"" + d + "00000001.wav\" start=\"6.00\" stop=\"7.00\" mstart=\"0\" />",
      "</track>",
      "</group>",
      "</timeline>"};
  EXPECT_EQ(ReadUtf16Lines(job_.outputPath), expected);
  // The record is opened for appending, so equality with a single line also proves that the
  // grabber ran just once. The closing 3 and 4 are the stop and progress descriptors.
  EXPECT_EQ(ReadAll(folder_ + "record.txt"), job_.outputPath + " " + job_.moviePath + " 320 240 " +
                                                 d + " 0 0 15 0 . 0 0 0 0 150 0 3 4\n");
}

TEST_F(CaptureTest, DividedRunsCountTheirFilesAndAFailureLeavesNoTimeline) {
  testsupport::ScopedEnv record("GRAB_RECORD", folder_ + "record.txt");
  job_.divided = 1;
  job_.mainStartFrame = {1, 20, 40};
  job_.mainCaptureFrame = {3, 22, 42};
  job_.mainEndFrame = {8, 27, 47};
  // Frames 5 and 6 are the two left out of the first main run; the zero pairs leave nothing out of
  // the others.
  job_.skipFirstFrame = {5, 0, 0};
  job_.skipLastFrame = {6, 0, 0};
  ASSERT_EQ(media::BuildXtlAndGrabFrames(job_), 0);
  std::vector<std::string> nines;
  std::vector<std::string> targets;
  const std::string text = ReadAll(folder_ + "record.txt");
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    std::vector<std::string> words;
    size_t w = at;
    while (w < end) {
      // The last word of a line has no space of its own after it, so the search is capped at the
      // line's end. A space inside a path would shift the positions read below.
      const size_t sp = std::min(text.find(' ', w), end);
      words.push_back(text.substr(w, sp - w));
      w = sp + 1;
    }
    nines.push_back(words.at(8));
    targets.push_back(words.at(9));
    at = end + 1;
  }
  // 5 frames less 2 left out, 3, 5, 2, 5: the files of the runs before.
  EXPECT_EQ(nines, (std::vector<std::string>{"0", "3", "6", "11", "13", "18"}));
  EXPECT_EQ(targets, (std::vector<std::string>{".", "slide6", ".", "slide6", ".", "slide6"}));
  EXPECT_EQ(ReadUtf16Lines(job_.outputPath).back(), "</timeline>");

  testsupport::ScopedEnv fail("GRAB_EXIT", "1");
  // The script appends its track before it exits with 1, so the build has to remove a timeline
  // that already has content.
  EXPECT_EQ(media::BuildXtlAndGrabFrames(job_), 1);
  EXPECT_FALSE(testsupport::Exists(job_.outputPath));
  job_.installFolder = folder_ + "nowhere/";
  EXPECT_EQ(media::BuildXtlAndGrabFrames(job_), 2);
  // The grabber is still out of reach here, so getting 1 and not 2 shows that the size is checked
  // first.
  job_.width = 0;
  EXPECT_EQ(media::BuildXtlAndGrabFrames(job_), 1);
}

TEST_F(CaptureTest, CancelSendsTheStopByte) {
  testsupport::ScopedEnv record("GRAB_RECORD", folder_ + "record.txt");
  testsupport::ScopedEnv wait("GRAB_WAIT_STOP", "1");
  // The dialog mode without a running dialog reads as a pressed Cancel.
  driver::Settings().SILENTMODE = 0;
  // Without the stop byte the script would end with 0 after its wait, so 3 shows that the cancel
  // reached it.
  EXPECT_EQ(media::BuildXtlAndGrabFrames(job_), 3);
  EXPECT_FALSE(testsupport::Exists(job_.outputPath));
}

}  // namespace
