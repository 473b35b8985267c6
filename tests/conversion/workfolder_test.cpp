// What a conversion through the public entry leaves behind: the work files kept for debugging or
// removed (and nothing outside the work folder), a cancel in the middle of the slides, and the
// 16000-frame check of a long slide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/core/engine.h"
#include "engine/core/tempfiles.h"
#include "engine/driver/progress.h"
#include "platform/ui.h"
#include "tests/conversion/conversion_util.h"
#include "tests/support/swfdecode.h"

namespace conversion_test {
namespace {

class WorkFolder : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SettingsGuard::SetUp();
    ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded()) << "libpicconv.so beside the engine";
    driver::ResetProgressForLoad();
  }
  void TearDown() override {
    driver::SetProgressObserver(nullptr);
    DestroyProgress();
    driver::ResetProgressForLoad();
    SettingsGuard::TearDown();
  }
};

TEST_F(WorkFolder, DebugKeepsEveryWorkFile) {
  Root root;
  InstallFixture(root, "single",
                 [](std::vector<std::string>& lines) { SetKey(lines, "DEBUG", "1"); });
  const std::vector<std::string> before = FilesBelow(root.work());
  ASSERT_EQ(Convert(root, root / "deck.swf", 0, 0), 0) << root.log();
  EXPECT_TRUE(Exists(root / "deck.swf"));
  const std::vector<std::string> after = FilesBelow(root.work());
  for (const std::string& name : before) {
    EXPECT_TRUE(std::find(after.begin(), after.end(), name) != after.end()) << name;
  }
  EXPECT_TRUE(Exists(root.work() + driver::kTempListName));
  // The description file, both backgrounds and their resized copies are listed, and kept.
  for (const char* name : {"convert.txt", "slide00000001.jpg", "slide00000002.jpg",
                           "slide00000001.jpe", "slide00000002.jpe"}) {
    const std::string path = root.work() + name;
    EXPECT_TRUE(Exists(path)) << name;
    EXPECT_EQ(driver::IsTempFileUnlisted(path, root.work()), 0) << name;
  }
}

TEST_F(WorkFolder, CleanUpRemovesWhatItListedAndNothingOutside) {
  Root root;
  // Slide 2's background lies outside the work folder: it is the user's file.
  const std::string outside = root / "pictures/slide00000002.jpg";
  std::filesystem::create_directories(root / "pictures");
  ASSERT_TRUE(WriteJpeg(outside, 40, 30, 90, 200, 10));
  InstallFixture(root, "single", [](std::vector<std::string>& lines) {
    for (std::string& line : lines) {
      if (line == "BACKGROUND:@WORK@slide00000002.jpg") {
        line = "BACKGROUND:@ROOT@pictures/slide00000002.jpg";
      }
    }
  });
  std::filesystem::remove(root.work() + "slide00000002.jpg");
  WriteAll(root / "keep/notes.txt", "user data\n");
  std::map<std::string, std::string> before;
  for (const std::string& name : FilesBelow(root.path())) {
    if (name.rfind("work/", 0) != 0) before[name] = ReadAll(root / name);
  }

  ASSERT_EQ(Convert(root, root / "deck.swf", 0, 0), 0) << root.log();
  EXPECT_TRUE(Exists(root / "deck.swf"));
  // Everything the conversion made or listed in the work folder is gone.
  EXPECT_EQ(FilesBelow(root.work()), std::vector<std::string>{});
  // Files outside it are untouched.
  for (const auto& [name, bytes] : before) {
    EXPECT_TRUE(Exists(root / name)) << name;
    EXPECT_EQ(ReadAll(root / name), bytes) << name;
  }
}

// The cancel button pressed once slide 2 has started.
TEST_F(WorkFolder, CancelDuringTheSecondSlideLeavesNoMovie) {
  for (const char* fixture : {"single", "divided"}) {
    SCOPED_TRACE(fixture);
    Root root;
    InstallFixture(root, fixture,
                   [](std::vector<std::string>& lines) { SetKey(lines, "SILENTMODE", "0"); });
    CreateProgress(1);
    int highestSlide = 0;
    driver::SetProgressObserver([&](const driver::ProgressDialog& d) {
      highestSlide = std::max(highestSlide, static_cast<int>(d.slide));
      if (d.slide == 2 && d.running != 0) driver::PressProgressCancel();
    });
    platform::ui::MessageRecorder recorder;
    platform::ui::SetEchoToStandardError(false);
    const int32_t rc = Convert(root, root / "deck.swf", 0, 0);
    platform::ui::SetEchoToStandardError(true);
    driver::SetProgressObserver(nullptr);
    DestroyProgress();
    driver::ResetProgressForLoad();

    EXPECT_EQ(rc, 1) << root.log();
    EXPECT_EQ(highestSlide, 2);
    std::vector<std::string> shown;
    for (const auto& m : recorder.messages()) shown.push_back(m.text);
    EXPECT_EQ(shown, std::vector<std::string>{"Cancel of conversion"});
    // No movie anywhere: neither the main movie nor a slide movie.
    for (const std::string& name : FilesBelow(root.path())) {
      EXPECT_EQ(name.find(".swf"), npos) << name;
    }
    EXPECT_FALSE(Exists(root / "deck.swf"));
    EXPECT_FALSE(Exists(root / "deck0001.swf"));
    EXPECT_FALSE(Exists(root / "deck0002.swf"));
    // The work files went with it.
    EXPECT_EQ(FilesBelow(root.work()), std::vector<std::string>{});
  }
}

// One slide shown for `slideTime` seconds at 8 frames per second, no click.
int32_t ConvertTimedSlide(const Root& root, const std::string& slideTime) {
  InstallFixture(root, "single", [&](std::vector<std::string>& lines) {
    DropSlide(lines, 2);
    SetKey(lines, "SLIDECOUNT", "1");
    SetKey(lines, "FPS", "8");
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == "SLIDECLICK") lines[i] = "SLIDETIME:" + slideTime;
    }
  });
  return Convert(root, root / "deck.swf", 0, 0);
}

TEST_F(WorkFolder, FrameLimitLineFromFrame16001) {
  // The frames around the slide time come from a first run: 10 s at 8 fps are 80 frames.
  int base = 0;
  {
    Root root;
    ASSERT_EQ(ConvertTimedSlide(root, "10"), 0) << root.log();
    const MovieView view = ReadMovie(root / "deck.swf");
    ASSERT_TRUE(view.error.empty()) << view.error;
    base = static_cast<int>(view.frames.size()) - 80;
    ASSERT_GT(base, 0);
  }
  const std::string line = "The output swf file has over 16000 frames.";
  for (int frames : {16000, 16001}) {
    SCOPED_TRACE(frames);
    Root root;
    // A multiple of 1/8 s is exact in binary: frame rate x time has no rounding.
    char slideTime[32];
    std::snprintf(slideTime, sizeof slideTime, "%.3f", (frames - base) / 8.0);
    ASSERT_EQ(ConvertTimedSlide(root, slideTime), 0) << root.log();
    const MovieView view = ReadMovie(root / "deck.swf");
    ASSERT_TRUE(view.error.empty()) << view.error;
    ASSERT_EQ(static_cast<int>(view.frames.size()), frames);
    EXPECT_EQ(view.movie.header.frameCount, frames);
    EXPECT_EQ(root.log().find(line) != npos, frames > 16000) << root.log();
  }
}

}  // namespace
}  // namespace conversion_test
