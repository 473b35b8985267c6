/*
 * Checks the table files that hold fixed-size glyph records and the search that finds an earlier
 * glyph to use again. A record is encoded into bytes, appended to the table file of its key, and
 * then found through a GlyphTableCache whose key list names the tables to look in. A hit gives the
 * key less one and an ordinal that counts the defining records up to the match. Tables must be
 * created before records are appended, and the tests create the temp file list before either. The
 * order of appends matters, since the expected ordinals depend on it.
 */
#include "engine/swf/glyphtables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/tempfiles.h"
#include "platform/fs.h"
#include "tests/swf/swfb_util.h"

namespace {

using swf::GlyphRecord;

// Fills only the fields that the cases here share and leaves the rest at their defaults. Tests
// that need a style, vertical form or escapement set it on the returned copy.
GlyphRecord Glyph(uint16_t code, int32_t defines, const char* font = "Arial") {
  GlyphRecord r;
  r.code = code;
  r.fontSize = 20;
  r.fontName = font;
  r.color = 0x0000FF;
  r.defines = defines;
  return r;
}

TEST(SwfbGlyphTables, RecordLayout) {
  GlyphRecord r;
  r.code = 0x82A0;
  r.fontSize = 24;
  r.fontName = "@MS Gothic";
  r.color = 0x00332211;
  r.style = swf::kGlyphBold | swf::kGlyphShadow;
  r.baseline = -1.5;
  r.defines = 1;
  r.vertical = 1;
  r.escapement = -900;
  r.shadowOn = 1;
  r.shadowColor = 0x00808080;
  r.shadowX = -3;
  r.shadowY = 4;
  r.shadowTransparency = 0.25;
  r.lineOn = 1;
  r.lineWeight = 0.75;
  r.lineColor = 0x00010203;
  r.lineTransparency = 0.5;
  uint8_t b[swf::kGlyphRecordSize];
  // A non-zero fill makes a byte the encoder skips visible: the gap checks below would read 0xEE
  // instead of 0.
  std::memset(b, 0xEE, sizeof b);
  swf::EncodeGlyphRecord(r, b);

  auto u16 = [&](size_t at) { return b[at] | b[at + 1] << 8; };
  // Each byte is widened to uint32_t before the shift, because a byte promoted to int could
  // overflow when shifted by 24.
  auto u32 = [&](size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
           uint32_t{b[at + 3]} << 24;
  };
  // Copying the bytes avoids reading a double through a pointer into a byte array, which would
  // break the aliasing and alignment rules.
  auto f64 = [&](size_t at) {
    double d;
    std::memcpy(&d, b + at, 8);  // little-endian host
    return d;
  };
  EXPECT_EQ(u16(0), 0x82A0);
  EXPECT_EQ(u32(4), 24u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b + 8)), "@MS Gothic");
  EXPECT_EQ(u32(88), 0x00332211u);
  EXPECT_EQ(u32(92), 0x21u);
  EXPECT_EQ(f64(96), -1.5);
  EXPECT_EQ(u32(104), 1u);
  EXPECT_EQ(u32(108), 1u);
  // The field is read back unsigned, so -900 appears as 65536 - 900 = 64636 = 0xFC7C. The shadow
  // offset -3 below becomes 0xFFFD in the same way.
  EXPECT_EQ(u16(112), 0xFC7C);  // -900
  EXPECT_EQ(u32(116), 1u);
  EXPECT_EQ(u32(120), 0x00808080u);
  EXPECT_EQ(u16(124), 0xFFFD);
  EXPECT_EQ(u16(126), 4);
  EXPECT_EQ(f64(128), 0.25);
  EXPECT_EQ(u32(136), 1u);
  EXPECT_EQ(f64(144), 0.75);
  EXPECT_EQ(u32(152), 0x00010203u);
  EXPECT_EQ(f64(160), 0.5);
  // The gaps and the rest of the name field are zero.
  for (size_t at : {2, 3, 114, 115, 140, 141, 142, 143, 156, 157, 158, 159}) {
    EXPECT_EQ(b[at], 0) << "byte " << at;
  }
  // The ten characters of the name take bytes 8 to 17, so the check runs from the terminating zero
  // at 18 to the end of the field at 87.
  for (size_t at = 8 + 10; at < 88; ++at) EXPECT_EQ(b[at], 0) << "name byte " << at;

  const GlyphRecord back = swf::DecodeGlyphRecord(b);
  EXPECT_EQ(back.code, r.code);
  EXPECT_EQ(back.fontName, r.fontName);
  EXPECT_EQ(back.escapement, r.escapement);
  EXPECT_EQ(back.shadowX, r.shadowX);
  EXPECT_EQ(back.lineTransparency, r.lineTransparency);
}

