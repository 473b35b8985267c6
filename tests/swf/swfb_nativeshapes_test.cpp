#include "engine/swf/nativeshapes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/swf/shadow.h"
#include "tests/swf/swfb_util.h"

namespace {

using swfb::Bytes;
using swftest::ShapeRecord;

constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kGrey = 0x808080;

swf::RectShadow NoShadow() { return swf::RectShadow{}; }

// A plain type-1 shadow of a 200 x 80 shape offset by (5, 5): box 205 x 85.
swf::RectShadow Shadow() {
  swf::RectShadow s;
  s.on = 1;
  s.color = kGrey;
  s.transparency = 0.5;
  s.polygon[0] = {5, 5};
  s.polygon[1] = {5, 85};
  s.polygon[2] = {205, 85};
  s.polygon[3] = {205, 5};
  return s;
}

// The outlines of a record list: one entry per style change with a move, summing its edges.
struct Part {
  int32_t moveX, moveY;
  uint32_t fill1, line;
  int edges = 0;
  int64_t sumX = 0, sumY = 0;
};

std::vector<Part> Parts(const std::vector<ShapeRecord>& records) {
  std::vector<Part> parts;
  for (const ShapeRecord& r : records) {
    if (r.kind == ShapeRecord::kStyleChange) {
      parts.push_back({r.moveX, r.moveY, r.fill1, r.line});
      continue;
    }
    if (parts.empty()) continue;
    Part& p = parts.back();
    ++p.edges;
    if (r.kind == ShapeRecord::kStraightEdge) {
      p.sumX += r.dx;
      p.sumY += r.dy;
    } else {
      p.sumX += r.controlX + r.anchorX;
      p.sumY += r.controlY + r.anchorY;
    }
  }
  return parts;
}

struct NativeShapeCase {
  const char* name;
  std::function<int32_t(swf::MovieFilePair&)> write;
  Bytes header;
  size_t total;
  const char* line;
  std::vector<swftest::Rgba> fills;
  std::vector<std::pair<uint16_t, swftest::Rgba>> lines;
  uint8_t fillBits, lineBits;
  std::vector<Part> parts;  // move, style indices, edge count (each part closes)
};

TEST(SwfbNativeShapes, Definitions) {
  const swftest::Rgba red{255, 0, 0, 255}, halfRed{255, 0, 0, 127}, green{0, 255, 0, 255};
  const swftest::Rgba shade{128, 128, 128, 127};
  const NativeShapeCase kCases[] = {
      {"rectangle fill and line",
       [](auto& p) {
         return swf::WriteNativeRectFillLine(p, 0, 0, 0, 0, 200, 80, kRed, kGreen, 2.0, 0.5,
                                             NoShadow(), 3);
       },
       {0x2E, 0x08}, 48, "<squ>3,200,80,255,0,0,127,2.00,0,255,0,255</squ>\r\n", {halfRed},
       {{40, green}}, 1, 1, {{20, 20, 1, 1, 4}}},
      {"rectangle fill",
       [](auto& p) {
         return swf::WriteNativeRectFill(p, 0, 0, 0, 0, 200, 80, kRed, 0.0, NoShadow(), 3);
       },
       {0x27, 0x08}, 41, "<squ>3,200,80,255,0,0,255,0,0,0,0,0</squ>\r\n", {red}, {}, 1, 0,
       {{0, 0, 1, 0, 4}}},
      {"rectangle line",
       [](auto& p) {
         return swf::WriteNativeRectLine(p, 0, 0, 0, 0, 200, 80, kGreen, 1.5, NoShadow(), 3);
       },
       {0x28, 0x08}, 42, "<squ>3,200,80,0,0,0,0,1.50,0,255,0,255</squ>\r\n", {},
       {{30, green}}, 0, 1, {{15, 15, 0, 1, 4}}},
      {"shadowed rectangle fill and line",
       [](auto& p) {
         return swf::WriteNativeRectFillLine(p, 0, 0, 200, 80, 205, 85, kRed, kGreen, 2.0, 0.0,
                                             Shadow(), 4);
       },
       {0x3F, 0x08, 77, 0, 0, 0}, 83, "<squ>4,205,85,255,0,0,255,2.00,0,255,0,255</squ>\r\n",
       {shade, red}, {{40, green}}, 2, 1, {{100, 100, 1, 0, 4}, {20, 20, 2, 1, 4}}},
      {"shadowed rectangle fill",
       [](auto& p) {
         return swf::WriteNativeRectFill(p, 0, 0, 200, 80, 205, 85, kRed, 0.0, Shadow(), 4);
       },
       {0x3F, 0x08, 71, 0, 0, 0}, 77, "<squ>4,205,85,255,0,0,255,0,0,0,0,0</squ>\r\n",
       {shade, red}, {}, 2, 0, {{100, 100, 1, 0, 4}, {0, 0, 2, 0, 4}}},
      {"shadowed rectangle line",
       [](auto& p) {
         return swf::WriteNativeRectLine(p, 3, 2, 200, 80, 205, 85, kGreen, 1.0, Shadow(), 4);
       },
       {0x3F, 0x08, 73, 0, 0, 0}, 79, "<squ>4,205,85,0,0,0,0,1.00,0,255,0,255</squ>\r\n", {},
       {{20, shade}, {20, green}}, 0, 2, {{100, 100, 0, 1, 4}, {70, 50, 0, 2, 4}}},
      {"oval fill and line",
       [](auto& p) { return swf::WriteNativeOvalFillLine(p, 100, 60, kRed, kGreen, 2.0, 0.0, 5); },
       {0x3F, 0x08, 107, 0, 0, 0}, 113, "<ova>5,100,60,255,0,0,255,2.00,0,255,0,255</ova>\r\n",
       {red}, {{40, green}}, 1, 1, {{20, 620, 1, 1, 8}}},
      {"oval fill",
       [](auto& p) { return swf::WriteNativeOvalFill(p, 100, 100, kRed, 0.5, 5); },
       {0x3F, 0x08, 101, 0, 0, 0}, 107, "<ova>5,100,100,255,0,0,127,0,0,0,0,0</ova>\r\n",
       {halfRed}, {}, 1, 0, {{0, 1000, 1, 0, 8}}},
      {"oval line",
       [](auto& p) { return swf::WriteNativeOvalLine(p, 100, 60, kGreen, 1.0, 5); },
       {0x3F, 0x08, 102, 0, 0, 0}, 108, "<ova>5,100,60,0,0,0,0,1.00,0,255,0,255</ova>\r\n", {},
       {{20, green}}, 0, 1, {{10, 610, 0, 1, 8}}},
      {"diamond fill and line",
       [](auto& p) {
         return swf::WriteNativeDiamondFillLine(p, 100, 60, kRed, kGreen, 1.0, 0.0, 6);
       },
       {0x36, 0x08}, 56, "<dia>6,100,60,255,0,0,255,1.00,0,255,0,255</dia>\r\n", {red},
       {{20, green}}, 1, 1, {{1014, 14, 1, 1, 4}}},
      {"diamond fill",
       [](auto& p) { return swf::WriteNativeDiamondFill(p, 101, 51, kRed, 0.0, 6); },
       {0x2F, 0x08}, 49, "<dia>6,101,51,255,0,0,255,0,0,0,0</dia>\r\n", {red}, {}, 1, 0,
       {{1000, 0, 1, 0, 4}}},
      {"diamond line",
       [](auto& p) { return swf::WriteNativeDiamondLine(p, 100, 60, kGreen, 1.0, 6); },
       {0x30, 0x08}, 50, "<dia>6,100,60,0,0,0,0,1.00,0,255,0,255</dia>\r\n", {},
       {{20, green}}, 0, 1, {{1014, 14, 0, 1, 4}}},
  };
  for (const NativeShapeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const swfb::Captured got = swfb::Capture(c.write);
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.movie.size(), c.total);
    ASSERT_GE(got.movie.size(), c.header.size());
    EXPECT_EQ(Bytes(got.movie.begin(), got.movie.begin() + c.header.size()), c.header);
    EXPECT_EQ(got.displayList, c.line);

    const auto tags = swfb::SplitTags(got.movie);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].code, 32);
    auto shape = swftest::DecodeDefineShape(tags[0]);
    ASSERT_TRUE(shape.ok()) << shape.error;
    const swftest::Shape& s = shape.value.shape;
    ASSERT_EQ(s.fills.size(), c.fills.size());
    for (size_t i = 0; i < c.fills.size(); ++i) EXPECT_EQ(s.fills[i].color, c.fills[i]);
    ASSERT_EQ(s.lines.size(), c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(s.lines[i].width, c.lines[i].first);
      EXPECT_EQ(s.lines[i].color, c.lines[i].second);
    }
    EXPECT_EQ(s.fillBits, c.fillBits);
    EXPECT_EQ(s.lineBits, c.lineBits);
    const std::vector<Part> parts = Parts(s.records);
    ASSERT_EQ(parts.size(), c.parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "part " << i);
      EXPECT_EQ(parts[i].moveX, c.parts[i].moveX);
      EXPECT_EQ(parts[i].moveY, c.parts[i].moveY);
      EXPECT_EQ(parts[i].fill1, c.parts[i].fill1);
      EXPECT_EQ(parts[i].line, c.parts[i].line);
      EXPECT_EQ(parts[i].edges, c.parts[i].edges);
      EXPECT_EQ(parts[i].sumX, 0);
      EXPECT_EQ(parts[i].sumY, 0);
    }
  }
}

