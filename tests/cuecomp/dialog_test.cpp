// The compile pipeline over files and the cuecomp program as the user runs it: work files, the
// prelude from the install folder, messages by language, failures that keep an older object file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/cuecomp.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "tests/support/files.h"
#include "tests/support/scopedenv.h"
#include "tools/cuebridge/cuebridge.h"
#include "tools/cuecomp/dialog.h"

namespace {

namespace reg = platform::registry;
using testsupport::Exists;
using testsupport::ReadAll;
using testsupport::WriteAll;

// Checks the compile pipeline at two levels. The plain test calls the input-building functions and
// compares the written bytes; the fixture tests compile a small source in a temporary folder under
// registry roots of their own. There SetMachine stores the language and install folder that the
// next Run or RunProgram works from, so it has to come before them. Run takes the program's steps
// inside this process, while RunProgram starts the built executable. Results are read from the
// printed text, the exit code and the files that land beside the source.
TEST(CuecompFiles, PreludeAndInput) {
  // The install folder must bring its own trailing slash, as the file name is simply appended. An
  // empty folder gives an empty path, which BuildCompileInput takes as no prelude.
  EXPECT_EQ(cuecomp::PreludePath("/opt/q/"), "/opt/q/default.as");
  EXPECT_EQ(cuecomp::PreludePath(""), "");

  testsupport::TempFolder tmp("cuecompin");
  // The quote in the name has to come out escaped in the #line directive: q"s.as is written as
  // q\"s.as.
  const std::string source = tmp / "q\"s.as";
  WriteAll(tmp / "p.as", "int p();\n");
  WriteAll(source, "x\r\n");
  ASSERT_EQ(cuecomp::BuildCompileInput(source, tmp / "p.as", tmp / "in.AS1"), 0);
  EXPECT_EQ(ReadAll(tmp / "in.AS1"), "#line 0 \"" + tmp.path() + "/p.as\"\r\nint p();\n#line 0 \"" +
                                         tmp.path() + "/q\\\"s.as\"\r\nx\r\n");
  // A missing prelude leaves its part empty; no prelude path, no prelude part.
  ASSERT_EQ(cuecomp::BuildCompileInput(source, tmp / "none.as", tmp / "in.AS1"), 0);
  EXPECT_EQ(ReadAll(tmp / "in.AS1"),
            "#line 0 \"" + tmp.path() + "/none.as\"\r\n#line 0 \"" + tmp.path() + "/q\\\"s.as\"\r\nx\r\n");
  ASSERT_EQ(cuecomp::BuildCompileInput(source, "", tmp / "in.AS1"), 0);
  EXPECT_EQ(ReadAll(tmp / "in.AS1"), "#line 0 \"" + tmp.path() + "/q\\\"s.as\"\r\nx\r\n");
  // The folder no/such does not exist, so the input file cannot be created.
  EXPECT_EQ(cuecomp::BuildCompileInput(source, "", tmp / "no/such/in.AS1"), 1);
  // Appending a missing file reports 1 here, although BuildCompileInput accepts a missing prelude.
  EXPECT_EQ(cuecomp::AppendFileContents(tmp / "in.AS1", tmp / "missing.as"), 1);
}

// The program with its own registry roots.
class CuecompRun : public testing::Test {
 protected:
  struct Outcome {
    int exitCode;
    std::string printed;
  };
  // An ASSERT in this helper leaves only the helper, and the test goes on.
  void SetMachine(uint32_t language, const std::string& install) {
    ASSERT_EQ(reg::WriteDword(reg::Root::LocalMachine, cuebridge::kSettingsKey, "Language",
                              language),
              reg::kOk);
    // The result of the delete is not checked, so a value that is already absent is fine.
    if (install.empty())
      reg::DeleteValue(reg::Root::LocalMachine, cuebridge::kSettingsKey, "InstallDirectory");
    else
      ASSERT_EQ(reg::WriteString(reg::Root::LocalMachine, cuebridge::kSettingsKey,
                                 "InstallDirectory", install),
                reg::kOk);
  }
  // The program's steps in this process: what it prints and its exit code.
  Outcome Run(const std::vector<std::string>& args) {
    // The steps below cover one path, or an option followed by a path. Any other count goes to the
    // real program, which handles its own arguments.
    if (args.empty() || args.size() > 2) return RunProgram(args);
    // The option's text is not looked at; two arguments count as a browse call.
    if (args.size() == 2) cuecomp::dialog::RememberFolder(args[1]);
    bool success = false;
    std::string printed;
    // Compile returns ANSI text. It is converted so that the Japanese messages compare equal to
    // the UTF-8 literals in the tests.
    EXPECT_TRUE(platform::codepage::AnsiToUtf8(cuecomp::dialog::Compile(args.back(), success),
                                               printed));
    return {success ? 0 : 1, printed + "\n"};
  }
  // The program itself.
  Outcome RunProgram(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {std::string(QOV_BINARY_DIR) + "/cuecomp"};
    argv.insert(argv.end(), args.begin(), args.end());
    platform::process::Options o;
    // Output goes to a file, which is read once Run has returned.
    o.stdoutFile = tmp_ / "printed.txt";
    const auto r = platform::process::Run(argv, o);
    EXPECT_TRUE(r.started);
    return {r.exitCode, ReadAll(tmp_ / "printed.txt")};
  }
  // The name is the same on each call, so a later source replaces the earlier one and its compile
  // works on the same s.ASO and s.ERR.
  std::string Source(const std::string& text) {
    WriteAll(tmp_ / "s.as", text);
    return tmp_ / "s.as";
  }

