// What the driver hands the effect dispatcher for one animation: the animation's keys, the slide's
// tables and the counters the generators advance. Tables are views of blocks the driver owns;
// indexes past a view read as empty and are never written.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "engine/core/objecttable.h"
#include "engine/core/utils.h"
#include "engine/swf/output.h"
#include "engine/text/linkhotspots.h"

namespace effects {

// Occurrence counters of the colour effects (one per preset and class), zeroed at slide start.
inline constexpr size_t kPresetCounterCount = 30;
using PresetCounters = std::array<uint16_t, kPresetCounterCount>;

// Soundtrack tables of a video's sounds (per animation number / per sound file number - 1).
inline constexpr size_t kSoundtrackAnimations = 1000;
inline constexpr size_t kSoundtrackFiles = 2000;

// Lines the dispatcher writes once per conversion (the driver owns it for the conversion).
struct EffectNotices {
  bool framesCapped = false;
  bool mediaPlayAs3Logged = false;
};

// Writes the StartSound tag of an effect's sound into a fragment; 0 or the first write error.
using StartSoundWriter = int32_t (*)(swf::MovieFilePair& pair, uint16_t soundId);

struct EffectRequest {
  std::string workFolder;   // ends with a separator
  std::string soundFolder;  // receives the soundtrack's sound files of a video
  std::span<driver::SlideObject> objectTable;
  std::span<driver::SlideObject> mediaTable;
  std::span<const uint16_t> wordTable;
  std::span<const text::GlyphBox> glyphBoxTable;
  uint16_t objectIndex = 0;  // the text part is objectIndex + 1
  int32_t slideWidth = 0, slideHeight = 0;
  std::string effectName;
  std::string direction;
  int32_t buildType = 0;  // 8 entrance, anything else exit
  std::string subType;
  double animationTo = 0.0;
  std::string fontName;
  double byX = 0.0, byY = 0.0;  // percent
  int32_t styleBits = 0;        // 1 bold, 2 italic, 4 underline
  double duration = 0.0;        // seconds x frame rate / 12: x 12 is the frame count
  double frameRate = 12.0;
  std::string motionPath;
  uint8_t textUnit = 0;  // 0 none, 1 character, 2 word, 3 paragraph
  double unitDelay = 10.0;
  int32_t unitDelayAbsolute = 0;  // 1: unitDelay counts frame units, 0: percent of the duration
  PresetCounters* presetCounters = nullptr;
  uint16_t soundCharacterId = 0;
  std::string afterEffect;
  int32_t dimColor = 0;
  std::string exportFilesFolder;  // no trailing separator
  int32_t slideNumber = 0;        // page number of the export's "slide%04d.htm"
  uint16_t animationNumber = 0;   // 2 x ANIMATION - 2
  uint16_t paragraph = 0;         // 0 the whole object
  int32_t firstParagraphAnimation = 0;
  std::string animateBackground;
  int32_t videoClick = 0;
  int32_t asyncPlay = 0;
  int32_t aviOutput = 0;
  std::span<uint16_t> soundNumbers;  // per animation number
  std::span<uint16_t> movieNumbers;
  std::string soundSource;
  uint16_t* wavCounter = nullptr;
  int32_t soundLength = 0;  // hundredths of a second
  std::span<int32_t> soundLengths;
  std::span<uint16_t> soundRepeats;
  std::span<uint16_t> soundIntervals;
  int32_t dividedOutput = 0;
  uint16_t* nextCharacterId = nullptr;
  driver::AnimScriptRows* animScriptRows = nullptr;
  // Not a key: the sound writer of the sound subsystem (nullptr: the sound's tags are left out)
  // and the conversion's once-only notices.
  StartSoundWriter startSound = nullptr;
  EffectNotices* notices = nullptr;
};

// Writes table[index] when the index lies inside the view; others are dropped.
template <typename T>
void StoreEntry(std::span<T> table, int64_t index, T value) {
  if (index >= 0 && static_cast<size_t>(index) < table.size()) {
    table[static_cast<size_t>(index)] = value;
  }
}

}  // namespace effects
