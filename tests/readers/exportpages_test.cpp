/*
 * Checks the readers that pull sounds, pictures, timings and positions out of exported slide
 * pages. The pagescan tests cover the lower layer: what counts as a match in CP932 text, which
 * names may be joined to a folder and how a page is cut into chunks. The other tests mostly copy
 * the export fixture into a fresh WorkFolder, call a reader with a files folder and page number,
 * and compare the answers. Page 1 has CRLF line ends, page 3 is its LF copy, page 2 is missing and
 * page 9 holds values that point outside the work folder.
 */
#include "engine/input/exportpages.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "work_folder.h"

namespace {

using namespace driver;
using readers_test::WorkFolder;
using readers_test::WriteAll;

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare or empty name comes back
// whole.
std::string GetUrlName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// "ピ" in CP932 is 0x83 0x73: its trail byte is the letter s.
const std::string kPi = "\x83\x73";

// For kPi + "12" a plain byte search would hit s12 at offset 1, inside the two-byte character.
// With a leading "a" and a second s12 the search must pass that false hit at offset 2 and return
// 5. A start offset beyond the text gives npos.
TEST(PageScan, FindNeverStartsOnATrailByte) {
  struct Case {
    std::string text, part;
    size_t from, expected;
  } cases[] = {
      {kPi + "12", "s12", 0, std::string::npos},
      {"a" + kPi + "12s12", "s12", 0, 5},
      {"<v:shape s123>", "s12", 0, 9},  // a plain substring test: s12 is found inside s123
      {"s12 s12", "s12", 1, 4},
      {"\x81", "\x81", 0, 0},  // a lone lead byte at the end is still a character
      {"ab", "abc", 0, std::string::npos},
      {"ab", "b", 3, std::string::npos},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pagescan::Find(c.text, c.part, c.from), c.expected) << c.text << " / " << c.part;
  }
}

// Only a component that is exactly ".." counts as a step up, so "a..b", "..a/b" and "x/..." pass,
// while "x/.." fails even though it would stay inside. Backslashes separate components too, and a
// drive prefix such as "C:x" is refused.
TEST(PageScan, SafeRelativeNames) {
  for (const char* name :
       {"deck_files", "deck_files/slide0001.htm", "a..b", "..a/b", "x/...", ""}) {
    EXPECT_TRUE(pagescan::IsSafeRelativeName(name)) << name;
  }
  for (const char* name : {"..", "../x", "a/../../x", "a\\..\\..\\x", "..\\x", "/etc/passwd",
                           "\\\\server\\share", "C:x", "c:\\x", "x/.."}) {
    EXPECT_FALSE(pagescan::IsSafeRelativeName(name)) << name;
  }
  // The length of 8 keeps the bytes after the embedded zero; built from the literal alone, the
  // string would be just "a", a safe name.
  EXPECT_FALSE(pagescan::IsSafeRelativeName(std::string("a\0/../..", 8)));
  // A 0x5C trail byte is no separator: the name is one component, not "..".
  EXPECT_TRUE(pagescan::IsSafeRelativeName("\x83\\.."));
}

TEST(PageScan, ChunksDropDrawingDataAndJoinLongLines) {
  WorkFolder work;
  work.CopyExportFixture();
  for (const char* page : {"deck_files/slide0001.htm", "deck_files/slide0003.htm"}) {
    pagescan::ChunkReader reader(1000, true);
    ASSERT_TRUE(reader.Open(work / page));
    std::string chunk;
    bool sawDrawing = false, sawLongTag = false;
    while (reader.Next(chunk)) {
      EXPECT_EQ(chunk.back(), '>');
      EXPECT_EQ(chunk.find('\r'), std::string::npos);
      if (chunk.find("o:gfxdata=") != std::string::npos) {
        sawDrawing = true;
        // Only the line that opens the attribute and the one that closes the tag stay.
        EXPECT_LT(chunk.size(), 300u) << chunk.substr(0, 200);
        EXPECT_TRUE(chunk.ends_with("AAAAAA==\">"));
        // The marker s90 sits in the drawing data alone, so finding it here would mean that data
        // was kept. The ShapeReaders tests rely on it being gone.
        EXPECT_EQ(chunk.find("s90"), std::string::npos);
      }
      if (chunk.find("alt=IMG00000007") != std::string::npos) {
        sawLongTag = true;
        EXPECT_GT(chunk.size(), 1200u);
        EXPECT_TRUE(chunk.starts_with("<img width=100"));
        EXPECT_TRUE(chunk.ends_with("src=\"image002.gif\">"));
      }
    }
    EXPECT_TRUE(sawDrawing) << page;
    EXPECT_TRUE(sawLongTag) << page;
  }
}

