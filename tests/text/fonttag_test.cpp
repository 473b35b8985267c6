/*
 * Checks how character files become SWF font and text tags. The first tests pack hand-made 17-byte
 * records and compare the bytes. The others use a work folder: shapes, records and character codes
 * are added one character at a time, the tags are written to a movie file, and a separate decoder
 * reads them back so that ids, lengths and contents can be compared. Failures are expected to give
 * result 1 and leave no tags behind.
 */
#include "engine/text/fonttag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/swf/output.h"
#include "engine/text/glyphwriter.h"
#include "tests/support/files.h"
#include "tests/support/swfdecode.h"

namespace {

using swf::Bytes;
using testsupport::TempFolder;

// A 17-byte text record as the glyph writer makes it.
Bytes Record(uint16_t font, uint8_t red, int16_t x, int16_t y, uint16_t height, uint16_t glyph) {
  // The flag byte 0x8F announces font, colour, x and y. Numbers are stored low byte first, except
  // the glyph index, which belongs to the bit-packed part after the count and goes high byte
  // first.
  Bytes r = {0x8F, static_cast<uint8_t>(font), static_cast<uint8_t>(font >> 8), red, 0, 0, 255,
             static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(y),
             static_cast<uint8_t>(y >> 8), static_cast<uint8_t>(height),
             static_cast<uint8_t>(height >> 8), 1, static_cast<uint8_t>(glyph >> 8),
             static_cast<uint8_t>(glyph), 0};
  return r;
}

struct PackCase {
  const char* what;
  Bytes second;
  Bytes packed;  // the second record as packed after the first
};

TEST(FontTag, LaterSingleRecordsKeepOnlyTheFieldsThatChange) {
  const Bytes first = Record(10, 0x11, 100, 200, 480, 0);
  // The x position stays in every packed form. Font id and height share the flag 0x08, so a change
  // in either writes both: going from height 480 to 500 repeats font 10 and adds 0xF4, 1, since
  // 500 is 0x01F4.
  const PackCase cases[] = {
      {"same font, colour and baseline", Record(10, 0x11, 140, 200, 480, 1),
       {0x81, 140, 0, 1, 0, 1, 0}},
      {"colour", Record(10, 0x22, 140, 200, 480, 1), {0x85, 0x22, 0, 0, 255, 140, 0, 1, 0, 1, 0}},
      {"size", Record(10, 0x11, 140, 200, 500, 1), {0x89, 10, 0, 140, 0, 0xF4, 1, 1, 0, 1, 0}},
      {"size and baseline", Record(10, 0x11, 140, 220, 500, 1),
       {0x8B, 10, 0, 140, 0, 220, 0, 0xF4, 1, 1, 0, 1, 0}},
      {"font", Record(12, 0x11, 140, 200, 480, 1), {0x89, 12, 0, 140, 0, 0xE0, 1, 1, 0, 1, 0}},
  };
  for (const PackCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes packed = text::PackTextRecords(std::vector<Bytes>{first, c.second});
    // Stops the test here if the output is too short, since the iterator ranges below would
    // otherwise run past its end.
    ASSERT_GE(packed.size(), first.size());
    EXPECT_EQ(Bytes(packed.begin(), packed.begin() + 17), first);
    EXPECT_EQ(Bytes(packed.begin() + 17, packed.end()), c.packed);
  }
}

TEST(FontTag, ShadowFilesAreCopiedWholeAndTheNextRecordPacksAgainstTheirMainRecord) {
  const Bytes a = Record(10, 0x11, 100, 200, 480, 0);
  Bytes shadowed = Record(10, 0x55, 104, 204, 480, 1);
  const Bytes main = Record(10, 0x11, 140, 200, 480, 1);
  shadowed.insert(shadowed.end(), main.begin(), main.end());
  const Bytes next = Record(10, 0x11, 180, 200, 480, 2);
  // Five bytes cannot be a whole record; the expected total of 17 + 34 + 7 leaves no room for
  // them, so such a file is dropped without failing the rest.
  const Bytes bad(5, 0xAA);
  const Bytes packed = text::PackTextRecords(std::vector<Bytes>{a, bad, shadowed, next});
  ASSERT_EQ(packed.size(), 17u + 34u + 7u);
  EXPECT_EQ(Bytes(packed.begin() + 17, packed.begin() + 51), shadowed);
  // The flag 0x81 shows which record was compared: the main one shares colour 0x11 and y 200 with
  // this one. Against the shadow, with 0x55 and 204, colour and y would have to be written again.
  EXPECT_EQ(Bytes(packed.begin() + 51, packed.end()), (Bytes{0x81, 180, 0, 1, 0, 2, 0}));
}

// A work folder with n character files (every one a new glyph unless listed as reused).
struct Block {
  TempFolder folder{"fonttag"};
  int32_t n = 0;

