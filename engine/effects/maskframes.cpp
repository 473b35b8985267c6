/*
 * Turns a mask sequence and a mask writer into the frame steps that WriteEffectFrames runs, for
 * the whole object or glyph by glyph. Each step removes the previous mask, defines a new character
 * and places it one depth below what it clips, while moves carry the object between its start, its
 * own place and its final place. One MaskRun serves all steps of a call and remembers which depths
 * it has already taken over and whether the lack of ids was logged.
 */
#include "engine/effects/maskframes.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/assembly/fragments.h"
#include "engine/core/log.h"
#include "engine/swf/characterids.h"
#include "engine/swf/displaylist.h"

namespace effects {

// An entrance starts at the hidden position and an exit at its own place; RevealFinal is the
// mirror image, so the two must change together.
Point16 RevealStart(const EffectGeneratorArgs& a) {
  if (IsEntrance(a.buildType)) {
    return {static_cast<int16_t>(HiddenX(a)), static_cast<int16_t>(HiddenY(a))};
  }
  return {a.x, a.y};
}

Point16 RevealFinal(const EffectGeneratorArgs& a) {
  if (IsEntrance(a.buildType)) return {a.x, a.y};
  return {static_cast<int16_t>(HiddenX(a)), static_cast<int16_t>(HiddenY(a))};
}

// Both callables are moved into the returned writer, so it outlives the arguments. Only the step
// is remapped: with last - k as progress, step 2 of 9 draws step 7. Do not wrap an empty writer:
// the result would count as non-empty and throw when called.
MaskWriter AtProgress(MaskWriter write, std::function<int32_t(int32_t k, int32_t last)> progress) {
  return [write = std::move(write), progress = std::move(progress)](
             swf::MovieFilePair& pair, const UnitBox& box, int32_t k, int32_t last, int32_t id) {
    write(pair, box, progress(k, last), last, id);
  };
}

bool MaskRun::Mask(swf::MovieFilePair& pair, const MaskWriter& write, const UnitBox& box, int32_t k,
                   int32_t last, uint16_t depth) {
  // Both early returns come before the depth is recorded, so a mask that was left out does not
  // count as having taken the depth over.
  if (a.nextCharacterId == nullptr) return false;
  const std::optional<uint16_t> id = swf::TakeCharacterIds(*a.nextCharacterId);
  if (!id) {
    if (!logged) driver::LogError("effect masks past character id 65535 are left out");
    logged = true;
    return false;
  }
  // Only the run's first mask at a depth clears it here; later ones rely on the sequence having
  // removed the previous mask.
  if (std::find(taken.begin(), taken.end(), depth) == taken.end()) {
    taken.push_back(depth);
    swf::WriteRemoveObject2(pair, depth);
  }
  // The character has to be defined before the placement below can refer to its id.
  write(pair, box, k, last, *id);
  swf::WritePlaceObject2Mask(pair, *id, depth, depth + 1, atSlideOrigin ? 0 : a.x,
                             atSlideOrigin ? 0 : a.y);
  return true;
}

int32_t WriteMaskedReveal(const EffectGeneratorArgs& a, MaskSequence sequence,
                          const MaskWriter& write) {
  const uint16_t frames = EffectFrameCount(a.duration);
  // Zero frames count as one, which keeps last from becoming -1.
  const int32_t last = frames == 0 ? 0 : frames - 1;
  const Point16 start = RevealStart(a), final = RevealFinal(a), here{a.x, a.y};
  const bool entrance = IsEntrance(a.buildType);
  const uint16_t maskDepth = a.depthBase;
  // The step functions below hold references to this local and to the other locals, so they must
  // not be kept after this call returns.
  MaskRun run{a};

  const auto move = [&](swf::MovieFilePair& pair, uint16_t depth, Point16 p, int32_t rotation) {
    swf::WritePlaceObject2Move(pair, depth, p.x, p.y, rotation, a.alpha, a.scaleX, a.scaleY);
  };
  // An effect without a mask writes no mask and so removes none.
  const auto mask = [&](swf::MovieFilePair& pair, const UnitBox& box, int32_t k, uint16_t depth) {
    if (write) run.Mask(pair, write, box, k, last, depth);
  };
  const auto remove = [&](swf::MovieFilePair& pair, uint16_t depth) {
    if (write) swf::WriteRemoveObject2(pair, depth);
  };

  EffectSteps s;
  s.whole = [&](swf::MovieFilePair& pair, uint32_t frame, uint32_t) {
    const int32_t i = static_cast<int32_t>(frame);
    const uint16_t object = ObjectDepth(a);
    switch (sequence) {
      case MaskSequence::MoveThenMask:
      case MaskSequence::MoveThenMaskPlainEnd:
        // With a single frame last is 0 and the common path below runs instead: it moves to the
        // start, then to the final place, and removes nothing.
        if (sequence == MaskSequence::MoveThenMaskPlainEnd && i == last && last > 0) {
          remove(pair, maskDepth);
          move(pair, object, final, a.rotation);
          break;
        }
        if (i == 0) move(pair, object, start, a.rotation);
        if (i == 1) move(pair, object, here, a.rotation);
        // The first mask comes in frame 1, so the first removal is due in frame 2. With last 4,
        // frames 1 to 3 are masked and frame 4 only removes.
        if (i >= 2) remove(pair, maskDepth);
        if (i > 0 && i < last) mask(pair, WholeBox(a), i, maskDepth);
        if (i == last) move(pair, object, final, a.rotation);
        break;
      case MaskSequence::MaskInPlace:
      case MaskSequence::MaskFromFrameZero:
        // In a one-frame run no mask was placed, yet MaskInPlace still clears the depth, while
        // MaskFromFrameZero leaves it alone.
        if (i > 0 || (i == last && sequence == MaskSequence::MaskInPlace)) {
          remove(pair, maskDepth);
        }
        if (i == last) {
          move(pair, object, final, a.rotation);
        } else {
          mask(pair, WholeBox(a), i, maskDepth);
        }
        break;
      case MaskSequence::MaskEveryFrame:
      case MaskSequence::PlaceThenMaskEveryFrame:
        if (i == 0 && entrance && sequence == MaskSequence::PlaceThenMaskEveryFrame) {
          // Moved, not placed anew: the object stands at its depth from the slide's first frame
          // on, and a new instance would lose the name and handlers the frame script gave it.
          move(pair, object, here, a.rotation);
        }
        if (i > 0) remove(pair, maskDepth);
        if (i < last) mask(pair, WholeBox(a), i, maskDepth);
        // An entrance already stands at its final place, so only an exit moves here, with rotation
        // 0 instead of its own.
        if (i == last && !entrance) move(pair, object, final, 0);
        break;
    }
  };

  const bool fromZero = sequence == MaskSequence::MaskFromFrameZero;
  s.unitStart = [&](swf::MovieFilePair& pair, const EffectUnit& unit, uint32_t g) {
    const Point16 at = fromZero ? here : start;
    swf::WritePlaceObject2(pair, GlyphCharacter(a, g), GlyphDepth(a, g), at.x, at.y, a.rotation,
                           a.alpha);
    // This mask goes one depth below the glyph because Mask clips exactly the depth above its own.
    if (fromZero) mask(pair, BoxOf(unit), 0, static_cast<uint16_t>(GlyphDepth(a, g) - 1u));
  };
  s.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit& unit, uint32_t g, uint32_t step,
                   uint32_t) {
    const int32_t k = static_cast<int32_t>(step);
    const uint16_t depth = GlyphDepth(a, g), glyphMask = static_cast<uint16_t>(depth - 1u);
    if (!fromZero && k == 1) move(pair, depth, here, a.rotation);
    // Removal starts one step after the first mask: step 1 when unitStart placed one, otherwise
    // step 2.
    if (fromZero || k >= 2) remove(pair, glyphMask);
    if (k < last) mask(pair, BoxOf(unit), k, glyphMask);
    if (k == last) move(pair, depth, final, a.rotation);
  };
  WriteEffectFrames(a, s);

  const BuildMode mode = ChooseBuildMode(a.glyphCount, a.textUnit);
  if (fromZero && write && last == 0 &&
      (mode == BuildMode::ByCharacter || mode == BuildMode::ByWord)) {
    // No step removes the frame-0 masks, which would clip the text the end fragment puts back.
    swf::MovieFilePair end = assembly::OpenAnimEndFragment(a.workFolder, a.animationNumber);
    for (uint32_t g = 0; g < a.glyphCount; ++g) {
      swf::WriteRemoveObject2(end, static_cast<uint16_t>(GlyphDepth(a, g) - 1u));
    }
    swf::CloseMovieFilePair(end);
  }
  return 0;
}

}  // namespace effects
