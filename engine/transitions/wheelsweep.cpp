/*
 * Writes the one-hand sweep into a buffer the caller owns, checking its size once up front so that
 * the later writes need no bounds checks, then closing the outline through either all four corners
 * or just those the hand has passed.
 */
#include "engine/transitions/wheelsweep.h"

#include "engine/core/log.h"
#include "engine/transitions/edgepoint.h"

namespace transitions {

void GetWheelSweepPolygon(std::span<ClipPoint> points, int32_t step, int32_t stepCount, int32_t x0,
                          int32_t y0, int32_t width, int32_t height, uint16_t* pointCount,
                          uint16_t* polygonCount) {
  *pointCount = 0;
  *polygonCount = 0;
  // The counts are already zero here, so a refused call reads as an empty list.
  if (points.size() < kWheelSweepMaxPoints) {
    driver::LogError("wheel sweep polygon: the point list is too short");
    return;
  }
  const ClipPoint centre = {x0 + static_cast<int32_t>(static_cast<uint32_t>(width) / 2),
                            y0 + static_cast<int32_t>(static_cast<uint32_t>(height) / 2)};
  const ClipPoint corners[4] = {
      {x0 + width, y0}, {x0 + width, y0 + height}, {x0, y0 + height}, {x0, y0}};
  size_t n = 0;
  points[n++] = centre;
  points[n++] = {centre.x, y0};
  if (stepCount < 2 || step >= stepCount - 1) {
    for (const ClipPoint& corner : corners) points[n++] = corner;
    points[n++] = {centre.x, y0};
  } else {
    const double swept = kTwoPi / (stepCount - 1) * step;
    int16_t ex = 0;
    int16_t ey = 0;
    // With stepCount = 5, step 1 is a quarter turn: the ray points to 3 o'clock, one corner is
    // passed and the list holds 5 points with the separator.
    const uint8_t segment = GetRayRectEdgePoint(kHalfPi - swept, width, height, &ex, &ey);
    // Segments 1-2 passed the top right corner, 3-4 also the bottom right, and so on.
    const int32_t passed = (segment + 1) / 2;
    for (int32_t k = 0; k < passed; ++k) points[n++] = corners[k];
    points[n++] = {x0 + ex, y0 + ey};
  }
  points[n++] = kPolygonEnd;
  *pointCount = static_cast<uint16_t>(n);
  *polygonCount = 1;
}

}  // namespace transitions
