// What every effect generator shares: the frame count, the interpolation, the hidden position,
// the build modes and the one frame loop that lays an animation's fragments down. A generator
// gives its start and end values and the writer of one step; the loop does the rest.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/effects/args.h"
#include "engine/swf/output.h"
#include "engine/text/linkhotspots.h"

namespace effects {

inline constexpr uint16_t kLastFrameIndex = 65535;

// The frames of an effect lasting "until the end" (the driver's duration 0): its start state, then
// its end state.
inline constexpr uint16_t kEndlessFrames = 2;

// trunc(duration x 12.0) as an unsigned 16-bit count (a value out of range counts as the x86
// conversion gives it, then its low 16 bits); kEndlessFrames for the duration 0.
uint16_t EffectFrameCount(double duration);

// The value at frame i of frames: start + trunc(i x (end - start) / (frames - 1)). With fewer
// than two frames the end value (a one-frame effect shows its end state).
int32_t InterpolateInt(int32_t start, int32_t end, uint32_t i, uint32_t frames);
double InterpolateReal(double start, double end, uint32_t i, uint32_t frames);

// The program's quarter and half turn (radians).
constexpr double kQuarterTurn = 1.57079632675;
constexpr double kHalfTurn = 3.1415926535;

// Half a size taken as an unsigned 16-bit value.
inline uint32_t Half(int32_t size) { return static_cast<uint16_t>(size) / 2u; }

// Build type 8 (low 16 bits) is an entrance, anything else an exit.
inline bool IsEntrance(int32_t buildType) { return (buildType & 0xFFFF) == 8; }

// The hidden position: the top-left corner at (-width, -height).
inline int32_t HiddenX(const EffectGeneratorArgs& a) { return -a.width; }
inline int32_t HiddenY(const EffectGeneratorArgs& a) { return -a.height; }

enum class BuildMode : uint8_t { WholeObject, ByCharacter, ByWord, Nothing };
BuildMode ChooseBuildMode(uint16_t glyphCount, uint8_t textUnit);

// Glyph k of the object (entry firstGlyph + k); an entry past the table reads empty.
text::GlyphBox GlyphBoxOf(const EffectGeneratorArgs& a, uint32_t k);
// Word table entry firstWord + w; 0 past the table.
uint16_t WordGlyphs(const EffectGeneratorArgs& a, int32_t w);

// One unit of a glyph mode: a character, or a word with its glyphs (numbered across words).
struct EffectUnit {
  uint32_t index = 0;       // character or word number
  uint32_t firstGlyph = 0;  // relative to the object's first glyph
  uint32_t glyphs = 0;      // glyphs of the unit (those below glyphCount)
  text::GlyphBox box;       // the glyph's box, or left/top of the word's first glyph and
                            // right/bottom of its last
};
// The units of a glyph mode (none for the other modes).
std::vector<EffectUnit> EffectUnits(const EffectGeneratorArgs& a, BuildMode mode);

// Frames between the starts of two units: duration x unitDelay x 12 / 100.
inline double UnitStep(const EffectGeneratorArgs& a) {
  return a.duration * a.unitDelay * 12.0 / 100.0;
}

// The last fragment the glyph modes lay down empty, floor((glyphCount - 1) x step + frames - 1),
// computed in doubles and bounded before the conversion to -1 .. 65536 (65536: past the last
// index): a duration near the float limit gives a unit step far past any index.
int64_t GlyphFramesReach(const EffectGeneratorArgs& a, double step, uint16_t frames);

// Depth of glyph k (depthBase + 1 + 2k) and its character (characterId + 1 + k), in 16 bits.
inline uint16_t GlyphDepth(const EffectGeneratorArgs& a, uint32_t k) {
  return static_cast<uint16_t>(a.depthBase + 1u + 2u * k);
}
inline uint16_t GlyphCharacter(const EffectGeneratorArgs& a, uint32_t k) {
  return static_cast<uint16_t>(a.characterId + 1u + k);
}
inline uint16_t ObjectDepth(const EffectGeneratorArgs& a) {
  return static_cast<uint16_t>(a.depthBase + 1u);
}

// A generator's part of the loop.
struct EffectSteps {
  // Whole-object mode: the tags of frame i (0 .. frames - 1) for depth depthBase + 1.
  std::function<void(swf::MovieFilePair&, uint32_t i, uint32_t frames)> whole;
  // Glyph modes, frame 0: glyph k of the unit placed (after the whole text's removal) in its
  // start state. Default: WritePlaceObject2 of its character at (x, y) with rotation and alpha.
  std::function<void(swf::MovieFilePair&, const EffectUnit&, uint32_t k)> unitStart;
  // Glyph modes, step j (1 .. frames - 1) of glyph k of the unit.
  std::function<void(swf::MovieFilePair&, const EffectUnit&, uint32_t k, uint32_t j,
                     uint32_t frames)>
      unitStep;
  // Glyph modes, frame 0: tags written ahead of the whole text's removal (definitions the
  // later steps place).
  std::function<void(swf::MovieFilePair&)> firstFrameLead;
  // Where the glyph modes' end fragment places the whole text (default: (x, y) after an
  // entrance, the hidden position after an exit) and which character (default characterId).
  std::optional<int32_t> endX, endY;
  std::optional<uint16_t> endCharacter;
  // Overrides of the common timing: the frame count, the frames between units and the last
  // fragment laid down empty up front (default floor((glyphCount - 1) x step + frames - 1)).
  std::optional<uint16_t> frames;
  std::optional<double> unitSpacing;
  std::optional<int64_t> lastLaidFrame;
};

// The common loop: whole object (frames 0 .. F - 1, then the empty end fragment), or by character
// or by word (fragments laid down, frame 0 with the whole text removed and the glyphs placed, the
// steps of unit u in fragments trunc(j + u x step), the end fragment putting the whole text back).
// Fragments past index 65535 are not written (logged). Returns 0.
int32_t WriteEffectFrames(const EffectGeneratorArgs& a, const EffectSteps& steps);

}  // namespace effects
