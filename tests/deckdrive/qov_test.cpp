// qov as its callers run it: one export per run, its result as the exit code.
#include "hosts/qov/qov.h"

#include "tests/deckdrive/deckdrive_env.h"

namespace {

using namespace deckdrivetest;

using QovTest = DeckDriveTest;

const std::string kUsage =
    "qov CONVERT filename\nqov CONVERTX filename slidenumstr\nqov SET parmname value\n";

TEST_F(QovTest, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string output;
    std::string value;   // value name checked afterwards
    std::string stored;  // what it holds then ("" missing)
  };
  const Case cases[] = {
      {{"SET", "FPS", "120"}, 0, "", "FPS", "dword:120"},
      {{"SET", "fps", "130"}, 2, "", "FPS", "dword:120"},
      {{"SET", "FPS", "abc"}, 1, "", "FPS", "dword:120"},
      {{"SET", "WIDTH", "12x"}, 0, "", "Size_X", "dword:12"},
      {{"SET", "WIDTH", "-1"}, 0, "", "Size_X", "dword:4294967295"},
      {{"SET", "NAVICUSTOM", "1"}, 2, "", "NaviCustom", ""},
      {{"SET", "ASOFILENAME", "a.aso"}, 0, "", "ASOFileName", "sz:a.aso"},
      // Texts reach the library in the ANSI code page; one without an ANSI form is refused.
      {{"SET", "LOGDIRECTORY", "ログ"}, 0, "", "LogDirectory", "sz:\x83\x8D\x83\x4F"},
      {{"SET", "LOGDIRECTORY", "\xF0\x9F\x98\x80"}, 1, "", "LogDirectory", "sz:\x83\x8D\x83\x4F"},
      {{}, 2, kUsage, "", ""},
      {{"CONVERT"}, 2, kUsage, "", ""},
      {{"CONVERTX", "deck"}, 2, kUsage, "", ""},
      {{"SET", "FPS", "120", "x"}, 2, kUsage, "", ""},
      {{"CONVERTX", "deck", std::string(1025, '1')}, 1, "", "inputfilename", ""},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += " " + a.substr(0, 20);
    SCOPED_TRACE("qov" + line);
    const auto [code, out] = Qov(c.args);
    EXPECT_EQ(code, c.exitCode);
    EXPECT_EQ(out, c.output);
    if (!c.value.empty()) {
      EXPECT_EQ(Stored(c.value), c.stored);
    }
  }
  EXPECT_EQ(Stored("LoadingIMG4"), "");  // beside ASOFileName
}

TEST(QovNumbers, WindowsUnsignedDecimal) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"120", 120},
      {"12x", 12},
      {"abc", 0},
      {"", 0},
      {"-1", 4294967295u},
      {"-0", 0},
      {" \t+7", 7},
      {"4294967295", 4294967295u},
      {"4294967296", 4294967295u},
      {"-4294967296", 4294967295u},
      {"0x10", 0},
      {"- 5", 0},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(qov::ReadNumber(text), value) << text;
}

}  // namespace
