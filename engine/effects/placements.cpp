// Emphasis placement effects: blinking, a bold flash from a shifted copy, font size changes, a
// lasting grow or shrink about the centre, a flash bulb and a single flash, all with placement
// tags on the characters already defined.
#include <algorithm>
#include <cmath>

#include "engine/assembly/fragments.h"
#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/swf/displaylist.h"

namespace effects {
namespace {

// (x, y) with the object's rotation, or the hidden position (Blink's without rotation).
void MoveShownOrHidden(swf::MovieFilePair& pair, const EffectGeneratorArgs& a, uint16_t depth,
                       bool shown, int32_t hiddenRotation = 0) {
  if (shown) {
    swf::WritePlaceObject2Move(pair, depth, a.x, a.y, a.rotation, a.alpha, a.scaleX, a.scaleY);
  } else {
    // Hiding only moves the character away. It stays on its depth, so a later step can bring it
    // back with another move.
    swf::WritePlaceObject2Move(pair, depth, HiddenX(a), HiddenY(a), hiddenRotation, a.alpha, a.scaleX,
                               a.scaleY);
  }
}

// The bold copy of glyph k sits on the free depth below it, its own mask depth: the depth above
// the last glyph is the next object's first one.
uint16_t CopyDepth(const EffectGeneratorArgs& a, uint32_t k) {
  return static_cast<uint16_t>(GlyphDepth(a, k) - 1u);
}

// Scale and alpha of one step of the flash bulb.
struct Bulb {
  double s = 1.0;
  int32_t alpha = 0;
};

// Swells to 1.1 and back while dimming to half; a single frame shows the end.
Bulb BulbAt(int32_t alpha, uint32_t k, uint32_t frames) {
  const int32_t h = alpha >> 1;
  // Twice the halved alpha, which is what the last step of a longer run also gives: 255 comes out
  // as 254.
  if (frames < 2) return {1.0, 2 * h};
  const int64_t n = frames - 1;
  const int64_t q1 = n / 4, q2 = (2 * n) / 4, q3 = (3 * n) / 4;
  // t counts quarters of the run, from 0 to 4. With alpha 256 and 9 frames, k = 2 gives scale 1.05
  // and alpha 128, k = 4 gives 1.1 and 128, k = 6 gives 1.05 and 128, and k = 8 gives 1.0 and 256.
  // The four formulas meet at the quarter points, so scale and alpha do not jump.
  const double t = 4.0 * k / n;
  if (k <= q1) return {1.0 + t / 20.0, static_cast<int32_t>(alpha - h * t)};
  if (k <= q2) return {1.05 + (t - 1.0) / 20.0, h};
  if (k <= q3) return {1.1 - (t - 2.0) / 20.0, h};
  return {1.05 - (t - 3.0) / 20.0, static_cast<int32_t>((t - 2.0) * h)};
}

// Scaling works from the character's origin, so the placement is shifted to hold (cx, cy) still:
// at scale 1.1 with cx = 100, x moves by -10.
void WriteBulb(swf::MovieFilePair& pair, const EffectGeneratorArgs& a, uint16_t depth, double cx,
               double cy, uint32_t k, uint32_t frames) {
  const Bulb b = BulbAt(a.alpha, k, frames);
  swf::WritePlaceObject2MoveScaleAlpha(pair, depth, b.s, b.s,
                                       a.x + static_cast<int32_t>((1.0 - b.s) * cx),
                                       a.y + static_cast<int32_t>((1.0 - b.s) * cy), b.alpha);
}

}  // namespace

int32_t WriteEffectBlink(const EffectGeneratorArgs& a) {
  EffectSteps steps;
  steps.endX = a.x;
  steps.endY = a.y;
  steps.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    // With 10 frames the whole object shows in frame 0, is away in frames 1 to 4 and shows from
    // frame 5 on; the last frame shows it even in a very short run.
    MoveShownOrHidden(pair, a, ObjectDepth(a), i == 0 || i + 1 == frames || i >= frames * 0.5);
  };
  steps.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k, uint32_t j,
                       uint32_t frames) {
    // Units have no exception for their first step: with 10 frames they are away in steps 0 to 4
    // and shown from step 5.
    MoveShownOrHidden(pair, a, GlyphDepth(a, k), j >= frames * 0.5);
  };
  return WriteEffectFrames(a, steps);
}

