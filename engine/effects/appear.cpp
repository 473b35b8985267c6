// Hold (an object kept in place for the animation's length) and Appear (switched in one frame).
#include <cmath>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/swf/displaylist.h"

namespace effects {

int32_t WriteEffectHold(const EffectGeneratorArgs& a) {
  EffectGeneratorArgs whole = a;
  whole.glyphCount = 0;  // glyphs are never touched
  EffectSteps s;
  s.whole = [&a](swf::MovieFilePair& pair, uint32_t, uint32_t) {
    swf::WritePlaceObject2Move(pair, ObjectDepth(a), a.x, a.y, a.rotation, a.alpha, a.scaleX,
                               a.scaleY);
  };
  return WriteEffectFrames(whole, s);
}

int32_t WriteEffectAppear(const EffectGeneratorArgs& a) {
  // Entrance when animationTo is exactly 1.0; the visibility update goes by the build type.
  const bool entrance = a.animationTo == 1.0;
  const int32_t startX = entrance ? HiddenX(a) : a.x, startY = entrance ? HiddenY(a) : a.y;
  const int32_t endX = entrance ? a.x : HiddenX(a), endY = entrance ? a.y : HiddenY(a);
  // Two frames whatever the duration; units a delay of unitDelay x 12 frames apart.
  const double delay = a.unitDelay * 12.0;
  EffectSteps s;
  s.frames = 2;
  s.unitSpacing = delay;
  s.lastLaidFrame =
      static_cast<int64_t>(std::ceil((a.glyphCount - 1.0) * delay + 2.0)) - 1;  // i < that
  s.endX = endX;
  s.endY = endY;
  s.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t) {
    swf::WritePlaceObject2Move(pair, ObjectDepth(a), i == 0 ? startX : endX, i == 0 ? startY : endY,
                               a.rotation, a.alpha, a.scaleX, a.scaleY);
  };
  s.unitStart = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k) {
    swf::WritePlaceObject2(pair, GlyphCharacter(a, k), GlyphDepth(a, k), startX, startY, a.rotation,
                           a.alpha);
  };
  s.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k, uint32_t, uint32_t) {
    swf::WritePlaceObject2Move(pair, GlyphDepth(a, k), endX, endY, a.rotation, a.alpha, a.scaleX,
                               a.scaleY);
  };
  return WriteEffectFrames(a, s);
}

}  // namespace effects
