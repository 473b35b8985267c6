// Colour-change effects (fill, outline, text colour) and what every colour effect shares: the
// target read from the web-page export, the flat colour and the recolour of a shape.
#include <cmath>
#include <cstdlib>

#include "engine/assembly/fragments.h"
#include "engine/core/log.h"
#include "engine/core/utils.h"
#include "engine/effects/colour.h"
#include "engine/effects/exportcolors.h"
#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/swf/displaylist.h"

namespace effects {

// The bytes are widened to signed values so that differences such as c - s may go below 0 and sums
// past 255 in the colour arithmetic built on them.
Rgb SplitRgb(int32_t colour) {
  uint8_t r = 0, g = 0, b = 0;
  driver::SplitColorRef(static_cast<uint32_t>(colour), r, g, b);
  return {r, g, b};
}

Rgb InterpolateRgb(const Rgb& s, const Rgb& t, uint32_t i, uint32_t frames) {
  return {InterpolateInt(s.r, t.r, i, frames), InterpolateInt(s.g, t.g, i, frames),
          InterpolateInt(s.b, t.b, i, frames)};
}

// Multiplier 0 drops the object's own colour and the add term alone is seen, so no start colour is
// needed. The last pair, 256 and 0, is a factor of 1.0 and leaves the alpha as it is.
void WriteFlatColour(swf::MovieFilePair& pair, uint16_t depth, const Rgb& c) {
  swf::WritePlaceObject2Cxform(pair, depth, 0, c.r, 0, c.g, 0, c.b, 256, 0);
}

// A channel p is shown as p x mult / 256 + add, and each case solves that for p = s. Near colours
// keep half the contrast: 100 to 150 gives 128 and 100, as 50 + 100 = 150. Distant ones invert it:
// 200 to 60 (sum 260) gives -128 and 160, as -100 + 160 = 60; 20 to 200 (sum 220) gives -256 and
// 220. The last case thus never adds more than 256.
void RecolourTerms(int32_t s, int32_t c, int32_t& mult, int32_t& add) {
  if (c == s) {
    mult = 256;
    add = 0;
  } else if (std::abs(c - s) < 128) {
    mult = 128;
    add = static_cast<int32_t>(std::trunc(c - s * 0.5));
  } else if (c + s > 256) {
    mult = -128;
    add = static_cast<int32_t>(std::trunc(s * 0.5 + c));
  } else {
    mult = -256;
    add = c + s;
  }
}

// Each channel picks its case alone, so one tag can mix positive and negative multipliers.
void WriteRecolour(swf::MovieFilePair& pair, uint16_t depth, const Rgb& s, const Rgb& c) {
  int32_t rm = 0, ra = 0, gm = 0, ga = 0, bm = 0, ba = 0;
  RecolourTerms(s.r, c.r, rm, ra);
  RecolourTerms(s.g, c.g, gm, ga);
  RecolourTerms(s.b, c.b, bm, ba);
  swf::WritePlaceObject2Cxform(pair, depth, rm, ra, gm, ga, bm, ba, 256, 0);
}

TargetColours ReadTargetColours(const EffectGeneratorArgs& a, ColourCounter counter,
                                std::string_view presetId, std::string_view presetClass,
                                bool withSubType) {
  uint16_t n = 1;
  if (a.presetCounters != nullptr) {
    uint16_t& slot = (*a.presetCounters)[static_cast<size_t>(counter)];
    // Advanced before use, so a counter at 0 reads element 1. Without counters the first element
    // is read every time.
    n = ++slot;
  }
  TargetColours out;
  int32_t second = 0;
  ReadEffectTargetColor(a.workFolder, a.exportFilesFolder, a.slideNumber, presetId, presetClass, n,
                        &out.firstColour, &second);
  out.first = SplitRgb(out.firstColour);
  out.second = SplitRgb(second);
  // The same n as for the colours, so both come from one element. When not asked for, subType
  // stays empty and JumpsToTarget is false.
  if (withSubType) {
    out.subType = ReadEffectPresetSubType(a.workFolder, a.exportFilesFolder, a.slideNumber,
                                          presetId, presetClass, n);
  }
  return out;
}

bool IsGlyphMode(const EffectGeneratorArgs& a) {
  const BuildMode mode = ChooseBuildMode(a.glyphCount, a.textUnit);
  return mode == BuildMode::ByCharacter || mode == BuildMode::ByWord;
}

// Call it after WriteEffectFrames: the fragment is opened, not created anew, and the tag colours
// the whole text put back there, which would otherwise return in its old colour.
void AppendEndFlatColour(const EffectGeneratorArgs& a, const Rgb& c) {
  swf::MovieFilePair end = assembly::OpenAnimEndFragment(a.workFolder, a.animationNumber);
  WriteFlatColour(end, ObjectDepth(a), c);
  swf::CloseMovieFilePair(end);
}

namespace {

// Fill and outline: whole object only, the recolour on a shape (a text part's frames stay
// empty); the outline's glyph modes lay their frames down empty.
int32_t WriteShapeColourChange(const EffectGeneratorArgs& a, const TargetColours& target,
                               bool glyphFramesEmpty) {
  const BuildMode mode = ChooseBuildMode(a.glyphCount, a.textUnit);
  // The fill leaves here in the glyph modes without creating a fragment; the outline goes on to
  // lay down empty ones.
  if (mode == BuildMode::Nothing || (mode != BuildMode::WholeObject && !glyphFramesEmpty)) {
    return 0;
  }
  const Rgb s = SplitRgb(a.startColor);
  const bool jump = JumpsToTarget(target.subType);
  EffectSteps steps;
  steps.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    if (a.glyphCount != 0) return;
    // A jump shows the target from frame 0 on, unlike the text colour, whose whole-object frame 0
    // still shows s.
    WriteRecolour(pair, ObjectDepth(a), s, jump ? target.first : InterpolateRgb(s, target.first, i, frames));
  };
  if (mode == BuildMode::WholeObject) return WriteEffectFrames(a, steps);
  // Glyph modes of the outline: only the empty fragments.
  const uint16_t frames = EffectFrameCount(a.duration);
  int64_t last = GlyphFramesReach(a, UnitStep(a), frames);
  // Fragment numbers are 16 bits wide: without the limit, frame 65536 would be cast to 0 and
  // create fragment 0 again.
  if (last > kLastFrameIndex) {
    driver::LogError("effect frames past fragment 65535 are left out");
    last = kLastFrameIndex;
  }
  // The counter is wider than the fragment number because a 16-bit one could never pass a last of
  // 65535 and the loop would not end.
  for (int64_t i = 0; i <= last; ++i) {
    swf::MovieFilePair pair =
        assembly::CreateAnimFrameFragment(a.workFolder, a.animationNumber, static_cast<uint16_t>(i));
    swf::CloseMovieFilePair(pair);
  }
  swf::MovieFilePair end = assembly::CreateAnimEndFragment(a.workFolder, a.animationNumber);
  swf::CloseMovieFilePair(end);
  return 0;
}

}  // namespace

