// LightSpeed: an entrance shoots in from the left, shears and squeezes, then straightens up in
// place; an exit shears and races off to the right. Keyframe phases over fixed fractions of the
// frames; the last step is the plain end position.
#include <cmath>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/swf/displaylist.h"

namespace effects {
namespace {

struct Shear {
  double a = 1.0;  // horizontal scale
  double d = 0.0;  // skew of x in proportion to y
  int32_t x = 0;
};

// Step t of frames; w and h are the extents the shear uses.
Shear LightSpeedAt(const EffectGeneratorArgs& a, double t, uint32_t frames, double w, double h) {
  const bool entrance = IsEntrance(a.buildType);
  const int32_t width = static_cast<uint16_t>(a.width);
  if (t + 1 >= frames) return {1.0, 0.0, entrance ? a.x : -width};
  const double f = frames;
  Shear s;
  if (entrance) {
    if (t <= 0.7 * f) {
      s.x = static_cast<int32_t>(t * (a.x + width) / (0.7 * f) - width);
    } else if (t <= 0.85 * f) {
      const double u = (t - 0.7 * f) / (0.15 * f);
      s.a = 1.0 - 0.2 * u;
      s.d = -u;
      s.x = static_cast<int32_t>(a.x + h * u + 2.0 * (1.0 - s.a) * w);
    } else {
      const double v = (t - 0.85 * f) / (0.15 * f);
      s.a = 0.8 + 0.2 * v;
      s.d = v - 1.0;
      s.x = static_cast<int32_t>(a.x + 2.0 * (1.0 - s.a) * w + (1.0 - v) * h);
    }
    return s;
  }
  const int32_t p = (static_cast<uint16_t>(a.slideWidth) - a.x) / static_cast<int32_t>(frames - 1);
  if (t <= 0.3 * f) {
    const double u = t / (0.3 * f);
    s.d = -u;
    s.x = static_cast<int32_t>(p * t + a.x + h * u);
  } else {
    s.d = -1.0;
    s.x = static_cast<int32_t>(p * (t - 0.3 * f) + a.x + 0.3 * f * p + h);
  }
  return s;
}

}  // namespace

int32_t WriteEffectLightSpeed(const EffectGeneratorArgs& a) {
  const double w = static_cast<uint16_t>(a.width), h = static_cast<uint16_t>(a.height);
  const int32_t x0 = IsEntrance(a.buildType) ? -static_cast<int32_t>(static_cast<uint16_t>(a.width)) : a.x;
  EffectSteps steps;
  steps.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    const Shear s = LightSpeedAt(a, i, frames, w, h);
    swf::WritePlaceObject2MoveRotated(pair, ObjectDepth(a), s.a, 1.0, 0.0, s.d, s.x, a.y,
                                      a.rotation);
  };
  steps.unitStart = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k) {
    swf::WritePlaceObject2(pair, GlyphCharacter(a, k), GlyphDepth(a, k), a.x, a.y, a.rotation,
                           a.alpha);
    swf::WritePlaceObject2MoveScale(pair, GlyphDepth(a, k), 1.0, 1.0, x0, a.y);
  };
  steps.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit& unit, uint32_t k, uint32_t j,
                       uint32_t frames) {
    const Shear s = LightSpeedAt(a, j, frames, static_cast<uint16_t>(unit.box.right),
                                 static_cast<uint16_t>(unit.box.bottom));
    swf::WritePlaceObject2MoveMatrix(pair, GlyphDepth(a, k), s.a, 1.0, 0.0, s.d, s.x, a.y);
  };
  return WriteEffectFrames(a, steps);
}

}  // namespace effects
