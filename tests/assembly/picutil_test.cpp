/*
 * Checks the picture helpers against worked numbers and against files written into a temporary
 * folder. The first part turns boxes and reads bit fields. The middle part builds small movies
 * byte by byte: RectBytes packs the rectangle, Body appends the rest, and Fws or Cws puts a header
 * in front, so that a case can damage exactly one thing before ReadMovieHeader sees it. The last
 * part covers copying slide bitmaps, comparing files and finding an earlier picture with the same
 * bytes.
 */
#include "engine/assembly/picutil.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/tempfiles.h"
#include "tests/core/test_dir.h"

namespace driver {
namespace {

using testing_support::ReadAll;
using testing_support::TestDir;
using testing_support::WriteAll;
namespace fs = std::filesystem;

// ---- Rotated boxes and bits ----

struct RotCase {
  // The first five fields are the box and its angle in degrees, the last four the upright box
  // expected around it.
  int16_t x, y;
  uint32_t w, h;
  uint16_t rotation;
  int16_t ex, ey;
  uint32_t ew, eh;
};

TEST(RotatedRectBounds, WorkedCases) {
  // The box turns about its centre. In the 45 degree case a 20 x 20 box centred on 0,0 has corners
  // 14.14 from the centre, truncated to -14 and 14, hence the size 28.
  const RotCase cases[] = {
      {10, 20, 100, 50, 0, 10, 20, 100, 50},  // even box, no rotation: unchanged
      {0, 0, 5, 4, 0, 0, 0, 4, 4},            // corners at -0.5 and 4.5 truncate to 0 and 4
      // 90 degrees with the engine's constant: cos is a hair above 0, so the corners truncate
      // to x 24..75 and y -25..75 (one pixel wider than the exact box).
      {0, 0, 100, 50, 90, 24, -25, 51, 100},
      {0, 0, 100, 50, 180, 0, 0, 100, 50},
      {-10, -10, 20, 20, 45, -14, -14, 28, 28},
  };
  for (const RotCase& c : cases) {
    // RotatedRectBounds changes its arguments in place, so each case works on copies and the table
    // keeps the input for the failure text.
    int16_t x = c.x, y = c.y;
    uint32_t w = c.w, h = c.h;
    RotatedRectBounds(x, y, w, h, c.rotation);
    EXPECT_EQ(x, c.ex) << c.rotation << " " << c.w << "x" << c.h;
    EXPECT_EQ(y, c.ey) << c.rotation << " " << c.w << "x" << c.h;
    EXPECT_EQ(w, c.ew) << c.rotation << " " << c.w << "x" << c.h;
    EXPECT_EQ(h, c.eh) << c.rotation << " " << c.w << "x" << c.h;
  }
}

// The arguments are the bytes, the first bit counted from the top of byte 0, and the number of
// bits; zero bits give 0.
TEST(ReadBits, MostSignificantFirstAcrossBytes) {
  const uint8_t bytes[] = {0xB3, 0x55, 0xF0};  // 10110011 01010101 11110000
  EXPECT_EQ(ReadBits(bytes, 0, 5), 0x16u);     // 10110
  EXPECT_EQ(ReadBits(bytes, 5, 6), 0x1Au);     // 011 010
  EXPECT_EQ(ReadBits(bytes, 4, 12), 0x355u);   // 0011 01010101
  EXPECT_EQ(ReadBits(bytes, 0, 0), 0u);
  EXPECT_EQ(ReadBits(bytes, 16, 8), 0xF0u);
  // Bits 20 to 23 are the low half of 0xF0, and the other four lie beyond the 24 bits given.
  EXPECT_EQ(ReadBits(bytes, 20, 8), 0x00u);  // past the end reads zeros
  EXPECT_EQ(ReadBits(bytes, 0, 24), 0xB355F0u);
}

// ---- Movie headers ----

// Frame rectangle bytes: n, then Xmin, Xmax, Ymin, Ymax as n-bit signed fields.
std::string RectBytes(uint32_t n, int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax) {
  // Bits are collected one by one because the fields do not end on byte borders.
  std::vector<bool> bits;
  auto put = [&bits](uint32_t value, uint32_t count) {
    // Testing before the decrement lets the unsigned counter stop after bit 0 instead of wrapping.
    for (uint32_t i = count; i-- > 0;) bits.push_back((value >> i) & 1u);
  };
  // The width field has five bits, so n can be at most 31.
  put(n, 5);
  // The cast keeps the two's complement pattern, so the low n bits of a negative value are already
  // its signed field.
  for (int32_t v : {xMin, xMax, yMin, yMax}) put(static_cast<uint32_t>(v), n);
  // Rounds up to whole bytes and leaves the spare bits zero: n = 15 gives 5 + 4 * 15 = 65 bits,
  // thus 9 bytes.
  std::string out((bits.size() + 7) / 8, '\0');
  for (size_t i = 0; i < bits.size(); ++i) {
    if (bits[i]) out[i / 8] = static_cast<char>(out[i / 8] | (0x80 >> (i % 8)));
  }
  return out;
}

std::string Le32(uint32_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
}

// A movie body: the rectangle, frame rate, frame count and an End tag.
std::string Body(const std::string& rect) {
  // The length is given because the literal starts with a zero byte, at which a plain conversion
  // to a string would stop.
  return rect + std::string("\x00\x0C\x01\x00\x00\x00", 6);
}

std::string Fws(uint8_t version, const std::string& body) {
  // The length field counts the whole movie, its 8 header bytes included.
  return "FWS" + std::string(1, static_cast<char>(version)) + Le32(8 + body.size()) + body;
}

std::string Deflate(const std::string& data) {
  // compress needs the room of the worst case beforehand and puts the size really used into the
  // same variable, to which the string is then cut.
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size,
                     reinterpret_cast<const Bytef*>(data.data()), data.size()),
            Z_OK);
  out.resize(size);
  return out;
}

