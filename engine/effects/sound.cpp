#include "engine/effects/sound.h"

#include <cstdio>

#include "engine/assembly/fragments.h"
#include "engine/input/exportpages.h"
#include "platform/fs.h"

namespace effects {
namespace {

void StartAt(const EffectRequest& r, uint16_t animation, double frame) {
  swf::MovieFilePair pair = assembly::OpenAnimFrameFragment(
      r.workFolder, animation, static_cast<uint16_t>(driver::pagescan::TruncateToInt32(frame)));
  if (r.aviOutput == 0 && r.startSound != nullptr) r.startSound(pair, r.soundCharacterId);
  swf::CloseMovieFilePair(pair);
}

// The soundtrack file c ("%08d.wav" in the sound folder) and its entries, with a video only.
void RecordSoundtrack(const EffectRequest& r, uint16_t animation, uint16_t repeat,
                      uint16_t interval) {
  // Without its folder (it could not be made) a copy would land in the current directory.
  if (r.aviOutput == 0 || r.wavCounter == nullptr || r.soundFolder.empty()) return;
  const uint16_t c = *r.wavCounter;
  char name[16];
  std::snprintf(name, sizeof name, "%08d.wav", c);
  platform::fs::CopyFile(r.soundSource, r.soundFolder + name, true);
  StoreEntry<uint16_t>(r.soundNumbers, animation, c);
  StoreEntry<uint16_t>(r.soundRepeats, int64_t{c} - 1, repeat);
  StoreEntry<uint16_t>(r.soundIntervals, int64_t{c} - 1, interval);
  StoreEntry<int32_t>(r.soundLengths, int64_t{c} - 1, r.soundLength);
  *r.wavCounter = static_cast<uint16_t>(c + 1);
}

}  // namespace

int32_t WriteEffectSound(const EffectRequest& r, uint16_t glyphCount, uint16_t firstWord,
                         uint16_t lastWord) {
  const size_t s = r.objectIndex, t = size_t{r.objectIndex} + 1;
  if (t >= r.objectTable.size()) return 0;
  const uint16_t n = r.animationNumber, text = static_cast<uint16_t>(n + 1);
  const double step =
      r.unitDelayAbsolute == 0 ? r.duration * r.unitDelay * 12.0 / 100.0 : r.unitDelay * 12.0;
  const uint16_t interval = static_cast<uint16_t>(driver::pagescan::TruncateToInt32(
      r.unitDelayAbsolute == 0 ? r.duration * r.unitDelay * 12.0 / r.frameRate
                               : r.unitDelay * 1200.0 / r.frameRate));
  // The text pass has frames in the movie only for a text with glyphs that this record animates
  // (not one animated paragraph by paragraph while the record takes the whole object); otherwise
  // the sound starts in the shape pass's frames.
  const driver::SlideObject& textPart = r.objectTable[t];
  const bool textFrames = textPart.pieceCount > 1 && r.paragraph <= driver::kMaxParagraphs &&
                          !(textPart.byParagraph == 1 && r.paragraph == 0);
  if (textFrames) {
    if (glyphCount == 0 || r.textUnit == 0 || r.textUnit == 3) {
      StartAt(r, text, 1.0);
      RecordSoundtrack(r, text, 1, 0);
    } else if (r.textUnit == 1) {
      for (uint32_t k = 0; k < glyphCount; ++k) StartAt(r, text, k * step + 1.0);
      RecordSoundtrack(r, text, glyphCount, interval);
    } else if (r.textUnit == 2) {
      const int32_t words = int32_t{lastWord} - int32_t{firstWord} + 1;
      for (int32_t k = 0; k < words; ++k) StartAt(r, text, k * step + 1.0);
      // No unit starts: no soundtrack entry either.
      if (words > 0) RecordSoundtrack(r, text, static_cast<uint16_t>(words), interval);
    }
    return 0;
  }
  const uint16_t pieces = r.objectTable[s].pieceCount;
  if (pieces == 0) return 0;
  if (pieces == 1 || r.textUnit == 0 || r.textUnit == 3) {
    StartAt(r, n, 1.0);
    RecordSoundtrack(r, n, 1, 0);
  }
  return 0;
}

}  // namespace effects
