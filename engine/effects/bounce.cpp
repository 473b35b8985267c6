// Bounce: the object drops under gravity and bounces three times, squashed at each impact,
// drifting right, clipped on one side of a line. EaseIn: an entrance slides in from the left by
// the object's width, clipped to the box it will occupy; an exit slides left by a fifth of the
// slide while it fades out. Masks are in slide coordinates.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/maskframes.h"
#include "engine/swf/displaylist.h"
#include "engine/transitions/clipmask.h"

namespace effects {
namespace {

struct BounceSegment {
  double end;     // upper boundary, fraction of T (the last row has none)
  double apex;    // apex height as a fraction of H below (exit) or above (entrance) y
  double half;    // w0 as a fraction of T
  double origin;  // where tau is counted from, fraction of T (-1: t1)
  int squash;     // 0 none, 1 over w0, 2 over the given length
  double squashLength;
};

// Entrance rows (fractions n/823) and exit rows (n/1023).
constexpr std::array<BounceSegment, 7> kBounceIn = {{
    {200.0 / 823, -1.0, 0.0, 0.0, 0, 0.0},
    {341.0 / 823, -0.5, 141.0 / 823, -1.0, 1, 0.0},
    {482.0 / 823, -0.5, 141.0 / 823, -1.0, 0, 0.0},
    {582.0 / 823, -0.25, 100.0 / 823, 482.0 / 823, 1, 0.0},
    {682.0 / 823, -0.25, 100.0 / 823, 482.0 / 823, 0, 0.0},
    {752.0 / 823, -0.125, 70.0 / 823, 682.0 / 823, 2, 71.0 / 823},
    {2.0, -0.125, 70.0 / 823, 682.0 / 823, 0, 0.0},
}};
constexpr std::array<BounceSegment, 8> kBounceOut = {{
    {200.0 / 1023, 0.0, 0.0, 0.0, 0, 0.0},
    {341.0 / 1023, 0.5, 141.0 / 1023, -1.0, 1, 0.0},
    {482.0 / 1023, 0.5, 141.0 / 1023, -1.0, 0, 0.0},
    {582.0 / 1023, 0.75, 100.0 / 1023, 482.0 / 1023, 1, 0.0},
    {682.0 / 1023, 0.75, 100.0 / 1023, 482.0 / 1023, 0, 0.0},
    {752.0 / 1023, 0.875, 70.0 / 1023, 682.0 / 1023, 2, 71.0 / 1023},
    {823.0 / 1023, 0.875, 70.0 / 1023, 682.0 / 1023, 0, 0.0},
    {2.0, 1.0, 0.0, 823.0 / 1023, 0, 0.0},
}};

struct BounceStep {
  int segment = 1;
  double x = 0.0, y = 0.0, s = 1.0;
};

struct Bounce {
  bool entrance;
  double x, y, height, slideWidth, slideHeight, drop, drift, startX, startY, t, t1;

  Bounce(const EffectGeneratorArgs& a, uint32_t frames)
      : entrance(IsEntrance(a.buildType)),
        // Positions signed: the same steps at positions >= 0, no jump for a start left or above.
        x(a.x),
        y(a.y),
        height(static_cast<uint16_t>(a.height)),
        slideWidth(static_cast<uint16_t>(a.slideWidth)),
        slideHeight(static_cast<uint16_t>(a.slideHeight)),
        drop(0.3 * slideHeight),
        // A single frame does not drift.
        drift(frames > 1 ? 0.2 * slideWidth / (frames - 1.0) : 0.0),
        startX(entrance ? std::trunc(x - 0.2 * slideWidth) : x),
        startY(entrance ? std::trunc(y - drop) : y),
        t(frames),
        t1((entrance ? 200.0 / 823 : 200.0 / 1023) * t) {}

