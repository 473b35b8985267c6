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

int32_t WriteEffectStyleEmphasis(const EffectGeneratorArgs& a) {
  uint16_t occurrence = 1;
  if (a.presetCounters != nullptr) occurrence = ++(*a.presetCounters)[13];
  int32_t colour = 0, unused = 0;
  ReadEffectTargetColor(a.workFolder, a.exportFilesFolder, a.slideNumber, "ppt_31", "emphasis",
                        occurrence, &colour, &unused);
  const uint16_t frames = a.duration == 0.0 ? 2 : EffectFrameCount(a.duration);
  const uint16_t copy = a.nextCharacterId != nullptr ? static_cast<uint16_t>(*a.nextCharacterId + 1)
                                                     : 0;
  RestyleRequest request;
  request.tableKey = a.characterId;
  request.nextCharacterId = a.nextCharacterId;
  request.workFolder = a.workFolder;
  request.records = a.glyphCount;
  request.glyphBoxTable = a.glyphBoxTable;
  request.firstGlyph = a.firstGlyph;
  request.change = RestyleChange::BoldItalicUnderline;
  request.color = colour;
  request.backgroundColor = a.backgroundColor;
  const BuildMode mode = ChooseBuildMode(a.glyphCount, a.textUnit);
  if (mode == BuildMode::Nothing) return 0;
  const bool glyphs = mode != BuildMode::WholeObject;
  const bool made = CanRestyleText(request);
  if (made && !glyphs) {  // the copy is defined in frame 0
    swf::MovieFilePair first = assembly::CreateAnimFrameFragment(a.workFolder, a.animationNumber, 0);
    WriteRestyledText(first, request);
    swf::CloseMovieFilePair(first);
  }
  // Without a copy the text keeps its own characters and nothing is swapped.
  const uint16_t after = made && a.duration == 0.0 ? copy : a.characterId;
  if (a.finalCharacterId != nullptr) *a.finalCharacterId = after;
  const uint32_t last = frames == 0 ? 0 : frames - 1u;
  const auto swap = [&](swf::MovieFilePair& pair, uint16_t depth, uint16_t character) {
    swf::WriteRemoveObject2(pair, depth);
    swf::WritePlaceObject2(pair, character, depth, a.x, a.y, a.rotation, a.alpha);
  };
  for (uint32_t i = made ? 1 : 0; i < frames && !glyphs; ++i) {  // frame 0 holds the copy already
    swf::MovieFilePair pair =
        assembly::CreateAnimFrameFragment(a.workFolder, a.animationNumber, static_cast<uint16_t>(i));
    if (made && i == 1 && frames != 2 && i != last) swap(pair, ObjectDepth(a), copy);
    if (made && i == last) swap(pair, ObjectDepth(a), after);
    swf::CloseMovieFilePair(pair);
  }
  if (!glyphs) {
    if (made && last == 0) {
      swf::MovieFilePair pair = assembly::OpenAnimFrameFragment(a.workFolder, a.animationNumber, 0);
      swap(pair, ObjectDepth(a), after);
      swf::CloseMovieFilePair(pair);
    }
    swf::MovieFilePair end = assembly::CreateAnimEndFragment(a.workFolder, a.animationNumber);
    swf::CloseMovieFilePair(end);
    return 0;
  }
  // By letter and by word: the common loop, then the copy joined to frame 0 and the end put
  // back with the id the text carries after the effect.
  EffectSteps s;
  s.frames = frames;
  s.unitSpacing = a.unitDelay * 12.0;
  s.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t g, uint32_t k,
                   uint32_t) {
    if (!made) return;
    if (k == 1 && frames != 2 && k != last) swap(pair, GlyphDepth(a, g), static_cast<uint16_t>(copy + 1 + g));
    if (k == last) swap(pair, GlyphDepth(a, g), static_cast<uint16_t>(after + 1 + g));
  };
  WriteEffectFrames(a, s);
  if (made) {  // the copy joins frame 0, after the glyphs' placements
    swf::MovieFilePair first = assembly::OpenAnimFrameFragment(a.workFolder, a.animationNumber, 0);
    WriteRestyledText(first, request);
    swf::CloseMovieFilePair(first);
  }
  swf::MovieFilePair end = assembly::CreateAnimEndFragment(a.workFolder, a.animationNumber);
  for (uint32_t g = 0; g < a.glyphCount; ++g) swf::WriteRemoveObject2(end, GlyphDepth(a, g));
  swf::WritePlaceObject2(end, after, ObjectDepth(a), a.x, a.y, a.rotation, a.alpha);
  swf::CloseMovieFilePair(end);
  return 0;
}

}  // namespace effects
