// Pinwheel, RiseUp and Sling: entrances and exits that turn, lift or throw the object by its
// placement matrix, without masks.
#include <cmath>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/maskframes.h"
#include "engine/effects/unitbox.h"
#include "engine/swf/displaylist.h"

namespace effects {
namespace {

// 4 pi radians.
constexpr double kTwoTurns = 12.566370614;

// Alpha from 0 to the argument (entrance) or back, in integers.
int32_t StepAlpha(const EffectGeneratorArgs& a, const StepUnit& u) {
  const int32_t full = a.alpha;
  const bool entrance = IsEntrance(a.buildType);
  return InterpolateInt(entrance ? 0 : full, entrance ? full : 0, u.k, u.frames);
}

}  // namespace

// An entrance runs from angle `turn`, scale 0 and alpha 0 to upright, full size and full alpha; an
// exit runs backwards. The position handed on is the same at each step.
int32_t WriteTurnGrowFade(const EffectGeneratorArgs& a, double turn) {
  const bool entrance = IsEntrance(a.buildType);
  TransformPlan plan;
  plan.glyphStartX = a.x;
  plan.glyphStartY = a.y;
  plan.glyphStartStep = true;
  plan.step = [&](swf::MovieFilePair& pair, const StepUnit& u) {
    const double angle =
        InterpolateReal(entrance ? turn : 0.0, entrance ? 0.0 : turn, u.k, u.frames);
    const double scale = InterpolateReal(entrance ? 0.0 : 1.0, entrance ? 1.0 : 0.0, u.k, u.frames);
    WritePivotAlpha(pair, u, a.x, a.y, angle, scale, StepAlpha(a, u));
  };
  return WriteTransformEffect(a, plan);
}

int32_t WriteEffectPinwheel(const EffectGeneratorArgs& a) { return WriteTurnGrowFade(a, kTwoTurns); }

int32_t WriteEffectRiseUp(const EffectGeneratorArgs& a) {
  const bool entrance = IsEntrance(a.buildType);
  const double n = EffectFrameCount(a.duration);
  const double vertex = (entrance ? 0.8 : 0.2) * n;
  // No frames means no curve, which avoids a division by zero.
  const double curve = n == 0 ? 0.0 : (a.slideHeight * 5.0) / (3.0 * n * n);
  const int32_t topLine = a.y - Trunc(a.slideHeight / 15.0);
  const int32_t finalY = entrance ? a.y : HiddenY(a);
  TransformPlan plan;
  plan.glyphStartX = a.x;
  plan.glyphStartY = a.y;
  plan.glyphStartStep = true;
  plan.step = [&](swf::MovieFilePair& pair, const StepUnit& u) {
    const double from = u.k - vertex;
    // The curve reaches its end value only at k = n, so the last step is set to the final position
    // outright.
    const int32_t y = u.IsLast() ? finalY : Trunc(from * from * curve + topLine);
    swf::WritePlaceObject2MoveScaleAlpha(pair, u.depth, 1.0, 1.0, a.x, static_cast<int16_t>(y),
                                         StepAlpha(a, u));
  };
  return WriteTransformEffect(a, plan);
}

// An entrance crosses the slide from the left, already turned a quarter, stops at x = s and comes
// back to its place while it straightens. An exit runs the same course backwards.
int32_t WriteEffectSling(const EffectGeneratorArgs& a) {
  const bool entrance = IsEntrance(a.buildType);
  const Point16 start = RevealStart(a), final = RevealFinal(a);
  const int32_t sw = static_cast<uint16_t>(a.slideWidth);
  TransformPlan plan;
  plan.glyphStartX = start.x;
  plan.glyphStartY = start.y;
  plan.step = [&](swf::MovieFilePair& pair, const StepUnit& u) {
    const double t = u.k, m = u.Last();
    const int32_t right = u.box.left + u.box.width;
    // Turned a quarter about its centre, a box extends sideways by half its height. On a slide 720
    // wide, a 200 by 100 box from the origin has s = 720 - 100 - 50 = 570, where its turned edge
    // touches the right side.
    const int32_t s = sw - u.centre.x - u.centre.y;
    int32_t x = a.x, y = a.y;
    // Angle and alpha as they stand in the last step; earlier steps replace both.
    double angle = entrance ? 0.0 : kQuarterTurn;
    int32_t alpha = entrance ? a.alpha : 0;
    if (!u.IsLast()) {
      if (entrance) {
        angle = kQuarterTurn;
        // With m = 20 an entrance reaches s at step 6 and begins to straighten after step 13. At
        // the start of this leg x is -right, which puts the box's right edge on the slide's left
        // edge.
        if (t <= 0.3 * m) {
          x = Trunc(static_cast<double>(int64_t{s + right} * u.k) / (0.3 * m) - right);
        } else {
          x = Trunc((t - 0.3 * m) * (a.x - s) / (0.7 * m) + s);
          if (t > 0.65 * m) angle = kQuarterTurn - (t - 0.65 * m) * kQuarterTurn / (0.35 * m);
        }
      } else {
        angle = kQuarterTurn;
        if (t <= 0.7 * m) {
          x = Trunc(static_cast<double>(int64_t{s - a.x} * u.k) / (0.7 * m) + a.x);
          if (t <= 0.35 * m) angle = t * kQuarterTurn / (0.35 * m);
        } else {
          x = Trunc((t - 0.7 * m) * (-right - s) / (0.3 * m) + s);
        }
      }
      const double a0 = entrance ? 0.0 : a.alpha, a1 = entrance ? a.alpha : 0.0;
      alpha = Trunc(a0 + (a1 - a0) * t / m);
      // The whole object's first frame takes the common start position instead of the computed
      // one.
      if (u.whole && u.k == 0) {
        x = start.x;
        y = start.y;
      }
    } else {
      x = final.x;
      y = final.y;
    }
    WritePivotAlpha(pair, u, static_cast<int16_t>(x), static_cast<int16_t>(y), angle, 1.0, alpha);
  };
  return WriteTransformEffect(a, plan);
}

}  // namespace effects
