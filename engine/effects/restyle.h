// Restyled copies of a text: the text's glyph table read back record by record, one aspect of
// every record changed, and the copy written as a new font and new text characters (ids C for
// the font, C + 1 for the whole text, C + 1 + k for character k; the counter ends at C + n + 2).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/swf/output.h"
#include "engine/text/linkhotspots.h"

namespace effects {

enum class RestyleChange : uint8_t { Bold, BoldItalicUnderline, Underline, Style, Font };

struct RestyleRequest {
  uint16_t tableKey = 0;  // the text's own character id
  uint16_t* nextCharacterId = nullptr;
  std::string workFolder;
  uint16_t records = 0;  // the text's glyph count
  std::span<const text::GlyphBox> glyphBoxTable;
  uint16_t firstGlyph = 0;
  RestyleChange change = RestyleChange::Bold;
  int32_t color = 0;      // BoldItalicUnderline: the colour of every character
  int32_t styleBits = 0;  // Style: the bits that replace bold, italic and underline
  std::string fontName;   // Font: the face of every character
  int32_t backgroundColor = 0;
};

// Writes the copy into the pair; true when it was written. A missing table, one shorter than
// the records asked for, or ids that would pass 65535 make no copy (logged) and leave the
// counter alone.
bool WriteRestyledText(swf::MovieFilePair& pair, const RestyleRequest& request);
// Whether WriteRestyledText would make the copy (the same checks, logged the same way).
bool CanRestyleText(const RestyleRequest& request);

}  // namespace effects
