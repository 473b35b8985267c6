// Random-cell transitions: the new slide shows piece by piece in an order shuffled once per
// transition, frame i showing the first i / (frames - 1) of the pieces.
#include <algorithm>
#include <ctime>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/transitions/clipmask.h"
#include "engine/transitions/generators.h"
#include "platform/system.h"

namespace transitions {
namespace {

// Shared by all transitions of this file and read anew on each call of Seed.
int64_t g_seed = -1;  // below 0: the clock

// Runs before each shuffle, so a fixed seed restarts the generator with the same value for every
// transition. Only the low 32 bits of the seed are passed on.
void Seed() {
  const int64_t seed = g_seed >= 0 ? g_seed : static_cast<int64_t>(std::time(nullptr));
  platform::system::SeedRandom(static_cast<uint32_t>(seed));
}

// Two draws per piece pick two positions that change places.
void Shuffle(std::vector<ClipRectItem>& pieces) {
  // With no pieces the loop does not run, so the remainder by 0 is never taken.
  const uint32_t n = static_cast<uint32_t>(pieces.size());
  for (uint32_t j = 0; j < n; ++j) {
    // The cast to unsigned keeps the index from being negative. Both positions may be equal, and
    // then the swap changes nothing. For a fixed seed, the number and order of the draws decide
    // the result.
    const uint32_t a = static_cast<uint32_t>(platform::system::Random()) % n;
    const uint32_t b = static_cast<uint32_t>(platform::system::Random()) % n;
    std::swap(pieces[a], pieces[b]);
  }
}

// How many of n pieces frame i shows.
uint32_t Shown(const TransitionArgs& a, uint32_t i, size_t n) {
  return static_cast<uint32_t>(GrowthAt(i, static_cast<int32_t>(n), a.frames));
}

// The first shown cells, one rectangle each.
int32_t CellMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id,
                 const std::vector<ClipRectItem>& cells) {
  // The limit keeps the span inside the vector whatever Shown returns.
  const size_t shown = std::min<size_t>(Shown(a, i, cells.size()), cells.size());
  // The cells keep their shuffled order for the whole transition, so a frame showing more cells
  // still contains those of a frame showing fewer.
  return WriteClipRectList(p, std::span(cells.data(), shown), a.slideWidth, a.slideHeight, id);
}

// The first shown bars merged into runs of adjacent bars, in ascending order.
int32_t BarMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id,
                const std::vector<ClipRectItem>& bars, bool horizontal) {
  // The shuffled bars are first marked by position and then scanned in order, so neighbours become
  // one rectangle. If the first three bars start at 8, 0 and 4, the mask is a single run from 0 to
  // 12.
  const size_t shown = std::min<size_t>(Shown(a, i, bars.size()), bars.size());
  std::vector<uint8_t> chosen(bars.size(), 0);
  for (size_t k = 0; k < shown; ++k) {
    const int32_t start = horizontal ? bars[k].y1 : bars[k].x1;
    // A bar's start is a multiple of 4, so start / 4 is its index before the shuffle and lies
    // within the vector.
    chosen[static_cast<size_t>(start / 4)] = 1;
  }
  std::vector<ClipRectItem> runs;
  for (size_t t = 0; t < chosen.size(); ++t) {
    if (chosen[t] == 0) continue;
    size_t u = t;
    while (u + 1 < chosen.size() && chosen[u + 1] != 0) ++u;
    // t and u are the first and last bar of the run, both included, hence the extra 4 at the end.
    // Marks 1, 1, 0, 1 give the runs 0 to 8 and 12 to 16.
    const int32_t from = static_cast<int32_t>(4 * t);
    const int32_t to = static_cast<int32_t>(4 * u + 4);
    runs.push_back(horizontal ? ClipRectItem{0, from, a.slideWidth, to}
                              : ClipRectItem{from, 0, to, a.slideHeight});
    // The loop's own increment then moves on past the run.
    t = u;
  }
  return WriteClipRectList(p, runs, a.slideWidth, a.slideHeight, id);
}

