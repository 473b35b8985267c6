// Wave: the object (or each letter or word) swings from the motion path's start toward its end
// and back while it rocks about its own centre.
#include <cmath>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/motionpath.h"
#include "engine/effects/unitbox.h"

namespace effects {

int32_t WriteEffectWave(const EffectGeneratorArgs& a) {
  constexpr double kSwing = 2.0943951023333334, kSide = 0.5235987755833333;
  const auto point = [&](double fraction) {
    double px = 0, py = 0;
    GetMotionPathPoint(a.motionPath, fraction, static_cast<uint16_t>(a.x),
                       static_cast<uint16_t>(a.y), static_cast<uint16_t>(a.slideWidth),
                       static_cast<uint16_t>(a.slideHeight), &px, &py);
    return std::pair<int32_t, int32_t>{Trunc(px), Trunc(py)};
  };
  // Coordinates enter the path as unsigned 16 bits; the placements keep the low 16 bits.
  // Plain variables: the step below captures them (clang 14 captures no structured bindings).
  const std::pair<int32_t, int32_t> from = point(0.0), to = point(1.0);
  const int32_t x0 = from.first, y0 = from.second, x1 = to.first, y1 = to.second;
  const int16_t startX = static_cast<int16_t>(x0), startY = static_cast<int16_t>(y0);
  TransformPlan plan;
  plan.glyphStartX = a.x;
  plan.glyphStartY = a.y;
  plan.endX = startX;
  plan.endY = startY;
  plan.step = [&](swf::MovieFilePair& pair, const StepUnit& u) {
    int32_t px = startX, py = startY;
    double angle = 0.0;
    if (!u.IsLast() && u.k == 0) {
      px = a.x;
      py = a.y;
    } else if (!u.IsLast()) {
      const double f = u.k, last = u.Last(), n = u.frames;
      const double theta = f * 3.1415926535 / last;
      px = Trunc(std::sin(theta) * (x1 - x0) + x0);
      py = Trunc(std::sin(theta) * (y1 - y0) + y0);
      if (f <= 0.25 * n) {
        angle = -kSwing * f / last;
      } else if (f <= 0.75 * n) {
        angle = (f - 0.25 * last) * kSwing / last - kSide;
      } else {
        angle = kSide - (f - 0.75 * last) * kSwing / last;
      }
    }
    WritePivot(pair, u, static_cast<int16_t>(px), static_cast<int16_t>(py), angle, true);
  };
  const int32_t result = WriteTransformEffect(a, plan);
  if (a.endX != nullptr) *a.endX = startX;
  if (a.endY != nullptr) *a.endY = startY;
  return result;
}

}  // namespace effects
