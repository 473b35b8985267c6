// The HTML5 output of a whole conversion, end to end: slides with JPEG backgrounds converted with
// HTML5 on and host pages asked for; the data files, config.xml, list.xml and the pages read
// back as files, checked with xmllint, and every written file found in the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/core/engine.h"
#include "tests/entry/entry_util.h"
#include "tests/support/pictures.h"
#include "tests/support/swfdecode.h"
#include "tests/support/xmlcheck.h"

namespace {

using entry_test::Exists;
using entry_test::ReadAll;
using entry_test::Root;
using entry_test::WriteAll;
using testsupport::IsWellFormedXml;

constexpr size_t npos = std::string::npos;

// A baseline JPEG whose colours depend on seed, so that no two slides share a picture.
bool WriteJpeg(const std::string& path, int width, int height, int seed) {
  return testsupport::WriteTestJpeg(path, width, height, [seed](int x, int y) {
    return testsupport::Rgb{static_cast<uint8_t>((seed * 70 + x) & 255),
                            static_cast<uint8_t>((seed * 30 + y) & 255),
                            static_cast<uint8_t>((seed * 110 + x + y) & 255)};
  });
}

// The title codes of a slide-list entry as the add-in writes them: one UTF-16 unit per line,
// each followed by the face name.
std::vector<std::string> SlideListEntry(int index, const std::u16string& title) {
  std::vector<std::string> lines = {"SLIDELISTINDEX:" + std::to_string(index)};
  for (char16_t unit : title) {
    lines.push_back("SLIDETITLEASCII:" + std::to_string(static_cast<int>(unit)));
    lines.push_back("SLIDETITLEFONTNAME:\"Arial\"");
  }
  lines.push_back("SLIDELISTID:" + std::to_string(255 + index));
  return lines;
}

constexpr int kSlides = 3;
constexpr int kWidth = 320;
constexpr int kHeight = 240;

class Html5Output : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SettingsGuard::SetUp();
    ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded()) << "libpicconv.so beside the engine";
    install_ = root_ / "install/";
    WriteAll(install_ + "vantrelwum.min.js", "// player\n");
    WriteAll(install_ + "media.css", "/* style */\n");
    for (int n = 1; n <= kSlides; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "bg%08d.jpg", n);
      ASSERT_TRUE(WriteJpeg(root_.work() + name, kWidth, kHeight, n));
    }
  }

  // The description file: the given title, HTML5 on, LANGUAGE 1, FPS 12.5, a slide list whose
  // titles hold characters XML reserves, and kSlides slides with their own backgrounds.
  void Describe(const std::string& title, int division = 0) {
    std::vector<std::string> lines = {"LANGUAGE:1",
                                      "SILENTMODE:1",
                                      "LOGFILE:1",
                                      "LOGDIR:" + root_.logs(),
                                      "INSTALLDIR:" + install_,
                                      "TEMPDIR:" + root_.work(),
                                      "FPS:12.5",
                                      "SIZESCALE:10000",
                                      "SIZEWIDTH:" + std::to_string(kWidth),
                                      "SIZEHEIGHT:" + std::to_string(kHeight),
                                      "TITLE:" + title,
                                      "HTML5:1",
                                      "SLIDECOUNT:" + std::to_string(kSlides)};
    const std::u16string titles[kSlides] = {u"R&D <plan>", u"Q&A", u"\u307E\u3068\u3081"};
    for (int i = 0; i < kSlides; ++i) {
      for (const std::string& line : SlideListEntry(i + 1, titles[i])) lines.push_back(line);
    }
    lines.insert(lines.end(), {"DEBUG:0", "SLIDENUMSTR:", "DIVISION:" + std::to_string(division)});
    for (int n = 1; n <= kSlides; ++n) {
      char background[32];
      std::snprintf(background, sizeof background, "bg%08d.jpg", n);
      lines.insert(lines.end(), {"SLIDENUM:" + std::to_string(n), "SLIDETIME:2",
                                 "BACKGROUND:" + root_.work() + background, "SLIDEEND"});
    }
    root_.Describe(lines);
  }

  // stagebuild with host pages asked for, uncompressed, no loop.
  int32_t Convert() {
    return stagebuild(root_.description().c_str(), movie().c_str(), 80, 100, 0, 1, 0, 0, 0);
  }

  std::string movie() const { return root_ / "deck.swf"; }
  std::string folder() const { return root_ / "deck.html5.files/"; }

  Root root_;
  std::string install_;
};