TEST(SwfbNativeShapes, RecordListSizes) {
  const swf::ShadowPoint polygon[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  struct Size {
    const char* name;
    std::function<void(Bytes&)> write;
    size_t bytes;
  };
  const Size kSizes[] = {
      {"line rectangle", [](Bytes& o) { swf::WriteLineRectShapeRecords(o, 3276, 1, 3.0); }, 19},
      {"shadowed", [&](Bytes& o) { swf::WriteShadowedRectShapeRecords(o, 1, 1, 9, 9, polygon); },
       46},
      {"shadowed outlined",
       [&](Bytes& o) { swf::WriteShadowedOutlinedRectShapeRecords(o, 1, 1, 9, 9, 1, polygon); },
       46},
      {"shadowed line",
       [&](Bytes& o) { swf::WriteShadowedLineRectShapeRecords(o, 1, 1, 9, 9, 1, polygon); }, 46},
      {"oval", [](Bytes& o) { swf::WriteOvalShapeRecords(o, 3000, 7); }, 81},
      {"outlined oval", [](Bytes& o) { swf::WriteOutlinedOvalShapeRecords(o, 1, 1, 9.0); }, 81},
      {"line oval", [](Bytes& o) { swf::WriteLineOvalShapeRecords(o, 0, 0, 1.0); }, 81},
      {"diamond", [](Bytes& o) { swf::WriteDiamondShapeRecords(o, 3276, 3276); }, 27},
      {"outlined diamond", [](Bytes& o) { swf::WriteOutlinedDiamondShapeRecords(o, 5, 5, 2); },
       28},
      {"line diamond", [](Bytes& o) { swf::WriteLineDiamondShapeRecords(o, 5, 5, 2); }, 27},
  };
  for (const Size& s : kSizes) {
    Bytes out;
    s.write(out);
    EXPECT_EQ(out.size(), s.bytes) << s.name;
  }
}

// Edge deltas of the worked oval and diamond: (control, anchor) pairs or straight deltas.
TEST(SwfbNativeShapes, OvalAndDiamondDeltas) {
  const swfb::Captured oval =
      swfb::Capture([](auto& p) { return swf::WriteNativeOvalFill(p, 100, 100, kRed, 0, 1); });
  auto shape = swftest::DecodeDefineShape(swfb::SplitTags(oval.movie).at(0));
  ASSERT_TRUE(shape.ok()) << shape.error;
  const auto& o = shape.value.shape.records;
  ASSERT_EQ(o.size(), 9u);
  EXPECT_EQ(o[0].moveX, 0);
  EXPECT_EQ(o[0].moveY, 1000);
  const int32_t kCurves[3][4] = {{0, -415, 292, -293}, {293, -292, 415, 0}, {414, 0, 293, 292}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(o[i + 1].kind, ShapeRecord::kCurvedEdge);
    EXPECT_EQ(o[i + 1].numBits, 17);
    EXPECT_EQ(o[i + 1].controlX, kCurves[i][0]) << "curve " << i + 1;
    EXPECT_EQ(o[i + 1].controlY, kCurves[i][1]) << "curve " << i + 1;
    EXPECT_EQ(o[i + 1].anchorX, kCurves[i][2]) << "curve " << i + 1;
    EXPECT_EQ(o[i + 1].anchorY, kCurves[i][3]) << "curve " << i + 1;
  }

  const swfb::Captured diamond =
      swfb::Capture([](auto& p) { return swf::WriteNativeDiamondFill(p, 101, 51, kRed, 0, 1); });
  shape = swftest::DecodeDefineShape(swfb::SplitTags(diamond.movie).at(0));
  ASSERT_TRUE(shape.ok()) << shape.error;
  const auto& d = shape.value.shape.records;
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0].moveX, 1000);
  EXPECT_EQ(d[0].moveY, 0);
  const int32_t kEdges[4][2] = {{1020, 500}, {-1020, 520}, {-1000, -520}, {1000, -500}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(d[i + 1].general);
    EXPECT_EQ(d[i + 1].dx, kEdges[i][0]) << "edge " << i + 1;
    EXPECT_EQ(d[i + 1].dy, kEdges[i][1]) << "edge " << i + 1;
  }
}

