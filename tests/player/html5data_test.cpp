#include "engine/player/html5data.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "engine/swf/output.h"
#include "player_test_support.h"

namespace player {
namespace {

using testing_support::IsWellFormedXml;
using testing_support::PlayerTest;
using testing_support::ReadAll;
using testing_support::WriteAll;
namespace fs = std::filesystem;

constexpr const char* kHeader12 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<pptdata>\r\n"
    "<slidecount>3</slidecount>\r\n"
    "<division>0</division>\r\n"
    "<fps>12</fps>\r\n"
    "<pngs></pngs>\r\n"
    "<jpgs></jpgs>\r\n"
    "<width>720</width>\r\n"
    "<height>540</height>\r\n"
    "<code>\r\n";

class Html5DataTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    driver::Settings().DisplayListEnabled = 1;
    folder = dir.folder() + "deck.html5.files/";
    work = dir.folder() + "work/";
    fs::create_directories(folder);
    fs::create_directories(work);
  }
  // Nothing but the finished data files is left behind.
  void ExpectNoStagingLeft() {
    EXPECT_FALSE(fs::exists(work + "xml.dat"));
    for (const auto& entry : fs::directory_iterator(folder)) {
      EXPECT_EQ(entry.path().extension(), ".xml") << entry.path();
    }
  }
  std::string folder;
  std::string work;
};

TEST_F(Html5DataTest, FrameRateIsTruncated) {
  EXPECT_EQ(Html5FrameRate(12.5), 12);
  EXPECT_EQ(Html5FrameRate(6.0), 6);
  EXPECT_EQ(Html5FrameRate(29.97), 29);
  EXPECT_EQ(Html5FrameRate(255.0), 255);
}

TEST_F(Html5DataTest, UndividedSlideGetsHeaderBodyAndTrailer) {
  swf::MovieFilePair main;
  // Lists of the previous slide are forgotten at the slide's start.
  driver::Settings().Html5PngList = "old";
  driver::Settings().Html5VideoEntry = "old";
  BeginHtml5Slide(folder, 3, 0, main, nullptr);
  EXPECT_EQ(driver::Settings().Html5PngList, "");
  EXPECT_EQ(driver::Settings().Html5VideoEntry, "");
  ASSERT_TRUE(main.displayList.IsOpen());

  swf::WriteDisplayLine(main, "<squ>0,0,720,540</squ>");
  swf::WriteDisplayLine(main, "<po>1,1,0,0,,,0</po>");
  driver::Settings().Html5PngList = "00000002.png";
  driver::Settings().Html5JpgList = "00000004.jpg,00000006.jpg";
  driver::Settings().Html5VideoEntry = "00000001.mp4,10,20,320,240";

  const Html5SlideHeader header{3, 0, Html5FrameRate(12.5), 720, 540};
  EXPECT_EQ(EndHtml5Slide(folder, work, 3, header, main, nullptr), 0);

  // The third slide record names "0003.xml" whatever its own number.
  const std::string path = folder + "0003.xml";
  EXPECT_EQ(ReadAll(path),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<pptdata>\r\n"
            "<slidecount>3</slidecount>\r\n"
            "<division>0</division>\r\n"
            "<fps>12</fps>\r\n"
            "<pngs>00000002.png</pngs>\r\n"
            "<jpgs>00000004.jpg,00000006.jpg</jpgs>\r\n"
            "<width>720</width>\r\n"
            "<height>540</height>\r\n"
            "<code>\r\n"
            "<squ>0,0,720,540</squ>\r\n"
            "<po>1,1,0,0,,,0</po>\r\n"
            "<lbl>3.END</lbl>\r\n"
            "<showframe/>\r\n"
            "</code>\r\n"
            "<video>00000001.mp4,10,20,320,240</video>\r\n"
            "</pptdata>\r\n");
  EXPECT_TRUE(IsWellFormedXml(path));
  ExpectNoStagingLeft();
}

TEST_F(Html5DataTest, DividedSlideKeepsMainLinesApartWithoutHeader) {
  swf::MovieFilePair main;
  swf::MovieFilePair slide;
  BeginHtml5Slide(folder, 1, 2, main, &slide);
  swf::WriteDisplayLine(main, "<lbl>1.0</lbl>");
  swf::WriteDisplayLine(slide, "<showframe/>");

  const Html5SlideHeader header{5, 2, 6, 640, 480};
  EXPECT_EQ(EndHtml5Slide(folder, work, 1, header, main, &slide), 0);

  EXPECT_EQ(ReadAll(folder + "0001main.xml"), "<lbl>1.0</lbl>\r\n");
  const std::string data = ReadAll(folder + "0001.xml");
  EXPECT_NE(data.find("<slidecount>5</slidecount>\r\n<division>2</division>\r\n<fps>6</fps>"),
            std::string::npos);
  // No converted video: "</code>" comes right before the end.
  EXPECT_TRUE(data.ends_with("<code>\r\n<showframe/>\r\n</code>\r\n</pptdata>\r\n"));
  EXPECT_TRUE(IsWellFormedXml(folder + "0001.xml"));
  ExpectNoStagingLeft();
}

