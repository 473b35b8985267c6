// Synchronous conversions through the stand-in presentation application.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "api/deckdrive.h"
#include "tests/deckdrive/deckdrive_env.h"
#include "tests/platform/ipc_child.h"
#include "tests/support/swfdecode.h"

namespace {

using namespace deckdrivetest;

using ConversionTest = DeckDriveTest;

const std::vector<std::string> kManagedCalls = {"WindowState 2", "Visible 1", "WindowState 2",
                                                "Run CALLDECKREEL", "Quit"};

// The movie passes Debian's swfparser with one "N.0" label per slide, and the movie check.
int CheckMovie(const std::string& path, int slides) {
  return platform::process::Run({"/usr/bin/python3",
                                 std::string(QOV_SOURCE_DIR) + "/scripts/check_movie.py", path,
                                 "--slides", std::to_string(slides), "--movie-check",
                                 std::string(QOV_BINARY_DIR) + "/moviecheck"})
      .exitCode;
}

// Paths of the files below a folder, relative to it, sorted.
std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (e.is_regular_file()) names.push_back(e.path().lexically_relative(folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The example converted as the demo does it: a fresh copy of its work folder with the paths filled
// in, an install folder of its player files and the built programs, one stagebuild call (JPEG
// quality 80, uncompressed, host pages, no loop) through a pipe host server. The call's result
// line; the log is copied into the output folder.
std::string ConvertThroughPipeHost(const std::string& root, const std::string& out) {
  namespace stdfs = std::filesystem;
  const std::string work = root + "/work/", install = root + "/install/";
  stdfs::create_directories(root + "/run");
  stdfs::permissions(root + "/run", stdfs::perms::owner_all);
  stdfs::create_directories(out);
  stdfs::copy(kDeck + "/work", work, stdfs::copy_options::recursive);
  stdfs::copy(kDeck + "/install", install, stdfs::copy_options::recursive);
  for (const char* program : {"/picconv3", "/clipencoder"}) {
    stdfs::copy_file(std::string(QOV_BINARY_DIR) + program, install + program);
  }
  std::string text = testsupport::ReadAll(work + "convert.txt");
  for (const auto& [key, value] : {std::pair{"@WORK@", work}, std::pair{"@INSTALL@", install}}) {
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
      text.replace(at, std::strlen(key), value);
    }
  }
  testsupport::WriteAll(work + "convert.txt", text);

  const ScopedEnv runtime("XDG_RUNTIME_DIR", root + "/run");
  const std::string pipehost = std::string(QOV_BINARY_DIR) + "/pipehost";
  platform::process::Options options;
  options.stdoutFile = root + "/server.log";
  platform::process::Child server;
  std::vector<std::string> argv = {pipehost, work, "INIT"};
  argv.resize(13, "x");
  if (!platform::process::Start(argv, options, server)) return "server not started";
  for (int i = 0; i < 6000; ++i) {
    if (testsupport::ReadAll(root + "/server.log").find("PipeIN connect start") !=
        std::string::npos) {
      break;
    }
    if (server.Wait(10)) return "server ended: " + testsupport::ReadAll(root + "/server.log");
  }
  options.stdoutFile = root + "/client.log";
  platform::process::Run({pipehost, work, "stagebuild", work + "convert.txt", out + "/deck.swf",
                          "80", "100", "0", "1", "0", "", "", ""},
                         options, 300000);
  const std::string reply = testsupport::ReadAll(work + "EXEOUT.DAT");
  platform::process::Run({pipehost, "SHUTDOWN"}, options, 60000);
  server.Wait(60000);
  stdfs::copy_file(work + "logfile.txt", out + "/logfile.txt");
  return reply.substr(0, reply.find("\r\n"));
}

// The movie's tags, each as its code and body.
std::vector<std::pair<uint16_t, swftest::Bytes>> TagsOf(const std::string& path) {
  const auto movie = swftest::ParseMovieFile(path);
  EXPECT_TRUE(movie.ok()) << path;
  std::vector<std::pair<uint16_t, swftest::Bytes>> tags;
  for (const swftest::Tag& t : movie.value.tags) tags.emplace_back(t.code, t.body);
  return tags;
}

TEST_F(ConversionTest, QovConvertsTheExampleThroughTheEngine) {
  EXPECT_EQ(Qov({"SET", "OUTPUTDIRECTORY", "out"}).first, 0);
  EXPECT_EQ(Qov({"SET", "HTML", "1"}).first, 0);
  Store("Retcode", 2);  // left by an earlier conversion
  EXPECT_EQ(Qov({"CONVERT", kDeck}).first, 0) << testsupport::ReadAll(dir_ / "out/logfile.txt");
  EXPECT_EQ(FakeLog(), kManagedCalls);
  EXPECT_EQ(CheckMovie(dir_ / "out/deck.swf", 4), 0);
  EXPECT_TRUE(testsupport::Exists(dir_ / "out/deck.html"));
  EXPECT_EQ(Stored("Retcode"), "dword:0");
  EXPECT_EQ(Stored("inputfilename"), "sz:" + kDeck);
  EXPECT_EQ(Stored("callback"), "dword:0");
  EXPECT_EQ(Stored("slidenumstr"), "sz:");

  // The pipe host road of the demo gives the same: every file (the slide's sound and the shape
  // picture among them), the same movie, and neither log reports a failed step.
  ASSERT_EQ(ConvertThroughPipeHost(dir_ / "pipe", dir_ / "pipe/out"), "0");
  const std::vector<std::string> files = FilesBelow(dir_ / "out");
  EXPECT_EQ(files, FilesBelow(dir_ / "pipe/out"));
  for (const char* kind : {".wav", ".png"}) {
    EXPECT_NE(std::count_if(files.begin(), files.end(),
                            [kind](const std::string& f) { return f.ends_with(kind); }),
              0)
        << kind;
  }
  EXPECT_TRUE(TagsOf(dir_ / "out/deck.swf") == TagsOf(dir_ / "pipe/out/deck.swf"));
  for (const std::string& log : {dir_ / "out/logfile.txt", dir_ / "pipe/out/logfile.txt"}) {
    const std::string text = testsupport::ReadAll(log);
    EXPECT_FALSE(text.empty()) << log;
    EXPECT_EQ(text.find("ERRORINFO"), std::string::npos) << log << ":\n" << text;
  }
}

// Settings stored through qov that are description keys reach the engine as the add-in hands
// them on: a divided show at 30 frames per second.
TEST_F(ConversionTest, QovSettingsOfTheDescriptionReachTheEngine) {
  EXPECT_EQ(Qov({"SET", "OUTPUTDIRECTORY", "out"}).first, 0);
  EXPECT_EQ(Qov({"SET", "DIVISION", "1"}).first, 0);
  EXPECT_EQ(Qov({"SET", "FPS", "300"}).first, 0);  // tenths
  EXPECT_EQ(Qov({"CONVERT", kDeck}).first, 0) << testsupport::ReadAll(dir_ / "out/logfile.txt");
  for (const char* slide : {"deck0001.swf", "deck0004.swf"}) {
    EXPECT_TRUE(testsupport::Exists(dir_ / ("out/" + std::string(slide)))) << slide;
  }
  const auto movie = swftest::ParseMovieFile(dir_ / "out/deck.swf");
  ASSERT_TRUE(movie.ok());
  EXPECT_EQ(movie.value.header.frameRate, 30 << 8);
}

TEST_F(ConversionTest, RetcodeBecomesTheResult) {
  const std::pair<const char*, int32_t> cases[] = {{"1", 2}, {"2", 2},   {"0", 0},
                                                   {"3", 0}, {"100", 0}, {"none", 2}};
  for (const auto& [retcode, result] : cases) {
    SCOPED_TRACE(retcode);
    Store("Retcode", 0);  // a stale value never passes for this conversion's
    SetEnv("QOV_FAKEAPP_RETCODE", retcode);
    EXPECT_EQ(CONVERTX("deck", "1,3"), result);
  }
  EXPECT_EQ(Stored("slidenumstr"), "sz:1,3");
  EXPECT_EQ(CONVERT("deck"), 2);
  EXPECT_EQ(Stored("slidenumstr"), "sz:");
}

TEST_F(ConversionTest, WindowOptionsAndUnmanagedMode) {
  SetEnv("QOV_FAKEAPP_RETCODE", "0");
  Store("AppMaximized", 1, kOptions15);
  Store("Top", 7, kOptions15);
  EXPECT_EQ(CONVERT("deck"), 0);
  EXPECT_EQ(FakeLog(), kManagedCalls);
  EXPECT_EQ(Stored("AppMaximized", kOptions15), "dword:1");
  EXPECT_EQ(Stored("Top", kOptions15), "dword:7");
  // Only values that exist are written back.
  EXPECT_EQ(Stored("Left", kOptions15), "");

  std::filesystem::remove(dir_ / "fake.log");
  EXPECT_EQ(SETCONVERTFLAG(1), 0);
  Store("AppMaximized", 5, kOptions15);
  EXPECT_EQ(CONVERT("deck"), 0);
  EXPECT_EQ(FakeLog(), std::vector<std::string>{"Run CALLDECKREEL"});
  EXPECT_EQ(Stored("AppMaximized", kOptions15), "dword:5");
}

TEST_F(ConversionTest, NoApplicationGivesOneAndFreesTheLock) {
  Store("AppMaximized", 1, kOptions15);
  Unregister();
  EXPECT_EQ(CONVERT("deck"), 1);
  EXPECT_EQ(Stored("AppMaximized", kOptions15), "dword:1");
  EXPECT_EQ(SETFPS(120), 0);
  // A registered program that cannot be started.
  Register(registry::Root::CurrentUser, dir_ / "missing-program");
  EXPECT_EQ(CONVERT("deck"), 1);
  EXPECT_EQ(SETFPS(120), 0);
  // The machine's registration serves when the user has none.
  Unregister();
  SetEnv("QOV_FAKEAPP_RETCODE", "0");
  Register(registry::Root::LocalMachine, kFake);
  EXPECT_EQ(CONVERT("deck"), 0);
  EXPECT_EQ(FakeLog(), kManagedCalls);
}

TEST_F(ConversionTest, BusyAndBadArguments) {
  EXPECT_EQ(CONVERTX("deck", std::string(1025, '1').c_str()), 1);
  EXPECT_EQ(CONVERT(nullptr), 1);
  EXPECT_EQ(CONVERTX("deck", nullptr), 1);
  EXPECT_EQ(Stored("inputfilename"), "");
  qovtest::Child holder;
  ASSERT_TRUE(holder.Start("ipc_tool", {"hold-mutex", "QOVMUTEX"}));
  ASSERT_EQ(holder.ReadLine(), "locked");
  EXPECT_EQ(CONVERT("deck"), 3);
  EXPECT_EQ(CONVERTX("deck", std::string(1024, '1').c_str()), 3);
  EXPECT_EQ(Stored("inputfilename"), "");
  EXPECT_TRUE(FakeLog().empty());
}

}  // namespace
