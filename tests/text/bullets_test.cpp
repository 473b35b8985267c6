/*
 * Checks the bullet builder against a table: a row holds a type, style, number and language, and
 * the characters, size and advances expected from them. One test walks the rows and builds every
 * bullet with the same face, size 30 and character 0x25CF, so results differ only through the
 * inputs in the row. The default face name must be set before the loop, because numbered bullets
 * are expected in that face and not in the one passed in.
 */
#include "engine/text/bullets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace {

struct BulletCase {
  const char* type;
  const char* style;
  uint16_t number;
  int32_t language;
  std::vector<uint16_t> characters;
  int32_t size;  // for a given size of 30
  int32_t extraAdvance;
  std::vector<int32_t> advances;  // empty: none given
};

// Roman numerals in language 0 use the Unicode numeral characters: 4 is 0x2160 + 3 = 0x2163, while
// 13 needs two, 0x2169 (ten) and 0x2162 (three), and drops to size 20. From 16 on, the rows also
// expect an extra advance of 15.
const BulletCase kCases[] = {
    {"Unnumbered", "", 0, 0, {0x25CF}, 30, 0, {}},
    {"Unnumbered", "ArabicPeriod", 7, 0, {0x25CF}, 30, 0, {}},
    {"Numbered", "AlphaUCParenRight", 1, 0, {'A', ')'}, 20, 0, {}},
    {"Numbered", "AlphaUCParenRight", 20, 0, {'T', ')'}, 20, 0, {}},
    {"Numbered", "AlphaLCParenRight", 2, 0, {'b', ')'}, 20, 0, {}},
    {"Numbered", "AlphaLCPeriod", 3, 0, {'c', '.'}, 20, 0, {}},
    {"Numbered", "CircleNumDBPlain", 1, 0, {0x2460}, 20, 0, {}},
    {"Numbered", "CircleNumDBPlain", 20, 0, {0x2473}, 20, 0, {}},
    {"Numbered", "ArabicPeriod", 9, 0, {'9', '.'}, 20, 0, {}},
    {"Numbered", "ArabicPeriod", 12, 0, {'1', '2', '.'}, 20, 0, {}},
    {"Numbered", "ArabicPeriod", 0, 0, {'0', '.'}, 20, 0, {}},
    {"Numbered", "RomanUCPeriod", 4, 0, {0x2163, '.'}, 30, 0, {}},
    {"Numbered", "RomanLCPeriod", 10, 0, {0x2179, '.'}, 30, 0, {}},
    {"Numbered", "RomanUCPeriod", 13, 0, {0x2169, 0x2162, '.'}, 20, 0, {}},
    {"Numbered", "RomanUCPeriod", 16, 0, {0x2169, 0x2165, '.'}, 20, 15, {}},
    {"Numbered", "RomanLCPeriod", 20, 0, {0x2179, 0x2179, '.'}, 20, 15, {}},
    {"Numbered", "RomanUCPeriod", 4, 1, {'I', 'V', '.'}, 30, 0, {7, 15, 7}},
    {"Numbered", "RomanLCPeriod", 18, 1, {'x', 'v', 'i', 'i', 'i', '.'}, 30, 0, {15, 15, 7, 7, 7, 7}},
    {"Numbered", "RomanUCPeriod", 4, 2, {}, 30, 0, {}},
    {"Numbered", "KanjiSimpChinDBPeriod", 4, 0, {0x56DB, '.'}, 30, 0, {}},
    {"Numbered", "KanjiSimpChinDBPeriod", 10, 0, {0x4E00, 0x3007, '.'}, 30, 0, {}},
    {"Numbered", "KanjiSimpChinDBPeriod", 19, 0, {0x4E00, 0x4E5D, '.'}, 30, 0, {}},
    {"Numbered", "KanjiSimpChinDBPeriod", 20, 0, {0x4E8C, 0x3007, '.'}, 30, 0, {}},
    // An empty bullet: a number above 20, an unknown style or type, and 0 outside the digits.
    {"Numbered", "ArabicPeriod", 21, 0, {}, 30, 0, {}},
    {"Numbered", "arabicPeriod", 3, 0, {}, 30, 0, {}},
    {"Picture", "ArabicPeriod", 3, 0, {}, 30, 0, {}},
    {"Numbered", "KanjiSimpChinDBPeriod", 0, 0, {}, 30, 0, {}},
    {"Numbered", "RomanUCPeriod", 0, 1, {}, 30, 0, {}},
};

TEST(Bullets, CharactersSizesAndAdvancesFollowTypeStyleAndNumber) {
  driver::SetDefaultFontName("Default Face");
  for (const BulletCase& c : kCases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.style + " " + std::to_string(c.number) +
                 " language " + std::to_string(c.language));
    const text::BulletGlyphs b =
        text::BuildBulletText("Wingdings", c.type, c.style, c.number, 30, 0x25CF, c.language);
    // Zero entries are skipped wherever they stand, so the table lists only the characters that
    // are drawn and an empty bullet compares equal to an empty list.
    std::vector<uint16_t> characters;
    for (uint16_t u : b.characters) {
      if (u != 0) characters.push_back(u);
    }
    EXPECT_EQ(characters, c.characters);
    EXPECT_EQ(b.size, c.size);
    EXPECT_EQ(b.extraAdvance, c.extraAdvance);
    EXPECT_EQ(b.hasAdvances, c.advances.empty() ? 0 : 1);
    if (!c.advances.empty()) {
      // Only as many advances as the row lists are compared; entries after them are left
      // unchecked.
      EXPECT_EQ(std::vector<int32_t>(b.advances.begin(), b.advances.begin() + c.advances.size()),
                c.advances);
    }
    // Numbers up to 20 are drawn in the default face; other bullets in their own.
    const bool numbered = std::string(c.type) == "Numbered" && c.number <= 20;
    // An empty bullet does not by itself change the face: RomanUCPeriod 4 in language 2 has no
    // characters but still expects the default face, while ArabicPeriod 21 expects Wingdings.
    EXPECT_EQ(b.face, numbered ? "Default Face" : "Wingdings");
  }
}

}  // namespace
