// The one argument list of every effect generator and the forms in which the dispatcher fills it.
// The standard values come first; the extras of each form follow. A value that a form does not
// carry keeps its default (a generator reads only what its form fills).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/effects/request.h"
#include "engine/text/linkhotspots.h"

namespace effects {

// How the dispatcher fills the list for a name (the row of the name table says which).
enum class EffectForm : uint8_t {
  Standard,
  Short,         // no glyph boxes
  Appear,        // short, animationTo in place of buildType
  Size,          // short, byX and byY in place of buildType
  Path,          // short, start position as x, y; motionPath; endX, endY out
  Wave,          // standard changed as Path
  Rotation,      // standard, start position as x, y; animationTo in place of direction
  Opacity,       // standard, animationTo in place of direction
  Mask,          // standard + nextCharacterId
  Wheel,         // standard without direction, + subType, + nextCharacterId
  Colour,        // standard + startColor, presetCounters, exportFilesFolder, slideNumber
  ColourResult,  // Colour + endColorOut
  LineColour,    // Colour with the shape's line colour as startColor in both passes
  FontColour,    // Colour + unitDelayAbsolute
  GrowColour,    // Colour + shapeKind, textPass
  Tint,          // standard + startColor
  Restyle,  // standard, backgroundColor in place of direction; nextCharacterId, finalCharacterId
  RestyleFont,    // Restyle + fontName
  RestyleStyle,   // Restyle + styleBits
  RestylePreset,  // Restyle + presetCounters, exportFilesFolder, slideNumber
};

struct EffectGeneratorArgs {
  // ---- Standard list ----
  std::string workFolder;
  uint16_t characterId = 0;
  uint16_t glyphCount = 0;  // glyph characters characterId + 1 .. characterId + glyphCount
  std::span<const uint16_t> wordTable;
  uint16_t firstWord = 0, lastWord = 0;
  std::span<const text::GlyphBox> glyphBoxTable;  // empty in the short forms
  uint16_t firstGlyph = 0;
  uint16_t depthBase = 0;  // object at depthBase + 1, glyph k at depthBase + 1 + 2k
  int16_t x = 0, y = 0;
  int16_t rotation = 0;
  uint16_t alpha = 255;
  double scaleX = 1.0, scaleY = 1.0;
  int32_t slideWidth = 0, slideHeight = 0;
  int32_t width = 0, height = 0;
  std::string direction;
  int32_t buildType = 0;
  double duration = 0.0;
  uint8_t textUnit = 0;
  double unitDelay = 10.0;
  uint16_t animationNumber = 0;

  // ---- Extras of the forms ----
  double animationTo = 0.0;
  double byX = 0.0, byY = 0.0;
  std::string motionPath;
  int16_t* endX = nullptr;
  int16_t* endY = nullptr;
  uint16_t* nextCharacterId = nullptr;
  std::string subType;
  int32_t startColor = 0;
  PresetCounters* presetCounters = nullptr;
  std::string exportFilesFolder;
  int32_t slideNumber = 0;
  int32_t* endColorOut = nullptr;
  int32_t unitDelayAbsolute = 0;
  int32_t shapeKind = 0;
  int32_t textPass = 0;
  int32_t backgroundColor = 0;
  std::string fontName;
  int32_t styleBits = 0;
  uint16_t* finalCharacterId = nullptr;
  // Where the restyle effects read the characters' records: the table of the text's own id (0:
  // characterId's) from record glyphTableFirst on, as a paragraph is a run inside its text's.
  uint16_t glyphTableKey = 0;
  uint16_t glyphTableFirst = 0;
};

// Every generator: writes the animation's fragments and returns 0.
using EffectGenerator = int32_t (*)(const EffectGeneratorArgs& args);

}  // namespace effects
