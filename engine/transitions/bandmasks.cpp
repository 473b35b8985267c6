// Band and box-hole masks: two rectangles each, over the slide or over an object box.
#include <string>

#include "engine/swf/records.h"
#include "engine/swf/shaperecords.h"
#include "engine/transitions/clipmask.h"

namespace transitions {
namespace {

struct Box {
  int32_t x1, y1, x2, y2;
};

// Draws both bands into one shape and lists both in the display line, even when a band has no
// width or height. Both rectangles go through the same bit state, and only the end of the records
// flushes it, because shape records are packed bit by bit and do not start on byte boundaries.
int32_t WriteTwoBands(swf::MovieFilePair& pair, const Box& first, const Box& second,
                      int32_t boundsWidth, int32_t boundsHeight, int32_t id) {
  swf::Bytes bounds;
  swf::WriteRect(bounds, boundsWidth, boundsHeight);
  swf::Bytes records;
  swf::BitWriterState state;
  // The record call takes both x values before the y values, while the item text takes corner by
  // corner.
  AppendClipRect(records, first.x1, first.x2, first.y1, first.y2, &state);
  AppendClipRect(records, second.x1, second.x2, second.y1, second.y2, &state);
  EndClipRecords(records, &state);
  const std::string items = ClipSquareItem(first.x1, first.y1, first.x2, first.y2) + ";" +
                            ClipSquareItem(second.x1, second.y1, second.x2, second.y2);
  return WriteClipMask(pair, id, bounds, records, items);
}

// The hole is traced right, down, left, up: the other turn from the outer rectangle, so its
// inside stays unfilled.
void AppendHole(swf::Bytes& out, const Box& hole, swf::BitWriterState* state) {
  // Edges are in twips, 20 to the pixel: a hole from x 20 to x 70 gives w = 1000. The subtraction
  // is widened first so that neither it nor the scaling can overflow 32 bits.
  const int64_t w = (int64_t{hole.x2} - hole.x1) * 20;
  const int64_t h = (int64_t{hole.y2} - hole.y1) * 20;
  swf::WriteStyleChange(out, swf::kHeadFill0Move, int64_t{hole.x1} * 20, int64_t{hole.y1} * 20, 1,
                        1, 0, 0, state);
  // The four lengths cancel out in each direction, which brings the pen back to the hole's corner
  // and closes the contour.
  swf::WriteAxisEdge(out, false, w, state);
  swf::WriteAxisEdge(out, true, h, state);
  swf::WriteAxisEdge(out, false, -w, state);
  swf::WriteAxisEdge(out, true, -h, state);
}

// The box (x, y, w, h) minus the hole of offsets (leftEnd, topEnd)-(rightStart, bottomStart);
// the line lists the filled bands around the hole. The slide form tests its top band without
// the width.
int32_t WriteHoleMask(swf::MovieFilePair& pair, int32_t x, int32_t y, int32_t leftEnd,
                      int32_t rightStart, int32_t topEnd, int32_t bottomStart, int32_t w, int32_t h,
                      int32_t boundsWidth, int32_t boundsHeight, int32_t id, bool slideForm) {
  swf::Bytes bounds;
  swf::WriteRect(bounds, boundsWidth, boundsHeight);
  swf::Bytes records;
  swf::BitWriterState state;
  // The outer rectangle and the hole must share one state and one set of records, since the hole
  // only cuts the fill as a second contour of the same shape.
  AppendClipRect(records, x, x + w, y, y + h, &state);
  AppendHole(records, {x + leftEnd, y + topEnd, x + rightStart, y + bottomStart}, &state);
  EndClipRecords(records, &state);

  // For a box of 100 by 80 at 0, 0 with leftEnd 20, rightStart 70, topEnd 10 and bottomStart 60,
  // the items are 0,0,100,10 on top, 0,10,20,60 left, 70,10,100,60 right and 0,60,100,80 below.
  // Top and bottom take the full width, the sides only the hole's height, so no bands overlap.
  std::string items;
  if ((slideForm || w != 0) && topEnd != 0) AddClipSquareItem(items, x, y, x + w, y + topEnd);
  // With topEnd equal to bottomStart the hole has no height: the side bands drop out, and the top
  // and bottom bands meet.
  if (leftEnd != 0 && topEnd != bottomStart) {
    AddClipSquareItem(items, x, y + topEnd, x + leftEnd, y + bottomStart);
  }
  if (rightStart != w && topEnd != bottomStart) {
    AddClipSquareItem(items, x + rightStart, y + topEnd, x + w, y + bottomStart);
  }
  // A hole as large as the box leaves items empty; the mask is still written, with both contours.
  if (w != 0 && bottomStart != h) AddClipSquareItem(items, x, y + bottomStart, x + w, y + h);
  return WriteClipMask(pair, id, bounds, records, items);
}

}  // namespace

// The three slide writers share one parameter list; this one ignores the left and right offsets,
// as its bands span the full width.
int32_t WriteClipSlideBandsTopBottom(swf::MovieFilePair& pair, int32_t, int32_t, int32_t topEnd,
                                     int32_t bottomStart, int32_t width, int32_t height,
                                     int32_t id) {
  return WriteTwoBands(pair, {0, 0, width, topEnd}, {0, bottomStart, width, height}, width, height,
                       id);
}

int32_t WriteClipSlideBandsLeftRight(swf::MovieFilePair& pair, int32_t leftEnd, int32_t rightStart,
                                     int32_t, int32_t, int32_t width, int32_t height, int32_t id) {
  return WriteTwoBands(pair, {0, 0, leftEnd, height}, {rightStart, 0, width, height}, width, height,
                       id);
}

// The slide itself is the box here, so its origin is 0, 0 and its size serves as the bounds too.
int32_t WriteClipSlideBoxHole(swf::MovieFilePair& pair, int32_t leftEnd, int32_t rightStart,
                              int32_t topEnd, int32_t bottomStart, int32_t width, int32_t height,
                              int32_t id) {
  return WriteHoleMask(pair, 0, 0, leftEnd, rightStart, topEnd, bottomStart, width, height, width,
                       height, id, true);
}

int32_t WriteClipBandsTopBottom(swf::MovieFilePair& pair, int32_t x, int32_t y, int32_t, int32_t,
                                int32_t topEnd, int32_t bottomStart, int32_t w, int32_t h,
                                int32_t boundsWidth, int32_t boundsHeight, int32_t id) {
  return WriteTwoBands(pair, {x, y, x + w, y + topEnd}, {x, y + bottomStart, x + w, y + h},
                       boundsWidth, boundsHeight, id);
}

// The offsets count from the box's own left edge, not the slide's: x 50, w 200, leftEnd 30 and
// rightStart 170 give bands from 50 to 80 and from 220 to 250.
int32_t WriteClipBandsLeftRight(swf::MovieFilePair& pair, int32_t x, int32_t y, int32_t leftEnd,
                                int32_t rightStart, int32_t, int32_t, int32_t w, int32_t h,
                                int32_t boundsWidth, int32_t boundsHeight, int32_t id) {
  return WriteTwoBands(pair, {x, y, x + leftEnd, y + h}, {x + rightStart, y, x + w, y + h},
                       boundsWidth, boundsHeight, id);
}

// Unlike the slide form, the bounds are passed apart from the box, and a box of zero width lists
// no top band.
int32_t WriteClipBoxHole(swf::MovieFilePair& pair, int32_t x, int32_t y, int32_t leftEnd,
                         int32_t rightStart, int32_t topEnd, int32_t bottomStart, int32_t w,
                         int32_t h, int32_t boundsWidth, int32_t boundsHeight, int32_t id) {
  return WriteHoleMask(pair, x, y, leftEnd, rightStart, topEnd, bottomStart, w, h, boundsWidth,
                       boundsHeight, id, false);
}

}  // namespace transitions
