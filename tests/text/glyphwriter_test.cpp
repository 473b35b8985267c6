#include "engine/text/glyphwriter.h"

#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/swf/glyphtables.h"
#include "engine/swf/output.h"
#include "engine/text/fonttag.h"
#include "platform/codepage.h"
#include "platform/fonts.h"
#include "tests/support/files.h"
#include "tests/support/glyphraster.h"
#include "tests/support/swfdecode.h"

namespace {

using swf::Bytes;
using testsupport::Raster;
using testsupport::TempFolder;

// ---- The outline walker on hand-made outlines ----

void PutU32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutPoint(Bytes& b, double x, double y) {
  PutU32(b, static_cast<uint32_t>(static_cast<int32_t>(x * 65536)));
  PutU32(b, static_cast<uint32_t>(static_cast<int32_t>(y * 65536)));
}
struct Curve {
  uint16_t type;
  std::vector<std::pair<double, double>> points;
};
Bytes Contour(double sx, double sy, const std::vector<Curve>& curves) {
  Bytes b;
  size_t cb = 16;
  for (const Curve& c : curves) cb += 4 + 8 * c.points.size();
  PutU32(b, static_cast<uint32_t>(cb));
  PutU32(b, platform::fonts::kPolygonType);
  PutPoint(b, sx, sy);
  for (const Curve& c : curves) {
    PutU16(b, c.type);
    PutU16(b, static_cast<uint16_t>(c.points.size()));
    for (auto [x, y] : c.points) PutPoint(b, x, y);
  }
  return b;
}

struct Walked {
  swftest::Shape shape;
  std::string path;
};
Walked Walk(const Bytes& outline, text::GlyphPlacement placement = {}) {
  Bytes shape{0x10};
  swf::BitWriterState state;
  std::string path;
  text::WalkGlyphOutline(outline.data(), outline.size(), placement, shape, state, path);
  swf::WriteBits(shape, 6, 0, &state);
  swf::FlushBits(shape, &state);
  // The glyph shape read back as the only glyph of a font.
  Bytes body = {1, 0, 0x0C, 0, 1, 'A', 1, 0};
  PutU32(body, 8);
  PutU32(body, static_cast<uint32_t>(8 + shape.size()));
  body.insert(body.end(), shape.begin(), shape.end());
  body.insert(body.end(), {'A', 0});
  const swftest::Tag tag{swftest::kTagDefineFont2, static_cast<uint32_t>(body.size()), 6, 0, body};
  auto font = swftest::DecodeDefineFont2(tag);
  EXPECT_TRUE(font.ok()) << font.error;
  Walked w;
  if (font.ok()) w.shape = font.value.glyphs.at(0);
  w.path = path;
  return w;
}

TEST(GlyphWriter, LinesAndSplinesBecomeEdgesAndPathItems) {
  const Bytes outline =
      Contour(0, 0, {{platform::fonts::kPrimLine, {{1, 0}, {1, 1}}},
                     {platform::fonts::kPrimQSpline, {{0.5, 2}, {0, 1}}}});
  const Walked w = Walk(outline);
  EXPECT_EQ(w.path, "M,0,0;L,20,0;L,20,-20;C,10,-40,0,-20;L,0,0");
  ASSERT_EQ(w.shape.records.size(), 5u);
  EXPECT_TRUE(w.shape.records[0].hasMove);
  EXPECT_EQ(w.shape.records[0].fill0, 1u);
  EXPECT_EQ(w.shape.records[1].numBits, 16);
  EXPECT_EQ(w.shape.records[3].kind, swftest::ShapeRecord::kCurvedEdge);
  EXPECT_EQ(w.shape.records[3].controlX, -10);
  EXPECT_EQ(w.shape.records[3].anchorY, 20);
}

TEST(GlyphWriter, ALongSplineKeepsEveryPoint) {
  std::vector<std::pair<double, double>> points;
  for (int i = 1; i <= 120; ++i) points.push_back({i, (i % 2) ? 1.0 : -1.0});
  const Walked w = Walk(Contour(0, 0, {{platform::fonts::kPrimQSpline, points}}));
  size_t curves = 0;
  for (const auto& r : w.shape.records) curves += r.kind == swftest::ShapeRecord::kCurvedEdge;
  EXPECT_EQ(curves, 119u);
  // The last curve ends on the 120th point; the closing line goes back to the start.
  EXPECT_NE(w.path.find("C,2380,-20,2400,20;L,0,0"), std::string::npos) << w.path;
}

TEST(GlyphWriter, BrokenOutlinesEndTheirContourOrTheWalk) {
  Bytes outline = Contour(0, 0, {{platform::fonts::kPrimLine, {{1, 0}, {1, 1}}}});
  // A record claiming more points than its contour holds ends the contour.
  Bytes longRecord = outline;
  longRecord[16 + 2] = 50;
  EXPECT_EQ(Walk(longRecord).path, "M,0,0;L,0,0");
  // A header claiming more bytes than are left ends the walk before its contour.
  Bytes longContour = outline;
  longContour[0] = 200;
  EXPECT_EQ(Walk(longContour).path, "");
  // Other record kinds draw nothing; a far point stays within the 16-bit fields.
  const Bytes far = Contour(0, 0, {{3, {{5, 5}}}, {platform::fonts::kPrimLine, {{30000, -30000}}}});
  EXPECT_EQ(Walk(far).path, "M,0,0;L,16383,16383;L,0,0");
}

TEST(GlyphWriter, PlacementShiftsMirrorsAndTurnsTheOrigin) {
  const Bytes outline = Contour(1, 2, {{platform::fonts::kPrimLine, {{3, 2}}}});
  EXPECT_EQ(Walk(outline, {2.0, 0.0, 0.0}).path, "M,60,-40;L,100,-40;L,60,-40");
  EXPECT_EQ(Walk(outline, {0.0, 40.0, 0.0}).path, "M,780,-40;L,740,-40;L,780,-40");
  EXPECT_EQ(Walk(outline, {0.0, 0.0, -40.0}).path, "M,20,-840;L,60,-840;L,20,-840");
}

// ---- Characters written into a work folder ----

struct Work {
  TempFolder folder{"glyphs"};
  Work() {
    driver::SetDefaultFontName("Arial");
    swf::CreateCodeTableFile(folder.folder());
  }
  text::CharGlyph Glyph(uint32_t code, const std::string& face) {
    text::CharGlyph g;
    g.code = code;
    g.size = 24;
    g.face = face;
    g.x = 10;
    g.y = 20;
    g.width = 16;
    g.height = 30;
    g.workFolder = folder.folder();
    g.fileNumber = 1;
    g.glyphNumber = 1;
    g.fontId = 1;
    return g;
  }
  Bytes Shape() { return testsupport::ReadBytes(text::CharFileName(folder.folder(), 1, ".F1")); }
  Bytes Records() { return testsupport::ReadBytes(text::CharFileName(folder.folder(), 1, ".F2")); }
  Bytes Codes() { return testsupport::ReadBytes(folder / "code.tbl"); }
  // The character's glyph as the block's DefineFont2 holds it.
  swftest::Shape FontGlyph() {
    swf::MovieFilePair pair = swf::CreateMovieFilePair(folder / "tags.bin");
    EXPECT_EQ(text::WriteFontAndText(pair, 1, folder.folder(), {}, 1), 0);
    swf::CloseMovieFilePair(pair);
    Bytes bytes = testsupport::ReadBytes(folder / "tags.bin");
    bytes.insert(bytes.end(), {0, 0});
    auto tags = swftest::ParseTags(bytes);
    EXPECT_TRUE(tags.ok()) << tags.error;
    auto font = swftest::DecodeDefineFont2(tags.value.at(0));
    EXPECT_TRUE(font.ok()) << font.error;
    return font.ok() ? font.value.glyphs.at(0) : swftest::Shape{};
  }
};

TEST(GlyphWriter, ASpaceHasATwoByteShapeAndOneRecord) {
  Work w;
  swf::MovieFilePair none;
  ASSERT_EQ(text::WriteCharGlyph(none, w.Glyph(' ', "Arial")), 0);
  EXPECT_EQ(w.Shape(), (Bytes{0x10, 0x00}));
  EXPECT_EQ(w.Records().size(), 17u);
  EXPECT_EQ(w.Codes(), (Bytes{0x20, 0}));
}

TEST(GlyphWriter, TabIsASpaceAndSymbolCodesAreTheirLowByte) {
  {
    Work w;
    swf::MovieFilePair none;
    ASSERT_EQ(text::WriteCharGlyph(none, w.Glyph('\t', "Arial")), 0);
    EXPECT_EQ(w.Shape(), (Bytes{0x10, 0x00}));
    EXPECT_EQ(w.Codes(), (Bytes{0x20, 0}));
  }
  {
    Work w;
    swf::MovieFilePair none;
    ASSERT_EQ(text::WriteCharGlyph(none, w.Glyph(0xF041, "Wingdings")), 0);
    EXPECT_GT(w.Shape().size(), 2u);
    EXPECT_EQ(w.Codes(), (Bytes{0x41, 0}));
  }
  {
    // Debian's Wingdings holds the bullet U+F06C (not "A"): its shape is not the missing glyph's.
    Work w;
    swf::MovieFilePair none;
    ASSERT_EQ(text::WriteCharGlyph(none, w.Glyph(0xF06C, "Wingdings")), 0);
    const Bytes shape = w.Shape();
    Work missing;
    ASSERT_EQ(text::WriteCharGlyph(none, missing.Glyph(0x3042, "Wingdings")), 0);
    EXPECT_NE(shape, missing.Shape());
    EXPECT_EQ(w.Codes(), (Bytes{0x6C, 0}));
  }
}

TEST(GlyphWriter, RecordsComeInTheOrderShadowContrastLineMain) {
  Work w;
  text::CharGlyph g = w.Glyph('A', "Arial");
  g.style = text::kStyleShadow;
  g.shadow = {1, 0x123456, 2, 3, 0.5};
  g.line = {1, 1.5, 0xFF, 0.0};
  g.color = 0x000000FF;
  swf::MovieFilePair none;
  ASSERT_EQ(text::WriteCharGlyph(none, g), 0);
  const Bytes r = w.Records();
  ASSERT_EQ(r.size(), 68u);
  auto s16 = [&](size_t at) { return static_cast<int16_t>(r[at] | r[at + 1] << 8); };
  // Shadow: its colour at alpha 127, moved by the shadow offsets.
  EXPECT_EQ(r[3], 0x56);
  EXPECT_EQ(r[6], 127);
  EXPECT_EQ(s16(7), (10 + 2) * 20);
  EXPECT_EQ(s16(9), static_cast<int16_t>((30 * 0.8 + 23) * 20));
  // Contrast copy: (255 - c + 128) / 2 per channel.
  EXPECT_EQ(r[17 + 3], 64);
  EXPECT_EQ(r[17 + 4], 191);
  EXPECT_EQ(s16(17 + 7), 11 * 20);
  // Character line: larger by twice the weight.
  EXPECT_EQ(s16(34 + 7), static_cast<int16_t>((10 - 1.5) * 20));
  EXPECT_EQ(s16(34 + 11), static_cast<int16_t>((2 * 1.5 + 24) * 20));
  // Main.
  EXPECT_EQ(r[51], 0x8F);
  EXPECT_EQ(s16(51 + 7), 200);
  EXPECT_EQ(s16(51 + 9), static_cast<int16_t>((30 * 0.8 + 20) * 20));
  EXPECT_EQ(s16(51 + 11), 480);
  // Without the line pen the line record is never written.
  Work w2;
  swf::MovieFilePair none2;
  ASSERT_EQ(text::WriteCharGlyphNoLine(none2, [&] {
              text::CharGlyph h = g;
              h.workFolder = w2.folder.folder();
              return h;
            }()),
            0);
  EXPECT_EQ(w2.Records().size(), 51u);
}

TEST(GlyphWriter, SubscriptAndSuperscriptAreHalfHeightAndShifted) {
  struct ScriptCase {
    int32_t style;
    double baseline;
    int16_t rotation;
    int32_t yShift;  // twips against the normal baseline
  };
  const ScriptCase cases[] = {
      {text::kStyleSubscript, -0.05, 0, 0},
      {text::kStyleSubscript, -0.25, 0, 60},
      {text::kStyleSuperscript, 0.0, 0, -120},
      {text::kStyleSuperscript, 0.0, -900, 0},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + " " + std::to_string(c.baseline));
    Work w;
    text::CharGlyph g = w.Glyph('x', "Arial");
    g.style = c.style;
    g.baseline = c.baseline;
    g.rotation = c.rotation;
    swf::MovieFilePair none;
    ASSERT_EQ(text::WriteCharGlyph(none, g), 0);
    const Bytes r = w.Records();
    ASSERT_EQ(r.size(), 17u);
    EXPECT_EQ(static_cast<int16_t>(r[9] | r[10] << 8), static_cast<int16_t>((30 * 0.8 + 20) * 20) + c.yShift);
    EXPECT_EQ(r[11] | r[12] << 8, 240);
  }
}

