// The entry as the add-in calls it: results, the checks before anything is read, the framing of
// long lines, the cancel poll, the end of a conversion and the work folders of the fixtures.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/core/tempfiles.h"
#include "engine/driver/entry.h"
#include "engine/driver/progress.h"
#include "platform/ui.h"
#include "tests/entry/entry_util.h"
#include "tests/support/files.h"
#include "tests/support/swfdecode.h"

namespace driver {
namespace {

using entry_test::Exists;
using entry_test::ReadAll;
using entry_test::Root;
using entry_test::WriteAll;

using entry_test::npos;

// True when this process holds a file descriptor on path.
bool HeldOpen(const std::string& path) {
  const std::string wanted = std::filesystem::weakly_canonical(path).string();
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    char target[4096];
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == wanted) found = true;
  }
  closedir(dir);
  return found;
}

// A finished movie: the independent decoder reads it; its header gives the real length, the stage
// size and the frame count of its ShowFrame tags; it passes the movie check's rules.
void ExpectFinishedMovie(const std::string& moviePath, uint8_t version, int32_t width,
                         int32_t height, uint16_t frames,
                         swftest::MovieRules rules = swftest::MovieRules::kPlayed) {
  const auto movie = swftest::ParseMovieFile(moviePath);
  ASSERT_TRUE(movie.ok()) << movie.error << " " << moviePath;
  const swftest::Header& h = movie.value.header;
  EXPECT_EQ(h.signature, "FWS");
  EXPECT_EQ(h.version, version);
  EXPECT_EQ(h.fileLength, std::filesystem::file_size(moviePath));
  EXPECT_EQ(h.frame.xMin, 0);
  EXPECT_EQ(h.frame.xMax, width * 20);
  EXPECT_EQ(h.frame.yMax, height * 20);
  EXPECT_EQ(h.frameCount, frames);
  EXPECT_EQ(swftest::CheckMovie(movie.value, rules), "");
}

class Stagebuild : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SettingsGuard::SetUp();
    ASSERT_TRUE(PictureDlls().picconv.IsLoaded()) << "libpicconv.so beside the engine";
    ResetProgressForLoad();
  }
  Root root;
};

