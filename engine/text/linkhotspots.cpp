/*
 * Turns a run of linked glyphs into one rectangle per text line, and each rectangle into hot-spot
 * records. The run splitter scans the glyph boxes in order and hands each finished line to the
 * rectangle function, which appends to the caller's table. That table is the only state carried
 * between calls, so its limit also counts records left by earlier runs.
 */
#include "engine/text/linkhotspots.h"

#include "engine/core/log.h"

namespace text {

bool LinkStrings::Empty() const { return *this == LinkStrings{}; }

void AddTextLinkHotspotRect(std::vector<TextLinkHotspot>& table, int16_t x, int16_t y,
                            int16_t width, int16_t height, const LinkStrings& links) {
  // The three sound values exclude each other: two sounds give 32 alone, not 8 + 16. A click
  // action with both sounds therefore gets flags 1 | 32 = 33, and each copy test in add checks two
  // bits.
  uint8_t soundBits = 0;
  if (!links.clickSound.empty() && !links.overSound.empty()) {
    soundBits = kLinkBothSounds;
  } else if (!links.clickSound.empty()) {
    soundBits = kLinkClickSound;
  } else if (!links.overSound.empty()) {
    soundBits = kLinkOverSound;
  }
  auto add = [&](const std::string& action, uint8_t kind) {
    if (table.size() >= kHotspotTableSize) {
      driver::LogError("text link left out: a slide holds at most 100 link areas");
      return;
    }
    TextLinkHotspot h;
    h.x = x;
    h.y = y;
    h.width = width;
    h.height = height;
    h.action = action;
    h.flags = static_cast<uint8_t>(kind | soundBits);
    if (soundBits & (kLinkClickSound | kLinkBothSounds)) h.clickSound = links.clickSound;
    if (soundBits & (kLinkOverSound | kLinkBothSounds)) h.overSound = links.overSound;
    table.push_back(std::move(h));
  };
  const std::pair<const std::string*, uint8_t> actions[] = {
      {&links.clickAction, kLinkClickAction}, {&links.overAction, kLinkOverAction},
      {&links.clickLink2, kLinkClickSlide},   {&links.overLink2, kLinkOverSlide},
      {&links.clickLink1, kLinkClickAddress}, {&links.overLink1, kLinkOverAddress}};
  bool any = false;
  for (const auto& [text, kind] : actions) {
    if (text->empty()) continue;
    add(*text, kind);
    any = true;
  }
  // Sounds without any action still need an area, so a single record of kind 0 carries them.
  if (!any && soundBits != 0) add(std::string(), 0);
}

void AddTextLinkHotspots(std::vector<TextLinkHotspot>& table, std::span<const GlyphBox> boxes,
                         int32_t x, int32_t y, uint32_t first, uint32_t base, uint32_t last,
                         const LinkStrings& links) {
  const uint32_t s = first + base;
  if (boxes.empty() || s >= boxes.size()) return;
  // boxes is not empty here, so size() - 1 cannot wrap.
  if (last >= boxes.size()) last = static_cast<uint32_t>(boxes.size() - 1);
  if (s > last) return;  // an empty run covers no area
  auto addLine = [&](uint32_t a, uint32_t b) {
    // The line's left and top come from its first glyph, its right and bottom from its last.
    const GlyphBox& ga = boxes[a];
    const GlyphBox& gb = boxes[b];
    AddTextLinkHotspotRect(table, static_cast<int16_t>(x + static_cast<int16_t>(ga.left)),
                           static_cast<int16_t>(y + static_cast<int16_t>(ga.top)),
                           static_cast<int16_t>(static_cast<int16_t>(gb.right) -
                                                static_cast<int16_t>(ga.left)),
                           static_cast<int16_t>(static_cast<int16_t>(gb.bottom) -
                                                static_cast<int16_t>(ga.top)),
                           links);
  };
  uint32_t lineStart = s;
  int32_t previousLeft = boxes[s].left;
  for (uint32_t i = s; i <= last; ++i) {
    if (boxes[i].left <= previousLeft && i != s) {
      addLine(lineStart, i - 1);
      lineStart = i;
    }
    previousLeft = boxes[i].left;
  }
  addLine(lineStart, last);
}

}  // namespace text
