// Motion effects: the object (or each glyph or word) moves along a line, a motion path, a vertical
// scroll or a half ellipse while its rotation, alpha and scales stay as they are.
#include <cmath>
#include <functional>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/geometry.h"
#include "engine/effects/motionpath.h"
#include "engine/swf/displaylist.h"

namespace effects {
namespace {

// Coordinates stay in 32 bits while positions are worked out and are cut to 16 bits only when a
// placement is written.
struct Point {
  int32_t x = 0, y = 0;
};

// Frame i of frames; `whole` tells the whole-object mode from the unit modes.
using Placement = std::function<Point(uint32_t i, uint32_t frames, bool whole)>;

// Changes only the position of a character already on `depth`; rotation, alpha and scales are
// written again at their given values on each step.
void Move(swf::MovieFilePair& pair, const EffectGeneratorArgs& a, uint16_t depth, Point p) {
  swf::WritePlaceObject2Move(pair, depth, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y),
                             a.rotation, a.alpha, a.scaleX, a.scaleY);
}

// Shared by the effects of this file, which differ only in `start`, `end` and `at`.
// WriteEffectFrames calls the steps filled in here: whole-object steps ask `at` for a point with
// `whole` true, unit steps with false, and a glyph is first put on its depth at `start`. The
// lambdas hold references to the parameters, so they must not outlive this call.
int32_t WriteMotion(const EffectGeneratorArgs& a, Point start, Point end, const Placement& at) {
  EffectSteps s;
  s.endX = static_cast<int16_t>(end.x);
  s.endY = static_cast<int16_t>(end.y);
  s.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    Move(pair, a, ObjectDepth(a), at(i, frames, true));
  };
  s.unitStart = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k) {
    swf::WritePlaceObject2(pair, GlyphCharacter(a, k), GlyphDepth(a, k),
                           static_cast<int16_t>(start.x), static_cast<int16_t>(start.y), a.rotation,
                           a.alpha);
  };
  s.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k, uint32_t j,
                   uint32_t frames) { Move(pair, a, GlyphDepth(a, k), at(j, frames, false)); };
  return WriteEffectFrames(a, s);
}

Point Hidden(const EffectGeneratorArgs& a) { return {HiddenX(a), HiddenY(a)}; }

}  // namespace

// Both directions run on the same straight line: an entrance goes from the off-slide point to the
// object's place, an exit the other way.
int32_t WriteEffectFly(const EffectGeneratorArgs& a) {
  const Point off{
      GetOffSlideX(a.x, a.y, a.slideWidth, a.slideHeight, a.width, a.height, a.direction),
      GetOffSlideY(a.x, a.y, a.slideWidth, a.slideHeight, a.width, a.height, a.direction)};
  const Point here{a.x, a.y};
  const bool entrance = IsEntrance(a.buildType);
  const Point start = entrance ? off : here, end = entrance ? here : off;
  return WriteMotion(a, start, end, [&](uint32_t i, uint32_t frames, bool) {
    return Point{InterpolateInt(start.x, end.x, i, frames),
                 InterpolateInt(start.y, end.y, i, frames)};
  });
}

// Crawl is Fly under another name.
int32_t WriteEffectCrawl(const EffectGeneratorArgs& a) { return WriteEffectFly(a); }

// The path is parsed once and then walked for each frame by arc length, so equal steps of i cover
// about equal distances whatever the lengths of the segments.
int32_t WriteEffectArcUp(const EffectGeneratorArgs& a) {
  // The origin and scales enter as unsigned 16-bit values (a negative start as p + 65536; the
  // placements keep the low 16 bits, which bring it back).
  const uint32_t ox = static_cast<uint16_t>(a.x), oy = static_cast<uint16_t>(a.y);
  // The path's coordinates are fractions of these two sizes.
  const uint32_t sw = static_cast<uint16_t>(a.slideWidth),
                 sh = static_cast<uint16_t>(a.slideHeight);
  const std::vector<PathSegment> path = ParseMotionPath(a.motionPath, ox, oy, sw, sh);
  const auto pointAt = [&](double fraction) {
    double x = 0, y = 0;
    GetPathPointAtFraction(path, fraction, ox, oy, &x, &y);
    return std::pair<double, double>{x, y};
  };
  // Drops the fraction, then keeps the low 16 bits as a signed value. With a.x = -10 the origin is
  // 65526, and a point at 65526.0 comes out as -10 again.
  const auto truncated = [](std::pair<double, double> p) {
    return Point{static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(p.first))),
                 static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(p.second)))};
  };
  // Converting NaN, an infinity or a value beyond the int64_t range to an integer is undefined, so
  // such a coordinate becomes 0 before it is truncated.
  const auto safe = [](double v) { return std::isfinite(v) && std::fabs(v) < 1e15 ? v : 0.0; };
  const auto startExact = pointAt(0.0), endExact = pointAt(1.0);
  const std::pair<double, double> startSafe{safe(startExact.first), safe(startExact.second)};
  const std::pair<double, double> endSafe{safe(endExact.first), safe(endExact.second)};
  const Point start = truncated(startSafe), end = truncated(endSafe);
  const int32_t result = WriteMotion(a, start, end, [&](uint32_t i, uint32_t frames, bool) {
    if (frames < 2) return end;  // one frame: the end state
    if (i == 0) return start;
    // The first frame is fraction 0 and the last is 1: with 11 frames, i = 5 gives 0.5. The test
    // for fewer than two frames above keeps the divisor at 1 or more.
    const auto p = pointAt(static_cast<double>(i) / (frames - 1));
    return truncated({safe(p.first), safe(p.second)});
  });
  // The outputs are optional. They are rounded down while the placements truncate toward zero, so
  // an end at -3.5 is placed at -3 and reported as -4.
  if (a.endX != nullptr) {
    *a.endX = static_cast<int16_t>(
        static_cast<uint16_t>(static_cast<int64_t>(std::floor(endSafe.first))));
  }
  if (a.endY != nullptr) {
    *a.endY = static_cast<int16_t>(
        static_cast<uint16_t>(static_cast<int64_t>(std::floor(endSafe.second))));
  }
  return result;
}

