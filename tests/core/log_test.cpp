/*
 * Checks the log file writer and the functions that show messages to the user. The log tests write
 * into a test folder and read logfile.txt back as raw bytes; a line is a 20-byte time stamp, the
 * text and CRLF, which is why many checks cut at position 20. WriteLog gets its switch and folder
 * as arguments, while LogError takes them from CurrentLog(). The message tests set LANGUAGE and
 * SILENTMODE in the global settings and collect the output in a recorder, so the fixture has to
 * restore those settings.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "platform/codepage.h"
#include "platform/ui.h"
#include "test_dir.h"

namespace driver {
namespace {

using testing_support::ReadAll;
using testing_support::TestDir;
namespace fs = std::filesystem;

// Splits "YYYY/MM/DD hh:mm:ss text\r\n" and checks the time lies within [before, after].
std::string CheckPrefixAndTakeText(const std::string& line, std::time_t before, std::time_t after) {
  EXPECT_GE(line.size(), 22u);
  // A shorter line has to leave here, since line.size() - 22 below would wrap around. The 22 bytes
  // are 19 for date and time, one blank and the closing CRLF.
  if (line.size() < 22) return {};
  std::tm t{};
  char sep[5] = {};
  // The separators are read with %c so that they can be compared afterwards: six numbers and five
  // separators make the 11 fields.
  const int n =
      std::sscanf(line.c_str(), "%4d%c%2d%c%2d%c%2d%c%2d%c%2d", &t.tm_year, &sep[0], &t.tm_mon,
                  &sep[1], &t.tm_mday, &sep[2], &t.tm_hour, &sep[3], &t.tm_min, &sep[4], &t.tm_sec);
  EXPECT_EQ(n, 11);
  EXPECT_EQ(std::string(sep, 5), "// ::");
  EXPECT_EQ(line[19], ' ');
  // std::tm counts years from 1900 and months from 0.
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  // A negative value lets mktime work out daylight saving time itself; a fixed 0 could shift the
  // stamp by an hour in summer.
  t.tm_isdst = -1;
  const std::time_t stamped = std::mktime(&t);
  EXPECT_GE(stamped, before - 1);
  EXPECT_LE(stamped, after + 1);
  EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
  return line.substr(20, line.size() - 22);
}

TEST(WriteLog, AppendsJapaneseMessageAsAnsiBytesInACrlfLine) {
  TestDir dir;
  // "日本語のログ" in code page 932.
  const std::string message = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x8D\x83\x4F";
  const std::time_t before = std::time(nullptr);
  WriteLog(1, dir.folder(), message);
  WriteLog(1, dir.folder(), "second");
  const std::time_t after = std::time(nullptr);

  const std::string content = ReadAll(dir / "logfile.txt");
  const size_t firstEnd = content.find("\r\n");
  ASSERT_NE(firstEnd, std::string::npos);
  EXPECT_EQ(CheckPrefixAndTakeText(content.substr(0, firstEnd + 2), before, after), message);
  // The rest of the file is passed as one line, so any further line would show up in the returned
  // text.
  EXPECT_EQ(CheckPrefixAndTakeText(content.substr(firstEnd + 2), before, after), "second");
}

TEST(WriteLog, RcVariantEndsWithBlankRcAndNumber) {
  TestDir dir;
  WriteLogRc(1, dir.folder(), "CompressMovie", -1);
  const std::string content = ReadAll(dir / "logfile.txt");
  ASSERT_GE(content.size(), 20u);
  EXPECT_EQ(content.substr(20), "CompressMovie rc=-1\r\n");
}

TEST(WriteLog, DisabledCreatesNeitherFileNorFolder) {
  TestDir dir;
  WriteLog(0, dir / "logs/", "nothing");
  EXPECT_FALSE(fs::exists(dir / "logs"));
  // The folder exists this time, so the switch alone keeps the file from being made.
  WriteLog(0, dir.folder(), "nothing");
  EXPECT_FALSE(fs::exists(dir / "logfile.txt"));
}

TEST(WriteLog, MissingFolderIsCreatedMissingParentLosesTheLine) {
  TestDir dir;
  WriteLog(1, dir / "logs/", "made");
  EXPECT_TRUE(fs::is_directory(dir / "logs"));
  EXPECT_NE(ReadAll(dir / "logs/logfile.txt").find("made\r\n"), std::string::npos);

  // Two levels are missing here. Just the last one would be created, so the line is dropped and
  // not even "no" appears.
  WriteLog(1, dir / "no/parent/", "lost");
  EXPECT_FALSE(fs::exists(dir / "no"));
}

TEST(WriteLog, WindowsStyleFolderWithClosingBackslash) {
  TestDir dir;
  WriteLog(1, dir.path() + "\\logs\\", "back");
  EXPECT_NE(ReadAll(dir / "logs/logfile.txt").find("back\r\n"), std::string::npos);
}

TEST(WriteLog, LongMessageIsKeptWhole) {
  TestDir dir;
  const std::string message(1000, 'm');
  WriteLog(1, dir.folder(), message);
  EXPECT_EQ(ReadAll(dir / "logfile.txt").size(), 20u + 1000u + 2u);
}

TEST(LogError, GoesThroughTheConversionLog) {
  TestDir dir;
  CurrentLog() = LogConfig{1, dir.folder()};
  LogError("wmf2jpg Error");
  // The default configuration is switched off. The exact comparison below covers the whole rest of
  // the file, so a second line would fail it.
  CurrentLog() = LogConfig{};
  LogError("not written");
  const std::string content = ReadAll(dir / "logfile.txt");
  EXPECT_EQ(content.substr(20), "ERRORINFO:wmf2jpg Error\r\n");
}

class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Settings();
    // Keeps the messages of these tests off standard error; TearDown switches the echo on again
    // whatever it was before.
    platform::ui::SetEchoToStandardError(false);
  }
  void TearDown() override {
    Settings() = saved_;
    platform::ui::SetEchoToStandardError(true);
  }
  EngineSettings saved_;
};

TEST_F(MessageTest, JapaneseCaptionAndTextsAreAnsiBytes) {
  Settings().SILENTMODE = 0;
  Settings().LANGUAGE = 0;
  platform::ui::MessageRecorder recorder;
  ShowCancelMessage();
  ShowAs3CompileFailedMessage();
  const auto shown = recorder.messages();
  ASSERT_EQ(shown.size(), 2u);
  // "変換状況" and "キャンセルがクリックされたので、処理を中止します" in code page 932.
  EXPECT_EQ(shown[0].caption, "\x95\xCF\x8A\xB7\x8F\xF3\x8B\xB5");
  EXPECT_EQ(shown[0].text,
            platform::codepage::Ansi("キャンセルがクリックされたので、処理を中止します"));
  // Checks the first two characters against literal bytes, independently of the Ansi() conversion
  // used for the expected text above.
  EXPECT_EQ(shown[0].text.substr(0, 4), "\x83\x4C\x83\x83");
  EXPECT_EQ(shown[1].text,
            "AS3\x82\xCC\x83\x52\x83\x93\x83\x70\x83\x43\x83\x8B\x82\xC9"
            "\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42");
}

TEST_F(MessageTest, EnglishTextsAndOtherLanguages) {
  Settings().SILENTMODE = 0;
  Settings().LANGUAGE = 1;
  platform::ui::MessageRecorder recorder;
  ShowAsoInvalidMessage();
  ShowFrameLimitMessage();
  ShowCancelMessage();
  Settings().LANGUAGE = 2;  // English caption, no fixed message
  ShowAsoInvalidMessage();
  ShowFrameLimitMessage();
  ShowCancelMessage();
  ShowAs3CompileFailedMessage();
  ShowConversionMessage("free text");
  const auto shown = recorder.messages();
  // Three messages come from language 1. Under language 2 the four fixed ones show nothing and
  // only the free text gets through, which makes 3 + 1 = 4.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].caption, "Conversion Status");
  EXPECT_EQ(shown[0].text, "The aso file is not valid. Please regenerate aso file.");
  EXPECT_EQ(shown[1].text,
            "The output swf file has over 16000 frames. Please select file division option or "
            "decrease framerate.");
  EXPECT_EQ(shown[2].text, "Cancel of conversion");
  EXPECT_EQ(shown[3].caption, "Conversion Status");
  EXPECT_EQ(shown[3].text, "free text");
}

TEST_F(MessageTest, SilentModesShowNothingButStillLog) {
  TestDir dir;
  Settings().LANGUAGE = 1;
  platform::ui::MessageRecorder recorder;
  for (int32_t mode : {1, 2}) {
    Settings().SILENTMODE = mode;
    ShowConversionMessage("hidden");
    ShowAsoInvalidMessage();
    ShowAs3CompileFailedMessage();
    ShowFrameLimitMessage();
    ShowCancelMessage();
    WriteLog(1, dir.folder(), "logged");
  }
  EXPECT_TRUE(recorder.messages().empty());
  // One line for each silent mode: 20 bytes of stamp, 6 of "logged" and 2 of CRLF, 56 bytes in
  // all.
  EXPECT_EQ(ReadAll(dir / "logfile.txt").size(), 2u * (20 + 6 + 2));
}

}  // namespace
}  // namespace driver
