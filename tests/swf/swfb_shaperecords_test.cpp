#include "engine/swf/shaperecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "platform/codepage.h"
#include "tests/swf/swfb_util.h"

namespace {

using swfb::Bytes;
using swftest::ShapeRecord;

// A DefineShape style prefix (one solid fill, the given line count, bits byte) before records,
// so that the test decoder can read a record list on its own.
swftest::Decoded<swftest::Shape> DecodeRecords(const Bytes& records, uint8_t fills,
                                              uint8_t lines, uint8_t bitsByte) {
  Bytes shape;
  shape.push_back(fills);
  for (int i = 0; i < fills; ++i) shape.insert(shape.end(), {0x00, 1, 2, 3});
  shape.push_back(lines);
  for (int i = 0; i < lines; ++i) shape.insert(shape.end(), {20, 0, 4, 5, 6});
  shape.push_back(bitsByte);
  shape.insert(shape.end(), records.begin(), records.end());
  return swftest::DecodeShape(shape, 1);
}

struct Outline {
  int edges = 0;
  int64_t sumX = 0, sumY = 0;
  int32_t largest = 0;
};

Outline Walk(const std::vector<ShapeRecord>& records) {
  Outline o;
  for (const ShapeRecord& r : records) {
    if (r.kind != ShapeRecord::kStraightEdge) continue;
    ++o.edges;
    o.sumX += r.dx;
    o.sumY += r.dy;
    o.largest = std::max({o.largest, std::abs(r.dx), std::abs(r.dy)});
  }
  return o;
}

// ---- Rectangle record lists ----

struct RectCase {
  uint32_t w, h;
  uint32_t size;      // RectShapeRecordsSize and the bytes written
  int edges;          // axis edge records
  Bytes exact;        // expected bytes, when given
  bool logged;        // a side beyond 13104 px is clamped and logged
};

const RectCase kRectCases[] = {
    {100, 100, 19, 4,
     {0x16, 0x20, 0x00, 0x00, 0x00, 0x07, 0xF4, 0x0F, 0xA1, 0xF8, 0x07, 0xD0, 0xFD, 0xFC, 0x18,
      0x7E, 0x7E, 0x0C, 0x00},
     false},
    {0, 0, 19, 4, {}, false},
    {3276, 3276, 19, 4, {}, false},
    {3277, 100, 26, 6,
     {0x16, 0x20, 0x00, 0x00, 0x00, 0x07, 0xF4, 0x0F, 0xA1, 0xF8, 0xFF, 0xF0, 0xFC, 0x00, 0x0A,
      0x7E, 0xFE, 0x0C, 0x3F, 0x20, 0x02, 0x1F, 0x9F, 0xFE, 0xC0, 0x00},
     false},
    {100, 6552, 26, 6, {}, false},
    {100, 6553, 32, 8, {}, false},
    {13104, 13104, 57, 16, {}, false},
    {13105, 1, 38, 10, {}, true},
};

TEST(SwfbShapeRecords, RectangleRecordLists) {
  for (const RectCase& c : kRectCases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    swfb::LogCapture log;
    Bytes out;
    EXPECT_EQ(swf::WriteRectShapeRecords(out, c.w, c.h), 0);
    EXPECT_EQ(out.size(), c.size);
    EXPECT_EQ(swf::RectShapeRecordsSize(c.w, c.h), c.size);
    if (!c.exact.empty()) {
      EXPECT_EQ(out, c.exact);
    }
    EXPECT_EQ(log.ErrorLines() > 0, c.logged);

    auto shape = DecodeRecords(out, 1, 0, 0x10);
    ASSERT_TRUE(shape.ok()) << shape.error;
    EXPECT_EQ(shape.consumed, 7 + c.size);  // the records fill exactly what was written
    ASSERT_FALSE(shape.value.records.empty());
    const ShapeRecord& move = shape.value.records[0];
    EXPECT_TRUE(move.hasMove && move.hasFill1 && !move.hasLine);
    EXPECT_EQ(move.moveBits, 17);
    EXPECT_EQ(move.fill1, 1u);
    const Outline o = Walk(shape.value.records);
    EXPECT_EQ(o.edges, c.edges);
    EXPECT_EQ(o.sumX, 0);  // the outline closes at its start
    EXPECT_EQ(o.sumY, 0);
    EXPECT_LE(o.largest, 65520);
  }
}

TEST(SwfbShapeRecords, SplitEdgePieces) {
  struct Piece {
    uint32_t n;
    std::vector<int32_t> down;  // deltas of WriteEdgeDown
  };
  const Piece kPieces[] = {
      {0, {0}},
      {3276, {65520}},
      {3277, {65520, 20}},
      {13104, {65520, 65520, 65520, 65520}},
  };
  for (const Piece& p : kPieces) {
    SCOPED_TRACE(p.n);
    for (int dir = 0; dir < 4; ++dir) {
      Bytes out;
      swf::BitWriterState state;
      swf::WriteStyleChange(out, swf::kHeadFill1Move, 0, 0, 1, 1, 0, 0, &state);
      const auto writer = std::vector{swf::WriteEdgeDown, swf::WriteEdgeUp, swf::WriteEdgeRight,
                                      swf::WriteEdgeLeft}[dir];
      writer(out, p.n, &state);
      swf::WriteEndShape(out, &state);
      swf::FlushBits(out, &state);
      auto shape = DecodeRecords(out, 1, 0, 0x10);
      ASSERT_TRUE(shape.ok()) << shape.error;
      std::vector<int32_t> deltas;
      for (const ShapeRecord& r : shape.value.records) {
        if (r.kind != ShapeRecord::kStraightEdge) continue;
        EXPECT_FALSE(r.general);
        EXPECT_EQ(r.vertical, dir < 2);
        EXPECT_EQ(r.numBits, 17);
        deltas.push_back(dir < 2 ? r.dy : r.dx);
      }
      std::vector<int32_t> expected = p.down;
      if (dir == 1 || dir == 3) {
        for (int32_t& d : expected) d = -d;
      }
      EXPECT_EQ(deltas, expected) << "direction " << dir;
    }
  }
}

TEST(SwfbShapeRecords, OutlinedRectangle) {
  Bytes out;
  EXPECT_EQ(swf::WriteOutlinedRectShapeRecords(out, 100, 50, 2.0), 0);
  const Bytes expected = {0x36, 0x20, 0x01, 0x40, 0x00, 0xA7, 0xFA, 0x03, 0xE8, 0xFC,
                          0x03, 0xE8, 0x7E, 0xFF, 0x06, 0x3F, 0x3F, 0x06, 0x00, 0x00};
  EXPECT_EQ(out, expected);

  // A side beyond one 17-bit edge is clamped (and logged), never spilled into the next field.
  swfb::LogCapture log;
  Bytes big;
  swf::WriteOutlinedRectShapeRecords(big, 5000, 10, 1.0);
  EXPECT_EQ(big.size(), 20u);
  EXPECT_GT(log.ErrorLines(), 0);
  auto shape = DecodeRecords(big, 1, 1, 0x11);
  ASSERT_TRUE(shape.ok()) << shape.error;
  const Outline o = Walk(shape.value.records);
  EXPECT_EQ(o.sumX, 0);
  EXPECT_EQ(o.largest, 65520);
  EXPECT_EQ(shape.value.records[0].moveX, 10);
}

// ---- Open edge writers ----

struct OpenEdgeCase {
  const char* name;
  std::function<void(Bytes&, swf::BitWriterState*)> write;
  int32_t moveX, moveY;
  std::vector<std::pair<int32_t, int32_t>> deltas;
  bool logged;
};

TEST(SwfbShapeRecords, OpenEdges) {
  const OpenEdgeCase kCases[] = {
      {"triangle",
       [](Bytes& o, swf::BitWriterState* s) { swf::WriteTriangleEdges(o, 0, 0, 10, 0, 0, 10, s); },
       0, 0, {{200, 0}, {-200, 200}, {0, -200}}, false},
      {"triangle left of the origin",
       [](Bytes& o, swf::BitWriterState* s) { swf::WriteTriangleEdges(o, -1, 5, 4, 5, 4, 9, s); },
       -20, 100, {{100, 0}, {0, 80}, {-100, -80}}, false},
      {"rectangle",
       [](Bytes& o, swf::BitWriterState* s) { swf::WriteRectEdges(o, 10, 30, 5, 25, s); }, 200,
       100, {{0, 400}, {400, 0}, {0, -400}, {-400, 0}}, false},
      {"rectangle beyond one edge",
       [](Bytes& o, swf::BitWriterState* s) { swf::WriteRectEdges(o, 0, 5000, 0, 10, s); }, 0, 0,
       {{0, 200}, {65520, 0}, {0, -200}, {-65520, 0}}, true},
      {"triangle beyond one edge",
       [](Bytes& o, swf::BitWriterState* s) { swf::WriteTriangleEdges(o, 0, 0, 5000, 0, 0, 0, s); },
       0, 0, {{65535, 0}, {-65536, 0}, {0, 0}}, true},
  };
  for (const OpenEdgeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    swfb::LogCapture log;
    Bytes out;
    swf::BitWriterState state;
    c.write(out, &state);
    swf::WriteEndShape(out, &state);
    swf::FlushBits(out, &state);
    auto shape = DecodeRecords(out, 1, 0, 0x10);
    ASSERT_TRUE(shape.ok()) << shape.error;
    ASSERT_EQ(shape.value.records.size(), c.deltas.size() + 1);
    const ShapeRecord& move = shape.value.records[0];
    EXPECT_TRUE(move.hasFill0 && !move.hasFill1 && move.hasMove);
    EXPECT_EQ(move.fill0, 1u);
    EXPECT_EQ(move.moveX, c.moveX);
    EXPECT_EQ(move.moveY, c.moveY);
    for (size_t i = 0; i < c.deltas.size(); ++i) {
      EXPECT_EQ(shape.value.records[i + 1].dx, c.deltas[i].first) << "edge " << i;
      EXPECT_EQ(shape.value.records[i + 1].dy, c.deltas[i].second) << "edge " << i;
    }
    EXPECT_EQ(log.ErrorLines() > 0, c.logged);
  }
}

// ---- Rectangle definitions ----

struct RectangleCase {
  const char* name;
  std::function<int32_t(swf::MovieFilePair&)> write;
  uint16_t code;
  Bytes header;  // the tag header bytes
  size_t total;  // header and body
  const char* line;
  int32_t boundsX, boundsY;  // twips
  std::vector<swftest::Rgba> fills;
  std::vector<uint16_t> lineWidths;
};

TEST(SwfbShapeRecords, RectangleDefinitions) {
  const RectangleCase kCases[] = {
      {"black", [](auto& p) { return swf::WriteDefineShapeRectBlack(p, 100, 100, 5); }, 2,
       {0xA6, 0x00}, 40, "<squ>5,100,100,0,0,0,0,0,0,0,0,0</squ>\r\n", 2000, 2000,
       {{0, 0, 0, 255}}, {}},
      {"coloured", [](auto& p) { return swf::WriteDefineShapeRect(p, 100, 50, 1, 2, 3, 7); }, 2,
       {0xA6, 0x00}, 40, "<squ>7,100,50,1,2,3,255,0,0,0,0,0</squ>\r\n", 2000, 1000,
       {{1, 2, 3, 255}}, {}},
      {"coloured, id above 32767",
       [](auto& p) { return swf::WriteDefineShapeRect(p, 10, 10, 0, 0, 0, 65535); }, 2,
       {0xA6, 0x00}, 40, "<squ>65535,10,10,0,0,0,255,0,0,0,0,0</squ>\r\n", 200, 200,
       {{0, 0, 0, 255}}, {}},
      {"outlined",
       [](auto& p) {
         return swf::WriteDefineShapeRectOutlined(p, 200, 80, 10, 20, 30, 40, 50, 60, 2.5, 9);
       },
       2, {0xAC, 0x00}, 46, "<squ>9,200,80,10,20,30,255,2.50,40,50,60,255</squ>\r\n", 4050,
       1650, {{10, 20, 30, 255}}, {50}},
      {"outlined, large",
       [](auto& p) {
         return swf::WriteDefineShapeRectOutlined(p, 3000, 2000, 0, 0, 0, 0, 0, 0, 0.25, 9);
       },
       2, {0xAC, 0x00}, 46, "<squ>9,3000,2000,0,0,0,255,0.25,0,0,0,255</squ>\r\n", 60005,
       40005, {{0, 0, 0, 255}}, {5}},
      {"clear", [](auto& p) { return swf::WriteDefineShape3RectClear(p, 100, 100, 11); }, 32,
       {0x27, 0x08}, 41, "", 2000, 2000, {{0, 0, 0, 0}}, {}},
      // Sides drawn by split edges get 20-bit bounds.
      {"wide", [](auto& p) { return swf::WriteDefineShapeRect(p, 3277, 100, 9, 9, 9, 3); }, 2,
       {0xAE, 0x00}, 48, "<squ>3,3277,100,9,9,9,255,0,0,0,0,0</squ>\r\n", 65540, 2000,
       {{9, 9, 9, 255}}, {}},
      {"huge", [](auto& p) { return swf::WriteDefineShapeRectBlack(p, 13104, 13104, 4); }, 2,
       {0xBF, 0x00, 0x4D, 0x00, 0x00, 0x00}, 83, "<squ>4,13104,13104,0,0,0,0,0,0,0,0,0</squ>\r\n",
       262080, 262080, {{0, 0, 0, 255}}, {}},
  };
  for (const RectangleCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const swfb::Captured got = swfb::Capture(c.write);
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.movie.size(), c.total);
    ASSERT_GE(got.movie.size(), c.header.size());
    EXPECT_EQ(Bytes(got.movie.begin(), got.movie.begin() + c.header.size()), c.header);
    EXPECT_EQ(got.displayList, c.line);

    const auto tags = swfb::SplitTags(got.movie);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].code, c.code);
    auto shape = swftest::DecodeDefineShape(tags[0]);
    ASSERT_TRUE(shape.ok()) << shape.error;
    EXPECT_EQ(shape.value.bounds.xMin, 0);
    EXPECT_EQ(shape.value.bounds.xMax, c.boundsX);
    EXPECT_EQ(shape.value.bounds.yMax, c.boundsY);
    ASSERT_EQ(shape.value.shape.fills.size(), c.fills.size());
    for (size_t i = 0; i < c.fills.size(); ++i) {
      EXPECT_EQ(shape.value.shape.fills[i].type, 0x00);
      EXPECT_EQ(shape.value.shape.fills[i].color, c.fills[i]);
    }
    ASSERT_EQ(shape.value.shape.lines.size(), c.lineWidths.size());
    for (size_t i = 0; i < c.lineWidths.size(); ++i) {
      EXPECT_EQ(shape.value.shape.lines[i].width, c.lineWidths[i]);
    }
    const Outline o = Walk(shape.value.shape.records);
    EXPECT_EQ(o.sumX, 0);
    EXPECT_EQ(o.sumY, 0);
  }
}

