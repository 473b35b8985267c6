// Pictures converted ahead on worker threads: the same files as the slide flow alone makes, byte
// for byte, and the hand-over rules (a result appears only when the flow reaches its line; a
// changed source or a different request is converted again by the flow).
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/slides/picturesahead.h"
#include "tests/conversion/conversion_util.h"
#include "tests/support/pictures.h"
#include "tests/support/scopedenv.h"

namespace conversion_test {
namespace {

namespace fs = std::filesystem;

// Every file below the root, by name, with its bytes; the clock's readings (log lines, the HTML5
// page's stamp of its player script) left out.
std::map<std::string, std::string> Snapshot(const Root& root) {
  static const std::regex clock("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}|[0-9]{14}");
  std::map<std::string, std::string> files;
  for (const std::string& name : FilesBelow(root.path())) {
    const std::string bytes = ReadAll(root / name);
    const bool timed = name.ends_with("logfile.txt") || name.ends_with(".html5.html");
    files[name] = timed ? std::regex_replace(bytes, clock, "T") : bytes;
  }
  return files;
}

void Clear(const Root& root) {
  for (const auto& entry : fs::directory_iterator(root.path())) fs::remove_all(entry.path());
  fs::create_directory(root.work());
  fs::create_directory(root.logs());
}

// The bundled example: its work folder with the placeholders filled in.
void InstallExample(const Root& root) {
  const std::string example = std::string(QOV_SOURCE_DIR) + "/examples/deck/";
  for (const auto& entry : fs::directory_iterator(example + "work")) {
    fs::copy(entry.path(), root.work() + entry.path().filename().string(),
             fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  }
  std::string text = ReadAll(root.description());
  ReplaceAll(text, "@WORK@", root.work());
  ReplaceAll(text, "@INSTALL@", example + "install/");
  WriteAll(root.description(), text);
}

// Twelve slides with backgrounds larger than the movie: slide 9 repeats slide 3's picture (reused),
// slide 5's picture is missing (that slide goes without), slide 11 names slide 2's again.
void InstallBackgroundDeck(const Root& root) {
  std::vector<std::string> lines = {"LANGUAGE:1",
                                    "SILENTMODE:1",
                                    "LOGFILE:1",
                                    "LOGDIR:" + root.logs(),
                                    "TEMPDIR:" + root.work(),
                                    "FPS:12",
                                    "SIZESCALE:10000",
                                    "SIZEWIDTH:64",
                                    "SIZEHEIGHT:48",
                                    "HQJPEG:0",
                                    "TITLE:bench",
                                    "SLIDECOUNT:12",
                                    "DEBUG:0",
                                    "DIVISION:0"};
  for (int n = 1; n <= 12; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "bg%08d.jpg", n == 11 ? 2 : n);
    if (n != 5 && n != 11) {
      ASSERT_TRUE(WriteJpeg(root.work() + name, 96, 72, n * 20, 255 - n * 9, 40));
    }
    lines.insert(lines.end(), {"SLIDENUM:" + std::to_string(n), "SLIDETIME:1",
                               "BACKGROUND:" + root.work() + name, "SLIDEEND"});
  }
  fs::copy_file(root.work() + "bg00000003.jpg", root.work() + "bg00000009.jpg",
                fs::copy_options::overwrite_existing);
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  WriteAll(root.description(), text);
}

struct Deck {
  const char* name;
  void (*install)(const Root&);
  int32_t hostPages;
};

TEST(Workers, OutputsAreTheSameWithAndWithoutWorkers) {
  ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded()) << "libpicconv.so beside the engine";
  const Deck decks[] = {
      {"example", &InstallExample, 1},
      {"backgrounds", &InstallBackgroundDeck, 0},
      {"text", [](const Root& root) { InstallFixture(root, "text"); }, 0},
      {"shapes", &InstallShapeDeck, 0},
  };
  for (const Deck& deck : decks) {
    SCOPED_TRACE(deck.name);
    Root root;
    std::map<std::string, std::string> outputs[2];
    for (int on = 0; on < 2; ++on) {
      Clear(root);
      deck.install(root);
      testsupport::ScopedEnv workers("QOV_PICTURE_WORKERS", on ? "4" : "0");
      const std::string movie = root / "deck.swf";
      ASSERT_EQ(stagebuild(root.description().c_str(), movie.c_str(), 80, 100, 1, deck.hostPages, 0,
                           0, 0),
                0)
          << root.log();
      outputs[on] = Snapshot(root);
    }
    ASSERT_TRUE(outputs[0].count("deck.swf"));
    std::set<std::string> names[2];
    for (int on = 0; on < 2; ++on) {
      for (const auto& [name, bytes] : outputs[on]) names[on].insert(name);
    }
    EXPECT_EQ(names[0], names[1]);
    for (const auto& [name, bytes] : outputs[0]) {
      EXPECT_TRUE(outputs[1].count(name) && outputs[1][name] == bytes) << name;
    }
  }
}

// ---- The hand-over, with a converter that copies the source and notes its thread ----

std::atomic<int> gCalls{0};
std::atomic<int> gOnOtherThreads{0};
std::thread::id gFlowThread;

driver::PictureOutcome CopyConverter(const driver::PictureRequest& r,
                                     const std::vector<std::string>& targets) {
  ++gCalls;
  if (std::this_thread::get_id() != gFlowThread) ++gOnOtherThreads;
  driver::PictureOutcome outcome;
  if (!Exists(r.sources[0])) return outcome;
  WriteAll(targets[0], ReadAll(r.sources[0]) + "/" + std::to_string(r.numbers[0]));
  outcome.rc = 0;
  return outcome;
}

driver::PictureRequest CopyRequest(const std::string& path, int32_t width) {
  driver::PictureRequest r;
  r.run = &CopyConverter;
  r.sources = {path};
  r.targets = {path + ".out"};
  r.numbers = {width};
  return r;
}

class Ahead : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls = 0;
    gOnOtherThreads = 0;
    gFlowThread = std::this_thread::get_id();
    for (int n = 1; n <= 6; ++n) WriteAll(Source(n), "picture " + std::to_string(n));
    std::string text;
    for (int n = 1; n <= 6; ++n) text += "PIC:" + Source(n) + "\r\n";
    WriteAll(root_ / "lines.txt", text);
  }
  std::string Source(int n) const { return root_ / ("p" + std::to_string(n)); }
  driver::PictureRequest Request(int n, int32_t width = 10) const {
    return CopyRequest(Source(n), width);
  }
  // Each line's conversion; with a span its work begins that many lines earlier.
  void Start(driver::PicturesAhead& ahead, uint64_t span = 0, uint64_t flowLine = 0) {
    ahead.Start(
        root_ / "lines.txt", 3,
        [span](std::string_view line) {
          std::string path(line.substr(4));
          while (!path.empty() && (path.back() == '\r' || path.back() == '\n')) path.pop_back();
          return std::optional<driver::ForeseenPicture>({CopyRequest(path, 10), span});
        },
        flowLine);
  }
  Root root_;
};

