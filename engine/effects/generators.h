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

// Turn, swivel and zoom effects (turn.cpp).
int32_t WriteEffectFadedZoom(const EffectGeneratorArgs& a);
int32_t WriteEffectFadedSwivel(const EffectGeneratorArgs& a);
int32_t WriteEffectFlip(const EffectGeneratorArgs& a);
int32_t WriteEffectGrowAndTurn(const EffectGeneratorArgs& a);

// LightSpeed (lightspeed.cpp).
int32_t WriteEffectLightSpeed(const EffectGeneratorArgs& a);

// Emphasis placement effects (placements.cpp).
int32_t WriteEffectBlink(const EffectGeneratorArgs& a);
int32_t WriteEffectBoldFlash(const EffectGeneratorArgs& a);
int32_t WriteEffectChangeFontSize(const EffectGeneratorArgs& a);
int32_t WriteEffectGrowShrink(const EffectGeneratorArgs& a);
int32_t WriteEffectFlashBulb(const EffectGeneratorArgs& a);
int32_t WriteEffectFlashOnce(const EffectGeneratorArgs& a);

// Swing effects (swing.cpp).
int32_t WriteEffectFloat(const EffectGeneratorArgs& a);
int32_t WriteEffectBoomerang(const EffectGeneratorArgs& a);

// Mask reveals: box, blinds, checkerboard, circle, diamond (maskreveal.cpp).
int32_t WriteEffectBox(const EffectGeneratorArgs& a);
int32_t WriteEffectBlinds(const EffectGeneratorArgs& a);
int32_t WriteEffectCheckerboard(const EffectGeneratorArgs& a);
int32_t WriteEffectCircle(const EffectGeneratorArgs& a);
int32_t WriteEffectDiamond(const EffectGeneratorArgs& a);

// Dissolve (dissolve.cpp).
int32_t WriteEffectDissolve(const EffectGeneratorArgs& a);

// Bounce and EaseIn (bounce.cpp).
int32_t WriteEffectBounce(const EffectGeneratorArgs& a);
int32_t WriteEffectEaseIn(const EffectGeneratorArgs& a);

// Colour-change effects (colourchange.cpp).
int32_t WriteEffectChangeFillColor(const EffectGeneratorArgs& a);
int32_t WriteEffectChangeLineColor(const EffectGeneratorArgs& a);
int32_t WriteEffectChangeFontColor(const EffectGeneratorArgs& a);

// Target-colour emphasis effects (colourtarget.cpp).
int32_t WriteEffectBrushOnColor(const EffectGeneratorArgs& a);
int32_t WriteEffectColorWave(const EffectGeneratorArgs& a);
int32_t WriteEffectColorBlend(const EffectGeneratorArgs& a);
int32_t WriteEffectFlicker(const EffectGeneratorArgs& a);
int32_t WriteEffectColorReveal(const EffectGeneratorArgs& a);

// Colour and size effects (coloursize.cpp).
int32_t WriteEffectBlast(const EffectGeneratorArgs& a);
int32_t WriteEffectGrowWithColor(const EffectGeneratorArgs& a);

// Computed colour effects (colourcomputed.cpp).
int32_t WriteEffectComplementaryColor(const EffectGeneratorArgs& a);
int32_t WriteEffectComplementaryColor2(const EffectGeneratorArgs& a);
int32_t WriteEffectContrastingColor(const EffectGeneratorArgs& a);
int32_t WriteEffectDarken(const EffectGeneratorArgs& a);
int32_t WriteEffectLighten(const EffectGeneratorArgs& a);
int32_t WriteEffectDesaturate(const EffectGeneratorArgs& a);

}  // namespace effects
