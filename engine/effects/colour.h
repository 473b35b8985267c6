// What the colour effects share: channels, the colour of a frame between two colours, the two
// ways of showing a colour on a depth (flat, recolour) and the colours read from the web-page
// export with the slide's occurrence counters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/effects/args.h"
#include "engine/swf/output.h"

namespace effects {

// The red, green and blue bytes of a 0x00BBGGRR colour, as signed values.
struct Rgb {
  int32_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
Rgb SplitRgb(int32_t colour);

// Per channel s + ((t - s) x i) / (frames - 1); t with fewer than two frames.
Rgb InterpolateRgb(const Rgb& s, const Rgb& t, uint32_t i, uint32_t frames);

// Every pixel shows c (multiply 0, add c).
void WriteFlatColour(swf::MovieFilePair& pair, uint16_t depth, const Rgb& c);
// A pixel of colour s shows c; the shape's other colours follow the same terms.
void WriteRecolour(swf::MovieFilePair& pair, uint16_t depth, const Rgb& s, const Rgb& c);
// The multiply and add terms of one channel of the recolour.
void RecolourTerms(int32_t s, int32_t c, int32_t& mult, int32_t& add);

// Colour counters of the slide (one per preset and class).
enum class ColourCounter : uint8_t {
  RevealIn = 0,
  RevealOut = 1,
  GrowWithColor = 2,
  ColorWave = 3,
  BrushOnColor = 4,
  Flicker = 5,
  ColorBlend = 6,
  Blast = 8,
  FontColor = 10,
  FillColor = 11,
  LineColor = 12,
};

// The target colours of the animation: the counter advanced, the n-th matching element of the
// slide's exported page read (black when missing), and its subtype when asked for.
struct TargetColours {
  Rgb first, second;
  int32_t firstColour = 0;
  std::string subType;
};
TargetColours ReadTargetColours(const EffectGeneratorArgs& a, ColourCounter counter,
                                std::string_view presetId, std::string_view presetClass,
                                bool withSubType = false);

// "0x1" jumps to the target; every other subtype interpolates.
inline bool JumpsToTarget(const std::string& subType) { return subType == "0x1"; }

// By character or by word (the modes with an end fragment of their own).
bool IsGlyphMode(const EffectGeneratorArgs& a);

// Appends the flat colour c at depthBase + 1 to the animation's end fragment.
void AppendEndFlatColour(const EffectGeneratorArgs& a, const Rgb& c);

}  // namespace effects
