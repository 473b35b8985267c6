// Strips: a staircase edge sweeps across the object (or each glyph or word) toward one corner.
#include <algorithm>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/maskframes.h"
#include "engine/transitions/clipmask.h"

namespace effects {

int32_t WriteEffectStrips(const EffectGeneratorArgs& a) {
  using Writer = int32_t (*)(swf::MovieFilePair&, int32_t, int32_t, int32_t, int32_t, int32_t,
                             int32_t, int32_t, int32_t, int32_t);
  const std::string& d = a.direction;
  // An unknown direction leaves this null; the last line of the function then passes an empty
  // MaskWriter, so the null pointer is never called.
  const Writer writer = d == "DownLeft"    ? transitions::WriteClipStripsDownLeft
                        : d == "UpLeft"    ? transitions::WriteClipStripsUpLeft
                        : d == "DownRight" ? transitions::WriteClipStripsDownRight
                        : d == "UpRight"   ? transitions::WriteClipStripsUpRight
                                           : nullptr;
  const bool entrance = IsEntrance(a.buildType);
  const MaskWriter shape = [&](swf::MovieFilePair& pair, const UnitBox& b, int32_t k, int32_t last,
                               int32_t id) {
    const int32_t n1 = last;
    // An exit counts r down from last to 0 and so plays the entrance's edge positions in reverse.
    const int32_t r = entrance ? k : n1 - k;
    const int32_t span = b.width + b.height;
    int32_t offset = 0;
    // The edge has to travel width + height to clear the box. At 300 x 200 with last = 10,
    // DownLeft goes from 300 at r = 0 through 50 at r = 5 to -200 at r = 10. Every known direction
    // divides by last, so it must not be 0.
    if (d == "DownLeft") offset = (n1 - r) * span / n1 - b.height;
    if (d == "UpLeft") offset = (n1 - r) * span / n1;
    if (d == "DownRight") offset = span * r / n1;
    if (d == "UpRight") offset = span * r / n1 - b.height;
    // A stair is a twentieth of the longer side but at least 4: a side of 300 gives 15, a side of
    // 60 gives 4 and not 3.
    const int32_t step = std::max(4, std::max(b.width, b.height) / 20);
    writer(pair, static_cast<int16_t>(offset), step, b.left, b.top, b.width, b.height, a.slideWidth,
           a.slideHeight, id);
  };
  // An unknown direction: moves only, no mask.
  return WriteMaskedReveal(a, MaskSequence::MoveThenMask, writer != nullptr ? shape : MaskWriter{});
}

}  // namespace effects
