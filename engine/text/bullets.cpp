/*
 * Spells a paragraph bullet as UTF-16 units in six fixed places. BuildBulletText keeps the
 * caller's face and size for an unnumbered bullet, while a numbered one switches to the settings'
 * default font and picks its characters by style. Put fills the places from the front, and Roman
 * chooses between its two spellings by language. Places left at 0 are empty, so a rejected request
 * comes back with a face and size but no characters.
 */
#include "engine/text/bullets.h"

#include <cstring>
#include <initializer_list>

#include "engine/core/engine.h"

namespace text {
namespace {

// Holds one to nine, so digit d sits at index d - 1. Zero is kept apart because it is needed only
// as the second character of 10 and 20.
constexpr uint16_t kKanjiDigits[9] = {0x4E00, 0x4E8C, 0x4E09, 0x56DB, 0x4E94,
                                      0x516D, 0x4E03, 0x516B, 0x4E5D};
constexpr uint16_t kKanjiZero = 0x3007;

// Roman numbers 1..20 spelled with I, V and X.
constexpr const char* kRomanLetters[20] = {"I",   "II",   "III",   "IV",  "V",
                                           "VI",  "VII",  "VIII",  "IX",  "X",
                                           "XI",  "XII",  "XIII",  "XIV", "XV",
                                           "XVI", "XVII", "XVIII", "XIX", "XX"};

void Put(BulletGlyphs& b, std::initializer_list<uint16_t> units) {
  size_t i = 0;
  for (uint16_t u : units) {
    if (i < b.characters.size()) b.characters[i++] = u;
  }
}

// Truncates: a size of 20 becomes 13.
int32_t SmallSize(int32_t size) { return static_cast<int32_t>(size / 1.5); }

// Needs n in 1..20, which BuildBulletText ensures before calling; n - 1 is used below as an
// unchecked index. A language other than 0 or 1 leaves the bullet empty.
void Roman(BulletGlyphs& b, uint16_t n, bool upper, int32_t size, int32_t language) {
  if (language == 0) {
    const uint16_t base = upper ? 0x215F : 0x216F;  // + n: the numeral n
    const uint16_t ten = upper ? 0x2169 : 0x2179;
    if (n <= 10) {
      Put(b, {static_cast<uint16_t>(base + n), '.'});
    } else if (n < 20) {
      // Upper-case 17 becomes U+2169 and U+2166: ten, then base + 7.
      Put(b, {ten, static_cast<uint16_t>(base + n % 10), '.'});
      b.size = SmallSize(size);
    } else {
      Put(b, {ten, ten, '.'});
      b.size = SmallSize(size);
    }
    if (n >= 16) b.extraAdvance = size / 2;
    return;
  }
  if (language != 1) return;
  // The longest spelling, XVIII with its period, fills the six places exactly.
  const std::string letters = std::string(kRomanLetters[n - 1]) + ".";
  for (size_t i = 0; i < letters.size() && i < b.characters.size(); ++i) {
    const char c = letters[i];
    b.characters[i] = static_cast<uint16_t>(upper || c == '.' ? c : c + 32);
    b.advances[i] = (c == 'I' || c == '.') ? size / 4 : size / 2;
  }
  b.hasAdvances = 1;
}

}  // namespace

BulletGlyphs BuildBulletText(std::string_view face, std::string_view type, std::string_view style,
                             uint16_t number, int32_t size, uint16_t bulletCharacter,
                             int32_t language) {
  BulletGlyphs b;
  b.face = std::string(face);
  b.size = size;
  if (type == "Unnumbered") {
    b.characters[0] = bulletCharacter;
    return b;
  }
  if (type != "Numbered" || number > 20) return b;
  const driver::EngineSettings& s = driver::Settings();
  // Bounded by the array's size, since a name that fills the field may have no terminator.
  b.face.assign(s.DefaultFontName, strnlen(s.DefaultFontName, sizeof s.DefaultFontName));
  const uint16_t n = number;
  // Only the Arabic digits spell 0; the letter, circled, Roman and kanji forms start at 1.
  if (n == 0 && style != "ArabicPeriod") return b;
  if (style == "AlphaUCParenRight") {
    Put(b, {static_cast<uint16_t>(0x40 + n), ')'});
    b.size = SmallSize(size);
  } else if (style == "AlphaLCParenRight") {
    Put(b, {static_cast<uint16_t>(0x60 + n), ')'});
    b.size = SmallSize(size);
  } else if (style == "AlphaLCPeriod") {
    Put(b, {static_cast<uint16_t>(0x60 + n), '.'});
    b.size = SmallSize(size);
  } else if (style == "CircleNumDBPlain") {
    Put(b, {static_cast<uint16_t>(0x245F + n)});
    b.size = SmallSize(size);
  } else if (style == "ArabicPeriod") {
    if (n < 10) {
      Put(b, {static_cast<uint16_t>('0' + n), '.'});
    } else {
      Put(b, {static_cast<uint16_t>('0' + n / 10), static_cast<uint16_t>('0' + n % 10), '.'});
    }
    b.size = SmallSize(size);
  } else if (style == "RomanUCPeriod" || style == "RomanLCPeriod") {
    Roman(b, n, style == "RomanUCPeriod", size, language);
  } else if (style == "KanjiSimpChinDBPeriod") {
    if (n < 10) {
      Put(b, {kKanjiDigits[n - 1], '.'});
    } else if (n == 10) {
      Put(b, {kKanjiDigits[0], kKanjiZero, '.'});
    } else if (n < 20) {
      Put(b, {kKanjiDigits[0], kKanjiDigits[n - 11], '.'});
    } else {
      Put(b, {kKanjiDigits[1], kKanjiZero, '.'});
    }
  }
  return b;
}

}  // namespace text