TEST(GlyphWriter, AnAbsurdSizeIsClampedAndLogged) {
  Work w;
  text::CharGlyph g = w.Glyph('x', "Arial");
  g.size = 100000;
  swf::MovieFilePair none;
  ASSERT_EQ(text::WriteCharGlyph(none, g), 0);
  const Bytes r = w.Records();
  EXPECT_EQ(r[11] | r[12] << 8, 0xFFFF);
}

// ---- Glyph shapes against FreeType's rendering ----

constexpr int kGrid = 300;
constexpr double kOriginX = 40, kOriginY = 220;  // the glyph origin in the grid
constexpr int kScale = 4;                         // the outline's 53-pixel em drawn at 212

// The face's glyph rendered by FreeType at kScale x 53 pixels (unhinted), thresholded at half
// coverage, placed as the movie places it: y down from the origin.
Raster FreeTypeGlyph(const std::string& faceName, uint32_t code, int quarterTurns, bool mirror) {
  platform::fonts::FaceLocation where;
  EXPECT_TRUE(platform::fonts::ResolveFace(faceName, false, false, where));
  FT_Library library = nullptr;
  FT_Init_FreeType(&library);
  FT_Face face = nullptr;
  EXPECT_EQ(FT_New_Face(library, where.file.c_str(), where.index, &face), 0);
  FT_Set_Pixel_Sizes(face, 0, 53 * kScale);
  FT_Load_Char(face, code, FT_LOAD_NO_HINTING | FT_LOAD_RENDER);
  const FT_Bitmap& bm = face->glyph->bitmap;
  Raster r{kGrid, kGrid, std::vector<uint8_t>(kGrid * kGrid)};
  for (unsigned y = 0; y < bm.rows; ++y) {
    for (unsigned x = 0; x < bm.width; ++x) {
      if (bm.buffer[y * bm.pitch + x] < 128) continue;
      int px = static_cast<int>(kOriginX) + face->glyph->bitmap_left + static_cast<int>(x);
      int py = static_cast<int>(kOriginY) - face->glyph->bitmap_top + static_cast<int>(y);
      // Turned clockwise on the page, then mirrored, about the grid's centre (so that it stays
      // on the grid; turned glyphs are compared by their ink boxes).
      constexpr int kCentre = kGrid / 2;
      for (int t = 0; t < quarterTurns; ++t) {
        const int dx = px - kCentre, dy = py - kCentre;
        px = kCentre - dy;
        py = kCentre + dx;
      }
      if (mirror) px = 2 * kCentre - px;
      if (px >= 0 && py >= 0 && px < kGrid && py < kGrid) r.on[py * kGrid + px] = 1;
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return r;
}

Raster Drawn(const swftest::Shape& glyph) {
  return testsupport::RasteriseShape(glyph, kScale / 20.0, kOriginX, kOriginY, kGrid, kGrid);
}

std::string Ansi(const char* utf8) { return platform::codepage::Ansi(utf8); }

// Both rasters side by side at a sixth of their size, for a failure message.
std::string Picture(const Raster& a, const Raster& b) {
  std::string out;
  for (int y = 0; y < kGrid; y += 6) {
    for (const Raster* r : {&a, &b}) {
      for (int x = 0; x < kGrid; x += 6) out += r->At(x + 3, y + 3) ? '#' : '.';
      out += "  ";
    }
    out += '\n';
  }
  return out;
}

TEST(GlyphWriter, GlyphShapesMatchFreeTypesRendering) {
  struct ShapeCase {
    std::string face;
    uint32_t code;
  };
  const ShapeCase cases[] = {{"Liberation Sans", 'A'}, {Ansi("ＭＳ Ｐゴシック"), 0x3042}};
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.code);
    Work w;
    swf::MovieFilePair none;
    ASSERT_EQ(text::WriteCharGlyph(none, w.Glyph(c.code, c.face)), 0);
    EXPECT_GE(testsupport::Iou(Drawn(w.FontGlyph()), FreeTypeGlyph(c.face, c.code, 0, false)), 0.95);
  }
}

