// Computed colour effects: hues exchanged between the object's red, green and blue, or all three
// scaled and offset alike. Nothing is read from the web-page export.
#include <algorithm>
#include <functional>

#include "engine/assembly/fragments.h"
#include "engine/effects/colour.h"
#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/swf/displaylist.h"

namespace effects {
namespace {

// A colour course over the frames and the way its frames are written.
using ColourAt = std::function<Rgb(uint32_t k, uint32_t frames)>;

// The whole-object writer of a single character (shape): each pixel of s shows c.
void WriteExchange(swf::MovieFilePair& pair, uint16_t depth, const Rgb& s, const Rgb& c) {
  // Multiplier -256 negates the pixel, so s becomes -s + s + c = c; any other value p becomes s +
  // c - p, which turns light and dark around.
  swf::WritePlaceObject2Cxform(pair, depth, -256, s.r + c.r, -256, s.g + c.g, -256, s.b + c.b, 256,
                               0);
}

// Exchange inverts in every frame; Recolour chooses its terms per channel by the distance between
// s and c.
enum class WholeWriter : uint8_t { Exchange, Recolour };

// The colour course must finish at or near end, as the frames take their colours from the course
// but the end fragment of the glyph modes takes end.
int32_t WriteHueEffect(const EffectGeneratorArgs& a, const ColourAt& at, const Rgb& end,
                       WholeWriter writer) {
  const Rgb s = SplitRgb(a.startColor);
  EffectSteps steps;
  steps.endX = a.x;
  steps.endY = a.y;
  steps.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    const Rgb c = at(i, frames);
    // Text takes the flat colour even as a whole object; only a shape, which may hold other
    // colours, needs terms built on s.
    if (a.glyphCount != 0) {
      WriteFlatColour(pair, ObjectDepth(a), c);
    } else if (writer == WholeWriter::Exchange) {
      WriteExchange(pair, ObjectDepth(a), s, c);
    } else {
      WriteRecolour(pair, ObjectDepth(a), s, c);
    }
  };
  steps.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k, uint32_t j,
                       uint32_t frames) { WriteFlatColour(pair, GlyphDepth(a, k), at(j, frames)); };
  WriteEffectFrames(a, steps);
  if (IsGlyphMode(a)) AppendEndFlatColour(a, end);
  return 0;
}

// Two integer legs, s to m over the first half and m toward e after it; a single frame shows e.
ColourAt TwoLegs(const Rgb& s, const Rgb& m, const Rgb& e) {
  // Colours are captured by value because the function returned outlives the parameters.
  return [s, m, e](uint32_t k, uint32_t frames) -> Rgb {
    // Also keeps n from being 0 in the division below.
    if (frames < 2) return e;
    const int64_t h = frames >> 1, n = frames - 1;
    const auto leg = [&](int32_t from, int32_t to, int64_t step) {
      // Multiplied before dividing, so the integer division loses less than one step. With 5
      // frames (h 2, n 4), k 1 is halfway to m, k 2 is m, k 3 halfway to e and k 4 is e.
      return static_cast<int32_t>(from + 2 * int64_t{to - from} * step / n);
    };
    if (k < h) return {leg(s.r, m.r, k), leg(s.g, m.g, k), leg(s.b, m.b, k)};
    return {leg(m.r, e.r, k - h), leg(m.g, e.g, k - h), leg(m.b, e.b, k - h)};
  };
}

// Red (255, 0, 0) becomes green, and blue when rotated twice; a grey stays as it is.
Rgb Rotated(const Rgb& c) { return {c.b, c.r, c.g}; }
Rgb RotatedTwice(const Rgb& c) { return {c.g, c.b, c.r}; }

// Applies a per-frame writer of the three equal channel terms to the frames, and the end term.
int32_t WriteGreyEffect(const EffectGeneratorArgs& a,
                        const std::function<void(swf::MovieFilePair&, uint16_t, uint32_t, uint32_t)>& at,
                        const std::function<void(swf::MovieFilePair&, uint16_t)>& end) {
  // The terms do not depend on the start colour, so text and shapes are written alike and
  // glyphCount is not tested.
  EffectSteps steps;
  steps.endX = a.x;
  steps.endY = a.y;
  steps.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    at(pair, ObjectDepth(a), i, frames);
  };
  steps.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k, uint32_t j,
                       uint32_t frames) { at(pair, GlyphDepth(a, k), j, frames); };
  WriteEffectFrames(a, steps);
  if (IsGlyphMode(a)) {
    swf::MovieFilePair pair = assembly::OpenAnimEndFragment(a.workFolder, a.animationNumber);
    end(pair, ObjectDepth(a));
    swf::CloseMovieFilePair(pair);
  }
  return 0;
}

}  // namespace

