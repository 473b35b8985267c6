// Synchronous conversions through the stand-in presentation application.
#include "api/deckdrive.h"
#include "tests/deckdrive/deckdrive_env.h"
#include "tests/platform/ipc_child.h"

namespace {

using namespace deckdrivetest;

using ConversionTest = DeckDriveTest;

const std::vector<std::string> kManagedCalls = {"WindowState 2", "Visible 1", "WindowState 2",
                                                "Run CALLDECKREEL", "Quit"};

// The movie passes Debian's swfparser with one "N.0" label per slide.
int CheckMovie(const std::string& path, int slides) {
  return platform::process::Run({"/usr/bin/python3",
                                 std::string(QOV_SOURCE_DIR) + "/scripts/check_movie.py", path,
                                 "--slides", std::to_string(slides)})
      .exitCode;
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
