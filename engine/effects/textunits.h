// Text-unit ranges and timing: the words of one paragraph of a text, and the duration of one unit's
// effect for the presentations that time text units themselves.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/core/objecttable.h"

namespace effects {

// The words covering `glyphs` glyphs after `before` glyphs of a text whose first word is
// firstWord; counts in 16 bits, the table read no further than its end (at most 2000 entries).
// The last word is never below the first.
void WordRangeOfGlyphs(std::span<const uint16_t> words, uint16_t firstWord, uint16_t before,
                       uint16_t glyphs, uint16_t* first, uint16_t* last);

// Paragraph n (from 1) of the text part (record k + 1) of shape k. A paragraph past the text's
// 50 counts, or a record past the table, gives the text's first word for both.
void GetParagraphWordRange(std::span<const driver::SlideObject> table,
                           std::span<const uint16_t> words, uint16_t k, uint16_t n, uint16_t* first,
                           uint16_t* last);

// The duration of one unit by character (1) or by word (2) from the duration text ("1", "0.5",
// "0.08", anything else), x frameRate / 12; 0.0 for the other units.
double GetTextUnitDelay(double frameRate, uint8_t textUnit, std::string_view durationText);

}  // namespace effects
