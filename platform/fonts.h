// Installed fonts in place of GDI's font mapper: Windows face names resolve to font files through
// a face alias table (the Japanese default faces to the IPA fonts, the core Windows faces to
// Liberation) and fontconfig; a device context stand-in holds the selected font and answers raw
// table queries (GetFontData) from the font file itself.
//
// Face names taken from or given to callers are ANSI (CP932); fontconfig's names are UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fonts {

// The installed family (UTF-8) the alias table gives a Windows face name (ANSI, compared without
// ASCII case), or empty when the name has no alias.
std::string AliasFamily(std::string_view faceName);

// Where a face name led.
struct FaceLocation {
  std::string file;    // native path of the font file
  int32_t index = 0;   // face index inside the file (font collections)
  std::string family;  // the installed family chosen (UTF-8)
  bool exact = false;  // the family is the one asked for, directly or through the alias table
};

// Resolves a Windows face name (ANSI) with bold and italic to an installed TrueType font. A name
// that is neither aliased nor installed gets fontconfig's nearest TrueType font with exact false.
// False only when no TrueType font is installed at all (or the name is not valid ANSI).
bool ResolveFace(std::string_view faceName, bool bold, bool italic, FaceLocation& out);

// True when the face name (ANSI) names an installed TrueType family, directly or through the
// alias table; false for an empty name.
bool IsFaceInstalled(std::string_view faceName);

// The first family name (ANSI, by its bytes) of the installed TrueType fonts that hold the
// UTF-16 code, as GDI's font linking finds one for a character the chosen face lacks; empty when
// none does.
std::string FamilyWithCharacter(uint32_t code);

// Every family name (ANSI) of the installed TrueType fonts, sorted by their bytes, each once.
// Names with no exact ANSI form are left out.
std::vector<std::string> TrueTypeFamilies();

// Table tag as the font file spells it ("cmap" -> 0x636D6170).
constexpr uint32_t Tag(const char (&name)[5]) {
  return (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) |
         (uint32_t(uint8_t(name[2])) << 8) | uint32_t(uint8_t(name[3]));
}

constexpr uint32_t kGdiError = 0xFFFFFFFFu;

// The logical font a caller selects (the members of LOGFONT the engine sets).
struct LogicalFont {
  std::string faceName;  // ANSI
  int32_t height = 0;    // pixels at 96 dpi; negative is the character height
  int32_t weight = 400;  // 700 bold
  bool italic = false;
  int32_t escapement = 0;  // tenths of a degree
};

// In place of a device context with a font selected into it.
class DeviceContext {
 public:
  DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;
  ~DeviceContext();

  // Resolves and opens the font; false (no font selected) when no font file can be read.
  bool SelectFont(const LogicalFont& font);
  // Selects a face of a font file directly (native path).
  bool SelectFontFile(const std::string& nativePath, int32_t faceIndex);
  void DeselectFont();
  bool HasFont() const;
  const LogicalFont& font() const;
  const FaceLocation& location() const;

  // GetFontData: with no buffer or size 0, the table's length from offset on; else copies up to
  // size bytes of the table from offset and gives the count copied. kGdiError when no font is
  // selected, the table is missing, offset lies past its end or the read fails.
  uint32_t GetFontData(uint32_t table, uint32_t offset, void* buffer, uint32_t size) const;

  // The selected font's outline engine (FreeType face at the logical font's pixel height);
  // nullptr when no font is selected or FreeType cannot open it.
  struct OutlineFace;
  OutlineFace* outlineFace() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// ---- Outlines and metrics (96 dpi, unhinted) ----

// Outline records in GDI's GGO_NATIVE layout, little-endian, 16.16 fixed pixels, y up.
inline constexpr uint32_t kPolygonType = 24;  // TT_POLYGON_TYPE
inline constexpr uint16_t kPrimLine = 1;      // TT_PRIM_LINE
inline constexpr uint16_t kPrimQSpline = 2;   // TT_PRIM_QSPLINE

// Glyph index of a UTF-16 code in the selected font (a symbol font looks U+0020..U+00FF up at
// U+F000 + code, as GDI does); 0 when the font lacks it or no font is selected.
uint32_t GlyphIndexOf(const DeviceContext& dc, uint32_t code);

// The outline of a glyph of the selected font: the code's glyph (glyphIndex 0) or the given
// index. The font's escapement turns it about the origin; a face named "@..." draws the vertical
// form of the code, and a code whose ANSI form has two bytes stays upright after the escapement.
// Returns the byte count (0: no contour, e.g. a space) or kGdiError when no font is selected or
// the glyph cannot be loaded; `out` receives the records.
uint32_t GetGlyphOutline(const DeviceContext& dc, uint32_t code, uint32_t glyphIndex,
                         std::vector<uint8_t>& out);

struct TextExtent {
  int32_t cx = 0;
  int32_t cy = 0;
};
// GetTextExtentPoint32A: ANSI bytes, advances each rounded to pixels, cy = the rounded win ascent
// plus descent. False when no font is selected.
bool GetTextExtent(const DeviceContext& dc, std::string_view ansi, TextExtent& out);

struct AbcWidths {
  int32_t a = 0, b = 0, c = 0;
};
// GetCharABCWidthsA of one ANSI code (one byte, or lead byte x 256 + trail byte).
bool GetCharAbcWidths(const DeviceContext& dc, uint32_t ansiCode, AbcWidths& out);

// Rounded win ascent and descent of the selected font in pixels.
bool GetFontAscentDescent(const DeviceContext& dc, int32_t& ascent, int32_t& descent);

}  // namespace platform::fonts