std::string Cws(uint8_t version, const std::string& body) {
  // Only the body is compressed, and the length field still gives the uncompressed size.
  return "CWS" + std::string(1, static_cast<char>(version)) + Le32(8 + body.size()) + Deflate(body);
}

TEST(ReadMovieHeader, UncompressedAndCompressedMovies) {
  TestDir dir;
  // 551 x 400 px: Xmax 11020 twips needs 15 bits; the fields must not run into each other.
  const std::string body = Body(RectBytes(15, 0, 11020, 0, 8000));
  WriteAll(dir / "a.swf", Fws(6, body));
  // The padding makes the inflated body much longer than the part that holds the header.
  WriteAll(dir / "b.swf", Cws(9, body + std::string(5000, 'x')));

  uint8_t version = 0;
  int32_t width = 0, height = 0;
  ASSERT_EQ(ReadMovieHeader(dir / "a.swf", version, width, height), 0);
  EXPECT_EQ(version, 6);
  EXPECT_EQ(width, 551);
  EXPECT_EQ(height, 400);

  // Cleared so that the second read cannot pass on the numbers of the first.
  width = height = 0;
  ASSERT_EQ(ReadMovieHeader(dir / "b.swf", version, width, height), 0);
  EXPECT_EQ(version, 9);
  EXPECT_EQ(width, 551);
  EXPECT_EQ(height, 400);
}

TEST(ReadMovieHeader, NegativeOriginAndTruncatingDivisions) {
  TestDir dir;
  // -30 / 20 = -1 and 4030 / 20 = 201 (toward zero): width 202; 0..19 twips: height 0.
  WriteAll(dir / "a.swf", Fws(8, Body(RectBytes(14, -30, 4030, 0, 19))));
  uint8_t version = 0;
  // Neither start value is an expected result, so the height of 0 must really have been written.
  int32_t width = -1, height = -1;
  ASSERT_EQ(ReadMovieHeader(dir / "a.swf", version, width, height), 0);
  EXPECT_EQ(width, 202);
  EXPECT_EQ(height, 0);
}

