// The sector a clock hand starting at 12 o'clock has swept clockwise over a box, as a polygon
// mask's point list: the loading wheel and the Wheel effect cut their masks with it.
#pragma once

#include <cstdint>
#include <span>

#include "engine/transitions/clipmask.h"

namespace transitions {

// Room a one-hand sweep needs: the centre, the top middle, four corners, the hand's edge point
// and the separator.
inline constexpr size_t kWheelSweepMaxPoints = 8;

// Step i of n over the box at (x0, y0) of w x h: the polygon C, top middle, the corners passed,
// the hand's edge point, then kPolygonEnd; *pointCount counts the separator, *polygonCount is 1.
// Step n - 1 or later (and n below 2) is the whole box, so a hand that has come round is never
// folded back to 12 o'clock by rounding. `points` needs kWheelSweepMaxPoints entries; a shorter
// span gets nothing (both counts 0, logged).
void GetWheelSweepPolygon(std::span<ClipPoint> points, int32_t step, int32_t stepCount, int32_t x0,
                          int32_t y0, int32_t width, int32_t height, uint16_t* pointCount,
                          uint16_t* polygonCount);

}  // namespace transitions
