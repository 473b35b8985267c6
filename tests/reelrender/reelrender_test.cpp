/*
 * Two tests of the reel renderer, one on its dialog functions called in process and one on the
 * built program run as a child process. Both point the user and machine registry at paths in a
 * temporary folder before the dialog or the program is used, so settings start empty and results
 * stay in that folder. The second test is one sequence: the first run creates the AVI and stores
 * its settings, and the later steps depend on both being there.
 */
#include "tools/reelrender/reelrender.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/process.h"
#include "platform/registry.h"
#include "tests/media/media_util.h"
#include "tests/support/files.h"
#include "tests/support/scopedenv.h"

namespace {

namespace reg = platform::registry;

TEST(ReelRenderTest, DialogDefaultsAndTheAviName) {
  testsupport::TempFolder dir("reel");
  testsupport::ScopedEnv user("QOV_REGISTRY_USER", dir / "user");
  testsupport::ScopedEnv machine("QOV_REGISTRY_MACHINE", dir / "machine");
  reelrender::Dialog d = reelrender::OpenDialog();
  EXPECT_EQ(d.quality, 100);
  ASSERT_FALSE(d.compressors.empty());
  EXPECT_EQ(d.compressors[d.selected], "Uncompression");
  reelrender::ChooseXtl(d, "/work/show.Xtl");
  EXPECT_EQ(d.aviPath, "/work/show.AVI");
  // A name without the .xtl ending gives no new AVI name, so the one derived from show.Xtl stays.
  reelrender::ChooseXtl(d, "/work/other.txt");
  EXPECT_EQ(d.aviPath, "/work/show.AVI");
  d.xtlPath = std::string(256, 'x');
  EXPECT_EQ(reelrender::Generate(d, true), -1);
  EXPECT_EQ(reelrender::MessageText(reelrender::Message::Cancelled, 1), "Cancel of generation");
}

TEST(ReelRenderTest, RendersStoresAndReports) {
  testsupport::TempFolder dir("reel");
  const std::string d = dir.folder();
  ASSERT_TRUE(media_test::Ffmpeg(
      {"-f", "lavfi", "-i", "color=green:size=32x24", "-frames:v", "1", d + "p.bmp"}));
  testsupport::WriteAll(d + "show.xtl",
                        "<timeline><group type=\"video\" framerate=\"10.0\" width=\"32\" "
                        "height=\"24\"><track><clip src=\"" +
                            d +
                            "p.bmp\" start=\"0.00\" stop=\"0.50\"/></track></group></timeline>");
  platform::process::Options o;
  o.stdoutFile = d + "out.txt";
  const std::string program = std::string(QOV_BINARY_DIR) + "/reelrender";
  testsupport::ScopedEnv user("QOV_REGISTRY_USER", dir / "user");
  testsupport::ScopedEnv machine("QOV_REGISTRY_MACHINE", dir / "machine");
  reg::WriteDword(reg::Root::LocalMachine, reelrender::kSettingsKey, "Language", 1);
  // Puts the program's path first in the arguments and returns the exit code. Runs share out.txt,
  // and the checks compare its whole text, so read it before the next run.
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), program);
    return platform::process::Run(args, o, 60000).exitCode;
  };
  EXPECT_EQ(run({"--compressor", "mpeg4", "--quality", "80", d + "show.xtl"}), 0);
  EXPECT_EQ(testsupport::ReadAll(d + "out.txt"), "AVI generation success\n");
  EXPECT_TRUE(testsupport::Exists(d + "show.AVI"));
  uint32_t quality = 0;
  std::string comp;
  EXPECT_EQ(reg::ReadDword(reg::Root::CurrentUser, reelrender::kSettingsKey, "AVIQuality", quality),
            reg::kOk);
  EXPECT_EQ(quality, 80u);
  EXPECT_EQ(reg::ReadString(reg::Root::CurrentUser, reelrender::kSettingsKey, "AVIComp", comp),
            reg::kOk);
  EXPECT_EQ(comp, "mpeg4");
  // The stored values are the next run's; an existing AVI is kept without --overwrite.
  reelrender::Dialog next = reelrender::OpenDialog();
  EXPECT_EQ(next.quality, 80);
  EXPECT_EQ(next.compressors[next.selected], "mpeg4");
  EXPECT_EQ(run({d + "show.xtl"}), 1);
  EXPECT_EQ(testsupport::ReadAll(d + "out.txt"), "File overwrite? No\n");
  // A timeline without a group cannot be rendered. The output named here is the AVI of the first
  // run, which lets the test see that a failed overwrite leaves the old file in place.
  testsupport::WriteAll(d + "bad.xtl", "<timeline></timeline>");
  EXPECT_EQ(run({"--overwrite", d + "bad.xtl", d + "show.AVI"}), 2);
  EXPECT_EQ(testsupport::ReadAll(d + "out.txt"), "AVI generation error\n");
  EXPECT_TRUE(testsupport::Exists(d + "show.AVI"));  // the older one stays
  EXPECT_NE(testsupport::ReadAll(d + "logfile.txt").find("ERRORINFO:ConnectOutpurFile Error"),
            std::string::npos);
}

}  // namespace
