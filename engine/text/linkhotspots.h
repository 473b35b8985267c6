// Hot-spots of hyperlinked text: a run of glyphs that share their actions, links and sounds
// becomes one rectangle per text line, each with one record per action. The slide flow makes an
// invisible button of each record and places it over the text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace text {

inline constexpr size_t kHotspotTableSize = 100;  // records per slide

// Action kinds (flags & 7) and sound bits.
inline constexpr uint8_t kLinkClickAction = 1;
inline constexpr uint8_t kLinkOverAction = 2;
inline constexpr uint8_t kLinkClickAddress = 3;
inline constexpr uint8_t kLinkOverAddress = 4;
inline constexpr uint8_t kLinkClickSlide = 5;
inline constexpr uint8_t kLinkOverSlide = 6;
inline constexpr uint8_t kLinkClickSound = 8;
inline constexpr uint8_t kLinkOverSound = 16;
inline constexpr uint8_t kLinkBothSounds = 32;

struct TextLinkHotspot {
  uint16_t buttonId = 0;  // 0: no button made, not placed
  int16_t x = 0, y = 0, width = 0, height = 0;
  std::string action;
  std::string clickSound, overSound;
  uint8_t flags = 0;
  uint8_t namedSprite = 0;  // the button is an AS3 sprite placed under its instance name
};

// The eight texts a run of characters shares.
struct LinkStrings {
  std::string clickAction, overAction, clickSound, overSound;
  std::string clickLink1, overLink1, clickLink2, overLink2;
  bool Empty() const;
  bool operator==(const LinkStrings&) const = default;
};

// One glyph's box, relative to its text's top-left corner, and its colour.
struct GlyphBox {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t color = 0;
};

// Adds the records of one rectangle: one per non-empty action (click action, over action, click
// link 2, over link 2, click link 1, over link 1) with the sound bits, or one sound-only record.
// Records past the table's 100 are not added (one log line per refused record).
void AddTextLinkHotspotRect(std::vector<TextLinkHotspot>& table, int16_t x, int16_t y,
                            int16_t width, int16_t height, const LinkStrings& links);

// Splits the glyphs first + base .. last of the box table into line rectangles (a line ends
// where the left edge does not grow) moved by (x, y), and adds their records. Glyph indexes
// outside `boxes` are not read: the run is cut to the filled table.
void AddTextLinkHotspots(std::vector<TextLinkHotspot>& table, std::span<const GlyphBox> boxes,
                         int32_t x, int32_t y, uint32_t first, uint32_t base, uint32_t last,
                         const LinkStrings& links);

}  // namespace text
