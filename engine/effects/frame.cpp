/*
 * Turns a generator's step callbacks into the numbered fragments of one animation.
 * WriteEffectFrames picks the frame count and build mode, then either calls the whole-object
 * callback once per frame or hands over to WriteGlyphModes. That function splits the text into
 * units and staggers their steps over shared fragments, so fragments are first created empty and
 * later reopened. Each path finishes with an end fragment, and the interpolation helpers give
 * generators the values between their start and end states.
 */
#include "engine/effects/frame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/assembly/fragments.h"
#include "engine/core/log.h"
#include "engine/input/exportpages.h"
#include "engine/swf/displaylist.h"

namespace effects {

uint16_t EffectFrameCount(double duration) {
  // "Until the end" (duration 0) still needs a start and an end state: an entrance is hidden
  // until its step, an exit leaves at it.
  if (duration == 0.0) return kEndlessFrames;
  // A duration of 0.5 gives 6 frames. One below 1/12 gives 0, and then no steps are written.
  return static_cast<uint16_t>(driver::pagescan::TruncateToInt32(duration * 12.0));
}

int32_t InterpolateInt(int32_t start, int32_t end, uint32_t i, uint32_t frames) {
  // Also keeps frames - 1 from being zero or wrapping round in the division below.
  if (frames < 2) return end;
  // 64 bits hold the product of any index and span. Division truncates toward zero: from 100 to 0
  // over 4 frames, frame 1 is 100 - 33 = 67.
  const int64_t span = int64_t{end} - start;
  return static_cast<int32_t>(start + int64_t{i} * span / int64_t{frames - 1});
}

double InterpolateReal(double start, double end, uint32_t i, uint32_t frames) {
  if (frames < 2) return end;
  return start + i * (end - start) / (frames - 1);
}

BuildMode ChooseBuildMode(uint16_t glyphCount, uint8_t textUnit) {
  if (glyphCount == 0 || textUnit == 0 || textUnit == 3) return BuildMode::WholeObject;
  if (textUnit == 1) return BuildMode::ByCharacter;
  if (textUnit == 2) return BuildMode::ByWord;
  // For any other text unit WriteEffectFrames returns before creating a fragment.
  return BuildMode::Nothing;
}

text::GlyphBox GlyphBoxOf(const EffectGeneratorArgs& a, uint32_t k) {
  const size_t index = size_t{a.firstGlyph} + k;
  if (index >= a.glyphBoxTable.size()) return {};
  return a.glyphBoxTable[index];
}

uint16_t WordGlyphs(const EffectGeneratorArgs& a, int32_t w) {
  const int64_t index = int64_t{a.firstWord} + w;
  if (index < 0 || static_cast<size_t>(index) >= a.wordTable.size()) return 0;
  return a.wordTable[static_cast<size_t>(index)];
}

std::vector<EffectUnit> EffectUnits(const EffectGeneratorArgs& a, BuildMode mode) {
  std::vector<EffectUnit> units;
  if (mode == BuildMode::ByCharacter) {
    units.reserve(a.glyphCount);
    for (uint32_t k = 0; k < a.glyphCount; ++k) units.push_back({k, k, 1, GlyphBoxOf(a, k)});
  } else if (mode == BuildMode::ByWord) {
    // Both word numbers are inclusive; a last word before the first gives no units.
    const int32_t words = int32_t{a.lastWord} - int32_t{a.firstWord} + 1;
    uint32_t glyph = 0;
    for (int32_t w = 0; w < words; ++w) {
      EffectUnit unit{static_cast<uint32_t>(w), glyph, 0, {}};
      const uint32_t count = WordGlyphs(a, w);
      // Words past glyphCount are clipped, and the test keeps the subtraction from wrapping. With
      // 5 glyphs and words of 3 and 4, the second unit starts at glyph 3 and has 2 glyphs.
      unit.glyphs = glyph >= a.glyphCount ? 0 : std::min<uint32_t>(count, a.glyphCount - glyph);
      if (count > 0) {
        const text::GlyphBox first = GlyphBoxOf(a, glyph);
        // The box uses the word's full length from the table, even where its glyphs were clipped.
        const text::GlyphBox last = GlyphBoxOf(a, glyph + count - 1);
        unit.box = {first.left, first.top, last.right, last.bottom, first.color};
      }
      glyph += count;
      // A word without glyphs still takes a number, so the words after it keep their start times.
      units.push_back(unit);
    }
  }
  return units;
}

int64_t GlyphFramesReach(const EffectGeneratorArgs& a, double step, uint16_t frames) {
  const double reach = std::floor((a.glyphCount - 1.0) * step + (frames - 1.0));
  // Written as a negated test so that NaN takes this branch too. For 10 glyphs, step 1.2 and 12
  // frames the reach is floor(10.8 + 11) = 21.
  if (!(reach <= kLastFrameIndex)) return int64_t{kLastFrameIndex} + 1;
  return reach < -1.0 ? -1 : static_cast<int64_t>(reach);
}

namespace {

// Fragment index of a real frame position; -1 past the last index (logged once per call).
int64_t FragmentIndex(double position, bool& capped) {
  const double index = std::trunc(position);
  if (index >= 0.0 && index <= kLastFrameIndex) return static_cast<int64_t>(index);
  if (!capped) {
    driver::LogError("effect frames past fragment 65535 are left out");
    capped = true;
  }
  return -1;
}

void WriteGlyphModes(const EffectGeneratorArgs& a, const EffectSteps& s, BuildMode mode,
                     uint16_t frames) {
  const std::string& folder = a.workFolder;
  const double step = s.unitSpacing.value_or(UnitStep(a));
  // Shared with FragmentIndex, so that laying down and stepping log the limit once between them.
  bool capped = false;
  int64_t lastLaid = s.lastLaidFrame.value_or(GlyphFramesReach(a, step, frames));
  if (lastLaid > kLastFrameIndex) {
    driver::LogError("effect frames past fragment 65535 are left out");
    capped = true;
    lastLaid = kLastFrameIndex;
  }
  // The counter is wider than the index: a 16-bit one could never pass 65535 to end the loop.
  for (int64_t i = 0; i <= lastLaid; ++i) {
    swf::MovieFilePair pair =
        assembly::CreateAnimFrameFragment(folder, a.animationNumber, static_cast<uint16_t>(i));
    swf::CloseMovieFilePair(pair);
  }
  const std::vector<EffectUnit> units = EffectUnits(a, mode);
  {
    // Fragment 0 is created again here, so it exists even when nothing was laid down. The whole
    // text must go first because glyph 0 uses the same depth, depthBase + 1. Every unit gets its
    // start state here, including those whose steps begin later.
    swf::MovieFilePair pair = assembly::CreateAnimFrameFragment(folder, a.animationNumber, 0);
    if (s.firstFrameLead) s.firstFrameLead(pair);
    swf::WriteRemoveObject2(pair, ObjectDepth(a));
    for (const EffectUnit& unit : units) {
      for (uint32_t g = 0; g < unit.glyphs; ++g) {
        const uint32_t k = unit.firstGlyph + g;
        if (s.unitStart) {
          s.unitStart(pair, unit, k);
        } else {
          swf::WritePlaceObject2(pair, GlyphCharacter(a, k), GlyphDepth(a, k), a.x, a.y, a.rotation,
                                 a.alpha);
        }
      }
    }
    swf::CloseMovieFilePair(pair);
  }
  for (const EffectUnit& unit : units) {
    if (unit.glyphs == 0) continue;
    // Step 0 is the start state already placed in fragment 0. With spacing 1.2, step 3 of unit 2
    // falls at 3 + 2.4 = 5.4, hence fragment 5; other units may write to the same one.
    for (uint32_t j = 1; j < frames; ++j) {
      const int64_t index = FragmentIndex(j + unit.index * step, capped);
      if (index < 0) continue;
      swf::MovieFilePair pair =
          assembly::OpenAnimFrameFragment(folder, a.animationNumber, static_cast<uint16_t>(index));
      for (uint32_t g = 0; g < unit.glyphs; ++g)
        s.unitStep(pair, unit, unit.firstGlyph + g, j, frames);
      swf::CloseMovieFilePair(pair);
    }
  }
  swf::MovieFilePair end = assembly::CreateAnimEndFragment(folder, a.animationNumber);
  // Glyphs are removed before the whole text returns, again because glyph 0 holds its depth.
  for (uint32_t k = 0; k < a.glyphCount; ++k) swf::WriteRemoveObject2(end, GlyphDepth(a, k));
  const bool entrance = IsEntrance(a.buildType);
  const int32_t endX = s.endX.value_or(entrance ? a.x : HiddenX(a));
  const int32_t endY = s.endY.value_or(entrance ? a.y : HiddenY(a));
  swf::WritePlaceObject2(end, s.endCharacter.value_or(a.characterId), ObjectDepth(a), endX, endY,
                         a.rotation, a.alpha);
  swf::CloseMovieFilePair(end);
}

}  // namespace

int32_t WriteEffectFrames(const EffectGeneratorArgs& a, const EffectSteps& s) {
  const uint16_t frames = s.frames.value_or(EffectFrameCount(a.duration));
  const BuildMode mode = ChooseBuildMode(a.glyphCount, a.textUnit);
  if (mode == BuildMode::Nothing) return 0;
  if (mode != BuildMode::WholeObject) {
    WriteGlyphModes(a, s, mode, frames);
    return 0;
  }
  for (uint32_t i = 0; i < frames; ++i) {
    swf::MovieFilePair pair = assembly::CreateAnimFrameFragment(a.workFolder, a.animationNumber,
                                                                static_cast<uint16_t>(i));
    // A generator must set this callback, since calling an empty std::function throws; unitStep
    // has no default either, unlike unitStart.
    s.whole(pair, i, frames);
    swf::CloseMovieFilePair(pair);
  }
  // Nothing is placed or removed here, so the object keeps the state its last frame gave it.
  swf::MovieFilePair end = assembly::CreateAnimEndFragment(a.workFolder, a.animationNumber);
  swf::CloseMovieFilePair(end);
  return 0;
}

}  // namespace effects