// Long names never overflow the 80-byte field; the cut never splits a double-byte character and
// a search with the long name still finds its records.
TEST(SwfbGlyphTables, LongFontNames) {
  const struct {
    // A std::string, so that the last case can carry a zero inside: its explicit length of 12
    // counts five letters, the zero and six more letters.
    std::string name;
    // Bytes kept after the cut, at most 79, because the last of the 80 must stay free for the
    // terminating zero.
    size_t stored;
  } kNames[] = {
      {std::string(79, 'a'), 79},
      {std::string(80, 'a'), 79},
      {std::string(300, 'b'), 79},
      {std::string(78, 'c') + "\x82\xA0" + "zz", 78},     // the lead byte would land at 78
      {std::string(77, 'c') + "\x82\xA0" + "zz", 79},     // the pair fits in 77..78
      {std::string("short\0hidden", 12), 5},              // a C text ends at its zero
  };
  for (const auto& n : kNames) {
    EXPECT_EQ(swf::GlyphFontName(n.name).size(), n.stored);
    GlyphRecord r = Glyph('A', 1, "");
    r.fontName = n.name;
    uint8_t b[swf::kGlyphRecordSize] = {};
    swf::EncodeGlyphRecord(r, b);
    // The terminator follows the kept bytes directly. With 79 kept it sits at byte 87, the last of
    // the name field.
    EXPECT_EQ(b[8 + n.stored], 0);
    EXPECT_EQ(swf::DecodeGlyphRecord(b).fontName, swf::GlyphFontName(n.name));
    // The colour 0x0000FF is stored low byte first, so byte 88 is 0xFF and a name running over by
    // one byte would replace it.
    EXPECT_EQ(b[88], 0xFF);  // the colour after the field is intact
  }

  swfb::TempFolder dir;
  driver::CreateTempFileList(dir.folder());
  swf::CreateGlyphTable(7, dir.folder());
  GlyphRecord r = Glyph('A', 1);
  // The wanted record keeps all 120 letters while the table holds 79, so the search matches only
  // if it cuts the wanted name the same way.
  r.fontName = std::string(120, 'L');
  swf::GlyphTableCache cache;
  swf::AppendGlyphRecord(7, cache, dir.folder(), r);
  cache.keys[0] = 7;
  uint16_t key = 0;
  int32_t ordinal = 0;
  EXPECT_EQ(swf::FindReusableGlyph(cache, dir.folder(), r, &key, &ordinal), 0);
  EXPECT_EQ(key, 6);
  EXPECT_EQ(ordinal, 1);
}