  // Step k for a unit of height h.
  BounceStep At(double k, double h) const {
    BounceStep out;
    const auto rows = entrance ? std::span<const BounceSegment>(kBounceIn)
                               : std::span<const BounceSegment>(kBounceOut);
    size_t row = 0;
    while (row + 1 < rows.size() && k > rows[row].end * t) ++row;
    const BounceSegment& seg = rows[row];
    out.segment = static_cast<int>(row) + 1;
    const bool falling = !entrance && row == 7;
    const double g = falling ? 0.0 : drop / (t1 * t1);
    const double v = falling ? height / t1 : 0.0;
    const double tau = k - (seg.origin < 0 ? t1 : seg.origin * t);
    const double w0 = seg.half * t;
    if (seg.squash == 1) out.s = 0.7 + 0.3 * tau / w0;
    if (seg.squash == 2) out.s = 0.7 + 0.3 * tau / (seg.squashLength * t);
    out.x = falling ? startX + drift * 8.23 / 10.23 * t : startX + k * drift;
    out.y = y + seg.apex * drop + g * (tau - w0) * (tau - w0) + v * tau + (1.0 - out.s) * h;
    return out;
  }
};

// The rectangle (x1, x2, y1, y2) in slide coordinates as a mask.
MaskWriter SlideRect(int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
  return [x1, x2, y1, y2](swf::MovieFilePair& pair, const UnitBox&, int32_t, int32_t, int32_t id) {
    transitions::WriteClipRect(pair, x1, x2, y1, y2, id);
  };
}

}  // namespace

int32_t WriteEffectBounce(const EffectGeneratorArgs& a) {
  const bool entrance = IsEntrance(a.buildType);
  const int32_t endY = entrance ? a.y : HiddenY(a);
  const int32_t sw = static_cast<uint16_t>(a.slideWidth), sh = static_cast<uint16_t>(a.slideHeight);
  MaskRun run{a};
  run.atSlideOrigin = true;
  const auto rect = SlideRect;
  const auto move = [&](swf::MovieFilePair& pair, uint16_t depth, const Bounce& b, uint32_t k,
                        uint32_t frames, double h, bool floorY) {
    const BounceStep st = b.At(k, h);
    int32_t y = static_cast<int32_t>(floorY ? std::floor(st.y) : std::trunc(st.y));
    // The last step lands at the end position at full height: an entrance's last bounce is
    // still squashed there, and nothing after it would stretch the object back.
    double squash = st.s;
    if (k + 1 >= frames) {
      y = endY;
      squash = 1.0;
    }
    // A single frame shows the end state: no drift, the object at its own x.
    const int32_t x = frames < 2 ? a.x : static_cast<int32_t>(st.x);
    swf::WritePlaceObject2MoveScale(pair, depth, 1.0, squash, x, y);
  };
  EffectSteps steps;
  steps.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    const Bounce b(a, frames);
    if (entrance) {
      if (i > 0) swf::WriteRemoveObject2(pair, a.depthBase);
      if (b.At(i, b.height).segment == 1) {
        const double m = 0.2 * b.drop >= b.height
                             ? std::floor(0.8 * b.drop)
                             : std::floor((b.drop - b.height) +
                                          (0.8 * b.drop - (b.drop - b.height)) * i / b.t1);
        run.Mask(pair, rect(0, sw, static_cast<int32_t>(std::trunc(b.y - m)), sh), {}, 0, 1,
                 a.depthBase);
      } else {
        run.Mask(pair, rect(0, sw, 0, sh), {}, 0, 1, a.depthBase);
      }
    } else if (i == 0) {
      run.Mask(pair, rect(0, sw, 0, static_cast<int32_t>(std::trunc(b.y + b.height + b.drop))),
               {}, 0, 1, a.depthBase);
    }
    move(pair, ObjectDepth(a), b, i, frames, b.height, true);
    if (i + 1 == frames) swf::WriteRemoveObject2(pair, a.depthBase);
  };
  const Bounce glyphFrame(a, EffectFrameCount(a.duration));
  const bool byCharacter = ChooseBuildMode(a.glyphCount, a.textUnit) == BuildMode::ByCharacter;
  steps.unitStart = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k) {
    const uint16_t depth = GlyphDepth(a, k);
    swf::WritePlaceObject2(pair, GlyphCharacter(a, k), depth, a.x, a.y, a.rotation, a.alpha);
    const Bounce& b = glyphFrame;
    swf::WritePlaceObject2MoveScale(pair, depth, 1.0, 1.0,
                                    byCharacter ? static_cast<int32_t>(b.startX) : a.x,
                                    static_cast<int32_t>(b.startY));
    // The glyph's own bottom edge, also when the word's box is the unit.
    const double bottom = static_cast<int16_t>(GlyphBoxOf(a, k).bottom);
    const MaskWriter mask =
        entrance ? rect(0, sw,
                        static_cast<int32_t>(std::trunc(
                            b.y - (0.2 * b.drop < bottom ? b.drop - bottom : 0.8 * b.drop))),
                        sh)
                 : rect(0, sw, 0, static_cast<int32_t>(std::trunc(bottom + b.y + b.drop)));
    run.Mask(pair, mask, {}, 0, 1, static_cast<uint16_t>(depth - 1u));
  };
  steps.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit& unit, uint32_t k, uint32_t j,
                       uint32_t frames) {
    const UnitBox box = BoxOf(unit);
    move(pair, GlyphDepth(a, k), glyphFrame, j, frames, box.height, false);
    if (j + 1 == frames)
      swf::WriteRemoveObject2(pair, static_cast<uint16_t>(GlyphDepth(a, k) - 1u));
  };
  return WriteEffectFrames(a, steps);
}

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
  const auto rect = SlideRect;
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
    const UnitBox b = BoxOf(unit);
    run.Mask(pair,
             rect(std::max(0, a.x - slideWidth / 10 + b.left), a.x + b.left + b.width, a.y + b.top,
                  a.y + b.top + b.height),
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
