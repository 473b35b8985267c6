#include "engine/text/linkhotspots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using text::GlyphBox;
using text::LinkStrings;
using text::TextLinkHotspot;

// Glyphs 10 pixels wide and 20 tall; each line starts at x 0, lines 30 pixels apart.
std::vector<GlyphBox> Lines(const std::vector<int>& glyphsPerLine) {
  std::vector<GlyphBox> boxes;
  for (size_t line = 0; line < glyphsPerLine.size(); ++line) {
    for (int i = 0; i < glyphsPerLine[line]; ++i) {
      const int top = static_cast<int>(line) * 30;
      boxes.push_back({10 * i, top, 10 * i + 10, top + 20, 0});
    }
  }
  return boxes;
}

struct Rect {
  int16_t x, y, w, h;
  uint8_t flags;
  std::string action, clickSound, overSound;
};

struct HotspotCase {
  const char* what;
  std::vector<int> lines;
  uint32_t first, base, last;
  LinkStrings links;
  std::vector<Rect> expected;
};

TEST(LinkHotspots, RunsBecomeOneRecordPerLineAndAction) {
  LinkStrings clickLink;
  clickLink.clickLink1 = "http://a";
  LinkStrings linkAndSound = clickLink;
  linkAndSound.clickSound = "c.wav";
  LinkStrings actionAndSlide;
  actionAndSlide.clickAction = "NextSlide";
  actionAndSlide.overLink2 = "257,2,Title";
  LinkStrings overSound;
  overSound.overSound = "o.wav";
  LinkStrings bothSounds;
  bothSounds.clickSound = "c.wav";
  bothSounds.overSound = "o.wav";
  const HotspotCase cases[] = {
      {"one line", {5}, 1, 0, 3, clickLink, {{111, 202, 30, 20, 3, "http://a", "", ""}}},
      {"two lines, the second further left",
       {4, 3},
       2,
       0,
       5,
       clickLink,
       {{121, 202, 20, 20, 3, "http://a", "", ""}, {101, 232, 20, 20, 3, "http://a", "", ""}}},
      {"a later text's run counts from its first glyph",
       {2, 4},
       1,
       2,
       4,
       clickLink,
       {{111, 232, 20, 20, 3, "http://a", "", ""}}},
      {"link and click sound", {3}, 0, 0, 2, linkAndSound, {{101, 202, 30, 20, 11, "http://a", "c.wav", ""}}},
      {"jump and slide link", {2}, 0, 0, 1, actionAndSlide,
       {{101, 202, 20, 20, 1, "NextSlide", "", ""}, {101, 202, 20, 20, 6, "257,2,Title", "", ""}}},
      {"over sound only", {2}, 0, 0, 1, overSound, {{101, 202, 20, 20, 16, "", "", "o.wav"}}},
      {"both sounds", {2}, 0, 0, 1, bothSounds, {{101, 202, 20, 20, 32, "", "c.wav", "o.wav"}}},
      {"no strings", {2}, 0, 0, 1, LinkStrings{}, {}},
      {"an empty run", {3}, 2, 0, 1, clickLink, {}},
      {"a run past the filled table stops at its end", {3}, 1, 0, 9000, clickLink,
       {{111, 202, 20, 20, 3, "http://a", "", ""}}},
  };
  for (const HotspotCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TextLinkHotspot> table;
    text::AddTextLinkHotspots(table, Lines(c.lines), 101, 202, c.first, c.base, c.last, c.links);
    ASSERT_EQ(table.size(), c.expected.size());
    for (size_t i = 0; i < table.size(); ++i) {
      const TextLinkHotspot& h = table[i];
      const Rect& e = c.expected[i];
      EXPECT_EQ(h.x, e.x);
      EXPECT_EQ(h.y, e.y);
      EXPECT_EQ(h.width, e.w);
      EXPECT_EQ(h.height, e.h);
      EXPECT_EQ(h.flags, e.flags);
      EXPECT_EQ(h.action, e.action);
      EXPECT_EQ(h.clickSound, e.clickSound);
      EXPECT_EQ(h.overSound, e.overSound);
      EXPECT_EQ(h.buttonId, 0);
    }
  }
}

TEST(LinkHotspots, TheTableStopsAtOneHundredRecords) {
  std::vector<TextLinkHotspot> table;
  LinkStrings links;
  links.clickAction = "NextSlide";
  links.overAction = "PreviousSlide";
  for (int i = 0; i < 60; ++i) text::AddTextLinkHotspotRect(table, 0, 0, 10, 10, links);
  EXPECT_EQ(table.size(), 100u);
}

}  // namespace