TEST(SwfbGlyphTables, FileNamesAndCreation) {
  // The folder is put in front as it stands, so it must bring its own slash. The key is padded to
  // seven digits, and 65535 is the largest a uint16_t key can hold.
  EXPECT_EQ(swf::GlyphTableFileName("w/", 1), "w/S0000001.TBL");
  EXPECT_EQ(swf::GlyphTableFileName("w/", 65535), "w/S0065535.TBL");
  EXPECT_EQ(swf::GlyphTableFileName("", 1234), "S0001234.TBL");

  swfb::TempFolder dir;
  ASSERT_EQ(driver::CreateTempFileList(dir.folder()), 0);
  // The file starts with three bytes, so a size of 0 afterwards shows that creation truncates an
  // existing file.
  swfb::WriteBytes(dir / "code.tbl", {1, 2, 3});
  EXPECT_EQ(swf::CreateCodeTableFile(dir.folder()), 0);
  EXPECT_EQ(swfb::ReadBytes(dir / "code.tbl").size(), 0u);  // emptied
  EXPECT_EQ(swf::CreateGlyphTable(12, dir.folder()), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "S0000012.TBL"));
  // Both are listed for clean-up, once each.
  EXPECT_EQ(driver::IsTempFileUnlisted(dir.folder() + "code.tbl", dir.folder()), 0);
  EXPECT_EQ(driver::IsTempFileUnlisted(dir.folder() + "S0000012.TBL", dir.folder()), 0);
  EXPECT_EQ(swf::CreateGlyphTable(12, dir.folder()), 0);
  // Table 12 was created twice, yet the list holds two records: one for code.tbl and one for the
  // table.
  EXPECT_EQ(swfb::ReadBytes(dir / "filelist.dat").size(), 2 * driver::kTempRecordSize);

  // A folder that does not exist: nothing is created, the result is still 0.
  EXPECT_EQ(swf::CreateGlyphTable(3, dir.folder() + "missing/"), 0);
}

// Tables of the texts started before (keys 10, 20, 40); 30 is listed but has no file.
class GlyphSearch : public testing::Test {
 protected:
  // The append order fixes the ordinals expected below. In table 10 the second 'x' and the tab
  // count too, so the bold 'b' is number 6.
  void SetUp() override {
    driver::CreateTempFileList(dir_.folder());
    for (uint16_t key : {10, 20, 40}) swf::CreateGlyphTable(key, dir_.folder());
    // Its key list is left unset, because here the cache only serves as an argument for the
    // appends.
    swf::GlyphTableCache scratch;
    auto add = [&](uint16_t key, GlyphRecord r) {
      swf::AppendGlyphRecord(key, scratch, dir_.folder(), r);
    };
    add(10, Glyph('x', 1));
    add(10, Glyph('y', 1));
    add(10, Glyph('z', 1));
    add(10, Glyph('x', 1));  // a second 'x': the first one wins
    add(10, Glyph('\t', 1));
    GlyphRecord bold = Glyph('b', 1);
    bold.style = swf::kGlyphBold;
    add(10, bold);
    add(20, Glyph('p', 1));
    add(20, Glyph('q', 1));
    // A record with defines 0 does not raise the count. After 'p' and 'q' its ordinal is 2, and
    // the vertical glyph that follows gets 3.
    add(20, Glyph('r', 0));  // reused from an earlier text
    GlyphRecord vertical = Glyph('v', 1, "@Arial");
    vertical.vertical = 1;
    vertical.escapement = -900;
    add(20, vertical);
    add(40, Glyph('k', 1));
  }
  using Bytes = swfb::Bytes;
  // gtest builds a new fixture object for each test, so tables changed by one test do not reach
  // another.
  swfb::TempFolder dir_;
};

// One search: the keys go into the cache from slot 0 on, and result is 0 for a hit or 1 for none.
// The last two fields are compared only on a hit, so their zeros in the other cases mean nothing.
struct SearchCase {
  const char* name;
  std::vector<uint16_t> keys;
  GlyphRecord wanted;
  int32_t result;
  // Derived from the key, not from its place in the list: a hit in table 20 gives 19 although 20
  // is the second key.
  uint16_t keyIndex;
  int32_t ordinal;
};

