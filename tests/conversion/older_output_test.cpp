// A conversion that does not finish leaves the outputs of an earlier good one as they were: the
// movie, a divided output's slide movies, the HTML5 package and the host pages, byte for byte,
// with nothing new beside them. A movie whose frames would pass the header's 16-bit count is such
// a failure, found as soon as the count passes it; so is a work file that cannot be written. A
// conversion killed on the way leaves its stage, which the next one to the same output (or
// deltemp) removes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/driver/progress.h"
#include "engine/stagebuild.h"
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

// Every file, folder and symlink of the root outside its work and log folders, a file with its
// bytes, a symlink with its target (never entered).
std::map<std::string, std::string> Outputs(const Root& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
    const std::string name = std::filesystem::relative(entry.path(), root.path()).string();
    if (name.rfind("work", 0) == 0 || name.rfind("logs", 0) == 0) continue;
    entries[name] = entry.is_symlink()     ? "(link to " + read_symlink(entry.path()).string() + ")"
                    : entry.is_directory() ? "(folder)"
                                           : ReadAll(entry.path().string());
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

// A shorter deck over a longer one: the HTML5 package holds the shorter deck's pages only.
TEST_F(OlderOutput, Html5PackageIsReplacedWhole) {
  Root root;
  const std::string output = root / "deck.swf";
  InstallDeck(root, 0);
  ASSERT_EQ(ConvertWithPages(root, output), 0) << root.log();
  ASSERT_TRUE(Exists(root / "deck.html5.files/0002.xml"));
  InstallDeck(root, 0, [](std::vector<std::string>& lines) {
    DropSlide(lines, 2);
    SetKey(lines, "SLIDECOUNT", "1");
  });
  ASSERT_EQ(ConvertWithPages(root, output), 0) << root.log();
  EXPECT_TRUE(Exists(root / "deck.html5.files/0001.xml"));
  EXPECT_FALSE(Exists(root / "deck.html5.files/0002.xml"));
  // Nothing set aside is left.
  for (const auto& entry : std::filesystem::directory_iterator(root.path())) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
}

// Makes a folder refuse new files while it lives, also for root (through the immutable flag where
// the file system has one). refused() tells whether creating a file there really fails.
class RefusingFolder {
 public:
  explicit RefusingFolder(std::string folder) : folder_(std::move(folder)) {
    ::chmod(folder_.c_str(), 0555);
    SetImmutable(true);
    const std::string probe = folder_ + "probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    refused_ = fd < 0;
    if (fd >= 0) {
      ::close(fd);
      ::unlink(probe.c_str());
    }
  }
  ~RefusingFolder() {
    SetImmutable(false);
    ::chmod(folder_.c_str(), 0755);
  }
  bool refused() const { return refused_; }

 private:
  void SetImmutable(bool on) {
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
  }
  std::string folder_;
  bool refused_ = false;
};

// The text deck (its texts are built from work files: glyph tables, sprite bodies) with the
// HTML5 package.
void InstallTextDeck(const Root& root) {
  InstallFixture(root, "text", [](std::vector<std::string>& lines) {
    SetKey(lines, "INSTALLDIR", std::string(QOV_SOURCE_DIR) + "/tests/fixtures/entry/install/");
    SetKey(lines, "HTML5", "1");
  });
}

// Work files that cannot be written: the movie would lack what they hold.
TEST_F(OlderOutput, WorkFileWriteFailureFailsAndKeepsTheOlderOutputs) {
  const struct {
    const char* what;
    bool readOnly;        // the work folder takes no new file
    const char* planted;  // a work file planted as a symlink to a file outside
  } cases[] = {{"sprite.dat planted as a symlink", false, "sprite.dat"},
               {"read-only work folder", true, nullptr}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    Root root;
    const std::string output = root / "deck.swf";
    InstallTextDeck(root);
    ASSERT_EQ(ConvertWithPages(root, output), 0) << root.log();
    const std::map<std::string, std::string> good = Outputs(root);
    ASSERT_TRUE(good.count("deck.swf") && good.count("deck.html5.files/0001.xml"));

    std::filesystem::remove(root.logs() + "logfile.txt");
    InstallTextDeck(root);
    // Outside the work folder, named so that Outputs() leaves it out.
    const std::string target = root / "work-outside.dat";
    WriteAll(target, "user data\n");
    if (t.planted != nullptr) std::filesystem::create_symlink(target, root.work() + t.planted);
    int32_t rc = 0;
    {
      std::optional<RefusingFolder> refusing;
      if (t.readOnly) {
        refusing.emplace(root.work());
        if (!refusing->refused()) GTEST_SKIP() << "the work folder cannot be made read-only here";
      }
      rc = ConvertWithPages(root, output);
    }
    EXPECT_EQ(rc, 1) << root.log();
    EXPECT_NE(ErrorLineWith(root.log(), "cannot write " + root.work()), "") << root.log();
    EXPECT_EQ(Changed(good, Outputs(root)), std::vector<std::string>{});
    EXPECT_EQ(ReadAll(target), "user data\n");
  }
}

// Names of the stage folders beside the output.
std::vector<std::string> StagesIn(const Root& root) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(root.path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".deck.swf.", 0) == 0) out.push_back(name);
  }
  return out;
}