TEST(ReadMovieHeader, CorruptAndTruncatedMoviesFailAndKeepTheSize) {
  TestDir dir;
  const std::string body = Body(RectBytes(15, 0, 11020, 0, 8000));
  const std::string cws = Cws(7, body);
  std::string damaged = cws;
  // Byte 8 is the first one after the movie header, where the compressed stream begins.
  damaged[8] = '\x00';  // the zlib header
  std::string damagedData = cws;
  // Starting at 10 keeps the two bytes of zlib header intact, so the failure comes from the data
  // behind them.
  for (size_t i = 10; i < damagedData.size(); ++i) damagedData[i] = '\xFF';

  struct Case {
    const char* what;
    std::string bytes;
    // Tells whether the version is expected to be stored although the read fails.
    bool signatureMatches;
  };
  // Each entry breaks one step of the read. In the compressed rectangle case the stream starts
  // with F8, whose top five bits 11111 ask for four 31-bit fields, 129 bits in all, far more than
  // the stream holds.
  const Case cases[] = {
      {"short head", "FWS", false},
      {"other signature", "GWS\x06" + Le32(30) + body, false},
      {"lower-case signature", "fws\x06" + Le32(30) + body, false},
      {"length below 8", "FWS\x06" + Le32(7) + body, true},
      {"empty body", "FWS\x06" + Le32(8), true},
      {"length past the file", "FWS\x06" + Le32(0xFFFFFFFF) + body, true},
      {"body shorter than its length", "FWS\x06" + Le32(8 + 100) + body, true},
      {"rectangle past the end", "FWS\x06" + Le32(8 + 2) + RectBytes(31, 0, 1, 0, 1).substr(0, 2),
       true},
      {"rectangle past a short length", "FWS\x06" + Le32(8 + 3) + body, true},
      {"compressed huge length", "CWS\x06" + Le32(0xFFFFFFFF) + Deflate(body), true},
      {"compressed damaged header", damaged, true},
      {"compressed damaged data", damagedData, true},
      {"compressed cut short", cws.substr(0, 11), true},
      {"compressed rectangle past the stream", "CWS\x06" + Le32(8 + 10) + Deflate("\xF8\x00"),
       true},
      {"compressed nothing", "CWS\x06" + Le32(100), true},
  };
  for (const Case& c : cases) {
    WriteAll(dir / "bad.swf", c.bytes);
    // Start values that no case contains, so an unwanted write shows up.
    uint8_t version = 99;
    int32_t width = 1234, height = 5678;
    EXPECT_EQ(ReadMovieHeader(dir / "bad.swf", version, width, height), 1) << c.what;
    EXPECT_EQ(width, 1234) << c.what;
    EXPECT_EQ(height, 5678) << c.what;
    // A matching signature stores the version before the later checks fail. The cases cut from the
    // Cws movie carry 7, the ones spelled out in the table 6.
    EXPECT_EQ(version, c.signatureMatches ? (c.bytes[3] == 7 ? 7 : 6) : 99) << c.what;
  }

  uint8_t version = 0;
  int32_t width = 0, height = 0;
  EXPECT_EQ(ReadMovieHeader(dir / "missing.swf", version, width, height), 1);
  // A folder in place of a file fails in the same way as a missing file.
  EXPECT_EQ(ReadMovieHeader(dir.path(), version, width, height), 1);
}

// ---- Slide bitmaps and duplicate pictures ----

TEST(CopySlideBitmaps, NumbersFromTheFirstSlideAndRecordsTheCopies) {
  TestDir dir;
  const std::string work = dir.folder();
  fs::create_directories(work + "SLIDE");
  // The mixed case of the names shows that the folder name's files are matched without regard to
  // case.
  WriteAll(work + "SLIDE/Slide3.BMP", "three");
  WriteAll(work + "SLIDE/slide4.bmp", "four");
  WriteAll(work + "SLIDE/slide5.png", "not a bitmap");
  WriteAll(work + "SLIDE/title.bmp", "no number");
  WriteAll(dir / "secret.txt", "outside");
  fs::create_symlink(dir / "secret.txt", work + "SLIDE/slide6.bmp");
  // The list has to exist before the copy, since the checks below look for the copies in it.
  ASSERT_EQ(CreateTempFileList(work), 0);

  // The second argument is the first slide's number, which becomes copy 1: slide 3 gives SLD00001
  // and slide 4 gives SLD00002.
  CopySlideBitmaps(work, 3);

  EXPECT_EQ(ReadAll(work + "SLD00001.BMP"), "three");
  EXPECT_EQ(ReadAll(work + "SLD00002.BMP"), "four");
  EXPECT_FALSE(fs::exists(work + "SLD00003.BMP"));
  EXPECT_FALSE(fs::exists(work + "SLD00004.BMP"));  // the symlink is not followed
  // 0 means that the file is in the list.
  EXPECT_EQ(IsTempFileUnlisted(work + "SLD00001.BMP", work), 0);
  EXPECT_EQ(IsTempFileUnlisted(work + "SLD00002.BMP", work), 0);
  // Exactly two records: the files passed over leave no entry.
  EXPECT_EQ(fs::file_size(work + "filelist.dat"), 2 * kTempRecordSize);
}

TEST(CopySlideBitmaps, MissingFolderIsCreated) {
  TestDir dir;
  CopySlideBitmaps(dir.folder(), 1);
  EXPECT_TRUE(fs::is_directory(dir / "SLIDE"));
}