TEST_F(Html5DataTest, BodiesAreCopiedWholeAtAnySize) {
  // 1024 bytes is one full block of the system's copy; the others straddle our own blocks.
  for (size_t size : {size_t{0}, size_t{1024}, size_t{65536}, size_t{200001}}) {
    std::string body;
    for (size_t i = 0; i < size; ++i) body += static_cast<char>('a' + i % 26);
    WriteAll(folder + "0002.xml", body);
    EXPECT_EQ(PrependHtml5DataHeader(folder, work, 2, 3, 0, 12, "", "", 720, 540), 0);
    EXPECT_EQ(ReadAll(folder + "0002.xml"), kHeader12 + body) << size;
  }
  // The driver names the folder with a closing backslash.
  WriteAll(folder + "0002.xml", "body\r\n");
  const std::string backslashFolder = folder.substr(0, folder.size() - 1) + "\\";
  EXPECT_EQ(PrependHtml5DataHeader(backslashFolder, work, 2, 3, 0, 12, "", "", 720, 540), 0);
  EXPECT_EQ(ReadAll(folder + "0002.xml"), std::string(kHeader12) + "body\r\n");
  ExpectNoStagingLeft();
}

TEST_F(Html5DataTest, FailedPrependKeepsTheOldFile) {
  const std::string path = folder + "0001.xml";
  WriteAll(path, "<po>1,1,0,0,,,0</po>\r\n");
  // Something that cannot be replaced stands where the new file would go.
  fs::create_directory(path + ".new");
  fs::create_directory(path + ".new/x");

  EXPECT_EQ(PrependHtml5DataHeader(folder, work, 1, 3, 0, 12, "", "", 720, 540), 1);
  EXPECT_EQ(ReadAll(path), "<po>1,1,0,0,,,0</po>\r\n");
  EXPECT_NE(LogText().find("ERRORINFO:"), std::string::npos);
}

TEST_F(Html5DataTest, WriteFailureWhileCopyingKeepsTheOldFile) {
  const std::string path = folder + "0001.xml";
  const std::string body(10000, 'b');
  WriteAll(path, body);
  // Writes past 4096 bytes of a file fail (EFBIG) while the limit holds.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int32_t result = PrependHtml5DataHeader(folder, work, 1, 3, 0, 12, "", "", 720, 540);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, savedHandler);

  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadAll(path), body);
  ExpectNoStagingLeft();
}

TEST_F(Html5DataTest, MissingDataFileLeavesNoFile) {
  EXPECT_EQ(PrependHtml5DataHeader(folder, work, 4, 3, 0, 12, "", "", 720, 540), 1);
  EXPECT_FALSE(fs::exists(folder + "0004.xml"));
  ExpectNoStagingLeft();
  EXPECT_NE(LogText().find("ERRORINFO:"), std::string::npos);
}

TEST_F(Html5DataTest, StaleStagingFileIsReplaced) {
  WriteAll(folder + "0001.xml", "body\r\n");
  WriteAll(folder + "0001.xml.new", "left over from a crash");
  EXPECT_EQ(PrependHtml5DataHeader(folder, work, 1, 3, 0, 12, "", "", 720, 540), 0);
  EXPECT_EQ(ReadAll(folder + "0001.xml"), std::string(kHeader12) + "body\r\n");
  ExpectNoStagingLeft();
}

TEST_F(Html5DataTest, ListsAndVideoAreEscapedAsXmlText) {
  swf::MovieFilePair main;
  BeginHtml5Slide(folder, 1, 0, main, nullptr);
  driver::Settings().Html5VideoEntry = "a&b<c>.mp4";
  const Html5SlideHeader header{1, 0, 12, 10, 10};
  EXPECT_EQ(EndHtml5Slide(folder, work, 1, header, main, nullptr), 0);
  const std::string path = folder + "0001.xml";
  EXPECT_NE(ReadAll(path).find("<video>a&amp;b&lt;c&gt;.mp4</video>\r\n"), std::string::npos);
  EXPECT_TRUE(IsWellFormedXml(path));

  swf::OutputFile out;
  ASSERT_TRUE(out.file.Open(folder + "h.xml", platform::fs::File::Mode::Write));
  WriteHtml5DataHeader(out, 1, 0, 12, "1&2.png", "<3>.jpg", 1, 1);
  out.file.Close();
  const std::string header2 = ReadAll(folder + "h.xml");
  EXPECT_NE(header2.find("<pngs>1&amp;2.png</pngs>\r\n<jpgs>&lt;3&gt;.jpg</jpgs>\r\n"),
            std::string::npos);
}

TEST_F(Html5DataTest, ClosedFileReceivesNoHeader) {
  swf::OutputFile closed;
  WriteHtml5DataHeader(closed, 1, 0, 12, "", "", 1, 1);
  EXPECT_FALSE(closed.failed);
}

}  // namespace
}  // namespace player