bool Killed(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

// A child process converts the deck (silent mode off, so progress is reported) into `output` and
// is killed once slide 2 has started.
void ConvertKilledAtSlide2(const Root& root, const std::string& output) {
  InstallDeck(root, 0, [](std::vector<std::string>& lines) { SetKey(lines, "SILENTMODE", "0"); });
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CreateProgress(1);
    driver::SetProgressObserver([](const driver::ProgressDialog& d) {
      if (d.slide == 2) ::raise(SIGKILL);
    });
    ConvertWithPages(root, output);
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(Killed(status)) << status;
}

TEST_F(OlderOutput, StageOfAKilledConversionIsRemovedByTheNextOneAndByDeltemp) {
  for (const bool byDeltemp : {false, true}) {
    SCOPED_TRACE(byDeltemp ? "deltemp" : "next conversion");
    Root root;
    const std::string output = root / "deck.swf";
    InstallDeck(root, 0);
    ASSERT_EQ(ConvertWithPages(root, output), 0) << root.log();
    const std::map<std::string, std::string> good = Outputs(root);
    ASSERT_EQ(StagesIn(root), std::vector<std::string>{});

    ASSERT_NO_FATAL_FAILURE(ConvertKilledAtSlide2(root, output));
    // What the kill left: its stage, and the older outputs as they were.
    ASSERT_EQ(StagesIn(root).size(), 1u);
    std::map<std::string, std::string> now = Outputs(root);
    std::erase_if(now, [](const auto& e) { return e.first.rfind(".deck.swf.", 0) == 0; });
    EXPECT_EQ(Changed(good, now), std::vector<std::string>{});

    if (byDeltemp) {
      deltemp(root.description().c_str());
      EXPECT_EQ(Changed(good, Outputs(root)), std::vector<std::string>{});
    } else {
      InstallDeck(root, 0);
      EXPECT_EQ(ConvertWithPages(root, output), 0) << root.log();
      EXPECT_TRUE(swftest::ParseMovieFile(output).ok());
    }
    EXPECT_EQ(StagesIn(root), std::vector<std::string>{});
  }
}

// The outputs as a listing that another run of the same conversion gives again: the pages' date
// queries (the movie's time) left out.
std::map<std::string, std::string> Comparable(const Root& root) {
  std::map<std::string, std::string> entries = Outputs(root);
  for (auto& [name, bytes] : entries) {
    for (size_t at = bytes.find("?date="); at != npos; at = bytes.find("?date=", at)) {
      bytes.erase(at, 6 + 14);
    }
  }
  return entries;
}

// Puts the outputs of a listing back in place of whatever stands beside the work folder.
void RestoreOutputs(const Root& root, const std::map<std::string, std::string>& entries) {
  for (const auto& entry : std::filesystem::directory_iterator(root.path())) {
    const std::string name = entry.path().filename().string();
    if (name != "work" && name != "logs") std::filesystem::remove_all(entry.path());
  }
  for (const auto& [name, bytes] : entries) {
    if (bytes == "(folder)") {
      std::filesystem::create_directories(root / name);
    } else {
      WriteAll(root / name, bytes);
    }
  }
}

// The older deck has two slides, the newer one: they differ in files and in bytes.
void InstallNewerDeck(const Root& root, uint32_t division) {
  InstallDeck(root, division, [](std::vector<std::string>& lines) {
    DropSlide(lines, 2);
    SetKey(lines, "SLIDECOUNT", "1");
  });
}

// Converts in a child with the commit hook set; the child's wait status (and its process id).
int ConvertInChild(const Root& root, const std::string& output, const std::string& signalAt,
                   pid_t* id = nullptr) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (!signalAt.empty()) ::setenv("QOV_TEST_COMMIT_SIGNAL", signalAt.c_str(), 1);
    ::_exit(ConvertWithPages(root, output));
  }
  if (id != nullptr) *id = child;
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