std::string DataFileName(int slide) {
  char name[16];
  std::snprintf(name, sizeof name, "%04d.xml", slide);
  return name;
}

TEST_F(Html5Output, DataFilesConfigListAndPagesOfAWholeConversion) {
  Describe("Q&A <draft> 2024");
  ASSERT_EQ(Convert(), 0) << root_.log();

  // One data file per slide, with the exact header: FPS 12.5 gives 12.
  for (int n = 1; n <= kSlides; ++n) {
    SCOPED_TRACE(n);
    const std::string path = folder() + DataFileName(n);
    ASSERT_TRUE(Exists(path));
    const std::string data = ReadAll(path);
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<pptdata>\r\n<slidecount>3</slidecount>\r\n"
        "<division>0</division>\r\n<fps>12</fps>\r\n<pngs></pngs>\r\n<jpgs>";
    EXPECT_EQ(data.substr(0, head.size()), head);
    // The JPEG list names the picture this slide's body shows, at the movie size.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(data, m,
                                  std::regex("<jpgs>([0-9]+)</jpgs>\r\n<width>320</width>"
                                             "\r\n<height>240</height>\r\n<code>\r\n")))
        << data.substr(0, 400);
    EXPECT_EQ(static_cast<size_t>(m.position(0)), head.size() - 6);
    EXPECT_NE(data.find("<jpg>" + m[1].str() + ",320,240</jpg>\r\n"), npos);
    char picture[32];
    std::snprintf(picture, sizeof picture, "%08d.jpg", std::stoi(m[1].str()));
    EXPECT_TRUE(Exists(folder() + picture)) << picture;
    // An undivided slide ends with its END label and frame, then the trailer.
    const std::string tail =
        "<lbl>" + std::to_string(n) + ".END</lbl>\r\n<showframe/>\r\n</code>\r\n</pptdata>\r\n";
    ASSERT_GE(data.size(), tail.size());
    EXPECT_EQ(data.substr(data.size() - tail.size()), tail);
    // Every line ends with CR LF.
    for (size_t at = data.find('\n'); at != npos; at = data.find('\n', at + 1)) {
      ASSERT_TRUE(at > 0 && data[at - 1] == '\r') << "bare LF at byte " << at;
    }
    EXPECT_TRUE(IsWellFormedXml(path));
  }
  EXPECT_FALSE(Exists(folder() + DataFileName(kSlides + 1)));
  EXPECT_FALSE(Exists(root_.work() + "xml.dat"));

  // The package's configuration and slide list.
  ASSERT_TRUE(Exists(folder() + "config.xml"));
  EXPECT_TRUE(IsWellFormedXml(folder() + "config.xml"));
  EXPECT_NE(ReadAll(folder() + "config.xml").find("<navibackcolor>ffffff</navibackcolor>\r\n"),
            npos);
  ASSERT_TRUE(Exists(folder() + "list.xml"));
  EXPECT_TRUE(IsWellFormedXml(folder() + "list.xml"));
  EXPECT_EQ(ReadAll(folder() + "list.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<data>\r\n"
            "<title>R&amp;D &lt;plan&gt;</title>\r\n<title>Q&amp;A</title>\r\n"
            "<title>\xE3\x81\xBE\xE3\x81\xA8\xE3\x82\x81</title>\r\n</data>\r\n");
  EXPECT_TRUE(Exists(folder() + "vantrelwum.min.js"));
  EXPECT_TRUE(Exists(folder() + "media.css"));

  // The pages: the title escaped where it lands.
  const std::string html5 = ReadAll(root_ / "deck.html5.html");
  EXPECT_NE(html5.find("<title>Q&amp;A &lt;draft&gt; 2024</title>\r\n"), npos) << html5;
  EXPECT_NE(html5.find("start('deck.html5.files',1,'vantrelwum_divmain','','')"), npos);
  const std::string page = ReadAll(root_ / "deck.html");
  EXPECT_NE(page.find("<TITLE>Q&amp;A &lt;draft&gt; 2024</TITLE>\n"), npos) << page;
  EXPECT_NE(page.find("charset=iso-8859-1"), npos);
  EXPECT_NE(ReadAll(root_ / "deck.js").find("<PARAM name=\"MOVIE\" value=\"deck.swf\">"), npos);

  // The log names the movie and then every page, in the order they were written.
  const std::string log = root_.log();
  size_t at = 0;
  for (const char* name : {"deck.swf", "deck.html5.html", "deck.html", "deck.js"}) {
    const size_t found = log.find("outputfile:" + (root_ / name) + "\r\n", at);
    ASSERT_NE(found, npos) << name << "\n" << log;
    at = found;
  }

  // The movie itself: one start label per slide.
  const auto parsed = swftest::ParseMovieFile(movie());
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(swftest::CheckMovie(parsed.value), "");
  std::vector<std::string> starts;
  for (const swftest::Tag& tag : parsed.value.tags) {
    if (tag.code != 43) continue;  // FrameLabel
    const auto label = swftest::DecodeFrameLabel(tag);
    ASSERT_TRUE(label.ok());
    if (std::regex_match(label.value.name, std::regex("[0-9]+\\.0"))) {
      starts.push_back(label.value.name);
    }
  }
  EXPECT_EQ(starts, (std::vector<std::string>{"1.0", "2.0", "3.0"}));
}

