// Plus and staircase masks, made of axis-parallel edges.
#include <string>

#include "engine/core/log.h"
#include "engine/swf/records.h"
#include "engine/swf/shaperecords.h"
#include "engine/transitions/clipmask.h"

namespace transitions {
namespace {

// Most steps a staircase draws: far more than a 17-bit field can place apart.
constexpr uint32_t kMaxSteps = 0xFFFF;

// The halving goes through unsigned, so it rounds down for v >= 0 (101 gives 50), while a negative
// v turns into a large positive half: -2 gives 2147483647.
int32_t Half(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) / 2); }

// Callers count in whole pixels and the records hold twips, 20 to the pixel. The product is taken
// in 64 bits, so a long run cannot overflow here.
void Edge(swf::Bytes& out, bool vertical, int64_t pixels, swf::BitWriterState* state) {
  swf::WriteAxisEdge(out, vertical, pixels * 20, state);
}

// The twelve edges clockwise from the left end of the horizontal bar; the line lists the far
// edge at w where the records reach 2 (w / 2).
int32_t Plus(swf::MovieFilePair& pair, int32_t x, int32_t y, int32_t hw, int32_t hh, int32_t w,
             int32_t h, int32_t boundsWidth, int32_t boundsHeight, int32_t id) {
  // Half drops the odd pixel, so with w = 101 the centre is 50 and the outline ends at 100.
  const int64_t cx = Half(w);
  const int64_t cy = Half(h);
  // Length of each horizontal arm beyond the vertical bar; top is the same for the vertical arms.
  // At hw = cx and hh = cy both are 0 and the plus becomes the full rectangle.
  const int64_t side = cx - hw;
  const int64_t top = cy - hh;
  swf::Bytes records;
  swf::BitWriterState state;
  swf::WriteStyleChange(records, swf::kHeadFill1Move, int64_t{x} * 20, (y + top) * 20, 1, 1, 0, 0,
                        &state);
  // Each edge is relative to the end of the one before, so the order matters and both axes must
  // sum to 0 for the outline to close. With x = y = 0, w = 100, h = 60, hw = 10 and hh = 5, side
  // is 40 and top is 25. The path starts at 0,25, runs by 40,25, 40,0, 60,0, 60,25 and 100,25 to
  // 100,35, and returns along the lower half to 0,25.
  const struct {
    bool vertical;
    int64_t delta;
  } edges[12] = {{false, side},  {true, -top},   {false, 2 * int64_t{hw}},
                 {true, top},    {false, side},  {true, 2 * int64_t{hh}},
                 {false, -side}, {true, top},    {false, -2 * int64_t{hw}},
                 {true, -top},   {false, -side}, {true, -2 * int64_t{hh}}};
  std::string items = "pnt,";
  int64_t px = x;
  int64_t py = y + top;
  items += swf::Format("%lld,%lld,", static_cast<long long>(px), static_cast<long long>(py));
  // One pass feeds both outputs, so the records and the text line follow the same twelve edges.
  // The line gets 13 points, the last equal to the first.
  for (int32_t i = 0; i < 12; ++i) {
    Edge(records, edges[i].vertical, edges[i].delta, &state);
    (edges[i].vertical ? py : px) += edges[i].delta;
    // Edges 4 and 5 end at the two corners of the right arm. Only the printed x is replaced; px
    // keeps the position the records really have, so the later points stay right when w is odd.
    const int64_t shownX = i == 4 || i == 5 ? int64_t{x} + w : px;
    items += swf::Format("%lld,%lld,", static_cast<long long>(shownX), static_cast<long long>(py));
  }
  // The end record has to follow the last edge and use the same bit state the edges were written
  // with.
  EndClipRecords(records, &state);
  return WriteClipMask(pair, id, ClipBounds(boundsWidth, boundsHeight), records, items);
}

// The kind fixes two choices at once: which way the steps run and which side of them is filled.
// The exported writers at the end of the file each pass one fixed kind.
enum class Stairs { A, B, C, D };

// The first edge across after the steps and the remaining height: right of the stairs for A
// and B, left of them for C and D; B and D cross back over the steps' own run.
int64_t AcrossAfterSteps(Stairs kind, int64_t width, int64_t run) {
  // For B the steps have moved left by run, so going right by width + run ends at the start plus
  // width. With width 100 and run 40 that is 140. D is the mirror image. A and C add only the
  // width, as their steps already lead towards the far side.
  switch (kind) {
    case Stairs::A:
      return width;
    case Stairs::B:
      return width + run;
    case Stairs::C:
      return -width;
    case Stairs::D:
      return -(width + run);
  }
  return 0;
}