// deltemp in a child with the commit hook set; the child's wait status.
int DeltempInChild(const Root& root, const std::string& signalAt) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("QOV_TEST_COMMIT_SIGNAL", signalAt.c_str(), 1);
    deltemp(root.description().c_str());
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

// A conversion killed at each change its commit makes in the output folder (the stage marked
// committed, the older package set aside, the new one moved in, each movie and page, the clean-up)
// leaves the older outputs or the newer ones, whole, once deltemp or the next conversion ran;
// so does a deltemp killed while it finishes such a commit. Nothing hidden is left.
TEST_F(OlderOutput, KilledAtEachStepOfTheCommitLeavesTheOlderOrTheNewerOutputs) {
  int points = 0, mixedBeforeRecovery = 0;
  for (uint32_t division : {0u, 2u}) {
    Root root;
    const std::string output = root / "deck.swf";
    InstallDeck(root, division);
    ASSERT_EQ(ConvertWithPages(root, output), 0) << root.log();
    const std::map<std::string, std::string> older = Comparable(root);
    InstallNewerDeck(root, division);
    ASSERT_EQ(ConvertWithPages(root, output), 0) << root.log();
    const std::map<std::string, std::string> newer = Comparable(root);
    ASSERT_NE(older, newer);

    bool committed = false;
    for (int at = 1;; ++at) {
      SCOPED_TRACE("DIVISION " + std::to_string(division) + ", killed at " + std::to_string(at));
      RestoreOutputs(root, older);
      InstallNewerDeck(root, division);
      const int status = ConvertInChild(root, output, std::to_string(at));
      if (!Killed(status)) {
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(Comparable(root), newer);
        EXPECT_GT(at, 4);
        break;
      }
      ++points;
      const std::map<std::string, std::string> left = Comparable(root);
      std::map<std::string, std::string> shown = left;
      std::erase_if(shown, [](const auto& e) { return e.first[0] == '.'; });
      if (shown != older && shown != newer) ++mixedBeforeRecovery;
      // At one point the commit is finished by deltemp, killed first at each of its own points.
      if (at == 4) {
        for (int again = 1; Killed(DeltempInChild(root, std::to_string(again))); ++again) ++points;
      }
      if (at % 2 == 0) {
        deltemp(root.description().c_str());
      } else {
        // The next conversion finishes or drops what the killed one left, then lands whole.
        InstallDeck(root, division);
        ASSERT_EQ(ConvertWithPages(root, output), 0) << root.log();
        EXPECT_EQ(Comparable(root), older);
        continue;
      }
      const std::map<std::string, std::string> after = Comparable(root);
      // Once the stage is marked committed (the first change), only the newer outputs can land.
      if (after == newer) committed = true;
      EXPECT_TRUE(after == (committed ? newer : older))
          << "left: " << ::testing::PrintToString(Changed(older, after));
    }
  }
  std::printf("kill points: %d, mixed until recovered: %d\n", points, mixedBeforeRecovery);
}

// Converts in a child that stops itself just before the commit's change `at`; its process id, and
// its wait status (stopped, or exited when the commit made fewer changes).
pid_t ConvertStoppedAt(const Root& root, const std::string& output, int at, int& status) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("QOV_TEST_COMMIT_SIGNAL", (std::to_string(at) + ",STOP").c_str(), 1);
    ::_exit(ConvertWithPages(root, output));
  }
  ::waitpid(child, &status, WUNTRACED);
  return child;
}