  // Must stay the first member: the two registry roots are built from its path, and members are
  // destroyed in reverse order, so the folder outlasts them.
  testsupport::TempFolder tmp_{"cuecomp"};
  testsupport::ScopedEnv machine_{"QOV_REGISTRY_MACHINE", tmp_ / "machine"};
  testsupport::ScopedEnv user_{"QOV_REGISTRY_USER", tmp_ / "user"};
  const std::string install_ = QOV_AS3_INSTALL;
};

TEST_F(CuecompRun, CompilesWithThePreludeOfTheInstallFolder) {
  ASSERT_TRUE(Exists(install_ + "default.as"));
  SetMachine(1, install_);
  const std::string source = Source("SWFMAIN_FRAME00001() { stop(); }\n");
  const Outcome program = RunProgram({source});
  EXPECT_EQ(program.printed, "compile success\n");
  EXPECT_EQ(program.exitCode, 0);
  // The length 17 is given because the literal holds zero bytes, at the first of which a plain
  // conversion would stop. With the eight zeros added, the object file is 25 bytes long.
  EXPECT_EQ(ReadAll(tmp_ / "s.ASO"),
            std::string("ASO\x01\x01\0\0\0\xFE\xFF\x01\0\0\0\0\0\x07", 17) + std::string(8, '\0'));
  EXPECT_EQ(ReadAll(tmp_ / "s.ERR"), "");
  for (const char* ext : {"AS1", "AS2"}) EXPECT_TRUE(Exists(tmp_ / (std::string("s.") + ext)));
  SetMachine(0, install_);
  const Outcome japanese = Run({source});
  EXPECT_EQ(japanese.printed, "コンパイル成功\n");
  EXPECT_EQ(japanese.exitCode, 0);
  // Without the install folder there is no prelude: stop is no function.
  SetMachine(1, "");
  const Outcome failed = RunProgram({source});
  EXPECT_EQ(failed.printed, "compile failure\n");
  EXPECT_EQ(failed.exitCode, 1);
  // The error file was empty after the successful compile and now holds the one message, with the
  // source's own line number.
  EXPECT_EQ(ReadAll(tmp_ / "s.ERR"), source + " 1 FUNCTION ERROR\r\n");
}

TEST_F(CuecompRun, FailuresKeepAnOlderObjectFile) {
  SetMachine(1, install_);
  const struct {
    std::string text, error;
  } cases[] = {
      {"int a; char a;\n", "{src} 1 DECLARATION ERROR a\r\n"},
      {"#line 41 \"x.as\"\nint a;\nint b; char b;\n", "x.as 43 DECLARATION ERROR b\r\n"},
      {"f() {\n do x = 1; while (x);\n}\n", "{src} 2 syntax error\r\n"},
      {"char c; f() { return c; } g() { goto l; }\n", "{src} 1 RETURN ERROR\r\n"},
      {"f() { /* open\n", "{src} 2 EOF ERROR\r\n"},
  };
  const std::string older = "ASO\x01older";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string source = Source(c.text);
    std::string error = c.error;
    if (error.rfind("{src}", 0) == 0) error = source + error.substr(5);
    // Removed first, to show that a failed compile creates no object file; the second run shows
    // that it leaves an existing one unchanged.
    platform::fs::RemoveFile(tmp_ / "s.ASO");
    const Outcome fresh = Run({source});
    EXPECT_EQ(fresh.exitCode, 1);
    EXPECT_EQ(fresh.printed, "compile failure\n");
    EXPECT_FALSE(Exists(tmp_ / "s.ASO"));
    EXPECT_EQ(ReadAll(tmp_ / "s.ERR"), error);
    WriteAll(tmp_ / "s.ASO", older);
    EXPECT_EQ(Run({source}).exitCode, 1);
    EXPECT_EQ(ReadAll(tmp_ / "s.ASO"), older);
  }
  // An object file that cannot be put in place is a failure too.
  const std::string source = Source("SWF0001() { stop(); }\n");
  // The last case left a file of this name. It has to go before a folder can take its place and
  // block the object file of a source that compiles.
  platform::fs::RemoveFile(tmp_ / "s.ASO");
  ASSERT_TRUE(platform::fs::MakeDir(tmp_ / "s.ASO"));
  EXPECT_EQ(Run({source}).exitCode, 1);
}