TEST(PageScan, LongPiecesLoseTheirTrailingBlanks) {
  WorkFolder work;
  // A 999-byte piece ending in a blank: the blank goes, the tag is rejoined without it.
  std::string line = "<a title=\"" + std::string(987, 'x') + "\" b=\"1\">";
  // The opening text takes 10 bytes, the run of x fills 10 to 996, the quote is at 997 and the
  // blank at 998, the last byte of the first 999. If the blank moved into the next piece, the case
  // would no longer be tested.
  ASSERT_EQ(line[998], ' ');
  WriteAll(work / "page.htm", line + "\r\n");
  pagescan::ChunkReader reader(1000, true);
  ASSERT_TRUE(reader.Open(work / "page.htm"));
  std::string chunk;
  ASSERT_TRUE(reader.Next(chunk));
  EXPECT_EQ(chunk, "<a title=\"" + std::string(987, 'x') + "\"b=\"1\">");
  EXPECT_FALSE(reader.Next(chunk));
}

// The folder is taken from the page's File-List link. When no usable link is found, the page is
// missing or the work folder is empty, the fixed name convert.files is returned, so there is a
// name in each case.
TEST(ExportFilesFolder, FromTheFileListLink) {
  WorkFolder work;
  work.CopyExportFixture();
  EXPECT_EQ(ReadExportFilesFolder(work.folder(), "convert.htm"), "deck_files");
  EXPECT_EQ(ReadExportFilesFolder(work.folder(), "convert2.htm"), "convert.files");
  EXPECT_EQ(ReadExportFilesFolder(work.folder(), "missing.htm"), "convert.files");
  EXPECT_EQ(ReadExportFilesFolder("", "convert.htm"), "convert.files");
}

// A link counts only when its file is filelist.xml, so index.htm ends in convert.files. The folder
// part then has to be a safe relative name; a leading "./" is dropped from the result.
TEST(ExportFilesFolder, NamesOutsideTheWorkFolderAreNotFound) {
  struct Case {
    const char* href;
    const char* expected;
  } cases[] = {
      {"./deck_files/filelist.xml", "deck_files"}, {"deck_files/filelist.xml", "deck_files"},
      {"./deck_files/index.htm", "convert.files"}, {"../../filelist.xml", "convert.files"},
      {"./../x/filelist.xml", "convert.files"},    {"/tmp/x/filelist.xml", "convert.files"},
      {"C:/x/filelist.xml", "convert.files"},      {"a\\..\\..\\b/filelist.xml", "convert.files"},
  };
  WorkFolder work;
  for (const Case& c : cases) {
    WriteAll(work / "convert.htm",
             std::string("<html>\n<link rel=File-List href=\"") + c.href + "\">\n</html>\n");
    EXPECT_EQ(ReadExportFilesFolder(work.folder(), "convert.htm"), c.expected) << c.href;
  }
}

// Page numbers may skip: the second slide page in the list is page 3. Asking past the end gives 0,
// while a list that cannot be read gives back the asked number itself, as 5 for no_files.
TEST(SlidePageNumber, TheNthSlidePageOfTheList) {
  WorkFolder work;
  work.CopyExportFixture();
  EXPECT_EQ(ReadSlidePageNumber(work.folder(), "deck_files", 1), 1);
  EXPECT_EQ(ReadSlidePageNumber(work.folder(), "deck_files", 2), 3);
  EXPECT_EQ(ReadSlidePageNumber(work.folder(), "deck_files", 3), 0);
  EXPECT_EQ(ReadSlidePageNumber(work.folder(), "no_files", 5), 5);
  // The unsafe name leads to the real list, where entry 2 is page 3; the answer 2 shows that the
  // list was not used.
  EXPECT_EQ(ReadSlidePageNumber(work.folder(), "../work/deck_files", 2), 2);
}

