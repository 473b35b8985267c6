// Glyph table files: per text, "S%07d.TBL" lists every character the text drew with the
// attributes that decide its outline, so that later texts reuse a glyph instead of outlining it
// again; "code.tbl" collects the character codes newly defined in the current text's font.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace swf {

inline constexpr size_t kGlyphRecordSize = 168;
inline constexpr size_t kGlyphTableKeys = 1000;
inline constexpr size_t kGlyphFontNameField = 80;  // bytes, with the terminating zero
inline constexpr const char* kCodeTableName = "code.tbl";

// Style bits of a glyph record.
inline constexpr int32_t kGlyphBold = 0x01;
inline constexpr int32_t kGlyphItalic = 0x02;
inline constexpr int32_t kGlyphUnderline = 0x04;
inline constexpr int32_t kGlyphSubscript = 0x08;
inline constexpr int32_t kGlyphSuperscript = 0x10;
inline constexpr int32_t kGlyphShadow = 0x20;
inline constexpr int32_t kGlyphEmboss = 0x40;

// One drawn character (168 bytes on file, little-endian; see EncodeGlyphRecord).
struct GlyphRecord {
  uint16_t code = 0;
  int32_t fontSize = 0;
  std::string fontName;  // ANSI; stored in 80 bytes (longer names are cut, see GlyphFontName)
  int32_t color = 0;     // 0x00BBGGRR
  int32_t style = 0;     // kGlyph* bits
  double baseline = 0.0;
  int32_t defines = 0;  // 1: added to the owning text's font; 0: reused from an earlier text
  int32_t vertical = 0;
  int16_t escapement = 0;  // tenths of a degree (-900 for vertical text)
  int32_t shadowOn = 0;
  int32_t shadowColor = 0;
  int16_t shadowX = 0;
  int16_t shadowY = 0;
  double shadowTransparency = 0.0;
  int32_t lineOn = 0;
  double lineWeight = 0.0;
  int32_t lineColor = 0;
  double lineTransparency = 0.0;
};

// The font name as the record stores it: at most 79 bytes, cut before a split double-byte
// character. Searches compare names in this form, so a cut name still finds its own records.
std::string GlyphFontName(std::string_view name);

void EncodeGlyphRecord(const GlyphRecord& record, uint8_t out[kGlyphRecordSize]);
GlyphRecord DecodeGlyphRecord(const uint8_t in[kGlyphRecordSize]);

// A table file read into memory; loaded == false means it is read on the next search.
struct LoadedGlyphTable {
  bool loaded = false;
  std::vector<uint8_t> block;
};

// The keys of the texts started so far (the first 0 ends the list) and their loaded tables; entry
// i of `tables` belongs to key i. Owned by the conversion driver.
struct GlyphTableCache {
  std::array<uint16_t, kGlyphTableKeys> keys{};
  std::array<LoadedGlyphTable, kGlyphTableKeys> tables;
};

// folder + "S%07d.TBL" of the key.
std::string GlyphTableFileName(std::string_view folder, uint16_t key);

// Creates or empties folder + "code.tbl" and registers it for clean-up; 0.
int32_t CreateCodeTableFile(std::string_view folder);
// Creates or empties the key's table file and registers it; 0.
int32_t CreateGlyphTable(uint16_t key, std::string_view folder);

// Searches the tables of the listed texts, in list order, for a record with the same character
// code, style bits, font name, vertical flag and escapement as `wanted` (its other fields take no
// part). 0 when found: *foundKeyIndex = that text's key - 1, *foundOrdinal = the number of
// defining records of its table up to and including the match. 1 otherwise (outputs untouched),
// at once for a tab, and when a table cannot be read (later tables are not searched).
int32_t FindReusableGlyph(GlyphTableCache& cache, std::string_view folder,
                          const GlyphRecord& wanted, uint16_t* foundKeyIndex,
                          int32_t* foundOrdinal);

// Appends the record to the key's table file (an existing file only) and to the key's loaded
// table, so that the next search sees it without reading the file; 0.
int32_t AppendGlyphRecord(uint16_t key, GlyphTableCache& cache, std::string_view folder,
                          const GlyphRecord& record);

}  // namespace swf
