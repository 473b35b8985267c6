// Restyled copies of a text: the text's glyph table read back record by record, one aspect of
// every record changed, and the copy written as a new font and new text characters (ids C for
// the font, C + 1 for the whole text, C + 1 + k for character k; the counter ends at C + n + 2).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/effects/args.h"
#include "engine/swf/output.h"
#include "engine/text/linkhotspots.h"

namespace effects {

enum class RestyleChange : uint8_t { Bold, BoldItalicUnderline, Underline, Style, Font };

struct RestyleRequest {
  uint16_t tableKey = 0;  // the text's own character id
  uint16_t* nextCharacterId = nullptr;
  std::string workFolder;
  uint16_t firstRecord = 0;  // records before the text's own (a paragraph's in its text)
  uint16_t records = 0;      // the text's glyph count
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

// How a text-restyle effect swaps its text for the copy (the copy's look in `change`, `color`,
// `styleBits`, `fontName` as RestyleRequest has them).
struct RestyleEffectPlan {
  RestyleChange change = RestyleChange::Bold;
  int32_t color = 0;
  double unitSpacing = 0.0;  // frames between the starts of two units
  // The copy stays after the effect; otherwise the text returns to its own characters, unless
  // the duration is exactly 0 (two frames, the copy for good).
  bool keepCopy = false;
  // Without glyphs only the text units 0 and 3 take the whole text; others write nothing.
  bool wholeOnlyForWholeUnits = false;
};

// The shared body: the copy defined in frame 0, then in each unit's window the copy's
// characters from the first step and the characters the text keeps from the last. The id the
// text keeps goes out through finalCharacterId before anything is written. Without a copy (no
// frames, a missing or short table, ids past 65535) the text keeps its own id and nothing is
// swapped. Returns 0.
int32_t WriteRestyleEffect(const EffectGeneratorArgs& a, const RestyleEffectPlan& plan);

}  // namespace effects