TEST(SlidePageNumber, ExportNamesAreLookedUpInAnyCase) {
  WorkFolder work;
  work.CopyExportFixture();
  std::filesystem::rename(work / "deck_files/filelist.xml", work / "deck_files/FileList.XML");
  EXPECT_EQ(ReadSlidePageNumber(work.folder(), "DECK_FILES", 2), 3);
}

TEST(SlidePageNumber, ShortEntriesAtTheEndOfAChunk) {
  WorkFolder work;
  // Fewer than 8 characters after the entry text: only what is there is looked at.
  WriteAll(work / "f/filelist.xml",
           "<o:File HRef=\"slide>\n<o:File HRef=\"slide7.htm\">\n<o:File HRef=\"slide\"htm>\n"
           "<o:File HRef=\"slide0012.htm\"/>\n");
  // "7.htm\">" and "\"htm>" do not end with htm: only slide0012.htm is a slide page.
  EXPECT_EQ(ReadSlidePageNumber(work.folder(), "f", 1), 12);
  EXPECT_EQ(ReadSlidePageNumber(work.folder(), "f", 2), 0);
}

TEST(AnimationTimings, CumulativeTimesOfTheBuildSteps) {
  WorkFolder work;
  work.CopyExportFixture();
  for (int page : {1, 3}) {
    std::array<double, 500> table{};
    ASSERT_EQ(ReadAnimationTimings(work.folder(), "deck_files", page, table), 3) << page;
    // The table receives running sums: steps of 1.5, 2 and 0.5 become 1.5, 3.5 and 4.0. The return
    // value is the number of steps, and the entry after them stays as it was.
    EXPECT_DOUBLE_EQ(table[0], 1.5);
    EXPECT_DOUBLE_EQ(table[1], 3.5);
    EXPECT_DOUBLE_EQ(table[2], 4.0);
    EXPECT_DOUBLE_EQ(table[3], 0.0);
  }
  std::array<double, 500> table{};
  EXPECT_EQ(ReadAnimationTimings(work.folder(), "deck_files", 2, table), -1);
  EXPECT_EQ(ReadAnimationTimings(work.folder(), "deck_files", 9, table), -1);
}

// Blanks around the items and the final semicolon are optional. Items that are empty or not
// numbers count but add nothing, so "1",,"x","2" gives 4 items with the sums 1, 1, 1 and 3. An
// empty list gives 0, whereas a list without its closing bracket is refused with -1.
TEST(AnimationTimings, FormsOfTheList) {
  struct Case {
    const char* line;
    int32_t count;
    std::vector<double> values;
  } cases[] = {
      {"g_animEffectTimings=new Array(\"1.5\",\"2\",\"0.5\");", 3, {1.5, 3.5, 4.0}},
      {"\tg_animEffectTimings = new Array( \"1.5\" , \"2\" ,\t\"0.5\" );  ", 3, {1.5, 3.5, 4.0}},
      {"g_animEffectTimings = new Array( );", 0, {}},
      {"g_animEffectTimings = new Array(\"1\",,\"x\",\"2\")", 4, {1, 1, 1, 3}},
      {"g_animEffectTimings = new Array(\"1\"", -1, {}},
      {"g_animEffectTimings = 5;", -1, {}},
      {"g_animEffects = new Array(\"1\")", -1, {}},
  };
  WorkFolder work;
  for (const Case& c : cases) {
    WriteAll(work / "f/slide0001.htm", std::string("<script>\r\n") + c.line + "\r\n</script>\r\n");
    std::array<double, 500> table{};
    EXPECT_EQ(ReadAnimationTimings(work.folder(), "f", 1, table), c.count) << c.line;
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_DOUBLE_EQ(table[i], c.values[i]) << c.line;
  }
}