  // A new glyph's shape is an empty one (a space) unless a size is asked for, which gives filler
  // bytes the decoder is not asked to read.
  void Add(bool newGlyph, const Bytes& records, size_t shapeBytes = 2) {
    // Counted up first, so file numbers start at 1 and the first new glyph gets the code 'B'.
    ++n;
    testsupport::WriteBytes(text::CharFileName(folder.folder(), n, ".F1"),
                            !newGlyph         ? Bytes{}
                            : shapeBytes == 2 ? Bytes{0x10, 0x00}
                                              : Bytes(shapeBytes, 0x10));
    testsupport::WriteBytes(text::CharFileName(folder.folder(), n, ".F2"), records);
    // A reused glyph has an empty shape file and adds no code, which keeps the table at two bytes
    // for each new glyph.
    if (!newGlyph) return;
    Bytes codes = testsupport::Exists(folder / "code.tbl") ? testsupport::ReadBytes(folder / "code.tbl") : Bytes{};
    codes.push_back(static_cast<uint8_t>('A' + n));
    codes.push_back(0);
    testsupport::WriteBytes(folder / "code.tbl", codes);
  }
  // The tags written, read back by the independent decoder.
  std::vector<swftest::Tag> Write(std::vector<uint16_t> paragraphs, uint16_t fontId, int32_t* result) {
    const std::string movie = folder / "tags.bin";
    swf::MovieFilePair pair = swf::CreateMovieFilePair(movie);
    *result = text::WriteFontAndText(pair, n, folder.folder(), paragraphs, fontId);
    // The pair has to be closed before the file is read back, or buffered output could be missing.
    swf::CloseMovieFilePair(pair);
    Bytes bytes = testsupport::ReadBytes(movie);
    // The written tags have no End tag of their own. One is added for the parser and removed again
    // below, so callers see only what was written.
    bytes.insert(bytes.end(), {0, 0});  // End
    auto tags = swftest::ParseTags(bytes);
    EXPECT_TRUE(tags.ok()) << tags.error;
    tags.value.pop_back();
    return tags.value;
  }
};

std::vector<uint16_t> Ids(const std::vector<swftest::Tag>& tags) {
  std::vector<uint16_t> ids;
  // Font and text tags both begin with their 16-bit id, low byte first.
  for (const swftest::Tag& t : tags) ids.push_back(static_cast<uint16_t>(t.body[0] | t.body[1] << 8));
  return ids;
}

TEST(FontTag, ParagraphsTakeTheirIdsAfterTheCharacters) {
  Block block;
  for (int i = 0; i < 5; ++i) block.Add(true, Record(100, 0, static_cast<int16_t>(20 * i), 0, 480, static_cast<uint16_t>(i)));
  int32_t result = -1;
  const std::vector<swftest::Tag> tags = block.Write({3, 0, 2}, 100, &result);
  EXPECT_EQ(result, 0);
  // The 14 ids fit one font, one text for the block, five characters, then 1 + 3 for the first
  // paragraph and 1 + 2 for the third. The empty paragraph takes none, which puts the third
  // paragraph's text at index 11.
  EXPECT_EQ(Ids(tags), (std::vector<uint16_t>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
                                              110, 111, 112, 113}));
  EXPECT_EQ(text::TextBlockIdCount(5, std::vector<uint16_t>{3, 0, 2}), 14u);
  auto font = swftest::DecodeDefineFont2(tags[0]);
  ASSERT_TRUE(font.ok()) << font.error;
  // In DefineFont2 these two bits mean 32-bit glyph offsets and 16-bit character codes.
  EXPECT_EQ(font.value.flags, 0x0C);
  EXPECT_EQ(font.value.name, "A");
  EXPECT_EQ(font.value.glyphs.size(), 5u);
  EXPECT_EQ(font.value.codes, (std::vector<uint16_t>{'B', 'C', 'D', 'E', 'F'}));
  // Paragraph 3's text holds characters 4 and 5; its first record is whole.
  auto third = swftest::DecodeDefineText2(tags[11]);
  ASSERT_TRUE(third.ok()) << third.error;
  ASSERT_EQ(third.value.records.size(), 2u);
  EXPECT_EQ(third.value.records[0].size, 17u);
  EXPECT_EQ(third.value.records[1].size, 7u);
  EXPECT_EQ(third.value.records[1].glyphs[0].index, 4u);
}

