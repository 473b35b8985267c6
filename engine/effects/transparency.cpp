// Transparency: the object switches to a fraction of its alpha for the effect's duration, or for
// the rest of the slide when the duration is 0.
#include <algorithm>

#include "engine/assembly/fragments.h"
#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/unitbox.h"
#include "engine/swf/displaylist.h"

namespace effects {

int32_t WriteEffectTransparency(const EffectGeneratorArgs& a) {
  const int32_t alpha = static_cast<uint16_t>(a.alpha);
  const int32_t target = std::clamp(Trunc(alpha * a.animationTo), 0, 255);
  const int32_t final = a.duration != 0.0 ? alpha : target;
  TransformPlan plan;
  plan.frames = a.duration == 0.0 ? 2 : EffectFrameCount(a.duration);
  plan.unitSpacing = a.unitDelay * 12.0;  // seconds, not a share of the duration
  plan.glyphStartX = a.x;
  plan.glyphStartY = a.y;
  plan.glyphStartStep = true;
  plan.endX = a.x;
  plan.endY = a.y;
  plan.step = [&](swf::MovieFilePair& pair, const StepUnit& u) {
    const int32_t value = u.IsLast() ? final : u.k == 0 ? alpha : target;
    swf::WritePlaceObject2Alpha(pair, u.depth, value);
  };
  const int32_t result = WriteTransformEffect(a, plan);
  const BuildMode mode = ChooseBuildMode(a.glyphCount, a.textUnit);
  if (mode == BuildMode::ByCharacter || mode == BuildMode::ByWord) {
    swf::MovieFilePair end = assembly::OpenAnimEndFragment(a.workFolder, a.animationNumber);
    swf::WritePlaceObject2Alpha(end, ObjectDepth(a), final);
    swf::CloseMovieFilePair(end);
  }
  return result;
}

}  // namespace effects
