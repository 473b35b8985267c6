// Dissolve: the object's box cut into square cells in a random order; each frame's mask is a
// longer (entrance) or shorter (exit) run from the front of that order.
#include "engine/effects/dissolve.h"

#include <ctime>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/maskframes.h"
#include "engine/swf/displaylist.h"
#include "platform/system.h"

namespace effects {
namespace {

// Kept for the whole program until it is set again; while it is empty, shuffles are seeded from
// the clock.
std::optional<uint32_t> fixedSeed;

}  // namespace

void SetDissolveSeed(std::optional<uint32_t> seed) { fixedSeed = seed; }

std::vector<transitions::ClipRectItem> DissolveCells(int32_t x, int32_t y, uint16_t w,
                                                     uint16_t h) {
  std::vector<transitions::ClipRectItem> cells;
  if (w == 0 || h == 0) return cells;
  const uint32_t shorter = w > h ? h : w, longer = w > h ? w : h;
  // The shorter side is cut into about 49 cells, unless the longer one would then have over 200 or
  // a cell would be under 4. For 4000 x 98, 98 / 49 = 2 and 4000 / 2 is over 200, so s = 4000 /
  // 199 = 20.
  uint32_t s = shorter / 49;
  if (s == 0) s = 4;
  if (longer / s > 200) s = longer / 199;
  if (s < 4) s = 4;
  // Rounded up so that the cells cover the whole box: there 200 columns and 5 rows, the last row
  // reaching 2 past the edge.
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
  // Seeding for each list means a fixed seed gives equal-sized lists the same order every time.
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
    // The order must stay the same over a unit's frames, or cells already shown would vanish
    // again, so a new shuffle happens only when the box changes.
    if (!unit.built || b.left != unit.x || b.top != unit.y || b.width != unit.w ||
        b.height != unit.h) {
      unit.cells = DissolveCells(b.left, b.top, static_cast<uint16_t>(b.width),
                                 static_cast<uint16_t>(b.height));
      ShuffleDissolveCells(unit.cells);
      unit.built = true;
      unit.x = b.left;
      unit.y = b.top;
      unit.w = b.width;
      unit.h = b.height;
    }
    return unit.cells;
  };
  const MaskWriter write = [&](swf::MovieFilePair& pair, const UnitBox& b, int32_t p,
                               int32_t last, int32_t id) {
    const auto& cells = cellsOf(b);
    // The product is taken in 64 bits so it can't overflow. With 1000 cells and last = 20, p = 5
    // gives 250 cells and p = last all of them; last must not be 0.
    const size_t n = static_cast<size_t>(uint64_t(static_cast<uint32_t>(p)) * cells.size() /
                                         static_cast<uint32_t>(last));
    transitions::WriteClipRectList(pair, std::span(cells.data(), n), a.slideWidth, a.slideHeight,
                                   id);
  };
  const auto progress = [entrance](int32_t i, int32_t last) { return entrance ? i : last - i; };
  // An entrance places the object in frame 0; an exit ends parked, unturned.
  return WriteMaskedReveal(a, MaskSequence::PlaceThenMaskEveryFrame, AtProgress(write, progress));
}

}  // namespace effects
