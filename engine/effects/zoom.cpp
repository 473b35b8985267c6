// Zoom, Whip and Zip: entrances and exits that scale, move and fade the object frame by frame.
#include <cmath>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/geometry.h"
#include "engine/effects/maskframes.h"
#include "engine/effects/unitbox.h"
#include "engine/swf/displaylist.h"

namespace effects {

// An entrance and an exit share one interpolation: ends() gives the zoomed box as the start for an
// entrance and as the end for an exit, and (a.x, a.y) is the other end. WriteTransformEffect calls
// the step for each unit.
int32_t WriteEffectZoom(const EffectGeneratorArgs& a) {
  const bool entrance = IsEntrance(a.buildType);
  const std::string& variant = a.direction;
  const double s0 = entrance ? 0.0 : 1.0;
  const double from = GetZoomStartScale(variant, a.buildType);
  const double to = GetZoomEndScale(variant, a.buildType);
  const Point16 final = RevealFinal(a);
  // The unit's start and end positions: its target box (of its own size, offset by its place in
  // the text) at the zoomed end.
  struct Ends {
    int32_t x0, y0, x1, y1;
  };
  const auto ends = [&](const StepUnit& u) {
    // The scales above come from a.buildType, but an entrance looks up its zoomed position with
    // type 8 whatever its own build type is.
    const int32_t type = entrance ? 8 : a.buildType;
    const int32_t tx = GetZoomLeft(a.x, a.y, a.slideWidth, a.slideHeight, u.box.width,
                                   u.box.height, variant, type) + (u.whole ? 0 : u.box.left);
    const int32_t ty = GetZoomTop(a.x, a.y, a.slideWidth, a.slideHeight, u.box.width,
                                  u.box.height, variant, type) + (u.whole ? 0 : u.box.top);
    return entrance ? Ends{tx, ty, a.x, a.y} : Ends{a.x, a.y, tx, ty};
  };
  TransformPlan plan;
  plan.glyphStartX = a.x;  // each glyph is moved to its own start by step 0
  plan.glyphStartY = a.y;
  plan.glyphStartStep = true;
  plan.step = [&](swf::MovieFilePair& pair, const StepUnit& u) {
    // The whole object's last step writes its final position with its own scale and alpha instead
    // of an interpolated state. The return keeps the interpolated move from overwriting it.
    if (u.whole && u.IsLast()) {
      swf::WritePlaceObject2Move(pair, u.depth, final.x, final.y, a.rotation, a.alpha, a.scaleX,
                                 a.scaleY);
      return;
    }
    const Ends e = ends(u);
    // With more than one frame, step 0 uses s0 (0 for an entrance, 1 for an exit) even where the
    // variant's start scale differs. A single-frame effect goes straight to the interpolation.
    const double s = u.k == 0 && u.frames > 1 ? s0 : InterpolateReal(from, to, u.k, u.frames);
    swf::WritePlaceObject2MoveRotatedAlpha(
        pair, u.depth, s, s, 0.0, 0.0, static_cast<int16_t>(InterpolateInt(e.x0, e.x1, u.k, u.frames)),
        static_cast<int16_t>(InterpolateInt(e.y0, e.y1, u.k, u.frames)), a.rotation, 256);
  };
  return WriteTransformEffect(a, plan);
}

namespace {

// Frame 0 of the glyph modes of Whip and Zip: the glyph, then its unscaled start with alpha.
void PlaceThenScale(swf::MovieFilePair& pair, const EffectGeneratorArgs& a, uint16_t depth,
                    uint16_t character, int32_t x, int32_t y, int32_t alpha) {
  // The placement has to come first, because the move after it changes the character already at
  // that depth.
  swf::WritePlaceObject2(pair, character, depth, a.x, a.y, a.rotation, a.alpha);
  swf::WritePlaceObject2MoveScaleAlpha(pair, depth, 1.0, 1.0, x, y, alpha);
}

// Whip and Zip share this driver: the same step closure draws the whole object and the single
// glyphs. The start position and alpha serve the glyph modes alone; the whole object gets its
// frame 0 from the step itself.
int32_t WriteScaleMotion(const EffectGeneratorArgs& a, const UnitWriter& step, int32_t startX,
                         int32_t startY, int32_t startAlpha) {
  EffectSteps s;
  const uint16_t frames = EffectFrameCount(a.duration);
  s.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t n) {
    step(pair, {ObjectDepth(a), WholeBox(a), WholeCentre(a), true, i, n});
  };
  s.unitStart = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t g) {
    PlaceThenScale(pair, a, GlyphDepth(a, g), GlyphCharacter(a, g), startX, startY, startAlpha);
  };
  s.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit& unit, uint32_t g, uint32_t k,
                   uint32_t) {
    const UnitBox box = BoxOf(unit);
    // A glyph counts k against the frames of the effect's duration and scales about the centre of
    // its own box, not that of the whole text.
    step(pair, {GlyphDepth(a, g), box, CentreOf(box), false, k, frames});
  };
  return WriteEffectFrames(a, s);
}

}  // namespace

