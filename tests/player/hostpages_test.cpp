#include "engine/player/hostpages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/writefailure.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "player_test_support.h"

namespace player {
namespace {

using testing_support::PlayerTest;
using testing_support::ReadAll;
using testing_support::WriteAll;
namespace fs = std::filesystem;

constexpr const char* kCab = "http://download.macromedia.com/pub/shockwave/cabs/flash/swflash.cab";

class HostPagesTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    driver::Settings().DisplayListEnabled = 1;
    out = dir.folder() + "out/";
    fs::create_directories(out);
    keys.title = "Deck";
    keys.logFile = 1;
    keys.logDir = dir.folder() + "log/";
  }
  HostPageKeys keys;
  std::string out;
};

TEST_F(HostPagesTest, PagesWithoutControlBar) {
  WriteConversionPages(keys, out + "deck.swf", 720, 540, 1);

  EXPECT_EQ(ReadAll(out + "deck.html5.html"),
            "<html>\n"
            "<head>\n"
            "<meta charset=\"UTF-8\">\n"
            "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\"/>\n"
            "<script src=\"deck.html5.files/vantrelwum.min.js\" type=\"text/javascript\">\n"
            "</script>\n"
            "<title>Deck</title>\r\n"
            "</head>\n"
            "<body onload=\"start('deck.html5.files',1,'vantrelwum_divmain','','')\">\n"
            "<div id=\"vantrelwum_divmain\" style=\"position:absolute; top:0px; left:0px; "
            "right:0px; bottom:0px; margin:auto; width:720px; height:540px\"></div>\n"
            "</body>\n"
            "</html>\n");
  EXPECT_EQ(ReadAll(out + "deck.html"),
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
            "<HTML>\n"
            "<HEAD>\n"
            "<script src=\"deck.js\" language=\"JavaScript\" type=\"text/javascript\">\n"
            "</script>\n"
            "<META http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n"
            "<META http-equiv=\"Content-Style-Type\" content=\"text/css\">\n"
            "<TITLE>Deck</TITLE>\n"
            "<BODY>\n"
            "<script language=\"JavaScript\" type=\"text/javascript\">RunSWF();\n"
            "</script>\n"
            "</BODY>\n"
            "</HTML>\n");
  EXPECT_EQ(ReadAll(out + "deck.js"),
            std::string("function RunSWF()\n"
                        "{\n"
                        "document.write('<OBJECT classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-"
                        "444553540000\" codebase=\"") +
                kCab +
                "#version=6,0,0,0\" width=\"720\" height=\"540\">\\n')\n"
                "document.write('<PARAM name=\"MOVIE\" value=\"deck.swf\">')\n"
                "document.write('<PARAM name=\"PLAY\" value=\"true\">')\n"
                "document.write('<PARAM name=\"QUALITY\" value=\"high\">')\n"
                "document.write('<EMBED src=\"deck.swf\" width=\"720\" height=\"540\" "
                "type=\"application/x-shockwave-flash\"></OBJECT>')\n"
                "}\n");
  EXPECT_FALSE(fs::exists(out + "deck-call.htm"));
  const std::vector<std::string> expected = {"outputfile:" + out + "deck.html5.html",
                                             "outputfile:" + out + "deck.html",
                                             "outputfile:" + out + "deck.js"};
  EXPECT_EQ(LogMessages(), expected);
}

