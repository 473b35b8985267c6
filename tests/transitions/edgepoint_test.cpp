/*
 * Checks the geometry behind the wheel and wipe masks: where a ray from the middle of a rectangle
 * meets its border, and the collapsed rectangles at which a wipe starts and ends. Both are tables
 * of inputs and expected whole pixels, followed by the inputs that could break them: angles that
 * are huge or not finite, and sizes beyond 16 bits.
 */
#include "engine/transitions/edgepoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/transitions/trans_util.h"

namespace {

using transitions::GetRayRectEdgePoint;

TEST(EdgePoint, TableOfCases) {
  struct Case {
    double angle;
    int32_t width, height;
    int16_t x, y;
    uint8_t code;
  };
  const double p = transitions::kHalfPi;
  // Angle 0 points right and positive angles turn up, while y grows downward. The codes count half
  // sides clockwise from the top middle, 0 to 7. For 0.25 the ray meets the right side at 50 - 100
  // * tan(0.25) = 24.47, so y is 24 and the code 1. The top middle is 0 when reached from pi/2 and
  // 7 from -3/2 pi.
  const Case cases[] = {
      {0.0, 200, 100, 200, 50, 2},
      {p, 200, 100, 100, 0, 0},
      {0.25, 200, 100, 200, 24, 1},
      {7.0, 200, 100, 157, 0, 0},  // reduced by 2 pi first
      {-p, 200, 100, 100, 100, 4},
      {-transitions::kPi, 200, 100, 0, 50, 6},
      {-transitions::kThreeHalfPi, 200, 100, 100, 0, 7},
      {-0.25, 200, 100, 200, 75, 2},
      {-1.2, 200, 100, 119, 100, 3},
      {-2.0, 200, 100, 77, 100, 4},
      {-2.9, 200, 100, 0, 74, 5},
      {-3.4, 200, 100, 0, 23, 6},
      {-4.2, 200, 100, 71, 0, 7},
      // The wheel's worked points on 720 x 540.
      {p - 2 * (transitions::kTwoPi / 9), 720, 540, 720, 206, 1},
      {p - 4 * (transitions::kTwoPi / 9), 720, 540, 458, 540, 3},
      {p - 1 * (transitions::kTwoPi / 9), 720, 540, 586, 0, 0},
  };
  for (const Case& c : cases) {
    int16_t x = -1;
    int16_t y = -1;
    EXPECT_EQ(GetRayRectEdgePoint(c.angle, c.width, c.height, &x, &y), c.code) << c.angle;
    EXPECT_EQ(x, c.x) << c.angle;
    EXPECT_EQ(y, c.y) << c.angle;
  }
}

// A non-finite angle would never leave the normalising loop: the top middle, code 0, logged.
TEST(EdgePoint, AnglesThatAreNotFinite) {
  transtest::LogCapture log;
  for (const double angle : {std::nan(""), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
    int16_t x = -1;
    int16_t y = -1;
    EXPECT_EQ(GetRayRectEdgePoint(angle, 720, 540, &x, &y), 0);
    EXPECT_EQ(x, 360);
    EXPECT_EQ(y, 0);
  }
  EXPECT_EQ(log.ErrorLines(), 3);
  int16_t x = 0;
  int16_t y = 0;
  // Subtracting 2 pi from 1e300 leaves the same double, so a loop that only subtracts would hang
  // here. Only the code's range is checked.
  const uint8_t code = GetRayRectEdgePoint(1.0e300, 720, 540, &x, &y);  // ends, on the border
  EXPECT_LE(code, 7);
}

// Left, right, top, bottom of the wipe's collapsed rectangle in a 100 x 40 box.
TEST(WipeRect, StartAndEndByDirection) {
  struct Case {
    const char* direction;
    int start[4];
    int end[4];
  };
  // Start and end both have no area: "Down" starts as a line on the bottom edge, y = 40, and ends
  // on the top one.
  const Case cases[] = {
      {"Down", {0, 100, 40, 40}, {0, 100, 0, 0}},
      {"Up", {0, 100, 0, 0}, {0, 100, 40, 40}},
      {"Left", {0, 0, 0, 40}, {100, 100, 0, 40}},
      {"Right", {100, 100, 0, 40}, {0, 0, 0, 40}},
      {"down", {0, 0, 0, 0}, {0, 0, 0, 0}},  // the words are case-sensitive
  };
  const auto fields = [](const transitions::WipeRect& r) {
    return std::vector<int>{r.left, r.right, r.top, r.bottom};
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fields(transitions::GetWipeStart(100, 40, c.direction)),
              std::vector<int>(c.start, c.start + 4))
        << c.direction;
    EXPECT_EQ(fields(transitions::GetWipeEnd(100, 40, c.direction)),
              std::vector<int>(c.end, c.end + 4))
        << c.direction;
  }
  // Sizes keep their low 16 bits.
  EXPECT_EQ(transitions::GetWipeStart(0x10064, 40, "Right").left, 100);
  EXPECT_EQ(transitions::GetWipeStart(40000, 40, "Right").left, -25536);
}

}  // namespace
