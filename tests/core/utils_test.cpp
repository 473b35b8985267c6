/*
 * Pins down the engine's small helpers: file-name kinds, path pieces, text lists, slide selection,
 * sound records, registry reads, number parsing and the font chosen for one character. The tests
 * call a helper directly and compare its result with a literal, often from a table of cases. Some
 * of them change state of the whole process, namely the engine settings, an environment variable
 * and the simulated system version. They put it back or reset it at the end, because a later test
 * in the same process would see it.
 */
#include "engine/core/utils.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "test_dir.h"

namespace driver {
namespace {

using testing_support::ReadAll;
using testing_support::TestDir;
using testing_support::WriteAll;

// ---- File-name kinds ----

TEST(FileNameKinds, TableOfNames) {
  // One row holds the expected answers of the eight checks for one name. The kinds overlap: an m4v
  // name is a shape movie, a movie and MP4 at once, while a wmv name is a shape movie and Windows
  // media but no movie.
  struct Case {
    const char* name;
    int shapeMovie, movie, windowsMedia, gif, mp4, swf, sound, wma;
  };
  const Case cases[] = {
      // name             shapeMovie movie wm gif mp4 swf sound wma
      {"clip.AVI", 1, 1, 0, 0, 0, 0, 0, 0},
      {"clip.mpeg", 1, 1, 0, 0, 0, 0, 0, 0},
      {"clip.MPEG", 1, 1, 0, 0, 0, 0, 0, 0},
      {"clip.m4v", 1, 1, 0, 0, 1, 0, 0, 0},
      {"clip.Mp4", 1, 1, 0, 0, 1, 0, 0, 0},
      {"clip.wmv", 1, 0, 1, 0, 0, 0, 0, 0},
      {"clip.asf", 1, 0, 1, 0, 0, 0, 0, 0},
      {"anim.gif", 1, 0, 0, 1, 0, 0, 0, 0},
      {"movie.swf", 0, 0, 0, 0, 0, 1, 0, 0},
      {"a.WAV", 0, 0, 0, 0, 0, 0, 1, 0},
      {"a.mp3", 0, 0, 0, 0, 0, 0, 1, 0},
      {"a.wma", 0, 0, 0, 0, 0, 0, 1, 1},
      {"noextension", 0, 0, 0, 0, 0, 0, 1, 0},  // a sound: no dot at all
      {"", 0, 0, 0, 0, 0, 0, 0, 0},
      {"avi", 0, 0, 0, 0, 0, 0, 1, 0},
      {"picture.png", 0, 0, 0, 0, 0, 0, 0, 0},
      {"clipavi", 0, 0, 0, 0, 0, 0, 1, 0},
  };
  // The name is streamed into each check because the rows share these lines, and a failure would
  // not tell which row it came from.
  for (const Case& c : cases) {
    EXPECT_EQ(IsShapeMovieFileName(c.name), c.shapeMovie) << c.name;
    EXPECT_EQ(IsMovieFileName(c.name), c.movie) << c.name;
    EXPECT_EQ(IsWindowsMediaFileName(c.name), c.windowsMedia) << c.name;
    EXPECT_EQ(IsGifFileName(c.name), c.gif) << c.name;
    EXPECT_EQ(IsMp4FileName(c.name), c.mp4) << c.name;
    EXPECT_EQ(IsSwfFileName(c.name), c.swf) << c.name;
    EXPECT_EQ(IsSoundFileName(c.name), c.sound) << c.name;
    EXPECT_EQ(IsWmaFileName(c.name), c.wma) << c.name;
  }
}

TEST(FileNameKinds, HasExtensionComparesFromTheLastDot) {
  EXPECT_EQ(HasExtension("script.aso", ".ASO"), 1);
  EXPECT_EQ(HasExtension("script", ".ASO"), 0);
  EXPECT_EQ(HasExtension("", ".ASO"), 0);
  EXPECT_EQ(HasExtension("a.aso.bak", ".aso"), 0);
  EXPECT_EQ(HasExtension("x.abc", ".abc"), 1);
}

// ---- Path and name pieces ----

TEST(PathPieces, NamesFoldersAndExtensions) {
  EXPECT_EQ(GetFileNamePart("c:\\work\\pic.png"), "pic.png");
  EXPECT_EQ(GetFileNamePart("/work/pic.png"), "pic.png");
  EXPECT_EQ(GetFileNamePart("pic.png"), "pic.png");
  // 0x955C ("表") ends in a 0x5C trail byte, which is no separator.
  EXPECT_EQ(GetFileNamePart("c:\\\x95\x5C.png"), "\x95\x5C.png");
  // Here the trail byte 0x5C is the last byte of the path. A search for the last backslash byte by
  // byte would return the whole text instead of the folder.
  EXPECT_EQ(GetFolderPart("c:\\\x95\x5C"), "c:\\");
  EXPECT_EQ(GetFolderPart("c:\\work\\pic.png"), "c:\\work\\");
  EXPECT_EQ(GetFolderPart("pic.png"), "");
  EXPECT_EQ(GetUrlNamePart("http://host/a/b.html"), "b.html");
  // Only the forward slash separates in a URL, so a Windows path comes back whole.
  EXPECT_EQ(GetUrlNamePart("c:\\a\\b.html"), "c:\\a\\b.html");
  EXPECT_EQ(GetExtension("a.b.jpg"), "jpg");
  EXPECT_EQ(GetExtension("noext"), "");
  EXPECT_EQ(StripExtension("a.b.jpg"), "a.b");
  EXPECT_EQ(StripExtension("noext"), "noext");
  EXPECT_EQ(ReplaceExtension("out.swf", "csv"), "out.csv");
  EXPECT_EQ(ReplaceExtension("noext", "csv"), "noext.csv");
  // The last dot may belong to a folder name.
  EXPECT_EQ(ReplaceExtension("c:\\my.folder\\file", "lst"), "c:\\my.lst");
}

// The name is "QOV_" followed by two letters for each byte, upper half first, counted from A. The
// byte 0x61 has the halves 6 and 1, which give G and B; 0x10 gives B and A.
TEST(PathPieces, MakePackageNameTwoLettersPerByte) {
  EXPECT_EQ(MakePackageName("a"), "QOV_GB");
  EXPECT_EQ(MakePackageName(""), "QOV_");
  // The length 3 is passed because the text begins with a zero byte, where a plain literal would
  // end.
  EXPECT_EQ(MakePackageName(std::string("\x00\xFF\x10", 3)), "QOV_AAPPBA");
  const std::string longName(300, 'a');  // no fixed buffer to overrun
  const std::string package = MakePackageName(longName);
  EXPECT_EQ(package.size(), 4u + 600u);
  EXPECT_EQ(package.substr(package.size() - 2), "GB");
}

TEST(PathPieces, ResolveMediaPathTriesThePathThenTheReferenceFolder) {
  TestDir dir;
  WriteAll(dir / "sound.wav", "s");
  WriteAll(dir / "convert.txt", "c");
  EXPECT_EQ(ResolveMediaPath(dir / "convert.txt", dir / "sound.wav"), dir / "sound.wav");
  // This path does not exist, so its last part, sound.wav, is looked for in the folder of
  // convert.txt. The result is the path that was found, not the one asked for.
  EXPECT_EQ(ResolveMediaPath(dir / "convert.txt", "d:\\elsewhere\\sound.wav"), dir / "sound.wav");
  EXPECT_EQ(ResolveMediaPath(dir / "convert.txt", "d:\\elsewhere\\missing.wav"), "");
  EXPECT_EQ(FileExists(dir.path()), 0);  // a folder is no file
  EXPECT_EQ(FileExists(dir / "missing"), 0);
}

// ---- Texts and lists ----

TEST(GetTextLine, LinesFromOneAndTheWholeTextPastTheEnd) {
  EXPECT_EQ(GetTextLine("a\nbb\nccc", 0), "a\nbb\nccc");
  EXPECT_EQ(GetTextLine("a\nbb\nccc", 1), "a");
  EXPECT_EQ(GetTextLine("a\nbb\nccc", 2), "bb");
  EXPECT_EQ(GetTextLine("a\nbb\nccc", 3), "ccc");
  EXPECT_EQ(GetTextLine("a\nbb\nccc", 4), "a\nbb\nccc\n");
  // Lines are split at the line feed alone, so the carriage return stays on the line.
  EXPECT_EQ(GetTextLine("a\r\nb", 1), "a\r");
  EXPECT_EQ(GetTextLine("", 1), "");
}

TEST(WriteTextListLine, SignedThenUnsignedFieldsThenQuotedText) {
  TestDir dir;
  {
    // The file object ends with this block, before the list is read back below.
    platform::fs::File f;
    ASSERT_TRUE(f.Open(dir / "list.csv", platform::fs::File::Mode::Write));
    // The second field must be written unsigned: 65535 taken as a signed 16-bit number would come
    // out as -1.
    EXPECT_EQ(WriteTextListLine(f, -1, 65535, 3, "\x93\xFA\x96\x7B"), 0);
    EXPECT_EQ(WriteTextListLine(f, 2, 0, 0, ""), 0);
  }
  EXPECT_EQ(ReadAll(dir / "list.csv"), "-1,65535,3,\"\x93\xFA\x96\x7B\"\r\n2,0,0,\"\"\r\n");
  platform::fs::File closed;
  // Writing to a file that was never opened gives 1, where success gives 0.
  EXPECT_EQ(WriteTextListLine(closed, 1, 1, 1, "x"), 1);
}

// The selection text is read four digits at a time: "00030005" names slides 3 and 5, and the group
// 0000 names the main movie. An empty text selects slide 3 and the main movie alike, so it works
// as no restriction.
TEST(SlideSelection, GroupsOfFourDigits) {
  EXPECT_EQ(IsSlideSelected(3, "00030005"), 1);
  EXPECT_EQ(IsSlideSelected(5, "00030005"), 1);
  EXPECT_EQ(IsSlideSelected(4, "00030005"), 0);
  EXPECT_EQ(IsSlideSelected(3, ""), 1);
  EXPECT_EQ(IsSlideSelected(30, "0003"), 0);
  EXPECT_EQ(IsMainMovieSelected("00030005"), 0);
  EXPECT_EQ(IsMainMovieSelected("0000"), 1);
  EXPECT_EQ(IsSlideSelected(3, "0000"), 0);
  EXPECT_EQ(IsMainMovieSelected(""), 1);
  EXPECT_EQ(IsMainMovieSelected("0003abcd"), 1);  // a group that is no number reads as 0
  EXPECT_EQ(IsDecimalDigit("7"), 1);
  EXPECT_EQ(IsDecimalDigit("77"), 0);
  EXPECT_EQ(IsDecimalDigit(""), 0);
  EXPECT_EQ(IsDecimalDigit("a"), 0);
}

TEST(AnimScriptRows, OffsetPlusOneInTheFirstTwentyOfTheRow) {
  // A slot holds the offset plus one, which leaves 0 for an unused slot. The 5 in slot 0 therefore
  // marks offset 4, and the 12 in slot 19 marks offset 11.
  AnimScriptRows rows{};
  rows[7][0] = 5;
  rows[7][19] = 12;
  rows[7][20] = 30;  // past the first 20: not a mark
  EXPECT_EQ(IsAnimScriptOffset(rows, 7, 4), 1);
  EXPECT_EQ(IsAnimScriptOffset(rows, 7, 11), 1);
  EXPECT_EQ(IsAnimScriptOffset(rows, 7, 29), 0);
  EXPECT_EQ(IsAnimScriptOffset(rows, 8, 4), 0);
  EXPECT_EQ(IsAnimScriptOffset(rows, 500, 4), 0);    // no row 500
  EXPECT_EQ(IsAnimScriptOffset(rows, 8, 65535), 0);  // no 16-bit wrap onto empty slots
}

TEST(ConvertedSounds, FirstMatchAndFirstFreeRecord) {
  ConvertedSoundTable table{};
  // The two functions use 0 in opposite ways: a search gives 0 when nothing matches, while adding
  // gives 0 on success and 1 when the table is full.
  EXPECT_EQ(FindConvertedSound("a.wav", table), 0);
  EXPECT_EQ(AddConvertedSound(11, "a.wav", table), 0);
  EXPECT_EQ(AddConvertedSound(12, "b.wav", table), 0);
  EXPECT_EQ(FindConvertedSound("a.wav", table), 11);
  EXPECT_EQ(FindConvertedSound("b.wav", table), 12);
  EXPECT_EQ(FindConvertedSound("A.WAV", table), 0);  // exact
  // An empty path is what marks a record as free; the old sound id 11 may stay in it until the
  // record is filled again.
  table[0].path.clear();                             // freed record is reused first
  EXPECT_EQ(AddConvertedSound(13, "c.wav", table), 0);
  EXPECT_EQ(table[0].soundId, 13);

  // Gives every record a path, so that no free one is left for the next call.
  for (size_t i = 0; i < table.size(); ++i) table[i] = {1, "x" + std::to_string(i)};
  EXPECT_EQ(AddConvertedSound(99, "full.wav", table), 1);
  EXPECT_EQ(FindConvertedSound("full.wav", table), 0);
}

TEST(Html5PngList, CommaSeparatedNumbers) {
  // The list lives in the shared settings, so it is emptied before the test and again after it.
  // The first number gets no comma because the list is empty then.
  Settings().Html5PngList.clear();
  AppendHtml5PngNumber("3");
  AppendHtml5PngNumber("17");
  EXPECT_EQ(Settings().Html5PngList, "3,17");
  Settings().Html5PngList.clear();
}

// ---- Registry and system ----

TEST(RegistryAndSystem, LanguageDotNetAndVersionClass) {
  TestDir dir;
  // The pointer from getenv may become invalid once setenv runs, so the value is copied first.
  // Afterwards the pointer only tells whether the variable was set at all.
  const char* old = getenv("QOV_REGISTRY_MACHINE");
  const std::string saved = old ? old : "";
  // Points the machine root at a new, empty folder, so the first read finds no value and must give
  // 0.
  setenv("QOV_REGISTRY_MACHINE", dir.path().c_str(), 1);
  EXPECT_EQ(ReadRegistryLanguage(), 0u);
  ASSERT_EQ(platform::registry::WriteDword(platform::registry::Root::LocalMachine,
                                           "SOFTWARE\\Vantrel\\QOV", "Language", 1),
            platform::registry::kOk);
  EXPECT_EQ(ReadRegistryLanguage(), 1u);
  // A variable that was not set before is removed again, since an empty value would be a different
  // state.
  if (old) {
    setenv("QOV_REGISTRY_MACHINE", saved.c_str(), 1);
  } else {
    unsetenv("QOV_REGISTRY_MACHINE");
  }

  platform::system::SetDotNet2Installed(0);
  EXPECT_EQ(IsDotNet20Missing(), 1);
  platform::system::SetDotNet2Installed(1);
  EXPECT_EQ(IsDotNet20Missing(), 0);
  platform::system::SetDotNet2Installed(-1);

  platform::system::SetWindowsVersionClass(2);
  EXPECT_EQ(GetWindowsVersionClass(), 2);
  // Setting -1 ends the forced class: the next read gives 3, neither -1 nor the 2 from before.
  platform::system::SetWindowsVersionClass(-1);
  EXPECT_EQ(GetWindowsVersionClass(), 3);
}

// ---- Numbers, colours and sizes ----

TEST(StrToUl, WindowsThirtyTwoBitRules) {
  struct Case {
    const char* text;
    int base;
    // The result has 32 bits on each platform. Where unsigned long has 64 bits, the library's
    // strtoul would return 4294967296 for that text instead of stopping at 4294967295.
    uint32_t value;
    // Counts the bytes read, with leading spaces and the sign but without trailing spaces: "  24 "
    // uses 4 of its 5 bytes.
    size_t consumed;
  };
  // Base 0 takes the base from the prefix: 010 is octal 8, and 08 stops after its zero because 8
  // is no octal digit. A minus sign negates in 32 bits, so -1 gives 4294967295, while a number too
  // large gives that same value with either sign.
  const Case cases[] = {
      {"24", 0, 24, 2},
      {"  24 ", 0, 24, 4},
      {"0x10", 0, 16, 4},
      {"010", 0, 8, 3},
      {"abc", 0, 0, 0},
      {"-1", 0, 4294967295u, 2},
      {"4294967295", 0, 4294967295u, 10},
      {"4294967296", 0, 4294967295u, 10},
      {"99999999999999999999", 10, 4294967295u, 20},
      {"-99999999999", 10, 4294967295u, 12},
      {"0x", 0, 0, 1},
      {"08", 0, 0, 1},
      {"12ab", 10, 12, 2},
      {"ff", 16, 255, 2},
      {"0XfF", 16, 255, 4},
      {"+7", 0, 7, 2},
      {"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    // No row expects 99, so a call that left the count unwritten would fail.
    size_t consumed = 99;
    EXPECT_EQ(StrToUl(c.text, c.base, &consumed), c.value) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }
}

TEST(Colours, BgrAndRgbOrders) {
  uint8_t r, g, b;
  // Red is the lowest byte here, so 0x00332211 gives 0x11 for it; the RGB value further down keeps
  // blue in that place.
  SplitColorRef(0x00332211, r, g, b);
  EXPECT_EQ(r, 0x11);
  EXPECT_EQ(g, 0x22);
  EXPECT_EQ(b, 0x33);
  SplitRgbValue(0x00332211, r, g, b);
  EXPECT_EQ(r, 0x33);
  EXPECT_EQ(g, 0x22);
  EXPECT_EQ(b, 0x11);
  SplitColorRef(0xFF000000, r, g, b);
  // The three bytes are unsigned and are added as int, so a sum of 0 means that each one is 0.
  EXPECT_EQ(r + g + b, 0);
}

TEST(ParseSizeText, LowerCaseXAndMinimums) {
  struct Case {
    const char* text;
    uint32_t width, height;
  };
  // The text is split at its first small x, and each side is raised to its minimum of 600 or 320.
  // "0x400x500" therefore splits into 0 and 400x500, which gives 600 and 400. In "-1x-1" each side
  // wraps to 4294967295, far above the minimum.
  const Case cases[] = {
      {"800x600", 800, 600}, {"599x319", 600, 320},
      {"600x320", 600, 320}, {"800X600", 600, 320},    // no lower-case separator
      {"", 600, 320},        {"0x400x500", 600, 400},  // the hexadecimal prefix holds the first x
      {"1000x", 1000, 320},  {"-1x-1", 4294967295u, 4294967295u},
  };
  for (const Case& c : cases) {
    uint32_t w = 1, h = 1;
    ParseSizeText(c.text, w, h);
    EXPECT_EQ(w, c.width) << c.text;
    EXPECT_EQ(h, c.height) << c.text;
  }
}

// ---- Font name of one character ----

std::vector<std::pair<std::string, uint32_t>> g_glyphQueries;
// Answers glyph questions for the resolver and notes each one, so a test can check what was asked.
// The result 1 for the face "Lacking" is taken as a missing glyph, 0 as a present one.
int32_t FakeGlyphIndices(const char* face, uint32_t code) {
  g_glyphQueries.emplace_back(face, code);
  return std::string(face) == "Lacking" ? 1 : 0;
}

class ResolveCharFontNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keeps a copy of the whole settings, because the tests change the language and the glyph
    // entry in them.
    saved_ = Settings();
    ResetSettingsForLoad();
    SetDefaultFontName("Default Face");
    // The list is global, so questions left by an earlier test would spoil the counts.
    g_glyphQueries.clear();
  }
  void TearDown() override {
    Settings() = saved_;
    platform::system::SetWindowsVersionClass(-1);
  }
  EngineSettings saved_;
};

TEST_F(ResolveCharFontNameTest, WithoutGlyphmapOnlyQuotesAndTheYenSignChange) {
  const std::vector<std::string> links;
  EXPECT_EQ(ResolveCharFontName("\"Arial\"", 'A', links), "Arial");
  Settings().LANGUAGE = 0;
  // 0x5C is the backslash, which Japanese fonts draw as a yen sign. Language 0 moves it to the
  // default font; language 1 leaves the face alone.
  EXPECT_EQ(ResolveCharFontName("Arial", 0x5C, links), "Default Face");
  Settings().LANGUAGE = 1;
  EXPECT_EQ(ResolveCharFontName("Arial", 0x5C, links), "Arial");
}

TEST_F(ResolveCharFontNameTest, GlyphmapDecidesForOtherFaces) {
  Settings().GetGlyphIndicesX = &FakeGlyphIndices;
  // The spaces around the name must be ignored in the comparison, as "Linked Face" is expected to
  // match it.
  const std::vector<std::string> links = {" Linked Face "};
  EXPECT_EQ(ResolveCharFontName("Lacking", 0x3042, links), "Default Face");
  EXPECT_EQ(ResolveCharFontName("Having", 0x3042, links), "Having");
  EXPECT_EQ(ResolveCharFontName("Linked Face", 0x3042, links), "Linked Face");
  EXPECT_EQ(ResolveCharFontName("Default Face", 0x3042, links), "Default Face");
  // Four faces were resolved but two were asked about: the linked face and the default face are
  // accepted without a question.
  ASSERT_EQ(g_glyphQueries.size(), 2u);
  EXPECT_EQ(g_glyphQueries[0], (std::pair<std::string, uint32_t>{"Lacking", 0x3042}));

  // A face of 80 bytes or more reaches the entry cut to 79 bytes.
  g_glyphQueries.clear();
  // The cut applies to the question alone; the returned name keeps its 100 bytes.
  EXPECT_EQ(ResolveCharFontName(std::string(100, 'f'), 'A', links), std::string(100, 'f'));
  ASSERT_EQ(g_glyphQueries.size(), 1u);
  EXPECT_EQ(g_glyphQueries[0].first, std::string(79, 'f'));

  // Not Windows NT: the entry is not asked.
  g_glyphQueries.clear();
  platform::system::SetWindowsVersionClass(0);
  // The face comes back unchanged although the entry would have reported a missing glyph.
  EXPECT_EQ(ResolveCharFontName("Lacking", 0x3042, links), "Lacking");
  EXPECT_TRUE(g_glyphQueries.empty());
}

}  // namespace
}  // namespace driver
