// Target-colour emphasis effects: each unit switches to, blends into, or flickers through the
// colour the web-page export stores for the animation; ColorReveal enters or leaves in its two
// colours.
#include "engine/effects/colour.h"
#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/swf/displaylist.h"

namespace effects {
namespace {

// The switching effects need whole-object mode's text unit for a single character.
bool WritesNothing(const EffectGeneratorArgs& a) {
  return a.glyphCount == 0 && (a.textUnit == 1 || a.textUnit == 2);
}

// Shared body of BrushOnColor and ColorWave. Nothing is blended: the colour is written once, at
// step 1, and the player's display list holds it for the frames that follow.
int32_t WriteSwitchColour(const EffectGeneratorArgs& a, ColourCounter counter,
                          std::string_view presetId) {
  if (WritesNothing(a)) return 0;
  const Rgb t = ReadTargetColours(a, counter, presetId, "emphasis").first;
  EffectSteps steps;
  steps.endX = a.x;
  steps.endY = a.y;
  // A single frame shows the end colour.
  steps.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    // With 5 frames the colour comes at i = 1, so frame 0 still shows the start colour; with 1
    // frame it comes at i = 0.
    if (i == (frames > 1 ? 1u : 0u)) WriteFlatColour(pair, ObjectDepth(a), t);
  };
  steps.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k, uint32_t j,
                       uint32_t) {
    if (j == 1) WriteFlatColour(pair, GlyphDepth(a, k), t);
  };
  WriteEffectFrames(a, steps);
  if (IsGlyphMode(a)) AppendEndFlatColour(a, t);
  return 0;
}

// The whole object's colour of a frame: the recolour on a shape, the flat colour on a text.
void WriteWholeColour(swf::MovieFilePair& pair, const EffectGeneratorArgs& a, const Rgb& s,
                      const Rgb& c) {
  if (a.glyphCount == 0) {
    WriteRecolour(pair, ObjectDepth(a), s, c);
  } else {
    WriteFlatColour(pair, ObjectDepth(a), c);
  }
}

// Out to t and back to s over the frames; the last frame shows s.
int32_t FlickerChannel(int32_t s, int32_t t, uint32_t k, uint32_t frames) {
  // This return also guards the division below: with 1 frame h would be 0.
  if (k + 1 >= frames) return s;
  const double h = (frames - 1.0) * 0.5;
  // From s = 0 to t = 200 over 5 frames h is 2, so k = 0 to 4 gives 0, 100, 200, 100, 0. With 4
  // frames h is 1.5 and the values are 0, 133, 133, 0, as no k equals h. The int64_t matters: a
  // negative int difference times the unsigned k would wrap.
  if (k < h) return static_cast<int32_t>(int64_t{t - s} * k / h + s);
  return static_cast<int32_t>((s - t) * (k - h) / h + t);
}

Rgb FlickerColour(const Rgb& s, const Rgb& t, uint32_t k, uint32_t frames) {
  return {FlickerChannel(s.r, t.r, k, frames), FlickerChannel(s.g, t.g, k, frames),
          FlickerChannel(s.b, t.b, k, frames)};
}

}  // namespace

int32_t WriteEffectBrushOnColor(const EffectGeneratorArgs& a) {
  return WriteSwitchColour(a, ColourCounter::BrushOnColor, "ppt_16");
}

int32_t WriteEffectColorWave(const EffectGeneratorArgs& a) {
  return WriteSwitchColour(a, ColourCounter::ColorWave, "ppt_20");
}

int32_t WriteEffectColorBlend(const EffectGeneratorArgs& a) {
  const Rgb t = ReadTargetColours(a, ColourCounter::ColorBlend, "ppt_19", "emphasis").first;
  const Rgb s = SplitRgb(a.startColor);
  EffectSteps steps;
  steps.endX = a.x;
  steps.endY = a.y;
  steps.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    WriteWholeColour(pair, a, s, InterpolateRgb(s, t, i, frames));
  };
  steps.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k, uint32_t j,
                       uint32_t frames) {
    WriteFlatColour(pair, GlyphDepth(a, k), InterpolateRgb(s, t, j, frames));
  };
  WriteEffectFrames(a, steps);
  if (IsGlyphMode(a)) AppendEndFlatColour(a, t);
  return 0;
}