// Steps go right (A, D) or left (B, C); A and B cover the strip right of the stairs, C and D the
// strip to their left. The line closes over the bounds in the object forms.
int32_t Staircase(swf::MovieFilePair& pair, Stairs kind, int32_t c, int32_t s, int32_t x, int32_t y,
                  int32_t w, int32_t h, int32_t shownWidth, int32_t shownHeight,
                  const swf::Bytes& bounds, int32_t id) {
  // StaircaseSteps raises only its own copy of the step, while s is also used below for run and
  // the edges, so it needs the same lower limit here.
  if (s < 1) s = 1;
  uint32_t n = StaircaseSteps(h, s);
  if (n > kMaxSteps) {
    // The excess is logged and the mask is still written. With a step of 1 this starts at a height
    // of 65537, which asks for 65536 steps.
    driver::LogError("staircase mask of " + std::to_string(n) + " steps; " +
                     std::to_string(kMaxSteps) + " drawn");
    n = kMaxSteps;
  }
  // The step is widened before it is negated, and the later products with n stay in 64 bits.
  const int64_t sideways = kind == Stairs::A || kind == Stairs::D ? s : -int64_t{s};
  // Both run and rem come after the cap on n, so a capped staircase still reaches the full height:
  // its last vertical edge is just longer. Uncapped and with h > 0, rem lies between 1 and s.
  const int64_t run = int64_t{n} * s;
  const int64_t rem = int64_t{h} - run;
  const int64_t across1 = AcrossAfterSteps(kind, w, run);
  // This edge undoes all sideways movement so far and so closes the outline. For A with width 100,
  // step 20 and two steps, across1 is 100 and across2 is -(100 + 40) = -140.
  const int64_t across2 = -(across1 + sideways * n);

  swf::Bytes records;
  swf::BitWriterState state;
  // c is the horizontal position of the top of the stairs relative to x. It may be negative, which
  // puts the first steps outside the object.
  const int64_t startX = int64_t{x} + c;
  swf::WriteStyleChange(records, swf::kHeadFill0Move, startX * 20, int64_t{y} * 20, 1, 1, 0, 0,
                        &state);
  std::string items = "pnt,";
  int64_t px = startX;
  int64_t py = y;
  const auto point = [&items](int64_t ax, int64_t ay) {
    items += swf::Format("%lld,%lld,", static_cast<long long>(ax), static_cast<long long>(ay));
  };
  point(px, py);
  // Each step goes down first and then sideways, by the same s, so the stairs follow a 45 degree
  // line.
  for (uint32_t i = 0; i < n; ++i) {
    Edge(records, true, s, &state);
    py += s;
    point(px, py);
    Edge(records, false, sideways, &state);
    px += sideways;
    point(px, py);
  }
  // The vertical edges sum to n * s + rem - h = 0, and across1 and across2 cancel the steps. These
  // four must stay in this order, as each starts where the last one ended.
  Edge(records, true, rem, &state);
  Edge(records, false, across1, &state);
  Edge(records, true, -int64_t{h}, &state);
  Edge(records, false, across2, &state);
  EndClipRecords(records, &state);
  // The text leaves the records here: px still stands at the foot of the stairs, and the remaining
  // corners use the shown size. For A with start 10, step 20 and a 100 by 60 slide, the steps end
  // at 50,40, then come 50,60, 150,60, 150,0 and again 10,0.
  py = int64_t{y} + shownHeight;
  point(px, py);
  px += AcrossAfterSteps(kind, shownWidth, run);
  point(px, py);
  point(px, y);
  // The closing point is printed apart from the others because it takes no trailing comma.
  items += swf::Format("%lld,%d", static_cast<long long>(startX), y);
  return WriteClipMask(pair, id, bounds, records, items);
}

}  // namespace

// Gives the largest n with n * step below the height, so that some height is left for the edge
// after the steps. A height of 0 or less has no steps.
uint32_t StaircaseSteps(int32_t height, int32_t step) {
  if (height <= 0) return 0;
  if (step < 1) step = 1;
  const uint32_t h = static_cast<uint32_t>(height);
  const uint32_t s = static_cast<uint32_t>(step);
  // A height of 105 with step 20 gives 5 steps and leaves 5; a height of 100 gives 4 and leaves
  // 20. The subtraction cannot wrap, since a positive multiple of s makes h / s at least 1.
  return h % s != 0 ? h / s : h / s - 1;
}

// The slide form: the plus is centred in the slide, and the slide size serves as bounds too.
int32_t WriteClipSlidePlus(swf::MovieFilePair& pair, int32_t halfWidth, int32_t halfHeight,
                           int32_t width, int32_t height, int32_t id) {
  return Plus(pair, 0, 0, halfWidth, halfHeight, width, height, width, height, id);
}

int32_t WriteClipPlus(swf::MovieFilePair& pair, int32_t x, int32_t y, int32_t halfWidth,
                      int32_t halfHeight, int32_t w, int32_t h, int32_t boundsWidth,
                      int32_t boundsHeight, int32_t id) {
  return Plus(pair, x, y, halfWidth, halfHeight, w, h, boundsWidth, boundsHeight, id);
}

