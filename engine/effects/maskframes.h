// Masked reveals: the frame sequences of the effects that clip the object, or each glyph, with a
// mask character defined anew at every step. The effect gives the mask of a step; the sequence
// places, removes and numbers the masks and moves the object between its start and final place.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/effects/args.h"
#include "engine/effects/frame.h"
#include "engine/effects/unitbox.h"
#include "engine/swf/output.h"

namespace effects {

// Defines the mask of step k of K over the box with the id; false when the step has no mask
// shape (then nothing is written and no id is used).
using MaskShape = std::function<bool(swf::MovieFilePair& pair, const UnitBox& box, uint32_t k,
                                     uint32_t lastStep, uint16_t id)>;

struct Point16 {
  int16_t x = 0, y = 0;
};

// The start place (before the reveal) and the final place of Part-style entrances and exits:
// an entrance goes from (-w, -h) to (x, y), an exit from (x, y) to (-w, -h).
Point16 RevealStart(const EffectGeneratorArgs& a);
Point16 RevealFinal(const EffectGeneratorArgs& a);

enum class MaskSequence : uint8_t {
  // Frame 0 parks at the start, frame 1 moves to (x, y), frames 1 .. K-1 masked, frame K final
  // (glyphs: frame 0 at the start, step 1 to (x, y)).
  MoveThenMask,
  // Frames 0 .. K-1 masked in place, frame K final; glyphs as MoveThenMask.
  MaskInPlace,
  // As MaskInPlace; glyphs placed at (x, y) in frame 0 with the mask of step 0.
  MaskFromFrameZero,
  // Frames 0 .. K-1 masked in place (frame 0 too), frame K parks an exit at (-w, -h) unturned;
  // glyphs as MoveThenMask.
  MaskEveryFrame,
};

// Writes every fragment of a masked reveal. Mask ids come from the character-id counter, one per
// mask; when the counter is missing or would pass 65535 no mask is written (logged once) and the
// object shows unmasked.
int32_t WriteMaskedReveal(const EffectGeneratorArgs& a, MaskSequence sequence,
                          const MaskShape& shape);

// Mask ids: the counter's value when one more id is free, else nothing (logged once per call).
class MaskIds {
 public:
  explicit MaskIds(const EffectGeneratorArgs& a) : a_(a) {}
  // Defines (through shape) and places the mask of step k over box at depth, clipping the depth
  // above; true when a mask was placed.
  bool Place(swf::MovieFilePair& pair, const MaskShape& shape, const UnitBox& box, uint32_t k,
             uint32_t lastStep, uint16_t depth);

 private:
  const EffectGeneratorArgs& a_;
  bool logged_ = false;
};

}  // namespace effects
