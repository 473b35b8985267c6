/*
 * Drives the assembly of a movie's ActionScript 3 class end to end: script fragments go into
 * section files, which are joined into MainTimeline.as, compiled, and spliced as tags into a small
 * movie built byte by byte. A shell script placed first on PATH plays the compiler, so a test can
 * choose success, failure or a hang without a JVM. Sections must exist before text is added, the
 * movie and first-frame stream before a splice, and the header's length field is patched before
 * the result is parsed.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <memory>

#include "asm1_util.h"
#include "engine/assembly/as3compile.h"
#include "engine/assembly/fragments.h"
#include "engine/driver/progress.h"
#include "platform/codepage.h"
#include "tests/support/as3compiler.h"
#include "tests/support/swfdecode.h"
#include "tests/support/swfparser.h"

namespace {

using asm1::Exists;
using asm1::ReadAll;
using asm1::WriteAll;
using platform::codepage::Ansi;

// A small movie written by hand: header, FileAttributes (the kept bytes), then three frames.
struct HandMovie {
  std::string bytes;
  // Offset at which the splice inserts its tags: 20 header bytes plus the 6-byte FileAttributes
  // tag give 26.
  uint32_t kept = 0;
};

void PutU16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void PutU32(std::string& s, uint32_t v) {
  PutU16(s, static_cast<uint16_t>(v & 0xFFFF));
  PutU16(s, static_cast<uint16_t>(v >> 16));
}

// Builds a FrameLabel tag with the short header, code times 64 plus body length in one u16. The
// body is the name and its closing zero, so "2.0" gives 43 * 64 + 4 = 0x0AC4, written C4 0A. The
// short form ends at length 62, so a name may have at most 61 characters.
std::string Label(const std::string& name) {
  std::string t;
  PutU16(t, static_cast<uint16_t>(43 * 64 + name.size() + 1));
  return t + name + '\0';
}

HandMovie MakeMovie() {
  HandMovie m;
  std::string& s = m.bytes;
  s = "FWS";
  s += static_cast<char>(10);
  PutU32(s, 0);  // patched after the splice, as the driver does
  // RECT with 14-bit fields: 0, 8000, 0, 6000 twips (61 bits, one u64).
  uint64_t bits = 14;
  int nbits = 5;
  for (uint32_t v : {0u, 8000u, 0u, 6000u}) {
    bits = (bits << 14) | v;
    nbits += 14;
  }
  // 61 % 8 is 5, so 3 zero bits fill the last byte and the rectangle takes 8 bytes. The outer
  // modulo keeps an already aligned count from gaining an empty byte.
  int pad = (8 - nbits % 8) % 8;
  bits <<= pad;
  nbits += pad;
  for (int i = nbits - 8; i >= 0; i -= 8) s += static_cast<char>((bits >> i) & 0xFF);
  PutU16(s, 0x0C00);  // 12 frames per second
  PutU16(s, 3);
  // FileAttributes: 69 * 64 + 4 = 0x1144, with the ActionScript 3 bit 0x08 set. It has to stay the
  // first tag, so the splice goes after it.
  s += std::string("\x44\x11\x08\x00\x00\x00", 6);
  m.kept = static_cast<uint32_t>(s.size());
  s += std::string("\x43\x02\xFF\xFF\xFF", 5);  // SetBackgroundColor
  s += std::string("\x40\x00", 2);
  s += Label("2.0");
  s += std::string("\x40\x00", 2);
  s += std::string("\x40\x00", 2);
  s += std::string("\x00\x00", 2);
  return m;
}

// The splice leaves the length field at offset 4 as it found it, here 0, so the tests call this
// before parsing. Four bytes replace four, so the size just measured stays right.
void PatchLength(const std::string& path) {
  std::string s = ReadAll(path);
  std::string len;
  PutU32(len, static_cast<uint32_t>(s.size()));
  s.replace(4, 4, len);
  WriteAll(path, s);
}

std::vector<uint16_t> TagCodes(const swftest::Movie& m) {
  std::vector<uint16_t> codes;
  for (const auto& t : m.tags) codes.push_back(t.code);
  return codes;
}

class Asm1Compile : public asm1::WorkFolderTest {
 protected:
  void SetUp() override {
    WorkFolderTest::SetUp();
    driver::Settings().ScriptMode = 3;
    driver::Settings().SwfVersion = 10;
    driver::Settings().SectionSuffix = ".AS";
    flags_ = std::make_unique<assembly::FrameScriptFlags>();
    install_ = folder_ + "install/";
    bin_ = folder_ + "bin";
    ::mkdir(bin_.c_str(), 0755);
    movie_ = folder_ + "deck.swf";
  }

  // A fake java first on PATH: writes the .abc beside the source (or fails) and keeps its
  // arguments, one per line.
  void FakeJava(bool succeed) {
    // The loop leaves src at the last argument, the source path, from which the .abc path is made.
    // The arguments are logged before the outcome, so a failing run records them too.
    std::string script =
        "#!/bin/sh\n"
        "for a in \"$@\"; do src=\"$a\"; done\n"
        "printf '%s\\n' \"$@\" > \"" +
        folder_ + "java-args.txt\"\n";
    // The octal bytes are the ABC version 10 00 2E 00. The failing variant exits with 3 and leaves
    // no .abc.
    script += succeed ? "printf '\\020\\000\\056\\000FAKE-ABC' > \"${src%.as}.abc\"\nexit 0\n"
                      : "echo 'MainTimeline.as: error' >&2\nexit 3\n";
    WriteAll(bin_ + "/java", script);
    ::chmod((bin_ + "/java").c_str(), 0755);
    // bin_ comes first so that the script hides an installed java. The variable belongs to the
    // whole process and outlasts this call, so a test needing another PATH sets it itself.
    setenv("PATH", (bin_ + ":/usr/bin:/bin").c_str(), 1);
  }

  void CreateSections() {
    ASSERT_EQ(assembly::CreatePackageSection(folder_, movie_), 0);
    ASSERT_EQ(assembly::CreateOtherClassSection(folder_), 0);
    ASSERT_EQ(assembly::CreateClassSection(folder_), 0);
    ASSERT_EQ(assembly::CreateMainVarSection(folder_), 0);
    ASSERT_EQ(assembly::CreateFunctionSection(folder_), 0);
    ASSERT_EQ(assembly::CreateLoadCompleteSection(folder_), 0);
    ASSERT_EQ(assembly::CreateBeforeAnimSection(folder_), 0);
    ASSERT_EQ(assembly::CreateSymbolClassList(folder_), 0);
  }

  // The scripted session whose MainTimeline.as is the golden file.
  void ScriptedSession() {
    // Fragments are appended, so the order of these calls shapes the golden text. Japanese text
    // goes through Ansi because the append functions take CP932 and store UTF-8.
    CreateSections();
    auto* f = flags_.get();
    // Character 0 is the main timeline. The package name spells the movie's file name in hex, with
    // letters counted from A for 0: deck is 64 65 63 6B, hence GE GF GD GL.
    EXPECT_EQ(assembly::AddSymbolClass(folder_, 0, "QOV_GEGFGDGL.MainTimeline"), 0);
    EXPECT_EQ(assembly::AppendOtherClassSection(
                  folder_, Ansi("class SND00012 extends Sound{} // 効果音\r\n")),
              0);
    EXPECT_EQ(assembly::AppendClassSection(folder_, "qovversion=\"1.00\";\r\n"), 0);
    // With a null table the text for frame 0 goes into the constructor. The next call passes the
    // table, so its text becomes the function of frame 0 and sets that frame's flag.
    EXPECT_EQ(assembly::AddFrameScript(folder_, Ansi("trace(\"始まり\");\r\n"), 0, nullptr), 0);
    EXPECT_EQ(assembly::AddFrameScript(folder_, "stop();\r\n", 0, f), 0);
    EXPECT_EQ(assembly::AddButtonHandlerBeforeAnim(folder_, "gotoAndPlay(\"1.1\");\r\n", "S00012",
                                                   assembly::kButtonClick, ""),
              0);
    EXPECT_EQ(assembly::AddVarDeclaration(folder_, Ansi("// 変数\r\n")), 0);
    EXPECT_EQ(assembly::AddVarDeclaration(folder_, "public var S00012;\r\n"), 0);
    EXPECT_EQ(assembly::AddPrefixedFrameFunction(folder_, "m1", "stop();\r\n", 2), 0);
    EXPECT_EQ(assembly::AppendFunctionSection(folder_, Ansi("// 関数\r\n")), 0);
    // Follows the button handler, so the before-animation section already arms S00012 when it is
    // copied to frame 3.
    EXPECT_EQ(assembly::AddBeforeAnimToFrame(folder_, 3, f), 0);
    EXPECT_EQ(assembly::AddFrameScript(folder_, "nowslide=\"1.END\";\r\n", 7, f), 0);
    EXPECT_EQ(assembly::AddFrameScript(folder_, Ansi("// スライド\r\n"), 7, f), 0);
    EXPECT_EQ(assembly::AppendLoadCompleteSection(folder_, Ansi("// 読込\r\nplay();\r\n")), 0);
  }

  // Called again before another splice, because a splice rewrites the movie in place. The stream
  // holds the first frame's tags, here one label.
  HandMovie WriteMovieAndFrame1() {
    HandMovie m = MakeMovie();
    WriteAll(movie_, m.bytes);
    WriteAll(folder_ + assembly::kFrame1Stream, Label("1.0"));
    return m;
  }

  std::unique_ptr<assembly::FrameScriptFlags> flags_;
  std::string install_, bin_, movie_;
};

TEST_F(Asm1Compile, ScriptedSessionMatchesGoldenAndSplices) {
  ScriptedSession();
  FakeJava(true);
  HandMovie m = WriteMovieAndFrame1();
  ASSERT_EQ(
      assembly::SpliceAs3IntoMovie(install_, folder_, movie_, m.kept, flags_.get(), ".AS", 1, ""),
      0);
  std::string golden = ReadAll(asm1::Fixture("MainTimeline.golden.as"));
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(ReadAll(folder_ + "MainTimeline.as"), golden);
  EXPECT_EQ(ReadAll(folder_ + "deck.as"), golden);  // ASOUTPUT "1"
  EXPECT_TRUE(IsListed(folder_ + "MainTimeline.as"));
  EXPECT_TRUE(IsListed(folder_ + "MainTimeline.abc"));
  // The source has to be the last argument, since the script derives its output path from it. JVM
  // options stand before -jar, because java passes what follows the jar to the program.
  EXPECT_EQ(ReadAll(folder_ + "java-args.txt"),
            testsupport::JavaOptionLines() + "-jar\n" + install_ + "asc.jar\n-AS3\n-import\n" + install_ + "builtin.abc\n-import\n" +
                install_ + "flashglobal.abc\n" + folder_ + "MainTimeline.as\n");
  EXPECT_FALSE(Exists(folder_ + "FRAME1.DAT"));

  PatchLength(movie_);
  auto decoded = swftest::ParseMovieFile(movie_);
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  const swftest::Movie& mv = decoded.value;
  // The stand-in compiler's ABC is no byte code: the tags only.
  EXPECT_EQ(swftest::CheckMovie(mv, swftest::MovieRules::kTags), "");
  using namespace swftest;
  // The new tags lie between FileAttributes and the old first tag, so they belong to the first
  // frame. DoABC precedes SymbolClass, which binds a character to a class the ABC defines.
  EXPECT_EQ(TagCodes(mv),
            (std::vector<uint16_t>{kTagFileAttributes, kTagFrameLabel, kTagDoAbc, kTagSymbolClass,
                                   kTagSetBackgroundColor, kTagShowFrame, kTagFrameLabel,
                                   kTagShowFrame, kTagShowFrame, kTagEnd}));
  auto fa = DecodeFileAttributes(mv.tags[0]);
  ASSERT_TRUE(fa.ok()) << fa.error;
  EXPECT_TRUE(fa.value.actionScript3);
  EXPECT_EQ(DecodeFrameLabel(mv.tags[1]).value.name, "1.0");
  auto abc = DecodeDoAbc(mv.tags[2]);
  ASSERT_TRUE(abc.ok()) << abc.error;
  EXPECT_EQ(abc.value.flags, 1u);
  EXPECT_EQ(abc.value.name, "");
  EXPECT_EQ(std::string(abc.value.abc.begin(), abc.value.abc.end()),
            std::string("\x10\x00\x2E\x00", 4) + "FAKE-ABC");
  auto sym = DecodeSymbolClass(mv.tags[3]);
  ASSERT_TRUE(sym.ok()) << sym.error;
  ASSERT_EQ(sym.value.size(), 1u);
  EXPECT_EQ(sym.value[0].id, 0);
  EXPECT_EQ(sym.value[0].name, "QOV_GEGFGDGL.MainTimeline");
  EXPECT_EQ(DecodeFrameLabel(mv.tags[6]).value.name, "2.0");

  auto parsed = swftest::RunSwfParser(movie_);
  EXPECT_TRUE(parsed.ok) << parsed.problem << "\n" << parsed.output;
  EXPECT_NE(parsed.output.find("DoABC"), std::string::npos) << parsed.output;
  EXPECT_NE(parsed.output.find("SymbolClass"), std::string::npos) << parsed.output;
}

// A compile error costs the script but not the movie: the splice returns 1, yet the first frame's
// label still goes in, giving eight tags instead of ten. Without that, the first frame would lose
// the contents of its stream.
TEST_F(Asm1Compile, FailedCompileKeepsEveryFrame) {
  ScriptedSession();
  FakeJava(false);
  HandMovie m = WriteMovieAndFrame1();
  EXPECT_EQ(
      assembly::SpliceAs3IntoMovie(install_, folder_, movie_, m.kept, flags_.get(), ".AS", 1, ""),
      1);
  EXPECT_FALSE(Exists(folder_ + "MainTimeline.abc"));
  // The source copy stays also when the compilation fails.
  EXPECT_EQ(ReadAll(folder_ + "deck.as"), ReadAll(folder_ + "MainTimeline.as"));
  PatchLength(movie_);
  auto decoded = swftest::ParseMovieFile(movie_);
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  EXPECT_EQ(swftest::CheckMovie(decoded.value), "");
  using namespace swftest;
  EXPECT_EQ(TagCodes(decoded.value),
            (std::vector<uint16_t>{kTagFileAttributes, kTagFrameLabel, kTagSetBackgroundColor,
                                   kTagShowFrame, kTagFrameLabel, kTagShowFrame, kTagShowFrame,
                                   kTagEnd}));
  EXPECT_NE(LogText().find("ERRORINFO:"), std::string::npos);
  auto parsed = swftest::RunSwfParser(movie_);
  EXPECT_TRUE(parsed.ok) << parsed.problem << "\n" << parsed.output;
  EXPECT_EQ(parsed.output.find("DoABC"), std::string::npos) << parsed.output;
}

TEST_F(Asm1Compile, InteractiveCompileShowsItsPass) {
  FakeJava(true);
  WriteAll(folder_ + "x.as", "package{}\r\n");
  std::vector<std::string> texts;
  driver::ResetProgressForLoad();
  CreateProgress(1);
  // The observer captures the local vector by reference, so it is cleared before the test returns;
  // a later notification would write to a dead object.
  driver::SetProgressObserver([&](const driver::ProgressDialog& d) { texts.push_back(d.text); });
  driver::Settings().SILENTMODE = 0;
  EXPECT_EQ(assembly::CompileAs3(install_, folder_ + "x.as"), 0);
  driver::Settings().SILENTMODE = 1;
  EXPECT_EQ(assembly::CompileAs3(install_, folder_ + "x.as"), 0);
  driver::SetProgressObserver({});
  driver::ResetProgressForLoad();
  // Two notifications arrive over both compiles, and the pass is named in the first one only.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("AS3 compile"), std::string::npos) << texts[0];
  EXPECT_EQ(texts[1].find("AS3 compile"), std::string::npos) << texts[1];
  EXPECT_TRUE(Exists(folder_ + "x.abc"));
}

TEST_F(Asm1Compile, MissingJavaCannotStart) {
  setenv("PATH", bin_.c_str(), 1);  // an empty folder
  WriteAll(folder_ + "x.as", "package{}\r\n");
  // 2 comes back when the compiler cannot start, as here, and when it is killed in the hang test.
  // The splice below turns it into its own failure value 1.
  EXPECT_EQ(assembly::CompileAs3(install_, folder_ + "x.as"), 2);
  ScriptedSession();
  HandMovie m = WriteMovieAndFrame1();
  EXPECT_EQ(
      assembly::SpliceAs3IntoMovie(install_, folder_, movie_, m.kept, flags_.get(), ".AS", 0, ""),
      1);
  EXPECT_FALSE(Exists(folder_ + "deck.as"));
  PatchLength(movie_);
  auto decoded = swftest::ParseMovieFile(movie_);
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  EXPECT_EQ(decoded.value.tags.size(), 8u);
}

// The script records its shell's pid and then execs sleep, which keeps that pid, so java.pid names
// the very process CompileAs3 must end. Without exec, killing the shell could leave sleep running
// as its child.
TEST_F(Asm1Compile, HungCompilerIsKilledAndLogged) {
  // A compiler that writes half an .abc and never ends.
  WriteAll(bin_ + "/java",
           "#!/bin/sh\nfor a in \"$@\"; do src=\"$a\"; done\nprintf 'AB' > \"${src%.as}.abc\"\n"
           "echo $$ > \"" + folder_ + "java.pid\"\nexec sleep 60\n");
  ::chmod((bin_ + "/java").c_str(), 0755);
  setenv("PATH", (bin_ + ":/usr/bin:/bin").c_str(), 1);
  WriteAll(folder_ + "x.as", "package{}\r\n");
  // A limit a busy machine still starts the script within.
  EXPECT_EQ(assembly::CompileAs3(install_, folder_ + "x.as", 3000), 2);
  const std::string pidText = ReadAll(folder_ + "java.pid");
  ASSERT_FALSE(pidText.empty());
  const pid_t pid = static_cast<pid_t>(std::stol(pidText));
  // Signal 0 delivers nothing and just tests for the process. A killed child nobody waited for
  // remains as a zombie and would make this return 0.
  EXPECT_NE(::kill(pid, 0), 0);  // gone, and reaped
  EXPECT_NE(LogText().find("ERRORINFO:ActionScript 3 compiler killed: not ended within 3000 ms"),
            std::string::npos)
      << LogText();
}

TEST_F(Asm1Compile, UserAbcReplacesTheGeneratedClass) {
  CreateSections();
  // This option bypasses the generated class. The fake java is installed anyway, because a call to
  // it would leave java-args.txt behind, and its absence shows that no compile ran.
  driver::Settings().AsOption = 1;
  FakeJava(true);
  // Without a user file only the first frame's tags go in.
  HandMovie m = WriteMovieAndFrame1();
  EXPECT_EQ(
      assembly::SpliceAs3IntoMovie(install_, folder_, movie_, m.kept, flags_.get(), ".AS", 0, ""),
      0);
  EXPECT_FALSE(Exists(folder_ + "java-args.txt"));
  EXPECT_FALSE(Exists(folder_ + "MainTimeline.as"));
  std::string spliced = ReadAll(movie_);
  // Compared as raw bytes, so the length is not patched: 26 kept bytes, the label, then the other
  // 19.
  EXPECT_EQ(spliced, m.bytes.substr(0, m.kept) + Label("1.0") + m.bytes.substr(m.kept));

  // With one, it becomes the DoABC and the symbol classes follow.
  EXPECT_EQ(assembly::AddSymbolClass(folder_, 0, "QOV_GEGFGDGL.MainTimeline"), 0);
  EXPECT_EQ(assembly::AddSymbolClass(folder_, 7, "SND00007"), 0);
  const std::string userAbc = std::string("\x10\x00\x2E\x00", 4) + "USER-ABC";
  WriteAll(folder_ + "user.abc", userAbc);
  m = WriteMovieAndFrame1();
  EXPECT_EQ(assembly::SpliceAs3IntoMovie(install_, folder_, movie_, m.kept, flags_.get(), ".AS", 0,
                                         folder_ + "user.abc"),
            0);
  PatchLength(movie_);
  auto decoded = swftest::ParseMovieFile(movie_);
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  ASSERT_GE(decoded.value.tags.size(), 4u);
  auto abc = swftest::DecodeDoAbc(decoded.value.tags[2]);
  ASSERT_TRUE(abc.ok()) << abc.error;
  EXPECT_EQ(std::string(abc.value.abc.begin(), abc.value.abc.end()), userAbc);
  auto sym = swftest::DecodeSymbolClass(decoded.value.tags[3]);
  ASSERT_TRUE(sym.ok()) << sym.error;
  ASSERT_EQ(sym.value.size(), 2u);
  EXPECT_EQ(sym.value[1].id, 7);
  EXPECT_EQ(sym.value[1].name, "SND00007");

  // A user file that is missing fails, and the movie still holds every frame.
  m = WriteMovieAndFrame1();
  // SYMBOL.AS still lists two classes, but without an ABC to define them no SymbolClass tag is
  // written either.
  EXPECT_EQ(assembly::SpliceAs3IntoMovie(install_, folder_, movie_, m.kept, flags_.get(), ".AS", 0,
                                         folder_ + "gone.abc"),
            1);
  EXPECT_EQ(ReadAll(movie_), m.bytes.substr(0, m.kept) + Label("1.0") + m.bytes.substr(m.kept));
}

TEST_F(Asm1Compile, SplicePointBeyondTheMovieLeavesItAlone) {
  CreateSections();
  FakeJava(true);
  HandMovie m = WriteMovieAndFrame1();
  // One past the end, 46 for the 45-byte movie. After a failed compile the label still goes in,
  // but here there is no place to insert it, so the file stays as it was.
  EXPECT_EQ(assembly::SpliceAs3IntoMovie(install_, folder_, movie_,
                                         static_cast<uint32_t>(m.bytes.size() + 1), flags_.get(),
                                         ".AS", 0, ""),
            1);
  EXPECT_EQ(ReadAll(movie_), m.bytes);
}

TEST_F(Asm1Compile, ConstructorEndAndLoadComplete) {
  CreateSections();
  ASSERT_EQ(assembly::BuildMainTimelineAs(folder_, flags_.get(), ".AS"), 0);
  std::string as = ReadAll(folder_ + "MainTimeline.as");
  // No frame is flagged yet, so the constructor closes right after super(). Nothing was appended
  // to the load-complete section, and no such function appears.
  EXPECT_NE(as.find("super();\r\n}\r\npublic var qovversion:String;"), std::string::npos);
  EXPECT_EQ(as.find("addFrameScript"), std::string::npos);
  EXPECT_EQ(as.find("loadComplete"), std::string::npos);
  EXPECT_EQ(as.substr(as.size() - 6), "}\r\n}\r\n");

  (*flags_)[0] = 1;
  (*flags_)[7] = 1;
  WriteAll(folder_ + "F00000.AS", "a();\r\n");  // F00007 missing: an empty frame function
  ASSERT_EQ(assembly::BuildMainTimelineAs(folder_, flags_.get(), ".AS"), 0);
  as = ReadAll(folder_ + "MainTimeline.as");
  // The flagged frames become pairs of number and function in one call. addFrameScript counts from
  // 0, so 7 is the eighth frame.
  EXPECT_NE(as.find("super();\r\naddFrameScript(0,frame00000,7,frame00007);\r\n}\r\n"),
            std::string::npos);
  // The constructor names frame00007, so the function must exist even without a script file, or
  // the class would not compile.
  EXPECT_NE(as.find("public function frame00007():void{\r\n}\r\n"), std::string::npos);

  // Sections are read under the suffix given; a missing one fails the build.
  EXPECT_EQ(assembly::BuildMainTimelineAs(folder_, flags_.get(), ".ASSUB"), 1);
  std::remove((folder_ + "VAR.AS").c_str());
  EXPECT_EQ(assembly::BuildMainTimelineAs(folder_, nullptr, ".AS"), 1);
}

// A body of up to 62 bytes has its length in the tag's u16; 63 in those six bits announces a u32
// length after it. Both tables test the two sides of that border.
TEST_F(Asm1Compile, TagHeadersFollowTheBodySize) {
  struct Case {
    size_t abcSize;
    std::string head;
  } abcCases[] = {{57, std::string("\xBE\x14", 2)},
                  {58, std::string("\xBF\x14\x3F\x00\x00\x00", 6)}};
  // The DoABC body adds 5 bytes to the file: four of flags and the name's closing zero. 57 gives
  // 62, and 82 * 64 + 62 = 0x14BE; 58 gives 63, hence 0x14BF and the long length 3F 00 00 00.
  for (const auto& c : abcCases) {
    WriteAll(folder_ + "t.abc", std::string(c.abcSize, 'a'));
    swf::MovieFilePair p = swf::CreateMovieFilePair(folder_ + "tag.bin");
    EXPECT_EQ(assembly::WriteDoAbc(p, folder_ + "t.abc"), 0);
    swf::CloseMovieFilePair(p);
    std::string t = ReadAll(folder_ + "tag.bin");
    EXPECT_EQ(t.substr(0, c.head.size()), c.head) << c.abcSize;
    EXPECT_EQ(t.size(), c.head.size() + 5 + c.abcSize);
  }
  struct SymCase {
    size_t listSize;
    std::string head;
  } symCases[] = {{60, std::string("\x3E\x13", 2)},
                  {61, std::string("\x3F\x13\x3F\x00\x00\x00", 6)}};
  for (const auto& c : symCases) {
    // Three entries (u16 id, name, zero byte) filling the list's size; the count is theirs.
    const size_t first = c.listSize - 2 * 4;
    // The last two entries take 4 bytes each, so in a list of 60 the first takes 52: its id, 49
    // letters and a zero. With the two-byte count the body is 62, the short form's limit.
    WriteAll(folder_ + "SYMBOL.AS", std::string("\x01\x00", 2) + std::string(first - 3, 'x') +
                                        std::string("\0\x02\x00y\0\x03\x00z\0", 9));
    swf::MovieFilePair p = swf::CreateMovieFilePair(folder_ + "tag.bin");
    EXPECT_EQ(assembly::WriteSymbolClass(folder_, p, ".AS"), 0);
    swf::CloseMovieFilePair(p);
    std::string t = ReadAll(folder_ + "tag.bin");
    EXPECT_EQ(t.substr(0, c.head.size() + 2), c.head + std::string("\x03\x00", 2)) << c.listSize;
  }
  swf::MovieFilePair p = swf::CreateMovieFilePair(folder_ + "tag.bin");
  EXPECT_EQ(assembly::WriteDoAbc(p, folder_ + "none.abc"), 1);
  EXPECT_EQ(assembly::WriteSymbolClass(folder_, p, ".ASSUB"), 1);
  EXPECT_EQ(assembly::WriteFileAttributes(p), 0);
  // Mode 3 sets the ActionScript 3 bit 0x08, mode 1 leaves the flags zero. The two refused writes
  // above add no bytes, so the file holds 12.
  driver::Settings().ScriptMode = 1;
  EXPECT_EQ(assembly::WriteFileAttributes(p), 0);
  swf::CloseMovieFilePair(p);
  EXPECT_EQ(ReadAll(folder_ + "tag.bin"),
            std::string("\x44\x11\x08\x00\x00\x00\x44\x11\x00\x00\x00\x00", 12));
}

TEST_F(Asm1Compile, SymbolClassListEntries) {
  EXPECT_EQ(assembly::AddSymbolClass(folder_, 1, "A"), 1);  // no list yet
  ASSERT_EQ(assembly::CreateSymbolClassList(folder_), 0);
  EXPECT_TRUE(IsListed(folder_ + "SYMBOL.AS"));
  EXPECT_EQ(assembly::AddSymbolClass(folder_, 0x1234, "SND04660"), 0);
  // 255 bytes is the longest name taken; one more is refused, and id 3 stays off the list.
  EXPECT_EQ(assembly::AddSymbolClass(folder_, 2, std::string(255, 'n')), 0);
  EXPECT_EQ(assembly::AddSymbolClass(folder_, 3, std::string(256, 'n')), 1);
  // A character already listed keeps its one entry.
  EXPECT_EQ(assembly::AddSymbolClass(folder_, 0x1234, "SND04660"), 0);
  EXPECT_TRUE(assembly::SymbolClassListed(folder_, 0x1234));
  EXPECT_FALSE(assembly::SymbolClassListed(folder_, 3));
  EXPECT_EQ(ReadAll(folder_ + "SYMBOL.AS"), std::string("\x34\x12SND04660\0", 11) +
                                                std::string("\x02\x00", 2) + std::string(255, 'n') +
                                                std::string(1, '\0'));
  // The tag counts the list's entries.
  swf::MovieFilePair p = swf::CreateMovieFilePair(folder_ + "tag.bin");
  ASSERT_EQ(assembly::WriteSymbolClass(folder_, p, ".AS"), 0);
  swf::CloseMovieFilePair(p);
  const std::string tag = ReadAll(folder_ + "tag.bin");
  ASSERT_GE(tag.size(), 8u);
  // The list's 11 + 258 bytes exceed the short form, so the header takes 6 bytes and the count
  // starts at offset 6. It is 2, as neither the refused name nor the repeated id counts.
  EXPECT_EQ(tag.substr(6, 2), std::string("\x02\x00", 2));
}

TEST_F(Asm1Compile, ButtonHandlers) {
  CreateSections();
  // 3 asks for both handlers, and the last argument goes into the function names before the event.
  // One call feeds three sections: the arming, the functions and the variable.
  EXPECT_EQ(assembly::AddButtonHandlerPairBeforeAnim(folder_, "a();\r\n", "b();\r\n", "S00005", 3,
                                                     "SOUND"),
            0);
  std::string before = ReadAll(folder_ + "BEFOREANIM.AS");
  EXPECT_EQ(before,
            "if (S00005!=null){\r\n"
            "S00005.buttonMode=true;\r\n"
            "S00005.addEventListener(MouseEvent.CLICK,onS00005_SOUNDCLICK);\r\n"
            "S00005.addEventListener(MouseEvent.MOUSE_OVER,onS00005_SOUNDOVER);\r\n"
            "}\r\n");
  EXPECT_EQ(ReadAll(folder_ + "FUNCTION.AS"),
            "public function onS00005_SOUNDCLICK(e:Event):void{\r\na();\r\n}\r\n"
            "public function onS00005_SOUNDOVER(e:Event):void{\r\nb();\r\n}\r\n");
  EXPECT_NE(ReadAll(folder_ + "VAR.AS").find("public var S00005;\r\n"), std::string::npos);

  EXPECT_EQ(assembly::AddButtonHandlerToFrame(folder_, "c();\r\n", "S00009", 4, flags_.get(),
                                              assembly::kButtonOver, ""),
            0);
  // The frame's arming, run by its script (which may be empty) and by armframes.
  EXPECT_EQ(ReadAll(folder_ + "F00004.AS"), "");
  EXPECT_EQ(ReadAll(folder_ + "A00004.AS"),
            "if (S00009!=null){\r\n"
            "S00009.buttonMode=true;\r\n"
            "S00009.addEventListener(MouseEvent.MOUSE_OVER,onS00009_OVER);\r\n"
            "}\r\n");
  // The script bit gives the frame a function although F00004.AS is empty; the arming bit records
  // that A00004.AS belongs to it.
  EXPECT_EQ((*flags_)[4], assembly::kFrameScript | assembly::kFrameArming);
  EXPECT_EQ(assembly::AddButtonHandlerToFrame(folder_, "c();\r\n", "S00010", 16000, flags_.get(),
                                              assembly::kButtonClick, ""),
            1);
  EXPECT_EQ(assembly::AddButtonHandlerBeforeAnim(folder_, "d();\r\n", "S00011", 0, ""), 1);
}

}  // namespace
