// Clip masks: shape characters whose filled area is where the layers below them stay visible.
// Every mask kind shares one frame: the "<clip>" display line (while the display list is on)
// before one DefineShape tag with a single black fill, no line styles and one fill bit, whose
// records the kind supplies. Geometry is in whole pixels of the shape's own coordinates and is
// written in twips (x 20); 17-bit fields hold about +-3276 px, and geometry beyond that is
// clamped (and logged) by the record writers rather than wrapped.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/swf/output.h"

namespace transitions {

inline constexpr uint16_t kTagDefineShape = 2;

// ---- Display-line items ("<clip id="%d">" items "</clip>", items separated by ";") ----

struct ClipPoint {
  int32_t x = 0;
  int32_t y = 0;
};
std::string ClipSquareItem(int32_t x1, int32_t y1, int32_t x2, int32_t y2);  // "squ,x1,y1,x2,y2"
// The square item added to a ";"-separated item list.
void AddClipSquareItem(std::string& items, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
std::string ClipOvalItem(int32_t x1, int32_t y1, int32_t x2, int32_t y2);  // "ova,..."
// "nova,x1,y1,x2,y2,X1,Y1,X2,Y2": the outer box minus the ellipse in the inner box.
std::string ClipOvalHoleItem(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t outerX1,
                             int32_t outerY1, int32_t outerX2, int32_t outerY2);
// "pnt,x,y,x,y,...": a closed polygon.
std::string ClipPointsItem(std::span<const ClipPoint> points);
// The whole line for a mask id (its low 16 bits).
std::string ClipDisplayLine(int32_t id, std::string_view items);

// ---- The common frame ----

// The bounds RECT (0, 0) .. (width, height) of a mask.
swf::Bytes ClipBounds(int32_t width, int32_t height);

// Display line (ClipDisplayLine of id and items, only while the display list is on), then the
// DefineShape: id (low 16 bits), the 10-byte bounds RECT, the style bytes 1, 0, 0, 0, 0, 0, 0x10
// and the records (ended and flushed by the caller), with the header from the body's size.
// 0, or the first write error.
int32_t WriteClipMask(swf::MovieFilePair& pair, int32_t id, const swf::Bytes& bounds,
                      const swf::Bytes& records, std::string_view items);

// ---- Records (on the caller's bit state) ----

// One filled rectangle from (x1, y1) to (x2, y2): a move to (x1, y1) with fill style 0, then
// edges down, right, up, left. Corners are not reordered: x2 < x1 traces the other way round.
int32_t AppendClipRect(swf::Bytes& out, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                       swf::BitWriterState* state);
// The end record and the flush to a whole byte.
int32_t EndClipRecords(swf::Bytes& out, swf::BitWriterState* state);

// ---- Rectangle masks ----

// A rectangle mask from (x1, y1) to (x2, y2) with bounds 0..x2 x 0..y2; line "squ,x1,y1,x2,y2".
// Both x values come before both y values. The driver's slide-area mask is
// WriteClipRect(pair, 0, width, 0, height, 1).
int32_t WriteClipRect(swf::MovieFilePair& pair, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                      int32_t id);
// The same rectangle with bounds 0..boundsWidth x 0..boundsHeight.
int32_t WriteClipRectBounded(swf::MovieFilePair& pair, int32_t x1, int32_t x2, int32_t y1,
                             int32_t y2, int32_t boundsWidth, int32_t boundsHeight, int32_t id);

// ---- Band and box-hole masks ----
// Slide forms: limits in slide coordinates; object forms: the box at (x, y) of w x h, limits
// as offsets from (x, y), bounds 0..boundsWidth x 0..boundsHeight. Each writes two rectangles.

// (0, 0)-(W, topEnd) and (0, bottomStart)-(W, H); the x limits are not read.
int32_t WriteClipSlideBandsTopBottom(swf::MovieFilePair& pair, int32_t leftEnd, int32_t rightStart,
                                     int32_t topEnd, int32_t bottomStart, int32_t width,
                                     int32_t height, int32_t id);
// (0, 0)-(leftEnd, H) and (rightStart, 0)-(W, H); the y limits are not read.
int32_t WriteClipSlideBandsLeftRight(swf::MovieFilePair& pair, int32_t leftEnd, int32_t rightStart,
                                     int32_t topEnd, int32_t bottomStart, int32_t width,
                                     int32_t height, int32_t id);
// The slide minus the hole (leftEnd, topEnd)-(rightStart, bottomStart).
int32_t WriteClipSlideBoxHole(swf::MovieFilePair& pair, int32_t leftEnd, int32_t rightStart,
                              int32_t topEnd, int32_t bottomStart, int32_t width, int32_t height,
                              int32_t id);
int32_t WriteClipBandsTopBottom(swf::MovieFilePair& pair, int32_t x, int32_t y, int32_t leftEnd,
                                int32_t rightStart, int32_t topEnd, int32_t bottomStart, int32_t w,
                                int32_t h, int32_t boundsWidth, int32_t boundsHeight, int32_t id);
int32_t WriteClipBandsLeftRight(swf::MovieFilePair& pair, int32_t x, int32_t y, int32_t leftEnd,
                                int32_t rightStart, int32_t topEnd, int32_t bottomStart, int32_t w,
                                int32_t h, int32_t boundsWidth, int32_t boundsHeight, int32_t id);
int32_t WriteClipBoxHole(swf::MovieFilePair& pair, int32_t x, int32_t y, int32_t leftEnd,
                         int32_t rightStart, int32_t topEnd, int32_t bottomStart, int32_t w,
                         int32_t h, int32_t boundsWidth, int32_t boundsHeight, int32_t id);

// ---- Blinds, checkerboard and comb masks ----
// Slide forms (opening, W, H, id); object forms (x, y, opening, w, h, boundsWidth, boundsHeight,
// id). Blinds: six bands of pitch H/6 (W/6); checkerboards: 75 cells in two interleaved passes;
// combs: ten bars of H/20 (W/20) at pitch twice that, shifted by the offset.

int32_t WriteClipSlideBlindsHorizontal(swf::MovieFilePair& pair, int32_t bandHeight, int32_t width,
                                       int32_t height, int32_t id);
int32_t WriteClipBlindsHorizontal(swf::MovieFilePair& pair, int32_t x, int32_t y,
                                  int32_t bandHeight, int32_t w, int32_t h, int32_t boundsWidth,
                                  int32_t boundsHeight, int32_t id);
int32_t WriteClipSlideBlindsVertical(swf::MovieFilePair& pair, int32_t bandWidth, int32_t width,
                                     int32_t height, int32_t id);
int32_t WriteClipBlindsVertical(swf::MovieFilePair& pair, int32_t x, int32_t y, int32_t bandWidth,
                                int32_t w, int32_t h, int32_t boundsWidth, int32_t boundsHeight,
                                int32_t id);
int32_t WriteClipSlideCheckerboardAcross(swf::MovieFilePair& pair, int32_t cellWidth, int32_t width,
                                         int32_t height, int32_t id);
// x and y are taken as signed 16-bit values.
int32_t WriteClipCheckerboardAcross(swf::MovieFilePair& pair, int32_t x, int32_t y,
                                    int32_t cellWidth, int32_t w, int32_t h, int32_t boundsWidth,
                                    int32_t boundsHeight, int32_t id);
int32_t WriteClipSlideCheckerboardDown(swf::MovieFilePair& pair, int32_t cellHeight, int32_t width,
                                       int32_t height, int32_t id);
// Bounds -boundsWidth..boundsWidth x -boundsHeight..boundsHeight; x and y as signed 16 bits.
int32_t WriteClipCheckerboardDown(swf::MovieFilePair& pair, int32_t x, int32_t y,
                                  int32_t cellHeight, int32_t w, int32_t h, int32_t boundsWidth,
                                  int32_t boundsHeight, int32_t id);
// The set whose offset is one bar size has its last bar reach the far edge, so a slide size
// that is not a multiple of 20 leaves no strip under neither comb.
int32_t WriteClipSlideCombHorizontal(swf::MovieFilePair& pair, int32_t offset, int32_t width,
                                     int32_t height, int32_t id);
int32_t WriteClipSlideCombVertical(swf::MovieFilePair& pair, int32_t offset, int32_t width,
                                   int32_t height, int32_t id);

// ---- Polygon and rectangle-list masks ----
// The writers read exactly the entries of the spans they are given.

inline constexpr ClipPoint kPolygonEnd = {-1, -1};  // separator of a multi-polygon array

struct ClipRectItem {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// One closed polygon through the points; no point: a move to the origin and nothing else.
int32_t WriteClipPolygon(swf::MovieFilePair& pair, std::span<const ClipPoint> points,
                         int32_t boundsWidth, int32_t boundsHeight, int32_t id);
// Polygons each followed by kPolygonEnd. The polygons are counted from the separators (a
// `polygons` that disagrees is logged); a last polygon without its separator is closed too.
int32_t WriteClipPolygons(swf::MovieFilePair& pair, std::span<const ClipPoint> points,
                          int32_t polygons, int32_t boundsWidth, int32_t boundsHeight, int32_t id);
// One rectangle per item; the line lists each as "squ,x1,y1,x2,y2;".
int32_t WriteClipRectList(swf::MovieFilePair& pair, std::span<const ClipRectItem> rects,
                          int32_t boundsWidth, int32_t boundsHeight, int32_t id);

// ---- Oval and diamond masks ----
// Inner box x1..x2 x y1..y2, outer box X1..X2 x Y1..Y2 (hole forms). The oval writers bound the
// shape by the oval's own box; the diamond writers by 0..boundsWidth x 0..boundsHeight.

int32_t WriteClipOval(swf::MovieFilePair& pair, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                      int32_t boundsWidth, int32_t boundsHeight, int32_t id);
int32_t WriteClipOvalHole(swf::MovieFilePair& pair, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                          int32_t outerX1, int32_t outerX2, int32_t outerY1, int32_t outerY2,
                          int32_t boundsWidth, int32_t boundsHeight, int32_t id);
int32_t WriteClipDiamond(swf::MovieFilePair& pair, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                         int32_t boundsWidth, int32_t boundsHeight, int32_t id);
int32_t WriteClipDiamondHole(swf::MovieFilePair& pair, int32_t x1, int32_t x2, int32_t y1,
                             int32_t y2, int32_t outerX1, int32_t outerX2, int32_t outerY1,
                             int32_t outerY2, int32_t boundsWidth, int32_t boundsHeight,
                             int32_t id);

// ---- Plus and staircase masks ----
// Plus: bars of width 2 hw and height 2 hh crossing at the box centre. Staircases start at
// (X + c, Y) and step s down and s sideways (a step below 1 counts as 1); A and B cover the
// strip to the right of the stairs, C and D the strip to their left.

int32_t WriteClipSlidePlus(swf::MovieFilePair& pair, int32_t halfWidth, int32_t halfHeight,
                           int32_t width, int32_t height, int32_t id);
int32_t WriteClipPlus(swf::MovieFilePair& pair, int32_t x, int32_t y, int32_t halfWidth,
                      int32_t halfHeight, int32_t w, int32_t h, int32_t boundsWidth,
                      int32_t boundsHeight, int32_t id);
// The four corners of the box outside the plus.
int32_t WriteClipPlusHole(swf::MovieFilePair& pair, int32_t x, int32_t y, int32_t halfWidth,
                          int32_t halfHeight, int32_t w, int32_t h, int32_t boundsWidth,
                          int32_t boundsHeight, int32_t id);
// Steps of a staircase over a height: h / s, one fewer when s divides h, none for h <= 0.
uint32_t StaircaseSteps(int32_t height, int32_t step);
int32_t WriteClipSlideStripsLeftDown(swf::MovieFilePair& pair, int32_t start, int32_t step,
                                     int32_t width, int32_t height, int32_t id);  // A
int32_t WriteClipSlideStripsLeftUp(swf::MovieFilePair& pair, int32_t start, int32_t step,
                                   int32_t width, int32_t height, int32_t id);  // B
int32_t WriteClipSlideStripsRightDown(swf::MovieFilePair& pair, int32_t start, int32_t step,
                                      int32_t width, int32_t height, int32_t id);  // C
int32_t WriteClipSlideStripsRightUp(swf::MovieFilePair& pair, int32_t start, int32_t step,
                                    int32_t width, int32_t height, int32_t id);  // D
int32_t WriteClipStripsDownLeft(swf::MovieFilePair& pair, int32_t start, int32_t step, int32_t x,
                                int32_t y, int32_t w, int32_t h, int32_t boundsWidth,
                                int32_t boundsHeight, int32_t id);  // A
int32_t WriteClipStripsUpLeft(swf::MovieFilePair& pair, int32_t start, int32_t step, int32_t x,
                              int32_t y, int32_t w, int32_t h, int32_t boundsWidth,
                              int32_t boundsHeight, int32_t id);  // B
int32_t WriteClipStripsDownRight(swf::MovieFilePair& pair, int32_t start, int32_t step, int32_t x,
                                 int32_t y, int32_t w, int32_t h, int32_t boundsWidth,
                                 int32_t boundsHeight, int32_t id);  // C
int32_t WriteClipStripsUpRight(swf::MovieFilePair& pair, int32_t start, int32_t step, int32_t x,
                               int32_t y, int32_t w, int32_t h, int32_t boundsWidth,
                               int32_t boundsHeight, int32_t id);  // D

}  // namespace transitions
