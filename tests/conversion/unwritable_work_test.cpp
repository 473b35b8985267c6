// Files a conversion writes that cannot take its bytes: whatever stands at a written name but is
// no regular file (a FIFO) is refused at once with a line, never waited on; a work folder that
// fills up fails the conversion (result 1, the older outputs kept) wherever it fills; a log that
// cannot be written, and a description file that cannot be read or holds nothing, say so on
// standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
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

// Every file below the root outside its work, log and install folders, with its bytes (the root's
// path in them, as a page names its movie, written "@ROOT@"; the time a page was written left out).
std::map<std::string, std::string> OutputFiles(const Root& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
    const std::string name = std::filesystem::relative(entry.path(), root.path()).string();
    if (name.rfind("work", 0) == 0 || name.rfind("logs", 0) == 0 || name.rfind("inputs", 0) == 0 ||
        name.rfind("install", 0) == 0 || !entry.is_regular_file()) {
      continue;
    }
    std::string bytes = ReadAll(entry.path().string());
    ReplaceAll(bytes, root.path(), "@ROOT@");
    // The page's script link carries the time it was written.
    for (size_t at = bytes.find("?date="); at != npos; at = bytes.find("?date=", at + 1)) {
      const size_t end = std::min(bytes.find_first_not_of("0123456789", at + 6), bytes.size());
      if (end > at + 6) bytes.replace(at + 6, end - at - 6, "(time)");
    }
    files[name] = std::move(bytes);
  }
  return files;
}

// The names of two listings that differ (missing, new, other bytes), joined.
std::string Differences(const std::map<std::string, std::string>& want,
                        const std::map<std::string, std::string>& got) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : want) {
    if (!got.count(name) || got.at(name) != bytes) names.push_back(name);
  }
  for (const auto& [name, bytes] : got) {
    if (!want.count(name)) names.push_back(name);
  }
  return Joined(names);
}

// The example deck (pictures through the converter program and the metafile entries, the HTML5
// package) with the install folder of the converter program and the player files.
void InstallPictureDeck(const Root& root) {
  InstallExample(root, QOV_AS3_INSTALL, [](std::vector<std::string>&) {});
}

// Bytes the work folder holds after a conversion that deletes nothing, rounded up to pages.
uintmax_t WorkBytes(const std::string& folder) {
  uintmax_t total = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) total += (entry.file_size() + 4095) / 4096 * 4096;
  }
  return total;
}

// In a child process of its own mount namespace: the work folder becomes a file system of `bytes`
// holding the inputs, and the conversion runs on it. -1 when no such file system can be made.
int ConvertOnSmallWorkFolder(const Root& root, uintmax_t bytes) {
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return 255;
  }
  const std::string options = "size=" + std::to_string(bytes);
  if (::mount("tmpfs", root.work().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    return 255;
  }
  std::filesystem::copy(root / "inputs", root.work(), std::filesystem::copy_options::recursive);
  return ConvertWithPages(root, root / "deck.swf");
}