TEST(SwfbShapeRecords, SidesBeyondTheSplitRuleAreClamped) {
  swfb::LogCapture log;
  const swfb::Captured got =
      swfb::Capture([](auto& p) { return swf::WriteDefineShapeRectBlack(p, 20000, 10, 4); });
  EXPECT_GT(log.ErrorLines(), 0);
  const auto tags = swfb::SplitTags(got.movie);
  ASSERT_EQ(tags.size(), 1u);
  auto shape = swftest::DecodeDefineShape(tags[0]);
  ASSERT_TRUE(shape.ok()) << shape.error;
  EXPECT_EQ(shape.value.bounds.xMax, 262080);
  const Outline o = Walk(shape.value.shape.records);
  EXPECT_EQ(o.sumX, 0);
  EXPECT_EQ(o.edges, 10);
}

// ---- Recolouring ----

struct RecolorCase {
  int32_t from, to;
  int32_t mult, add;
};

const RecolorCase kRecolorCases[] = {
    {0, 255, -256, 255}, {255, 0, -256, 255}, {100, 150, 128, 100}, {7, 7, 256, 0},
    {200, 250, 128, 150}, {130, 0, -256, 130}, {200, 60, -128, 160}, {201, 60, -128, 160},
    {1, 2, 128, 1},      {0, 127, 128, 127},
};