TEST(AnimationTimings, NothingIsWrittenPastTheTable) {
  WorkFolder work;
  // 600 items (the first 1, the rest empty) on one line of fewer than 999 bytes.
  WriteAll(work / "f/slide0001.htm",
           "g_animEffectTimings=new Array(1" + std::string(599, ',') + ");\n");
  // The table has one entry more than the span shown to the reader; that last entry holds -7 and
  // reveals a write past the end.
  std::array<double, 501> table{};
  table[500] = -7;
  EXPECT_EQ(ReadAnimationTimings(work.folder(), "f", 1, std::span(table).first(500)), 500);
  EXPECT_DOUBLE_EQ(table[0], 1.0);
  EXPECT_DOUBLE_EQ(table[499], 1.0);
  EXPECT_DOUBLE_EQ(table[500], -7);

  // The bound follows the span's size, not a fixed 500: with a span of 3 the count stops at 3.
  std::array<double, 4> small{};
  small[3] = -7;
  EXPECT_EQ(ReadAnimationTimings(work.folder(), "f", 1, std::span(small).first(3)), 3);
  EXPECT_DOUBLE_EQ(small[3], -7);
}

TEST(SoundReaders, BackgroundAndNamedSounds) {
  WorkFolder work;
  work.CopyExportFixture();
  const std::string w = work.folder();
  EXPECT_EQ(FindSlideBackgroundSound(w, "deck_files", 1), w + "deck_files/sound001.wav");
  EXPECT_EQ(FindSlideBackgroundSound(w, "deck_files", 2), "");
  // "../convert.htm" exists, but lies outside the files folder's reach.
  EXPECT_EQ(FindSlideBackgroundSound(w, "deck_files", 9), "");

  const std::string click = "\x83\x4e\x83\x8a\x83\x62\x83\x4e";  // クリック
  const std::string applause = "\x94\x8f\x8e\xe8";               // 拍手
  EXPECT_EQ(ReadNamedSoundFile(w, "deck_files", 1, click), w + "deck_files/click.wav");
  EXPECT_EQ(ReadNamedSoundFile(w, "deck_files", 1, applause), w + "deck_files/applause.wav");
  EXPECT_EQ(ReadNamedSoundFile(w, "deck_files", 1, "Other"), "");
  EXPECT_EQ(ReadNamedSoundFile(w, "deck_files", 2, applause), "");
  EXPECT_EQ(ReadNamedSoundFile(w, "deck_files", 9, "Evil"), w + "deck_files/safe.wav");
  EXPECT_EQ(FindLinkSoundFile(w, "deck_files", 1, click, 1, 9, 110), w + "deck_files/click.wav");
  EXPECT_EQ(FindLinkSoundFile(w, "deck_files", 1, "Other", 1, 9, 110), "");
}