TEST_F(Html5Output, JapaneseLogAndTitleOfLanguageZero) {
  Describe("会議 & <資料>");
  // The same file with LANGUAGE 0: Japanese log lines and a Shift_JIS host page.
  std::string text = ReadAll(root_.description());
  text.replace(text.find("LANGUAGE:1"), 10, "LANGUAGE:0");
  WriteAll(root_.description(), text);
  ASSERT_EQ(Convert(), 0) << root_.log();

  const std::string japanese = platform::codepage::Ansi("出力ファイル:");
  const std::string log = root_.log();
  for (const char* name : {"deck.swf", "deck.html5.html", "deck.html", "deck.js"}) {
    EXPECT_NE(log.find(japanese + (root_ / name) + "\r\n"), npos) << name;
  }
  EXPECT_EQ(log.find("outputfile:"), npos);
  // The HTML5 page is UTF-8 throughout; the Flash page keeps the ANSI bytes.
  EXPECT_NE(ReadAll(root_ / "deck.html5.html")
                .find("<title>\xE4\xBC\x9A\xE8\xAD\xB0 &amp; &lt;\xE8\xB3\x87\xE6\x96\x99&gt;"
                      "</title>\r\n"),
            npos);
  const std::string page = ReadAll(root_ / "deck.html");
  EXPECT_NE(page.find("charset=Shift_JIS"), npos);
  EXPECT_NE(page.find("<TITLE>" + platform::codepage::Ansi("会議") + " &amp; &lt;" +
                      platform::codepage::Ansi("資料") + "&gt;</TITLE>\n"),
            npos);
  for (int n = 1; n <= kSlides; ++n) EXPECT_TRUE(IsWellFormedXml(folder() + DataFileName(n)));
  EXPECT_TRUE(IsWellFormedXml(folder() + "list.xml"));
}

TEST_F(Html5Output, DividedOutputHasOneDataFilePerSlideMovieAndMainMovieBodies) {
  Describe("Divided", 1);
  ASSERT_EQ(Convert(), 0) << root_.log();
  for (int n = 1; n <= kSlides; ++n) {
    SCOPED_TRACE(n);
    char movie[32];
    std::snprintf(movie, sizeof movie, "deck%04d.swf", n);
    EXPECT_TRUE(Exists(root_ / movie));
    const std::string data = ReadAll(folder() + DataFileName(n));
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<pptdata>\r\n<slidecount>3</slidecount>\r\n"
        "<division>1</division>\r\n<fps>12</fps>\r\n<pngs></pngs>\r\n<jpgs>";
    EXPECT_EQ(data.substr(0, head.size()), head);
    const std::string tail = "</code>\r\n</pptdata>\r\n";
    ASSERT_GE(data.size(), tail.size());
    EXPECT_EQ(data.substr(data.size() - tail.size()), tail);
    EXPECT_TRUE(IsWellFormedXml(folder() + DataFileName(n)));
    // The slide's picture carries the slide number in front of its own.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(data, m, std::regex("<jpgs>([0-9]+)</jpgs>")));
    char picture[32];
    std::snprintf(picture, sizeof picture, "%04d%08d.jpg", n, std::stoi(m[1].str()));
    EXPECT_TRUE(Exists(folder() + picture)) << picture;
    // The main movie's lines of the slide: body lines only, no header.
    char mainName[32];
    std::snprintf(mainName, sizeof mainName, "%04dmain.xml", n);
    const std::string main = ReadAll(folder() + mainName);
    EXPECT_EQ(main.find("<?xml"), npos);
    EXPECT_NE(main.find("<lbl>" + std::to_string(n) + ".0</lbl>\r\n"), npos) << main;
  }
  EXPECT_TRUE(IsWellFormedXml(folder() + "list.xml"));
  EXPECT_TRUE(IsWellFormedXml(folder() + "config.xml"));
  EXPECT_TRUE(Exists(root_ / "deck.html5.html"));
}