// Thickens glyphs by showing a second copy of each and moving that copy one unit to the right for
// a while. A text without glyphs is taken out and put back instead.
int32_t WriteEffectBoldFlash(const EffectGeneratorArgs& a) {
  const BuildMode mode = ChooseBuildMode(a.glyphCount, a.textUnit);
  if (mode == BuildMode::Nothing || (a.glyphCount == 0 && mode == BuildMode::WholeObject &&
                                     a.textUnit != 0 && a.textUnit != 3)) {
    return 0;
  }
  const uint16_t frames = EffectFrameCount(a.duration);
  if (a.glyphCount == 0) {
    // Nothing to thicken: the text leaves in frame 0 and comes back at the end.
    for (uint32_t i = 0; i < std::max<uint32_t>(frames, 1); ++i) {
      swf::MovieFilePair pair = assembly::CreateAnimFrameFragment(a.workFolder, a.animationNumber,
                                                                  static_cast<uint16_t>(i));
      // The other frames get a fragment without tags. The loop runs at least once, so the removal
      // is written even when the duration gives no frames.
      if (i == 0) swf::WriteRemoveObject2(pair, ObjectDepth(a));
      swf::CloseMovieFilePair(pair);
    }
    swf::MovieFilePair end = assembly::CreateAnimEndFragment(a.workFolder, a.animationNumber);
    // A full placement with the character's id is needed here, because frame 0 took the character
    // off its depth.
    swf::WritePlaceObject2(end, a.characterId, ObjectDepth(a), a.x, a.y, a.rotation, a.alpha);
    swf::CloseMovieFilePair(end);
    return 0;
  }
  // Only this copy's text unit is changed, to send WriteEffectFrames down the glyph path; the
  // steps keep reading the caller's arguments through `a`.
  EffectGeneratorArgs b = a;
  EffectSteps steps;
  steps.endX = a.x;
  steps.endY = a.y;
  if (mode == BuildMode::WholeObject) {
    // Every character at once: the glyph path without the stagger.
    b.textUnit = 1;
    steps.unitSpacing = 0.0;
    steps.lastLaidFrame = int64_t{frames} - 1;
  }
  steps.unitStart = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k) {
    swf::WritePlaceObject2(pair, GlyphCharacter(a, k), GlyphDepth(a, k), a.x, a.y, a.rotation, a.alpha);
    // The copy starts exactly behind its glyph, so nothing looks different until it is shifted.
    swf::WritePlaceObject2(pair, GlyphCharacter(a, k), CopyDepth(a, k), a.x, a.y, a.rotation, a.alpha);
  };
  steps.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k, uint32_t j,
                       uint32_t n) {
    const double last = n - 1.0;
    // The shift covers the middle fifth of the steps: with n = 11, last is 10 and the copy is
    // shifted in steps 5 and 6.
    const bool shifted = j > 0.4 * last && j <= 0.6 * last;
    // Placed anew at each step: a mask effect of the text started with it takes the copy's depth
    // (its mask depth) for its masks and leaves it empty at its end.
    const uint16_t depth = CopyDepth(a, k);
    swf::WriteRemoveObject2(pair, depth);
    swf::WritePlaceObject2(pair, GlyphCharacter(a, k), depth, a.x + (shifted ? 1 : 0), a.y,
                           a.rotation, a.alpha);
  };
  WriteEffectFrames(b, steps);
  swf::MovieFilePair end = assembly::OpenAnimEndFragment(a.workFolder, a.animationNumber);
  // The copies are extra characters on the mask depths, put there by this effect, so it also takes
  // them away at the end.
  for (uint32_t k = 0; k < a.glyphCount; ++k) swf::WriteRemoveObject2(end, CopyDepth(a, k));
  swf::CloseMovieFilePair(end);
  return 0;
}

// The placement stays at (a.x, a.y) while the scale runs from 1 to animationTo, so the text grows
// from its origin and the end position equals the start. WriteEffectGrowShrink moves the placement
// as well, to hold the centre.
int32_t WriteEffectChangeFontSize(const EffectGeneratorArgs& a) {
  EffectSteps steps;
  steps.endX = a.x;
  steps.endY = a.y;
  steps.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    swf::WritePlaceObject2MoveScale(pair, ObjectDepth(a),
                                    InterpolateReal(1.0, a.animationTo, i, frames), 1.0, a.x, a.y);
  };
  steps.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k, uint32_t j,
                       uint32_t frames) {
    const double s = InterpolateReal(1.0, a.animationTo, j, frames);
    swf::WritePlaceObject2MoveScale(pair, GlyphDepth(a, k), s, s, a.x, a.y);
  };
  return WriteEffectFrames(a, steps);
}

