// The frame the mask-reveal effects share: unit boxes, a new mask character per unit and frame
// (never an id past 65535) and the parked-start scheme.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/effects/args.h"
#include "engine/effects/frame.h"
#include "engine/swf/output.h"

namespace effects {

// A unit's box relative to the object's position.
struct UnitBox {
  int32_t x = 0, y = 0, w = 0, h = 0;
};
UnitBox UnitBoxOf(const EffectUnit& unit);

// Writes the mask of progress p (0 .. last) over the box with the id.
using MaskWriter =
    std::function<void(swf::MovieFilePair&, const UnitBox&, int32_t p, int32_t last, int32_t id)>;

struct MaskRun {
  const EffectGeneratorArgs& a;
  bool warned = false;
  bool atSlideOrigin = false;  // masks in slide coordinates, placed at (0, 0)

  // A new mask at depth, clipping depth + 1, at (x, y); none once the ids are used up (logged).
  void Mask(swf::MovieFilePair& pair, const MaskWriter& write, const UnitBox& box, int32_t p,
            int32_t last, uint16_t depth);
  // A move of the object or glyph at depth with its rotation, alpha and scales.
  void Move(swf::MovieFilePair& pair, uint16_t depth, int32_t x, int32_t y) const;
};

// A member's own whole-object frames (empty: the parked-start ones).
using WholeFrame = std::function<void(swf::MovieFilePair&, MaskRun&, uint32_t i, uint32_t frames)>;

// The parked-start scheme: the object parked at its start in frame 0, at (x, y) from frame 1
// under a new mask each frame, at its end position in the last; plainLast: the last frame only
// removes the mask and moves to the end.
int32_t WriteParkedReveal(const EffectGeneratorArgs& a, const MaskWriter& write,
                          const std::function<int32_t(int32_t i, int32_t last)>& progress,
                          bool plainLast, const WholeFrame& whole = {});

}  // namespace effects
