// Where a ray from the centre of a box leaves it: the wheel and wedge sectors are cut by the
// slide's border at these points.
#pragma once

#include <cstdint>
#include <string_view>

namespace transitions {

// The program's own values of pi/2, pi, 3 pi/2 and 2 pi (not the exact ones).
inline constexpr double kHalfPi = 1.57079632675;
inline constexpr double kPi = 3.1415926535;
inline constexpr double kThreeHalfPi = 4.71238898025;
inline constexpr double kTwoPi = 6.283185307;

// The point, relative to the box's top-left corner (y downwards), where the ray at `angle`
// (radians, 0 to the right, counter-clockwise on screen) from the centre of a width x height
// box leaves it, each coordinate truncated and kept as 16 bits; returns the code of the
// half-edge, clockwise from 12 o'clock: 0 top right, 1 right upper, 2 right lower, 3 bottom
// right, 4 bottom left, 5 left lower, 6 left upper, 7 top left. A corner belongs to the vertical
// edge. An angle that is not finite gives the top middle, code 0 (logged).
uint8_t GetRayRectEdgePoint(double angle, int32_t width, int32_t height, int16_t* x, int16_t* y);

// Wipe rectangles in an object's w x h box, by the direction word ("Up", "Down", "Left",
// "Right"; any other word gives the empty rectangle): where an entrance starts, where an exit
// ends. Values keep the low 16 bits of w and h.
struct WipeRect {
  int16_t left = 0, right = 0, top = 0, bottom = 0;
};
WipeRect GetWipeStart(int32_t width, int32_t height, std::string_view direction);
WipeRect GetWipeEnd(int32_t width, int32_t height, std::string_view direction);

}  // namespace transitions