TEST(GlyphWriter, AnUnderlinedGlyphCarriesItsBarOutsideThePath) {
  Work w;
  text::CharGlyph g = w.Glyph('g', "Liberation Sans");
  g.style = text::kStyleUnderline;
  swf::MovieFilePair none;
  ASSERT_EQ(text::WriteCharGlyph(none, g), 0);
  Raster expected = FreeTypeGlyph("Liberation Sans", 'g', 0, false);
  // The bar: 100 .. 140 units below the baseline, (16 x 1024 / 24) x 1.2 = 818 units long; the
  // player fills a glyph's contours even-odd, so where the descender crosses it the bar is open.
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x) {
      const double ux = (x + 0.5 - kOriginX) * 20 / kScale, uy = (y + 0.5 - kOriginY) * 20 / kScale;
      if (ux >= 0 && ux <= 818 && uy >= 100 && uy <= 140) expected.on[y * kGrid + x] ^= 1;
    }
  EXPECT_GE(testsupport::Iou(Drawn(w.FontGlyph()), expected), 0.95);
}

TEST(GlyphWriter, VerticalTextTurnsLatinAndKeepsKanjiUpright) {
  struct VerticalCase {
    const char* what;
    std::string face;
    uint32_t code;
    int quarterTurns;
    bool mirror;
  };
  const std::string gothic = Ansi("ＭＳ Ｐゴシック");
  const VerticalCase cases[] = {
      {"kanji in the vertical face", "@" + gothic, 0x6F22, 0, false},
      {"Latin letter", "@Liberation Sans", 'A', 1, false},
      {"ideographic comma", gothic, 0x3001, 0, false},
      {"prolonged sound mark", gothic, 0x30FC, 1, true},
  };
  for (const VerticalCase& c : cases) {
    SCOPED_TRACE(c.what);
    Work w;
    text::CharGlyph g = w.Glyph(c.code, c.face);
    g.rotation = -900;
    g.vertical = 1;
    swf::MovieFilePair none;
    ASSERT_EQ(text::WriteCharGlyph(none, g), 0);
    const std::string plain = c.face[0] == '@' ? c.face.substr(1) : c.face;
    const Raster drawn = Drawn(w.FontGlyph());
    const Raster expected = FreeTypeGlyph(plain, c.code, c.quarterTurns, c.mirror);
    EXPECT_GE(testsupport::IouAligned(drawn, expected), 0.9) << Picture(drawn, expected);
  }
}

}  // namespace
