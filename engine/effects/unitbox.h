// The box and centre of what an effect step transforms: the whole object, one glyph or one word,
// in the object's own coordinates, and the rotation about that centre shared by the turning,
// tilting and rocking effects.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/effects/args.h"
#include "engine/effects/frame.h"
#include "engine/swf/output.h"

namespace effects {

struct UnitBox {
  int32_t left = 0, top = 0, width = 0, height = 0;
};

// (0, 0, w, h) with the sizes as unsigned 16-bit values.
UnitBox WholeBox(const EffectGeneratorArgs& a);
// The glyph's or word's box; a box whose right or bottom lies before its left or top counts as
// empty (size 0) rather than wrapping.
UnitBox BoxOf(const EffectUnit& unit);

struct Centre {
  int32_t x = 0, y = 0;
};
// (w / 2, h / 2) in unsigned halves for the whole object; left + width / 2, top + height / 2 for
// a glyph or word.
Centre WholeCentre(const EffectGeneratorArgs& a);
Centre CentreOf(const UnitBox& box);

// A rotation by angle (radians) with scale about a centre: the matrix terms and the translation
// offset that keeps the centre in place.
struct PivotMatrix {
  double scale = 1.0, cosTerm = 1.0, sinTerm = 0.0;  // ScaleX = ScaleY = cosTerm, skews +-sinTerm
  int32_t dx = 0, dy = 0;
};
PivotMatrix PivotAbout(Centre c, double angle, double scale);

// Degrees for a display line: trunc(angle x 180 / pi) with the program's pi.
int32_t DisplayDegrees(double angle);

// A real coordinate truncated toward zero into 32 bits (out-of-range values as the x86 rule).
int32_t Trunc(double v);

}  // namespace effects

// ---- Effects that transform each unit in place ----

namespace effects {

// One unit at one step: its depth, box and centre, and whether it is the whole object.
struct StepUnit {
  uint16_t depth = 0;
  UnitBox box;
  Centre centre;
  bool whole = true;
  uint32_t k = 0;       // step 0 .. frames - 1
  uint32_t frames = 0;  // N
  uint32_t Last() const { return frames == 0 ? 0 : frames - 1; }
  bool IsLast() const { return k + 1 >= frames; }
};
using UnitWriter = std::function<void(swf::MovieFilePair& pair, const StepUnit& step)>;

struct TransformPlan {
  UnitWriter step;
  int16_t glyphStartX = 0, glyphStartY = 0;  // where frame 0 places the glyphs
  bool glyphStartStep = false;  // frame 0 also writes step 0 for each glyph
  std::optional<int32_t> endX, endY;  // the end fragment's text position (default: frame.h's)
  std::optional<uint16_t> frames;
  std::optional<double> unitSpacing;
  std::optional<int64_t> lastLaidFrame;
};

// The common loop with the plan's step for the whole object (frames 0 .. N-1) or each glyph of
// each unit (steps 1 .. N-1, with the unit's box and centre).
int32_t WriteTransformEffect(const EffectGeneratorArgs& a, const TransformPlan& plan);

// A rotation by angle with scale about the unit's centre at (x, y) plus the pivot offsets:
// the matrix-and-alpha tag, then its display line with the angle in degrees.
void WritePivotAlpha(swf::MovieFilePair& pair, const StepUnit& u, int32_t x, int32_t y,
                     double angle, double scale, int32_t alpha);
// The same without alpha: the matrix tag (its own display line) and the line with the degrees.
// With truncateSum the translation is trunc(x + offset) rather than x + trunc(offset).
void WritePivot(swf::MovieFilePair& pair, const StepUnit& u, int32_t x, int32_t y, double angle,
                bool truncateSum = false);

// Turns by `turn` radians while growing from nothing and fading in (an exit the reverse), about
// each unit's centre (pinwheel.cpp).
int32_t WriteTurnGrowFade(const EffectGeneratorArgs& a, double turn);

}  // namespace effects
