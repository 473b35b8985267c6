/*
 * Turns one character into the pieces a text block is built from: a shape file, a text-record file
 * and a code table entry, plus a display line when that list is on. WriteCharGlyph settles code,
 * face and rotation and fetches the outline; WalkGlyphOutline converts it to shape records and
 * BuildTextRecords places it. WriteReusedCharGlyph skips the outline and points at an existing
 * glyph. Codes are appended in call order, so new glyphs must be written in file-number order to
 * line up with their shapes. Two sets remember what was logged until ForgetMissingFaces clears
 * them.
 */
#include "engine/text/glyphwriter.h"

#include <algorithm>
#include <set>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/text/fontmeasure.h"
#include "helpers/fontprobe/fontprobe.h"
#include "platform/fonts.h"

namespace text {
namespace {

namespace fonts = platform::fonts;

constexpr int32_t kFullPointSize = 3840 / kScreenDpi;  // 40: a 53-pixel em
// Glyph coordinates stay within half the 16-bit range, so every delta of two of them fits its
// 16-bit field.
constexpr int32_t kCoordinateLimit = 16383;

// Tenths of a degree; both values are the same quarter turn, as 2700 - 3600 = -900.
bool IsVerticalRotation(int32_t r) { return r == -900 || r == 2700; }

uint8_t AlphaOf(double transparency) {
  // Transparency 0 is opaque; 0.25 gives 191.25, cut to 191.
  const double a = std::trunc((1.0 - transparency) * 255);
  return static_cast<uint8_t>(std::clamp(a, 0.0, 255.0));
}

uint8_t Red(int32_t c) { return static_cast<uint8_t>(c & 0xFF); }
uint8_t Green(int32_t c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
uint8_t Blue(int32_t c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }
int32_t Rgb(int32_t r, int32_t g, int32_t b) { return r | (g << 8) | (b << 16); }

int32_t DarkenColor16(int32_t c) {
  return Rgb(std::max(Red(c) - 16, 0), std::max(Green(c) - 16, 0), std::max(Blue(c) - 16, 0));
}
// Lies halfway between the inverted channel and 128, so 0 becomes 191 and 255 becomes 64.
int32_t ContrastColor(int32_t c) {
  auto channel = [](int32_t v) { return (255 - v + 128) / 2; };
  return Rgb(channel(Red(c)), channel(Green(c)), channel(Blue(c)));
}

// Faces already reported as not installed in this conversion.
std::set<std::string>& MissingFaces() {
  static std::set<std::string> faces;
  return faces;
}

// Characters already reported as in no installed font in this conversion.
std::set<uint32_t>& MissingCharacters() {
  static std::set<uint32_t> codes;
  return codes;
}

// A printing character the selected font has no glyph for (it would draw its empty box).
bool LacksCharacter(const fonts::DeviceContext& dc, uint32_t code) {
  return code > 32 && fonts::GlyphIndexOf(dc, code) == 0;
}

int16_t Field16(double value, const char* what) {
  return static_cast<int16_t>(swf::SignedField(swf::TruncateToInt64(value), 16, what));
}
uint16_t Height16(double value) {
  const int64_t v = swf::TruncateToInt64(value);
  if (v < 0 || v > 0xFFFF) {
    driver::LogError("text height " + std::to_string(v) + " twips clamped to 16 bits");
    return static_cast<uint16_t>(v < 0 ? 0 : 0xFFFF);
  }
  return static_cast<uint16_t>(v);
}

// Writes exactly 17 bytes, and PackTextRecords depends on this size and field order. Flags 0x8F
// announce font, colour, x and y; the 18 glyph bits are padded to 3 bytes. The advance can stay 0
// because the record holds a single glyph at its own x.
void PutRecord(swf::Bytes& out, uint16_t fontId, int32_t color, uint8_t alpha, int16_t x,
               int16_t y, uint16_t height, uint16_t glyphIndex) {
  swf::WriteU8(out, 0x8F);
  swf::WriteU16(out, fontId);
  swf::WriteU8(out, Red(color));
  swf::WriteU8(out, Green(color));
  swf::WriteU8(out, Blue(color));
  swf::WriteU8(out, alpha);
  swf::WriteU16(out, static_cast<uint16_t>(x));
  swf::WriteU16(out, static_cast<uint16_t>(y));
  swf::WriteU16(out, height);
  swf::WriteU8(out, 1);
  swf::BitWriterState bits;
  swf::WriteBits(out, 16, glyphIndex, &bits);
  swf::WriteBits(out, 2, 0, &bits);
  swf::FlushBits(out, &bits);
}

// Height divisor and baseline shift (twips) of sub- and superscript. A nonzero rotation
// cancels the shift (the glyph writer also drops the rotation itself).
struct ScriptShift {
  uint32_t divisor = 1;
  int32_t shift = 0;
};
// The baseline is a fraction of the size, and positive results move down. Subscript of size 20 at
// -0.25 shifts by 50 twips; superscript at 0.3 by -20 * 0.8 * 10 = -160. A baseline closer to zero
// than 0.1, or on the other side of it, counts as 0. With both styles set, the superscript shift
// wins.
ScriptShift ScriptShiftOf(const CharGlyph& g, bool rotated) {
  ScriptShift s;
  double shift = 0.0;
  if (g.style & kStyleSubscript) {
    s.divisor = 2;
    const double b = g.baseline > -0.1 ? 0.0 : g.baseline;
    shift = std::trunc(-static_cast<double>(g.size) * b * 20 / 2);
  }
  if (g.style & kStyleSuperscript) {
    s.divisor = 2;
    const double b = g.baseline < 0.1 ? 0.0 : g.baseline;
    shift = std::trunc(-static_cast<double>(g.size) * (b + 0.5) * 20 / 2);
  }
  if (rotated) shift = 0.0;
  s.shift = Field16(shift, "baseline shift");
  return s;
}

// The first "<cha>" line: code and face as passed, the baseline y, the colour as passed.
std::string ChaValues(const CharGlyph& g) {
  std::string style;
  if (g.style & kStyleBold) style += "bold ";
  if (g.style & kStyleItalic) style += "italic ";
  const int32_t baseY = static_cast<int32_t>(std::trunc(g.height * 0.8 + g.y));
  return swf::Format("<cha><val>%d,%s,%d,%d,%d,%d,%d,%d,%s,%d</val>", static_cast<int>(g.code),
                     g.face.c_str(), static_cast<int>(g.size), static_cast<int>(g.x),
                     static_cast<int>(baseY), Red(g.color), Green(g.color), Blue(g.color),
                     style.c_str(), (g.style & kStyleUnderline) ? 1 : 0);
}

int32_t WriteFile(std::string_view workFolder, const std::string& name, const swf::Bytes& bytes) {
  swf::MovieFilePair file = swf::CreateTempMovieFilePair(name, workFolder);
  if (!file.MovieOpen()) return 1;
  // The empty file is still created, because WriteFontAndText has to read a shape file for each
  // character.
  const int32_t r = bytes.empty() ? 0 : swf::WriteBytes(file, bytes);
  swf::CloseMovieFilePair(file);
  return r;
}

// ---- Shape records ----

struct Point {
  int32_t x = 0, y = 0;
};

// Starts a contour: the flags for fill style 0 and a move, a 16-bit absolute position, then the
// style index in one bit, the width declared by the shape's first byte 0x10.
void MoveTo(swf::Bytes& out, swf::BitWriterState& st, Point p) {
  swf::WriteBits(out, 6, 0x03, &st);
  swf::WriteBits(out, 5, 16, &st);
  swf::WriteBits(out, 16, static_cast<uint16_t>(p.x), &st);
  swf::WriteBits(out, 16, static_cast<uint16_t>(p.y), &st);
  swf::WriteBits(out, 1, 1, &st);
}
void LineTo(swf::Bytes& out, swf::BitWriterState& st, Point from, Point to) {
  swf::WriteBits(out, 2, 0x3, &st);
  // The field holds the bit count minus two, so 14 announces 16-bit deltas.
  swf::WriteBits(out, 4, 14, &st);
  swf::WriteBits(out, 1, 1, &st);
  swf::WriteBits(out, 16, swf::EncodeDelta16(to.x, from.x), &st);
  swf::WriteBits(out, 16, swf::EncodeDelta16(to.y, from.y), &st);
}
void CurveTo(swf::Bytes& out, swf::BitWriterState& st, Point from, Point control, Point anchor) {
  swf::WriteBits(out, 2, 0x2, &st);
  swf::WriteBits(out, 4, 14, &st);
  swf::WriteBits(out, 16, swf::EncodeDelta16(control.x, from.x), &st);
  swf::WriteBits(out, 16, swf::EncodeDelta16(control.y, from.y), &st);
  swf::WriteBits(out, 16, swf::EncodeDelta16(anchor.x, control.x), &st);
  swf::WriteBits(out, 16, swf::EncodeDelta16(anchor.y, control.y), &st);
}

void AddItem(std::string& path, const char* item) {
  if (!path.empty()) path += ';';
  path += item;
}

// Carries the pen through an outline. Deltas are taken between converted integer points, so
// truncation does not add up along a contour; a drawing step must therefore leave current at the
// point where it ended.
struct Walker {
  const GlyphPlacement& placement;
  swf::Bytes& shape;
  swf::BitWriterState& state;
  std::string& path;
  Point current;

  // The shift is applied before the mirroring, and a mirror of 0 means none. y is flipped because
  // outlines grow upwards and shapes downwards. With no shift, no mirror and yOrigin 0, (10.5, 30)
  // becomes (210, -600).
  Point Convert(double x, double y) const {
    x += placement.xShift;
    if (placement.mirror != 0.0) x = placement.mirror - x;
    auto unit = [](double v) {
      return static_cast<int32_t>(
          std::clamp<int64_t>(swf::TruncateToInt64(v * 20), -kCoordinateLimit, kCoordinateLimit));
    };
    return {unit(x), unit(placement.yOrigin - y)};
  }
  void Move(Point p) {
    MoveTo(shape, state, p);
    AddItem(path, swf::Format("M,%d,%d", p.x, p.y).c_str());
    current = p;
  }
  void Line(Point p) {
    LineTo(shape, state, current, p);
    AddItem(path, swf::Format("L,%d,%d", p.x, p.y).c_str());
    current = p;
  }
  void Curve(Point c, Point a) {
    CurveTo(shape, state, current, c, a);
    AddItem(path, swf::Format("C,%d,%d,%d,%d", c.x, c.y, a.x, a.y).c_str());
    current = a;
  }
};

uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// POINTFX: each 16.16 value read as a signed 32-bit integer.
double Fixed(const uint8_t* p) { return static_cast<int32_t>(ReadU32(p)) / 65536.0; }

}  // namespace

std::string CharFileName(std::string_view workFolder, int32_t n, std::string_view extension) {
  return std::string(workFolder) + swf::Format("%08d", static_cast<int>(n)) +
         std::string(extension);
}

// A contour is a 16-byte header, with its total size first and the start point at offset 8,
// followed by curve records of a type, a count and that many points of 8 bytes. Truncated data
// ends the walk or the contour; what was already drawn stays in shape and path.
void WalkGlyphOutline(const uint8_t* data, size_t size, const GlyphPlacement& placement,
                      swf::Bytes& shape, swf::BitWriterState& state, std::string& path) {
  Walker w{placement, shape, state, path, {}};
  size_t at = 0;
  while (size - at >= 16) {
    const uint32_t cb = ReadU32(data + at);
    // A header that claims less than itself or more than is left ends the walk.
    if (cb < 16 || cb > size - at) return;
    const size_t end = at + cb;
    const Point start = w.Convert(Fixed(data + at + 8), Fixed(data + at + 12));
    w.Move(start);
    double p0x = Fixed(data + at + 8), p0y = Fixed(data + at + 12);
    size_t p = at + 16;
    while (end - p >= 4) {
      const uint16_t type = ReadU16(data + p);
      const size_t count = ReadU16(data + p + 2);
      p += 4;
      // Comparing with the points that still fit keeps p at or below end, so end - p cannot wrap.
      if (count > (end - p) / 8) break;  // a record running past its contour ends it
      const uint8_t* pts = data + p;
      p += 8 * count;
      // Without this, count - 1 further down would wrap.
      if (count == 0) continue;
      if (type == fonts::kPrimLine) {
        for (size_t i = 0; i < count; ++i) {
          w.Line(w.Convert(Fixed(pts + 8 * i), Fixed(pts + 8 * i + 4)));
        }
      } else if (type == fonts::kPrimQSpline) {
        // Every point is kept: a control point, then anchors at the midpoints of consecutive
        // control points, the record's last point the final anchor.
        w.current = w.Convert(p0x, p0y);
        auto px = [&](size_t i) { return Fixed(pts + 8 * i); };
        auto py = [&](size_t i) { return Fixed(pts + 8 * i + 4); };
        if (count >= 2) {
          // Points c0, c1, c2, a give three curves: c0 to the middle of c0 and c1, c1 to the
          // middle of c1 and c2, and after the loop c2 to a.
          for (size_t i = 0; i + 2 < count; ++i) {
            const double mx = (px(i) + px(i + 1)) / 2, my = (py(i) + py(i + 1)) / 2;
            w.Curve(w.Convert(px(i), py(i)), w.Convert(mx, my));
          }
          w.Curve(w.Convert(px(count - 2), py(count - 2)),
                  w.Convert(px(count - 1), py(count - 1)));
        } else {
          w.current = w.Convert(px(0), py(0));
        }
      } else {
        continue;  // other records draw nothing and keep p0
      }
      p0x = Fixed(pts + 8 * (count - 1));
      p0y = Fixed(pts + 8 * (count - 1) + 4);
    }
    // The outline does not repeat its start point, so the contour is closed here; the edge has
    // zero length when the pen is already there.
    w.Line(start);
    at = end;
  }
}

// Later records paint over earlier ones, so the copies behind the text come first and the text
// itself last: one to four records, 17 to 68 bytes. glyphNumber counts from 1, the index from 0.
// Height 20 at y 10 puts the baseline at (16 + 10) * 20 = 520 twips.
swf::Bytes BuildTextRecords(const CharGlyph& g, int32_t color, uint32_t divisor,
                            int32_t baselineShift) {
  swf::Bytes out;
  const uint16_t index = static_cast<uint16_t>(g.glyphNumber - 1);
  const uint16_t h = Height16(static_cast<double>(uint64_t{g.size} * 20 / divisor));
  const double base = g.height * 0.8;
  if (g.shadow.on != 0) {
    PutRecord(out, g.fontId, g.shadow.color, AlphaOf(g.shadow.transparency),
              Field16((static_cast<double>(g.x) + g.shadow.x) * 20.0, "text x offset"),
              Field16((base + (static_cast<double>(g.y) + g.shadow.y)) * 20 + baselineShift, "text y offset"), h,
              index);
  }
  if (g.style & (kStyleShadow | kStyleEmboss)) {
    PutRecord(out, g.fontId, ContrastColor(color), 255,
              Field16((static_cast<double>(g.x) + 1) * 20.0, "text x offset"),
              Field16((base + g.y + 1.0) * 20 + baselineShift, "text y offset"), h, index);
  }
  // The outline is a larger copy of the same glyph: weight 2 on size 20 moves it 2 up and left and
  // raises the height from 400 to 480.
  if (g.line.on == 1) {
    const double w = g.line.weight / divisor;
    PutRecord(out, g.fontId, g.line.color, AlphaOf(g.line.transparency),
              Field16((g.x - w) * 20, "text x offset"),
              Field16(((g.y - w) + base) * 20 + baselineShift, "text y offset"),
              Height16((2 * g.line.weight + g.size) * 20 / divisor), index);
  }
  PutRecord(out, g.fontId, color, 255, Field16(g.x * 20.0, "text x offset"),
            Field16((base + g.y) * 20 + baselineShift, "text y offset"), h, index);
  return out;
}

// The display line opened first is closed once the outline is known. Shape, records and code are
// written in that order and a failure returns 1 at once, so a code is added only after both files
// are written.
int32_t WriteCharGlyph(swf::MovieFilePair& pair, const CharGlyph& g) {
  // 1. The display line with the code, face and colour as passed.
  if (swf::DisplayListOn()) swf::WriteDisplayLineUtf8(pair, ChaValues(g));
  // 2. Upright punctuation of vertical text is drawn unturned.
  const bool turnedIn = IsVerticalRotation(g.rotation);
  int32_t rotation = g.rotation;
  if (turnedIn && IsUprightVerticalPunct(g.code)) rotation = 0;
  // 3. Tab as space; a symbol font's private-use codes as their low byte.
  uint32_t code = g.code & 0xFFFF;
  if (code == 9) code = 32;
  if (code >= 0xF020 && code <= 0xF0FF) code -= 0xF000;
  // 4. Colours.
  const int32_t color = (g.style & kStyleEmboss) ? DarkenColor16(g.backColor) : g.color;
  // 5. The ANSI form measures the cell.
  std::string ansi = AnsiFormOf(code);
  if (ansi.empty() || ansi.size() > 2) ansi = " ";
  if (ansi == "\t") ansi = " ";
  const uint32_t ansiCode = ansi.size() == 2
                                ? uint32_t(uint8_t(ansi[0])) * 256 + uint8_t(ansi[1])
                                : uint8_t(ansi[0]);
  double xShift = ansiCode == 0x81DD ? -15.0 : 0.0;
  // 7. The outline font.
  std::string face = g.face;
  // The "@" asks for the vertical form of a face, so it has to survive a change of face.
  const bool atFace = !face.empty() && face.front() == '@';
  bool fallbackUsed = false;
  auto useFallback = [&] {
    face = (atFace ? "@" : "") + DefaultFace();
    fallbackUsed = true;
  };
  if (!IsFontInstalled(face)) {
    if (MissingFaces().insert(face).second) {
      driver::LogError("face not installed, drawn in " + DefaultFace() + ": " + face);
    }
    useFallback();
  }
  const bool script = (g.style & (kStyleSubscript | kStyleSuperscript)) != 0;
  const bool scriptTurned = script && rotation != 0;
  if (scriptTurned) {
    rotation = 0;
    xShift = 0.0;
  }
  const ScriptShift shift = ScriptShiftOf(g, scriptTurned);
  // 8. Outline lookup, smaller sizes and the default face on failure.
  int32_t pointSize = kFullPointSize;
  bool linked = false;  // a font holding the character was looked for
  fonts::DeviceContext dc;
  std::vector<uint8_t> outline;
  uint32_t outlineSize = 0;
  // Tries the face from 40 points down to 1, then the default face over the same sizes, then
  // settles for a space. The loop ends because pointSize falls on failure, while fallbackUsed
  // allows one change to the default face and linked one search for another font.
  for (;;) {
    fonts::LogicalFont font;
    font.faceName = face;
    font.height = -PointFontPixels(10 * pointSize);
    font.weight = (g.style & kStyleBold) ? 700 : 400;
    font.italic = (g.style & kStyleItalic) != 0;
    font.escapement = rotation;
    outlineSize = fonts::kGdiError;
    const bool selected = dc.SelectFont(font);
    if (selected && !linked && LacksCharacter(dc, code)) {
      // As GDI links fonts: the character from an installed font that has it.
      linked = true;
      const std::string other = fonts::FamilyWithCharacter(code);
      if (!other.empty()) {
        face = (atFace ? "@" : "") + other;
        continue;
      }
      if (MissingCharacters().insert(code).second) {
        driver::LogError(swf::Format("no installed font has the character U+%04X", code));
      }
    }
    if (selected) {
      const uint32_t index = GetGlyphIndex(&dc, face.c_str(), code);
      outlineSize = fonts::GetGlyphOutline(dc, code, index, outline);
    }
    // Size 0 counts as success: a space has no contours.
    if (outlineSize != fonts::kGdiError) break;
    if (--pointSize >= 1) continue;
    if (!fallbackUsed) {
      useFallback();
      pointSize = kFullPointSize;
      continue;
    }
    // This value also goes into the code table; the point size is reset because the placement uses
    // it.
    code = 32;  // drawn as an empty space
    pointSize = kFullPointSize;
    outline.clear();
    outlineSize = 0;
    break;
  }
  // 9. Cell metrics steer the vertical placement.
  fonts::TextExtent extent;
  fonts::GetTextExtent(dc, ansi, extent);
  GlyphPlacement placement;
  double s = 0.0;
  if (turnedIn) {
    // For a cell 53 wide and 61 high, s is 8, and a glyph turned at 40 points gets yOrigin -40 + 8
    // = -32; an unturned one in vertical text moves right by 4 instead.
    s = std::max(0, extent.cy - extent.cx);
    if (g.vertical == 1) xShift = std::max(0, (extent.cx - extent.cy) / 2);
    if (IsMirroredVerticalChar(g.code)) placement.mirror = pointSize;
    // Replaces the shift set above, since this punctuation is drawn unturned: a cell height of 61
    // gives 30.
    if (IsUprightVerticalPunct(g.code)) xShift = extent.cy / 2;
  } else if (g.vertical == 1) {
    xShift = std::max(0, (extent.cy - extent.cx) / 2);
  }
  if (IsVerticalRotation(rotation)) placement.yOrigin = -pointSize + s;
  placement.xShift = xShift;
  // 6, 10-13. The shape: contours, the underline bar, the end record.
  swf::Bytes shape{0x10};
  swf::BitWriterState state;
  std::string path;
  if (outlineSize != 0) WalkGlyphOutline(outline.data(), outline.size(), placement, shape, state, path);
  if (g.style & kStyleUnderline) {
    // Width 10 at size 20 gives 512 * 1.2 = 614.4, cut to 614 units. The bar lies 100 to 140 units
    // below the baseline and is part of the glyph, so the copies behind the text show it too.
    int64_t bar = 1024;
    if (g.size != 0) {
      bar = static_cast<int64_t>(
          std::trunc(static_cast<double>(static_cast<uint32_t>(g.width) * 1024u / g.size) * 1.2));
    }
    bar = std::min<int64_t>(bar, kCoordinateLimit);
    const Point a{0, 100}, b{0, 140}, c{static_cast<int32_t>(bar), 140},
        d{static_cast<int32_t>(bar), 100};
    MoveTo(shape, state, a);
    LineTo(shape, state, a, b);
    LineTo(shape, state, b, c);
    LineTo(shape, state, c, d);
    LineTo(shape, state, d, a);
  }
  swf::WriteBits(shape, 6, 0, &state);
  // Padding to a whole byte lets WriteFontAndText join shapes by byte offsets.
  swf::FlushBits(shape, &state);
  if (WriteFile(g.workFolder, CharFileName(g.workFolder, g.fileNumber, ".F1"), shape) != 0) {
    return 1;
  }
  if (swf::DisplayListOn()) swf::WriteDisplayLine(pair, "<gly>" + path + "</gly></cha>");
  // 14. Text records.
  const swf::Bytes records = BuildTextRecords(g, color, shift.divisor, shift.shift);
  if (WriteFile(g.workFolder, CharFileName(g.workFolder, g.fileNumber, ".F2"), records) != 0) {
    return 1;
  }
  // 15. The code of the new glyph.
  swf::MovieFilePair table = swf::OpenExistingTempMovieFilePair(
      std::string(g.workFolder) + "code.tbl", g.workFolder);
  // The table must already exist. The code appended is the final one, after the symbol mapping or
  // the change to a space.
  if (!table.MovieOpen() || !table.movie.file.Seek(0, SEEK_END)) return 1;
  const int32_t r = swf::WriteU16(table, static_cast<uint16_t>(code));
  swf::CloseMovieFilePair(table);
  return r;
}

// Until this is called, a face or character logged once is not logged again.
void ForgetMissingFaces() {
  MissingFaces().clear();
  MissingCharacters().clear();
}

int32_t WriteCharGlyphNoLine(swf::MovieFilePair& pair, const CharGlyph& glyph) {
  CharGlyph g = glyph;
  g.line = CharLinePen{};
  return WriteCharGlyph(pair, g);
}

// glyphNumber must name a glyph of the same block. The empty shape file tells WriteFontAndText to
// add no glyph, and for that reason no code is appended either; otherwise the table would not
// match the glyph count.
int32_t WriteReusedCharGlyph(swf::MovieFilePair& pair, const CharGlyph& g) {
  if (swf::DisplayListOn()) {
    swf::WriteDisplayLineUtf8(pair, ChaValues(g) + swf::Format("<gly>REUSE,%d,%d</gly></cha>",
                                                               static_cast<int>(g.fontId) + 1,
                                                               static_cast<int>(g.glyphNumber)));
  }
  const int32_t color = (g.style & kStyleEmboss) ? DarkenColor16(g.backColor) : g.color;
  // The plain rotation test is enough, as the shift is 0 anyway without a script style.
  const ScriptShift shift = ScriptShiftOf(g, g.rotation != 0);
  if (WriteFile(g.workFolder, CharFileName(g.workFolder, g.fileNumber, ".F1"), {}) != 0) return 1;
  const swf::Bytes records = BuildTextRecords(g, color, shift.divisor, shift.shift);
  return WriteFile(g.workFolder, CharFileName(g.workFolder, g.fileNumber, ".F2"), records);
}

}  // namespace text
