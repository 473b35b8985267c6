// The effect generators, one source file per family. Each takes the argument list in the form
// its row of the name table names and writes only the animation's fragments; each returns 0.
#pragma once

#include <cstdint>

#include "engine/effects/args.h"

namespace effects {

// Hold and Appear (appear.cpp).
int32_t WriteEffectHold(const EffectGeneratorArgs& a);
int32_t WriteEffectAppear(const EffectGeneratorArgs& a);

// Fade and slide effects (fade.cpp).
int32_t WriteEffectFade(const EffectGeneratorArgs& a);
int32_t WriteEffectAscend(const EffectGeneratorArgs& a);
int32_t WriteEffectDescend(const EffectGeneratorArgs& a);
int32_t WriteEffectExpand(const EffectGeneratorArgs& a);
int32_t WriteEffectFold(const EffectGeneratorArgs& a);
int32_t WriteEffectGlide(const EffectGeneratorArgs& a);

// Motion effects (motion.cpp).
int32_t WriteEffectFly(const EffectGeneratorArgs& a);
int32_t WriteEffectCrawl(const EffectGeneratorArgs& a);
int32_t WriteEffectArcUp(const EffectGeneratorArgs& a);
int32_t WriteEffectMotionPath(const EffectGeneratorArgs& a);
int32_t WriteEffectCredits(const EffectGeneratorArgs& a);
int32_t WriteEffectCenterRevolve(const EffectGeneratorArgs& a);

// Peek (peek.cpp).
int32_t WriteEffectPeek(const EffectGeneratorArgs& a);

}  // namespace effects
