/*
 * Computes where a ray from the centre of a box meets its border, and the flat strips at which a
 * directional wipe begins and ends. The ray angle is brought into one turn, from -3/2 pi to 1/2
 * pi, and its tangent then picks the edge. The functions are independent and keep no state, and
 * coordinates come back as 16-bit values.
 */
#include "engine/transitions/edgepoint.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/swf/output.h"

namespace transitions {
namespace {

int16_t Coordinate(double v) { return static_cast<int16_t>(swf::TruncateToInt64(v)); }

// Angles so large that subtracting 2 pi no longer changes them are first brought near the
// range with a remainder; the stepwise loop then gives the usual values.
constexpr double kStepwiseLimit = 1.0e6;

}  // namespace

// Angles run counterclockwise from the right while y grows downwards. The code numbers the half
// edges clockwise from the top middle, 0 being the right half of the top. In a 400 x 300 box, pi/4
// has tangent 1, and 400 > 300 puts the point on the top edge at x = 150 + 200 = 350, code 0.
uint8_t GetRayRectEdgePoint(double angle, int32_t width, int32_t height, int16_t* x, int16_t* y) {
  const int32_t w2 = width / 2;
  const int32_t h2 = height / 2;
  int16_t px = static_cast<int16_t>(w2);
  int16_t py = 0;
  uint8_t code = 0;
  double a = angle;
  // Infinity would never leave the loops below, since subtracting a turn does not change it.
  if (!std::isfinite(a)) {
    driver::LogError("edge point of a ray at a non-finite angle; the top middle taken");
    *x = px;
    *y = py;
    return 0;
  }
  if (std::fabs(a) > kStepwiseLimit) a = std::fmod(a, kTwoPi);
  while (a > kHalfPi) a -= kTwoPi;
  while (a < -kThreeHalfPi) a += kTwoPi;

  const double t = std::tan(a);
  const double w = width;
  const double h = height;
  // Twice the ray's rise at a side edge; if that exceeds the height, the ray leaves through the
  // top or bottom first.
  const double wt = w * t;
  if (a == kHalfPi) {
    px = static_cast<int16_t>(w2);
    py = 0;
    code = 0;
  } else if (a > 0) {
    if (wt > h) {
      px = Coordinate(h / (2 * t) + w2);
      py = 0;
      code = 0;
    } else {
      px = static_cast<int16_t>(width);
      py = Coordinate(h2 - wt / 2);
      code = 1;
    }
  } else if (a == 0) {
    px = static_cast<int16_t>(width);
    py = static_cast<int16_t>(h2);
    code = 2;
  } else if (a > -kHalfPi) {
    if (-wt > h) {
      px = Coordinate(w2 - h / (2 * t));
      py = static_cast<int16_t>(height);
      code = 3;
    } else {
      px = static_cast<int16_t>(width);
      py = Coordinate(h2 - wt / 2);
      code = 2;
    }
  } else if (a == -kHalfPi) {
    px = static_cast<int16_t>(w2);
    py = static_cast<int16_t>(height);
    code = 4;
  } else if (a > -kPi) {
    if (wt > h) {
      px = Coordinate(w2 - h / (2 * t));
      py = static_cast<int16_t>(height);
      code = 4;
    } else {
      px = 0;
      py = Coordinate(wt / 2 + h2);
      code = 5;
    }
  } else if (a == -kPi) {
    px = 0;
    py = static_cast<int16_t>(h2);
    code = 6;
  } else if (a > -kThreeHalfPi) {
    if (-wt > h) {
      px = Coordinate(h / (2 * t) + w2);
      py = 0;
      code = 7;
    } else {
      px = 0;
      py = Coordinate(wt / 2 + h2);
      code = 6;
    }
  } else {
    px = static_cast<int16_t>(w2);
    py = 0;
    code = 7;
  }
  *x = px;
  *y = py;
  return code;
}

// The direction names the edge where the strip starts, not the way it travels: "Left" starts at x
// = 0 and GetWipeEnd puts it at x = w. Matching is exact, and other text gives a default
// rectangle.
WipeRect GetWipeStart(int32_t width, int32_t height, std::string_view d) {
  const auto w = static_cast<int16_t>(width);
  const auto h = static_cast<int16_t>(height);
  if (d == "Down") return {0, w, h, h};
  if (d == "Up") return {0, w, 0, 0};
  if (d == "Left") return {0, 0, 0, h};
  if (d == "Right") return {w, w, 0, h};
  return {};
}

WipeRect GetWipeEnd(int32_t width, int32_t height, std::string_view d) {
  const auto w = static_cast<int16_t>(width);
  const auto h = static_cast<int16_t>(height);
  if (d == "Down") return {0, w, 0, 0};
  if (d == "Up") return {0, w, h, h};
  if (d == "Left") return {w, w, 0, h};
  if (d == "Right") return {0, 0, 0, h};
  return {};
}

}  // namespace transitions
