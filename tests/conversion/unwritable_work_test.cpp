// Files a conversion writes that cannot take its bytes: whatever stands at a written name but is
// no regular file (a FIFO) is refused at once with a line, never waited on; a work folder that
// fills up fails the conversion (result 1, the older outputs kept) wherever it fills; a log that
// cannot be written, and a description file that cannot be read or holds nothing, say so on
// standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "engine/stagebuild.h"
#include "tests/conversion/conversion_util.h"

namespace conversion_test::unwritable_work {
namespace {

struct ChildRun {
  bool finished = false;  // false: still running after the time-out (then killed)
  int rc = -1;            // the conversion's result
};

// Runs work in a child process, its standard error into stderrPath; a child still running after
// timeoutSeconds is killed, so a hang fails the test instead of holding it.
ChildRun RunInChild(const std::function<int()>& work, const std::string& stderrPath,
                    int timeoutSeconds) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int err = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (err >= 0) ::dup2(err, 2);
    ::_exit(work() & 0xFF);
  }
  ChildRun run;
  if (child < 0) return run;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  run.finished = WIFEXITED(status);
  run.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The two-slide text deck (its texts are built from work files: glyph tables, sprite bodies,
// slide-end streams) with the HTML5 package (its silence) and the host pages.
void InstallTextDeck(const Root& root) {
  InstallFixture(root, "text", [](std::vector<std::string>& lines) {
    SetKey(lines, "INSTALLDIR", std::string(QOV_SOURCE_DIR) + "/tests/fixtures/entry/install/");
    SetKey(lines, "HTML5", "1");
  });
}

int32_t ConvertWithPages(const Root& root, const std::string& output) {
  return stagebuild(root.description().c_str(), output.c_str(), 80, 100, 0, 1, 0, 0, 0);
}

// A FIFO at each name the conversion writes, without a reader: the open of a write never waits
// on it. A work file refused fails the conversion with its line; the log refused leaves its lines
// and the reason on standard error, and the conversion stands.
TEST(UnwritableWork, FifoAtAWrittenNameIsRefusedWithALine) {
  const struct {
    const char* name;
    bool inLogs;
  } cases[] = {{"logfile.txt", true}, {"filelist.dat", false}, {"sprite.dat", false},
               {"silent.wav", false},  {"0001.END", false},     {"outputstage.dat", false}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    Root root;
    InstallTextDeck(root);
    const std::string fifo = (t.inLogs ? root.logs() : root.work()) + t.name;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string errors = root / "stderr.txt";
    const ChildRun run =
        RunInChild([&] { return ConvertWithPages(root, root / "deck.swf"); }, errors, 20);
    if (!run.finished) {
      ADD_FAILURE() << "the conversion hung on the FIFO";
      continue;
    }
    struct stat st{};
    EXPECT_TRUE(::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    const std::string refusal = "ERRORINFO:cannot write " + fifo;
    if (t.inLogs) {
      EXPECT_EQ(run.rc, 0);
      const std::string shown = ReadAll(errors);
      EXPECT_NE(shown.find(refusal), npos) << shown;
      EXPECT_NE(shown.find("outputfile:"), npos) << shown;  // the log's lines
      EXPECT_TRUE(Exists(root / "deck.swf"));
    } else {
      EXPECT_EQ(run.rc, 1) << root.log();
      EXPECT_NE(root.log().find(refusal), npos) << root.log();
      EXPECT_FALSE(Exists(root / "deck.swf"));
    }
  }
}

// A log folder that takes no more bytes (the log past the file size limit): the log's lines and
// the reason go to standard error; the log is no output, so the conversion stands.
TEST(UnwritableWork, FullLogFolderSaysSoOnStandardError) {
  Root root;
  InstallTextDeck(root);
  constexpr off_t kLimit = off_t{4} << 20;
  const std::string log = root.logs() + "logfile.txt";
  WriteAll(log, "");
  std::filesystem::resize_file(log, kLimit);
  const std::string errors = root / "stderr.txt";
  const ChildRun run = RunInChild(
      [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(kLimit), static_cast<rlim_t>(kLimit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return ConvertWithPages(root, root / "deck.swf");
      },
      errors, 60);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.rc, 0);
  const std::string shown = ReadAll(errors);
  EXPECT_NE(shown.find("ERRORINFO:cannot write " + log), npos) << shown;
  EXPECT_NE(shown.find("outputfile:"), npos) << shown;
  EXPECT_EQ(std::filesystem::file_size(log), static_cast<uintmax_t>(kLimit));
}

// A description file that holds no line with a key, or that is no file to read: result 1, and the
// reason on standard error (there is no log: its keys are in the file).
TEST(UnwritableWork, DescriptionWithoutKeysOrUnreadableSaysWhy) {
  const struct {
    const char* what;
    const char* bytes;  // nullptr: planted instead
    const char* shown;  // on standard error
  } cases[] = {{"empty", "", "ERRORINFO:no TEMPDIR in the description file"},
               {"line ends only", "\r\r\r\n\r", "ERRORINFO:no TEMPDIR in the description file"},
               {"FIFO", nullptr, "convert.txt"},
               {"folder", nullptr, "convert.txt"},
               {"/dev/zero", nullptr, "convert.txt"}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    Root root;
    const std::string description = root.description();
    const std::string what = t.what;
    if (t.bytes != nullptr) {
      WriteAll(description, t.bytes);
    } else if (what == "FIFO") {
      ASSERT_EQ(::mkfifo(description.c_str(), 0600), 0);
    } else if (what == "folder") {
      std::filesystem::create_directory(description);
    } else {
      std::filesystem::create_symlink("/dev/zero", description);
    }
    const std::string errors = root / "stderr.txt";
    const ChildRun run = RunInChild([&] { return root.Run(root / "deck.swf"); }, errors, 20);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.rc, 1);
    const std::string shown = ReadAll(errors);
    EXPECT_NE(shown.find(t.shown), npos) << shown;
  }
}

}  // namespace
}  // namespace conversion_test::unwritable_work
