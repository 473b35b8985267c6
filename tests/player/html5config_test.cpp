#include "engine/player/html5config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/writefailure.h"
#include "platform/codepage.h"
#include "platform/system.h"
#include "player_test_support.h"

namespace player {
namespace {

using testing_support::IsWellFormedXml;
using testing_support::PlayerTest;
using testing_support::ReadAll;
using testing_support::WriteAll;
namespace fs = std::filesystem;

class Html5ConfigTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    folder = dir.folder() + "deck.html5.files/";
    fs::create_directories(folder);
    // The driver's form: the folder closed by a backslash.
    driver::Settings().Html5FilesFolder = dir.folder() + "deck.html5.files\\";
  }
  void TearDown() override {
    platform::system::SetWindowsVersionClass(-1);
    PlayerTest::TearDown();
  }
  std::string folder;
};

TEST(DecodeSlideTitle, ReadsTheFirstFourCharactersOfEachItem) {
  const struct {
    const char* code;
    std::string title;
  } cases[] = {
      {"0041,0042", "AB"},
      {"0041Arial,0042Arial", "AB"},
      {"0053Arial,006cArial,0069Arial", "Sli"},
      {"41,42", "AB"},       // fewer digits end at the comma
      {"0041,", "A"},        // nothing after the last comma
      {"0041,,0042", "AB"},  // an empty item reads as code 0, which adds nothing
      {"", ""},
      {"3042,65E5", "\x82\xA0\x93\xFA"},  // Japanese characters in the ANSI code page
      {"d83d", "?"},                      // half a surrogate pair has no ANSI form
      {"0026,003c", "&<"},                // decoding does not escape
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeSlideTitle(c.code), c.title) << c.code;
}

TEST_F(Html5ConfigTest, ConfigWithDefaultsAndNoSounds) {
  // Sound files alone do not count while the play list is empty.
  WriteAll(folder + "1.wav", "RIFF");
  WriteConfigXml(0, 0xFFFFFF, 0, 0xC0C0C0, 0);
  EXPECT_EQ(ReadAll(folder + "config.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<data>\r\n"
            "<navifontcolor>000000</navifontcolor>\r\n"
            "<navibackcolor>ffffff</navibackcolor>\r\n"
            "<navibtncolor>000000</navibtncolor>\r\n"
            "<naviwindowcolor>c0c0c0</naviwindowcolor>\r\n"
            "<flagnaviindexslidenumber>0</flagnaviindexslidenumber>\r\n"
            "</data>\r\n");
  EXPECT_TRUE(IsWellFormedXml(folder + "config.xml"));
}

TEST_F(Html5ConfigTest, ConfigWithSoundtrackAndRecords) {
  driver::Settings().Html5PlayList = {driver::Html5PlayItem{false, "a.wav", 1, 0}, {}};
  driver::Settings().Html5SoundList = "<snd>1,0,0.0,2.5</snd>\r\n<snd>2,30,2.5,4.0</snd>\r\n";
  WriteAll(folder + "1.wav", "RIFF");
  WriteAll(folder + "1.m4a", "mp4");
  platform::system::SetWindowsVersionClass(3);
  WriteConfigXml(0x123, 0xFF00FF00u, 0xABCDEF, 7, 1);
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<data>\r\n"
      "<navifontcolor>000123</navifontcolor>\r\n"
      "<navibackcolor>ff00ff00</navibackcolor>\r\n"
      "<navibtncolor>abcdef</navibtncolor>\r\n"
      "<naviwindowcolor>000007</naviwindowcolor>\r\n"
      "<flagnaviindexslidenumber>1</flagnaviindexslidenumber>\r\n"
      "<sound>1.wav</sound>\r\n"
      "<sound2>1.m4a</sound2>\r\n"
      "<snd>1,0,0.0,2.5</snd>\r\n<snd>2,30,2.5,4.0</snd>\r\n"
      "</data>\r\n";
  EXPECT_EQ(ReadAll(folder + "config.xml"), expected);
  EXPECT_TRUE(IsWellFormedXml(folder + "config.xml"));

  // Before Windows 7 there is no m4a soundtrack line, even with the file there.
  platform::system::SetWindowsVersionClass(2);
  WriteConfigXml(0x123, 0xFF00FF00u, 0xABCDEF, 7, 1);
  EXPECT_EQ(ReadAll(folder + "config.xml").find("<sound2>"), std::string::npos);
  // Without "1.wav" its line goes too.
  fs::remove(folder + "1.wav");
  WriteConfigXml(0, 0, 0, 0, 0);
  EXPECT_EQ(ReadAll(folder + "config.xml").find("<sound>"), std::string::npos);
}

TEST_F(Html5ConfigTest, SlideListWithoutSlides) {
  WriteSlideListXml({}, 0);
  EXPECT_EQ(ReadAll(folder + "list.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<data>\r\n</data>\r\n");
  EXPECT_TRUE(IsWellFormedXml(folder + "list.xml"));
}

TEST_F(Html5ConfigTest, SlideListTitlesAreEscapedUtf8Lines) {
  const std::vector<std::string> titles = {
      "0041Arial,0026,0042,003c,0043,003e",  // A&B<C>
      "",                                    // a slide no title record filled
      "65E5MS Gothic,672CMS Gothic",         // 日本 in UTF-8
      "0058,000b,0059,000a,005a",            // a soft line break, a line feed
  };
  WriteSlideListXml(titles, 5);  // one more slide than the table holds
  const std::string path = folder + "list.xml";
  EXPECT_EQ(ReadAll(path),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<data>\r\n"
            "<title>A&amp;B&lt;C&gt;</title>\r\n"
            "<title></title>\r\n"
            "<title>\xE6\x97\xA5\xE6\x9C\xAC</title>\r\n"
            "<title>X Y&#10;Z</title>\r\n"
            "<title></title>\r\n"
            "</data>\r\n");
  EXPECT_TRUE(IsWellFormedXml(path));
  EXPECT_NE(LogText().find("ERRORINFO:slide list has 4 titles for 5 slides"), std::string::npos);
}

TEST_F(Html5ConfigTest, LongTitleIsWrittenWhole) {
  // 2000 Japanese characters: 6000 bytes of UTF-8, more than a 4096-byte line buffer holds.
  std::string code;
  for (int i = 0; i < 2000; ++i) code += i == 0 ? "3042" : ",3042";
  const std::vector<std::string> titles = {code, "0041"};
  WriteSlideListXml(titles, 2);
  std::string expected = "<title>";
  for (int i = 0; i < 2000; ++i) expected += "\xE3\x81\x82";
  expected += "</title>\r\n<title>A</title>\r\n";
  EXPECT_NE(ReadAll(folder + "list.xml").find(expected), std::string::npos);
}

TEST_F(Html5ConfigTest, MissingFolderWritesNothing) {
  driver::Settings().Html5FilesFolder = dir.folder() + "missing/";
  WriteConfigXml(0, 0, 0, 0, 0);
  WriteSlideListXml({}, 0);
  EXPECT_FALSE(fs::exists(dir.folder() + "missing"));
  // A package file that cannot be created fails the conversion.
  EXPECT_NE(LogText().find("ERRORINFO:cannot write " + dir.folder() + "missing/config.xml"),
            std::string::npos);
  EXPECT_TRUE(driver::WriteFailureNoted());
  driver::ForgetWriteFailures();
}

}  // namespace
}  // namespace player