TEST_F(HostPagesTest, ControlBarPagesHostTheBarMovie) {
  keys.navi = 1;
  keys.naviIndex = 1;
  keys.naviSize = "800x400";
  keys.menuOff = 1;
  keys.htmlNoMargin = 1;
  WriteConversionPages(keys, out + "deck.swf", 720, 540, 1);

  EXPECT_TRUE(fs::exists(out + "deck_navi.html"));
  const std::string script = ReadAll(out + "deck_navi.js");
  EXPECT_NE(script.find("width=\"800\" height=\"400\">\\n')\n"), std::string::npos);
  EXPECT_NE(script.find("<PARAM name=\"MOVIE\" value=\"deck_navi.swf\">"), std::string::npos);
  EXPECT_NE(script.find("<PARAM name=\"menu\" value=\"false\">')\n"
                        "document.write('<EMBED src=\"deck_navi.swf\" width=\"800\""),
            std::string::npos);
  EXPECT_NE(ReadAll(out + "deck_navi.html")
                .find("<BODY topmargin=0 rightmargin=0 bottommargin=0 leftmargin=0>\n"),
            std::string::npos);

  // The HTML5 page is named after the bar movie but reads the main movie's package.
  const std::string html5 = ReadAll(out + "deck_navi.html5.html");
  EXPECT_NE(html5.find("<meta name=\"viewport\" content=\"width=device-width,initial-scale=1.0,"
                       "minimum-scale=1.0,maximum-scale=1.0,user-scalable=no\" />\n"
                       "<link rel=\"stylesheet\" type=\"text/css\" "
                       "href=\"deck.html5.files/media.css\">\n"),
            std::string::npos);
  EXPECT_NE(html5.find("<body onload=\"start('deck.html5.files',1,'vantrelwum_divmain',"
                       "'vantrelwum_divctrls','vantrelwum_divlist')\">\n"
                       "<div class=\"vantrelwum_call\">\n"
                       "<div id=\"vantrelwum_divmain\" class=\"vantrelwum_cmain\"></div>\n"
                       "<div id=\"vantrelwum_divctrls\" class=\"vantrelwum_cctrls\" "
                       "align=\"center\"></div>\n"
                       "<div id=\"vantrelwum_divlist\" class=\"vantrelwum_clist\"></div>\n"
                       "</div>\n</body>\n"),
            std::string::npos);
  const std::vector<std::string> expected = {"outputfile:" + out + "deck_navi.html5.html",
                                             "outputfile:" + out + "deck_navi.html",
                                             "outputfile:" + out + "deck_navi.js"};
  EXPECT_EQ(LogMessages(), expected);
}

TEST_F(HostPagesTest, ControlBarSizeHasAFloor) {
  keys.navi = 1;
  EXPECT_EQ(MakeHostPageRequest(keys, out + "deck.swf", 720, 540).width, 600);
  keys.naviSize = "100x900";
  const HostPageRequest request = MakeHostPageRequest(keys, out + "deck.swf", 720, 540);
  EXPECT_EQ(request.width, 600);
  EXPECT_EQ(request.height, 900);
  EXPECT_EQ(request.hostedMoviePath, out + "deck_navi.swf");
  EXPECT_EQ(request.mainMoviePath, out + "deck.swf");
}

TEST_F(HostPagesTest, FixedSizeWritesLauncherAndFullSizePage) {
  keys.htmlFixedSize = 1;
  WriteConversionPages(keys, out + "deck.swf", 720, 540, 0);
  EXPECT_FALSE(fs::exists(out + "deck.html"));
  EXPECT_EQ(ReadAll(out + "deck-call.htm"),
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
            "<HTML>\n"
            "<HEAD>\n"
            "<META http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n"
            "<META http-equiv=\"Content-Style-Type\" content=\"text/css\">\n"
            "<TITLE></TITLE>\n"
            "<SCRIPT type=\"text/javascript\">\n"
            "<!--\n"
            "function OpenWin(url,name,width,height){\n"
            "var win;\n"
            "win=window.open(url,name,\"toolbar=no,location=no,status=no,menubar=no,"
            "scrollbars=no,resizable=no,width=\"+width+\",height=\"+height);\n"
            "win.focus();\n"
            "}\n"
            "// -->\n"
            "</SCRIPT>\n"
            "</HEAD>\n"
            "<BODY><A href=\"javascript:OpenWin('deck.swf','win1',720,540)\">Deck</A></BODY>\n"
            "</HTML>\n");
  EXPECT_EQ(LogMessages(), std::vector<std::string>{"outputfile:" + out + "deck-call.htm"});

  WriteConversionPages(keys, out + "deck.swf", 720, 540, 1);
  EXPECT_NE(ReadAll(out + "deck.html").find("<BODY SCROLL=\"no\">\n"), std::string::npos);
  const std::string script = ReadAll(out + "deck.js");
  EXPECT_NE(script.find("#version=6,0,0,0\" width=100% height=100%>\\n')\n"), std::string::npos);
  EXPECT_NE(script.find("<EMBED src=\"deck.swf\" width=100% height=100% type="), std::string::npos);
}

