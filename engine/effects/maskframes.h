// Masked reveals: the frame sequences of the effects that clip the object, or each glyph, with a
// mask character defined anew at every step. The effect gives the mask of a step; the sequence
// places, removes and numbers the masks and moves the object between its start and final place.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/effects/args.h"
#include "engine/effects/frame.h"
#include "engine/effects/unitbox.h"
#include "engine/swf/output.h"

namespace effects {

// Defines the mask of step k of last (0 .. last) over the box with the id. An effect without a
// mask gives an empty writer: its sequence then only moves the object.
using MaskWriter = std::function<void(swf::MovieFilePair& pair, const UnitBox& box, int32_t k,
                                      int32_t last, int32_t id)>;

// The writer drawing step k as the writer's step progress(k, last) (an exit running the mask
// backwards, say).
MaskWriter AtProgress(MaskWriter write, std::function<int32_t(int32_t k, int32_t last)> progress);

// The masks of one effect (the sequences' own, and those of Bounce, EaseIn and Peek, whose frames
// are their own). Each takes the next id of the movie's counter by the rule the transitions' masks
// follow too (swf::TakeCharacterIds); when the counter is missing or no id is left the mask is
// left out (logged once per effect) and the object shows unmasked rather than clipped by another
// character. Another animation of the object running alongside (started with it) keeps its mask
// at the same depth: the run's first mask at a depth takes that depth over.
struct MaskRun {
  const EffectGeneratorArgs& a;
  bool atSlideOrigin = false;  // masks in slide coordinates, placed at (0, 0); else at (x, y)
  bool logged = false;
  std::vector<uint16_t> taken = {};  // depths this run has placed a mask at

  // Defines the mask of step k over the box and places it at depth, clipping depth + 1, removing
  // first what stands there unless this run put it; false when it was left out.
  bool Mask(swf::MovieFilePair& pair, const MaskWriter& write, const UnitBox& box, int32_t k,
            int32_t last, uint16_t depth);
};

struct Point16 {
  int16_t x = 0, y = 0;
};

// The start place (before the reveal) and the final place of the entrances and exits:
// an entrance goes from (-w, -h) to (x, y), an exit from (x, y) to (-w, -h).
Point16 RevealStart(const EffectGeneratorArgs& a);
Point16 RevealFinal(const EffectGeneratorArgs& a);

// The whole object's frames 0 .. K; a glyph's start in frame 0 and its steps 1 .. K. Glyphs of
// every sequence but MaskFromFrameZero start at the start place and come to (x, y) in step 1,
// masked in steps 1 .. K - 1, at the final place in step K. A mask is removed in the step after
// the one that was due to place it (also when its id was left out).
enum class MaskSequence : uint8_t {
  // Frame 0 parks at the start, frame 1 moves to (x, y), frames 1 .. K-1 masked, frame K final.
  MoveThenMask,
  // As MoveThenMask, but frame K (K >= 1) only removes the mask depth and moves to the final
  // place (over two frames the object never stops at (x, y)).
  MoveThenMaskPlainEnd,
  // Frames 0 .. K-1 masked in place; frame K removes the mask depth (one frame too) and moves
  // to the final place.
  MaskInPlace,
  // Frames 0 .. K-1 masked in place, frame K final. Glyphs are placed at (x, y) in frame 0 under
  // the mask of step 0; in one frame the end fragment removes those masks.
  MaskFromFrameZero,
  // Frames 0 .. K-1 masked in place, frame K parks an exit at the final place unturned.
  MaskEveryFrame,
  // As MaskEveryFrame; an entrance first moves the object to (x, y) in frame 0.
  PlaceThenMaskEveryFrame,
};

// Writes every fragment of a masked reveal. Returns 0.
int32_t WriteMaskedReveal(const EffectGeneratorArgs& a, MaskSequence sequence,
                          const MaskWriter& write);

}  // namespace effects
