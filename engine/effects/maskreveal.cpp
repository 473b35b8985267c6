// Mask-reveal effects whose mask is a growing or shrinking box, six blinds or a checkerboard: the
// object is parked at its start, comes to its place under a new mask each frame and ends at its
// end position unmasked. Each mask is a new character clipping only its unit's depth.
#include <cmath>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/maskframes.h"
#include "engine/swf/displaylist.h"
#include "engine/transitions/clipmask.h"

namespace effects {

namespace {

int32_t Forward(int32_t i, int32_t) { return i; }
int32_t Backward(int32_t i, int32_t last) { return last - i; }

}  // namespace

int32_t WriteEffectBox(const EffectGeneratorArgs& a) {
  const bool in = a.direction == "In", out = a.direction == "Out";
  if (!in && !out) {
    // A direction without a mask: the object still goes to its start, its place and its end,
    // only no mask is defined or placed.
    return WriteMaskedReveal(a, MaskSequence::MoveThenMask, MaskWriter{});
  }
  const bool hole = IsEntrance(a.buildType) == in;
  const MaskWriter write = [&a, hole](swf::MovieFilePair& pair, const UnitBox& b, int32_t p,
                                      int32_t last, int32_t id) {
    const int32_t dx = (p * b.width / last) / 2, dy = (p * b.height / last) / 2;
    if (hole) {
      transitions::WriteClipBoxHole(pair, b.left, b.top, dx, b.width - dx, dy, b.height - dy,
                                    b.width, b.height, a.slideWidth, a.slideHeight, id);
    } else {
      transitions::WriteClipRectBounded(pair, b.left + dx, b.left + b.width - dx, b.top + dy,
                                        b.top + b.height - dy, a.slideWidth, a.slideHeight, id);
    }
  };
  return WriteMaskedReveal(a, MaskSequence::MoveThenMask,
                           AtProgress(write, in ? Forward : Backward));
}

int32_t WriteEffectBlinds(const EffectGeneratorArgs& a) {
  const bool across = a.direction == "Horizontal";
  const MaskWriter write = [&a, across](swf::MovieFilePair& pair, const UnitBox& b, int32_t p,
                                        int32_t last, int32_t id) {
    if (across) {
      transitions::WriteClipBlindsHorizontal(pair, b.left, b.top, p * b.height / (6 * last),
                                             b.width, b.height, a.slideWidth, a.slideHeight, id);
    } else {
      transitions::WriteClipBlindsVertical(pair, b.left, b.top, p * b.width / (6 * last), b.width,
                                           b.height, a.slideWidth, a.slideHeight, id);
    }
  };
  return WriteMaskedReveal(a, MaskSequence::MoveThenMaskPlainEnd,
                           AtProgress(write, IsEntrance(a.buildType) ? Forward : Backward));
}

int32_t WriteEffectCheckerboard(const EffectGeneratorArgs& a) {
  const bool across = a.direction == "Horizontal";
  const MaskWriter write = [&a, across](swf::MovieFilePair& pair, const UnitBox& b, int32_t p,
                                        int32_t last, int32_t id) {
    if (across) {
      transitions::WriteClipCheckerboardAcross(pair, b.left, b.top, (b.width / 7) * p / last,
                                               b.width, b.height, a.slideWidth, a.slideHeight, id);
    } else {
      transitions::WriteClipCheckerboardDown(pair, b.left, b.top, (b.height / 7) * p / last,
                                             b.width, b.height, a.slideWidth, a.slideHeight, id);
    }
  };
  return WriteMaskedReveal(a, MaskSequence::MoveThenMask,
                           AtProgress(write, IsEntrance(a.buildType) ? Forward : Backward));
}

}  // namespace effects

namespace effects {

int32_t WriteEffectCircle(const EffectGeneratorArgs& a) {
  const bool in = a.direction == "In";
  // Entrance "In" and exit otherwise show what lies outside the oval.
  const bool hole = IsEntrance(a.buildType) == in;
  const MaskWriter write = [&a, hole](swf::MovieFilePair& pair, const UnitBox& b, int32_t p,
                                      int32_t last, int32_t id) {
    const int32_t cx = b.left + b.width / 2, cy = b.top + b.height / 2;
    const double big = (b.width / 2) * 1.4142, bigH = (b.height / 2) * 1.4142;
    const double r = big * p / last, rh = bigH * p / last;
    const auto at = [](double v) { return static_cast<int32_t>(std::trunc(v)); };
    const int32_t x1 = at(cx - r), x2 = at(cx + r), y1 = at(cy - rh), y2 = at(cy + rh);
    const bool point = x1 == x2 && y1 == y2;
    if (hole) {
      const auto writer = point ? transitions::WriteClipDiamondHole : transitions::WriteClipOvalHole;
      writer(pair, x1, x2, y1, y2, at(cx - big), at(cx + big), at(cy - bigH), at(cy + bigH),
             a.slideWidth, a.slideHeight, id);
    } else {
      const auto writer = point ? transitions::WriteClipDiamond : transitions::WriteClipOval;
      writer(pair, x1, x2, y1, y2, a.slideWidth, a.slideHeight, id);
    }
  };
  const auto progress = [in](int32_t i, int32_t last) { return in ? last - i : i; };
  // Whole object: masked from frame 0, moved only in the last frame.
  return WriteMaskedReveal(a, MaskSequence::MaskInPlace, AtProgress(write, progress));
}

}  // namespace effects

namespace effects {

int32_t WriteEffectDiamond(const EffectGeneratorArgs& a) {
  const bool in = a.direction == "In";
  const bool hole = IsEntrance(a.buildType) == in;
  const int32_t w = static_cast<uint16_t>(a.width), h = static_cast<uint16_t>(a.height);
  const MaskWriter write = [&a, hole, w, h](swf::MovieFilePair& pair, const UnitBox& b, int32_t p,
                                            int32_t last, int32_t id) {
    const int32_t hw = b.width / 2, hh = b.height / 2;
    const int32_t cx = b.left + hw, cy = b.top + hh;
    // An edge of the full diamond box moved toward the centre; no steps: at the centre.
    const auto edge = [p, last](int32_t e, int32_t c) { return last <= 0 ? c : e + (c - e) * p / last; };
    const int32_t x1 = edge(b.left - hw, cx), x2 = edge(b.left + b.width + hw, cx);
    const int32_t y1 = edge(b.top - hh, cy), y2 = edge(b.top + b.height + hh, cy);
    if (hole) {
      transitions::WriteClipDiamondHole(pair, x1, x2, y1, y2, -w / 2, 3 * w / 2, -h / 2, 3 * h / 2,
                                        a.slideWidth, a.slideHeight, id);
    } else {
      transitions::WriteClipDiamond(pair, x1, x2, y1, y2, a.slideWidth, a.slideHeight, id);
    }
  };
  const auto progress = [in](int32_t i, int32_t last) { return in ? i : last - i; };
  // Glyphs stay in place under their frame-0 masks.
  return WriteMaskedReveal(a, MaskSequence::MaskFromFrameZero, AtProgress(write, progress));
}

}  // namespace effects
