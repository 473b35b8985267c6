// Peek: the object slides into its place from one side (or out of it) and shows only inside a
// mask over its own box, as if it came out from behind its own edge.
#include <algorithm>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/geometry.h"
#include "engine/effects/maskframes.h"
#include "engine/swf/displaylist.h"
#include "engine/transitions/clipmask.h"

namespace effects {
namespace {

struct Positions {
  int32_t startX = 0, startY = 0, endX = 0, endY = 0, finalX = 0, finalY = 0;
};

// Start, end and final positions of a unit of uw x uh.
Positions PeekPositions(const EffectGeneratorArgs& a, int32_t uw, int32_t uh) {
  const int32_t offX = GetPeekStartX(a.x, a.y, a.slideWidth, a.slideHeight, uw, uh, a.direction);
  const int32_t offY = GetPeekStartY(a.x, a.y, a.slideWidth, a.slideHeight, uw, uh, a.direction);
  if (IsEntrance(a.buildType)) return {offX, offY, a.x, a.y, a.x, a.y};
  return {a.x, a.y, offX, offY, HiddenX(a), HiddenY(a)};
}

// Position of step i of frames: the final position in the last frame.
void MoveAt(swf::MovieFilePair& pair, const EffectGeneratorArgs& a, uint16_t depth,
            const Positions& p, uint32_t i, uint32_t frames) {
  const bool last = i + 1 >= frames;
  const int32_t x = last ? p.finalX : InterpolateInt(p.startX, p.endX, i, frames);
  const int32_t y = last ? p.finalY : InterpolateInt(p.startY, p.endY, i, frames);
  swf::WritePlaceObject2Move(pair, depth, static_cast<int16_t>(x), static_cast<int16_t>(y),
                             a.rotation, a.alpha, a.scaleX, a.scaleY);
}

// Defines a new mask of the rectangle and places it at (x, y) below `depth`.
void PlaceMask(swf::MovieFilePair& pair, const EffectGeneratorArgs& a, MaskRun& run,
               const text::GlyphBox& box, uint16_t depth) {
  const MaskWriter rect = [&a, &box](swf::MovieFilePair& p, const UnitBox&, int32_t, int32_t,
                                     int32_t id) {
    transitions::WriteClipRectBounded(p, box.left, box.right, box.top, box.bottom, a.slideWidth,
                                      a.slideHeight, id);
  };
  run.Mask(pair, rect, {}, 0, 0, static_cast<uint16_t>(depth - 1));
}

}  // namespace

int32_t WriteEffectPeek(const EffectGeneratorArgs& a) {
  MaskRun run{a};
  const BuildMode mode = ChooseBuildMode(a.glyphCount, a.textUnit);
  // By character every glyph is offset by the largest glyph width and height of the text.
  int16_t widest = 0, tallest = 0;
  if (mode == BuildMode::ByCharacter) {
    for (uint32_t k = 0; k < a.glyphCount; ++k) {
      const text::GlyphBox box = GlyphBoxOf(a, k);
      widest = std::max<int16_t>(widest, static_cast<int16_t>(box.right - box.left));
      tallest = std::max<int16_t>(tallest, static_cast<int16_t>(box.bottom - box.top));
    }
  }
  const auto unitPositions = [&](const EffectUnit& unit) {
    if (mode == BuildMode::ByCharacter) return PeekPositions(a, widest, tallest);
    return PeekPositions(a, unit.box.right - unit.box.left, unit.box.bottom - unit.box.top);
  };
  const Positions whole = PeekPositions(a, a.width, a.height);
  EffectSteps s;
  s.endX = whole.finalX;
  s.endY = whole.finalY;
  s.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    if (i == 0) PlaceMask(pair, a, run, {0, 0, a.width, a.height, 0}, ObjectDepth(a));
    MoveAt(pair, a, ObjectDepth(a), whole, i, frames);
    if (i + 1 >= frames) swf::WriteRemoveObject2(pair, a.depthBase);
  };
  s.unitStart = [&](swf::MovieFilePair& pair, const EffectUnit& unit, uint32_t k) {
    const Positions p = unitPositions(unit);
    swf::WritePlaceObject2(pair, GlyphCharacter(a, k), GlyphDepth(a, k),
                           static_cast<int16_t>(p.startX), static_cast<int16_t>(p.startY),
                           a.rotation, a.alpha);
    PlaceMask(pair, a, run, unit.box, GlyphDepth(a, k));
  };
  s.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit& unit, uint32_t k, uint32_t j,
                   uint32_t frames) {
    MoveAt(pair, a, GlyphDepth(a, k), unitPositions(unit), j, frames);
    if (j + 1 >= frames) swf::WriteRemoveObject2(pair, static_cast<uint16_t>(GlyphDepth(a, k) - 1));
  };
  return WriteEffectFrames(a, s);
}

}  // namespace effects