// ---- Selection ----

swf::NativeShapeKeys Keys(const char* type, const char* autoShape, const char* fill,
                          const char* lineStyle, double lw) {
  swf::NativeShapeKeys k;
  k.shapeType = type;
  k.autoShapeType = autoShape;
  k.fillFormat = fill;
  k.lineStyle = lineStyle;
  k.lineDashStyle = "SOLID";
  k.fillColor = kRed;
  k.lineColor = kGreen;
  k.lineWeight = lw;
  return k;
}

struct SelectionCase {
  const char* name;
  swf::NativeShapeKeys keys;
  int32_t handledIn;
  int16_t x, y;
  uint32_t bw, bh;
  // expected
  bool handled;
  int16_t ex, ey;
  uint32_t ebw, ebh;
  const char* lineKind;  // the display line written, "" for none
  uint32_t length;       // of the definition written (0 for none)
};

TEST(SwfbNativeShapes, Selection) {
  auto glow = Keys("TEXTBOX", "", "SOLID", "SINGLE", 1);
  glow.glowColor = 0xFF;
  auto rotated = Keys("AUTOSHAPE", "RECTANGLE", "SOLID", "SINGLE", 0);
  rotated.rotation = 90;
  auto fullTurn = rotated;
  fullTurn.rotation = 65536;  // tested as 16 bits: no rotation
  auto threeD = Keys("AUTOSHAPE", "RECTANGLE", "SOLID", "", 0);
  threeD.threeD = 1;
  auto shadowedOval = Keys("AUTOSHAPE", "OVAL", "SOLID", "", 0);
  shadowedOval.shadow = 1;
  auto shadowedDiamond = Keys("AUTOSHAPE", "DIAMOND", "NOFILL", "SINGLE", 1);
  shadowedDiamond.shadow = 1;
  auto shadowedRect = Keys("AUTOSHAPE", "RECTANGLE", "SOLID", "", 0);
  shadowedRect.shadow = 1;
  shadowedRect.shapeWidth = 200;
  shadowedRect.shapeHeight = 80;
  shadowedRect.polygon[0] = {5, 5};
  shadowedRect.polygon[1] = {5, 85};
  shadowedRect.polygon[2] = {205, 85};
  shadowedRect.polygon[3] = {205, 5};
  auto dashed = Keys("TEXTBOX", "", "NOFILL", "SINGLE", 1);
  dashed.lineDashStyle = "DASH";

  const SelectionCase kCases[] = {
      {"glow", glow, 0, 10, 10, 50, 50, false, 10, 10, 50, 50, "", 0},
      {"text box, zero-width line matches fill and line",
       Keys("TEXTBOX", "", "SOLID", "SINGLE", 0), 0, 10, 10, 50, 50, true, 10, 10, 50, 50,
       "squ", 46},
      {"text box fill", Keys("TEXTBOX", "", "SOLID", "NONE", 0), 0, 10, 10, 50, 50, true, 10,
       10, 50, 50, "squ", 39},
      {"text box line", Keys("TEXTBOX", "", "NOFILL", "SINGLE", 1), 0, 10, 10, 50, 50, true, 9,
       9, 51, 51, "squ", 40},
      {"text box with a dashed line", dashed, 0, 10, 10, 50, 50, false, 10, 10, 50, 50, "", 0},
      {"text box without fill or line", Keys("TEXTBOX", "", "NOFILL", "NONE", 0), 0, 10, 10, 50,
       50, false, 10, 10, 50, 50, "", 0},
      {"rectangle fill and line", Keys("AUTOSHAPE", "RECTANGLE", "SOLID", "SINGLE", 2), 0, 100,
       50, 200, 80, true, 99, 49, 202, 82, "squ", 46},
      {"rectangle line at x 0", Keys("AUTOSHAPE", "RECTANGLE", "NOFILL", "SINGLE", 1), 0, 0, 0,
       200, 80, true, 0, 0, 201, 81, "squ", 40},
      {"shadowed rectangle fill", shadowedRect, 0, 95, 95, 205, 85, true, 95, 95, 205, 85, "squ",
       71},
      {"rotated", rotated, 0, 1, 1, 5, 5, false, 1, 1, 5, 5, "", 0},
      {"a full turn", fullTurn, 0, 1, 1, 5, 5, true, 1, 1, 5, 5, "squ", 46},
      {"three-dimensional", threeD, 0, 1, 1, 5, 5, false, 1, 1, 5, 5, "", 0},
      {"oval fill", Keys("AUTOSHAPE", "OVAL", "SOLID", "", 0), 0, 1, 1, 30, 20, true, 1, 1, 30,
       20, "ova", 101},
      {"oval line", Keys("AUTOSHAPE", "OVAL", "NOFILL", "SINGLE", 3), 0, 10, 10, 30, 20, true, 8,
       8, 33, 23, "ova", 102},
      {"shadowed oval", shadowedOval, 0, 1, 1, 30, 20, false, 1, 1, 30, 20, "", 0},
      {"diamond fill and line", Keys("AUTOSHAPE", "DIAMOND", "SOLID", "SINGLE", 1), 0, 100, 50,
       40, 30, true, 99, 49, 41, 31, "dia", 54},
      {"diamond line lw 5", Keys("AUTOSHAPE", "DIAMOND", "NOFILL", "SINGLE", 5), 0, 100, 50, 40,
       30, true, 96, 46, 47, 37, "dia", 48},
      {"shadowed diamond", shadowedDiamond, 0, 1, 1, 30, 20, false, 1, 1, 30, 20, "", 0},
      {"unknown autoshape", Keys("AUTOSHAPE", "STAR", "SOLID", "", 0), 0, 1, 1, 5, 5, false, 1,
       1, 5, 5, "", 0},
      {"already handled", Keys("TEXTBOX", "", "SOLID", "", 0), 1, 1, 1, 5, 5, true, 1, 1, 5, 5,
       "", 0},
  };
  for (const SelectionCase& c : kCases) {
    SCOPED_TRACE(c.name);
    uint16_t id = 40;
    int32_t handled = c.handledIn;
    int16_t x = c.x, y = c.y;
    uint32_t bw = c.bw, bh = c.bh;
    const swfb::Captured got = swfb::Capture([&](auto& p) {
      swf::WriteNativeShape(p, &id, &handled, &x, &y, &bw, &bh, c.keys);
      return 0;
    });
    EXPECT_EQ(handled != 0, c.handled);
    const bool wrote = c.length != 0;
    EXPECT_EQ(id, wrote ? 41 : 40);
    EXPECT_EQ(x, c.ex);
    EXPECT_EQ(y, c.ey);
    EXPECT_EQ(bw, c.ebw);
    EXPECT_EQ(bh, c.ebh);
    if (!wrote) {
      EXPECT_TRUE(got.movie.empty());
      EXPECT_EQ(got.displayList, "");
      continue;
    }
    EXPECT_EQ(got.displayList.substr(0, 5), std::string("<") + c.lineKind + ">");
    const auto tags = swfb::SplitTags(got.movie);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].code, 32);
    EXPECT_EQ(tags[0].length, c.length);
    auto shape = swftest::DecodeDefineShape(tags[0]);
    ASSERT_TRUE(shape.ok()) << shape.error;
    EXPECT_EQ(shape.value.id, 40);
  }
}

TEST(SwfbNativeShapes, AlphaFromTransparency) {
  const std::pair<double, int> kAlphas[] = {{0.0, 255}, {0.5, 127}, {1.0, 0},
                                            {0.25, 191}, {-1.0, 255}, {2.0, 0}};
  for (const auto& [t, alpha] : kAlphas) EXPECT_EQ(swf::AlphaFromTransparency(t), alpha) << t;
}

// A box beyond one 17-bit edge is clamped and logged; the records still parse and close.
TEST(SwfbNativeShapes, OversizedBoxIsClamped) {
  swfb::LogCapture log;
  const swfb::Captured got = swfb::Capture(
      [](auto& p) { return swf::WriteNativeOvalLine(p, 5000, 4000, kGreen, 2.0, 8); });
  EXPECT_GT(log.ErrorLines(), 0);
  auto shape = swftest::DecodeDefineShape(swfb::SplitTags(got.movie).at(0));
  ASSERT_TRUE(shape.ok()) << shape.error;
  const std::vector<Part> parts = Parts(shape.value.shape.records);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].sumX, 0);
  EXPECT_EQ(parts[0].sumY, 0);
}

}  // namespace