// Bars 4 px thick across the slide, as many as the slide needs.
int32_t RandomBars(swf::MovieFilePair& pair, const TransitionArgs& args, bool horizontal) {
  // Horizontal bars are stacked down the height, vertical ones along the width.
  const int32_t length = horizontal ? args.slideHeight : args.slideWidth;
  // Rounded up, so 10 px need 3 bars and the last one reaches 12, past the slide's edge. A length
  // of 0 or less gives no bars.
  const size_t count = length > 0 ? (static_cast<size_t>(length) + 3) / 4 : 0;
  std::vector<ClipRectItem> bars;
  try {
    bars.resize(count);
  } catch (const std::bad_alloc&) {
    driver::LogError("no memory for " + std::to_string(count) + " transition bars");
    // Returned before anything is written to the pair.
    return 1;
  }
  for (size_t k = 0; k < count; ++k) {
    const int32_t at = static_cast<int32_t>(4 * k);
    bars[k] = horizontal ? ClipRectItem{0, at, args.slideWidth, at + 4}
                         : ClipRectItem{at, 0, at + 4, args.slideHeight};
  }
  // Shuffled once, before the frames are made. A new order per frame would make bars already shown
  // vanish again.
  Seed();
  Shuffle(bars);
  // The lambda refers to the local bars, which is valid because WriteMaskTransition calls it only
  // before returning.
  return WriteMaskTransition(
      pair, args, [&](swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id) {
        return BarMask(p, a, i, id, bars, horizontal);
      });
}

}  // namespace

// Takes effect with the next random transition; a negative value goes back to the clock.
void SetTransitionRandomSeed(int64_t seed) { g_seed = seed; }

// Aims at 49 cells along the shorter side unless that puts more than about 200 along the longer.
// 720 by 540 gives 540 / 49 = 11, and 720 / 11 = 65 is allowed. 2000 by 100 gives 2, but 1000
// cells are too many, so it becomes 2000 / 199 = 10.
int32_t DissolveCellSize(int32_t width, int32_t height) {
  const int32_t shorter = std::min(width, height);
  const int32_t longer = std::max(width, height);
  const int32_t c0 = shorter / 49;
  int32_t cell;
  if (c0 <= 0) {
    cell = longer / 199;  // a side under 49 px: the longer side decides
  } else {
    cell = longer / c0 > 200 ? longer / 199 : c0;
  }
  // The minimum also keeps the caller from dividing by 0.
  return std::max(cell, 4);
}

int32_t WriteTransitionDissolve(swf::MovieFilePair& pair, const TransitionArgs& args) {
  const int64_t cell = DissolveCellSize(args.slideWidth, args.slideHeight);
  // Rounded up, so the cells cover the slide and the last ones may overhang: 720 px in cells of 11
  // make 66 columns, reaching 726. A size that would give a negative count gives none.
  const int64_t columns = std::max<int64_t>(0, (cell + args.slideWidth - 1) / cell);
  const int64_t rows = std::max<int64_t>(0, (cell + args.slideHeight - 1) / cell);
  std::vector<ClipRectItem> cells;
  cells.reserve(static_cast<size_t>(columns * rows));
  // The grid is built row by row; the shown order comes only from the shuffle below.
  for (int64_t r = 0; r < rows; ++r) {
    for (int64_t q = 0; q < columns; ++q) {
      cells.push_back({static_cast<int32_t>(cell * q), static_cast<int32_t>(cell * r),
                       static_cast<int32_t>(cell * (q + 1)), static_cast<int32_t>(cell * (r + 1))});
    }
  }
  Seed();
  Shuffle(cells);
  return WriteMaskTransition(
      pair, args, [&](swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id) {
        return CellMask(p, a, i, id, cells);
      });
}

int32_t WriteTransitionRandomBarsHorizontal(swf::MovieFilePair& pair, const TransitionArgs& args) {
  return RandomBars(pair, args, true);
}

int32_t WriteTransitionRandomBarsVertical(swf::MovieFilePair& pair, const TransitionArgs& args) {
  return RandomBars(pair, args, false);
}

}  // namespace transitions