int32_t WriteEffectFlicker(const EffectGeneratorArgs& a) {
  const Rgb t = ReadTargetColours(a, ColourCounter::Flicker, "ppt_27", "emphasis").first;
  const Rgb s = SplitRgb(a.startColor);
  EffectSteps steps;
  steps.endX = a.x;
  steps.endY = a.y;
  steps.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    WriteWholeColour(pair, a, s, FlickerColour(s, t, i, frames));
  };
  steps.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k, uint32_t j,
                       uint32_t frames) {
    WriteFlatColour(pair, GlyphDepth(a, k), FlickerColour(s, t, j, frames));
  };
  // The last step returns to s, the colour the unit began with, so unlike ColorBlend there is no
  // end fragment in a new colour to append.
  return WriteEffectFrames(a, steps);
}

int32_t WriteEffectColorReveal(const EffectGeneratorArgs& a) {
  if (WritesNothing(a)) return 0;
  const bool entrance = IsEntrance(a.buildType);
  const TargetColours target =
      ReadTargetColours(a, entrance ? ColourCounter::RevealIn : ColourCounter::RevealOut, "ppt_27",
                        entrance ? "entrance" : "exit");
  const Rgb s = SplitRgb(a.startColor);
  // (x0, y0) is where the unit starts and (x1, y1) where it ends: an entrance goes from the hidden
  // position to its place, an exit the other way.
  const int32_t x0 = entrance ? HiddenX(a) : a.x, y0 = entrance ? HiddenY(a) : a.y;
  const int32_t x1 = entrance ? a.x : HiddenX(a), y1 = entrance ? a.y : HiddenY(a);
  const auto colourAt = [&](uint32_t k, uint32_t frames) {
    // The last frame is tested first, so the unit always ends in s. With 8 frames, k = 0 to 3 take
    // the first colour, 4 to 6 the second and 7 takes s.
    if (k + 1 == frames) return s;
    return k < frames * 0.5 ? target.first : target.second;
  };
  // Frame 1 shows the unit in place, the last frame at its end position.
  const auto write = [&](swf::MovieFilePair& pair, uint16_t depth, uint32_t k, uint32_t frames) {
    // With 2 frames k = 1 is also the last one, so both moves are written; the end position must
    // come second to win.
    if (k == 1) swf::WritePlaceObject2Move(pair, depth, a.x, a.y, a.rotation, a.alpha, a.scaleX, a.scaleY);
    if (k + 1 == frames) swf::WritePlaceObject2Move(pair, depth, x1, y1, a.rotation, a.alpha, a.scaleX, a.scaleY);
    WriteFlatColour(pair, depth, colourAt(k, frames));
  };
  EffectSteps steps;
  steps.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    // Frame 0 only moves the object to its start position, with no colour. A single frame goes to
    // write() instead, which gives the end position and s at once.
    if (i == 0 && frames > 1) {
      swf::WritePlaceObject2Move(pair, ObjectDepth(a), x0, y0, a.rotation, a.alpha, a.scaleX, a.scaleY);
    } else {
      write(pair, ObjectDepth(a), i, frames);
    }
  };
  // Each glyph needs a character at its own depth before write() can move or recolour it there.
  steps.unitStart = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k) {
    swf::WritePlaceObject2(pair, GlyphCharacter(a, k), GlyphDepth(a, k), x0, y0, a.rotation, a.alpha);
  };
  steps.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k, uint32_t j,
                       uint32_t frames) { write(pair, GlyphDepth(a, k), j, frames); };
  WriteEffectFrames(a, steps);
  if (IsGlyphMode(a)) AppendEndFlatColour(a, s);
  return 0;
}

}  // namespace effects
