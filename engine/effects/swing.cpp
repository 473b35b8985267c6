// Swing effects: Float swings the object in on a quarter ellipse while it turns upright and fades
// in; Boomerang also squeezes it to nothing and back about its centre. Exits run backwards.
// Positions enter the formulas as 16-bit patterns and reach the writers wrapped back to signed.
#include <cmath>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/swf/displaylist.h"

namespace effects {
namespace {

struct Swing {
  double bx = 0.0, by = 0.0;  // position, or Boomerang's base point
  // Radians; 0 is upright, and both effects swing between 0 and minus a quarter turn.
  double theta = 0.0;
  // Applied to the horizontal scale only; Float leaves it at 1.
  double s = 1.0;
  int32_t alpha = 0;
};

// Turns an unsigned 16-bit position back into a signed one: 65436 becomes -100. The value must fit
// 32 bits before it is cut to 16.
int32_t Wrap(double v) { return static_cast<int16_t>(static_cast<int32_t>(std::trunc(v))); }

struct Frame {
  // Offsets can be added to these patterns freely, because Wrap drops multiples of 65536: -100 is
  // held as 65436, and adding 200 gives 65636, which wraps to 100.
  double x, y, w, h;  // x, y and the slide size as unsigned 16-bit values
  int32_t alpha;
  bool entrance;
  int32_t endX, endY;
};

Frame FrameOf(const EffectGeneratorArgs& a) {
  const bool entrance = IsEntrance(a.buildType);
  return {static_cast<double>(static_cast<uint16_t>(a.x)),
          static_cast<double>(static_cast<uint16_t>(a.y)),
          static_cast<double>(static_cast<uint16_t>(a.slideWidth)),
          static_cast<double>(static_cast<uint16_t>(a.slideHeight)),
          a.alpha,
          entrance,
          entrance ? a.x : HiddenX(a),
          entrance ? a.y : HiddenY(a)};
}

// An entrance spends the first 60% of the frames on the arc, from (x + 0.4w, y - 0.4h) to (x -
// 0.1w, y + 0.1h), and the rest on a straight line to (x, y). An exit takes the line first, for
// 40%, then the arc. With 11 frames m is 10, so an entrance's arc covers frames 0 to 5.
Swing FloatAt(const Frame& f, uint32_t i, uint32_t frames) {
  const double m = frames - 1.0;
  const double halfW = std::floor(f.w / 2), halfH = std::floor(f.h / 2);
  Swing s;
  // Without this return m would be 0 and a divisor below. The position can stay 0 because
  // WriteSwing replaces it in the last frame.
  if (frames < 2) {
    s.theta = f.entrance ? 0.0 : -kQuarterTurn;
    s.alpha = f.entrance ? f.alpha : 0;
    return s;
  }
  // The product is formed in 64 bits before dividing, so it can't overflow and the last frame
  // reaches the full alpha exactly.
  s.alpha = f.entrance ? static_cast<int32_t>(int64_t{f.alpha} * i / int64_t(m))
                       : f.alpha + static_cast<int32_t>(-int64_t{f.alpha} * i / int64_t(m));
  if (f.entrance) {
    if (i < 0.6 * m) {
      const double an = i * kQuarterTurn / (0.6 * m);
      s.bx = std::trunc(std::cos(an) * halfW + (f.x - 0.1 * f.w));
      s.by = std::trunc(std::sin(an) * halfH + (f.y - 0.4 * f.h));
      s.theta = an - kQuarterTurn;
    } else {
      // Starts where the arc ended, at (x - 0.1w, y + 0.1h), so the two parts join without a jump.
      s.bx = std::trunc((f.x - 0.1 * f.w) + f.w * (i - 0.6 * m) * 0.1 / (0.4 * m));
      s.by = std::trunc((0.1 * f.h + f.y) - f.h * (i - 0.6 * m) * 0.1 / (0.4 * m));
    }
  } else if (i < 0.4 * m) {
    s.bx = std::trunc(f.x - f.w * i * 0.1 / (0.4 * m));
    s.by = std::trunc(f.h * i * 0.1 / (0.4 * m) + f.y);
  } else {
    // The angle runs backwards from a quarter turn, so the arc begins at the point where the
    // straight part stopped.
    const double turned = (i - 0.4 * m) * kQuarterTurn / (0.6 * m);
    const double b = kQuarterTurn - turned;
    s.bx = std::trunc(std::cos(b) * halfW + (f.x - 0.1 * f.w));
    s.by = std::trunc(std::sin(b) * halfH + (f.y - 0.4 * f.h));
    s.theta = -turned;
  }
  return s;
}

// Both halves take the same number of steps. The width shrinks from 1 to 0 in the first and grows
// back to 1 in the second, so the object is edge-on at the turning point (x, y + 0.1h). Alpha
// changes only during the arc: the first half of an entrance, the second half of an exit.
Swing BoomerangAt(const Frame& f, uint32_t i, uint32_t frames) {
  Swing s;
  if (frames < 2) {
    s.theta = f.entrance ? 0.0 : -kQuarterTurn;
    s.alpha = f.entrance ? f.alpha : 0;
    return s;
  }
  const double h = 0.5 * (frames - 1.0);
  const double halfW = std::floor(f.w / 2);
  const auto arcX = [&](double angle) { return std::trunc(std::cos(angle) * halfW + f.x); };
  const auto arcY = [&](double angle) {
    return std::trunc(std::sin(angle) * f.h * 0.3 + (f.y - 0.2 * f.h));
  };
  if (f.entrance && i < h) {
    const double an = i * kQuarterTurn / h;
    s = {arcX(an), arcY(an), an - kQuarterTurn, 1.0 - i / h,
         static_cast<int32_t>(int64_t{f.alpha} * i / h)};
  } else if (f.entrance) {
    s = {f.x, std::trunc((0.1 * f.h + f.y) - f.h * (i - h) * 0.1 / h), 0.0, (i - h) / h, f.alpha};
  } else if (i < h) {
    s = {f.x, std::trunc(f.h * i * 0.1 / h + f.y), 0.0, 1.0 - i / h, f.alpha};
  } else {
    const double turned = (i - h) * kQuarterTurn / h;
    s = {arcX(kQuarterTurn - turned), arcY(kQuarterTurn - turned), -turned, (i - h) / h,
         static_cast<int32_t>(f.alpha - f.alpha * (i - h) / h)};
  }
  return s;
}

enum class Kind : uint8_t { Float, Boomerang };

// The placement of frame i: the matrix with alpha, then its display line. The last frame sits at
// the end position (Boomerang: its base point there).
void WriteSwing(swf::MovieFilePair& pair, Kind kind, const Frame& f, uint16_t depth, double w2,
                double h2, uint32_t i, uint32_t frames) {
  Swing s = kind == Kind::Float ? FloatAt(f, i, frames) : BoomerangAt(f, i, frames);
  // Only the position is replaced here; angle, scale and alpha keep the values computed for the
  // last frame.
  if (i + 1 >= frames) {
    s.bx = f.endX;
    s.by = f.endY;
  }
  const double c = std::cos(s.theta), sn = std::sin(s.theta);
  int32_t x = Wrap(s.bx), y = Wrap(s.by);
  if (kind == Kind::Boomerang) {
    // Moves the origin so that the centre (w2, h2) lands on the base point plus (w2, h2), whatever
    // the turn and squeeze. Upright with s = 0.5 and w2 = 50, x shifts by 50 - 25 = 25. Float has
    // no such shift and turns about its origin.
    x = Wrap(s.bx + std::trunc(w2 - (c * w2 * s.s - sn * h2)));
    y = Wrap(s.by + std::trunc(h2 - (sn * w2 + c * h2)));
  }
  swf::WritePlaceObject2MoveMatrixAlpha(pair, depth, c * s.s, c, sn, -sn, x, y, s.alpha);
  swf::WritePlaceObject2MoveAlphaLine(pair, depth, s.s, 1.0, x, y,
                                      static_cast<int32_t>(s.theta * 180.0 / kHalfTurn), s.alpha);
}

int32_t WriteSwingEffect(const EffectGeneratorArgs& a, Kind kind) {
  const Frame f = FrameOf(a);
  // Halved as integers, so a width of 101 gives 50.
  const double w2 = static_cast<uint16_t>(a.width) / 2, h2 = static_cast<uint16_t>(a.height) / 2;
  EffectSteps steps;
  steps.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    WriteSwing(pair, kind, f, ObjectDepth(a), w2, h2, i, frames);
  };
  steps.unitStart = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k) {
    // The glyph must be placed at its depth first, since the move records after it only change
    // what is already there.
    swf::WritePlaceObject2(pair, GlyphCharacter(a, k), GlyphDepth(a, k), a.x, a.y, a.rotation,
                           a.alpha);
    if (f.entrance) {
      // This is Float's position for frame 0; alpha 0 keeps the glyph unseen until its own steps
      // begin.
      swf::WritePlaceObject2MoveScaleAlpha(pair, GlyphDepth(a, k), 1.0, 1.0,
                                           Wrap(f.x + 0.4 * f.w), Wrap(f.y - 0.4 * f.h), 0);
    } else {
      swf::WritePlaceObject2MoveScaleAlpha(pair, GlyphDepth(a, k), 1.0, 1.0, a.x, a.y, a.alpha);
    }
  };
  steps.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit& unit, uint32_t k, uint32_t j,
                       uint32_t frames) {
    const double l = unit.box.left, t = unit.box.top;
    // The pivot is the middle of the unit's box and not of the whole object: a box from 10 to 41
    // gives 10 + 15 = 25.
    const double uw = l + std::trunc((unit.box.right - l) / 2);
    const double uh = t + std::trunc((unit.box.bottom - t) / 2);
    WriteSwing(pair, kind, f, GlyphDepth(a, k), uw, uh, j, frames);
  };
  return WriteEffectFrames(a, steps);
}

}  // namespace

int32_t WriteEffectFloat(const EffectGeneratorArgs& a) { return WriteSwingEffect(a, Kind::Float); }
int32_t WriteEffectBoomerang(const EffectGeneratorArgs& a) {
  return WriteSwingEffect(a, Kind::Boomerang);
}

}  // namespace effects