TEST(SwfbShapeRecords, RecolorChannels) {
  for (const RecolorCase& c : kRecolorCases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    const swf::RecolorTerm t = swf::RecolorChannel(c.from, c.to);
    EXPECT_EQ(t.mult, c.mult);
    EXPECT_EQ(t.add, c.add);
    // The terms map the from value onto the to value (within the truncation of a half).
    EXPECT_NEAR(c.from * t.mult / 256.0 + t.add, c.to, 1.0);
    EXPECT_GE(t.add, -512);
    EXPECT_LE(t.add, 511);
  }
}

TEST(SwfbShapeRecords, RecolorPlacement) {
  struct Placement {
    uint16_t flat;
    uint32_t from, to;
    int32_t mult[3], add[3];
  };
  const Placement kPlacements[] = {
      {0, 0x000000, 0xFFFFFF, {-256, -256, -256}, {255, 255, 255}},
      {0, 0x963264, 0x963264, {256, 256, 256}, {0, 0, 0}},
      {0, 0x000064, 0x000096, {128, 256, 256}, {100, 0, 0}},
      {1, 0x123456, 0x0A141E, {0, 0, 0}, {0x1E, 0x14, 0x0A}},
  };
  for (const Placement& p : kPlacements) {
    const swfb::Captured got = swfb::Capture(
        [&](auto& pair) { return swf::WritePlaceObject2Recolor(pair, p.flat, 12, p.from, p.to); });
    EXPECT_EQ(got.result, 0);
    const auto tags = swfb::SplitTags(got.movie);
    ASSERT_EQ(tags.size(), 1u);
    auto place = swftest::DecodePlaceObject2(tags[0]);
    ASSERT_TRUE(place.ok()) << place.error;
    EXPECT_TRUE(place.value.move);
    EXPECT_EQ(place.value.depth, 12);
    ASSERT_TRUE(place.value.hasCxform);
    const auto& cx = place.value.cxform;
    EXPECT_EQ(cx.redMult, p.mult[0]);
    EXPECT_EQ(cx.greenMult, p.mult[1]);
    EXPECT_EQ(cx.blueMult, p.mult[2]);
    EXPECT_EQ(cx.alphaMult, 256);
    EXPECT_EQ(cx.redAdd, p.add[0]);
    EXPECT_EQ(cx.greenAdd, p.add[1]);
    EXPECT_EQ(cx.blueAdd, p.add[2]);
    EXPECT_EQ(cx.alphaAdd, 0);
  }
}