int32_t WriteEffectComplementaryColor(const EffectGeneratorArgs& a) {
  const Rgb s = SplitRgb(a.startColor);
  // Taking a channel from max + min keeps it between min and max, so m needs no clamping. For
  // (200, 100, 50) the sum is 250, m is (150, 200, 50) and e is (50, 200, 100).
  const int32_t sum = std::max({s.r, s.g, s.b}) + std::min({s.r, s.g, s.b});
  const Rgb m{sum - s.g, sum - s.b, sum - s.r};
  const Rgb e = Rotated(s);
  return WriteHueEffect(a, TwoLegs(s, m, e), e, WholeWriter::Exchange);
}

int32_t WriteEffectComplementaryColor2(const EffectGeneratorArgs& a) {
  const Rgb s = SplitRgb(a.startColor);
  return WriteHueEffect(a, TwoLegs(s, Rotated(s), RotatedTwice(s)), RotatedTwice(s),
                        WholeWriter::Exchange);
}

int32_t WriteEffectContrastingColor(const EffectGeneratorArgs& a) {
  const Rgb s = SplitRgb(a.startColor);
  const Rgb m = Rotated(s), e = RotatedTwice(s);
  const ColourAt at = [s, m, e](uint32_t k, uint32_t frames) -> Rgb {
    // The mix below would stop short of e: with 5 frames h is 2.5 and k 4 would be only 0.6 of the
    // way from m. It also covers a single frame.
    if (k + 1 >= frames) return e;
    const double h = frames * 0.5;
    const auto mix = [](const Rgb& to, const Rgb& from, double p) {
      return Rgb{static_cast<int32_t>(to.r * p + from.r * (1.0 - p)),
                 static_cast<int32_t>(to.g * p + from.g * (1.0 - p)),
                 static_cast<int32_t>(to.b * p + from.b * (1.0 - p))};
    };
    if (k < h) return mix(m, s, k / h);
    return mix(e, m, (k - h) / h);
  };
  return WriteHueEffect(a, at, e, WholeWriter::Recolour);
}

int32_t WriteEffectDarken(const EffectGeneratorArgs& a) {
  return WriteGreyEffect(
      a,
      [](swf::MovieFilePair& pair, uint16_t depth, uint32_t k, uint32_t frames) {
        // Divided by frames, not frames - 1: 4 frames give 256, 240, 224 and 208, and the end term
        // holds 192, three quarters of the brightness.
        swf::WritePlaceObject2ColorMult(pair, depth, 256 - static_cast<int32_t>(64 * k / frames));
      },
      [](swf::MovieFilePair& pair, uint16_t depth) {
        swf::WritePlaceObject2ColorMult(pair, depth, 192);
      });
}

int32_t WriteEffectLighten(const EffectGeneratorArgs& a) {
  return WriteGreyEffect(
      a,
      [](swf::MovieFilePair& pair, uint16_t depth, uint32_t k, uint32_t frames) {
        // The add rises from 0 in the same way, 0, 16, 32 and 48 over 4 frames, with 64 left to
        // the end term.
        swf::WritePlaceObject2ColorAdd(pair, depth, static_cast<int32_t>(64 * k / frames));
      },
      [](swf::MovieFilePair& pair, uint16_t depth) {
        swf::WritePlaceObject2ColorAdd(pair, depth, 64);
      });
}

// Contrast shrinks to a quarter around mid-grey: with the final 64 and 96, a channel of 0 shows
// 96, 128 stays 128 and 200 shows 146. A change to the final pair must be made in both the frame
// writer and the end term.
int32_t WriteEffectDesaturate(const EffectGeneratorArgs& a) {
  const auto write = [](swf::MovieFilePair& pair, uint16_t depth, int32_t mult, int32_t add) {
    swf::WritePlaceObject2Cxform(pair, depth, mult, add, mult, add, mult, add, 256, 0);
  };
  return WriteGreyEffect(
      a,
      [&](swf::MovieFilePair& pair, uint16_t depth, uint32_t k, uint32_t frames) {
        write(pair, depth, InterpolateInt(256, 64, k, frames), InterpolateInt(0, 96, k, frames));
      },
      [&](swf::MovieFilePair& pair, uint16_t depth) { write(pair, depth, 64, 96); });
}

}  // namespace effects
