// What happens to an object after its effect: "Dim" recolours it when the next build step starts,
// "Hide" hides it in the effect's last frame, "HideOnClick" when the next step starts; and the
// clearing of an animation's next-step fragments. The pass's values come in its argument list.
// Each also holds for the whole text that the effect's end fragment puts back after its letters
// or words, whenever that fragment is joined (the movie joins the next-step tags before it).
#pragma once

#include <cstdint>
#include <string>

#include "engine/effects/args.h"

namespace effects {

// Frames between the starts of two text units: a percentage of the duration, or (absolute) a
// delay in frame units.
double AfterEffectUnitStep(const EffectGeneratorArgs& a, int32_t unitDelayAbsolute);

int32_t WriteAfterEffectDim(const EffectGeneratorArgs& a, int32_t fillColor, int32_t dimColor);
int32_t WriteAfterEffectHide(const EffectGeneratorArgs& a, int32_t unitDelayAbsolute);
int32_t WriteAfterEffectHideOnClick(const EffectGeneratorArgs& a);
// The next-step fragments of n and n + 1 created anew, empty.
int32_t ClearNextStepFragments(const std::string& workFolder, uint16_t animationNumber);

}  // namespace effects
