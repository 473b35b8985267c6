// Polygon and rectangle-list masks: geometry from caller-filled arrays, read only within the
// spans given.
#include <string>

#include "engine/core/log.h"
#include "engine/swf/records.h"
#include "engine/swf/shaperecords.h"
#include "engine/transitions/clipmask.h"

namespace transitions {
namespace {

// Both coordinates must match, so a vertex may share one of them with kPolygonEnd but not both.
bool IsSeparator(const ClipPoint& p) { return p.x == kPolygonEnd.x && p.y == kPolygonEnd.y; }

// Widened before the multiplication, because an int32_t product would overflow above 107374182
// pixels.
int64_t Twips(int32_t v) { return int64_t{v} * 20; }

// Moves to the first vertex and sets the fill. Each polygon needs its own start, or its first edge
// would run on from the previous one.
void StartPolygon(swf::Bytes& out, const ClipPoint& p, swf::BitWriterState* state) {
  swf::WriteStyleChange(out, swf::kHeadFill1Move, Twips(p.x), Twips(p.y), 1, 1, 0, 0, state);
}

void AppendEdge(swf::Bytes& out, const ClipPoint& from, const ClipPoint& to,
                swf::BitWriterState* state) {
  swf::WriteGeneralEdge(out, Twips(from.x), Twips(from.y), Twips(to.x), Twips(to.y), state);
}

}  // namespace

// Treats the whole span as one polygon and does not look for separators. The text line lists each
// point once, without repeating the first, unlike WriteClipPolygons.
int32_t WriteClipPolygon(swf::MovieFilePair& pair, std::span<const ClipPoint> points,
                         int32_t boundsWidth, int32_t boundsHeight, int32_t id) {
  swf::Bytes records;
  swf::BitWriterState state;
  // front() on an empty span is undefined, so an empty polygon starts at a default point and gets
  // no edges.
  StartPolygon(records, points.empty() ? ClipPoint{} : points.front(), &state);
  for (size_t i = 0; i < points.size(); ++i) {
    // The modulo leads the last point back to the first: three points give the edges 0-1, 1-2 and
    // 2-0.
    AppendEdge(records, points[i], points[(i + 1) % points.size()], &state);
  }
  EndClipRecords(records, &state);
  std::string items = "pnt,";
  for (size_t i = 0; i < points.size(); ++i) {
    if (i != 0) items += ",";
    items += swf::Format("%d,%d", points[i].x, points[i].y);
  }
  return WriteClipMask(pair, id, ClipBounds(boundsWidth, boundsHeight), records, items);
}

// Splits the span at the separators in one pass. Points a, b, c, separator, d, e, f give two
// closed outlines and the text "pnt,a,b,c,a;pnt,d,e,f,d", each letter standing for an x,y pair.
int32_t WriteClipPolygons(swf::MovieFilePair& pair, std::span<const ClipPoint> points,
                          int32_t polygons, int32_t boundsWidth, int32_t boundsHeight, int32_t id) {
  swf::Bytes records;
  swf::BitWriterState state;
  std::string items;
  int32_t counted = 0;
  bool open = false;
  ClipPoint first;
  for (size_t i = 0; i < points.size(); ++i) {
    const ClipPoint& p = points[i];
    if (IsSeparator(p)) {
      // Only an open polygon gets its closing point, so leading or repeated separators add nothing
      // and are not counted.
      if (open) items += swf::Format(",%d,%d", first.x, first.y);
      open = false;
      continue;
    }
    if (!open) {
      StartPolygon(records, p, &state);
      if (counted++ != 0) items += ";";
      items += "pnt";
      first = p;
      open = true;
    }
    items += swf::Format(",%d,%d", p.x, p.y);
    // The end of the span is tested first, so points[i + 1] is read only when it exists. The edge
    // back to the first vertex is written here with the last vertex, not when the separator is
    // reached.
    const bool closes = i + 1 == points.size() || IsSeparator(points[i + 1]);
    AppendEdge(records, p, closes ? first : points[i + 1], &state);
  }
  // A last polygon without its separator is closed as if it had one.
  if (open) items += swf::Format(",%d,%d", first.x, first.y);
  EndClipRecords(records, &state);
  // The caller's count serves only as a check. A mismatch is logged and the mask holds the
  // polygons actually found.
  if (counted != polygons) {
    driver::LogError("clip mask " + std::to_string(id) + " was given " + std::to_string(polygons) +
                     " polygons but holds " + std::to_string(counted));
  }
  return WriteClipMask(pair, id, ClipBounds(boundsWidth, boundsHeight), records, items);
}

// An empty list is allowed and gives a mask with no rectangles; the random transitions use that
// when no piece is shown yet. Each text item ends in a semicolon, the last one too.
int32_t WriteClipRectList(swf::MovieFilePair& pair, std::span<const ClipRectItem> rects,
                          int32_t boundsWidth, int32_t boundsHeight, int32_t id) {
  swf::Bytes records;
  swf::BitWriterState state;
  std::string items;
  for (const ClipRectItem& r : rects) {
    AppendClipRect(records, r.x1, r.x2, r.y1, r.y2, &state);
    items += ClipSquareItem(r.x1, r.y1, r.x2, r.y2) + ";";
  }
  EndClipRecords(records, &state);
  return WriteClipMask(pair, id, ClipBounds(boundsWidth, boundsHeight), records, items);
}

}  // namespace transitions