// A FIFO at each name the conversion writes, without a reader: the open of a write never waits
// on it. A work file refused fails the conversion with its line; the log refused leaves its lines
// and the reason on standard error, and the conversion stands.
TEST(UnwritableWork, FifoAtAWrittenNameIsRefusedWithALine) {
  const struct {
    const char* name;
    bool inLogs;
  } cases[] = {{"logfile.txt", true}, {"filelist.dat", false}, {"sprite.dat", false},
               {"silent.wav", false}, {"0001.END", false},     {"outputstage.dat", false}};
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
    struct stat st {};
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

// The work folder fills up at some point of the conversion, swept from no room beyond the inputs
// to room for every work file at once: each run either succeeds with the outputs of a conversion
// that had room, or fails (result 1, a "cannot write" line) with the older outputs kept. Never a
// success with a picture missing. The example (a PNG through the converter program) and the shape
// deck (every picture route: x-PNG copies, resized twins, metafiles).
TEST(UnwritableWork, FullWorkFolderFailsWhereverItFills) {
  const struct {
    const char* name;
    void (*install)(const Root&);
  } decks[] = {{"example", &InstallPictureDeck}, {"shapes", &InstallShapeDeck}};
  for (const auto& deck : decks) {
    SCOPED_TRACE(deck.name);
    // What the conversion makes with room, the older outputs (another JPEG quality) that a failed
    // run keeps, and the work files that stay at the end (DEBUG keeps them).
    std::map<std::string, std::string> made, older;
    uintmax_t inputs = 0, needed = 0;
    for (const int form : {0, 1, 2}) {  // older, made, kept work files
      Root root;
      deck.install(root);
      if (form == 0) inputs = WorkBytes(root.work());
      if (form == 2) {
        std::string description = ReadAll(root.description());
        ReplaceAll(description, "DEBUG:0\r\n", "DEBUG:1\r\n");
        WriteAll(root.description(), description);
      }
      ASSERT_EQ(stagebuild(root.description().c_str(), (root / "deck.swf").c_str(),
                           form == 0 ? 60 : 80, 100, 0, 1, 0, 0, 0),
                0)
          << root.log();
      if (form == 0) older = OutputFiles(root);
      if (form == 1) made = OutputFiles(root);
      if (form == 2) needed = WorkBytes(root.work()) - inputs;
    }
    ASSERT_FALSE(Differences(made, older).empty());
#ifdef QOV_SANITIZE_BUILD
    constexpr int kSteps = 6;  // the sanitizers' run checks the ends and a few points between
#else
    constexpr int kSteps = 24;
#endif
    std::vector<std::string> ended;  // per free size: "<KiB>:<result>"
    // One run with `room` bytes free beyond the inputs; its result.
    auto runWith = [&](uintmax_t room) {
      room = room / 4096 * 4096;
      SCOPED_TRACE(std::to_string(room / 1024) + " KiB free");
      Root root;
      deck.install(root);
      std::filesystem::rename(root.work(), root / "inputs");
      std::filesystem::create_directory(root.work());
      for (const auto& [name, bytes] : older) {
        std::filesystem::create_directories(std::filesystem::path(root / name).parent_path());
        WriteAll(root / name, bytes);
      }
      const ChildRun run = RunInChild([&] { return ConvertOnSmallWorkFolder(root, inputs + room); },
                                      root.logs() + "stderr.txt", 120);
      if (!run.finished || run.rc == 255) return run.finished ? 255 : -1;
      ended.push_back(std::to_string(room / 1024) + ":" + std::to_string(run.rc));
      const std::string log = root.log();
      if (run.rc == 0) {
        EXPECT_EQ(Differences(made, OutputFiles(root)), "") << log;
      } else {
        EXPECT_EQ(run.rc, 1) << log;
        EXPECT_NE(ErrorLineWith(log, "cannot write "), "") << log;
        EXPECT_EQ(Differences(older, OutputFiles(root)), "") << log;
      }
      return run.rc;
    };
    // The room the conversion needs at its peak: the picture workers' files beside the flow's may
    // take more than what stays at the end.
    uintmax_t top = needed;
    int rc = runWith(top);
    if (rc == 255) GTEST_SKIP() << "no file system of a given size can be made here";
    while (rc == 1 && top < 16 * needed) rc = runWith(top *= 2);
    ASSERT_EQ(rc, 0) << "no room made the conversion succeed";
    for (int step = 0; step < kSteps; ++step) {
      ASSERT_GE(runWith(top * step / kSteps), 0) << "the conversion hung";
    }
    std::cout << deck.name << ", free KiB:result " << Joined(ended) << "\n";
    // No room beyond the inputs fails.
    EXPECT_EQ(ended[ended.size() - kSteps], "0:1");
  }
}

}  // namespace
}  // namespace conversion_test::unwritable_work
