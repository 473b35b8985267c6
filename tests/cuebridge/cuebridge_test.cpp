/*
 * Tests the command-line tool that compiles an ActionScript file through a Java compiler. The
 * helpers for names and the command are called directly; the other tests start the built program
 * as a separate process, with its registry roots and search path turned to a temporary folder.
 * There a fake java notes its arguments and then writes the .abc or fails, so the printed message,
 * exit code, log and result can be checked without the compiler. The last test runs the real one.
 */
#include "tools/cuebridge/cuebridge.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/registry.h"
#include "tests/support/as3compiler.h"
#include "tests/support/files.h"
#include "tests/support/scopedenv.h"

namespace {

namespace reg = platform::registry;
using testsupport::Exists;
using testsupport::ReadAll;
using testsupport::WriteAll;

TEST(CuebridgeNames, FoldersOfTheSource) {
  EXPECT_EQ(cuebridge::SourceFolder("C:\\w\\a.as"), "C:\\w\\");
  EXPECT_EQ(cuebridge::SourceFolder("a.as"), "");
  EXPECT_EQ(cuebridge::WithTrailingSeparator("/opt/qov"), "/opt/qov/");
  EXPECT_EQ(cuebridge::WithTrailingSeparator("C:\\P\\"), "C:\\P\\");
  // An empty folder must stay empty, since a separator added to it would name the root folder.
  EXPECT_EQ(cuebridge::WithTrailingSeparator(""), "");
}

TEST(CuebridgeNames, CommandVectorByLanguage) {
  std::vector<std::string> common = {"java"};
  // The options come from the shared list instead of being spelled out, so the expected command
  // follows a change made there.
  common.insert(common.end(), std::begin(platform::as3::kJavaOptions),
                std::end(platform::as3::kJavaOptions));
  common.insert(common.end(), {"-jar", "/P/asc.jar", "-AS3", "-import", "/P/builtin.abc",
                               "-import", "/P/flashglobal.abc"});
  std::vector<std::string> japanese = common;
  japanese.insert(japanese.end(), {"-language", "JP", "/w/a.as"});
  std::vector<std::string> english = common;
  english.push_back("/w/a.as");
  // Language 0 adds "-language JP" in front of the source, which stays the last argument. Both 1
  // and 7 leave it out.
  EXPECT_EQ(cuebridge::CompileCommand("/P/", "/w/a.as", 0), japanese);
  EXPECT_EQ(cuebridge::CompileCommand("/P/", "/w/a.as", 1), english);
  EXPECT_EQ(cuebridge::CompileCommand("/P/", "/w/a.as", 7), english);
}

// The program run as the user runs it, with its own registry roots and search path.
class CuebridgeRun : public testing::Test {
 protected:
  void SetUp() override {
    // A failure here keeps the test body from running, so nothing is written to paths built from
    // an empty folder name.
    ASSERT_FALSE(tmp_.path().empty());
    dir_ = tmp_.folder();
    bin_ = dir_ + "bin";
    ::mkdir(bin_.c_str(), 0755);
    // Copied into a string because a later setenv may invalidate the pointer.
    if (const char* p = std::getenv("PATH")) path_ = p;
  }
  void TearDown() override { setenv("PATH", path_.c_str(), 1); }

  // Writes the two values the program reads from the machine root. A failed ASSERT leaves this
  // helper only; the calling test goes on with the failure recorded.
  void SetMachine(uint32_t language, const std::string& install) {
    ASSERT_EQ(reg::WriteDword(reg::Root::LocalMachine, cuebridge::kSettingsKey, "Language",
                              language),
              reg::kOk);
    ASSERT_EQ(reg::WriteString(reg::Root::LocalMachine, cuebridge::kSettingsKey,
                               "InstallDirectory", install),
              reg::kOk);
  }

  // A java first on the search path that keeps its arguments and writes the .abc beside the
  // source, or reports an error and writes nothing.
  void FakeJava(bool succeed) {
    // Puts each argument on a line of its own, so that the exact vector can be compared later.
    std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + dir_ + "java-args.txt\"\n";
    // The loop does nothing but leave the last argument in src, which is the source file.
    script += "for a in \"$@\"; do src=\"$a\"; done\n";
    // The shell strips the suffix, so a.as gives a.abc. The successful script also writes to its
    // standard error, to show that a warning reaches the log without making the compile a failure.
    script += succeed ? "printf 'ABC' > \"${src%.as}.abc\"\necho 'warning: fine' >&2\nexit 0\n"
                      : "echo \"$src(3): col: 9 Error: fake\" >&2\nexit 1\n";
    WriteAll(bin_ + "/java", script);
    ::chmod((bin_ + "/java").c_str(), 0755);
    // The fake folder stands first, so its java is found before an installed one.
    setenv("PATH", (bin_ + ":/usr/bin:/bin").c_str(), 1);
  }