TEST(FilesEqual, SizesAndBytesDecide) {
  TestDir dir;
  const std::string big(3000, 'q');
  std::string bigOther = big;
  // The difference lies well behind the start, so comparing only the first part of the files would
  // miss it.
  bigOther[2500] = 'r';
  WriteAll(dir / "e1", "");
  WriteAll(dir / "e2", "");
  WriteAll(dir / "big1", big);
  WriteAll(dir / "big2", big);
  WriteAll(dir / "big3", bigOther);
  WriteAll(dir / "block1", std::string(1024, 'b'));
  WriteAll(dir / "block2", std::string(1024, 'b'));
  WriteAll(dir / "short", "qq");
  EXPECT_EQ(FilesEqual(dir / "e1", dir / "e2"), 1);
  EXPECT_EQ(FilesEqual(dir / "big1", dir / "big2"), 1);
  EXPECT_EQ(FilesEqual(dir / "block1", dir / "block2"), 1);
  EXPECT_EQ(FilesEqual(dir / "big1", dir / "big3"), 0);
  EXPECT_EQ(FilesEqual(dir / "big1", dir / "short"), 0);
  // A file that cannot be found equals nothing, which gives 0 and not an error.
  EXPECT_EQ(FilesEqual(dir / "big1", dir / "missing"), 0);
}

TEST(PictureNumbers, NumberFromNameAndSmallestFlaggedDuplicate) {
  EXPECT_EQ(PictureNumberFromName("c:/work/avi/00000123.jpg"), 123u);
  EXPECT_EQ(PictureNumberFromName("00000007.bmp"), 7u);
  EXPECT_EQ(PictureNumberFromName("7.bmp"), 7u);
  // Without digits the number is 0, the same value that FindDuplicatePicture uses for no
  // duplicate.
  EXPECT_EQ(PictureNumberFromName(".bmp"), 0u);
  EXPECT_EQ(PictureNumberFromName(""), 0u);

  TestDir dir;
  WriteAll(dir / "00000001.jpg", "other");
  WriteAll(dir / "00000002.jpg", "same");
  WriteAll(dir / "00000003.jpg", "same");
  WriteAll(dir / "00000004.jpg", "same");
  WriteAll(dir / "00000002.png", "same");
  // Entry n - 1 belongs to picture n, so the 0 here takes picture 2 out of the search.
  const std::vector<int32_t> flags = {1, 0, 1, 1};
  EXPECT_EQ(FindDuplicatePicture(dir / "00000004.jpg", flags), 3u);  // 2 is not flagged
  const std::vector<int32_t> all = {1, 1, 1, 1};
  // Pictures 2 and 3 both match, and the smaller number wins.
  EXPECT_EQ(FindDuplicatePicture(dir / "00000004.jpg", all), 2u);
  // Only smaller numbers are searched, and picture 1 has none before it.
  EXPECT_EQ(FindDuplicatePicture(dir / "00000001.jpg", all), 0u);
  EXPECT_EQ(FindDuplicatePicture(dir / "00000002.jpg", all), 0u);  // 1 differs
  // A table shorter than the numbers is never read past its end.
  EXPECT_EQ(FindDuplicatePicture(dir / "00000004.jpg", std::span<const int32_t>(all).first(1)), 0u);
}

TEST(PictureNumbers, EqualSizeIsNoDuplicateUnlessTheBytesMatch) {
  TestDir dir;
  WriteAll(dir / "00000001.jpg", "abcd");
  WriteAll(dir / "00000002.jpg", "abce");  // same size, last byte differs
  WriteAll(dir / "00000003.jpg", "xbce");  // same size, first byte differs
  WriteAll(dir / "00000005.jpg", "abce");
  WriteAll(dir / "00000006.jpg", "abcde");  // longer, same start
  // Every number is flagged, the missing picture 4 too, so the files alone decide the results.
  const std::vector<int32_t> all(6, 1);
  EXPECT_EQ(FindDuplicatePicture(dir / "00000002.jpg", all), 0u);
  EXPECT_EQ(FindDuplicatePicture(dir / "00000003.jpg", all), 0u);
  EXPECT_EQ(FindDuplicatePicture(dir / "00000005.jpg", all), 2u);  // 4 is missing, 1 differs
  EXPECT_EQ(FindDuplicatePicture(dir / "00000006.jpg", all), 0u);
  // A picture without a file of its own repeats nothing.
  EXPECT_EQ(FindDuplicatePicture(dir / "00000004.jpg", all), 0u);
}

}  // namespace
}  // namespace driver