TEST_F(GlyphSearch, Table) {
  // Differs from the stored 'y' in size, colour, baseline, shadow, line and defines, and must
  // still match it.
  GlyphRecord otherSizeAndColour = Glyph('y', 1);
  otherSizeAndColour.fontSize = 72;
  otherSizeAndColour.color = 0x123456;
  otherSizeAndColour.baseline = 3.0;
  otherSizeAndColour.shadowOn = 1;
  otherSizeAndColour.lineOn = 1;
  otherSizeAndColour.defines = 0;
  GlyphRecord italic = Glyph('x', 1);
  italic.style = swf::kGlyphItalic;
  GlyphRecord bold = Glyph('b', 1);
  bold.style = swf::kGlyphBold;
  GlyphRecord vertical = Glyph('v', 1, "@Arial");
  vertical.vertical = 1;
  vertical.escapement = -900;
  // This record and the next each differ from the stored vertical glyph in a single field, so a
  // miss can be put down to that field.
  GlyphRecord notVertical = vertical;
  notVertical.vertical = 0;
  GlyphRecord otherEscapement = vertical;
  otherEscapement.escapement = 0;

  // A zero key at the front stops the search, so {0, 10} misses an 'x' that table 10 holds. Table
  // 30 has no file and also stops it, which hides 'k' in table 40 but not a 'y' found earlier in
  // table 10.
  const SearchCase kCases[] = {
      {"empty key list", {}, Glyph('x', 1), 1, 0, 0},
      {"first key 0", {0, 10}, Glyph('x', 1), 1, 0, 0},
      {"first of two records", {10}, Glyph('x', 1), 0, 9, 1},
      {"third defining record", {10}, Glyph('z', 1), 0, 9, 3},
      {"reuse record after two defining ones", {10, 20}, Glyph('r', 1), 0, 19, 2},
      {"size, colour and the rest are not compared", {10}, otherSizeAndColour, 0, 9, 2},
      {"another style", {10}, italic, 1, 0, 0},
      {"the same style", {10}, bold, 0, 9, 6},
      {"another font", {10}, Glyph('x', 1, "Arial Black"), 1, 0, 0},
      {"font names are case-sensitive", {10}, Glyph('x', 1, "arial"), 1, 0, 0},
      {"vertical form", {10, 20}, vertical, 0, 19, 3},
      {"vertical flag differs", {10, 20}, notVertical, 1, 0, 0},
      {"escapement differs", {10, 20}, otherEscapement, 1, 0, 0},
      {"tab is never reused", {10}, Glyph('\t', 1), 1, 0, 0},
      {"later table", {10, 20, 40}, Glyph('k', 1), 0, 39, 1},
      {"unreadable table ends the search", {10, 30, 40}, Glyph('k', 1), 1, 0, 0},
      {"found before an unreadable table", {10, 30}, Glyph('y', 1), 0, 9, 2},
      {"nowhere", {10, 20, 40}, Glyph('n', 1), 1, 0, 0},
  };
  for (const SearchCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new cache for each case keeps tables loaded by one case from answering the next.
    swf::GlyphTableCache cache;
    for (size_t i = 0; i < c.keys.size(); ++i) cache.keys[i] = c.keys[i];
    // Start values that no case expects, so a search that writes its outputs on a miss is noticed.
    uint16_t keyIndex = 0xBEEF;
    int32_t ordinal = -7;
    EXPECT_EQ(swf::FindReusableGlyph(cache, dir_.folder(), c.wanted, &keyIndex, &ordinal),
              c.result);
    if (c.result == 0) {
      EXPECT_EQ(keyIndex, c.keyIndex);
      EXPECT_EQ(ordinal, c.ordinal);
    } else {
      EXPECT_EQ(keyIndex, 0xBEEF);  // untouched
      EXPECT_EQ(ordinal, -7);
    }
  }
}

