/*
 * Turns a step of a wheel animation into clip polygons for the swept, or still unswept, part of a
 * box. The macro's members call Entrance or Exit, which have Sweep refill the list and Finish
 * report the counts. Sweep joins RayEdge points into sectors through AppendSector, or gives the
 * whole box at the last step.
 */
#include "engine/transitions/sweep.h"

#include <algorithm>

#include "engine/transitions/edgepoint.h"

namespace transitions {

// The edge point is relative to the box, so its origin is added. Codes 3 and 4 both give group 2.
SectorEdge RayEdge(const SectorBox& box, double angle) {
  int16_t x = 0, y = 0;
  const uint8_t code = GetRayRectEdgePoint(angle, box.w, box.h, &x, &y);
  // Half-edge codes grouped between the corners.
  return {{box.x0 + x, box.y0 + y}, (code + 1) / 2};
}

void AppendSector(std::vector<ClipPoint>& points, ClipPoint centre, const SectorBox& box,
                  const SectorEdge& from, const SectorEdge& to) {
  // The corner that ends side group g - 1, clockwise from the top right.
  const ClipPoint corners[5] = {{},
                                {box.x0 + box.w, box.y0},
                                {box.x0 + box.w, box.y0 + box.h},
                                {box.x0, box.y0 + box.h},
                                {box.x0, box.y0}};
  points.push_back(centre);
  points.push_back(from.point);
  // From group 0 to group 2 this adds the top right and bottom right corners; equal groups add
  // none.
  for (int32_t g = from.group + 1; g <= to.group && g <= 4; ++g) points.push_back(corners[g]);
  points.push_back(to.point);
}

namespace {

void Finish(std::vector<ClipPoint>& points, uint16_t polygons, uint16_t* pointCount,
            uint16_t* polygonCount) {
  if (pointCount != nullptr) *pointCount = static_cast<uint16_t>(points.size());
  if (polygonCount != nullptr) *polygonCount = polygons;
}

// The whole box as one polygon.
uint16_t FullBox(std::vector<ClipPoint>& points, const SectorBox& b) {
  points.push_back({b.x0, b.y0});
  points.push_back({b.x0 + b.w, b.y0});
  points.push_back({b.x0 + b.w, b.y0 + b.h});
  points.push_back({b.x0, b.y0 + b.h});
  points.push_back(kPolygonEnd);
  return 1;
}

uint16_t Sweep(std::vector<ClipPoint>& points, int32_t spokes, int32_t i, int32_t n,
               const SectorBox& b) {
  points.clear();
  // Has to precede the divisions by n - 1, which is zero for n = 1.
  if (n <= 1 || i >= n - 1) return FullBox(points, b);
  i = std::max(i, 0);
  const ClipPoint c{b.x0 + b.w / 2, b.y0 + b.h / 2};
  if (spokes == 1) {
    // 12 o'clock borders groups 0 and 4, so the start is fixed as 0 and corners count up from
    // there.
    const SectorEdge top{{b.x0 + b.w / 2, b.y0}, 0};
    AppendSector(points, c, b, top, RayEdge(b, kHalfPi - kTwoPi / (n - 1) * i));
    points.push_back(kPolygonEnd);
    return 1;
  }
  // With n = 5, i = 2 and 4 spokes, each spoke has swept 90 * 2 / 4 = 45 degrees.
  const double swept = (kTwoPi / (n - 1)) * i / spokes;
  const double pitch = spokes == 2 ? kPi : kTwoPi / spokes;
  uint16_t polygons = 0;
  for (int32_t k = 0; k < spokes; ++k) {
    const double startAngle = kHalfPi - k * pitch;
    const SectorEdge from = RayEdge(b, startAngle), to = RayEdge(b, startAngle - swept);
    // A sector ending in a lower group than it starts is left out, so the returned count can be
    // below spokes.
    if (to.group < from.group) continue;
    AppendSector(points, c, b, from, to);
    points.push_back(kPolygonEnd);
    ++polygons;
  }
  return polygons;
}

void Entrance(int32_t spokes, std::vector<ClipPoint>& points, int32_t i, int32_t n, SectorBox b,
              uint16_t* pointCount, uint16_t* polygonCount) {
  const uint16_t polygons = Sweep(points, spokes, i, n, b);
  Finish(points, polygons, pointCount, polygonCount);
}

void Exit(int32_t spokes, std::vector<ClipPoint>& points, int32_t i, int32_t n, SectorBox b,
          uint16_t* pointCount, uint16_t* polygonCount) {
  // With n = 5, step 1 becomes sweep step 3 and step 0 the whole box; steps past the end go
  // negative and Sweep raises them to 0.
  const uint16_t polygons = Sweep(points, spokes, n <= 1 ? i : n - 1 - i, n, b);
  for (ClipPoint& p : points) {
    // Separators must keep their exact value, so they are not mirrored. With x0 = 10 and w = 100,
    // x = 110 becomes 10.
    if (p.x != kPolygonEnd.x || p.y != kPolygonEnd.y) p.x = 2 * b.x0 + b.w - p.x;
  }
  Finish(points, polygons, pointCount, polygonCount);
}

}  // namespace

#define QOV_SWEEP_MEMBER(name, form, spokes)                                                  \
  void name(std::vector<ClipPoint>& points, int32_t i, int32_t n, int32_t x0, int32_t y0,    \
            int32_t w, int32_t h, uint16_t* pointCount, uint16_t* polygonCount) {            \
    form(spokes, points, i, n, {x0, y0, w, h}, pointCount, polygonCount);                    \
  }
QOV_SWEEP_MEMBER(GetWheelSweepPolygon, Entrance, 1)
QOV_SWEEP_MEMBER(GetWheelSweepPolygons2, Entrance, 2)
QOV_SWEEP_MEMBER(GetWheelSweepPolygons3, Entrance, 3)
QOV_SWEEP_MEMBER(GetWheelSweepPolygons4, Entrance, 4)
QOV_SWEEP_MEMBER(GetWheelSweepPolygons8, Entrance, 8)
QOV_SWEEP_MEMBER(GetWheelUnsweptPolygon, Exit, 1)
QOV_SWEEP_MEMBER(GetWheelUnsweptPolygons2, Exit, 2)
QOV_SWEEP_MEMBER(GetWheelUnsweptPolygons3, Exit, 3)
QOV_SWEEP_MEMBER(GetWheelUnsweptPolygons4, Exit, 4)
QOV_SWEEP_MEMBER(GetWheelUnsweptPolygons8, Exit, 8)
#undef QOV_SWEEP_MEMBER

}  // namespace transitions