// A second conversion into the same output, started while the first is stopped at a chosen
// change of its commit, waits for that commit to end; then its own outputs land whole.
TEST_F(OlderOutput, CommitsIntoOneOutputWaitForEachOther) {
  Root root;
  const std::string output = root / "deck.swf";
  InstallDeck(root, 0);
  ASSERT_EQ(ConvertWithPages(root, output), 0) << root.log();
  const std::map<std::string, std::string> older = Comparable(root);
  Root other;
  InstallNewerDeck(other, 0);
  ASSERT_EQ(ConvertWithPages(other, output), 0) << other.log();
  const std::map<std::string, std::string> newer = Comparable(root);
  ASSERT_NE(older, newer);

  int races = 0;
  for (int at = 1;; ++at) {
    SCOPED_TRACE("first stopped at " + std::to_string(at));
    RestoreOutputs(root, older);
    InstallDeck(root, 0);
    InstallNewerDeck(other, 0);
    int status = 0;
    const pid_t first = ConvertStoppedAt(root, output, at, status);
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_GT(at, 4);
      break;
    }
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    ++races;
    const pid_t second = ::fork();
    if (second == 0) ::_exit(ConvertWithPages(other, output));
    ::usleep(150000);
    EXPECT_EQ(::waitpid(second, &status, WNOHANG), 0) << "the second did not wait";
    ::kill(first, SIGCONT);
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(::waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Comparable(root), newer)
        << ::testing::PrintToString(Changed(newer, Comparable(root)));
  }
  std::printf("races: %d\n", races);
}

// The log is written from the start: a conversion killed on the way leaves the lines it logged,
// and one that ends by an exception (here: out of memory while its background picture is read)
// logs why.
TEST_F(OlderOutput, ConversionThatDiesLeavesItsLog) {
  {
    SCOPED_TRACE("killed");
    Root root;
    ASSERT_NO_FATAL_FAILURE(ConvertKilledAtSlide2(root, root / "deck.swf"));
    EXPECT_NE(root.log().find("conversion started: " + root.description()), npos) << root.log();
  }
#ifdef QOV_SANITIZE_BUILD
  GTEST_SKIP() << "the address space limit does not hold under the address sanitizer";
#else
  SCOPED_TRACE("out of memory");
  Root root;
  InstallDeck(root, 0);
  // A picture below the size limit, larger than what the process may still take.
  const std::string background = root.work() + "slide00000001.jpg";
  std::filesystem::resize_file(background, uint64_t{200} << 20);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("QOV_PICTURE_WORKERS", "0", 1);
    std::string statm = ReadAll("/proc/self/statm");
    const uint64_t pages = std::stoull(statm);
    const rlimit limit{pages * 4096 + (uint64_t{120} << 20), RLIM_INFINITY};
    ::setrlimit(RLIMIT_AS, &limit);
    ::_exit(ConvertWithPages(root, root / "deck.swf"));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << root.log();
  EXPECT_NE(ErrorLineWith(root.log(), "the conversion stopped"), "") << root.log();
  EXPECT_EQ(StagesIn(root), std::vector<std::string>{});
#endif
}

// ---- Symlinks beside the output, reused process ids, a held output folder ----

// A user's folder and file outside the output folder, where planted symlinks point.
void FillOutside(const Root& outside) {
  std::filesystem::create_directories(outside / "data/sub");
  WriteAll(outside / "data/config.xml", "<config>the user's own</config>\n");
  WriteAll(outside / "data/sub/keep.bin", std::string("\0\1\2 kept", 8));
  WriteAll(outside / "file.dat", "user data\n");
}

// The name with "@" replaced by a process id.
std::string WithProcess(std::string name, pid_t id) {
  ReplaceAll(name, "@", std::to_string(id));
  return name;
}

