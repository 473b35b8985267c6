// The glyph-outline text writer: each character of a text is outlined by the font layer at a
// 53-pixel em and becomes one glyph of the text's own font. One call leaves the glyph's shape
// ("%08d.F1"), its one to four DefineText2 text records ("%08d.F2"), its code in "code.tbl" and,
// with the display list on, its "<cha>" lines. Glyph units are twentieths of an outline pixel,
// y down.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/swf/output.h"

namespace text {

// Style bits of a character.
inline constexpr int32_t kStyleBold = 0x01;
inline constexpr int32_t kStyleItalic = 0x02;
inline constexpr int32_t kStyleUnderline = 0x04;
inline constexpr int32_t kStyleSubscript = 0x08;
inline constexpr int32_t kStyleSuperscript = 0x10;
inline constexpr int32_t kStyleShadow = 0x20;
inline constexpr int32_t kStyleEmboss = 0x40;

inline constexpr size_t kTextRecordSize = 17;

struct ShapeShadow {
  int32_t on = 0;
  int32_t color = 0;
  int16_t x = 0, y = 0;
  double transparency = 0.0;
};

struct CharLinePen {
  int32_t on = 0;  // exactly 1 draws the line record
  double weight = 0.0;
  int32_t color = 0;
  double transparency = 0.0;
};

// One character as the writers take it. Pixel values are slide pixels; colours 0x00BBGGRR.
struct CharGlyph {
  uint32_t code = 0;   // one UTF-16 unit
  uint32_t size = 0;   // pixels; the text height is size x 20 twips
  std::string face;    // ANSI, resolved by the caller ("@" + face for vertical forms)
  int32_t color = 0;
  int32_t backColor = 0;  // used for EMBOSS
  int32_t style = 0;      // kStyle* bits
  int32_t x = 0, y = 0;   // cell left and top
  int32_t width = 0;
  uint32_t height = 0;
  double baseline = 0.0;  // shift as a fraction of the size
  std::string workFolder;  // ends with a separator
  int32_t fileNumber = 0;  // n of "%08d.F1" / "%08d.F2"
  int32_t glyphNumber = 0;  // 1-based glyph of the font; the records refer to glyphNumber - 1
  int16_t rotation = 0;     // tenths of a degree: 0, or -900 (2700) for vertical text
  int32_t vertical = 0;
  ShapeShadow shadow;
  CharLinePen line;
  uint16_t fontId = 0;
};

// Where the outline's points land: x + xShift, mirrored to mirror - x when mirror is not 0, and
// y taken from yOrigin downwards.
struct GlyphPlacement {
  double xShift = 0.0;
  double mirror = 0.0;
  double yOrigin = 0.0;
};

// Walks an outline in the font layer's GGO_NATIVE form and appends its shape records (a move
// per contour, straight and curved edges, the closing edge) to `shape` on `state`, and the path
// items ("M", "L", "C") to `path`. Bytes that do not form a whole record end their contour (or
// the walk); coordinates are kept within the 16-bit fields.
void WalkGlyphOutline(const uint8_t* data, size_t size, const GlyphPlacement& placement,
                      swf::Bytes& shape, swf::BitWriterState& state, std::string& path);

// Writes the character's files and lines; 0, or 1 on the first file that cannot be created or
// written.
int32_t WriteCharGlyph(swf::MovieFilePair& pair, const CharGlyph& glyph);
// The same without the character-line record.
int32_t WriteCharGlyphNoLine(swf::MovieFilePair& pair, const CharGlyph& glyph);
// A character whose glyph another text's font (glyph.fontId) already holds as glyphNumber: an
// empty shape file, the text records and one display line; code.tbl is not touched.
int32_t WriteReusedCharGlyph(swf::MovieFilePair& pair, const CharGlyph& glyph);

// A conversion starts without faces reported missing (each is logged once per conversion).
void ForgetMissingFaces();

// The text records of a character ("%08d.F2" contents): shadow, contrast copy, character line
// and main record as they apply. divisor and baselineShift as the writers compute them.
swf::Bytes BuildTextRecords(const CharGlyph& glyph, int32_t color, uint32_t divisor,
                            int32_t baselineShift);

// "%08d" of n + extension in the work folder.
std::string CharFileName(std::string_view workFolder, int32_t n, std::string_view extension);

}  // namespace text
