/*
 * Assembles the character files of a text block into font and text tags. WriteFontAndText reads
 * the shape and record files into memory, checks them against the code table, builds the tags in
 * one buffer and hands that to the movie in a single write. PackTextRecords shrinks the records
 * for a text tag, and PutDefineText2 wraps them. Ids run upwards from the font id in the order the
 * tags are written, and TextBlockIdCount must follow that same layout, since the range check
 * depends on it.
 */
#include "engine/text/fonttag.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/swf/matrix.h"
#include "engine/swf/records.h"
#include "engine/text/glyphwriter.h"
#include "platform/fs.h"

namespace text {
namespace {

// One to four records of 17 bytes, the range BuildTextRecords can produce: the text plus up to
// three copies behind it.
bool IsRecordFileSize(size_t n) { return n == 17 || n == 34 || n == 51 || n == 68; }

void PutDefineText2(swf::Bytes& out, uint16_t id, const swf::Bytes& records) {
  swf::Bytes body;
  swf::WriteU16(body, id);
  swf::WriteHugeRect(body);
  swf::WriteIdentityMatrix(body);
  // These widths must match the 16-bit index and 2-bit advance that PutRecord packs.
  swf::WriteU8(body, 16);  // GlyphBits
  swf::WriteU8(body, 2);   // AdvanceBits
  body.insert(body.end(), records.begin(), records.end());
  swf::WriteU8(body, 0);
  swf::WriteTag(out, kDefineText2, body);
}

}  // namespace

swf::Bytes PackTextRecords(std::span<const swf::Bytes> files) {
  swf::Bytes out;
  const uint8_t* last = nullptr;  // the last record written
  for (const swf::Bytes& f : files) {
    if (!IsRecordFileSize(f.size())) continue;
    if (last == nullptr || f.size() != kTextRecordSize) {
      out.insert(out.end(), f.begin(), f.end());
      // Points into the caller's file, not into out, so growth of out cannot invalidate it. In a
      // longer file this is the final record, whose font, colour and y are in force afterwards.
      last = f.data() + f.size() - kTextRecordSize;
      continue;
    }
    const uint8_t* r = f.data();
    // Bytes 1-2 are the font id, 3-6 the colour, 7-8 x, 9-10 y and 11-12 the height. Font id and
    // height share flag 0x08, so a change in either writes both; x is written without comparing.
    const bool sameFont = std::memcmp(r + 1, last + 1, 2) == 0 && std::memcmp(r + 11, last + 11, 2) == 0;
    const bool sameColor = std::memcmp(r + 3, last + 3, 4) == 0;
    const bool sameY = std::memcmp(r + 9, last + 9, 2) == 0;
    uint8_t flags = sameFont ? 0x81 : 0x89;
    if (!sameColor) flags |= 0x04;
    if (!sameY) flags |= 0x02;
    out.push_back(flags);
    if (!sameFont) out.insert(out.end(), r + 1, r + 3);
    if (!sameColor) out.insert(out.end(), r + 3, r + 7);
    out.insert(out.end(), r + 7, r + 9);
    if (!sameY) out.insert(out.end(), r + 9, r + 11);
    if (!sameFont) out.insert(out.end(), r + 11, r + 13);
    out.insert(out.end(), r + 13, r + 17);
    last = r;
  }
  return out;
}

uint32_t TextBlockIdCount(uint32_t charCount, std::span<const uint16_t> paragraphGlyphs) {
  // Starts with the font, the whole text and the characters; 5 characters in paragraphs of 2 and 3
  // need 2 + 5 + 3 + 4 = 14 ids.
  uint32_t ids = 2 + charCount;
  uint32_t covered = 0;
  for (uint16_t c : paragraphGlyphs) {
    const uint32_t take = std::min<uint32_t>(c, charCount - covered);
    if (take == 0) continue;
    ids += 1 + take;
    covered += take;
  }
  return ids;
}

int32_t WriteFontAndText(swf::MovieFilePair& pair, int32_t charCount, std::string_view workFolder,
                         std::span<const uint16_t> paragraphGlyphs, uint16_t fontId) {
  const uint32_t n = charCount > 0 ? static_cast<uint32_t>(charCount) : 0;
  if (fontId + uint64_t{TextBlockIdCount(n, paragraphGlyphs)} - 1 > 0xFFFF) {
    driver::LogError("text not written: its character ids would pass 65535 (font id " +
                std::to_string(fontId) + ", " + std::to_string(n) + " characters)");
    return 1;
  }
  // The whole block is read first, so a missing or mismatched file writes nothing at all.
  std::vector<swf::Bytes> shapes(n), records(n);
  uint32_t glyphs = 0;
  for (uint32_t t = 1; t <= n; ++t) {
    const std::string shape = CharFileName(workFolder, static_cast<int32_t>(t), ".F1");
    const std::string text = CharFileName(workFolder, static_cast<int32_t>(t), ".F2");
    if (!platform::fs::ReadFile(shape, shapes[t - 1]) ||
        !platform::fs::ReadFile(text, records[t - 1])) {
      driver::LogError("text not written: character file " + std::to_string(t) +
                  " of the text cannot be read");
      return 1;
    }
    // An empty shape file marks a character that reuses another glyph; it adds records but no
    // glyph.
    if (!shapes[t - 1].empty()) ++glyphs;
  }
  swf::Bytes out;
  if (glyphs > 0) {
    swf::Bytes codes;
    if (!platform::fs::ReadFile(std::string(workFolder) + "code.tbl", codes) ||
        codes.size() != 2 * glyphs) {
      driver::LogError("text not written: its code table does not hold one code per glyph");
      return 1;
    }
    swf::Bytes body;
    swf::WriteU16(body, fontId);
    swf::WriteU8(body, 0x0C);  // wide offsets, wide codes
    swf::WriteU8(body, 0);     // language
    swf::WriteU8(body, 1);
    swf::WriteU8(body, 'A');
    swf::WriteU16(body, static_cast<uint16_t>(glyphs));
    // Offsets count from the start of the offset table, which has one extra entry for the code
    // table: shapes of 20 and 30 bytes give 12, 32 and 62.
    uint32_t offset = 4 * (glyphs + 1);
    for (const swf::Bytes& s : shapes) {
      if (s.empty()) continue;
      swf::WriteU32(body, offset);
      offset += static_cast<uint32_t>(s.size());
    }
    swf::WriteU32(body, offset);
    for (const swf::Bytes& s : shapes) body.insert(body.end(), s.begin(), s.end());
    body.insert(body.end(), codes.begin(), codes.end());
    swf::WriteTag(out, kDefineFont2, body);
  }
  PutDefineText2(out, static_cast<uint16_t>(fontId + 1), PackTextRecords(records));
  // A character's own text takes its file whole; a file that is no whole number of records
  // gives an empty text.
  auto single = [&](uint32_t t) { return PackTextRecords(std::span(records).subspan(t - 1, 1)); };
  for (uint32_t t = 1; t <= n; ++t) {
    PutDefineText2(out, static_cast<uint16_t>(fontId + 1 + t), single(t));
  }
  // With font id 10, 5 characters and paragraphs of 2 and 3, base is 17: the first paragraph takes
  // ids 17 to 19, the second 20 to 23.
  const uint32_t base = fontId + 2u + n;
  uint32_t k = 0, s = 0;
  for (uint16_t count : paragraphGlyphs) {
    const uint32_t c = std::min<uint32_t>(count, n - s);  // paragraphs cover characters 1..n
    if (c == 0) continue;
    PutDefineText2(out, static_cast<uint16_t>(base + k + s),
                   PackTextRecords(std::span(records).subspan(s, c)));
    for (uint32_t t = s + 1; t <= s + c; ++t) {
      PutDefineText2(out, static_cast<uint16_t>(base + k + t), single(t));
    }
    ++k;
    s += c;
  }
  return swf::WriteBytes(pair, out);
}

}  // namespace text
