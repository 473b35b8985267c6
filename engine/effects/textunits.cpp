/*
 * Turns glyph counts into word ranges and duration texts into unit times. A paragraph's range
 * comes from adding up the glyphs of the paragraphs before it, then walking the per-word glyph
 * counts until that many are passed and the paragraph's own are covered. The functions keep no
 * state.
 */
#include "engine/effects/textunits.h"

#include <algorithm>
#include <string>

namespace effects {

namespace {
constexpr size_t kWordLimit = 2000;
}

// With word counts 3, 2, 4, 5, before = 5 and glyphs = 4, words 0 and 1 are skipped and word 2
// brings the total to 9, so first and last are both 2.
void WordRangeOfGlyphs(std::span<const uint16_t> words, uint16_t firstWord, uint16_t before,
                       uint16_t glyphs, uint16_t* first, uint16_t* last) {
  const size_t limit = std::min(words.size(), kWordLimit);
  uint16_t w = firstWord;
  uint16_t total = 0;
  if (before > 0) {
    do {
      if (w >= limit) break;
      total = static_cast<uint16_t>(total + words[w]);
      ++w;
    } while (total < before);
  }
  const uint16_t target = static_cast<uint16_t>(before + glyphs);
  uint16_t j = w;
  while (total < target && j < limit) {
    total = static_cast<uint16_t>(total + words[j]);
    ++j;
  }
  uint16_t l = static_cast<uint16_t>(j - 1);
  if (l < w) l = w;
  *first = w;
  *last = l;
}

void GetParagraphWordRange(std::span<const driver::SlideObject> table,
                           std::span<const uint16_t> words, uint16_t k, uint16_t n, uint16_t* first,
                           uint16_t* last) {
  // Added as size_t, so k = 65535 gives 65536 and can't wrap to record 0.
  const size_t t = size_t{k} + 1;
  if (t >= table.size()) {
    *first = *last = 0;
    return;
  }
  const driver::SlideObject& text = table[t];
  if (n == 0 || n > driver::kMaxParagraphs) {
    *first = *last = text.firstWord;
    return;
  }
  uint16_t before = 0;
  for (uint16_t p = 0; p + 1 < n; ++p)
    before = static_cast<uint16_t>(before + text.paragraphGlyphs[p]);
  WordRangeOfGlyphs(words, text.firstWord, before, text.paragraphGlyphs[n - 1], first, last);
}

// At frame rate 24, a word with "0.5" takes 0.3 * 24 / 12 = 0.6.
double GetTextUnitDelay(double frameRate, uint8_t textUnit, std::string_view durationText) {
  double factor = 0.0;
  if (textUnit == 1) {
    factor = durationText == "1"                               ? 0.5
             : durationText == "0.5" || durationText == "0.08" ? 0.08
                                                               : 0.75;
  } else if (textUnit == 2) {
    if (durationText == "1")
      factor = 0.75;
    else if (durationText == "0.5")
      factor = 0.3;
    else if (durationText == "0.08")
      factor = 0.08;
    else
      return frameRate / 12.0;
  }
  return factor * frameRate / 12.0;
}

}  // namespace effects
