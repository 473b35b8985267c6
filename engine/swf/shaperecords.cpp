#include "engine/swf/shaperecords.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/textconv.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/records.h"

namespace swf {
namespace {

constexpr int32_t kEdgeBits = 17;
constexpr int64_t kLargestPiece = 65520;  // twips of one 3276-px piece

int64_t ClampSignedSide(int64_t n, int64_t limit, const char* what) {
  if (n >= -limit && n <= limit) return n;
  driver::LogError(std::string(what) + " " + std::to_string(n) + " px beyond " +
                   std::to_string(limit) + " px; clamped");
  return n < 0 ? -limit : limit;
}

// Pieces of 3276 px that the split rule takes off a side before its remainder (0 to 3).
int32_t SplitPieces(uint32_t n) {
  int32_t pieces = 0;
  while (pieces < 3 && n > kMaxEdgeSide) {
    n -= kMaxEdgeSide;
    ++pieces;
  }
  return pieces;
}

int32_t WriteSplitEdge(Bytes& out, bool vertical, int64_t sign, uint32_t n, BitWriterState* state) {
  n = ClampShapeSide(n, kMaxSplitSide, "shape edge");
  for (int32_t i = SplitPieces(n); i > 0; --i) {
    WriteAxisEdge(out, vertical, sign * kLargestPiece, state);
    n -= kMaxEdgeSide;
  }
  return WriteAxisEdge(out, vertical, sign * int64_t{n} * 20, state);
}

std::string SquareLine(uint16_t id, uint32_t w, uint32_t h, const std::string& rest) {
  return Format("<squ>%d,%d,%d,", static_cast<int>(id), static_cast<int32_t>(w),
                static_cast<int32_t>(h)) +
         rest + "</squ>";
}

// Fill styles: one solid fill (RGB, or RGBA for DefineShape3); no line styles; 1 fill bit.
void BuildFilledRectBody(Bytes& body, uint16_t id, uint32_t w, uint32_t h, uint8_t red,
                         uint8_t green, uint8_t blue, const uint8_t* alpha) {
  WriteU16(body, id);
  WriteShapeBounds(body, w, h);
  WriteU8(body, 1);
  WriteU8(body, 0x00);
  WriteU8(body, red);
  WriteU8(body, green);
  WriteU8(body, blue);
  if (alpha != nullptr) WriteU8(body, *alpha);
  WriteU8(body, 0);
  WriteU8(body, 0x10);
  WriteRectShapeRecords(body, w, h);
}

}  // namespace

uint32_t ClampShapeSide(uint32_t n, uint32_t limit, const char* what) {
  if (n <= limit) return n;
  driver::LogError(std::string(what) + " " + std::to_string(n) + " px beyond " +
                   std::to_string(limit) + " px; clamped");
  return limit;
}

int32_t WriteStyleChange(Bytes& out, uint32_t head, int64_t moveX, int64_t moveY,
                         uint32_t fillIndex, int32_t fillBits, uint32_t lineIndex, int32_t lineBits,
                         BitWriterState* state) {
  WriteBits(out, 6, head & 0x3F, state);
  WriteBits(out, 5, kEdgeBits, state);
  WriteBits(out, kEdgeBits, SignedField(moveX, kEdgeBits, "shape move x (twips)"), state);
  WriteBits(out, kEdgeBits, SignedField(moveY, kEdgeBits, "shape move y (twips)"), state);
  if ((head & 0x02) != 0 && fillBits > 0) WriteBits(out, fillBits, fillIndex, state);
  if ((head & 0x04) != 0 && fillBits > 0) WriteBits(out, fillBits, fillIndex, state);
  if ((head & 0x08) != 0 && lineBits > 0) WriteBits(out, lineBits, lineIndex, state);
  return 0;
}

int32_t WriteAxisEdge(Bytes& out, bool vertical, int64_t deltaTwips, BitWriterState* state) {
  WriteBits(out, 2, 0x3, state);  // edge, straight
  WriteBits(out, 4, 15, state);   // 17-bit deltas
  WriteBits(out, 1, 0, state);    // axis line
  WriteBits(out, 1, vertical ? 1 : 0, state);
  return WriteBits(out, kEdgeBits, SignedField(deltaTwips, kEdgeBits, "shape edge (twips)"), state);
}

int32_t WriteGeneralEdge(Bytes& out, int64_t fromX, int64_t fromY, int64_t toX, int64_t toY,
                         BitWriterState* state) {
  WriteBits(out, 2, 0x3, state);
  WriteBits(out, 4, 15, state);
  WriteBits(out, 1, 1, state);  // general line
  WriteBits(out, kEdgeBits, SignedField(toX - fromX, kEdgeBits, "shape edge dx (twips)"), state);
  return WriteBits(out, kEdgeBits, SignedField(toY - fromY, kEdgeBits, "shape edge dy (twips)"),
                   state);
}

int32_t WriteCurvedEdge(Bytes& out, int64_t fromX, int64_t fromY, int64_t controlX,
                        int64_t controlY, int64_t anchorX, int64_t anchorY, BitWriterState* state) {
  WriteBits(out, 2, 0x2, state);  // edge, curved
  WriteBits(out, 4, 15, state);
  WriteBits(out, kEdgeBits, SignedField(controlX - fromX, kEdgeBits, "curve control dx"), state);
  WriteBits(out, kEdgeBits, SignedField(controlY - fromY, kEdgeBits, "curve control dy"), state);
  WriteBits(out, kEdgeBits, SignedField(anchorX - controlX, kEdgeBits, "curve anchor dx"), state);
  return WriteBits(out, kEdgeBits, SignedField(anchorY - controlY, kEdgeBits, "curve anchor dy"),
                   state);
}

int32_t WriteEndShape(Bytes& out, BitWriterState* state) { return WriteBits(out, 6, 0, state); }

int32_t WriteEdgeDown(Bytes& out, uint32_t n, BitWriterState* state) {
  return WriteSplitEdge(out, true, 1, n, state);
}
int32_t WriteEdgeUp(Bytes& out, uint32_t n, BitWriterState* state) {
  return WriteSplitEdge(out, true, -1, n, state);
}
int32_t WriteEdgeRight(Bytes& out, uint32_t n, BitWriterState* state) {
  return WriteSplitEdge(out, false, 1, n, state);
}
int32_t WriteEdgeLeft(Bytes& out, uint32_t n, BitWriterState* state) {
  return WriteSplitEdge(out, false, -1, n, state);
}

int32_t WriteRectShapeRecords(Bytes& out, uint32_t w, uint32_t h) {
  BitWriterState state;
  WriteStyleChange(out, kHeadFill1Move, 0, 0, 1, 1, 0, 0, &state);
  WriteEdgeDown(out, h, &state);
  WriteEdgeRight(out, w, &state);
  WriteEdgeUp(out, h, &state);
  WriteEdgeLeft(out, w, &state);
  WriteEndShape(out, &state);
  return FlushBits(out, &state);
}

int32_t WriteRectShapeRecords(MovieFilePair& pair, uint32_t w, uint32_t h) {
  return WriteBuilt(pair, [&](Bytes& out) { WriteRectShapeRecords(out, w, h); });
}

uint32_t RectShapeRecordsSize(uint32_t w, uint32_t h) {
  w = w > kMaxSplitSide ? kMaxSplitSide : w;
  h = h > kMaxSplitSide ? kMaxSplitSide : h;
  const uint32_t edges = 2 * (1 + SplitPieces(w)) + 2 * (1 + SplitPieces(h));
  const uint32_t bits = 46 + 25 * edges + 6;
  return (bits + 7) / 8;
}

int32_t WriteOutlinedRectShapeRecords(Bytes& out, uint32_t w, uint32_t h, double lineWidth) {
  w = ClampShapeSide(w, kMaxEdgeSide, "outlined rectangle width");
  h = ClampShapeSide(h, kMaxEdgeSide, "outlined rectangle height");
  const int64_t t = TruncateToInt64(lineWidth * 10.0);
  BitWriterState state;
  WriteStyleChange(out, kHeadLineFill1Move, t, t, 1, 1, 1, 1, &state);
  WriteAxisEdge(out, true, int64_t{h} * 20, &state);
  WriteAxisEdge(out, false, int64_t{w} * 20, &state);
  WriteAxisEdge(out, true, -int64_t{h} * 20, &state);
  WriteAxisEdge(out, false, -int64_t{w} * 20, &state);
  WriteEndShape(out, &state);
  return FlushBits(out, &state);
}

int32_t WriteOutlinedRectShapeRecords(MovieFilePair& pair, uint32_t w, uint32_t h,
                                      double lineWidth) {
  return WriteBuilt(pair, [&](Bytes& out) { WriteOutlinedRectShapeRecords(out, w, h, lineWidth); });
}

int32_t WriteTriangleEdges(Bytes& out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                           int32_t y3, BitWriterState* state) {
  const int64_t px[3] = {int64_t{x1} * 20, int64_t{x2} * 20, int64_t{x3} * 20};
  const int64_t py[3] = {int64_t{y1} * 20, int64_t{y2} * 20, int64_t{y3} * 20};
  WriteStyleChange(out, kHeadFill0Move, px[0], py[0], 1, 1, 0, 0, state);
  WriteGeneralEdge(out, px[0], py[0], px[1], py[1], state);
  WriteGeneralEdge(out, px[1], py[1], px[2], py[2], state);
  return WriteGeneralEdge(out, px[2], py[2], px[0], py[0], state);
}

int32_t WriteRectEdges(Bytes& out, int32_t left, int32_t right, int32_t top, int32_t bottom,
                       BitWriterState* state) {
  const int64_t height =
      ClampSignedSide(int64_t{bottom} - top, kMaxEdgeSide, "mask rectangle height");
  const int64_t width =
      ClampSignedSide(int64_t{right} - left, kMaxEdgeSide, "mask rectangle width");
  WriteStyleChange(out, kHeadFill0Move, int64_t{left} * 20, int64_t{top} * 20, 1, 1, 0, 0, state);
  WriteAxisEdge(out, true, height * 20, state);
  WriteAxisEdge(out, false, width * 20, state);
  WriteAxisEdge(out, true, -height * 20, state);
  return WriteAxisEdge(out, false, -width * 20, state);
}

int32_t WriteShapeBounds(Bytes& out, uint32_t w, uint32_t h) {
  if (w <= kMaxEdgeSide && h <= kMaxEdgeSide) {
    return WriteRect(out, static_cast<int32_t>(w), static_cast<int32_t>(h));
  }
  // Sides drawn by split edges need more than 17 bits: the same RECT with 20-bit fields.
  w = ClampShapeSide(w, kMaxSplitSide, "shape bounds width");
  h = ClampShapeSide(h, kMaxSplitSide, "shape bounds height");
  constexpr int32_t kBits = 20;
  BitWriterState state;
  WriteBits(out, 5, kBits, &state);
  WriteBits(out, kBits, 0, &state);
  WriteBits(out, kBits, w * 20, &state);
  WriteBits(out, kBits, 0, &state);
  WriteBits(out, kBits, h * 20, &state);
  return FlushBits(out, &state);
}

int32_t WriteDefineShapeRectBlack(MovieFilePair& pair, uint32_t w, uint32_t h, uint16_t id) {
  WriteTagDisplayLine(pair, SquareLine(id, w, h, "0,0,0,0,0,0,0,0,0"));
  Bytes body;
  BuildFilledRectBody(body, id, w, h, 0, 0, 0, nullptr);
  return WriteTag(pair, 2, body);
}

int32_t WriteDefineShapeRect(MovieFilePair& pair, uint32_t w, uint32_t h, uint8_t red,
                             uint8_t green, uint8_t blue, uint16_t id) {
  WriteTagDisplayLine(pair,
                      SquareLine(id, w, h, Format("%d,%d,%d,255,0,0,0,0,0", red, green, blue)));
  Bytes body;
  BuildFilledRectBody(body, id, w, h, red, green, blue, nullptr);
  return WriteTag(pair, 2, body);
}

int32_t WriteDefineShapeRectOutlined(MovieFilePair& pair, uint32_t w, uint32_t h, uint8_t red,
                                     uint8_t green, uint8_t blue, uint8_t lineRed,
                                     uint8_t lineGreen, uint8_t lineBlue, double lineWidth,
                                     uint16_t id) {
  WriteTagDisplayLine(pair, SquareLine(id, w, h,
                                       Format("%d,%d,%d,255,%.2f,%d,%d,%d,255", red, green, blue,
                                              lineWidth, lineRed, lineGreen, lineBlue)));
  Bytes body;
  WriteU16(body, id);
  WriteRectF(body, static_cast<double>(w) + lineWidth, static_cast<double>(h) + lineWidth);
  WriteU8(body, 1);
  WriteU8(body, 0x00);
  WriteU8(body, red);
  WriteU8(body, green);
  WriteU8(body, blue);
  WriteU8(body, 1);
  WriteU16(body, LineWidthTwips(lineWidth));
  WriteU8(body, lineRed);
  WriteU8(body, lineGreen);
  WriteU8(body, lineBlue);
  WriteU8(body, 0x11);
  WriteOutlinedRectShapeRecords(body, w, h, lineWidth);
  return WriteTag(pair, 2, body);
}

int32_t WriteDefineShape3RectClear(MovieFilePair& pair, uint32_t w, uint32_t h, uint16_t id) {
  Bytes body;
  const uint8_t clear = 0;
  BuildFilledRectBody(body, id, w, h, 0, 0, 0, &clear);
  return WriteTag(pair, 32, body);
}

int32_t WriteClipHitAreaShape(MovieFilePair& pair, uint32_t w, uint32_t h, uint16_t id) {
  WriteTagDisplayLine(pair, Format("<squ>%u,%u,%u,0,0,0,0,0,0,0,0,0</squ>",
                                   static_cast<unsigned>(id), w, h));
  return WriteDefineShape3RectClear(pair, w, h, id);
}

uint16_t LineWidthTwips(double lineWidth) {
  const int64_t twips = TruncateToInt64(lineWidth * 20.0);
  if (twips < 0 || twips > 0xFFFF) {
    driver::LogError("line width " + std::to_string(twips) + " twips out of range; clamped");
    return twips < 0 ? 0 : 0xFFFF;
  }
  return static_cast<uint16_t>(twips);
}

bool AppendLoadMovieActions(Bytes& body, std::string_view url, std::string_view target) {
  char utf8[1024];
  const std::string ansi(UpToZero(url));
  const int32_t n = driver::AnsiToUtf8(ansi.c_str(), utf8, sizeof utf8);
  if (n == 0) {
    driver::LogError("movie address does not convert to UTF-8 within 1024 bytes: " + ansi);
    return false;
  }
  WriteActionSetTarget(body, "");
  WriteActionPushBytes(body, utf8, n);
  WriteActionPushString(body, target);
  WriteActionGetUrl2(body);
  return true;
}

int32_t WriteLoadMovieAction(MovieFilePair& pair, std::string_view url, std::string_view target) {
  const auto& settings = driver::Settings();
  if (settings.AsOption == 1 || settings.ScriptMode == 3) return 0;
  Bytes body;
  if (!AppendLoadMovieActions(body, url, target)) return 1;
  WriteActionEnd(body);
  return WriteTag(pair, 12, body);
}

RecolorTerm RecolorChannel(int32_t from, int32_t to) {
  // Each choice keeps the multiplier and the add term inside their 10-bit fields.
  if (to == from) return {256, 0};
  if (std::abs(to - from) < 128) {
    return {128, static_cast<int32_t>(std::trunc(to - from * 0.5))};
  }
  if (to + from <= 256) return {-256, to + from};
  return {-128, static_cast<int32_t>(std::trunc(from * 0.5 + to))};
}

int32_t WritePlaceObject2Recolor(MovieFilePair& pair, uint16_t flat, uint16_t depth, uint32_t from,
                                 uint32_t to) {
  const int32_t toRgb[3] = {static_cast<int32_t>(to & 0xFF), static_cast<int32_t>((to >> 8) & 0xFF),
                            static_cast<int32_t>((to >> 16) & 0xFF)};
  if (flat != 0) {
    return WritePlaceObject2Cxform(pair, depth, 0, toRgb[0], 0, toRgb[1], 0, toRgb[2], 256, 0);
  }
  const int32_t fromRgb[3] = {static_cast<int32_t>(from & 0xFF),
                              static_cast<int32_t>((from >> 8) & 0xFF),
                              static_cast<int32_t>((from >> 16) & 0xFF)};
  RecolorTerm t[3];
  for (int i = 0; i < 3; ++i) t[i] = RecolorChannel(fromRgb[i], toRgb[i]);
  return WritePlaceObject2Cxform(pair, depth, t[0].mult, t[0].add, t[1].mult, t[1].add, t[2].mult,
                                 t[2].add, 256, 0);
}

}  // namespace swf