// ---- Loading a movie into a clip ----

TEST(SwfbShapeRecords, LoadMovieAction) {
  auto& settings = driver::Settings();
  const auto savedMode = settings.ScriptMode;
  const auto savedOption = settings.AsOption;
  settings.ScriptMode = 1;
  settings.AsOption = 0;

  struct Load {
    std::string url, target;
    std::string utf8;  // the pushed address
  };
  const Load kLoads[] = {
      {"movie.swf", "_root.clip", "movie.swf"},
      {"slide.swf", "", "slide.swf"},
      {platform::codepage::Ansi("画像.swf"), "m1", "画像.swf"},
  };
  for (const Load& l : kLoads) {
    SCOPED_TRACE(l.utf8);
    const swfb::Captured got =
        swfb::Capture([&](auto& p) { return swf::WriteLoadMovieAction(p, l.url, l.target); });
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.displayList, "");
    const auto tags = swfb::SplitTags(got.movie);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].code, 12);
    EXPECT_EQ(tags[0].length, 4 + (l.utf8.size() + 1) + 4 + l.target.size() + 5 + 4 + 1);
    auto actions = swftest::DecodeDoAction(tags[0]);
    ASSERT_TRUE(actions.ok()) << actions.error;
    ASSERT_EQ(actions.value.size(), 4u);
    EXPECT_EQ(actions.value[0].code, swftest::kActionSetTarget);
    EXPECT_EQ(actions.value[0].strings, std::vector<std::string>{""});
    EXPECT_EQ(actions.value[1].code, swftest::kActionPush);
    ASSERT_EQ(actions.value[1].values.size(), 1u);
    EXPECT_EQ(actions.value[1].values[0].text, l.utf8);
    ASSERT_EQ(actions.value[2].values.size(), 1u);
    EXPECT_EQ(actions.value[2].values[0].text, l.target);
    EXPECT_EQ(actions.value[3].code, swftest::kActionGetUrl2);
    EXPECT_EQ(actions.value[3].ints.at(0), 0x40);
  }

  // Scripts in ActionScript 3, or replaced by the user's: nothing is written.
  for (int variant = 0; variant < 2; ++variant) {
    settings.ScriptMode = variant == 0 ? 3 : 1;
    settings.AsOption = variant == 0 ? 0 : 1;
    const swfb::Captured got =
        swfb::Capture([](auto& p) { return swf::WriteLoadMovieAction(p, "a.swf", "t"); });
    EXPECT_EQ(got.result, 0);
    EXPECT_TRUE(got.movie.empty());
  }

  // An address that is not valid ANSI text is refused before anything is written.
  settings.ScriptMode = 1;
  settings.AsOption = 0;
  swfb::LogCapture log;
  const swfb::Captured bad =
      swfb::Capture([](auto& p) { return swf::WriteLoadMovieAction(p, "\x81", "t"); });
  EXPECT_EQ(bad.result, 1);
  EXPECT_TRUE(bad.movie.empty());
  EXPECT_GT(log.ErrorLines(), 0);

  settings.ScriptMode = savedMode;
  settings.AsOption = savedOption;
}

}  // namespace