// The example the README's main command converts: its description file (with its folder
// placeholders filled in) and pictures give a movie with one start label per slide, the host
// pages and the HTML5 package.
TEST_F(Html5Output, BundledExampleConverts) {
  const std::string example = std::string(QOV_SOURCE_DIR) + "/examples/deck/";
  for (const auto& entry : std::filesystem::directory_iterator(example + "work")) {
    std::filesystem::copy(entry.path(), root_.work() + entry.path().filename().string(),
                          std::filesystem::copy_options::overwrite_existing |
                              std::filesystem::copy_options::recursive);
  }
  std::string text = ReadAll(root_.description());
  ASSERT_NE(text.find("@WORK@"), npos);
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"@WORK@", root_.work()},
                                 {"@INSTALL@", example + "install/"}}) {
    for (size_t at = text.find(from); at != npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  WriteAll(root_.description(), text);
  const std::string output = root_ / "example.swf";
  ASSERT_EQ(stagebuild(root_.description().c_str(), output.c_str(), 80, 100, 1, 1, 0, 0, 0), 0)
      << ReadAll(root_.work() + "logfile.txt");

  const auto parsed = swftest::ParseMovieFile(output);
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.value.header.signature, "CWS");
  EXPECT_EQ(swftest::CheckMovie(parsed.value), "");
  std::vector<std::string> starts;
  for (const swftest::Tag& tag : parsed.value.tags) {
    if (tag.code != 43) continue;
    const auto label = swftest::DecodeFrameLabel(tag);
    ASSERT_TRUE(label.ok());
    if (std::regex_match(label.value.name, std::regex("[0-9]+\\.0"))) {
      starts.push_back(label.value.name);
    }
  }
  EXPECT_EQ(starts, (std::vector<std::string>{"1.0", "2.0", "3.0", "4.0"}));
  // Slide 1's sound: one DefineSound, the HTML5 sound track and its record.
  EXPECT_EQ(std::count_if(parsed.value.tags.begin(), parsed.value.tags.end(),
                          [](const swftest::Tag& t) { return t.code == swftest::kTagDefineSound; }),
            1);
  EXPECT_TRUE(Exists(root_ / "example.html5.files/1.wav"));
  EXPECT_NE(ReadAll(root_ / "example.html5.files/config.xml").find("<snd>1,"), npos);
  for (const char* name :
       {"example.html", "example.js", "example.html5.html", "example.html5.files/config.xml",
        "example.html5.files/list.xml", "example.html5.files/0004.xml"}) {
    EXPECT_TRUE(Exists(root_ / name)) << name;
  }
  EXPECT_FALSE(Exists(root_ / "example.html5.files/0005.xml"));
  EXPECT_NE(ReadAll(root_ / "example.html5.html")
                .find("<title>\xE6\x96\xB0\xE8\xA3\xBD\xE5\x93\x81\xE3\x81\xAE\xE3\x81\x94"
                      "\xE7\xB4\xB9\xE4\xBB\x8B</title>"),
            npos);  // 新製品のご紹介
  for (int n = 1; n <= 4; ++n) {
    EXPECT_TRUE(IsWellFormedXml(root_ / ("example.html5.files/" + DataFileName(n))));
  }
}

}  // namespace
