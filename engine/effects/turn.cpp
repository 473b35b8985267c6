// Turn, swivel and zoom effects: the object (or each glyph, or each word) is scaled and turned
// about its own centre; each step's translation keeps that centre in place.
#include <cmath>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/swf/displaylist.h"

namespace effects {
namespace {

constexpr double kTurn = 6.283185307;

enum class Turn : uint8_t { FadedZoom, FadedSwivel, Flip, GrowAndTurn };

// The centre of the member relative to (x, y).
struct TurnCentre {
  // Held as reals because FadedSwivel keeps half units; the other kinds store whole numbers here.
  double hw = 0.0, hh = 0.0;
};

// A width of 101 gives 50.5 for FadedSwivel and 50 for the other kinds, whose halves are cut
// before the conversion to double.
TurnCentre WholeTurnCentre(const EffectGeneratorArgs& a, Turn kind) {
  const uint16_t w = static_cast<uint16_t>(a.width), h = static_cast<uint16_t>(a.height);
  if (kind == Turn::FadedSwivel) return {w / 2.0, h / 2.0};
  return {static_cast<double>(w / 2), static_cast<double>(h / 2)};
}

// The edges are read as signed 16-bit values, so a box may start left of or above the object's
// origin. With left 10 and right 15 the centre is 12.5 for FadedSwivel and 12 for the rest.
TurnCentre UnitTurnCentre(const text::GlyphBox& box, Turn kind) {
  const int32_t l = static_cast<int16_t>(box.left), t = static_cast<int16_t>(box.top);
  const int32_t r = static_cast<int16_t>(box.right), b = static_cast<int16_t>(box.bottom);
  if (kind == Turn::FadedSwivel) return {(l + r) / 2.0, (t + b) / 2.0};
  if (kind == Turn::FadedZoom) {
    return {static_cast<double>(l + static_cast<uint16_t>(r - l) / 2),
            static_cast<double>(t + static_cast<uint16_t>(b - t) / 2)};
  }
  return {static_cast<double>(l + (r - l) / 2), static_cast<double>(t + (b - t) / 2)};
}

// Start and end of a value; the exit runs the entrance backwards unless given its own.
struct Span {
  double from = 0.0, to = 0.0;
  double At(uint32_t i, uint32_t frames) const { return InterpolateReal(from, to, i, frames); }
};

// Cuts toward zero; the result goes only into the display lines, while the matrices use the
// radians.
int32_t DegreesOf(double angle) { return static_cast<int32_t>(angle * 180.0 / kHalfTurn); }

// Writes one step of one member, whole object or unit, at the given depth. Each kind derives its
// translation from the same rule: the centre minus the transformed centre, added to the placement,
// so that c stays put while the member scales or turns.
void WriteTurnStep(swf::MovieFilePair& pair, const EffectGeneratorArgs& a, Turn kind,
                   uint16_t depth, const TurnCentre& c, uint32_t i, uint32_t frames) {
  const bool entrance = IsEntrance(a.buildType);
  // Flip leaves this opacity out of its tags; the other three kinds fade with it.
  const int32_t o = entrance ? InterpolateInt(0, a.alpha, i, frames)
                             : InterpolateInt(a.alpha, 0, i, frames);
  switch (kind) {
    case Turn::FadedZoom: {
      const Span s = entrance ? Span{0.0, 1.0} : Span{1.0, 0.0};
      // At scale 0 the origin must sit on the centre, and at scale 1 on (x, y). With x 100 and
      // half width 50 an entrance therefore moves from 150 to 100 as it grows.
      const int32_t cx = a.x + static_cast<int32_t>(c.hw), cy = a.y + static_cast<int32_t>(c.hh);
      const int32_t x = entrance ? InterpolateInt(cx, a.x, i, frames) : InterpolateInt(a.x, cx, i, frames);
      const int32_t y = entrance ? InterpolateInt(cy, a.y, i, frames) : InterpolateInt(a.y, cy, i, frames);
      const double sc = s.At(i, frames);
      swf::WritePlaceObject2MoveRotatedAlpha(pair, depth, sc, sc, 0.0, 0.0, x, y, a.rotation, o);
      break;
    }
    case Turn::FadedSwivel: {
      // Both ranges span one and a quarter turns. The entrance goes from 3/2 pi, where the cosine
      // is 0 and the member is edge-on, to 4 pi, where it is 1; the exit goes from 1 to 0.
      const Span angle = entrance ? Span{4.71238898025, 12.566370614} : Span{0.0, 7.85398163375};
      const double cosine = std::cos(angle.At(i, frames)), sy = std::sin(kQuarterTurn);
      // A negative cosine mirrors the member, and the shift makes up for it: at -1 the origin
      // moves right by twice hw, which puts the mirrored picture back over the same area.
      const int32_t x = static_cast<int32_t>((1.0 - cosine) * c.hw + a.x);
      const int32_t y = static_cast<int32_t>((1.0 - sy) * c.hh + a.y);
      swf::WritePlaceObject2MoveScaleAlpha(pair, depth, cosine, sy, x, y, o);
      break;
    }
    case Turn::Flip: {
      // The turn runs forward for entrance and exit alike; only the vertical travel differs.
      const double theta = Span{0.0, kTurn}.At(i, frames);
      // An entrance comes down from one height above the slide's top edge, and an exit leaves
      // through the bottom edge at slideHeight.
      const int32_t top = entrance ? InterpolateInt(-static_cast<int32_t>(static_cast<uint16_t>(a.height)), a.y, i, frames)
                                   : InterpolateInt(a.y, a.slideHeight, i, frames);
      const double co = std::cos(theta), si = std::sin(theta);
      // The offsets use the same terms as the matrix below, including the squared cosine in the
      // horizontal scale, so a change to one must be made in the other. At half a turn the factors
      // are 1 and -1, giving no horizontal shift and a vertical one of twice hh.
      const int32_t tx = a.x + static_cast<int32_t>(c.hw - (co * co * c.hw - si * c.hh));
      const int32_t ty = top + static_cast<int32_t>(c.hh - (si * c.hw + co * c.hh));
      swf::WritePlaceObject2MoveMatrix(pair, depth, co * co, co, si, -si, tx, ty);
      swf::WritePlaceObject2MoveLine(pair, depth, co, 1.0, tx, ty, DegreesOf(theta));
      break;
    }
    case Turn::GrowAndTurn: {
      const Span scale = entrance ? Span{0.0, 1.0} : Span{1.0, 0.0};
      const Span angle = entrance ? Span{kQuarterTurn, 0.0} : Span{0.0, kQuarterTurn};
      const double s = scale.At(i, frames), theta = angle.At(i, frames);
      const double co = std::cos(theta), si = std::sin(theta);
      // The scale multiplies the rotated centre, not the centre itself. At scale 0 the origin lies
      // on the centre, and at scale 1 with angle 0 both offsets vanish, leaving (x, y).
      const int32_t tx = a.x + static_cast<int32_t>(c.hw - (co * c.hw - si * c.hh) * s);
      const int32_t ty = a.y + static_cast<int32_t>(c.hh - (si * c.hw + co * c.hh) * s);
      swf::WritePlaceObject2MoveMatrixAlpha(pair, depth, s * co, s * co, s * si, -s * si, tx, ty, o);
      swf::WritePlaceObject2MoveAlphaLine(pair, depth, s, s, tx, ty, DegreesOf(theta), o);
      break;
    }
  }
}

// Supplies WriteEffectFrames with three callbacks that all end in WriteTurnStep: one for the whole
// object, one that first places a unit, and one for its later steps. They capture locals by
// reference, so they are valid only during this call.
int32_t WriteTurnEffect(const EffectGeneratorArgs& a, Turn kind) {
  const TurnCentre whole = WholeTurnCentre(a, kind);
  const bool byCharacter = ChooseBuildMode(a.glyphCount, a.textUnit) == BuildMode::ByCharacter;
  EffectSteps steps;
  steps.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    WriteTurnStep(pair, a, kind, ObjectDepth(a), whole, i, frames);
  };
  steps.unitStart = [&](swf::MovieFilePair& pair, const EffectUnit& unit, uint32_t k) {
    const TurnCentre c = UnitTurnCentre(unit.box, kind);
    int32_t px = a.x, py = a.y;
    // A letter entering with FadedZoom is placed on its centre, the point where step 0 also puts
    // it at scale 0.
    if (kind == Turn::FadedZoom && byCharacter && IsEntrance(a.buildType)) {
      px += static_cast<int32_t>(c.hw);
      py += static_cast<int32_t>(c.hh);
    }
    // The character has to be placed at its depth before the step below can move it there.
    swf::WritePlaceObject2(pair, GlyphCharacter(a, k), GlyphDepth(a, k), px, py, a.rotation, a.alpha);
    // This callback receives no frame count, so step 0 is written as the first of a nominal two
    // frames.
    WriteTurnStep(pair, a, kind, GlyphDepth(a, k), c, 0, 2);
  };
  steps.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit& unit, uint32_t k, uint32_t j,
                       uint32_t frames) {
    WriteTurnStep(pair, a, kind, GlyphDepth(a, k), UnitTurnCentre(unit.box, kind), j, frames);
  };
  return WriteEffectFrames(a, steps);
}

}  // namespace

int32_t WriteEffectFadedZoom(const EffectGeneratorArgs& a) {
  return WriteTurnEffect(a, Turn::FadedZoom);
}
int32_t WriteEffectFadedSwivel(const EffectGeneratorArgs& a) {
  return WriteTurnEffect(a, Turn::FadedSwivel);
}
int32_t WriteEffectFlip(const EffectGeneratorArgs& a) { return WriteTurnEffect(a, Turn::Flip); }
int32_t WriteEffectGrowAndTurn(const EffectGeneratorArgs& a) {
  return WriteTurnEffect(a, Turn::GrowAndTurn);
}

}  // namespace effects