TEST_F(Stagebuild, MissingDescriptionFileCreatesNothing) {
  const std::string output = root / "out.swf";
  EXPECT_EQ(stagebuild((root / "none.txt").c_str(), output.c_str(), 80, 100, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(stagebuild(nullptr, output.c_str(), 80, 100, 0, 0, 0, 0, 0), 1);
  EXPECT_TRUE(std::filesystem::is_empty(root.work()));
  EXPECT_TRUE(std::filesystem::is_empty(root.logs()));
  EXPECT_FALSE(Exists(output));
}

TEST_F(Stagebuild, PictureConverterLackingEntriesStopsBeforeTheDescriptionIsOpened) {
  root.Describe(root.Header());
  HelperDlls& dlls = PictureDlls();
  platform::dynlib::Library saved = std::move(dlls.picconv);
  ASSERT_TRUE(dlls.picconv.Load("z"));  // a library, but not the picture converter
  const int32_t rc = root.Run(root / "out.swf");
  dlls.picconv = std::move(saved);
  EXPECT_EQ(rc, 1);
  EXPECT_FALSE(Exists(root.work() + kTempListName));  // TEMPDIR was never read
  EXPECT_FALSE(Exists(root / "out.swf"));
  // Only the log line that says why.
  const std::string log = root.log();
  EXPECT_NE(log.find("ERRORINFO:the picture converter libpicconv.so lacks its entries\r\n"), npos);
  EXPECT_EQ(testsupport::CountOf(log, "\r\n"), 1u) << log;
}

// A library that was missing when the engine loaded (a pipe host server keeps it loaded) is looked
// for again at the next conversion.
TEST_F(Stagebuild, PictureConverterMissingAtLoadIsBoundAtTheNextConversion) {
  root.Describe(root.Header());
  HelperDlls& dlls = PictureDlls();
  platform::dynlib::Library saved = std::move(dlls.picconv);
  const int32_t rc = root.Run(root / "out.swf");
  const bool bound = dlls.picconv.IsLoaded();
  dlls.picconv = std::move(saved);
  EXPECT_EQ(rc, 0) << root.log();
  EXPECT_TRUE(bound);
  EXPECT_TRUE(Exists(root / "out.swf"));
  EXPECT_EQ(root.log().find("ERRORINFO"), npos) << root.log();
}

TEST_F(Stagebuild, MissingHeaderKeysEndWithOneAndAnErrorLine) {
  const struct {
    const char* dropped;  // header line left out
    std::vector<std::string> more;
    const char* output;
    const char* line;
  } cases[] = {
      {"TEMPDIR:", {}, "out.swf", "ERRORINFO:no TEMPDIR in the description file"},
      {"SIZEWIDTH:", {}, "out.swf", "ERRORINFO:no SIZEWIDTH in the description file"},
      {"SIZEHEIGHT:", {}, "out.swf", "ERRORINFO:no SIZEHEIGHT in the description file"},
      {"SLIDECOUNT:", {}, "out.swf", "ERRORINFO:no SLIDECOUNT in the description file"},
      {"DIVISION:", {}, "out.swf", "ERRORINFO:no main movie"},
      {nullptr, {}, "out.mov", "ERRORINFO:output path ends in none of swf, avi, xtl"},
      {nullptr, {}, "out.SWF", "ERRORINFO:output path ends in none of swf, avi, xtl"},
      // Checked when the first slide starts: what follows it comes too late.
      {"SIZEWIDTH:",
       {"SLIDENUM:1", "SIZEWIDTH:800"},
       "out.swf",
       "ERRORINFO:no SIZEWIDTH in the description file"},
  };
  for (const auto& t : cases) {
    Root r;
    std::vector<std::string> lines;
    for (const std::string& line : r.Header()) {
      if (t.dropped == nullptr || line.rfind(t.dropped, 0) != 0) lines.push_back(line);
    }
    lines.insert(lines.end(), t.more.begin(), t.more.end());
    r.Describe(lines);
    const std::string output = r / t.output;
    SCOPED_TRACE(t.line);
    EXPECT_EQ(r.Run(output), 1);
    EXPECT_NE(r.log().find(t.line), npos) << r.log();
    EXPECT_FALSE(HeldOpen(output));        // an early exit closes the main movie
    EXPECT_TRUE(Exists(r.description()));  // a failed conversion leaves its work folder
  }
}

// Headers refused before any table or work file is made: a slide count past 16 bits ("-1"
// reads as 4294967295), a text before any work folder is known (its glyph files would land in
// the caller's folder).
TEST_F(Stagebuild, HeadersRefusedBeforeAnyWork) {
  const struct {
    std::vector<std::string> lines;
    const char* line;
  } cases[] = {
      {{"TEMPDIR:@WORK@", "SIZEWIDTH:800", "SIZEHEIGHT:600", "SLIDECOUNT:-1", "DIVISION:0"},
       "ERRORINFO:SLIDECOUNT out of range: -1"},
      {{"SIZEWIDTH:800", "SIZEHEIGHT:600", "SLIDECOUNT:1", "STRINGSTART", "STRINGZORDER:2",
        "CHAR:A", "ASCII:65", "FONTNAME:Arial", "FONTSIZE:24", "CHARHEIGHT:28", "CHARWIDTH:14",
        "CHAREND", "STRINGEND", "TEMPDIR:@WORK@", "DIVISION:0"},
       "ERRORINFO:text before TEMPDIR"},
  };
  const std::filesystem::path caller = std::filesystem::current_path();
  for (const auto& t : cases) {
    SCOPED_TRACE(t.line);
    Root r;
    std::vector<std::string> lines = {"LOGFILE:1", "LOGDIR:" + r.logs()};
    for (std::string line : t.lines) {
      if (line == "TEMPDIR:@WORK@") line = "TEMPDIR:" + r.work();
      lines.push_back(line);
    }
    r.Describe(lines);
    std::filesystem::create_directory(r / "caller");
    std::filesystem::current_path(r / "caller");
    const int32_t rc = r.Run(r / "out.swf");
    std::filesystem::current_path(caller);
    EXPECT_EQ(rc, 1);
    EXPECT_NE(r.log().find(t.line), npos) << r.log();
    EXPECT_TRUE(std::filesystem::is_empty(r / "caller"));
  }
}

TEST_F(Stagebuild, LongLineIsReadInPiecesOf7999Bytes) {
  for (size_t junk : {7999u, 8000u}) {
    Root r;
    WriteAll(r.description(),
             "LOGDIR:" + r.logs() + "\r\n" + std::string(junk, 'x') + "LOGFILE:1\r\n");
    EXPECT_EQ(r.Run(r / "out.swf"), 1) << junk;  // no TEMPDIR
    // After 7999 bytes "LOGFILE:1" is a line of its own; one byte more spoils its key.
    EXPECT_EQ(r.log().find("ERRORINFO:no TEMPDIR") != npos, junk == 7999) << junk;
  }
}

TEST_F(Stagebuild, HeaderOnlyFileGivesAFinishedMovie) {
  const struct {
    const char* flashVersion;
    const char* debug;
    uint8_t version;
    bool workFilesStay;
  } cases[] = {
      {"FLASHVERSION:0", "DEBUG:0", 6, false},
      {"FLASHVERSION:1", "DEBUG:1", 9, true},
  };
  for (const auto& t : cases) {
    Root r;
    std::vector<std::string> lines = r.Header();
    lines.insert(lines.begin(), {t.flashVersion, t.debug});
    r.Describe(lines);
    EXPECT_EQ(r.Run(r / "out.swf"), 0) << r.log();
    ExpectFinishedMovie(r / "out.swf", t.version, 800, 600, 2);
    EXPECT_EQ(Exists(r.description()), t.workFilesStay);
    EXPECT_EQ(Exists(r.work() + kTempListName), t.workFilesStay);
  }
}

TEST_F(Stagebuild, FailedMovieWriteEndsWithOne) {
  // A device that refuses every write, named like the movie: no file to write, refused as such.
  const std::string output = root / "out.swf";
  if (mknod(output.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "device nodes cannot be made here";
  }
  if (FILE* probe = std::fopen(output.c_str(), "wb")) {
    std::fclose(probe);
  } else {
    GTEST_SKIP() << "device nodes cannot be opened here";
  }
  root.Describe(root.Header());
  EXPECT_EQ(root.Run(output), 1);
  EXPECT_NE(root.log().find("ERRORINFO:cannot write " + output), npos) << root.log();
}

TEST_F(Stagebuild, Html5DoesNotCarryOverToTheNextConversion) {
  std::vector<std::string> lines = root.Header();
  lines.push_back("HTML5:1");
  root.Describe(lines);
  ASSERT_EQ(root.Run(root / "first.swf"), 0);
  EXPECT_EQ(Settings().DisplayListEnabled, 1);
  EXPECT_TRUE(std::filesystem::is_directory(root / "first.html5.files"));

  root.Describe(root.Header());
  ASSERT_EQ(root.Run(root / "second.swf"), 0);
  EXPECT_EQ(Settings().DisplayListEnabled, 0);
  EXPECT_EQ(Settings().HTML5, 0);
  EXPECT_FALSE(Exists(root / "second.html5.files"));
  // Only the first conversion's package has XML files.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
    if (entry.path().string().find("first.html5.files") != std::string::npos) continue;
    EXPECT_NE(entry.path().extension(), ".xml") << entry.path();
  }
}

TEST_F(Stagebuild, CancelDeletesTheMovieAndTheWorkFiles) {
  const struct {
    const char* silentMode;
    const char* language;
    std::vector<std::string> messages;
  } cases[] = {
      {"SILENTMODE:0", "LANGUAGE:1", {"Cancel of conversion"}},
      {"SILENTMODE:0",
       "LANGUAGE:0",
       {platform::codepage::Ansi("キャンセルがクリックされたので、処理を中止します")}},
      {"SILENTMODE:0", "LANGUAGE:2", {}},
      {"SILENTMODE:2", "LANGUAGE:1", {}},  // the cancel event: no message
  };
  for (const auto& t : cases) {
    Root r;
    std::vector<std::string> lines = r.Header();
    lines.insert(lines.begin(), t.language);
    lines.push_back(t.silentMode);
    lines.push_back("SLIDENUM:1");  // never read: the poll before it cancels
    r.Describe(lines);
    platform::ui::MessageRecorder recorder;
    platform::ui::SetEchoToStandardError(false);
    EXPECT_EQ(r.Run(r / "out.swf"), 1) << t.silentMode << " " << t.language;
    platform::ui::SetEchoToStandardError(true);
    std::vector<std::string> shown;
    for (const auto& m : recorder.messages()) shown.push_back(m.text);
    EXPECT_EQ(shown, t.messages) << t.silentMode << " " << t.language;
    EXPECT_FALSE(Exists(r / "out.swf"));
    EXPECT_FALSE(Exists(r.description()));  // removed by the clean-up of the description file
    EXPECT_FALSE(Exists(r.work() + kTempListName));
    EXPECT_EQ(r.log().find("ERRORINFO"), npos) << r.log();
  }
}

TEST_F(Stagebuild, CancelKeepsAnOlderMovie) {
  root.Describe(root.Header());
  ASSERT_EQ(root.Run(root / "out.swf"), 0) << root.log();
  const std::string older = ReadAll(root / "out.swf");
  ASSERT_FALSE(older.empty());
  std::vector<std::string> lines = root.Header();
  lines.push_back("SILENTMODE:2");  // the poll after it cancels: no channel
  lines.push_back("SLIDENUM:1");
  root.Describe(lines);
  EXPECT_EQ(root.Run(root / "out.swf"), 1);
  EXPECT_EQ(ReadAll(root / "out.swf"), older);
  // Nothing of the cancelled conversion is left beside it.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(root.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"logs", "out.swf", "work"}));
}

TEST_F(Stagebuild, SilentMode1NeverCancels) {
  std::vector<std::string> lines = root.Header();
  lines.push_back("SILENTMODE:1");
  root.Describe(lines);
  EXPECT_EQ(root.Run(root / "out.swf"), 0);
  EXPECT_TRUE(Exists(root / "out.swf"));
}

TEST_F(Stagebuild, DivisionIntoAFolderDeletesTheMainMovieAtTheEnd) {
  std::vector<std::string> lines = root.Header();
  lines.back() = "DIVISION:2";
  root.Describe(lines);
  EXPECT_EQ(root.Run(root / "out.swf"), 0);
  EXPECT_FALSE(Exists(root / "out.swf"));
}

// ---- Fixtures: hand-written work folders (CP932, CRLF) ----

// Copies a fixture's description file into the root's work folder, pointing its folder keys at
// the root's folders.
void InstallFixture(const Root& r, const std::string& name) {
  const std::string source = std::string(QOV_SOURCE_DIR) + "/tests/fixtures/entry/";
  const std::string text = ReadAll(source + name + "/convert.txt");
  ASSERT_FALSE(text.empty());
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    std::string line = text.substr(at, end - at);
    at = end == npos ? text.size() : end + 2;
    if (line == "TEMPDIR:@") line = "TEMPDIR:" + r.work();
    if (line == "LOGDIR:@") line = "LOGDIR:" + r.logs();
    if (line == "INSTALLDIR:@") line = "INSTALLDIR:" + source + "install/";
    out += line + "\r\n";
  }
  WriteAll(r.description(), out);
}

TEST_F(Stagebuild, SingleMovieFixture) {
  InstallFixture(root, "single");
  ASSERT_EQ(root.Run(root / "deck.swf"), 0) << root.log();
  // No slide lines: the closing frames of its two slides (3 each), "END" and the final frame.
  ExpectFinishedMovie(root / "deck.swf", 6, 720, 540, 8);
  // The CP932 face of ALTFONT, byte for byte.
  EXPECT_EQ(std::string(Settings().DefaultFontName), platform::codepage::Ansi("ＭＳ 明朝"));
  EXPECT_EQ(Settings().SLIDECOUNT, 2);
  EXPECT_EQ(ReadAll(root / "deck.html5.files/media.css"), "/* media */\n");
  // DEBUG 0: the work folder is emptied.
  EXPECT_TRUE(std::filesystem::is_empty(root.work()));
  EXPECT_EQ(root.log().find("ERRORINFO"), npos) << root.log();
}

TEST_F(Stagebuild, DividedMovieFixture) {
  InstallFixture(root, "divided");
  ASSERT_EQ(root.Run(root / "deck.swf"), 0) << root.log();
  // The selection leaves the main movie out: it is written to the work folder and listed.
  EXPECT_FALSE(Exists(root / "deck.swf"));
  // Divided: 10 closing frames per slide, then "END" and the final frame. The description names
  // two slides and holds none: their frames move a holder no slide placed (the tags only).
  ExpectFinishedMovie(root.work() + "convert.swf", 9, 640, 480, 22, swftest::MovieRules::kTags);
  EXPECT_EQ(IsTempFileUnlisted(root.work() + "convert.swf", root.work()), 0);
  EXPECT_EQ(IsTempFileUnlisted(root.work() + "convertsub.swf", root.work()), 0);
  EXPECT_EQ(IsTempFileUnlisted(root.work() + "convert.txt", root.work()), 0);
  EXPECT_EQ(Settings().LANGUAGE, 1);
}

}  // namespace
}  // namespace driver
