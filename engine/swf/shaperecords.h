// Shape records (straight edges, rectangle record lists, open edges for masks) and the small
// rectangle tags built from them. Pixels in, twips (x 20) out; bit fields MSB first.
//
// Record writers append to an in-memory body; tag writers build their body in memory and write
// the header from its real size. Values a field cannot hold are clamped and logged, so a record
// never corrupts the bits that follow it.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/swf/output.h"

namespace swf {

// Longest side the split edge writers draw (four pieces of 3276 px); longer sides are clamped.
inline constexpr uint32_t kMaxSplitSide = 13104;
// Longest side a single 17-bit edge holds (65520 twips).
inline constexpr uint32_t kMaxEdgeSide = 3276;

// Six-bit heads of the style-change records (TypeFlag 0 and the five state flags).
inline constexpr uint32_t kHeadFill1Move = 5;
inline constexpr uint32_t kHeadFill0Move = 3;
inline constexpr uint32_t kHeadLineFill1Move = 13;
inline constexpr uint32_t kHeadLineMove = 9;

// A side of n px limited to `limit` px; a longer side is clamped and logged with `what`.
uint32_t ClampShapeSide(uint32_t n, uint32_t limit, const char* what);

// ---- Single records on the caller's state (no flush) ----

// Style change: head, MoveBits 17, the move (twips, clamped to 17 bits), then the indices the
// head announces in the order fill style 0, fill style 1, line style.
int32_t WriteStyleChange(Bytes& out, uint32_t head, int64_t moveX, int64_t moveY,
                         uint32_t fillIndex, int32_t fillBits, uint32_t lineIndex, int32_t lineBits,
                         BitWriterState* state);
// Axis edge of a signed twip delta (one record; |delta| above 65520 twips is clamped).
int32_t WriteAxisEdge(Bytes& out, bool vertical, int64_t deltaTwips, BitWriterState* state);
// General straight edge between two twip positions.
int32_t WriteGeneralEdge(Bytes& out, int64_t fromX, int64_t fromY, int64_t toX, int64_t toY,
                         BitWriterState* state);
// Curved edge: current point -> control -> anchor, all twip positions.
int32_t WriteCurvedEdge(Bytes& out, int64_t fromX, int64_t fromY, int64_t controlX,
                        int64_t controlY, int64_t anchorX, int64_t anchorY, BitWriterState* state);
// End of shape: six zero bits.
int32_t WriteEndShape(Bytes& out, BitWriterState* state);

// Axis edges of n px, split into pieces of 3276 px (up to 13104 px).
int32_t WriteEdgeDown(Bytes& out, uint32_t n, BitWriterState* state);
int32_t WriteEdgeUp(Bytes& out, uint32_t n, BitWriterState* state);
int32_t WriteEdgeRight(Bytes& out, uint32_t n, BitWriterState* state);
int32_t WriteEdgeLeft(Bytes& out, uint32_t n, BitWriterState* state);

// ---- Record lists ----

// A filled w x h rectangle at the origin (fill style 1 index 1 in one bit), ended and flushed.
int32_t WriteRectShapeRecords(Bytes& out, uint32_t w, uint32_t h);
int32_t WriteRectShapeRecords(MovieFilePair& pair, uint32_t w, uint32_t h);
// Byte size of the list WriteRectShapeRecords writes (19 for sides up to 3276 px).
uint32_t RectShapeRecordsSize(uint32_t w, uint32_t h);
// A filled and outlined rectangle (fill and line index 1), moved in by half the line width;
// always 20 bytes. Sides up to 3276 px.
int32_t WriteOutlinedRectShapeRecords(Bytes& out, uint32_t w, uint32_t h, double lineWidth);
int32_t WriteOutlinedRectShapeRecords(MovieFilePair& pair, uint32_t w, uint32_t h,
                                      double lineWidth);

// Open edges for mask shapes (the caller writes the end of shape): a style change with fill
// style 0 index 1, then the edges.
int32_t WriteTriangleEdges(Bytes& out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                           int32_t y3, BitWriterState* state);
int32_t WriteRectEdges(Bytes& out, int32_t left, int32_t right, int32_t top, int32_t bottom,
                       BitWriterState* state);

// A line width in px as the u16 twip field of a line style (truncated; clamped to 0..65535).
uint16_t LineWidthTwips(double lineWidth);

// Shape bounds 0..w, 0..h: the 17-bit RECT, or a 20-bit one when a side is above 3276 px.
int32_t WriteShapeBounds(Bytes& out, uint32_t w, uint32_t h);

// ---- Rectangle definitions (display line first while the display list is on) ----

int32_t WriteDefineShapeRectBlack(MovieFilePair& pair, uint32_t w, uint32_t h, uint16_t id);
int32_t WriteDefineShapeRect(MovieFilePair& pair, uint32_t w, uint32_t h, uint8_t red,
                             uint8_t green, uint8_t blue, uint16_t id);
int32_t WriteDefineShapeRectOutlined(MovieFilePair& pair, uint32_t w, uint32_t h, uint8_t red,
                                     uint8_t green, uint8_t blue, uint8_t lineRed,
                                     uint8_t lineGreen, uint8_t lineBlue, double lineWidth,
                                     uint16_t id);
// DefineShape3 of a fully transparent rectangle; no display line.
int32_t WriteDefineShape3RectClear(MovieFilePair& pair, uint32_t w, uint32_t h, uint16_t id);
// The invisible hit area of a click region: the clear rectangle after its "<squ>" display line.
int32_t WriteClipHitAreaShape(MovieFilePair& pair, uint32_t w, uint32_t h, uint16_t id);

// ---- Small fixed tags ----

// DoAction loading url into the clip at target (nothing, 0, when scripts are ActionScript 3 or
// user scripts replace the generated ones); 1 when the URL does not convert to UTF-8 within
// 1024 bytes.
int32_t WriteLoadMovieAction(MovieFilePair& pair, std::string_view url, std::string_view target);
// The same actions appended to body, for an action block of the caller's; false (nothing
// appended) when the URL does not convert.
bool AppendLoadMovieActions(Bytes& body, std::string_view url, std::string_view target);
// Colour transform of the object at depth so that the colour `from` shows as `to` (0x00BBGGRR);
// flat: plain `to` whatever the colour was.
int32_t WritePlaceObject2Recolor(MovieFilePair& pair, uint16_t flat, uint16_t depth, uint32_t from,
                                 uint32_t to);

// Multiplier and add term of one channel of a recolouring (value * mult / 256 + add maps from to
// to).
struct RecolorTerm {
  int32_t mult = 256;
  int32_t add = 0;
};
RecolorTerm RecolorChannel(int32_t from, int32_t to);

}  // namespace swf
