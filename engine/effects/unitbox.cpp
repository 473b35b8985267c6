/*
 * Turns one per-step function into the callbacks that WriteEffectFrames expects, and supplies the
 * geometry those steps share. WriteTransformEffect describes the whole object or a single unit as
 * a StepUnit and hands it to the plan's step, so an effect can treat both alike. A step that
 * rotates then calls WritePivot or WritePivotAlpha, which get their matrix from PivotAbout and
 * write a matrix tag followed by a display line in degrees.
 */
#include "engine/effects/unitbox.h"

#include <algorithm>
#include <cmath>

#include "engine/input/exportpages.h"

namespace effects {

UnitBox WholeBox(const EffectGeneratorArgs& a) {
  return {0, 0, static_cast<uint16_t>(a.width), static_cast<uint16_t>(a.height)};
}

UnitBox BoxOf(const EffectUnit& unit) {
  const text::GlyphBox& b = unit.box;
  return {b.left, b.top, std::max(0, b.right - b.left), std::max(0, b.bottom - b.top)};
}

Centre WholeCentre(const EffectGeneratorArgs& a) {
  return {static_cast<uint16_t>(a.width) / 2, static_cast<uint16_t>(a.height) / 2};
}

// The half is cut before left or top is added, so left 10 and width 5 give 12.
Centre CentreOf(const UnitBox& box) {
  return {box.left + box.width / 2, box.top + box.height / 2};
}

// The offset is the centre minus its scaled and rotated image. For centre (50, 20), angle 0 and
// scale 0.5 it is (25, 10): the centre shrinks to (25, 10) and the offset carries it back to (50,
// 20).
PivotMatrix PivotAbout(Centre c, double angle, double scale) {
  const double cs = std::cos(angle), sn = std::sin(angle);
  PivotMatrix m;
  m.scale = scale;
  m.cosTerm = scale * cs;
  m.sinTerm = scale * sn;
  m.dx = Trunc(c.x - scale * (cs * c.x - sn * c.y));
  m.dy = Trunc(c.y - scale * (sn * c.x + cs * c.y));
  return m;
}

// Fractions are dropped toward zero, so -30.7 degrees shows as -30.
int32_t DisplayDegrees(double angle) { return Trunc(angle * 180.0 / 3.1415926535); }

int32_t Trunc(double v) { return driver::pagescan::TruncateToInt32(v); }

}  // namespace effects

#include "engine/swf/displaylist.h"

namespace effects {

// Optional settings the plan leaves unset are passed on unset. The callbacks refer to plan and a,
// so both must outlive the WriteEffectFrames call.
int32_t WriteTransformEffect(const EffectGeneratorArgs& a, const TransformPlan& plan) {
  EffectSteps s;
  s.frames = plan.frames;
  s.unitSpacing = plan.unitSpacing;
  s.lastLaidFrame = plan.lastLaidFrame;
  s.endX = plan.endX;
  s.endY = plan.endY;
  // Needed only for the start step, because unitStart is not told the frame count.
  const uint16_t frames = plan.frames.value_or(EffectFrameCount(a.duration));
  s.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t n) {
    // The braces fill StepUnit by position, so its fields must keep their order.
    plan.step(pair, {ObjectDepth(a), WholeBox(a), WholeCentre(a), true, i, n});
  };
  s.unitStart = [&](swf::MovieFilePair& pair, const EffectUnit& unit, uint32_t g) {
    swf::WritePlaceObject2(pair, GlyphCharacter(a, g), GlyphDepth(a, g), plan.glyphStartX,
                           plan.glyphStartY, a.rotation, a.alpha);
    // The step can recognise this call by whole being false with k at 0. With a single frame it
    // also counts as the last step.
    if (plan.glyphStartStep) {
      const UnitBox box = BoxOf(unit);
      plan.step(pair, {GlyphDepth(a, g), box, CentreOf(box), false, 0, frames});
    }
  };
  s.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit& unit, uint32_t g, uint32_t k,
                   uint32_t n) {
    const UnitBox box = BoxOf(unit);
    plan.step(pair, {GlyphDepth(a, g), box, CentreOf(box), false, k, n});
  };
  return WriteEffectFrames(a, s);
}

void WritePivotAlpha(swf::MovieFilePair& pair, const StepUnit& u, int32_t x, int32_t y,
                     double angle, double scale, int32_t alpha) {
  const PivotMatrix m = PivotAbout(u.centre, angle, scale);
  // The sums keep only their low 16 bits, as signed values.
  const int32_t tx = static_cast<int16_t>(x + m.dx), ty = static_cast<int16_t>(y + m.dy);
  swf::WritePlaceObject2MoveMatrixAlpha(pair, u.depth, m.cosTerm, m.cosTerm, m.sinTerm, -m.sinTerm,
                                        tx, ty, alpha);
  swf::WritePlaceObject2MoveAlphaLine(pair, u.depth, scale, scale, tx, ty, DisplayDegrees(angle),
                                      alpha);
}

void WritePivot(swf::MovieFilePair& pair, const StepUnit& u, int32_t x, int32_t y, double angle,
                bool truncateSum) {
  PivotMatrix m = PivotAbout(u.centre, angle, 1.0);
  if (truncateSum) {
    const double cs = std::cos(angle), sn = std::sin(angle);
    // Truncating the sum matters when position and offset differ in sign: x 10 with offset -0.5
    // gives 9 here, but 10 when the offset is cut first. x is taken off again because it is added
    // back below.
    m.dx = Trunc(x + u.centre.x - (cs * u.centre.x - sn * u.centre.y)) - x;
    m.dy = Trunc(y + u.centre.y - (sn * u.centre.x + cs * u.centre.y)) - y;
  }
  const int32_t tx = static_cast<int16_t>(x + m.dx), ty = static_cast<int16_t>(y + m.dy);
  swf::WritePlaceObject2MoveMatrix(pair, u.depth, m.cosTerm, m.cosTerm, m.sinTerm, -m.sinTerm, tx,
                                   ty);
  swf::WritePlaceObject2MoveLine(pair, u.depth, 1.0, 1.0, tx, ty, DisplayDegrees(angle));
}

}  // namespace effects