TEST(ShapeReaders, MarkersAreSubstrings) {
  WorkFolder work;
  work.CopyExportFixture();
  const std::string w = work.folder();
  // s12 also matches the element of shape 123, which comes first.
  EXPECT_EQ(ReadShapeAudioSource(w, "deck_files", 1, 12), "sound123.wav");
  EXPECT_EQ(ReadShapeAudioSource(w, "deck_files", 1, 123), "sound123.wav");
  EXPECT_EQ(ReadShapeAudioSource(w, "deck_files", 1, 55), "");  // only on a trail byte
  // ReadImgShapeNumber maps picture 9 to shape 80, and the sound link of picture 9 is that of
  // shape 80. Picture 7 maps to 0 and has no link.
  EXPECT_EQ(ReadShapeSoundLink(w, "deck_files", 1, 80), "click.wav");
  EXPECT_EQ(ReadPictureShapeSoundLink(w, "deck_files", 1, 9), "click.wav");
  // s90 is only inside the dropped drawing data.
  EXPECT_EQ(ReadShapeSoundLink(w, "deck_files", 1, 90), "");
  EXPECT_EQ(ReadPictureShapeSoundLink(w, "deck_files", 1, 7), "");
  EXPECT_EQ(ReadVideoBySourceRef(w, "deck_files", 1, "\x83\x80\x81\x5b\x83\x72\x81\x5b 1"),
            w + "deck_files/movie001.wmv");
  EXPECT_EQ(ReadImgShapeNumber(w, "deck_files", 1, 9), 80u);
  EXPECT_EQ(ReadImgShapeNumber(w, "deck_files", 1, 7), 0u);
  EXPECT_EQ(ReadImgPictureFile(w, "deck_files", 1, 7), w + "deck_files/image002.gif");
  EXPECT_EQ(ReadImgPictureFile(w, "deck_files", 1, 9), "");
  EXPECT_EQ(ReadAnimationSoundFile(w, "deck_files", 1, 2, "x", 110), w + "deck_files/sound012.wav");
  EXPECT_EQ(ReadAnimationSoundFile(w, "deck_files", 1, 3, "x", 110), "");
}

TEST(ShapeReaders, ValuesLeavingTheWorkFolderAreNotFound) {
  WorkFolder work;
  work.CopyExportFixture();
  const std::string w = work.folder();
  // Page 9 exists, as the Evil lookup in SoundReaders shows, so the empty answers come from
  // refusing the values, not from a missing page.
  EXPECT_EQ(ReadVideoBySourceRef(w, "deck_files", 9, "Evil"), "");
  EXPECT_EQ(ReadVideoBySourceRef(w, "deck_files", 9, "Evil2"), "");
  EXPECT_EQ(ReadImgPictureFile(w, "deck_files", 9, 66), "");
  EXPECT_EQ(ReadImgPictureFile(w, "deck_files", 9, 67), "");
  EXPECT_EQ(ReadShapeAudioSource(w, "deck_files", 9, 77), "");
  EXPECT_EQ(ReadShapeAudioSource(w, "deck_files", 9, 78), "");
  // An unsafe files folder finds no page at all.
  EXPECT_EQ(ReadImgPictureFile(w, "../work/deck_files", 1, 7), "");
  EXPECT_EQ(ReadImgPictureFile(w, "/", 1, 7), "");
}

TEST(ShapeReaders, PagesAreNotReadThroughSymlinks) {
  WorkFolder work;
  work.CopyExportFixture();
  std::filesystem::create_directory_symlink(work.folder() + "deck_files", work / "linked");
  EXPECT_EQ(ReadImgPictureFile(work.folder(), "linked", 1, 7), "");
  // When the list cannot be read the asked number comes back: 2 here, where the list itself would
  // give 3. The link is thus refused for the list as well.
  EXPECT_EQ(ReadSlidePageNumber(work.folder(), "linked", 2), 2);
}

// Endless play is coded by its end text: -1 for the first, -2 for the second and 0 for another
// text, the same 0 that a missing shape gives.
TEST(PlayOptions, RepeatCodesAndVolumes) {
  struct Case {
    bool video;
    int32_t page, shape, repeat;
    uint16_t volume;
  } cases[] = {
      {false, 1, 40, 3, 100},  // volume 150 is cut to 100
      {false, 1, 41, -1, 0},   // volume -5 becomes 0; endless with the first end text
      {false, 1, 42, 0, 0},    // muted; endless with another end text goes on to the end
      {true, 1, 50, -2, 70},   // endless video with the second end text
      {false, 1, 99, 0, 100},  // no such shape
      {false, 2, 40, 0, 100},  // no such page
  };
  WorkFolder work;
  work.CopyExportFixture();
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a reader that leaves the volume unset is noticed. Even
    // a missing shape or page has to set it, to 100.
    uint16_t volume = 7;
    int32_t repeat =
        c.video ? ReadVideoPlayOptions(work.folder(), "deck_files", c.page, volume, c.shape)
                : ReadAudioPlayOptions(work.folder(), "deck_files", c.page, volume, c.shape);
    EXPECT_EQ(repeat, c.repeat) << c.shape;
    EXPECT_EQ(volume, c.volume) << c.shape;
  }
}

