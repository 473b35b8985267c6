// Dissolve: the object's box cut into square cells in a random order; each frame's mask is a
// longer (entrance) or shorter (exit) run from the front of that order.
#include "engine/effects/dissolve.h"

#include <ctime>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/maskframe.h"
#include "engine/swf/displaylist.h"
#include "platform/system.h"

namespace effects {
namespace {

std::optional<uint32_t> fixedSeed;

}  // namespace

void SetDissolveSeed(std::optional<uint32_t> seed) { fixedSeed = seed; }

std::vector<transitions::ClipRectItem> DissolveCells(int32_t x, int32_t y, uint16_t w,
                                                     uint16_t h) {
  std::vector<transitions::ClipRectItem> cells;
  if (w == 0 || h == 0) return cells;
  const uint32_t shorter = w > h ? h : w, longer = w > h ? w : h;
  uint32_t s = shorter / 49;
  if (s == 0) s = 4;
  if (longer / s > 200) s = longer / 199;
  if (s < 4) s = 4;
  const uint32_t cols = (w + s - 1) / s, rows = (h + s - 1) / s;
  cells.reserve(size_t{cols} * rows);
  const int32_t step = static_cast<int32_t>(s);
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < cols; ++c) {
      const int32_t cx = x + static_cast<int32_t>(c) * step, cy = y + static_cast<int32_t>(r) * step;
      cells.push_back({cx, cy, cx + step, cy + step});
    }
  }
  return cells;
}

void ShuffleDissolveCells(std::vector<transitions::ClipRectItem>& cells) {
  platform::system::SeedRandom(fixedSeed.value_or(static_cast<uint32_t>(std::time(nullptr))));
  const size_t n = cells.size();
  for (size_t k = 0; k < n; ++k) {
    const size_t a = static_cast<size_t>(platform::system::Random()) % n;
    const size_t b = static_cast<size_t>(platform::system::Random()) % n;
    std::swap(cells[a], cells[b]);
  }
}

int32_t WriteEffectDissolve(const EffectGeneratorArgs& a) {
  const bool entrance = IsEntrance(a.buildType);
  // The unit being written and its shuffled cells (units are written one after another).
  struct {
    bool built = false;
    int32_t x = 0, y = 0, w = 0, h = 0;
    std::vector<transitions::ClipRectItem> cells;
  } unit;
  const auto cellsOf = [&unit](const UnitBox& b) -> const std::vector<transitions::ClipRectItem>& {
    if (!unit.built || b.x != unit.x || b.y != unit.y || b.w != unit.w || b.h != unit.h) {
      unit.cells = DissolveCells(b.x, b.y, static_cast<uint16_t>(b.w), static_cast<uint16_t>(b.h));
      ShuffleDissolveCells(unit.cells);
      unit.built = true;
      unit.x = b.x;
      unit.y = b.y;
      unit.w = b.w;
      unit.h = b.h;
    }
    return unit.cells;
  };
  const MaskWriter write = [&](swf::MovieFilePair& pair, const UnitBox& b, int32_t p,
                               int32_t last, int32_t id) {
    const auto& cells = cellsOf(b);
    const size_t n = static_cast<size_t>(uint64_t(static_cast<uint32_t>(p)) * cells.size() /
                                         static_cast<uint32_t>(last));
    transitions::WriteClipRectList(pair, std::span(cells.data(), n), a.slideWidth, a.slideHeight,
                                   id);
  };
  const auto progress = [entrance](int32_t i, int32_t last) { return entrance ? i : last - i; };
  const UnitBox box{0, 0, static_cast<uint16_t>(a.width), static_cast<uint16_t>(a.height)};
  const WholeFrame whole = [&](swf::MovieFilePair& pair, MaskRun& run, uint32_t i,
                               uint32_t frames) {
    const int32_t last = static_cast<int32_t>(frames) - 1, k = static_cast<int32_t>(i);
    if (k == 0 && entrance) {
      swf::WritePlaceObject2(pair, a.characterId, ObjectDepth(a), a.x, a.y, a.rotation, a.alpha);
    }
    if (k > 0) swf::WriteRemoveObject2(pair, a.depthBase);
    if (k < last) run.Mask(pair, write, box, progress(k, last), last, a.depthBase);
    if (k == last && !entrance) {
      swf::WritePlaceObject2Move(pair, ObjectDepth(a), HiddenX(a), HiddenY(a), 0, a.alpha,
                                 a.scaleX, a.scaleY);
    }
  };
  return WriteParkedReveal(a, write, progress, false, whole);
}

}  // namespace effects
