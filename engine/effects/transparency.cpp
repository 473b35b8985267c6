// Transparency and StyleEmphasis: the object switches to a fraction of its alpha, or a text to a
// bold, italic and underlined copy in the effect's colour, for the effect's duration, or for the
// rest of the slide when the duration is 0.
#include <algorithm>
#include <string>

#include "platform/fs.h"

#include "engine/assembly/fragments.h"
#include "engine/effects/exportcolors.h"
#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/restyle.h"
#include "engine/effects/unitbox.h"
#include "engine/swf/displaylist.h"

namespace effects {

int32_t WriteEffectTransparency(const EffectGeneratorArgs& a) {
  const int32_t alpha = static_cast<uint16_t>(a.alpha);
  const int32_t target = std::clamp(Trunc(alpha * a.animationTo), 0, 255);
  const int32_t final = a.duration != 0.0 ? alpha : target;
  TransformPlan plan;
  plan.frames = EffectFrameCount(a.duration);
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

int32_t WriteEffectStyleEmphasis(const EffectGeneratorArgs& a) {
  uint16_t occurrence = 1;
  if (a.presetCounters != nullptr) occurrence = ++(*a.presetCounters)[13];
  int32_t colour = 0, unused = 0;
  ReadEffectTargetColor(a.workFolder, a.exportFilesFolder, a.slideNumber, "ppt_31", "emphasis",
                        occurrence, &colour, &unused);
  RestyleEffectPlan plan;
  plan.change = RestyleChange::BoldItalicUnderline;
  plan.color = colour;
  plan.unitSpacing = a.unitDelay * 12.0;  // seconds, not a share of the duration
  return WriteRestyleEffect(a, plan);
}

}  // namespace effects