TEST_F(HostPagesTest, NoHtml5PageWhileHtml5OutputIsOff) {
  driver::Settings().DisplayListEnabled = 0;
  WriteConversionPages(keys, out + "deck.swf", 720, 540, 1);
  EXPECT_FALSE(fs::exists(out + "deck.html5.html"));
  const std::vector<std::string> expected = {"outputfile:" + out + "deck.html",
                                             "outputfile:" + out + "deck.js"};
  EXPECT_EQ(LogMessages(), expected);
}

TEST_F(HostPagesTest, ReportsFollowTheLanguage) {
  driver::Settings().LANGUAGE = 0;
  const HostPageRequest request = MakeHostPageRequest(keys, out + "deck.swf", 720, 540);
  EXPECT_EQ(WriteFlashHostPage(request), 0);
  EXPECT_EQ(LogMessages().at(1), platform::codepage::Ansi("出力ファイル:") + out + "deck.html");
  EXPECT_NE(ReadAll(out + "deck.html").find("charset=Shift_JIS\">\n"), std::string::npos);

  // Another language: no report and no Content-Type line.
  fs::remove(dir / "log/logfile.txt");
  driver::Settings().LANGUAGE = 2;
  EXPECT_EQ(WriteFlashHostPage(request), 0);
  EXPECT_EQ(ReadAll(out + "deck.html").find("Content-Type"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "log/logfile.txt"));
}

TEST_F(HostPagesTest, StampsNameTheCopiesLastWriteTime) {
  fs::create_directories(out + "deck.html5.files");
  const std::string script = out + "deck.html5.files/vantrelwum.min.js";
  WriteAll(script, "// player");
  std::tm local{};
  local.tm_year = 2013 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = 14;
  local.tm_min = 7;
  local.tm_sec = 9;
  local.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
  fs::last_write_time(script, std::chrono::file_clock::from_sys(when));

  EXPECT_EQ(FileStampText(script), "20130305140709");
  EXPECT_EQ(FileStampText(out + "deck.html5.files/media.css"), "");
  keys.navi = 1;
  WriteHtml5Page(MakeHostPageRequest(keys, out + "deck.swf", 720, 540));
  const std::string html5 = ReadAll(out + "deck_navi.html5.html");
  EXPECT_NE(html5.find("<script src=\"deck.html5.files/vantrelwum.min.js?date=20130305140709\""),
            std::string::npos);
  // The style sheet is missing: only its stamp is dropped.
  EXPECT_NE(html5.find("href=\"deck.html5.files/media.css\">"), std::string::npos);
}

TEST_F(HostPagesTest, TitlesAndNamesAreEscapedForTheirContext) {
  keys.title = "Q&A <1> \"x\" 'y'";
  keys.htmlFixedSize = 1;
  WriteConversionPages(keys, out + "it's #1 & 100%.swf", 720, 540, 1);
  const std::string stem = out + "it's #1 & 100%.";

  const std::string page = ReadAll(stem + "html");
  EXPECT_NE(page.find("<TITLE>Q&amp;A &lt;1&gt; &quot;x&quot; &#39;y&#39;</TITLE>"),
            std::string::npos);
  EXPECT_NE(page.find("<script src=\"it&#39;s %231 &amp; 100%25.js\""), std::string::npos);

  // Inside document.write('...'): HTML-escaped, so no quote can end the script string.
  const std::string script = ReadAll(stem + "js");
  EXPECT_NE(script.find("value=\"it&#39;s %231 &amp; 100%25.swf\">')"), std::string::npos);
  EXPECT_NE(script.find("<EMBED src=\"it&#39;s %231 &amp; 100%25.swf\""), std::string::npos);

  const std::string html5 = ReadAll(stem + "html5.html");
  EXPECT_NE(html5.find("<title>Q&amp;A &lt;1&gt; &quot;x&quot; &#39;y&#39;</title>\r\n"),
            std::string::npos);
  EXPECT_NE(html5.find("<script src=\"it&#39;s %231 &amp; 100%25.html5.files/vantrelwum"),
            std::string::npos);
  // A script string inside an attribute: escaped for the script, then for the attribute.
  EXPECT_NE(html5.find("start('it\\&#39;s %231 &amp; 100%25.html5.files',1,"), std::string::npos);

  const std::string call = ReadAll(out + "it's #1 & 100%-call.htm");
  EXPECT_NE(call.find("OpenWin('it\\&#39;s %231 &amp; 100%25.swf','win1',720,540)\">"
                      "Q&amp;A &lt;1&gt; &quot;x&quot; &#39;y&#39;</A>"),
            std::string::npos);
}