TEST_F(GlyphSearch, AppendUpdatesTheLoadedTable) {
  swf::GlyphTableCache cache;
  cache.keys[0] = 10;
  cache.keys[1] = 40;
  uint16_t keyIndex = 0;
  int32_t ordinal = 0;
  // A miss has to go through both listed tables, which leaves both loaded for the checks that
  // follow.
  EXPECT_EQ(swf::FindReusableGlyph(cache, dir_.folder(), Glyph('n', 1), &keyIndex, &ordinal), 1);
  EXPECT_TRUE(cache.tables[0].loaded);
  EXPECT_TRUE(cache.tables[1].loaded);

  const size_t before = cache.tables[1].block.size();
  EXPECT_EQ(swf::AppendGlyphRecord(40, cache, dir_.folder(), Glyph('n', 1)), 0);
  // Both tables stay loaded; the appended one holds the record as its file does.
  EXPECT_TRUE(cache.tables[0].loaded);
  EXPECT_TRUE(cache.tables[1].loaded);
  EXPECT_EQ(cache.tables[1].block.size(), before + swf::kGlyphRecordSize);
  EXPECT_EQ(cache.tables[1].block.size(),
            static_cast<size_t>(platform::fs::FileSize(swf::GlyphTableFileName(dir_.folder(), 40))));
  EXPECT_EQ(swf::FindReusableGlyph(cache, dir_.folder(), Glyph('n', 1), &keyIndex, &ordinal), 0);
  EXPECT_EQ(keyIndex, 39);
  // The fixture put 'k' in table 40 first, so the appended 'n' is its second defining record.
  EXPECT_EQ(ordinal, 2);

  // The loaded copy is what later searches use: a change of the file alone is not seen.
  swf::GlyphTableCache fresh;
  fresh.keys[0] = 10;
  EXPECT_EQ(swf::FindReusableGlyph(fresh, dir_.folder(), Glyph('n', 1), &keyIndex, &ordinal), 1);
  // The same cache has already loaded table 10 and missed 'n' there, so the next search succeeds
  // only if this append also reaches the loaded copy. The record has defines 0 while the wanted
  // one has 1, which does not prevent the match.
  swf::AppendGlyphRecord(10, fresh, dir_.folder(), Glyph('n', 0));
  EXPECT_EQ(swf::FindReusableGlyph(fresh, dir_.folder(), Glyph('n', 1), &keyIndex, &ordinal), 0);
  EXPECT_EQ(keyIndex, 9);
  EXPECT_EQ(ordinal, 6);  // six defining records before the new reuse record
}

// A table whose size is not a multiple of 168: the partial record at its end takes no part,
// and is never read past the file's end.
TEST_F(GlyphSearch, PartialRecordIsIgnored) {
  swf::CreateGlyphTable(50, dir_.folder());
  swf::GlyphTableCache scratch;
  swf::AppendGlyphRecord(50, scratch, dir_.folder(), Glyph('a', 1));
  uint8_t partial[swf::kGlyphRecordSize];
  swf::EncodeGlyphRecord(Glyph('j', 1), partial);
  Bytes file = swfb::ReadBytes(dir_ / "S0000050.TBL");
  // The first 100 bytes of a record cover its code, font name and style, so the cut 'j' would look
  // like a candidate if the tail were examined. The file is then 168 + 100 = 268 bytes long, and
  // one whole record counts.
  file.insert(file.end(), partial, partial + 100);
  swfb::WriteBytes(dir_ / "S0000050.TBL", file);

  swf::GlyphTableCache cache;
  cache.keys[0] = 50;
  uint16_t keyIndex = 0;
  int32_t ordinal = 0;
  EXPECT_EQ(swf::FindReusableGlyph(cache, dir_.folder(), Glyph('j', 1), &keyIndex, &ordinal), 1);
  EXPECT_EQ(swf::FindReusableGlyph(cache, dir_.folder(), Glyph('a', 1), &keyIndex, &ordinal), 0);
  EXPECT_EQ(keyIndex, 49);
  EXPECT_EQ(ordinal, 1);
}

// Appending to a table that was never created returns 0 and makes no file, so a caller cannot tell
// from the result that the record was dropped. CreateGlyphTable has to come first.
TEST_F(GlyphSearch, AppendNeedsAnExistingTable) {
  swf::GlyphTableCache cache;
  EXPECT_EQ(swf::AppendGlyphRecord(99, cache, dir_.folder(), Glyph('x', 1)), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "S0000099.TBL"));
}

}  // namespace
