// Split, Plus and RandomBars: the object (or each glyph or word) shows through bands opening from
// or closing to its middle line, a plus shape or its corners, or a shuffled set of bars.
#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/maskframes.h"
#include "engine/transitions/clipmask.h"
#include "platform/system.h"

namespace effects {
namespace {

int64_t g_barSeed = -1;  // below 0: the clock

// Progress of step k: k for an entrance, K - k for an exit.
int32_t Progress(const EffectGeneratorArgs& a, int32_t k, int32_t last) {
  // An exit thus plays the entrance's masks backwards: with last 10, step 3 gives 3 for an
  // entrance and 7 for an exit.
  return IsEntrance(a.buildType) ? k : last - k;
}

}  // namespace

// A seed of 0 or more makes the bar order repeatable and stays in force for later effects until it
// is set again. Only its low 32 bits reach the generator.
void SetRandomBarsSeed(int64_t seed) { g_barSeed = seed; }

// The bars are at least 4 thick and the count is rounded up, so they cover the whole side: 500
// gives 50 bars of 10, 100 gives 25 bars of 4, and 0 gives none. Any word but "Horizontal" divides
// the width.
uint32_t CountRandomBars(int32_t width, int32_t height, std::string_view direction) {
  const uint32_t size = static_cast<uint16_t>(direction == "Horizontal" ? height : width);
  const uint32_t bar = std::max(4u, size / 49u);
  return (size + bar - 1) / bar;
}

uint32_t MakeRandomBars(int32_t left, int32_t top, int32_t width, int32_t height,
                        std::string_view direction, std::vector<BarRecord>& bars) {
  const bool horizontal = direction == "Horizontal";
  const int32_t w = static_cast<uint16_t>(width), h = static_cast<uint16_t>(height);
  const uint32_t count = CountRandomBars(width, height, direction);
  // Must stay the same formula as in CountRandomBars; a thinner bar here would leave part of the
  // box uncovered.
  const int32_t bar = static_cast<int32_t>(std::max(4u, (horizontal ? h : w) / 49u));
  bars.clear();
  for (uint32_t c = 0; c < count; ++c) {
    const int32_t from = static_cast<int32_t>(c) * bar;
    // The last bar may reach past the box: a side of 101 makes 26 bars of 4, ending at 104.
    bars.push_back(horizontal ? BarRecord{left, top + from, left + w, top + from + bar}
                              : BarRecord{left + from, top, left + from + bar, top + h});
  }
  // Seeded again on each call, so with a fixed seed two boxes with equal bar counts get the same
  // order.
  platform::system::SeedRandom(
      static_cast<uint32_t>(g_barSeed >= 0 ? g_barSeed : static_cast<int64_t>(std::time(nullptr))));
  // Swapping pairs keeps each bar in the list exactly once, and p equal to q changes nothing. An
  // empty list skips the loop, so the remainder is never taken by 0.
  for (uint32_t j = 0; j < count; ++j) {
    const uint32_t p = static_cast<uint32_t>(platform::system::Random()) % count;
    const uint32_t q = static_cast<uint32_t>(platform::system::Random()) % count;
    std::swap(bars[p], bars[q]);
  }
  return count;
}

int32_t WriteEffectSplit(const EffectGeneratorArgs& a) {
  const bool entrance = IsEntrance(a.buildType);
  const std::string& d = a.direction;
  const bool horizontal = d == "HorizontalIn" || d == "HorizontalOut";
  const bool vertical = d == "VerticalIn" || d == "VerticalOut";
  // Two edge bands, or one middle band: "In" entrances and "Out" exits take the edge bands.
  const bool edges = (d == "HorizontalIn" || d == "VerticalIn") == entrance;
  const MaskWriter shape = [&](swf::MovieFilePair& pair, const UnitBox& b, int32_t k, int32_t last,
                               int32_t id) {
    const int32_t p = Progress(a, k, last);
    const int32_t bw = static_cast<uint16_t>(b.width), bh = static_cast<uint16_t>(b.height);
    // Half of the opened share, multiplied before dividing to keep precision. For height 100, last
    // 10 and progress 4 it is 20: the edge bands cover 0 to 20 and 80 to 100, the middle band 20
    // to each side of the centre.
    const int32_t hb = (p * bh / static_cast<int32_t>(last)) / 2;
    const int32_t hw = (p * bw / static_cast<int32_t>(last)) / 2;
    const int32_t sw = a.slideWidth, sh = a.slideHeight;
    if (horizontal && edges) {
      transitions::WriteClipBandsTopBottom(pair, b.left, b.top, 0, 0, hb, bh - hb, bw, bh, sw, sh,
                                           id);
    } else if (horizontal) {
      const int32_t mid = b.top + static_cast<int32_t>(Half(bh));
      transitions::WriteClipRectBounded(pair, b.left, b.left + bw, mid - hb, mid + hb, sw, sh, id);
    } else if (edges) {
      // Vertical is not tested here, because the writer is handed on only for one of the four
      // known words.
      transitions::WriteClipBandsLeftRight(pair, b.left, b.top, hw, bw - hw, 0, 0, bw, bh, sw, sh,
                                           id);
    } else {
      const int32_t mid = b.left + static_cast<int32_t>(Half(bw));
      transitions::WriteClipRectBounded(pair, mid - hw, mid + hw, b.top, b.top + bh, sw, sh, id);
    }
  };
  // An unknown word: moves only, no mask.
  return WriteMaskedReveal(a, MaskSequence::MoveThenMask,
                           horizontal || vertical ? shape : MaskWriter{});
}

int32_t WriteEffectPlus(const EffectGeneratorArgs& a) {
  const bool entrance = IsEntrance(a.buildType);
  const bool in = a.direction == "In", out = a.direction == "Out";
  const MaskWriter shape = [&](swf::MovieFilePair& pair, const UnitBox& b, int32_t k, int32_t last,
                               int32_t id) {
    // The direction alone sets whether the plus shrinks or grows: at step 3 of 10 with width 200,
    // "In" gives q = 7 and aw = 70, "Out" gives 3 and 30.
    const int32_t q = static_cast<int32_t>(in ? last - k : k);
    const int32_t aw = static_cast<int32_t>(Half(b.width)) * q / static_cast<int32_t>(last);
    const int32_t ah = static_cast<int32_t>(Half(b.height)) * q / static_cast<int32_t>(last);
    const int32_t bw = static_cast<uint16_t>(b.width), bh = static_cast<uint16_t>(b.height);
    // "In" entrances and "Out" exits show the box minus the plus.
    if (in == entrance) {
      // For an "In" entrance the hole shrinks, so the object appears from its corners inwards; for
      // an "Out" exit it grows until nothing is left.
      transitions::WriteClipPlusHole(pair, b.left, b.top, aw, ah, bw, bh, a.slideWidth,
                                     a.slideHeight, id);
    } else {
      transitions::WriteClipPlus(pair, b.left, b.top, aw, ah, bw, bh, a.slideWidth,
                                 a.slideHeight, id);
    }
  };
  // Another direction word passes an empty writer, as in WriteEffectSplit.
  return WriteMaskedReveal(a, MaskSequence::MoveThenMask, in || out ? shape : MaskWriter{});
}

int32_t WriteEffectRandomBars(const EffectGeneratorArgs& a) {
  // One shuffled list per unit box, kept while the steps of that unit run.
  std::vector<BarRecord> bars;
  // Stands for "no list yet", so the first step builds one.
  UnitBox made{-1, -1, -1, -1};
  const MaskWriter shape = [&](swf::MovieFilePair& pair, const UnitBox& b, int32_t k, int32_t last,
                               int32_t id) {
    // Steps of one unit must share a list. With the clock as seed, a new shuffle in mid-unit could
    // hide bars already shown and reveal others.
    if (b.left != made.left || b.top != made.top || b.width != made.width ||
        b.height != made.height) {
      MakeRandomBars(b.left, b.top, b.width, b.height, a.direction, bars);
      made = b;
    }
    // The share of bars on show: of 50 bars at step 3 of 10, an entrance shows 15 and an exit 35.
    // A last of 0 shows none and avoids the division.
    const uint64_t shown = last == 0 ? 0
                                     : uint64_t{static_cast<uint32_t>(Progress(a, k, last))} *
                                           bars.size() / static_cast<uint32_t>(last);
    std::vector<transitions::ClipRectItem> rects;
    // Taking bars from the front means an entrance only adds to those shown and an exit drops them
    // from the end. The minimum keeps an oversized share inside the list.
    for (size_t j = 0; j < std::min<size_t>(shown, bars.size()); ++j)
      rects.push_back({bars[j].left, bars[j].top, bars[j].right, bars[j].bottom});
    transitions::WriteClipRectList(pair, rects, a.slideWidth, a.slideHeight, id);
  };
  // No direction check is needed here, since MakeRandomBars treats any other word as upright bars.
  return WriteMaskedReveal(a, MaskSequence::MaskEveryFrame, shape);
}

}  // namespace effects
