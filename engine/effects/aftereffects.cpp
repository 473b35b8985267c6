#include "engine/effects/aftereffects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/assembly/fragments.h"
#include "engine/effects/frame.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/shaperecords.h"

namespace effects {
namespace {

void MoveHidden(swf::MovieFilePair& pair, const EffectGeneratorArgs& a, uint16_t depth) {
  swf::WritePlaceObject2Move(pair, depth, HiddenX(a), HiddenY(a), 0, 255, 1.0, 1.0);
}

// The after-effect's mode: the letters or words only where the pass's effect put the text's
// letters on their depths (its first frame places glyph 0 anew); an effect that leaves a text
// as it is (a shape's colour, the hold) leaves it whole.
BuildMode AfterEffectMode(const EffectGeneratorArgs& a) {
  const BuildMode mode = ChooseBuildMode(a.glyphCount, a.textUnit);
  if (mode != BuildMode::ByCharacter && mode != BuildMode::ByWord) return mode;
  const std::vector<uint16_t> placed =
      assembly::AnimFramePlacedDepths(a.animationNumber, 0, a.workFolder);
  return std::find(placed.begin(), placed.end(), ObjectDepth(a)) != placed.end()
             ? mode
             : BuildMode::WholeObject;
}

}  // namespace

double AfterEffectUnitStep(const EffectGeneratorArgs& a, int32_t unitDelayAbsolute) {
  return unitDelayAbsolute == 0 ? a.duration * a.unitDelay * 12.0 / 100.0 : a.unitDelay * 12.0;
}

int32_t WriteAfterEffectDim(const EffectGeneratorArgs& a, int32_t fillColor, int32_t dimColor) {
  const BuildMode mode = AfterEffectMode(a);
  if (mode == BuildMode::Nothing) return 0;
  swf::MovieFilePair pair = assembly::CreateAnimSp1Fragment(a.workFolder, a.animationNumber);
  const uint32_t from = static_cast<uint32_t>(fillColor), to = static_cast<uint32_t>(dimColor);
  if (mode == BuildMode::WholeObject) {
    swf::WritePlaceObject2Recolor(pair, a.glyphCount, ObjectDepth(a), from, to);
  } else {
    for (uint32_t k = 0; k < a.glyphCount; ++k) {
      swf::WritePlaceObject2Recolor(pair, a.glyphCount, GlyphDepth(a, k), from, to);
    }
  }
  swf::CloseMovieFilePair(pair);
  // The end fragment puts the text back whole (after letters or words): it is dimmed too.
  swf::MovieFilePair end = assembly::OpenAnimEndFragment(a.workFolder, a.animationNumber);
  swf::WritePlaceObject2Recolor(end, a.glyphCount, ObjectDepth(a), from, to);
  swf::CloseMovieFilePair(end);
  return 0;
}

int32_t WriteAfterEffectHide(const EffectGeneratorArgs& a, int32_t unitDelayAbsolute) {
  const BuildMode mode = AfterEffectMode(a);
  if (mode == BuildMode::Nothing) return 0;
  const int32_t frames = EffectFrameCount(a.duration);
  // The last frame of the effect; an effect of no frame hides in frame 0.
  const int32_t last = frames > 0 ? frames - 1 : 0;
  if (mode == BuildMode::WholeObject) {
    swf::MovieFilePair pair = assembly::OpenAnimFrameFragment(a.workFolder, a.animationNumber,
                                                              static_cast<uint16_t>(last));
    MoveHidden(pair, a, ObjectDepth(a));
    swf::CloseMovieFilePair(pair);
    return 0;
  }
  const double step = AfterEffectUnitStep(a, unitDelayAbsolute);
  const double units = mode == BuildMode::ByCharacter
                           ? a.glyphCount - 1.0
                           : static_cast<double>(int32_t{a.lastWord} - int32_t{a.firstWord});
  const double f = std::trunc(units * step + last);
  const uint16_t frame =
      f >= 0.0 && f <= kLastFrameIndex ? static_cast<uint16_t>(f) : static_cast<uint16_t>(last);
  swf::MovieFilePair pair = assembly::OpenAnimFrameFragment(a.workFolder, a.animationNumber, frame);
  for (uint32_t k = 0; k < a.glyphCount; ++k) MoveHidden(pair, a, GlyphDepth(a, k));
  swf::CloseMovieFilePair(pair);
  swf::MovieFilePair end = assembly::OpenAnimEndFragment(a.workFolder, a.animationNumber);
  MoveHidden(end, a, ObjectDepth(a));
  swf::CloseMovieFilePair(end);
  return 0;
}

int32_t WriteAfterEffectHideOnClick(const EffectGeneratorArgs& a) {
  if (ChooseBuildMode(a.glyphCount, a.textUnit) == BuildMode::Nothing) return 0;
  swf::MovieFilePair pair = assembly::CreateAnimSp1Fragment(a.workFolder, a.animationNumber);
  MoveHidden(pair, a, ObjectDepth(a));
  swf::CloseMovieFilePair(pair);
  // What the end fragment puts back stays hidden.
  swf::MovieFilePair end = assembly::OpenAnimEndFragment(a.workFolder, a.animationNumber);
  MoveHidden(end, a, ObjectDepth(a));
  swf::CloseMovieFilePair(end);
  return 0;
}

int32_t ClearNextStepFragments(const std::string& workFolder, uint16_t animationNumber) {
  for (uint16_t n : {animationNumber, static_cast<uint16_t>(animationNumber + 1)}) {
    swf::MovieFilePair pair = assembly::CreateAnimSp1Fragment(workFolder, n);
    swf::CloseMovieFilePair(pair);
  }
  return 0;
}

}  // namespace effects