// The generator for a name that matched nothing but has a motion path: ArcUp's steps.
int32_t WriteEffectMotionPath(const EffectGeneratorArgs& a) { return WriteEffectArcUp(a); }

// An entrance scrolls upward through two slide heights at constant x: with y = 100 and a slide
// height of 540 it runs from 640 to -440.
int32_t WriteEffectCredits(const EffectGeneratorArgs& a) {
  const int32_t h = a.slideHeight;
  const bool entrance = IsEntrance(a.buildType);
  const Point start = entrance ? Hidden(a) : Point{a.x, a.y};
  const Point end = entrance ? Point{a.x, a.y - h} : Hidden(a);
  const int32_t from = entrance ? a.y + h : a.y - h, to = entrance ? a.y - h : a.y + h;
  return WriteMotion(a, start, end, [&](uint32_t i, uint32_t frames, bool whole) {
    // The whole object takes the exact start and end points in its outer frames, and a single
    // frame shows the end because that test comes first. Units follow the plain interpolation,
    // having been placed at `start` beforehand.
    if (whole && i + 1 == frames) return end;
    if (whole && i == 0) return start;
    return Point{a.x, InterpolateInt(from, to, i, frames)};
  });
}

// Moves along the right half of an ellipse between the object's place and a point a third of the
// slide height below it. With a slide height of 540 and y = 100, third is 180, ry 90 and cy 190,
// so the curve spans y from 100 to 280 and bulges by a sixth of the slide width.
int32_t WriteEffectCenterRevolve(const EffectGeneratorArgs& a) {
  constexpr double kHalf = 1.57079632675, kPi = 3.1415926535;
  const uint16_t w = static_cast<uint16_t>(a.slideWidth), h = static_cast<uint16_t>(a.slideHeight);
  const int32_t third = h / 3, rx = w / 6, ry = h / 6;
  const bool entrance = IsEntrance(a.buildType);
  const int32_t ya = entrance ? a.y + third : a.y, yb = entrance ? a.y : a.y + third;
  const int32_t cy = (ya + yb) / 2;
  const Point start = entrance ? Hidden(a) : Point{a.x, a.y};
  const Point end = entrance ? Point{a.x, a.y} : Hidden(a);
  return WriteMotion(a, start, end, [&](uint32_t i, uint32_t frames, bool whole) {
    const double m = frames - 1.0;
    // Also catches zero or one frame, so the divisions by 0.8 * m below are not reached with m =
    // 0.
    if (i + 1 >= frames) return end;
    if (whole && i == 0) return start;
    const Point low{a.x, a.y + third};
    double theta = 0.0;
    if (entrance) {
      // An entrance waits at the low point for the first fifth, then theta falls from a quarter
      // turn to minus a quarter turn. With 11 frames m is 10: the move starts at i = 2, is
      // furthest right at i = 6 and ends at i = 10.
      if (i < 0.2 * m) return low;
      theta = kHalf - (i - 0.2 * m) * kPi / (0.8 * m);
    } else {
      // The exit mirrors this: it moves during the first four fifths and then rests at the low
      // point.
      if (i > 0.8 * m) return low;
      theta = i * kPi / (0.8 * m) - kHalf;
    }
    return Point{static_cast<int32_t>(std::trunc(std::cos(theta) * rx + a.x)),
                 static_cast<int32_t>(std::trunc(std::sin(theta) * ry + cy))};
  });
}

}  // namespace effects
