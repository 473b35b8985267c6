// Colour and size effects: Blast squashes the object, springs it to twice its height and blends
// it into the export's colour; GrowWithColor doubles a text while its colour blends.
#include "engine/assembly/fragments.h"
#include "engine/effects/colour.h"
#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/swf/displaylist.h"

namespace effects {
namespace {

// The glyph modes' end fragment: the whole text at scale (sx, sy) at (x, y), in colour c.
void AppendEndScaleColour(const EffectGeneratorArgs& a, double sx, double sy, int32_t y,
                          const Rgb& c) {
  swf::MovieFilePair end = assembly::OpenAnimEndFragment(a.workFolder, a.animationNumber);
  swf::WritePlaceObject2MoveScale(end, ObjectDepth(a), sx, sy, a.x, y);
  WriteFlatColour(end, ObjectDepth(a), c);
  swf::CloseMovieFilePair(end);
}

struct BlastFrame {
  double sy = 1.0;
  bool coloured = false;
  Rgb c;
};

// Flattened by the first quarter, twice as high by the half, blended into t after it; the last
// frame (a single frame too) shows twice the height in t.
BlastFrame BlastAt(const Rgb& s, const Rgb& t, uint32_t k, uint32_t frames) {
  if (k + 1 >= frames) return {2.0, true, t};
  const double n = frames - 1.0;
  if (k <= n * 0.25) return {1.0 - 4.0 * k / n, false, {}};
  if (k <= n * 0.5) return {2.0 * (4.0 * k - n) / n, false, {}};
  const int64_t num = 2 * int64_t{k} - (frames - 1);
  const int64_t den = frames - 1;
  return {2.0, true,
          {static_cast<int32_t>(s.r + (t.r - s.r) * num / den),
           static_cast<int32_t>(s.g + (t.g - s.g) * num / den),
           static_cast<int32_t>(s.b + (t.b - s.b) * num / den)}};
}

// The top that keeps the vertical centre (kept in 16 bits, as the placement holds it).
int32_t KeepCentre(double sy, double halfHeight, int32_t y) {
  return static_cast<int16_t>(static_cast<int32_t>((1.0 - sy) * halfHeight + y));
}

}  // namespace

int32_t WriteEffectBlast(const EffectGeneratorArgs& a) {
  const Rgb t = ReadTargetColours(a, ColourCounter::Blast, "ppt_14", "emphasis").first;
  const Rgb s = SplitRgb(a.startColor);
  const double glyphHalf = static_cast<uint16_t>(a.height) >> 1;
  EffectSteps steps;
  steps.endX = a.x;
  steps.endY = a.y;
  steps.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    const BlastFrame f = BlastAt(s, t, i, frames);
    swf::WritePlaceObject2MoveScale(pair, ObjectDepth(a), 1.0, f.sy, a.x,
                                    KeepCentre(f.sy, a.height / 2.0, a.y));
    if (!f.coloured) return;
    if (a.glyphCount == 0) {
      WriteRecolour(pair, ObjectDepth(a), s, f.c);
    } else {
      WriteFlatColour(pair, ObjectDepth(a), f.c);
    }
  };
  steps.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k, uint32_t j,
                       uint32_t frames) {
    const BlastFrame f = BlastAt(s, t, j, frames);
    swf::WritePlaceObject2MoveScale(pair, GlyphDepth(a, k), 1.0, f.sy, a.x,
                                    KeepCentre(f.sy, glyphHalf, a.y));
    if (f.coloured) WriteFlatColour(pair, GlyphDepth(a, k), f.c);
  };
  WriteEffectFrames(a, steps);
  if (IsGlyphMode(a)) {
    AppendEndScaleColour(a, 1.0, 2.0, static_cast<int16_t>(a.y - (static_cast<uint16_t>(a.height) >> 1)), t);
  }
  return 0;
}

int32_t WriteEffectGrowWithColor(const EffectGeneratorArgs& a) {
  if (a.glyphCount == 0 && (a.textUnit == 1 || a.textUnit == 2)) return 0;
  const Rgb t = ReadTargetColours(a, ColourCounter::GrowWithColor, "ppt_28", "emphasis").first;
  const Rgb s = SplitRgb(a.startColor);
  const auto write = [&](swf::MovieFilePair& pair, uint16_t depth, uint32_t k, uint32_t frames) {
    const double sc = InterpolateReal(1.0, 2.0, k, frames);
    swf::WritePlaceObject2MoveScale(pair, depth, sc, sc, a.x, a.y);
    WriteFlatColour(pair, depth, InterpolateRgb(s, t, k, frames));
  };
  EffectSteps steps;
  steps.endX = a.x;
  steps.endY = a.y;
  steps.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    write(pair, ObjectDepth(a), i, frames);
  };
  steps.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k, uint32_t j,
                       uint32_t frames) { write(pair, GlyphDepth(a, k), j, frames); };
  WriteEffectFrames(a, steps);
  if (IsGlyphMode(a)) AppendEndScaleColour(a, 2.0, 2.0, a.y, t);
  return 0;
}

}  // namespace effects