TEST(PictureReaders, PositionAndSourceFile) {
  WorkFolder work;
  work.CopyExportFixture();
  const std::string w = work.folder();
  int16_t left = -1, top = -1;
  // The position is a share of the slide size passed in: 360 is half of 720 and 135 a quarter of
  // 540.
  EXPECT_EQ(ReadImgPosition(w, "deck_files", 1, 720, 540, left, top, 7, 110), 1);
  EXPECT_EQ(left, 360);
  EXPECT_EQ(top, 135);
  EXPECT_EQ(ReadImgPosition(w, "deck_files", 1, 720, 540, left, top, 7, 90), 0);
  EXPECT_EQ(ReadImgPosition(w, "deck_files", 1, 720, 540, left, top, 8, 110), 0);   // top in pt
  EXPECT_EQ(ReadImgPosition(w, "deck_files", 1, 720, 540, left, top, 10, 110), 0);  // two shapes

  int32_t keyFound = 0;
  uint32_t key = 0;
  EXPECT_EQ(ReadPictureSourceFile(w, "deck_files", 1, 9, keyFound, key, 100),
            w + "deck_files/image003.png");
  EXPECT_EQ(keyFound, 1);
  EXPECT_EQ(key, 0xFF00FFu);
  // A marker value: the two failed lookups that follow must leave keyFound as it is, not reset it
  // to 0.
  keyFound = 5;
  EXPECT_EQ(ReadPictureSourceFile(w, "deck_files", 1, 9, keyFound, key, 89), "");
  EXPECT_EQ(ReadPictureSourceFile(w, "deck_files", 1, 7, keyFound, key, 100), "");
  EXPECT_EQ(keyFound, 5);
}

TEST(TextBoxRotation, LastTextBoxOfTheShapeWins) {
  struct Case {
    int32_t shape;
    int16_t rotation;
  } cases[] = {{60, 270}, {61, 30}, {62, 45}, {99, 0}};
  WorkFolder work;
  work.CopyExportFixture();
  // A result of 0 does not tell an unrotated box from a missing shape: 99 is not on the page and
  // gives 0.
  for (const Case& c : cases) {
    EXPECT_EQ(ReadTextBoxRotation(work.folder(), "deck_files", 1, c.shape), c.rotation) << c.shape;
  }
}

TEST(LineEnds, CrLfAndLfPagesGiveTheSameAnswers) {
  WorkFolder work;
  work.CopyExportFixture();
  const std::string w = work.folder();
  auto answers = [&](int32_t page) {
    std::vector<std::string> out;
    uint16_t volume = 0;
    int16_t left = 0, top = 0;
    int32_t keyFound = 0;
    uint32_t key = 0;
    out.push_back(GetUrlName(FindSlideBackgroundSound(w, "deck_files", page)));
    out.push_back(ReadShapeAudioSource(w, "deck_files", page, 12));
    out.push_back(ReadShapeSoundLink(w, "deck_files", page, 80));
    out.push_back(std::to_string(ReadAudioPlayOptions(w, "deck_files", page, volume, 41)) + "/" +
                  std::to_string(volume));
    out.push_back(
        std::to_string(ReadImgPosition(w, "deck_files", page, 720, 540, left, top, 7, 110)) + "/" +
        std::to_string(left) + "/" + std::to_string(top));
    out.push_back(std::to_string(ReadImgShapeNumber(w, "deck_files", page, 9)));
    out.push_back(std::to_string(ReadTextBoxRotation(w, "deck_files", page, 61)));
    out.push_back(GetUrlName(ReadPictureSourceFile(w, "deck_files", page, 9, keyFound, key, 100)));
    return out;
  };
  EXPECT_EQ(answers(1), answers(3));
  // Two lists of empty answers would be equal too; this shows that something was read.
  EXPECT_EQ(answers(1)[0], "sound001.wav");
}

}  // namespace
