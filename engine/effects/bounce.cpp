// EaseIn: an entrance slides in from the left by the object's width, clipped to the box it will
// occupy; an exit slides left by a fifth of the slide while it fades out. Masks are in slide
// coordinates.
#include <algorithm>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/maskframe.h"
#include "engine/swf/displaylist.h"
#include "engine/transitions/clipmask.h"

namespace effects {

int32_t WriteEffectEaseIn(const EffectGeneratorArgs& a) {
  const bool entrance = IsEntrance(a.buildType);
  const int32_t width = static_cast<uint16_t>(a.width), height = static_cast<uint16_t>(a.height);
  const int32_t slideWidth = static_cast<uint16_t>(a.slideWidth);
  const int32_t alpha = static_cast<uint16_t>(a.alpha);
  const int32_t startX = entrance ? a.x - width : a.x;
  const int32_t endX = entrance ? a.x : a.x - slideWidth / 5;
  const int32_t endAlpha = entrance ? alpha : 0;
  MaskRun run{a};
  run.atSlideOrigin = true;
  // The rectangle mask of the box (x1, x2, y1, y2), in slide coordinates.
  const auto rect = [&a](int32_t x1, int32_t x2, int32_t y1, int32_t y2) -> MaskWriter {
    return [&a, x1, x2, y1, y2](swf::MovieFilePair& pair, const UnitBox&, int32_t, int32_t,
                                int32_t id) { transitions::WriteClipRect(pair, x1, x2, y1, y2, id); };
  };
  const auto move = [&](swf::MovieFilePair& pair, uint16_t depth, uint32_t k, uint32_t frames) {
    swf::WritePlaceObject2MoveScaleAlpha(pair, depth, 1.0, 1.0,
                                         InterpolateInt(startX, endX, k, frames), a.y,
                                         InterpolateInt(alpha, endAlpha, k, frames));
  };
  EffectSteps steps;
  steps.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    if (i == 0 && entrance) {
      run.Mask(pair, rect(a.x, a.x + width, a.y, a.y + height), {}, 0, 1, a.depthBase);
    }
    move(pair, ObjectDepth(a), i, frames);
    if (i + 1 == frames && entrance) swf::WriteRemoveObject2(pair, a.depthBase);
  };
  steps.unitStart = [&](swf::MovieFilePair& pair, const EffectUnit& unit, uint32_t k) {
    const uint16_t depth = GlyphDepth(a, k);
    swf::WritePlaceObject2(pair, GlyphCharacter(a, k), depth, a.x, a.y, a.rotation, a.alpha);
    swf::WritePlaceObject2MoveScaleAlpha(pair, depth, 1.0, 1.0, startX, a.y, alpha);
    if (!entrance) return;
    const UnitBox b = UnitBoxOf(unit);
    run.Mask(pair,
             rect(std::max(0, a.x - slideWidth / 10 + b.x), a.x + b.x + b.w, a.y + b.y,
                  a.y + b.y + b.h),
             b, 0, 1, static_cast<uint16_t>(depth - 1u));
  };
  steps.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k, uint32_t j,
                       uint32_t frames) {
    move(pair, GlyphDepth(a, k), j, frames);
    if (j + 1 == frames && entrance) {
      swf::WriteRemoveObject2(pair, static_cast<uint16_t>(GlyphDepth(a, k) - 1u));
    }
  };
  return WriteEffectFrames(a, steps);
}

}  // namespace effects
