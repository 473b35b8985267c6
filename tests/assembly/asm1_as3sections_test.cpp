/*
 * Creates and fills the section files that hold the pieces of the generated ActionScript 3 class,
 * then reads them back. SetUp makes the class, function and before-animation sections; a test that
 * needs another one makes it first. Two tables in memory, one for frames and one for animation
 * rows, record which scripts were added, so file and table are checked together. Passing null for
 * a table sends the text to the open constructor instead. The escaping test stands apart and needs
 * no folder.
 */
#include <gtest/gtest.h>

#include <memory>

#include "asm1_util.h"
#include "engine/assembly/as3sections.h"
#include "platform/codepage.h"

namespace {

using asm1::Exists;
using asm1::ReadAll;
using asm1::WriteAll;
using platform::codepage::Ansi;

class Asm1Sections : public asm1::WorkFolderTest {
 protected:
  void SetUp() override {
    WorkFolderTest::SetUp();
    driver::Settings().ScriptMode = 3;
    driver::Settings().SectionSuffix = ".AS";
    ASSERT_EQ(assembly::CreateClassSection(folder_), 0);
    ASSERT_EQ(assembly::CreateFunctionSection(folder_), 0);
    ASSERT_EQ(assembly::CreateBeforeAnimSection(folder_), 0);
    // make_unique value-initializes both tables, so they start at zero, which stands for no
    // script.
    flags_ = std::make_unique<assembly::FrameScriptFlags>();
    rows_ = std::make_unique<assembly::AnimScriptRows>();
  }
  // The suffix is fixed, so the test that switches SectionSuffix reads its files by full name.
  std::string Section(const std::string& name) { return ReadAll(folder_ + name + ".AS"); }

