// Text blocks of a slide (STRINGSTART .. STRINGEND) with their characters (CHAR .. CHAREND) and
// bullets (BULLET* .. BULLETEND): each character drawn as a glyph of the text's own font, reused
// from an earlier text where it can be, its box recorded for effects and links; at the end of a
// text its font and text tags, its record in the object table, and the buttons of its links.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/swf/glyphtables.h"
#include "engine/text/glyphwriter.h"
#include "engine/text/linkhotspots.h"

namespace driver {

struct Conversion;
struct KeyHandler;

inline constexpr size_t kWordTableSize = 2000;
inline constexpr size_t kGlyphBoxTableSize = 8000;
inline constexpr size_t kCollectedTextsSize = 10000;

// The values of the current CHAR block.
struct CharacterValues {
  std::string text;  // the CHAR value (one digit in multi-digit mode)
  uint32_t code = 0;
  std::string fontName;
  uint32_t fontSize = 0;
  int32_t color = 0;
  int32_t top = 0, left = 0;
  uint32_t height = 0, width = 0;
  text::CharLinePen line;
  double baseline = 0.0;
  int32_t style = 0;
  text::LinkStrings links;
  std::string collected;  // EXTRACONV: what the character adds to the text
};

// Bullet values: kept over the whole conversion.
struct BulletValues {
  std::string type, font, style;
  uint32_t character = 0;
  uint32_t number = 0;
  uint32_t size = 0;
  int32_t top = 0, left = 0;
  uint32_t height = 0, width = 0;
  int32_t color = 0;
};

struct TextFlow {
  // Frame values.
  int32_t top = 0, left = 0;
  uint32_t beginX = 0, beginY = 0, height = 0, width = 0;
  uint32_t rotation = 0;
  uint32_t shapeId = 0;
  text::ShapeShadow shadow;
  bool vertical = false;
  uint16_t zOrder = 0;
  int32_t backColor = 0;
  uint32_t type = 0;

  // The open text.
  bool open = false;
  uint32_t glyphNumber = 1;  // glyphs drawn + 1
  int32_t newGlyphOrdinal = 1;
  uint32_t paragraphStart = 1;
  std::vector<uint16_t> paragraphs;
  uint32_t paragraphCount = 0;  // may pass the list's 50 counts
  uint16_t firstWord = 0;
  uint16_t firstGlyph = 0;
  std::string firstFontName;
  uint16_t wordGlyphs = 0;
  text::LinkStrings run;
  uint32_t runFirst = 0;  // relative to the text
  uint32_t runLast = 0;   // box table index
  bool multiDigit = false;
  size_t digitIndex = 0;
  int32_t digitOffset = 0;
  bool glyphsFullLogged = false;
  std::string collected;  // EXTRACONV: the text's characters

  CharacterValues character;
  BulletValues bullet;

  // Per slide.
  std::vector<uint16_t> words;
  std::vector<text::GlyphBox> boxes;
  size_t hotspotsWritten = 0;
  uint32_t textIndex = 0;  // texts ended on the slide
  bool wordsFullLogged = false;

  // Per conversion.
  std::unique_ptr<swf::GlyphTableCache> glyphs = std::make_unique<swf::GlyphTableCache>();
  size_t keyCount = 0;
  uint32_t textBlockNumber = 0;
  bool keysFullLogged = false;
};

std::span<const KeyHandler> TextKeyHandlers();
std::span<const KeyHandler> CharacterKeyHandlers();

// Slide start: the word and glyph-box tables, the written-link mark and, when every slide
// defines its own glyphs (divided output or HTML5), the glyph-table key list.
void StartSlideText(TextFlow& flow, bool ownGlyphsPerSlide);
// Conversion start.
void StartConversionText(TextFlow& flow);
// A text still open at the end of a slide or of the file is ended first (logged).
void EndOpenText(Conversion& c, const char* where);

}  // namespace driver
