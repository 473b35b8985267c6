// Swish and Teeter: the object tilts about its centre in timed phases, dropping and bouncing
// into place (or falling away), or rocking two degrees each way.
#include <cmath>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/maskframes.h"
#include "engine/effects/unitbox.h"
#include "engine/swf/displaylist.h"

namespace effects {

// Works out a height and an angle for each step, and WritePivot turns them into a rotation about
// the unit's centre. The entrance is four parabolic arcs with the tilt swinging from -45 to 45
// degrees and then to level; the exit drops in equal steps while tilting toward 45 degrees.
int32_t WriteEffectSwish(const EffectGeneratorArgs& a) {
  constexpr double kTilt = 0.785398163375;
  const bool entrance = IsEntrance(a.buildType);
  const double n = EffectFrameCount(a.duration);
  // Phases 2 and 3 (the first bounce, up to y / 2 at n / 2 and back) share one formula.
  const double p1 = n * 0.29325513196480935, p3 = n * 0.7067448680351907,
               p4 = n * 0.8533724340175953;
  // l2 and l4 are half the lengths of the two bounces, so p1 + 2 * l2 gives p3 and p3 + 2 * l4
  // gives n. Since l4 is half of p1, l4 * l4 * fall is y / 4, which added to 3y / 4 makes the last
  // bounce start and end at y.
  const double l2 = n * 0.2067448680351906, l4 = n * 0.14662756598240467;
  const double fall = p1 > 0 ? a.y / (p1 * p1) : 0.0;
  // Whole units per step: 440 units over 12 frames gives 36, which falls short of the full
  // distance, so the last step takes its position from RevealFinal instead.
  const int32_t drop = n > 0 ? (a.slideHeight - a.y) / static_cast<int32_t>(n) : 0;
  const Point16 start = RevealStart(a), final = RevealFinal(a);
  TransformPlan plan;
  plan.glyphStartX = a.x;
  plan.glyphStartY = a.y;
  plan.glyphStartStep = true;
  plan.step = [&](swf::MovieFilePair& pair, const StepUnit& u) {
    if (!u.whole && u.k == 0) {  // the glyph parked at the start point
      swf::WritePlaceObject2MoveScale(pair, u.depth, 1.0, 1.0, start.x, start.y);
      return;
    }
    const double k = u.k;
    double y = a.y, angle = 0.0;
    if (entrance) {
      // The second half of the last bounce is level.
      if (u.IsLast() || k > p4) {
        const double t = k - p3;
        y = (t - l4) * (t - l4) * fall + a.y * 3 / 4.0;
      } else if (k <= p1) {
        y = k * k * fall;
        angle = -kTilt;
      } else if (k <= p3) {
        const double t = k - p1;
        y = (t - l2) * (t - l2) * fall + a.y / 2.0;
        angle = t * kTilt / l2 - kTilt;
      } else {
        const double t = k - p3;
        y = (t - l4) * (t - l4) * fall + a.y * 3 / 4.0;
        angle = kTilt - t * kTilt / l4;
      }
    } else {
      y = a.y + u.k * drop;
      angle = n > 0 ? k * kTilt / n : 0.0;
    }
    int32_t px = a.x, py = Trunc(y);
    // Tested before step 0, so a single-frame effect ends at the final point.
    if (u.IsLast()) {
      px = final.x;
      py = final.y;
    } else if (u.whole && u.k == 0) {
      px = start.x;
      py = start.y;
    }
    WritePivot(pair, u, static_cast<int16_t>(px), static_cast<int16_t>(py), angle, true);
  };
  return WriteTransformEffect(a, plan);
}

int32_t WriteEffectTeeter(const EffectGeneratorArgs& a) {
  constexpr double kTilt = 0.03490658503888889;
  TransformPlan plan;
  plan.glyphStartX = a.x;
  plan.glyphStartY = a.y;
  plan.endX = a.x;
  plan.endY = a.y;
  plan.step = [&](swf::MovieFilePair& pair, const StepUnit& u) {
    // With a last step of 12, q is 3: steps 1 to 3 lean -2 degrees, 4 to 6 lean 2, 7 to 9 lean -2,
    // 10 and 11 lean 2, while steps 0 and 12 are level.
    const double k = u.k, q = u.Last() * 0.25;
    double angle = 0.0;
    if (u.k != 0 && !u.IsLast()) {
      angle = k <= q ? -kTilt : k <= 2 * q ? kTilt : k <= 3 * q ? -kTilt : kTilt;
    }
    WritePivot(pair, u, a.x, a.y, angle, true);
  };
  return WriteTransformEffect(a, plan);
}

}  // namespace effects
