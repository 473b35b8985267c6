// Spinner, Spiral and Swivel: entrances and exits that turn the object about its centre, carry
// it along a spiral, or turn it about its vertical or horizontal axis.
#include <cmath>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/maskframes.h"
#include "engine/effects/unitbox.h"
#include "engine/swf/displaylist.h"

namespace effects {

// One full turn in radians; the growing, fading and reversal for exits happen in
// WriteTurnGrowFade.
int32_t WriteEffectSpinner(const EffectGeneratorArgs& a) {
  return WriteTurnGrowFade(a, 6.283185307);
}

// Moves the origin on a circle of changing radius around (x, y) while the scale follows s. An
// entrance closes the radius to 0 as it grows to full size, and an exit opens it while shrinking.
int32_t WriteEffectSpiral(const EffectGeneratorArgs& a) {
  const bool entrance = IsEntrance(a.buildType);
  const Point16 start = RevealStart(a), final = RevealFinal(a);
  TransformPlan plan;
  plan.glyphStartX = start.x;
  plan.glyphStartY = start.y;
  plan.step = [&](swf::MovieFilePair& pair, const StepUnit& u) {
    const double s = InterpolateReal(entrance ? 0.0 : 1.0, entrance ? 1.0 : 0.0, u.k, u.frames);
    const double t = InterpolateReal(0.0, 1.0, u.k, u.frames);
    // One and a half turns: from -pi to 2 pi for an entrance, from -2 pi to pi for an exit. The
    // outer end is thus at an odd multiple of pi, straight to the left of (x, y).
    const double phi = 9.4247779605 * t - (entrance ? 3.1415926535 : 6.283185307);
    // At full radius to the left, x comes out as minus the width: x 100 and width 50 give a radius
    // of 150 and a position of -50.
    const double radius = (a.x + a.width) * (1 - s);
    int32_t x = Trunc(a.x + radius * std::cos(phi)), y = Trunc(a.y + radius * std::sin(phi));
    if (u.IsLast()) {
      x = final.x;
      y = final.y;
    } else if (u.whole && u.k == 0) {
      x = start.x;
      y = start.y;
    }
    swf::WritePlaceObject2MoveScale(pair, u.depth, s, s, static_cast<int16_t>(x),
                                    static_cast<int16_t>(y));
  };
  return WriteTransformEffect(a, plan);
}

int32_t WriteEffectSwivel(const EffectGeneratorArgs& a) {
  const bool entrance = IsEntrance(a.buildType);
  const bool horizontal = a.direction == "Horizontal";
  // The horizontal factor's angle a and the vertical factor's angle b, from and to.
  double a0 = 0, a1 = 0, b0 = 0, b1 = 0;
  // Only one factor varies. Horizontal keeps the sine at 1 and swings the cosine through one and a
  // quarter turns; any other direction keeps the cosine at 1 and swings the sine.
  if (horizontal) {
    a0 = entrance ? 4.71238898025 : 0.0;
    a1 = entrance ? 12.566370614 : 7.85398163375;
    b0 = b1 = 1.57079632675;
  } else {
    b0 = entrance ? 0.0 : 1.57079632675;
    b1 = entrance ? 7.85398163375 : 9.4247779605;
  }
  const Point16 start = RevealStart(a), final = RevealFinal(a);
  TransformPlan plan;
  plan.glyphStartX = start.x;
  plan.glyphStartY = start.y;
  plan.step = [&](swf::MovieFilePair& pair, const StepUnit& u) {
    // The whole object's first and last steps use the plain placement with its own rotation, alpha
    // and scale. Units go on to the computed factors even on their last step.
    if (u.whole && (u.k == 0 || u.IsLast())) {
      const Point16 p = u.IsLast() ? final : start;
      swf::WritePlaceObject2Move(pair, u.depth, p.x, p.y, a.rotation, a.alpha, a.scaleX, a.scaleY);
      return;
    }
    const double sx = std::cos(InterpolateReal(a0, a1, u.k, u.frames));
    const double sy = std::sin(InterpolateReal(b0, b1, u.k, u.frames));
    // Real halves are used here rather than u.centre, which is cut to whole units: left 10 and
    // width 5 give 12.5, not 12.
    const double cx = u.whole ? a.width / 2.0 : u.box.left + u.box.width / 2.0;
    const double cy = u.whole ? a.height / 2.0 : u.box.top + u.box.height / 2.0;
    swf::WritePlaceObject2MoveScale(pair, u.depth, sx, sy,
                                    static_cast<int16_t>(Trunc(a.x + (1 - sx) * cx)),
                                    static_cast<int16_t>(Trunc(a.y + (1 - sy) * cy)));
  };
  return WriteTransformEffect(a, plan);
}

}  // namespace effects
