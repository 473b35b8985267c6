// The effect generators, one source file per family. Each takes the argument list in the form
// its row of the name table names and writes only the animation's fragments; each returns 0.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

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


// Split, Plus and RandomBars (split.cpp).
int32_t WriteEffectSplit(const EffectGeneratorArgs& a);
int32_t WriteEffectPlus(const EffectGeneratorArgs& a);
int32_t WriteEffectRandomBars(const EffectGeneratorArgs& a);
// One bar of a RandomBars box, in pixels.
struct BarRecord {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// Bars of a box ("Horizontal": rows, any other word: columns), b = max(4, size / 49) pixels
// each, the last one reaching past the box by up to b - 1; sizes as unsigned 16 bits.
uint32_t CountRandomBars(int32_t width, int32_t height, std::string_view direction);
// The bars of the box, shuffled (seeded from the clock, or the seed a test set); the count.
uint32_t MakeRandomBars(int32_t left, int32_t top, int32_t width, int32_t height,
                        std::string_view direction, std::vector<BarRecord>& bars);
void SetRandomBarsSeed(int64_t seed);  // below 0: the clock again

// Wedge and Wipe (wedge.cpp); Wheel (wheel.cpp).
int32_t WriteEffectWedge(const EffectGeneratorArgs& a);
int32_t WriteEffectWipe(const EffectGeneratorArgs& a);
int32_t WriteEffectWheel(const EffectGeneratorArgs& a);

// Pinwheel, RiseUp and Sling (pinwheel.cpp); Spin and Shimmer (spin.cpp).
int32_t WriteEffectPinwheel(const EffectGeneratorArgs& a);
int32_t WriteEffectRiseUp(const EffectGeneratorArgs& a);
int32_t WriteEffectSling(const EffectGeneratorArgs& a);
int32_t WriteEffectSpin(const EffectGeneratorArgs& a);
int32_t WriteEffectShimmer(const EffectGeneratorArgs& a);

// Strips (strips.cpp).
int32_t WriteEffectStrips(const EffectGeneratorArgs& a);

// Zoom, Whip and Zip (zoom.cpp).
int32_t WriteEffectZoom(const EffectGeneratorArgs& a);
int32_t WriteEffectWhip(const EffectGeneratorArgs& a);
int32_t WriteEffectZip(const EffectGeneratorArgs& a);

// Spinner, Spiral and Swivel (turning.cpp); Stretch and Stretchy (stretch.cpp); ThinLine and
// Unfold (thinline.cpp); Swish and Teeter (tilting.cpp).
int32_t WriteEffectSpinner(const EffectGeneratorArgs& a);
int32_t WriteEffectSpiral(const EffectGeneratorArgs& a);
int32_t WriteEffectSwivel(const EffectGeneratorArgs& a);
int32_t WriteEffectStretch(const EffectGeneratorArgs& a);
int32_t WriteEffectStretchy(const EffectGeneratorArgs& a);
int32_t WriteEffectThinLine(const EffectGeneratorArgs& a);
int32_t WriteEffectUnfold(const EffectGeneratorArgs& a);
int32_t WriteEffectSwish(const EffectGeneratorArgs& a);
int32_t WriteEffectTeeter(const EffectGeneratorArgs& a);
// VerticalGrow (verticalgrow.cpp), Transparency (transparency.cpp), Wave (wave.cpp).
int32_t WriteEffectVerticalGrow(const EffectGeneratorArgs& a);
int32_t WriteEffectTransparency(const EffectGeneratorArgs& a);
int32_t WriteEffectStyleEmphasis(const EffectGeneratorArgs& a);
int32_t WriteEffectWave(const EffectGeneratorArgs& a);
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

// Text restyles (textrestyle.cpp).
int32_t WriteEffectBoldReveal(const EffectGeneratorArgs& a);
int32_t WriteEffectBrushOnUnderline(const EffectGeneratorArgs& a);
int32_t WriteEffectChangeFont(const EffectGeneratorArgs& a);
int32_t WriteEffectChangeFontStyle(const EffectGeneratorArgs& a);

// Computed colour effects (colourcomputed.cpp).
int32_t WriteEffectComplementaryColor(const EffectGeneratorArgs& a);
int32_t WriteEffectComplementaryColor2(const EffectGeneratorArgs& a);
int32_t WriteEffectContrastingColor(const EffectGeneratorArgs& a);
int32_t WriteEffectDarken(const EffectGeneratorArgs& a);
int32_t WriteEffectLighten(const EffectGeneratorArgs& a);
int32_t WriteEffectDesaturate(const EffectGeneratorArgs& a);

}  // namespace effects