TEST_F(CuecompRun, MissingFileAndBrowse) {
  const struct {
    uint32_t language;
    std::string printed;
  } cases[] = {
      {1, "The ActionScript file does not exist.\n"},
      {0, "ActionScriptファイルが見つかりません\n"},
  };
  for (const auto& c : cases) {
    SetMachine(c.language, install_);
    // An empty path gets the same message as a file that is missing.
    for (const std::string& path : {tmp_ / "none.as", std::string()}) {
      const Outcome out = Run({path});
      EXPECT_EQ(out.printed, c.printed);
      EXPECT_EQ(out.exitCode, 1);
    }
  }
  SetMachine(1, install_);
  const std::string source = Source("f() { }\n");
  // The last folder goes only into a key that exists.
  EXPECT_EQ(Run({"--browse", source}).exitCode, 0);
  std::string folder;
  EXPECT_NE(reg::ReadString(reg::Root::CurrentUser, cuebridge::kSettingsKey,
                            cuecomp::dialog::kLastDirectoryValue, folder),
            reg::kOk);
  ASSERT_EQ(reg::CreateKey(reg::Root::CurrentUser, cuebridge::kSettingsKey), reg::kOk);
  // The key exists now and so does the folder, but the file does not, so nothing is stored.
  EXPECT_EQ(Run({"--browse", tmp_ / "none.as"}).exitCode, 1);
  EXPECT_NE(reg::ReadString(reg::Root::CurrentUser, cuebridge::kSettingsKey,
                            cuecomp::dialog::kLastDirectoryValue, folder),
            reg::kOk);
  EXPECT_EQ(Run({"--browse", source}).printed, "compile success\n");
  ASSERT_EQ(reg::ReadString(reg::Root::CurrentUser, cuebridge::kSettingsKey,
                            cuecomp::dialog::kLastDirectoryValue, folder),
            reg::kOk);
  EXPECT_EQ(folder, tmp_.folder());
  // No arguments at all: Run passes this on to the real program.
  EXPECT_EQ(Run({}).exitCode, 1);
}

}  // namespace
