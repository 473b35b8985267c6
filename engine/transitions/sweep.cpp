#include "engine/transitions/sweep.h"

#include <algorithm>

#include "engine/transitions/edgepoint.h"

namespace transitions {
namespace {

struct Box {
  int32_t x0, y0, w, h;
};

void Finish(std::vector<ClipPoint>& points, uint16_t polygons, uint16_t* pointCount,
            uint16_t* polygonCount) {
  if (pointCount != nullptr) *pointCount = static_cast<uint16_t>(points.size());
  if (polygonCount != nullptr) *polygonCount = polygons;
}

// The whole box as one polygon.
uint16_t FullBox(std::vector<ClipPoint>& points, const Box& b) {
  points.push_back({b.x0, b.y0});
  points.push_back({b.x0 + b.w, b.y0});
  points.push_back({b.x0 + b.w, b.y0 + b.h});
  points.push_back({b.x0, b.y0 + b.h});
  points.push_back(kPolygonEnd);
  return 1;
}

ClipPoint Edge(const Box& b, double angle, uint8_t* code) {
  int16_t x = 0, y = 0;
  *code = GetRayRectEdgePoint(angle, b.w, b.h, &x, &y);
  return {b.x0 + x, b.y0 + y};
}

// Half-edge codes grouped between the corners: top right half, right, bottom, left, top left.
int32_t Group(uint8_t code) { return code == 0 ? 0 : code <= 2 ? 1 : code <= 4 ? 2 : code <= 6 ? 3 : 4; }

ClipPoint Corner(const Box& b, int32_t boundary) {
  switch (boundary) {
    case 0:
      return {b.x0 + b.w, b.y0};
    case 1:
      return {b.x0 + b.w, b.y0 + b.h};
    case 2:
      return {b.x0, b.y0 + b.h};
    default:
      return {b.x0, b.y0};
  }
}

uint16_t Sweep(std::vector<ClipPoint>& points, int32_t spokes, int32_t i, int32_t n, const Box& b) {
  points.clear();
  if (n <= 1 || i >= n - 1) return FullBox(points, b);
  i = std::max(i, 0);
  const ClipPoint c{b.x0 + b.w / 2, b.y0 + b.h / 2};
  if (spokes == 1) {
    const double swept = kTwoPi / (n - 1) * i;
    uint8_t s = 0;
    const ClipPoint e = Edge(b, kHalfPi - swept, &s);
    points.push_back(c);
    points.push_back({b.x0 + b.w / 2, b.y0});
    if (s >= 1) points.push_back(Corner(b, 0));
    if (s >= 3) points.push_back(Corner(b, 1));
    if (s >= 5) points.push_back(Corner(b, 2));
    if (s >= 7) points.push_back(Corner(b, 3));
    points.push_back(e);
    points.push_back(kPolygonEnd);
    return 1;
  }
  const double swept = (kTwoPi / (n - 1)) * i / spokes;
  const double pitch = spokes == 2 ? kPi : kTwoPi / spokes;
  uint16_t polygons = 0;
  for (int32_t k = 0; k < spokes; ++k) {
    const double startAngle = kHalfPi - k * pitch;
    uint8_t sb = 0, se = 0;
    const ClipPoint from = Edge(b, startAngle, &sb);
    const ClipPoint to = Edge(b, startAngle - swept, &se);
    if (Group(se) < Group(sb)) continue;
    points.push_back(c);
    points.push_back(from);
    for (int32_t g = Group(sb); g < Group(se); ++g) points.push_back(Corner(b, g));
    points.push_back(to);
    points.push_back(kPolygonEnd);
    ++polygons;
  }
  return polygons;
}

void Entrance(int32_t spokes, std::vector<ClipPoint>& points, int32_t i, int32_t n, Box b,
              uint16_t* pointCount, uint16_t* polygonCount) {
  const uint16_t polygons = Sweep(points, spokes, i, n, b);
  Finish(points, polygons, pointCount, polygonCount);
}

void Exit(int32_t spokes, std::vector<ClipPoint>& points, int32_t i, int32_t n, Box b,
          uint16_t* pointCount, uint16_t* polygonCount) {
  const uint16_t polygons = Sweep(points, spokes, n <= 1 ? i : n - 1 - i, n, b);
  for (ClipPoint& p : points) {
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