int32_t WriteEffectChangeFillColor(const EffectGeneratorArgs& a) {
  const TargetColours t = ReadTargetColours(a, ColourCounter::FillColor, "ppt_1", "emphasis", true);
  // Handed out before the build mode is looked at, so the caller gets the target even when no
  // frame is written.
  if (a.endColorOut != nullptr) *a.endColorOut = t.firstColour;
  return WriteShapeColourChange(a, t, false);
}

int32_t WriteEffectChangeLineColor(const EffectGeneratorArgs& a) {
  const TargetColours t = ReadTargetColours(a, ColourCounter::LineColor, "ppt_7", "emphasis", true);
  return WriteShapeColourChange(a, t, true);
}

int32_t WriteEffectChangeFontColor(const EffectGeneratorArgs& a) {
  // Read ahead of the early return below: the counter must advance for an animation that writes
  // nothing too, or the next one of this preset would read this one's element.
  const TargetColours t = ReadTargetColours(a, ColourCounter::FontColor, "ppt_3", "emphasis", true);
  const BuildMode mode = ChooseBuildMode(a.glyphCount, a.textUnit);
  if (mode == BuildMode::Nothing || (a.glyphCount == 0 && (a.textUnit == 1 || a.textUnit == 2))) {
    return 0;
  }
  const Rgb s = SplitRgb(a.startColor);
  const bool jump = JumpsToTarget(t.subType);
  EffectSteps steps;
  steps.frames = EffectFrameCount(a.duration);
  // A nonzero unitDelayAbsolute makes unitDelay count in steps of 12 frames: 0.5 starts the units
  // 6 frames apart. Otherwise the spacing is left at its default.
  if (a.unitDelayAbsolute != 0) steps.unitSpacing = a.unitDelay * 12.0;
  steps.endX = a.x;
  steps.endY = a.y;
  steps.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    const Rgb c = !jump ? InterpolateRgb(s, t.first, i, frames) : (i == 0 ? s : t.first);
    WriteFlatColour(pair, ObjectDepth(a), c);
  };
  steps.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k, uint32_t j,
                       uint32_t frames) {
    WriteFlatColour(pair, GlyphDepth(a, k), jump ? t.first : InterpolateRgb(s, t.first, j, frames));
  };
  WriteEffectFrames(a, steps);
  if (IsGlyphMode(a)) AppendEndFlatColour(a, t.first);
  return 0;
}

}  // namespace effects
