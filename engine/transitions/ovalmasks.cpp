// Oval and diamond masks: shapes inscribed in a box, and the box with such a hole.
#include <cmath>
#include <string>

#include "engine/swf/records.h"
#include "engine/swf/shaperecords.h"
#include "engine/transitions/clipmask.h"

namespace transitions {
namespace {

// Width of the two signed coordinates in the oval's move. 17 bits hold -65536..65535 twips, so the
// start point must stay within about 3276 pixels of the origin.
constexpr int32_t kFieldBits = 17;

// A position in twips, twentieths of a pixel, the unit of SWF shape coordinates.
struct TwipPoint {
  int64_t x, y;
};

// Scales before truncating, so fractions of a pixel survive: 12.37 becomes 247 twips, not 240.
TwipPoint ToTwips(double x, double y) {
  return {swf::TruncateToInt64(x * 20.0), swf::TruncateToInt64(y * 20.0)};
}

// The oval's anchors and controls: eight quadratic curves from the left midpoint, clockwise on
// screen. A box of size zero has r = 0 and takes p = q = 0.
struct OvalPath {
  // The last anchor is computed from the same expression as start, which is what closes the
  // outline.
  TwipPoint start;
  TwipPoint controls[8];
  TwipPoint anchors[8];
};

// The anchor between two side midpoints lies p and q from the centre, exactly on the ellipse,
// where its tangent runs at 45 degrees. For a 60 x 80 box at 0, 0: a = 30, b = 40, r = 50, p = 18,
// q = 32, so the first curve goes from (0, 40) by control (0, 20) to (12, 8), and the next by (20,
// 0) to (30, 0). Both controls lie on that tangent, so the curves join without a corner.
OvalPath MakeOvalPath(int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
  // Unsigned subtraction cannot overflow: -10 and 50 give 60. It does need x1 <= x2, as a reversed
  // pair would wrap to a huge size. Halving as a double keeps the half pixel of odd sizes.
  const double a = static_cast<double>(static_cast<uint32_t>(x2) - static_cast<uint32_t>(x1)) / 2;
  const double b = static_cast<double>(static_cast<uint32_t>(y2) - static_cast<uint32_t>(y1)) / 2;
  const double r = std::sqrt(a * a + b * b);
  const double p = r > 0 ? a * a / r : 0.0;
  const double q = r > 0 ? b * b / r : 0.0;
  const double x = x1;
  const double y = y1;
  // Each row is control x, control y, anchor x, anchor y.
  const double steps[8][4] = {
      {x, y + a + b - r, x + a - p, y + b - q},
      {x + a + b - r, y, x + a, y},
      {x + a - b + r, y, x + a + p, y + b - q},
      {x + 2 * a, y + a + b - r, x + 2 * a, y + b},
      {x + 2 * a, y - a + b + r, x + a + p, y + b + q},
      {x + a - b + r, y + 2 * b, x + a, y + 2 * b},
      {x + a + b - r, y + 2 * b, x + a - p, y + b + q},
      {x, y - a + b + r, x, y + b},
  };
  OvalPath path{};
  path.start = ToTwips(x, y + b);
  for (int32_t i = 0; i < 8; ++i) {
    path.controls[i] = ToTwips(steps[i][0], steps[i][1]);
    path.anchors[i] = ToTwips(steps[i][2], steps[i][3]);
  }
  return path;
}

// Every delta is taken between truncated absolute positions, so the path closes exactly.
void AppendOvalCurves(swf::Bytes& out, const OvalPath& path, swf::BitWriterState* state) {
  TwipPoint at = path.start;
  for (int32_t i = 0; i < 8; ++i) {
    const TwipPoint& c = path.controls[i];
    const TwipPoint& a = path.anchors[i];
    swf::WriteCurvedEdge(out, at.x, at.y, c.x, c.y, a.x, a.y, state);
    // Edges are stored relative to the pen, so the next curve has to start from this anchor.
    at = a;
  }
}

// Style change 5 (fill style 1) or 7 (fill style 0 = 1 and fill style 1 = 0: the area outside
// the oval and inside the box around it is filled).
void AppendOvalStart(swf::Bytes& out, uint32_t head, const TwipPoint& start,
                     swf::BitWriterState* state) {
  swf::WriteBits(out, 6, head, state);
  swf::WriteBits(out, 5, kFieldBits, state);
  swf::WriteBits(out, kFieldBits, swf::SignedField(start.x, kFieldBits, "oval move x (twips)"),
                 state);
  swf::WriteBits(out, kFieldBits, swf::SignedField(start.y, kFieldBits, "oval move y (twips)"),
                 state);
  // SWF puts fill style 0 before fill style 1, so this one bit sets fill style 1 after head 5 but
  // fill style 0 after head 7, where the next bit then clears fill style 1.
  swf::WriteBits(out, 1, 1, state);
  if (head == 7) swf::WriteBits(out, 1, 0, state);
}

// With outer set, its rectangle is written first and the oval is then cut from it by the change of
// fill side; with null the oval itself is filled. The path is clockwise, so fill style 1, on the
// right of an edge, is the inside.
int32_t WriteOval(swf::MovieFilePair& pair, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                  const ClipRectItem* outer, int32_t id) {
  swf::Bytes bounds;
  swf::WriteRectBounds(bounds, x1, x2, y1, y2);
  swf::Bytes records;
  swf::BitWriterState state;
  if (outer != nullptr) {
    swf::WriteRectEdges(records, outer->x1, outer->x2, outer->y1, outer->y2, &state);
  }
  const OvalPath path = MakeOvalPath(x1, x2, y1, y2);
  AppendOvalStart(records, outer != nullptr ? 7 : 5, path.start, &state);
  AppendOvalCurves(records, path, &state);
  EndClipRecords(records, &state);
  const std::string items = outer != nullptr ? ClipOvalHoleItem(x1, y1, x2, y2, outer->x1,
                                                                outer->y1, outer->x2, outer->y2)
                                             : ClipOvalItem(x1, y1, x2, y2);
  return WriteClipMask(pair, id, bounds, records, items);
}

}  // namespace

int32_t WriteClipOval(swf::MovieFilePair& pair, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                      int32_t, int32_t, int32_t id) {
  // The bounds come from the oval's own box, not from the two unnamed sizes.
  return WriteOval(pair, x1, x2, y1, y2, nullptr, id);
}

int32_t WriteClipOvalHole(swf::MovieFilePair& pair, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                          int32_t outerX1, int32_t outerX2, int32_t outerY1, int32_t outerY2,
                          int32_t, int32_t, int32_t id) {
  // ClipRectItem is ordered x1, y1, x2, y2, so the arguments change places here.
  const ClipRectItem outer{outerX1, outerY1, outerX2, outerY2};
  return WriteOval(pair, x1, x2, y1, y2, &outer, id);
}

int32_t WriteClipDiamond(swf::MovieFilePair& pair, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                         int32_t boundsWidth, int32_t boundsHeight, int32_t id) {
  // Truncated to whole pixels: a box from 0 to 61 has its tip at 30.
  const int32_t mx = (x1 + x2) / 2;
  const int32_t my = (y1 + y2) / 2;
  swf::Bytes bounds;
  swf::WriteRect(bounds, boundsWidth, boundsHeight);
  swf::Bytes records;
  swf::BitWriterState state;
  // Clockwise on screen, which puts fill style 1 on the inside; the first point is repeated so
  // that the fourth edge closes the shape.
  const ClipPoint path[5] = {{mx, y1}, {x2, my}, {mx, y2}, {x1, my}, {mx, y1}};
  // Widened before the multiplication, so that the scaling to twips cannot overflow 32 bits.
  swf::WriteStyleChange(records, swf::kHeadFill1Move, int64_t{mx} * 20, int64_t{y1} * 20, 1, 1, 0,
                        0, &state);
  for (int32_t i = 0; i < 4; ++i) {
    swf::WriteGeneralEdge(records, int64_t{path[i].x} * 20, int64_t{path[i].y} * 20,
                          int64_t{path[i + 1].x} * 20, int64_t{path[i + 1].y} * 20, &state);
  }
  EndClipRecords(records, &state);
  const std::string items =
      swf::Format("pnt,%d,%d,%d,%d,%d,%d,%d,%d", mx, y1, x1, my, mx, y2, x2, my);
  return WriteClipMask(pair, id, bounds, records, items);
}

// Builds the area around the diamond from pieces that do not overlap: four bands between the outer
// and inner boxes, then the four inner corners the diamond leaves free. The inner box must lie
// within the outer one. If it shrinks to a point, the triangles vanish and the bands cover the
// whole outer box.
int32_t WriteClipDiamondHole(swf::MovieFilePair& pair, int32_t x1, int32_t x2, int32_t y1,
                             int32_t y2, int32_t outerX1, int32_t outerX2, int32_t outerY1,
                             int32_t outerY2, int32_t boundsWidth, int32_t boundsHeight,
                             int32_t id) {
  const int32_t mx = (x1 + x2) / 2;
  const int32_t my = (y1 + y2) / 2;
  swf::Bytes bounds;
  swf::WriteRect(bounds, boundsWidth, boundsHeight);
  swf::Bytes records;
  swf::BitWriterState state;
  // The side bands span only y1..y2, as the top and bottom ones already take the full width. With
  // outer 0..100 x 0..80 and inner 20..80 x 10..70, the left band is 0..20 x 10..70.
  const ClipRectItem bands[4] = {{outerX1, outerY1, outerX2, y1},
                                 {outerX1, y2, outerX2, outerY2},
                                 {outerX1, y1, x1, y2},
                                 {x2, y1, outerX2, y2}};
  // Each triangle starts at a corner of the inner box and runs clockwise, so the inside is on the
  // same side in all four. In the example above the first is (20, 10), (50, 10), (20, 40).
  const ClipPoint corners[4][3] = {{{x1, y1}, {mx, y1}, {x1, my}},
                                   {{x2, y1}, {x2, my}, {mx, y1}},
                                   {{x2, y2}, {mx, y2}, {x2, my}},
                                   {{x1, y2}, {x1, my}, {mx, y2}}};
  std::string items;
  for (const ClipRectItem& r : bands) {
    swf::WriteRectEdges(records, r.x1, r.x2, r.y1, r.y2, &state);
    items += ClipSquareItem(r.x1, r.y1, r.x2, r.y2) + ";";
  }
  for (const auto& t : corners) {
    swf::WriteTriangleEdges(records, t[0].x, t[0].y, t[1].x, t[1].y, t[2].x, t[2].y, &state);
    // The item has four points, so the triangle's first one is repeated as the fourth.
    items += swf::Format("pnt,%d,%d,%d,%d,%d,%d,%d,%d;", t[0].x, t[0].y, t[1].x, t[1].y, t[2].x,
                         t[2].y, t[0].x, t[0].y);
  }
  EndClipRecords(records, &state);
  return WriteClipMask(pair, id, bounds, records, items);
}

}  // namespace transitions