// The area is what the plus leaves free, drawn as four corner rectangles instead of one outline.
// The half sizes mean the same as in WriteClipPlus.
int32_t WriteClipPlusHole(swf::MovieFilePair& pair, int32_t x, int32_t y, int32_t halfWidth,
                          int32_t halfHeight, int32_t w, int32_t h, int32_t boundsWidth,
                          int32_t boundsHeight, int32_t id) {
  // With x = 10, y = 20, w = 100, h = 60, halfWidth = 10 and halfHeight = 5, left is 50, right 70,
  // top 45 and bottom 55. The first corner is then 10,20 to 50,45 and the last 70,55 to 110,80.
  const int32_t left = x + Half(w) - halfWidth;
  const int32_t right = x + Half(w) + halfWidth;
  const int32_t top = y + Half(h) - halfHeight;
  const int32_t bottom = y + Half(h) + halfHeight;
  const ClipRectItem corners[4] = {{x, y, left, top},
                                   {right, y, x + w, top},
                                   {x, bottom, left, y + h},
                                   {right, bottom, x + w, y + h}};
  swf::Bytes records;
  swf::BitWriterState state;
  std::string items;
  for (const ClipRectItem& r : corners) {
    // The record writer takes both x values before both y values, while the text item takes corner
    // by corner. Mixing up the two orders would still compile.
    swf::WriteRectEdges(records, r.x1, r.x2, r.y1, r.y2, &state);
    items += ClipSquareItem(r.x1, r.y1, r.x2, r.y2) + ";";
  }
  EndClipRecords(records, &state);
  return WriteClipMask(pair, id, ClipBounds(boundsWidth, boundsHeight), records, items);
}

// Fills the part above and to the right of stairs that descend to the right. A smaller start
// uncovers more.
int32_t WriteClipSlideStripsLeftDown(swf::MovieFilePair& pair, int32_t start, int32_t step,
                                     int32_t width, int32_t height, int32_t id) {
  return Staircase(pair, Stairs::A, start, step, 0, 0, width, height, width, height,
                   ClipBounds(width, height), id);
}

// Fills the part below and to the right of stairs that descend to the left. A smaller start
// uncovers more.
int32_t WriteClipSlideStripsLeftUp(swf::MovieFilePair& pair, int32_t start, int32_t step,
                                   int32_t width, int32_t height, int32_t id) {
  return Staircase(pair, Stairs::B, start, step, 0, 0, width, height, width, height,
                   ClipBounds(width, height), id);
}

// Fills the part above and to the left of stairs that descend to the left. A larger start uncovers
// more.
int32_t WriteClipSlideStripsRightDown(swf::MovieFilePair& pair, int32_t start, int32_t step,
                                      int32_t width, int32_t height, int32_t id) {
  return Staircase(pair, Stairs::C, start, step, 0, 0, width, height, width, height,
                   ClipBounds(width, height), id);
}

// Fills the part below and to the left of stairs that descend to the right. A larger start
// uncovers more.
int32_t WriteClipSlideStripsRightUp(swf::MovieFilePair& pair, int32_t start, int32_t step,
                                    int32_t width, int32_t height, int32_t id) {
  return Staircase(pair, Stairs::D, start, step, 0, 0, width, height, width, height,
                   ClipBounds(width, height), id);
}

// In this and the three object forms below, start counts from x, the records use w and h, and the
// text line closes with the bounds size.
int32_t WriteClipStripsDownLeft(swf::MovieFilePair& pair, int32_t start, int32_t step, int32_t x,
                                int32_t y, int32_t w, int32_t h, int32_t boundsWidth,
                                int32_t boundsHeight, int32_t id) {
  return Staircase(pair, Stairs::A, start, step, x, y, w, h, boundsWidth, boundsHeight,
                   ClipBounds(boundsWidth, boundsHeight), id);
}

int32_t WriteClipStripsUpLeft(swf::MovieFilePair& pair, int32_t start, int32_t step, int32_t x,
                              int32_t y, int32_t w, int32_t h, int32_t boundsWidth,
                              int32_t boundsHeight, int32_t id) {
  return Staircase(pair, Stairs::B, start, step, x, y, w, h, boundsWidth, boundsHeight,
                   ClipBounds(boundsWidth, boundsHeight), id);
}

int32_t WriteClipStripsDownRight(swf::MovieFilePair& pair, int32_t start, int32_t step, int32_t x,
                                 int32_t y, int32_t w, int32_t h, int32_t boundsWidth,
                                 int32_t boundsHeight, int32_t id) {
  return Staircase(pair, Stairs::C, start, step, x, y, w, h, boundsWidth, boundsHeight,
                   ClipBounds(boundsWidth, boundsHeight), id);
}

int32_t WriteClipStripsUpRight(swf::MovieFilePair& pair, int32_t start, int32_t step, int32_t x,
                               int32_t y, int32_t w, int32_t h, int32_t boundsWidth,
                               int32_t boundsHeight, int32_t id) {
  return Staircase(pair, Stairs::D, start, step, x, y, w, h, boundsWidth, boundsHeight,
                   ClipBounds(boundsWidth, boundsHeight), id);
}

}  // namespace transitions
