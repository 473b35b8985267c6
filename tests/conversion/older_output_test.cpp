// A conversion that does not finish leaves the outputs of an earlier good one as they were: the
// movie, a divided output's slide movies, the HTML5 package and the host pages, byte for byte,
// with nothing new beside them. A movie whose frames would pass the header's 16-bit count is such
// a failure, found as soon as the count passes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/support/swfdecode.h"

namespace conversion_test {
namespace {

class OlderOutput : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SettingsGuard::SetUp();
    ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded()) << "libpicconv.so beside the engine";
    driver::ResetProgressForLoad();
  }
};

// Every file and folder of the root outside its work and log folders, a file with its bytes.
std::map<std::string, std::string> Outputs(const Root& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
    const std::string name = std::filesystem::relative(entry.path(), root.path()).string();
    if (name.rfind("work", 0) == 0 || name.rfind("logs", 0) == 0) continue;
    entries[name] = entry.is_directory() ? "(folder)" : ReadAll(entry.path().string());
  }
  return entries;
}

// The names whose entries differ between two listings: missing, new, or with other bytes.
std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : before) {
    const auto now = after.find(name);
    if (now == after.end() || now->second != bytes) names.push_back(name);
  }
  for (const auto& [name, bytes] : after) {
    if (!before.count(name)) names.push_back(name);
  }
  return names;
}

// The two-slide fixture with the division, the HTML5 package and a frame rate of 8 (so that
// SLIDETIME adds whole frames).
void InstallDeck(const Root& root, uint32_t division, const LineEdit& edit = {}) {
  InstallFixture(root, "divided", [&](std::vector<std::string>& lines) {
    SetKey(lines, "FPS", "8");
    SetKey(lines, "INSTALLDIR", std::string(QOV_SOURCE_DIR) + "/tests/fixtures/entry/install/");
    SetKey(lines, "HTML5", "1");
    SetKey(lines, "DIVISION", std::to_string(division));
    if (edit) edit(lines);
  });
}

int32_t ConvertWithPages(const Root& root, const std::string& output) {
  return stagebuild(root.description().c_str(), output.c_str(), 80, 100, 0, 1, 0, 0, 0);
}

TEST_F(OlderOutput, FailedConversionLeavesTheOlderOutputs) {
  const struct {
    const char* what;
    LineEdit edit;
  } failures[] = {
      {"no SIZEHEIGHT",
       [](std::vector<std::string>& lines) {
         std::erase_if(lines, [](const std::string& l) { return l.rfind("SIZEHEIGHT:", 0) == 0; });
       }},
      // The first slide is finished (its slide movie too) before the second one fails.
      {"second slide past the frame count",
       [](std::vector<std::string>& lines) { AddSlideLine(lines, 2, "SLIDETIME:9000"); }},
  };
  for (uint32_t division : {0u, 1u, 2u}) {
    for (const auto& failure : failures) {
      SCOPED_TRACE(std::string(failure.what) + ", DIVISION " + std::to_string(division));
      Root root;
      const std::string output = root / "deck.swf";
      InstallDeck(root, division);
      ASSERT_EQ(ConvertWithPages(root, output), 0) << root.log();
      const std::map<std::string, std::string> good = Outputs(root);
      ASSERT_TRUE(good.count("deck.html") && good.count("deck.js") &&
                  good.count("deck.html5.html"));
      ASSERT_TRUE(good.count("deck.html5.files/0001.xml"));
      ASSERT_TRUE(good.count(division == 2 ? "deck/1.swf" : "deck.swf"));
      if (division == 1) {
        ASSERT_TRUE(good.count("deck0001.swf"));
      }

      std::filesystem::remove(root.logs() + "logfile.txt");
      InstallDeck(root, division, failure.edit);
      EXPECT_EQ(ConvertWithPages(root, output), 1);
      EXPECT_NE(root.log().find("ERRORINFO:"), npos);
      // Every older file keeps its bytes, and no file is left beside them.
      EXPECT_EQ(Changed(good, Outputs(root)), std::vector<std::string>{});
    }
  }
}

// The movie's frames are SLIDETIME x 8 plus those of the rest of the show; the header counts
// 65535 at most.
TEST_F(OlderOutput, MoviePastTheFrameCountFailsAndKeepsTheOlderMovie) {
  Root root;
  const std::string output = root / "deck.swf";
  InstallDeck(root, 0,
              [](std::vector<std::string>& lines) { AddSlideLine(lines, 1, "SLIDETIME:1000"); });
  ASSERT_EQ(Convert(root, output, 0, 0), 0) << root.log();
  const auto first = swftest::ParseMovieFile(output);
  ASSERT_TRUE(first.ok()) << first.error;
  const int others = first.value.header.frameCount - 8000;
  ASSERT_GT(others, 0);

  const struct {
    int frames;
    int32_t result;
  } cases[] = {{65535, 0}, {65536, 1}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.frames);
    const std::string before = ReadAll(output);
    std::filesystem::remove(root.logs() + "logfile.txt");
    const double slideTime = (t.frames - others) / 8.0;
    InstallDeck(root, 0, [&](std::vector<std::string>& lines) {
      AddSlideLine(lines, 1, "SLIDETIME:" + std::to_string(slideTime));
    });
    EXPECT_EQ(Convert(root, output, 0, 0), t.result) << root.log();
    if (t.result == 0) {
      // Past 16000 frames is a warning only.
      EXPECT_NE(root.log().find("The output swf file has over 16000 frames."), npos);
      const auto movie = swftest::ParseMovieFile(output);
      ASSERT_TRUE(movie.ok()) << movie.error;
      EXPECT_EQ(movie.value.header.frameCount, t.frames);
    } else {
      EXPECT_EQ(ReadAll(output), before);
      EXPECT_NE(root.log().find("ERRORINFO:"), npos) << root.log();
    }
  }
}

}  // namespace
}  // namespace conversion_test