// Converts in a child process whose id is known before it starts: plant(id) runs first. The
// child's result, -1 when it did not exit.
int32_t ConvertAfter(const Root& root, const std::string& output,
                     const std::function<void(pid_t)>& plant) {
  int go[2];
  if (::pipe(go) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(go[1]);
    char byte = 0;
    if (::read(go[0], &byte, 1) != 1) ::_exit(9);
    ::_exit(ConvertWithPages(root, output));
  }
  ::close(go[0]);
  plant(child);
  const bool started = ::write(go[1], "x", 1) == 1;
  ::close(go[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return started && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A symlink at a name beside the output is never written or emptied through. At an output's name
// (a movie, the control bar, a page, the HTML5 package) the new output replaces the link, as it
// replaces a file; where the slide movies' folder is merged into, and at the hidden names the
// conversion makes for itself (its stage, the stage marked committed, the older package set
// aside), the conversion is refused with a line naming it, the older outputs kept. The outside
// folder keeps every byte.
TEST_F(OlderOutput, SymlinksBesideTheOutputAreNeverFollowed) {
  int planted = 0;
  // The example's outputs; then the slide movies' folder, the control bar and the pages hosting
  // it with the pop-up page.
  for (const auto& [division, bar] : {std::pair{0u, false}, std::pair{2u, true}}) {
    Root root;
    const std::string output = root / "deck.swf";
    const auto install = [&] {
      InstallDeck(root, division, [&](std::vector<std::string>& lines) {
        if (!bar) return;
        SetKey(lines, "NAVI", "1");
        SetKey(lines, "HTMLFIXEDSIZE", "1");
      });
    };
    install();
    ASSERT_EQ(ConvertWithPages(root, output), 0) << root.log();
    const std::map<std::string, std::string> good = Comparable(root);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root.path())) {
      const std::string name = entry.path().filename().string();
      if (name != "work" && name != "logs") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    // The hidden names are made alike for every output: planted once.
    for (const char* hidden :
         {".deck.swf.@.stage", ".deck.swf.@.commit", ".deck.html5.files.@.older"}) {
      if (!bar) names.push_back(hidden);
    }
    std::printf("DIVISION %u, symlinks planted at: %s\n", division, Joined(names).c_str());
    for (const std::string& name : names) {
      SCOPED_TRACE("DIVISION " + std::to_string(division) + ", " + name);
      ++planted;
      RestoreOutputs(root, good);
      Root outside;
      FillOutside(outside);
      const std::map<std::string, std::string> outsideBefore = Outputs(outside);
      const bool folder = name[0] == '.' || std::filesystem::is_directory(root / name);
      std::filesystem::remove(root.logs() + "logfile.txt");
      install();
      std::string link;
      std::map<std::string, std::string> before;
      const int32_t rc = ConvertAfter(root, output, [&](pid_t id) {
        link = root / WithProcess(name, id);
        std::filesystem::remove_all(link);
        std::filesystem::create_symlink(outside / (folder ? "data" : "file.dat"), link);
        before = Comparable(root);
      });
      EXPECT_EQ(Changed(outsideBefore, Outputs(outside)), std::vector<std::string>{});
      const bool replaced = name[0] != '.' && (!folder || name == "deck.html5.files");
      if (replaced) {
        EXPECT_EQ(rc, 0) << root.log();
        EXPECT_FALSE(std::filesystem::is_symlink(link));
        EXPECT_EQ(Changed(good, Comparable(root)), std::vector<std::string>{});
      } else {
        EXPECT_EQ(rc, 1) << root.log();
        EXPECT_NE(ErrorLineWith(root.log(), link), "") << root.log();
        EXPECT_EQ(Changed(before, Comparable(root)), std::vector<std::string>{});
        std::filesystem::remove(link);
      }
    }
  }
  std::printf("symlinks planted through stagebuild: %d\n", planted);
}

// The item listing and its shape pictures (the folder "<movie>.shapes") land with the movie or
// not at all: a symlink in the folder's place is never written through, and refuses the
// conversion with a line naming it, the older listing kept.
TEST_F(OlderOutput, ListingAndShapesFolderLandWithTheMovie) {
  Root root;
  const auto install = [&] {
    InstallDeck(root, 0, [](std::vector<std::string>& lines) {
      SetKey(lines, "ITEMINFO", "1");
      SetKey(lines, "EXTRACONV", "2");
      for (const char* line :
           {"SHAPEEND", "SHAPEZORDER:2", "SHAPEHEIGHT:40", "SHAPEWIDTH:60", "SHAPETOP:20",
            "SHAPELEFT:20", "SHAPETYPE:PICTURE", "SHAPE:@WORK@slide00000002.jpg"}) {
        AddSlideLine(lines, 1, line);
      }
    });
  };
  Root outside;
  FillOutside(outside);
  const std::map<std::string, std::string> outsideBefore = Outputs(outside);
  {
    std::ofstream older(root / "deck.lst", std::ios::binary);
    older << "older listing";
  }
  install();
  const std::string link = root / "deck.shapes";
  std::filesystem::create_symlink(outside / "data", link);
  EXPECT_EQ(ConvertWithPages(root, root / "deck.swf"), 1) << root.log();
  EXPECT_NE(ErrorLineWith(root.log(), link), "") << root.log();
  EXPECT_EQ(Changed(outsideBefore, Outputs(outside)), std::vector<std::string>{});
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadAll(root / "deck.lst"), "older listing");
  EXPECT_FALSE(Exists(root / "deck.swf"));
  // Without the symlink the listing and the picture land.
  std::filesystem::remove(link);
  install();
  EXPECT_EQ(ConvertWithPages(root, root / "deck.swf"), 0) << root.log();
  EXPECT_TRUE(Exists(root / "deck.shapes/S00001.jpg")) << root.log();
  EXPECT_NE(ReadAll(root / "deck.lst"), "older listing");
}

// A process that has ended: its id names no running process (until the system gives it again).
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// deltemp settling what a killed conversion left never follows a symlink: not one planted where
// the killed commit sets the older package aside ("@": its process id; the commit then stays
// unfinished, the older outputs whole, and the next conversion lands over it), nor one at the
// hidden names of a process that has ended ("#").
TEST_F(OlderOutput, DeltempNeverFollowsSymlinksAtHiddenNames) {
  const struct {
    const char* what;
    int killAt;  // the commit's change the conversion is killed at
    std::vector<std::string> names;
  } cases[] = {
      {"the killed commit's aside", 2, {".deck.html5.files.@.older"}},
      {"names of an ended process",
       1,
       {".deck.swf.#.stage", ".deck.swf.#.commit", ".deck.html5.files.#.older"}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    Root root;
    const std::string output = root / "deck.swf";
    InstallDeck(root, 0);
    ASSERT_EQ(ConvertWithPages(root, output), 0) << root.log();
    const std::map<std::string, std::string> older = Comparable(root);
    InstallNewerDeck(root, 0);
    pid_t killed = 0;
    ASSERT_TRUE(Killed(ConvertInChild(root, output, std::to_string(t.killAt), &killed)));
    Root outside;
    FillOutside(outside);
    const std::map<std::string, std::string> outsideBefore = Outputs(outside);
    const pid_t ended = EndedProcess();
    std::vector<std::string> links;
    for (std::string name : t.names) {
      ReplaceAll(name, "#", std::to_string(ended));
      links.push_back(root / WithProcess(name, killed));
      std::filesystem::create_symlink(outside / "data", links.back());
    }
    std::filesystem::remove(root.logs() + "logfile.txt");
    deltemp(root.description().c_str());
    EXPECT_EQ(Changed(outsideBefore, Outputs(outside)), std::vector<std::string>{});
    for (const std::string& link : links) EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
    std::map<std::string, std::string> shown = Comparable(root);
    std::erase_if(shown, [](const auto& e) { return e.first[0] == '.'; });
    EXPECT_EQ(Changed(older, shown), std::vector<std::string>{});

    // The next conversion lands whole; of the hidden names only the planted links are left.
    InstallDeck(root, 0);
    EXPECT_EQ(ConvertWithPages(root, output), 0) << root.log();
    EXPECT_EQ(Changed(outsideBefore, Outputs(outside)), std::vector<std::string>{});
    shown = Comparable(root);
    for (const std::string& link : links) {
      EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
      shown.erase(std::filesystem::relative(link, root.path()).string());
    }
    EXPECT_EQ(Changed(older, shown), std::vector<std::string>{});
  }
}

// Gives the hidden folders a process left beside the output the id of another process.
void GiveHiddenNamesTo(const Root& root, pid_t from, pid_t to) {
  const std::string mark = "." + std::to_string(from) + ".";
  for (const auto& entry : std::filesystem::directory_iterator(root.path())) {
    std::string name = entry.path().filename().string();
    const size_t at = name.rfind(mark);
    if (name[0] != '.' || at == npos) continue;
    name.replace(at, mark.size(), "." + std::to_string(to) + ".");
    std::filesystem::rename(entry.path(), root / name);
  }
}

// A conversion killed at each change of its commit whose process id now belongs to a live program
// of another kind: what it left is told abandoned by its lock alone. The next conversion to the
// output (from another work folder) settles it before its own outputs land whole; deltemp on the
// killed conversion's work folder, that program ended, then lands nothing over them.
TEST_F(OlderOutput, KilledConversionWhoseProcessIdIsReusedIsSettled) {
  Root root;
  const std::string output = root / "deck.swf";
  InstallDeck(root, 0);
  ASSERT_EQ(ConvertWithPages(root, output), 0) << root.log();
  const std::map<std::string, std::string> older = Comparable(root);
  Root later;
  const auto installLater = [&] {
    InstallDeck(later, 0, [](std::vector<std::string>& lines) { SetKey(lines, "FPS", "12"); });
  };
  installLater();
  ASSERT_EQ(ConvertWithPages(later, output), 0) << later.log();
  const std::map<std::string, std::string> newest = Comparable(root);
  ASSERT_NE(newest, older);

  int points = 0;
  for (int at = 1;; ++at) {
    SCOPED_TRACE("killed at " + std::to_string(at));
    RestoreOutputs(root, older);
    InstallNewerDeck(root, 0);
    pid_t killed = 0;
    const int status = ConvertInChild(root, output, std::to_string(at), &killed);
    if (!Killed(status)) {
      EXPECT_GT(at, 4);
      break;
    }
    ++points;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(root.path())) {
      const std::string name = entry.path().filename().string();
      if (name[0] == '.') left.push_back(name.substr(name.rfind('.')));
    }
    const pid_t program = ::fork();
    if (program == 0) {
      ::pause();
      ::_exit(0);
    }
    GiveHiddenNamesTo(root, killed, program);
    installLater();
    EXPECT_EQ(ConvertWithPages(later, output), 0) << later.log();
    const std::map<std::string, std::string> afterNext = Comparable(root);
    EXPECT_EQ(Changed(newest, afterNext), std::vector<std::string>{});
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    deltemp(root.description().c_str());
    const std::map<std::string, std::string> afterDeltemp = Comparable(root);
    EXPECT_EQ(Changed(newest, afterDeltemp), std::vector<std::string>{});
    std::printf("killed at %d, left %s: after the next conversion %s, after deltemp %s\n", at,
                Joined(left).c_str(), afterNext == newest ? "newest whole" : "NOT newest",
                afterDeltemp == newest ? "newest whole" : "NOT newest");
  }
  std::printf("kill points with a reused process id: %d\n", points);
}

// A conversion into an output folder whose lock a stopped conversion holds waits once for it (two
// minutes; here the test setting's half second), then fails with one line, its outputs not landed.
TEST_F(OlderOutput, HeldOutputFolderIsWaitedForOnce) {
  Root root;
  const std::string output = root / "deck.swf";
  InstallDeck(root, 0);
  ASSERT_EQ(ConvertWithPages(root, output), 0) << root.log();
  const std::map<std::string, std::string> older = Comparable(root);
  Root other;
  InstallNewerDeck(other, 0);
  InstallDeck(root, 0);
  int status = 0;
  const pid_t first = ConvertStoppedAt(root, output, 1, status);
  ASSERT_TRUE(WIFSTOPPED(status)) << status;
  const pid_t second = ::fork();
  if (second == 0) {
    ::setenv("QOV_TEST_COMMIT_WAIT_MS", "500", 1);
    ::_exit(ConvertWithPages(other, output));
  }
  ASSERT_EQ(::waitpid(second, &status, 0), second);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  int lockLines = 0;
  for (const std::string& line : SplitCrlf(other.log())) {
    if (line.find("ERRORINFO:cannot lock the output folder") != npos) ++lockLines;
  }
  EXPECT_EQ(lockLines, 1) << other.log();
  ::kill(first, SIGCONT);
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Comparable(root), older);
}

}  // namespace
}  // namespace conversion_test
