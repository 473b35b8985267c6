// The video path at the end of a conversion, with a stand-in framegrab in the install folder (it
// records its arguments and appends one track of a picture it draws with ffmpeg).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/conversion/conversion_util.h"
#include "tests/media/media_util.h"
#include "tests/support/scopedenv.h"

namespace {

using conversion_test::Root;

constexpr const char* kStandIn = R"(#!/usr/bin/python3
import os, subprocess, sys
a = sys.argv[1:]
with open(os.path.dirname(sys.argv[0]) + "/record.txt", "a") as r:
    r.write(" ".join(a[2:]) + "\n")
pic = "%s%08d.bmp" % (a[4], int(a[8]) + 1)
subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                "color=red:size=%sx%s" % (a[2], a[3]), "-frames:v", "1", pic], check=True)
stop = int(a[7]) * 10 / int(a[14])
line = '<track>\r\n<clip src="%s" start="0.00" stop="%.2f"/>\r\n</track>\r\n' % (pic, stop)
with open(a[0], "ab") as x:
    x.write(line.encode("utf-16-le"))
)";

void InstallStandIn(const Root& root) {
  ::mkdir((root / "install").c_str(), 0755);
  conversion_test::WriteAll(root / "install/framegrab", kStandIn);
  ::chmod((root / "install/framegrab").c_str(), 0755);
}

void Deck(const Root& root, const std::string& avi) {
  conversion_test::InstallFixture(root, "single", [&](std::vector<std::string>& lines) {
    conversion_test::SetKey(lines, "FPS", "15");
    if (!avi.empty()) conversion_test::SetKey(lines, "AVI", avi);
    conversion_test::SetKey(lines, "AVISIZE", "9");
    conversion_test::SetKey(lines, "INSTALLDIR", root / "install/");
  });
  InstallStandIn(root);
}

TEST(VideoOutputTest, AviOneRendersTheCaptureAndCleansUp) {
  Root root;
  Deck(root, "1");
  ASSERT_EQ(conversion_test::Convert(root, root / "show.avi", 0, 0), 0) << root.log();
  // One run of the whole single movie at the preset's size, frame rate x 10.
  const std::string record = conversion_test::ReadAll(root / "install/record.txt");
  EXPECT_EQ(record.substr(0, 10), "1280 720 /");
  EXPECT_NE(record.find(" . 0 0 0 0 150 0 3 4\n"), std::string::npos) << record;
  EXPECT_NE(media_test::Probe(root / "show.avi", "stream=width,height,r_frame_rate", root / "p.txt")
                .find("width=1280|height=720|r_frame_rate=15/1"),
            std::string::npos);
  EXPECT_FALSE(conversion_test::Exists(root.work() + "avi"));
  EXPECT_FALSE(conversion_test::Exists(root.work() + "convert.swf"));
}

TEST(VideoOutputTest, AviTwoLeavesTheTimelineAndItsPictures) {
  Root root;
  Deck(root, "2");
  ASSERT_EQ(conversion_test::Convert(root, root / "show.xtl", 0, 0), 0) << root.log();
  const std::vector<std::string> lines = media_test::ReadUtf16Lines(root / "show.xtl");
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "<timeline>");
  EXPECT_EQ(lines[1],
            "<group type=\"video\" framerate=\"15.0\" width=\"1280\" height=\"720\" "
            "bitdepth=\"24\">");
  EXPECT_EQ(lines.back(), "</timeline>");
  EXPECT_TRUE(conversion_test::Exists(root / "show.files/00000001.bmp"));
}

// A divided video: the grabber steps through each slide movie's frames under a main movie it has
// stopped; none of those frames moves the main movie on (it would load other slides into the
// holders under the capture).
TEST(VideoOutputTest, DividedSlideFramesLeaveTheMainMovieStill) {
  Root root;
  conversion_test::InstallFixture(root, "divided", [&](std::vector<std::string>& lines) {
    conversion_test::SetKey(lines, "AVI", "2");
    conversion_test::SetKey(lines, "DEBUG", "1");
    conversion_test::SetKey(lines, "INSTALLDIR", root / "install/");
  });
  InstallStandIn(root);
  ASSERT_EQ(conversion_test::Convert(root, root / "show.xtl", 0, 0), 0) << root.log();
  // Each record: width, height, folder, first frame, capture start, count, files, target, ...
  std::istringstream records(conversion_test::ReadAll(root / "install/record.txt"));
  std::string line;
  int slide = 0;
  while (std::getline(records, line)) {
    std::istringstream fields(line);
    std::string skip, target;
    int first = 0, count = 0;
    fields >> skip >> skip >> skip >> first >> skip >> count >> skip >> target;
    if (target != "slide6") continue;
    char name[32];
    std::snprintf(name, sizeof name, "convert%04d.swf", ++slide);
    SCOPED_TRACE(name);
    const conversion_test::MovieView movie = conversion_test::ReadMovie(root.work() + name);
    ASSERT_TRUE(movie.error.empty()) << movie.error;
    ASSERT_LE(first + count, static_cast<int>(movie.frames.size()));
    ASSERT_GT(count, 0);
    for (int f = first; f < first + count; ++f) {
      for (const swftest::Action& a : movie.frames[static_cast<size_t>(f)].actions) {
        const bool parent = a.code == swftest::kActionSetTarget && !a.strings.empty() &&
                            (a.strings[0].rfind("..", 0) == 0 || a.strings[0].rfind("_", 0) == 0);
        EXPECT_FALSE(parent) << "frame " << f << " targets " << a.strings[0];
      }
    }
  }
  EXPECT_EQ(slide, 2);
}

TEST(VideoOutputTest, VideoNameWithoutAviKeyMakesNothing) {
  Root root;
  Deck(root, "");
  EXPECT_EQ(conversion_test::Convert(root, root / "show.avi", 0, 0), 1);
  EXPECT_FALSE(conversion_test::Exists(root / "show.avi"));
  EXPECT_NE(root.log().find("ERRORINFO:no video written"), std::string::npos);
}

}  // namespace