  struct Outcome {
    int exitCode;
    std::string printed;  // UTF-8
  };
  // Runs the built program to its end with its standard output sent to a file, then returns that
  // text with the exit code. The registry roots and the search path reach it through the
  // environment.
  Outcome Run(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {std::string(QOV_BINARY_DIR) + "/cuebridge"};
    argv.insert(argv.end(), args.begin(), args.end());
    platform::process::Options o;
    o.stdoutFile = dir_ + "printed.txt";
    const auto r = platform::process::Run(argv, o);
    EXPECT_TRUE(r.started);
    return {r.exitCode, ReadAll(dir_ + "printed.txt")};
  }

  // Must stay declared before the two environment members: both take their paths from it while
  // they are built, and members are destroyed in reverse order, so they end before the folder
  // does.
  testsupport::TempFolder tmp_{"cuebridge"};
  std::string dir_, bin_, path_;
  testsupport::ScopedEnv machine_{"QOV_REGISTRY_MACHINE", tmp_ / "machine"};
  testsupport::ScopedEnv user_{"QOV_REGISTRY_USER", tmp_ / "user"};
};

TEST_F(CuebridgeRun, FakeCompilerGetsTheVectorAndItsResultCounts) {
  const std::string source = dir_ + "a.as";
  WriteAll(source, "package{}\n");
  // The install folder is given with and without its last slash, and both forms must lead to the
  // same paths in the arguments.
  const struct {
    uint32_t language;
    bool succeed;
    std::string install, printed, languageArgs;
  } cases[] = {
      {1, true, dir_ + "inst", "compile success\n", ""},
      {0, true, dir_ + "inst/", "コンパイル成功\n", "-language\nJP\n"},
      {1, false, dir_ + "inst", "compile failure\n", ""},
      {0, false, dir_ + "inst", "コンパイル失敗\n", "-language\nJP\n"},
  };
  for (const auto& c : cases) {
    SetMachine(c.language, c.install);
    FakeJava(c.succeed);
    // The fake java writes nothing when it fails, so this old file can be missing afterwards only
    // if the program removed it.
    WriteAll(dir_ + "a.abc", "stale");
    const Outcome out = Run({source});
    EXPECT_EQ(out.printed, c.printed);
    EXPECT_EQ(out.exitCode, c.succeed ? 0 : 1);
    const std::string inst = dir_ + "inst/";
    // The word java is absent from the list because the script prints its arguments without its
    // own name.
    EXPECT_EQ(ReadAll(dir_ + "java-args.txt"),
              testsupport::JavaOptionLines() + "-jar\n" + inst + "asc.jar\n-AS3\n-import\n" + inst + "builtin.abc\n-import\n" +
                  inst + "flashglobal.abc\n" + c.languageArgs + source + "\n");
    // The standard error is the log; a stale .abc never counts.
    EXPECT_EQ(ReadAll(dir_ + "a.log"),
              c.succeed ? "warning: fine\n" : source + "(3): col: 9 Error: fake\n");
    EXPECT_EQ(Exists(dir_ + "a.abc"), c.succeed);
  }
}

TEST_F(CuebridgeRun, NothingToCompileOrNothingToRunIt) {
  // A missing source: nothing runs, nothing is written.
  SetMachine(1, dir_ + "inst");
  // This java would succeed and leave its argument file, so the absence of that file further down
  // proves that it was not started.
  FakeJava(true);
  EXPECT_EQ(Run({dir_ + "none.as"}).printed, "The ActionScript file does not exist.\n");
  SetMachine(0, dir_ + "inst");
  const Outcome missing = Run({dir_ + "none.as"});
  EXPECT_EQ(missing.printed, "ActionScriptファイルが見つかりません\n");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(Run({dir_}).printed, "ActionScriptファイルが見つかりません\n");  // a folder
  EXPECT_FALSE(Exists(dir_ + "java-args.txt"));
  EXPECT_FALSE(Exists(dir_ + "none.log"));

  // No Java on the search path: a failure, with an empty log.
  const std::string source = dir_ + "a.as";
  WriteAll(source, "package{}\n");
  SetMachine(1, dir_ + "inst");
  // This folder was never created, so no java can be found. The program under test is started by
  // its path and needs no search.
  setenv("PATH", (dir_ + "empty").c_str(), 1);
  Outcome out = Run({source});
  EXPECT_EQ(out.printed, "compile failure\n");
  EXPECT_TRUE(Exists(dir_ + "a.log"));
  EXPECT_EQ(ReadAll(dir_ + "a.log"), "");

  // No install folder: no compiler from the root folder; the log says why.
  FakeJava(true);
  // The fake java is back on the search path, so the failure can come only from the missing value.
  ASSERT_EQ(reg::DeleteValue(reg::Root::LocalMachine, cuebridge::kSettingsKey, "InstallDirectory"),
            reg::kOk);
  out = Run({source});
  EXPECT_EQ(out.printed, "compile failure\n");
  EXPECT_FALSE(Exists(dir_ + "java-args.txt"));
  EXPECT_NE(ReadAll(dir_ + "a.log").find("InstallDirectory"), std::string::npos);

  // A missing source is an error both with and without the browse option.
  EXPECT_EQ(Run({}).exitCode, 1);
  EXPECT_EQ(Run({"--browse"}).exitCode, 1);
}

TEST_F(CuebridgeRun, BrowseStoresTheFolderOnlyIntoAnExistingKey) {
  SetMachine(1, dir_ + "inst");
  FakeJava(true);
  // The dot in the folder name must not be taken for the start of the extension.
  const std::string source = dir_ + "src.d/a.as";
  WriteAll(source, "package{}\n");
  std::string stored;
  EXPECT_EQ(Run({"--browse", source}).printed, "compile success\n");
  // The compile succeeded, yet the missing user key was not created to hold the folder.
  EXPECT_EQ(reg::KeyExists(reg::Root::CurrentUser, cuebridge::kSettingsKey), reg::kNotFound);

  ASSERT_EQ(reg::CreateKey(reg::Root::CurrentUser, cuebridge::kSettingsKey), reg::kOk);
  // Now the key exists but the source does not, and still nothing may be stored.
  EXPECT_EQ(Run({"--browse", dir_ + "none.as"}).printed, "The ActionScript file does not exist.\n");
  EXPECT_EQ(reg::ReadString(reg::Root::CurrentUser, cuebridge::kSettingsKey,
                            cuebridge::kLastDirectoryValue, stored),
            reg::kNotFound);
  EXPECT_EQ(Run({"--browse", source}).exitCode, 0);
  ASSERT_EQ(reg::ReadString(reg::Root::CurrentUser, cuebridge::kSettingsKey,
                            cuebridge::kLastDirectoryValue, stored),
            reg::kOk);
  EXPECT_EQ(stored, dir_ + "src.d/");
}

// The real compiler: a timeline class with a frame script, a click handler and member accesses
// compiles; a syntax error leaves its message with its line in the log and no .abc.
TEST_F(CuebridgeRun, RealCompiler) {
  QOV_NEED_AS3_COMPILER(install);
  const std::string fixtures = std::string(QOV_SOURCE_DIR) + "/tests/fixtures/cuebridge/";
  WriteAll(dir_ + "Sample.as", ReadAll(fixtures + "Sample.as"));
  WriteAll(dir_ + "Broken.as", ReadAll(fixtures + "Broken.as"));
  WriteAll(dir_ + "Broken.abc", "stale");

  SetMachine(1, install);
  Outcome out = Run({dir_ + "Sample.as"});
  EXPECT_EQ(out.printed, "compile success\n") << ReadAll(dir_ + "Sample.log");
  const std::string abc = ReadAll(dir_ + "Sample.abc");
  // The length is passed because the header contains zero bytes. It is two little-endian numbers:
  // 0x0010 is the minor version 16, and 0x002E is the major version 46.
  EXPECT_EQ(abc.substr(0, 4), std::string("\x10\x00\x2E\x00", 4));  // ABC 46.16
  EXPECT_NE(abc.find("onS00001_CLICK"), std::string::npos);
  EXPECT_EQ(ReadAll(dir_ + "Sample.log"), "");

  SetMachine(0, install);  // the compiler takes "-language JP"
  out = Run({dir_ + "Broken.as"});
  EXPECT_EQ(out.printed, "コンパイル失敗\n");
  EXPECT_EQ(out.exitCode, 1);
  const std::string log = ReadAll(dir_ + "Broken.log");
  EXPECT_NE(log.find("Broken.as(3)"), std::string::npos) << log;
  EXPECT_NE(log.find("Syntax error"), std::string::npos) << log;
  EXPECT_FALSE(Exists(dir_ + "Broken.abc"));
}

}  // namespace
