// Sweep polygons: the part of a box that one or more spokes, turning clockwise from their start
// angles, have swept (or not yet swept) at a step, built of sectors. Used by the wheel reveal of
// slide objects, the loading screen's wheel and the wheel and wedge transitions.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/transitions/clipmask.h"

namespace transitions {

// A box and where a ray from its centre leaves it, with the side group of that point: 0 the top
// right half, 1 the right side, 2 the bottom, 3 the left side, 4 the top left half.
struct SectorBox {
  int32_t x0 = 0, y0 = 0, w = 0, h = 0;
};
struct SectorEdge {
  ClipPoint point;
  int32_t group = 0;
};
SectorEdge RayEdge(const SectorBox& box, double angle);
// The sector of the box between two edge points, clockwise from `from` to `to`: the centre,
// `from`, the corners passed on the way and `to` (no polygon end).
void AppendSector(std::vector<ClipPoint>& points, ClipPoint centre, const SectorBox& box,
                  const SectorEdge& from, const SectorEdge& to);

// Every member fills `points` (polygons each ended by kPolygonEnd) for step i of n on the box at
// (x0, y0) of w x h, and gives the point count (separators included) and the polygon count.
// The family is total: n <= 1 or i >= n - 1 is the full sweep, the whole box; i < 0 counts as 0.
// Entrance forms: what S spokes (starting at 12 o'clock and every 360/S degrees) have swept.
void GetWheelSweepPolygon(std::vector<ClipPoint>& points, int32_t i, int32_t n, int32_t x0,
                          int32_t y0, int32_t w, int32_t h, uint16_t* pointCount,
                          uint16_t* polygonCount);
void GetWheelSweepPolygons2(std::vector<ClipPoint>& points, int32_t i, int32_t n, int32_t x0,
                            int32_t y0, int32_t w, int32_t h, uint16_t* pointCount,
                            uint16_t* polygonCount);
void GetWheelSweepPolygons3(std::vector<ClipPoint>& points, int32_t i, int32_t n, int32_t x0,
                            int32_t y0, int32_t w, int32_t h, uint16_t* pointCount,
                            uint16_t* polygonCount);
void GetWheelSweepPolygons4(std::vector<ClipPoint>& points, int32_t i, int32_t n, int32_t x0,
                            int32_t y0, int32_t w, int32_t h, uint16_t* pointCount,
                            uint16_t* polygonCount);
void GetWheelSweepPolygons8(std::vector<ClipPoint>& points, int32_t i, int32_t n, int32_t x0,
                            int32_t y0, int32_t w, int32_t h, uint16_t* pointCount,
                            uint16_t* polygonCount);
// Exit forms: the entrance form of step n - 1 - i mirrored about the box's vertical centre line,
// the part not yet swept.
void GetWheelUnsweptPolygon(std::vector<ClipPoint>& points, int32_t i, int32_t n, int32_t x0,
                            int32_t y0, int32_t w, int32_t h, uint16_t* pointCount,
                            uint16_t* polygonCount);
void GetWheelUnsweptPolygons2(std::vector<ClipPoint>& points, int32_t i, int32_t n, int32_t x0,
                              int32_t y0, int32_t w, int32_t h, uint16_t* pointCount,
                              uint16_t* polygonCount);
void GetWheelUnsweptPolygons3(std::vector<ClipPoint>& points, int32_t i, int32_t n, int32_t x0,
                              int32_t y0, int32_t w, int32_t h, uint16_t* pointCount,
                              uint16_t* polygonCount);
void GetWheelUnsweptPolygons4(std::vector<ClipPoint>& points, int32_t i, int32_t n, int32_t x0,
                              int32_t y0, int32_t w, int32_t h, uint16_t* pointCount,
                              uint16_t* polygonCount);
void GetWheelUnsweptPolygons8(std::vector<ClipPoint>& points, int32_t i, int32_t n, int32_t x0,
                              int32_t y0, int32_t w, int32_t h, uint16_t* pointCount,
                              uint16_t* polygonCount);

}  // namespace transitions
