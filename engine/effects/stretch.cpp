// Stretch and Stretchy: the object opens from a line along one axis, or is squeezed from twice
// its width to its width while it fades in (the exits the reverse).
#include <cmath>
#include <cstdio>

#include "engine/assembly/fragments.h"
#include "engine/core/engine.h"
#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/unitbox.h"
#include "engine/swf/displaylist.h"

namespace effects {

// The width follows a cosine and the height a sine, each between two angles chosen by direction
// and build type, so the opening follows a curve and not a straight line. The place is adjusted
// along with the scale so that the anchor of a whole object holds still. The step function
// captures locals by reference, so the plan must not outlive this call.
int32_t WriteEffectStretch(const EffectGeneratorArgs& a) {
  const std::string& d = a.direction;
  const bool across = d == "Horizontal" || d == "Left" || d == "Right";
  const bool upDown = d == "Down" || d == "Up";
  if (!across && !upDown) return WriteEffectHold(a);  // no rule for the word: unchanged
  const bool entrance = IsEntrance(a.buildType);
  constexpr double kQuarter = 1.57079632675;
  // These defaults give cos(0) = 1 and sin(quarter turn) = 1, so the axis that is not chosen below
  // keeps its full size.
  double a0 = 0, a1 = 0, b0 = kQuarter, b1 = kQuarter;
  if (across) {
    // From three quarters of a turn to a full turn the cosine rises from 0 to 1; the exit's range,
    // 0 to a quarter, takes it from 1 back to 0.
    a0 = entrance ? 4.71238898025 : 0.0;
    a1 = entrance ? 6.283185307 : kQuarter;
  } else {
    // The sine rises from 0 to 1 on entrance; on exit it runs on from a quarter to a half turn and
    // falls from 1 to 0.
    b0 = entrance ? 0.0 : kQuarter;
    b1 = entrance ? kQuarter : 3.1415926535;
  }
  const double r = static_cast<uint16_t>(a.rotation) * 6.283185307 / 360.0;
  const double cr = std::cos(r), sr = std::sin(r);
  // The point of the unit that stays in place.
  const auto anchor = [&](const StepUnit& u, double* ax, double* ay) {
    // A whole object is measured from its own origin, so its box starts at 0, 0; other units use
    // their own box.
    const int32_t w = u.whole ? static_cast<uint16_t>(a.width) : u.box.width;
    const int32_t h = u.whole ? static_cast<uint16_t>(a.height) : u.box.height;
    const int32_t left = u.whole ? 0 : u.box.left, top = u.whole ? 0 : u.box.top;
    *ax = 0;
    *ay = 0;
    if (d == "Horizontal") {
      *ax = static_cast<uint32_t>(left + left + w) / 2u;
      *ay = static_cast<uint32_t>(top + top + h) / 2u;
    } else if (d == "Down") {
      *ay = top + h;
    } else if (d == "Left") {
      *ax = left;
    } else if (d == "Right") {
      *ax = left + w;
    } else {
      *ay = top;
    }
  };
  TransformPlan plan;
  plan.glyphStartX = a.x;
  plan.glyphStartY = a.y;
  plan.step = [&](swf::MovieFilePair& pair, const StepUnit& u) {
    const double sx = std::cos(InterpolateReal(a0, a1, u.k, u.frames));
    const double sy = std::sin(InterpolateReal(b0, b1, u.k, u.frames));
    double ax = 0, ay = 0;
    anchor(u, &ax, &ay);
    int32_t x = a.x, y = a.y;
    if (u.whole) {
      // Scaling works from the object's origin, so this shift, turned by the rotation, makes up
      // for what the anchor would move. With Right, width 200, no rotation and sx = 0.25, x grows
      // by 0.75 * 200 = 150 and the right edge stays at 150 + 50 = 200 from a.x.
      x = Trunc(a.x + (1 - sx) * ax * cr - (1 - sy) * ay * sr);
      y = Trunc(a.y + (1 - sx) * ax * sr + (1 - sy) * ay * cr);
    } else if (u.k > 0) {
      x = Trunc(a.x + (1 - sx * cr) * ax);
      y = Trunc(a.y + (1 - sy * cr) * ay);
    }
    swf::WritePlaceObject2MoveMatrix(pair, u.depth, sx * cr, sy * cr, sx * sr, -sy * sr,
                                     static_cast<int16_t>(x), static_cast<int16_t>(y));
    if (u.whole && driver::Settings().DisplayListEnabled != 0) {
      char line[96];
      std::snprintf(line, sizeof line, "<po>%d,,,,%.2f,%.2f,%d</po>", u.depth, sx, sy,
                    static_cast<uint16_t>(a.rotation));
      swf::WriteDisplayLine(pair, line);
    }
  };
  plan.glyphStartStep = true;
  return WriteTransformEffect(a, plan);
}

int32_t WriteEffectStretchy(const EffectGeneratorArgs& a) {
  const bool entrance = IsEntrance(a.buildType);
  const int32_t half = static_cast<uint16_t>(a.width) / 2;
  // The object scales from its left edge, so the wide end lies half a width to the left: at width
  // 100 it covers a.x - 50 to a.x + 150, and its centre stays at a.x + 50.
  const int32_t x0 = entrance ? a.x - half : a.x, x1 = entrance ? a.x : a.x - half;
  const double s0 = entrance ? 2.0 : 1.0, s1 = entrance ? 1.0 : 2.0;
  const int32_t alpha0 = entrance ? 0 : a.alpha, alpha1 = entrance ? a.alpha : 0;
  const int32_t lastX = entrance ? a.x : HiddenX(a);
  TransformPlan plan;
  plan.glyphStartX = static_cast<int16_t>(x0);
  plan.glyphStartY = a.y;
  plan.glyphStartStep = true;
  plan.endX = lastX;
  plan.endY = a.y;
  plan.step = [&](swf::MovieFilePair& pair, const StepUnit& u) {
    // Only the whole object jumps to lastX in its last frame, which for an exit is HiddenX; other
    // units finish at x1.
    const int32_t x =
        u.whole && u.IsLast() ? lastX : InterpolateInt(x0, x1, u.k, u.frames);
    swf::WritePlaceObject2MoveScaleAlpha(pair, u.depth, InterpolateReal(s0, s1, u.k, u.frames), 1.0,
                                         static_cast<int16_t>(x), a.y,
                                         InterpolateInt(alpha0, alpha1, u.k, u.frames));
  };
  const int32_t result = WriteTransformEffect(a, plan);
  // The text put back after an exit stays transparent.
  if (!entrance && ChooseBuildMode(a.glyphCount, a.textUnit) != BuildMode::WholeObject &&
      ChooseBuildMode(a.glyphCount, a.textUnit) != BuildMode::Nothing) {
    swf::MovieFilePair end = assembly::OpenAnimEndFragment(a.workFolder, a.animationNumber);
    swf::WritePlaceObject2Alpha(end, ObjectDepth(a), 0);
    swf::CloseMovieFilePair(end);
  }
  return result;
}

}  // namespace effects