int32_t WriteEffectWhip(const EffectGeneratorArgs& a) {
  const bool entrance = IsEntrance(a.buildType);
  // The sideways swing is a tenth of the slide width, so a slide 7200 wide gives 720.
  const int32_t q = a.slideWidth / 10;
  const Point16 final = RevealFinal(a);
  const UnitWriter step = [&](swf::MovieFilePair& pair, const StepUnit& u) {
    const double f = u.k, last = u.Last();
    double s = entrance ? 1.0 : 0.0;
    // These defaults are the end state and stand unchanged on the last step, so rounding in the
    // interpolation cannot leave the object slightly off.
    int32_t x = final.x, y = final.y, alpha = entrance ? a.alpha : 0;
    if (!u.IsLast()) {
      y = a.y;
      // With last = 10 an entrance turns at frame 4 and an exit at frame 6. At frame 2 an entrance
      // has scale 0.5, half its alpha and half the swing; from frame 4 it drifts back at full
      // size.
      const double t1 = (entrance ? 0.4 : 0.6) * last;
      if (entrance && f < t1) {
        s = f / t1;
        x = Trunc(a.x + q * f / t1);
        alpha = Trunc(a.alpha * f / t1);
      } else if (entrance) {
        s = 1.0;
        x = Trunc((a.x + q) - q * (f - t1) / (0.6 * last));
        alpha = a.alpha;
      } else if (f < t1) {
        s = 1.0;
        x = Trunc(a.x + q * f / t1);
        alpha = a.alpha;
      } else {
        const double r = (f - t1) / (0.4 * last);
        s = 1.0 - r;
        x = Trunc((a.x + q) - q * r);
        alpha = Trunc(a.alpha - a.alpha * r);
      }
    }
    // Scaling works from the character's origin, so the shift by centre * (1 - s) holds the centre
    // still. A centre at 200 with s = 0.5 lands at 100, and the shift of 100 brings it back to
    // 200.
    swf::WritePlaceObject2MoveScaleAlpha(
        pair, u.depth, s, s, static_cast<int16_t>(x + Trunc(u.centre.x * (1 - s))),
        static_cast<int16_t>(y + Trunc(u.centre.y * (1 - s))), alpha);
  };
  return WriteScaleMotion(a, step, a.x, a.y, entrance ? 0 : a.alpha);
}

int32_t WriteEffectZip(const EffectGeneratorArgs& a) {
  const bool entrance = IsEntrance(a.buildType);
  const int32_t lowX = a.slideWidth / 2, lowY = Trunc(a.y + 0.4 * a.slideHeight);
  const Point16 final = RevealFinal(a);
  const UnitWriter step = [&](swf::MovieFilePair& pair, const StepUnit& u) {
    // The low point, centred on the slide for the unit's own box.
    const int32_t lx = lowX - u.box.width / 2 - (u.whole ? 0 : u.box.left);
    // lx also takes off a glyph's own offset: on a slide 7200 wide, a box 400 wide at left 1000
    // gets 3600 - 200 - 1000 = 2400, so it covers 3400 to 3800 around the middle.
    const int32_t x0 = entrance ? lx : a.x, y0 = entrance ? lowY : a.y;
    const int32_t x1 = entrance ? a.x : lx, y1 = entrance ? a.y : lowY;
    const double f = u.k, last = u.Last();
    double sx = 1.0, sy = 1.0;
    int32_t x = final.x, y = final.y, alpha = entrance ? a.alpha : 0;
    if (!u.IsLast()) {
      // The stretch phase takes 30 % of an entrance and 70 % of an exit. An entrance fades in at
      // the low point and then travels; an exit travels first and then fades out there.
      const double t1 = (entrance ? 0.3 : 0.7) * last;
      double r = 0.0;
      if (f < t1) {
        r = f / t1;
        // Both phases meet at width 2 and height 4: this one ends there at r = 1, and the other
        // starts from 2 - 0 and 4 - 0, so the size does not jump at t1.
        sx = 1.0 + r;
        sy = 1.0 + 3 * r;
        x = entrance ? x0 : Trunc(x0 + (x1 - x0) * r);
        y = entrance ? y0 : Trunc(y0 + (y1 - y0) * r);
        alpha = entrance ? Trunc(a.alpha * r) : a.alpha;
      } else {
        r = (f - t1) / ((entrance ? 0.7 : 0.3) * last);
        sx = 2.0 - r;
        sy = 4.0 - 3 * r;
        x = entrance ? Trunc(x0 + (x1 - x0) * r) : x1;
        y = entrance ? Trunc(y0 + (y1 - y0) * r) : y1;
        alpha = entrance ? a.alpha : Trunc(a.alpha - a.alpha * r);
      }
    }
    swf::WritePlaceObject2MoveScaleAlpha(
        pair, u.depth, sx, sy, static_cast<int16_t>(x + Trunc((1 - sx) * u.centre.x)),
        static_cast<int16_t>(y + Trunc((1 - sy) * u.centre.y)), alpha);
  };
  return WriteScaleMotion(a, step, entrance ? lowX : a.x, entrance ? lowY : a.y,
                          entrance ? 0 : a.alpha);
}

}  // namespace effects
