// Spin and Shimmer: emphasis effects that turn the object about its centre, or sway a text a
// little while it shrinks and grows back.
#include <cmath>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/unitbox.h"
#include "engine/swf/displaylist.h"

namespace effects {

// Turns from the object's present rotation by animationTo degrees, relative and not to an absolute
// angle: rotation 90 with animationTo 180 runs from 90 towards 270. A negative animationTo turns
// the other way.
int32_t WriteEffectSpin(const EffectGeneratorArgs& a) {
  constexpr double kTurn = 6.283185307;
  const double r = static_cast<uint16_t>(a.rotation);
  const double from = r / 360.0 * kTurn, to = (r + a.animationTo) / 360.0 * kTurn;
  TransformPlan plan;
  plan.glyphStartX = a.x;
  plan.glyphStartY = a.y;
  plan.glyphStartStep = true;
  plan.endX = a.x;
  plan.endY = a.y;
  plan.step = [&](swf::MovieFilePair& pair, const StepUnit& u) {
    WritePivot(pair, u, a.x, a.y, InterpolateReal(from, to, u.k, u.frames));
  };
  return WriteTransformEffect(a, plan);
}

// Shrinks to 0.8 while swaying to 15 degrees, then undoes both. With Last() at 10, step 5 has
// scale 0.8 and -15 degrees, step 8 has 0.92 and -6.
int32_t WriteEffectShimmer(const EffectGeneratorArgs& a) {
  constexpr double kSway = 0.26179938779166667;
  TransformPlan plan;
  plan.glyphStartX = a.x;
  plan.glyphStartY = a.y;
  plan.endX = a.x;
  plan.endY = a.y;
  plan.step = [&](swf::MovieFilePair& pair, const StepUnit& u) {
    double s = 1.0, phi = 0.0;  // the last step (and a single frame): at rest
    // Leaving out the last step also keeps half above 0 for the divisions below.
    if (!u.IsLast()) {
      const double t = u.k, half = 0.5 * u.Last();
      if (t <= half) {
        s = 1.0 - 0.2 * t / half;
        phi = -kSway * t / half;
      } else {
        s = 0.8 + 0.2 * (t - half) / half;
        phi = kSway * (t - half) / half - kSway;
      }
    }
    const double bx = u.box.left, by = u.box.top, bw = u.box.width;
    const double cs = std::cos(phi), sn = std::sin(phi);
    // At scale 1 and angle 0 the box terms cancel and leave a.x and a.y, so the text ends where it
    // began.
    const int32_t tx = static_cast<int16_t>(a.x + Trunc(bx - bw * sn - s * (bx * cs - by * sn)));
    const int32_t ty =
        static_cast<int16_t>(a.y + Trunc(by - bw + bw * cs - s * (bx * sn + by * cs)));
    swf::WritePlaceObject2MoveMatrix(pair, u.depth, s * cs, s * cs, sn, -sn, tx, ty);
    // The display line takes scale and angle as separate values, not as a matrix.
    swf::WritePlaceObject2MoveLine(pair, u.depth, s, s, tx, ty, DisplayDegrees(phi));
  };
  return WriteTransformEffect(a, plan);
}

}  // namespace effects