  std::unique_ptr<assembly::FrameScriptFlags> flags_;
  std::unique_ptr<assembly::AnimScriptRows> rows_;
};

// Ends inside the open constructor: text appended to this section becomes constructor code until
// the build closes it.
const char kClassHead[] =
    "public dynamic class MainTimeline extends MovieClip{\r\n"
    "public function MainTimeline(){\r\n"
    "super();\r\n";

TEST_F(Asm1Sections, SectionsAreCreatedRegisteredAndNamedBySuffix) {
  EXPECT_EQ(Section("CLASS"), kClassHead);
  EXPECT_TRUE(IsListed(folder_ + "CLASS.AS"));
  driver::Settings().SectionSuffix = ".ASSUB";
  // Folder and extension are dropped, with the backslash as separator. Each byte of the name gives
  // two letters, one per hex digit, counted from A for 0, so 6 and 1 become G and B.
  EXPECT_EQ(assembly::CreatePackageSection(folder_, "C:\\out\\ab.swf"), 0);
  // "ab" -> 0x61 0x62 -> GB GC.
  std::string pkg = ReadAll(folder_ + "PACKAGE.ASSUB");
  EXPECT_EQ(pkg.substr(0, pkg.find('\n') + 1), "package QOV_GBGC{\r\n");
  EXPECT_NE(pkg.find("import flash.display.MovieClip;\r\nimport flash.display.Sprite;\r\n"),
            std::string::npos);
  EXPECT_EQ(pkg.size() - pkg.find("import flash.geom.Rectangle;\r\n"),
            std::string("import flash.geom.Rectangle;\r\n").size());
  EXPECT_TRUE(IsListed(folder_ + "PACKAGE.ASSUB"));
  EXPECT_EQ(assembly::CreateNavBarVarSection(folder_), 0);
  std::string var = ReadAll(folder_ + "VAR.ASSUB");
  // rfind from position 0 can match at the start alone, so this is a prefix test.
  EXPECT_EQ(var.rfind("public var loader_obj:Loader;\r\npublic var url_obj:URLRequest;\r\n", 0),
            0u);
  const std::string last = "public var tmp:int;\r\npublic var BASEX:int;\r\n";
  EXPECT_EQ(var.substr(var.size() - last.size()), last);
}

TEST_F(Asm1Sections, VarSectionsOfMainAndSlideMovies) {
  ASSERT_EQ(assembly::CreateMainVarSection(folder_), 0);
  std::string main = Section("VAR");
  size_t lines = 0;
  for (char c : main) lines += c == '\n';
  EXPECT_EQ(lines, 44u);
  EXPECT_EQ(main.rfind("public var qovversion:String;\r\npublic var loader_obj:Loader;\r\n", 0),
            0u);
  EXPECT_NE(main.find("public var tmpmc:MovieClip;\r\npublic var url_obj:URLRequest;\r\n"
                      "public var sound_obj;\r\npublic var framestart:int;\r\n"),
            std::string::npos);
  EXPECT_NE(main.find("private var frame:int;\r\npublic var wait:int;\r\npublic var waitlabel:String;\r\n"
                      "public var loadmc:MovieClip;\r\npublic var startlabel3:String;\r\n"),
            std::string::npos);
  EXPECT_NE(main.find("public var LDS5:MovieClip;\r\npublic var loadingratio:int;\r\n"
                      "public var loadingtext:String;\r\npublic var LDTXT:TextField;\r\n"),
            std::string::npos);

  // Writes the same VAR.AS again. The lower count and the absent names below show that the main
  // movie's lines were replaced, not added to.
  ASSERT_EQ(assembly::CreateSlideVarSection(folder_), 0);
  std::string slide = Section("VAR");
  lines = 0;
  for (char c : slide) lines += c == '\n';
  EXPECT_EQ(lines, 29u);
  EXPECT_NE(slide.find("public var qovversion:String;\r\npublic var url_obj:URLRequest;\r\n"),
            std::string::npos);
  EXPECT_NE(slide.find("public var wait:int;\r\npublic var waitlabel:String;\r\npublic var mc_parent:MovieClip;\r\n"
                       "public var startlabelname:String;\r\npublic var earlysent:int;\r\n"
                       "private var tmpframe:int;\r\n"
                       "public var LDS1:MovieClip;\r\n"),
            std::string::npos);
  for (const char* gone : {"loader_obj", "mainloader", "lastloader3", "tmpmc", "loadmc",
                           "startlabel3", "drag", "endwait", "holdframe"})
    EXPECT_EQ(slide.find(gone), std::string::npos) << gone;
}

TEST_F(Asm1Sections, FrameScriptsRegisterPerFrame) {
  EXPECT_EQ(assembly::AddFrameScript(folder_, "a();\r\n", 15999, flags_.get()), 0);
  EXPECT_EQ((*flags_)[15999], 1);
  EXPECT_EQ(assembly::AddFrameScript(folder_, "b();\r\n", 16000, flags_.get()), 1);
  EXPECT_FALSE(Exists(folder_ + "F16000.AS"));
  // Cut to 16 bits, 70000 would be 4464, a valid frame, so the range has to be checked on the full
  // number.
  EXPECT_EQ(assembly::AddFrameScript(folder_, "b();\r\n", 70000, flags_.get()), 1);

  EXPECT_EQ(assembly::AddFrameScript(folder_, "one();\r\n", 7, flags_.get()), 0);
  EXPECT_EQ(assembly::AddFrameScript(folder_, "two();\r\n", 7, flags_.get()), 0);
  EXPECT_EQ(Section("F00007"), "one();\r\ntwo();\r\n");
  EXPECT_TRUE(IsListed(folder_ + "F00007.AS"));
  // A flag stays 1 however many scripts its frame gets, so frames 15999 and 7 add up to 2 although
  // three calls succeeded.
  size_t flagged = 0;
  for (uint8_t f : *flags_) flagged += f;
  EXPECT_EQ(flagged, 2u);

  // Without a table only frame 0 is taken, into the constructor, in call order.
  EXPECT_EQ(assembly::AddFrameScript(folder_, "x=1;\r\n", 0, nullptr), 0);
  EXPECT_EQ(assembly::AddFrameScript(folder_, "y=2;\r\n", 0, nullptr), 0);
  EXPECT_EQ(assembly::AddFrameScript(folder_, "z=3;\r\n", 1, nullptr), 1);
  EXPECT_EQ(Section("CLASS"), std::string(kClassHead) + "x=1;\r\ny=2;\r\n");
}

TEST_F(Asm1Sections, ConvertedSectionsTakeUtf8AndLongTextsWhole) {
  std::string jp = Ansi("// 日本語のコメント\r\n");
  EXPECT_EQ(assembly::AppendFunctionSection(folder_, jp), 0);
  EXPECT_EQ(Section("FUNCTION"), "// 日本語のコメント\r\n");
  // A handler far beyond the old 4096-byte conversion buffer is kept whole.
  std::string body = "public function big(e:Event):void{\r\n";
  while (body.size() < 9000) body += Ansi("trace(\"あいうえお\");\r\n");
  body += "}\r\n";
  EXPECT_EQ(assembly::AppendFunctionSection(folder_, body), 0);
  std::string utf8;
  ASSERT_TRUE(platform::codepage::AnsiToUtf8(body, utf8));
  // Makes sure the converted text really exceeds 4096 bytes; a shorter one would not test the long
  // case.
  EXPECT_GT(utf8.size(), 4096u);
  EXPECT_EQ(Section("FUNCTION"), "// 日本語のコメント\r\n" + utf8);
  // Text that is not CP932 is refused and writes nothing.
  EXPECT_EQ(assembly::AppendClassSection(folder_, std::string("\x81", 1)), 1);
  // 0x81 opens a two-byte character but no second byte follows. The section is unchanged, so a
  // failed conversion must end the call before anything is written.
  EXPECT_EQ(Section("CLASS"), kClassHead);
  EXPECT_NE(LogText().find("ERRORINFO:"), std::string::npos);
}

TEST_F(Asm1Sections, VarDeclarationsAppearOnce) {
  // SetUp makes no VAR section, and AddVarDeclaration returns 1 without one, as the end of this
  // test shows.
  WriteAll(folder_ + "VAR.AS", "");
  EXPECT_EQ(assembly::AddVarDeclaration(folder_, "public var S00012;\r\n"), 0);
  EXPECT_EQ(assembly::AddVarDeclaration(folder_, "public var S00012;\r\n"), 0);
  EXPECT_EQ(assembly::AddVarDeclaration(folder_, "public var S00013;\r\n"), 0);
  // The repeat is found although another line came in between, so comparing with the last line
  // would not be enough.
  EXPECT_EQ(assembly::AddVarDeclaration(folder_, "public var S00012;\r\n"), 0);
  EXPECT_EQ(Section("VAR"), "public var S00012;\r\npublic var S00013;\r\n");
  std::remove((folder_ + "VAR.AS").c_str());
  EXPECT_EQ(assembly::AddVarDeclaration(folder_, "public var S1;\r\n"), 1);
}

TEST_F(Asm1Sections, AnimationScriptsFillTheirRow) {
  EXPECT_EQ(assembly::AddAsAnim(folder_, "a();", 3, rows_.get(), 4), 0);
  EXPECT_EQ(assembly::AddAsAnim(folder_, "b();", 0, rows_.get(), 4), 0);
  EXPECT_EQ(assembly::AddAsAnim(folder_, "c();", 3, rows_.get(), 4), 0);
  // A row stores offset plus one in order of first use, leaving 0 for a free slot: offset 3 is
  // kept as 4 and offset 0 as 1. The second script for offset 3 joins the same file and takes no
  // new slot.
  EXPECT_EQ((*rows_)[4][0], 4);
  EXPECT_EQ((*rows_)[4][1], 1);
  EXPECT_EQ((*rows_)[4][2], 0);
  EXPECT_EQ(Section("FA0000400003"), "a();c();");
  EXPECT_EQ(Section("FA0000400000"), "b();");
  EXPECT_EQ(driver::IsAnimScriptOffset(*rows_, 4, 3), 1);
  EXPECT_EQ(driver::IsAnimScriptOffset(*rows_, 4, 5), 0);
  // Offsets from 20 on, and rows beyond the table, are refused; the table is untouched.
  EXPECT_EQ(assembly::AddAsAnim(folder_, "d();", 20, rows_.get(), 4), 1);
  EXPECT_EQ(assembly::AddAsAnim(folder_, "d();", 1, rows_.get(), 500), 1);
  EXPECT_EQ(assembly::AddAsAnim(folder_, "d();", 1, rows_.get(), 0xFFFF), 1);
  // Slot 2 is the next free one, so a refused call that still touched row 4 would show here.
  EXPECT_EQ((*rows_)[4][2], 0);
  EXPECT_NE(LogText().find("ERRORINFO:"), std::string::npos);
  // Without rows only offset 0, into the constructor.
  EXPECT_EQ(assembly::AddAsAnim(folder_, "e();\r\n", 0, nullptr, 4), 0);
  EXPECT_EQ(assembly::AddAsAnim(folder_, "f();\r\n", 1, nullptr, 4), 1);
  EXPECT_EQ(Section("CLASS"), std::string(kClassHead) + "e();\r\n");
}

TEST_F(Asm1Sections, BeforeAnimMovesIntoTheFrame) {
  // An empty section still gives the frame an (empty) script.
  EXPECT_EQ(assembly::AddBeforeAnimToFrame(folder_, 2, flags_.get()), 0);
  EXPECT_EQ((*flags_)[2], assembly::kFrameScript | assembly::kFrameArming);
  EXPECT_EQ(Section("F00002"), "");
  EXPECT_EQ(Section("A00002"), "");
  EXPECT_EQ(assembly::AppendBeforeAnimSection(folder_, "S00001.buttonMode=true;\r\n"), 0);
  EXPECT_EQ(assembly::AddFrameScript(folder_, "stop();\r\n", 5, flags_.get()), 0);
  EXPECT_EQ((*flags_)[5], assembly::kFrameScript);
  // The arming goes to A00005 and the frame's own script stays as it was. The section is copied,
  // not emptied, so without ClearBeforeAnimSection the same lines would go into a later frame too.
  EXPECT_EQ(assembly::AddBeforeAnimToFrame(folder_, 5, flags_.get()), 0);
  EXPECT_EQ(Section("F00005"), "stop();\r\n");
  EXPECT_EQ(Section("A00005"), "S00001.buttonMode=true;\r\n");
  EXPECT_EQ(Section("BEFOREANIM"), "S00001.buttonMode=true;\r\n");
  EXPECT_EQ(assembly::ClearBeforeAnimSection(folder_), 0);
  EXPECT_EQ(Section("BEFOREANIM"), "");
  EXPECT_EQ(assembly::AddBeforeAnimToFrame(folder_, 16000, flags_.get()), 1);
}

// Input is CP932, where a second byte can equal a backslash: 表 is 95 5C. Escaping byte by byte
// would double that half, so the text is taken character by character. A backslash, quote, CR or
// LF becomes two characters.
TEST(Asm1Escape, StringLiteralsCannotBeBrokenOut) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"http://a.example/x", "http://a.example/x"},
      {"C:\\dir\\f.swf", "C:\\\\dir\\\\f.swf"},
      {"a\");navigateToURL(x);(\"", "a\\\");navigateToURL(x);(\\\""},
      {"l1\r\nl2", "l1\\r\\nl2"},
      // CP932 "ソ" ends in 0x5C: it is one character, not a backslash.
      {Ansi("ソフト\\"), Ansi("ソフト") + "\\\\"},
      {Ansi("表\""), Ansi("表") + "\\\""},
  };
  for (const auto& c : cases) EXPECT_EQ(assembly::EscapeAs3String(c.in), c.out) << c.in;
}

}  // namespace