TEST_F(Ahead, ResultsAppearOnlyWhenTheFlowTakesThem) {
  driver::PicturesAhead ahead;
  Start(ahead);
  ASSERT_TRUE(ahead.Running());
  WriteAll(Source(3), "changed picture 3");  // after the workers may have read it
  // Every line's result made ahead (the worker's own names) before the flow asks.
  for (size_t made = 0; made < 6;) {
    made = 0;
    for (const std::string& name : FilesBelow(root_.path())) made += name.find("~ahead") != npos;
    std::this_thread::yield();
  }
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(Exists(Source(n) + ".out"));
    // Line 2 asks with another width, line 4 is skipped by the flow.
    if (n == 4) continue;
    EXPECT_EQ(ahead.Convert(Request(n, n == 2 ? 20 : 10), static_cast<uint64_t>(n)).rc, 0);
    const std::string expected =
        (n == 3 ? std::string("changed picture 3") : "picture " + std::to_string(n)) +
        (n == 2 ? "/20" : "/10");
    EXPECT_EQ(ReadAll(Source(n) + ".out"), expected);
  }
  ahead.Stop();
  EXPECT_FALSE(Exists(Source(4) + ".out"));
  EXPECT_GT(gOnOtherThreads.load(), 0);
  // Nothing of the workers is left: only the sources and the results the flow took.
  std::vector<std::string> expected = {"lines.txt"};
  for (int n = 1; n <= 6; ++n) {
    expected.push_back("p" + std::to_string(n));
    if (n != 4) expected.push_back("p" + std::to_string(n) + ".out");
  }
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> files;
  for (const std::string& name : FilesBelow(root_.path())) {
    if (name.rfind("work/", 0) != 0 && name.rfind("logs/", 0) != 0) files.push_back(name);
  }
  EXPECT_EQ(files, expected);
}

TEST_F(Ahead, StoppedWorkersLeaveNothing) {
  driver::PicturesAhead ahead;
  Start(ahead);
  EXPECT_EQ(ahead.Convert(Request(1), 1).rc, 0);
  ahead.Stop();
  EXPECT_FALSE(ahead.Running());
  for (int n = 2; n <= 6; ++n) EXPECT_FALSE(Exists(Source(n) + ".out")) << n;
  for (const std::string& name : FilesBelow(root_.path())) {
    EXPECT_EQ(name.find("~"), npos) << name;
  }
  // Stopped: the flow converts on its own thread.
  const int before = gOnOtherThreads;
  EXPECT_EQ(ahead.Convert(Request(2), 2).rc, 0);
  EXPECT_EQ(gOnOtherThreads.load(), before);
  EXPECT_EQ(ReadAll(Source(2) + ".out"), "picture 2/10");
}

// A conversion whose work begins before its line is held from that line; one whose work would
// begin at or before the flow's line when read is never made (the flow has begun it itself).
TEST_F(Ahead, WorkBeginningEarlierIsHeldFromItsFirstLine) {
  driver::PicturesAhead ahead;
  Start(ahead, 1, 2);  // the flow stands at line 2: line 3's work began there
  EXPECT_FALSE(ahead.Holds(2));
  EXPECT_TRUE(ahead.Holds(3));
  EXPECT_TRUE(ahead.Holds(5));
  EXPECT_FALSE(ahead.Take(Request(3), 3).has_value());
  std::optional<driver::TakenPicture> taken = ahead.Take(Request(5), 5);
  // Taken unless no worker had reached it; either way nothing is in place before it is placed.
  EXPECT_FALSE(Exists(Source(5) + ".out"));
  if (taken) {
    EXPECT_EQ(taken->outcome.rc, 0);
    EXPECT_TRUE(driver::PlacePicture(*taken, Request(5), 0));
    EXPECT_EQ(ReadAll(Source(5) + ".out"), "picture 5/10");
  }
  ahead.Stop();
  for (const std::string& name : FilesBelow(root_.path())) {
    EXPECT_EQ(name.find("~"), npos) << name;
  }
}

}  // namespace
}  // namespace conversion_test