// byX and byY are percentages of the present size. With x = 100, width 200 and byX = 150, sx is
// 1.5 and x1 is 50: the box then spans 50 to 350 and its centre stays at 200.
int32_t WriteEffectGrowShrink(const EffectGeneratorArgs& a) {
  const double sx = a.byX / 100.0, sy = a.byY / 100.0;
  const int32_t x1 = static_cast<int32_t>(a.x - a.width * (sx - 1.0) / 2.0);
  const int32_t y1 = static_cast<int32_t>(a.y - a.height * (sy - 1.0) / 2.0);
  // Glyphs use the same shift as the whole object, since they are placed at the object's origin;
  // the text thus grows as one body and not glyph by glyph about their own centres.
  const auto step = [&](swf::MovieFilePair& pair, uint16_t depth, uint32_t k, uint32_t frames) {
    swf::WritePlaceObject2MoveScale(pair, depth, InterpolateReal(1.0, sx, k, frames),
                                    InterpolateReal(1.0, sy, k, frames),
                                    InterpolateInt(a.x, x1, k, frames),
                                    InterpolateInt(a.y, y1, k, frames));
  };
  EffectSteps steps;
  steps.endX = x1;
  steps.endY = y1;
  steps.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    step(pair, ObjectDepth(a), i, frames);
  };
  steps.unitStart = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k) {
    swf::WritePlaceObject2(pair, GlyphCharacter(a, k), GlyphDepth(a, k), a.x, a.y, a.rotation, a.alpha);
    // Sets explicit scales of 1 right after the placement, the values from which the steps start.
    swf::WritePlaceObject2MoveScale(pair, GlyphDepth(a, k), 1.0, 1.0, a.x, a.y);
  };
  steps.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k, uint32_t j,
                       uint32_t frames) { step(pair, GlyphDepth(a, k), j, frames); };
  WriteEffectFrames(a, steps);
  const BuildMode mode = ChooseBuildMode(a.glyphCount, a.textUnit);
  // The unit steps scale only the glyph depths, so the object's own depth gets its final scales
  // and position here, after WriteEffectFrames has run.
  if (mode == BuildMode::ByCharacter || mode == BuildMode::ByWord) {
    swf::MovieFilePair end = assembly::OpenAnimEndFragment(a.workFolder, a.animationNumber);
    swf::WritePlaceObject2MoveScale(end, ObjectDepth(a), sx, sy, x1, y1);
    swf::CloseMovieFilePair(end);
  }
  return 0;
}

int32_t WriteEffectFlashBulb(const EffectGeneratorArgs& a) {
  EffectSteps steps;
  steps.endX = a.x;
  steps.endY = a.y;
  steps.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    // The fixed point is the middle of the bottom edge, so the object swells upward and to both
    // sides.
    WriteBulb(pair, a, ObjectDepth(a), static_cast<uint16_t>(a.width) >> 1, a.height, i, frames);
  };
  steps.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit& unit, uint32_t k, uint32_t j,
                       uint32_t frames) {
    const int32_t l = unit.box.left, r = unit.box.right;
    // Each unit swells about the middle of its own bottom edge: a box from 40 to 60 has its fixed
    // x at 50.
    WriteBulb(pair, a, GlyphDepth(a, k), l + (r - l) / 2, unit.box.bottom, j, frames);
  };
  return WriteEffectFrames(a, steps);
}

// The object ends hidden for either build type, so the recorded end is the hidden position.
int32_t WriteEffectFlashOnce(const EffectGeneratorArgs& a) {
  const bool entrance = IsEntrance(a.buildType);
  const auto shownAt = [&](uint32_t k, uint32_t frames) {
    // The last step is hidden, and so is the only step of a one-frame run.
    if (k + 1 >= frames) return false;
    return entrance || k >= (frames >> 1);
  };
  EffectSteps steps;
  steps.endX = HiddenX(a);
  steps.endY = HiddenY(a);
  steps.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    // Frame 0 is decided apart from shownAt. With 10 frames an entrance is away in frame 0, shown
    // in 1 to 8 and away in 9; otherwise the object shows in frame 0, is away in 1 to 4, shows in
    // 5 to 8 and is away in 9.
    MoveShownOrHidden(pair, a, ObjectDepth(a), i == 0 && frames > 1 ? !entrance : shownAt(i, frames),
                      a.rotation);
  };
  steps.unitStart = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k) {
    // For an entrance a glyph waits at the hidden position until its own steps begin.
    swf::WritePlaceObject2(pair, GlyphCharacter(a, k), GlyphDepth(a, k), entrance ? HiddenX(a) : a.x,
                           entrance ? HiddenY(a) : a.y, a.rotation, a.alpha);
  };
  steps.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k, uint32_t j,
                       uint32_t frames) {
    MoveShownOrHidden(pair, a, GlyphDepth(a, k), shownAt(j, frames), a.rotation);
  };
  return WriteEffectFrames(a, steps);
}

}  // namespace effects
