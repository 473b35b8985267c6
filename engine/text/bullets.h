// A paragraph's bullet spelled as up to six UTF-16 characters, with the face and size they are
// drawn in and, for the Roman letter forms, the advance of each character.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

struct BulletGlyphs {
  std::array<uint16_t, 6> characters{};  // 0 marks an empty place
  int32_t size = 0;                      // the size the characters are drawn in
  int32_t extraAdvance = 0;              // full-width Roman 16..20: size div 2
  std::array<int32_t, 6> advances{};     // Roman letters only, in units of the size
  int32_t hasAdvances = 0;
  std::string face;  // ANSI
};

// type "Unnumbered" or "Numbered"; style the numbering style; language the LANGUAGE setting
// (0 full-width Roman numerals, 1 letters). An unknown type or style, or a number above 20,
// gives no characters.
BulletGlyphs BuildBulletText(std::string_view face, std::string_view type, std::string_view style,
                             uint16_t number, int32_t size, uint16_t bulletCharacter,
                             int32_t language);

}  // namespace text