TEST_F(HostPagesTest, JapaneseNamesKeepTheirBytes) {
  // Pages are found under the file system's UTF-8 names.
  // "表" ends in the byte 0x5C: it is no backslash to escape in a script string.
  const std::string name = "\x95\x5C";
  keys.title = "\x93\xFA\x96\x7B";  // 日本
  WriteConversionPages(keys, out + name + ".swf", 720, 540, 1);
  const std::string script = ReadAll(platform::fs::ToNative(out + name + ".js"));
  EXPECT_NE(script.find("value=\"" + name + ".swf\">')"), std::string::npos);
  EXPECT_NE(
      ReadAll(platform::fs::ToNative(out + name + ".html")).find("<TITLE>\x93\xFA\x96\x7B</TITLE>"),
      std::string::npos);

  // The HTML5 page declares UTF-8 and is UTF-8 throughout.
  const std::string html5 = ReadAll(platform::fs::ToNative(out + name + ".html5.html"));
  EXPECT_NE(html5.find("<title>\xE6\x97\xA5\xE6\x9C\xAC</title>\r\n"), std::string::npos);
  EXPECT_NE(html5.find("start('\xE8\xA1\xA8.html5.files',1,"), std::string::npos);
  EXPECT_NE(html5.find("<script src=\"\xE8\xA1\xA8.html5.files/vantrelwum.min.js\""),
            std::string::npos);
}

TEST_F(HostPagesTest, LongTitleIsWrittenWhole) {
  keys.title.assign(5000, 'T');
  WriteConversionPages(keys, out + "deck.swf", 720, 540, 1);
  EXPECT_NE(ReadAll(out + "deck.html").find("<TITLE>" + keys.title + "</TITLE>\n"),
            std::string::npos);
  EXPECT_NE(ReadAll(out + "deck.html5.html").find("<title>" + keys.title + "</title>\r\n"),
            std::string::npos);
}

TEST_F(HostPagesTest, PageThatCannotBeCreatedStopsBeforeTheScript) {
  fs::create_directory(out + "deck.html");
  const HostPageRequest request = MakeHostPageRequest(keys, out + "deck.swf", 720, 540);
  EXPECT_EQ(WriteFlashHostPage(request), 1);
  EXPECT_FALSE(fs::exists(out + "deck.js"));
  EXPECT_TRUE(fs::exists(out + "deck.html5.html"));  // written before, and kept
  // A page that cannot be written fails the conversion.
  EXPECT_NE(LogText().find("ERRORINFO:cannot write " + out + "deck.html"), std::string::npos);
  EXPECT_TRUE(driver::WriteFailureNoted());
  driver::ForgetWriteFailures();

  fs::create_directory(out + "deck-call.htm");
  EXPECT_EQ(WritePopupCallPage(request.hostedMoviePath, "t", 1, 1, 1, keys.logDir), 1);
}

TEST_F(HostPagesTest, PlayerFilesAreCopiedWhenInstalled) {
  const std::string install = dir.folder() + "install/";
  const std::string package = out + "deck.html5.files/";
  fs::create_directories(install);
  fs::create_directories(package);
  WriteAll(install + "vantrelwum.min.js", "new script");
  WriteAll(package + "vantrelwum.min.js", "old script");
  // No style sheet installed: the script is still copied.
  EXPECT_EQ(CopyHtml5PlayerFiles(install, package), 1);
  EXPECT_EQ(ReadAll(package + "vantrelwum.min.js"), "new script");
  EXPECT_FALSE(fs::exists(package + "media.css"));
  EXPECT_NE(LogText().find("ERRORINFO:HTML5 player file not installed: " + install + "media.css"),
            std::string::npos);

  WriteAll(install + "media.css", "body{}");
  EXPECT_EQ(CopyHtml5PlayerFiles(install, package), 0);
  EXPECT_EQ(ReadAll(package + "media.css"), "body{}");
}

}  // namespace
}  // namespace player
