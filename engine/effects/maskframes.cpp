#include "engine/effects/maskframes.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/swf/displaylist.h"

namespace effects {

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

bool MaskIds::Place(swf::MovieFilePair& pair, const MaskShape& shape, const UnitBox& box,
                    uint32_t k, uint32_t lastStep, uint16_t depth) {
  if (a_.nextCharacterId == nullptr) return false;
  const uint16_t id = *a_.nextCharacterId;
  if (id == 0 || id == 0xFFFF) {
    // The next id would wrap: the object shows unmasked rather than clipped by a stranger.
    if (!logged_) driver::LogError("effect masks past character id 65535 are left out");
    logged_ = true;
    return false;
  }
  if (!shape(pair, box, k, lastStep, id)) return false;
  swf::WritePlaceObject2Mask(pair, id, depth, depth + 1, a_.x, a_.y);
  *a_.nextCharacterId = static_cast<uint16_t>(id + 1);
  return true;
}

int32_t WriteMaskedReveal(const EffectGeneratorArgs& a, MaskSequence sequence,
                          const MaskShape& shape) {
  const uint16_t frames = EffectFrameCount(a.duration);
  const uint32_t last = frames == 0 ? 0 : frames - 1u;
  const Point16 start = RevealStart(a), final = RevealFinal(a);
  MaskIds ids(a);
  const uint16_t maskDepth = a.depthBase;
  bool masked = false;

  const auto move = [&](swf::MovieFilePair& pair, uint16_t depth, Point16 p, int32_t rotation) {
    swf::WritePlaceObject2Move(pair, depth, p.x, p.y, rotation, a.alpha, a.scaleX, a.scaleY);
  };
  const Point16 here{a.x, a.y};

  EffectSteps s;
  s.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t) {
    const auto removeMask = [&] {
      if (masked) swf::WriteRemoveObject2(pair, maskDepth);
      masked = false;
    };
    switch (sequence) {
      case MaskSequence::MoveThenMask:
        if (i == 0) move(pair, ObjectDepth(a), start, a.rotation);
        if (i == 1) move(pair, ObjectDepth(a), here, a.rotation);
        if (i >= 2) removeMask();
        if (i > 0 && i < last) masked = ids.Place(pair, shape, WholeBox(a), i, last, maskDepth);
        if (i == last) move(pair, ObjectDepth(a), final, a.rotation);
        break;
      case MaskSequence::MaskInPlace:
      case MaskSequence::MaskFromFrameZero:
        removeMask();
        if (i == last) {
          move(pair, ObjectDepth(a), final, a.rotation);
        } else {
          masked = ids.Place(pair, shape, WholeBox(a), i, last, maskDepth);
        }
        break;
      case MaskSequence::MaskEveryFrame:
        removeMask();
        if (i < last) masked = ids.Place(pair, shape, WholeBox(a), i, last, maskDepth);
        if (i == last && !IsEntrance(a.buildType)) move(pair, ObjectDepth(a), final, 0);
        break;
    }
  };

  std::vector<uint8_t> glyphMasked(a.glyphCount, 0);
  const bool fromZero = sequence == MaskSequence::MaskFromFrameZero;
  s.unitStart = [&](swf::MovieFilePair& pair, const EffectUnit& unit, uint32_t g) {
    const Point16 at = fromZero ? here : start;
    swf::WritePlaceObject2(pair, GlyphCharacter(a, g), GlyphDepth(a, g), at.x, at.y, a.rotation,
                           a.alpha);
    if (fromZero) {
      glyphMasked[g] = ids.Place(pair, shape, BoxOf(unit), 0, last, GlyphDepth(a, g) - 1);
    }
  };
  s.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit& unit, uint32_t g, uint32_t k,
                   uint32_t) {
    const uint16_t depth = GlyphDepth(a, g);
    if (!fromZero && k == 1) move(pair, depth, here, a.rotation);
    if ((fromZero || k >= 2) && glyphMasked[g] != 0) {
      swf::WriteRemoveObject2(pair, depth - 1);
      glyphMasked[g] = 0;
    }
    if (k < last) glyphMasked[g] = ids.Place(pair, shape, BoxOf(unit), k, last, depth - 1);
    if (k == last) move(pair, depth, final, a.rotation);
  };
  return WriteEffectFrames(a, s);
}

}  // namespace effects
