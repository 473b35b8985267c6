// ThinLine and Unfold: the object slides in as a thin line and opens, or slides a tenth of the
// slide while it fades in (the exits the reverse).
#include <cmath>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/maskframes.h"
#include "engine/effects/unitbox.h"
#include "engine/swf/displaylist.h"

namespace effects {

// An entrance slides in during the first half at double width and a twentieth of the height, then
// opens to full size in place; an exit thins first and then slides away. With Last() = 10, half is
// 5.
int32_t WriteEffectThinLine(const EffectGeneratorArgs& a) {
  const bool entrance = IsEntrance(a.buildType);
  const Point16 start = RevealStart(a), final = RevealFinal(a);
  const double sx0 = entrance ? 2.0 : 1.0, sy0 = entrance ? 0.05 : 1.0;
  const double sx1 = entrance ? 1.0 : 2.0, sy1 = entrance ? 1.0 : 0.05;
  TransformPlan plan;
  plan.glyphStartX = start.x;
  plan.glyphStartY = start.y;
  plan.step = [&](swf::MovieFilePair& pair, const StepUnit& u) {
    const double k = u.k, half = u.Last() * 0.5;
    const int32_t right = u.box.left + u.box.width;
    int32_t x = a.x, y = a.y;
    double sx = sx1, sy = sy1;
    if (u.IsLast()) {  // tested first: one frame (half = 0) never divides
      x = final.x;
      y = final.y;
    } else {
      if (entrance && k <= half) {
        // Runs from -right, where the unit's right edge is at 0, to a.x. With a.x = 100 and right
        // = 300, k = 0 gives -300, k = 2 gives -140 and k = 5 gives 100.
        x = Trunc(static_cast<double>(int64_t{a.x + right} * u.k) / half - right);
        sx = sx0;
        sy = sy0;
      } else if (entrance) {
        sx = sx0 + (sx1 - sx0) * (k - half) / half;
        sy = sy0 + (sy1 - sy0) * (k - half) / half;
      } else if (k <= half) {
        sx = sx0 + (sx1 - sx0) * k / half;
        sy = sy0 + (sy1 - sy0) * k / half;
      } else {
        x = Trunc(a.x - (a.x + right) * (k - half) / half);
      }
      // The whole object takes RevealStart's point in its first frame in place of the computed
      // one.
      if (u.whole && u.k == 0) {
        x = start.x;
        y = start.y;
      }
    }
    const double cx = u.whole ? a.width / 2.0 : u.centre.x;
    const double cy = u.whole ? a.height / 2.0 : u.centre.y;
    // Scaling works from the origin, so this shift keeps the centre still: at width 200 and sx =
    // 2, x moves by -100.
    swf::WritePlaceObject2MoveScale(pair, u.depth, sx, sy,
                                    static_cast<int16_t>(x + Trunc((1 - sx) * cx)),
                                    static_cast<int16_t>(y + Trunc((1 - sy) * cy)));
  };
  return WriteTransformEffect(a, plan);
}

int32_t WriteEffectUnfold(const EffectGeneratorArgs& a) {
  const bool entrance = IsEntrance(a.buildType);
  // A slide width of 960 gives a slide of 96, always from or to the left; y stays fixed.
  const int32_t d = a.slideWidth / 10;
  const int32_t x0 = entrance ? a.x - d : a.x, x1 = entrance ? a.x : a.x - d;
  const int32_t alpha0 = entrance ? 0 : a.alpha, alpha1 = entrance ? a.alpha : 0;
  TransformPlan plan;
  plan.glyphStartX = a.x;
  plan.glyphStartY = a.y;
  plan.glyphStartStep = true;
  plan.step = [&](swf::MovieFilePair& pair, const StepUnit& u) {
    swf::WritePlaceObject2MoveRotatedAlpha(
        pair, u.depth, 1.0, 1.0, 0.0, 0.0,
        static_cast<int16_t>(InterpolateInt(x0, x1, u.k, u.frames)), a.y, a.rotation,
        InterpolateInt(alpha0, alpha1, u.k, u.frames));
  };
  return WriteTransformEffect(a, plan);
}

}  // namespace effects