TEST(FontTag, ABlockOfReusedGlyphsWritesNoFont) {
  Block block;
  block.Add(false, Record(7, 0, 0, 0, 480, 3));
  block.Add(false, Record(7, 0, 20, 0, 480, 4));
  int32_t result = -1;
  const std::vector<swftest::Tag> tags = block.Write({}, 50, &result);
  EXPECT_EQ(result, 0);
  // The font id 50 is passed over even though no font is written, so text ids start at fontId + 1
  // in either case.
  EXPECT_EQ(Ids(tags), (std::vector<uint16_t>{51, 52, 53}));
  EXPECT_EQ(tags[0].code, text::kDefineText2);
}

TEST(FontTag, AnEmptyBlockIsOneEmptyText) {
  Block block;
  int32_t result = -1;
  const std::vector<swftest::Tag> tags = block.Write({}, 50, &result);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0].length, 18u);
  EXPECT_EQ(Ids(tags)[0], 51);
}

TEST(FontTag, TheFontHeaderIsShortUpTo62Bytes) {
  // One glyph: length = 8 + 2 x 4 offsets + shape + 2 code bytes = 18 + shape.
  for (const auto& [shape, headerSize] : {std::pair<size_t, uint8_t>{44, 2}, {45, 6}}) {
    Block block;
    block.Add(true, Record(1, 0, 0, 0, 480, 0), shape);
    int32_t result = -1;
    const std::vector<swftest::Tag> tags = block.Write({}, 1, &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(tags[0].length, 18 + shape);
    // A short header keeps the length in six bits, where 63 is reserved to announce a 32-bit
    // length. A shape of 44 bytes gives 62 and fits in 2 bytes; 45 gives 63 and needs 2 + 4.
    EXPECT_EQ(tags[0].headerSize, headerSize);
  }
}

TEST(FontTag, AMissingFileAMismatchedCodeTableOrIdsPast65535WriteNothing) {
  {
    Block block;
    block.Add(true, Record(1, 0, 0, 0, 480, 0));
    // One new glyph needs two code bytes, so a table of one byte does not match.
    testsupport::WriteBytes(block.folder / "code.tbl", Bytes{'A'});
    int32_t result = -1;
    EXPECT_TRUE(block.Write({}, 1, &result).empty());
    EXPECT_EQ(result, 1);
  }
  {
    Block block;
    block.Add(true, Record(1, 0, 0, 0, 480, 0));
    block.n = 2;  // the second character's files are missing
    int32_t result = -1;
    EXPECT_TRUE(block.Write({}, 1, &result).empty());
    EXPECT_EQ(result, 1);
  }
  {
    Block block;
    block.Add(true, Record(1, 0, 0, 0, 480, 0));
    int32_t result = -1;
    // One character in one paragraph takes five ids, so the last would be 65536, one more than 16
    // bits can hold.
    EXPECT_TRUE(block.Write({1}, 65532, &result).empty());  // 65532 .. 65536
    EXPECT_EQ(result, 1);
    // The same block is written again with a start one lower, which shows that the id range alone
    // caused the failure.
    EXPECT_FALSE(block.Write({1}, 65531, &result).empty());  // 65531 .. 65535
    EXPECT_EQ(result, 0);
  }
}

}  // namespace
