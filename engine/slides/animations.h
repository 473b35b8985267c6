// Animation blocks of a slide (ANIMATION .. ANIMATIONEND, closed by ANIMATIONALLEND): each block's
// values gathered, its timing adjusted, one effect request handed to the effect dispatcher, and
// the animation's two entries (its shape pass and its text pass) entered into the slide's build
// steps, which the first frame and the build steps lay out. Also the pre-animation keys and the
// bracket of records before the shapes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/effects/request.h"

namespace driver {

struct Conversion;
struct KeyHandler;

inline constexpr uint32_t kMaxAnimationNumber = 500;  // two entries each in the 1000-entry table
inline constexpr size_t kMaxBuildSteps = 1000;
inline constexpr size_t kMaxUnitShapeIds = 1000;

// Values of ANIMATIONTRIGGER.
inline constexpr int32_t kTriggerAfterPrevious = 1;
inline constexpr int32_t kTriggerOnPageClick = 2;
inline constexpr int32_t kTriggerOnShapeClick = 3;
inline constexpr int32_t kTriggerWithPrevious = 4;

// The values of the block being read. Those the ANIMATION key resets are marked; the others keep
// what the previous block left, also across slides.
struct AnimationValues {
  uint32_t number = 0;
  uint16_t zOrder = 0;  // reset
  uint32_t shapeId = 0;
  uint32_t paragraph = 0;  // reset
  std::string effect;
  std::string background;  // reset
  std::string sound;       // reset
  std::string after;       // reset
  int32_t dim = 0;         // reset
  std::string direction;   // reset
  int32_t buildType = 0;
  std::string subType;  // reset
  double to = 0.0;
  std::string fontName;
  double byX = 0.0, byY = 0.0;
  int32_t style = 0;  // reset
  std::string durationText;
  double duration = 0.0;      // seconds x frame rate / 12
  double triggerDelay = 0.0;  // the same unit
  int32_t trigger = 0;
  std::string path;        // reset
  uint8_t textUnit = 0;    // reset
  double interval = 10.0;  // reset; a percentage, or (absolute) a time in the duration's unit
  int32_t intervalAbsolute = 0;
};

// The animation state of a conversion: the block's values and the slide's counters.
struct AnimationRun {
  AnimationValues values;
  // Per slide (StartSlideAnimations).
  uint16_t step = 0;   // the current build step
  uint32_t count = 0;  // ANIMATION blocks of the slide
  uint32_t lastParagraphShapeId = 0;
  std::vector<uint32_t> unitShapeIds;
  uint32_t preParagraph = 0;
  bool beforeShapes = false;  // inside ANIMATIONBEFORESHAPESTART .. END
  effects::PresetCounters presetCounters{};
  uint32_t soundCount = 0;  // blocks with a sound, which the export's sounds are counted by
  std::vector<bool> numbersWritten;  // animation numbers whose effect this slide wrote
  // Per conversion.
  effects::EffectNotices notices;
};

std::span<const KeyHandler> AnimationKeyHandlers();

// Slide start: the slide's counters back to their start (the block values are kept).
void StartSlideAnimations(AnimationRun& run);

}  // namespace driver
