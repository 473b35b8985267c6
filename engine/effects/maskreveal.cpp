// Mask-reveal effects whose mask is a growing or shrinking box, six blinds or a checkerboard: the
// object is parked at its start, comes to its place under a new mask each frame and ends at its
// end position unmasked. Each mask is a new character clipping only its unit's depth.
#include <algorithm>
#include <cmath>

#include "engine/assembly/fragments.h"
#include <functional>

#include "engine/core/log.h"
#include "engine/effects/frame.h"
#include "engine/effects/maskframe.h"
#include "engine/effects/generators.h"
#include "engine/swf/displaylist.h"
#include "engine/transitions/clipmask.h"

namespace effects {

void MaskRun::Mask(swf::MovieFilePair& pair, const MaskWriter& write, const UnitBox& box,
                   int32_t p, int32_t last, uint16_t depth) {
  if (a.nextCharacterId == nullptr) return;
  uint16_t& next = *a.nextCharacterId;
  if (next == 0xFFFF) {
    if (!warned) driver::LogError("effect masks past character id 65535 are left out");
    warned = true;
    return;
  }
  write(pair, box, p, last, next);
  swf::WritePlaceObject2Mask(pair, next, depth, depth + 1, atSlideOrigin ? 0 : a.x,
                             atSlideOrigin ? 0 : a.y);
  ++next;
}

void MaskRun::Move(swf::MovieFilePair& pair, uint16_t depth, int32_t x, int32_t y) const {
  swf::WritePlaceObject2Move(pair, depth, x, y, a.rotation, a.alpha, a.scaleX, a.scaleY);
}

UnitBox UnitBoxOf(const EffectUnit& unit) {
  const int32_t l = static_cast<int16_t>(unit.box.left), t = static_cast<int16_t>(unit.box.top);
  return {l, t, static_cast<uint16_t>(unit.box.right - l),
          static_cast<uint16_t>(unit.box.bottom - t)};
}

int32_t WriteParkedReveal(const EffectGeneratorArgs& a, const MaskWriter& write,
                          const std::function<int32_t(int32_t i, int32_t last)>& progress,
                          bool plainLast, const WholeFrame& whole) {
  MaskRun run{a};
  const bool entrance = IsEntrance(a.buildType);
  const int32_t sx = entrance ? HiddenX(a) : a.x, sy = entrance ? HiddenY(a) : a.y;
  const int32_t ex = entrance ? a.x : HiddenX(a), ey = entrance ? a.y : HiddenY(a);
  const UnitBox box{0, 0, static_cast<uint16_t>(a.width), static_cast<uint16_t>(a.height)};
  const uint16_t maskDepth = a.depthBase;
  EffectSteps steps;
  steps.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    if (whole) {
      whole(pair, run, i, frames);
      return;
    }
    const int32_t last = static_cast<int32_t>(frames) - 1;
    const int32_t k = static_cast<int32_t>(i);
    if (last == 0) {
      run.Move(pair, ObjectDepth(a), sx, sy);
      run.Move(pair, ObjectDepth(a), ex, ey);
      return;
    }
    if (plainLast && k == last) {
      swf::WriteRemoveObject2(pair, maskDepth);
      run.Move(pair, ObjectDepth(a), ex, ey);
      return;
    }
    if (k == 0) run.Move(pair, ObjectDepth(a), sx, sy);
    if (k == 1) run.Move(pair, ObjectDepth(a), a.x, a.y);
    if (k >= 2) swf::WriteRemoveObject2(pair, maskDepth);
    if (k > 0 && k < last) run.Mask(pair, write, box, progress(k, last), last, maskDepth);
    if (k == last) run.Move(pair, ObjectDepth(a), ex, ey);
  };
  steps.unitStart = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t g) {
    swf::WritePlaceObject2(pair, GlyphCharacter(a, g), GlyphDepth(a, g), sx, sy, a.rotation,
                           a.alpha);
  };
  steps.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit& unit, uint32_t g, uint32_t j,
                       uint32_t frames) {
    const int32_t last = static_cast<int32_t>(frames) - 1;
    const int32_t k = static_cast<int32_t>(j);
    const uint16_t glyphMask = static_cast<uint16_t>(GlyphDepth(a, g) - 1u);
    if (k == 1) run.Move(pair, GlyphDepth(a, g), a.x, a.y);
    if (k >= 2) swf::WriteRemoveObject2(pair, glyphMask);
    if (k < last) run.Mask(pair, write, UnitBoxOf(unit), progress(k, last), last, glyphMask);
    if (k == last) run.Move(pair, GlyphDepth(a, g), ex, ey);
  };
  return WriteEffectFrames(a, steps);
}

namespace {

int32_t Forward(int32_t i, int32_t) { return i; }
int32_t Backward(int32_t i, int32_t last) { return last - i; }

}  // namespace

int32_t WriteEffectBox(const EffectGeneratorArgs& a) {
  const bool in = a.direction == "In", out = a.direction == "Out";
  if (!in && !out) {
    // A direction without a mask: the object still goes to its start, its place and its end,
    // only no mask is defined or placed (a run without an id counter writes none).
    EffectGeneratorArgs open = a;
    open.nextCharacterId = nullptr;
    const MaskWriter none = [](swf::MovieFilePair&, const UnitBox&, int32_t, int32_t, int32_t) {};
    return WriteParkedReveal(open, none, Forward, false);
  }
  const bool hole = IsEntrance(a.buildType) == in;
  const MaskWriter write = [&a, hole](swf::MovieFilePair& pair, const UnitBox& b, int32_t p,
                                      int32_t last, int32_t id) {
    const int32_t dx = (p * b.w / last) / 2, dy = (p * b.h / last) / 2;
    if (hole) {
      transitions::WriteClipBoxHole(pair, b.x, b.y, dx, b.w - dx, dy, b.h - dy, b.w, b.h,
                                    a.slideWidth, a.slideHeight, id);
    } else {
      transitions::WriteClipRectBounded(pair, b.x + dx, b.x + b.w - dx, b.y + dy, b.y + b.h - dy,
                                        a.slideWidth, a.slideHeight, id);
    }
  };
  return WriteParkedReveal(a, write, in ? Forward : Backward, false);
}

int32_t WriteEffectBlinds(const EffectGeneratorArgs& a) {
  const bool across = a.direction == "Horizontal";
  const MaskWriter write = [&a, across](swf::MovieFilePair& pair, const UnitBox& b, int32_t p,
                                        int32_t last, int32_t id) {
    if (across) {
      transitions::WriteClipBlindsHorizontal(pair, b.x, b.y, p * b.h / (6 * last), b.w, b.h,
                                             a.slideWidth, a.slideHeight, id);
    } else {
      transitions::WriteClipBlindsVertical(pair, b.x, b.y, p * b.w / (6 * last), b.w, b.h,
                                           a.slideWidth, a.slideHeight, id);
    }
  };
  return WriteParkedReveal(a, write, IsEntrance(a.buildType) ? Forward : Backward, true);
}

int32_t WriteEffectCheckerboard(const EffectGeneratorArgs& a) {
  const bool across = a.direction == "Horizontal";
  const MaskWriter write = [&a, across](swf::MovieFilePair& pair, const UnitBox& b, int32_t p,
                                        int32_t last, int32_t id) {
    if (across) {
      transitions::WriteClipCheckerboardAcross(pair, b.x, b.y, (b.w / 7) * p / last, b.w, b.h,
                                               a.slideWidth, a.slideHeight, id);
    } else {
      transitions::WriteClipCheckerboardDown(pair, b.x, b.y, (b.h / 7) * p / last, b.w, b.h,
                                             a.slideWidth, a.slideHeight, id);
    }
  };
  return WriteParkedReveal(a, write, IsEntrance(a.buildType) ? Forward : Backward, false);
}

}  // namespace effects

namespace effects {

int32_t WriteEffectCircle(const EffectGeneratorArgs& a) {
  const bool in = a.direction == "In";
  // Entrance "In" and exit otherwise show what lies outside the oval.
  const bool hole = IsEntrance(a.buildType) == in;
  const MaskWriter write = [&a, hole](swf::MovieFilePair& pair, const UnitBox& b, int32_t p,
                                      int32_t last, int32_t id) {
    const int32_t cx = b.x + b.w / 2, cy = b.y + b.h / 2;
    const double big = (b.w / 2) * 1.4142, bigH = (b.h / 2) * 1.4142;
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
  const UnitBox box{0, 0, static_cast<uint16_t>(a.width), static_cast<uint16_t>(a.height)};
  const int32_t ex = IsEntrance(a.buildType) ? a.x : HiddenX(a);
  const int32_t ey = IsEntrance(a.buildType) ? a.y : HiddenY(a);
  // Whole object: masked from frame 0, moved only in the last frame.
  const WholeFrame whole = [&](swf::MovieFilePair& pair, MaskRun& run, uint32_t i,
                               uint32_t frames) {
    const int32_t last = static_cast<int32_t>(frames) - 1, k = static_cast<int32_t>(i);
    if (k == last) {
      swf::WriteRemoveObject2(pair, a.depthBase);
      run.Move(pair, ObjectDepth(a), ex, ey);
      return;
    }
    if (k > 0) swf::WriteRemoveObject2(pair, a.depthBase);
    run.Mask(pair, write, box, progress(k, last), last, a.depthBase);
  };
  return WriteParkedReveal(a, write, progress, false, whole);
}

}  // namespace effects

namespace effects {

int32_t WriteEffectDiamond(const EffectGeneratorArgs& a) {
  const bool in = a.direction == "In";
  const bool hole = IsEntrance(a.buildType) == in;
  const int32_t w = static_cast<uint16_t>(a.width), h = static_cast<uint16_t>(a.height);
  const MaskWriter write = [&a, hole, w, h](swf::MovieFilePair& pair, const UnitBox& b, int32_t p,
                                            int32_t last, int32_t id) {
    const int32_t hw = b.w / 2, hh = b.h / 2;
    const int32_t cx = b.x + hw, cy = b.y + hh;
    // An edge of the full diamond box moved toward the centre; no steps: at the centre.
    const auto edge = [p, last](int32_t e, int32_t c) { return last <= 0 ? c : e + (c - e) * p / last; };
    const int32_t x1 = edge(b.x - hw, cx), x2 = edge(b.x + b.w + hw, cx);
    const int32_t y1 = edge(b.y - hh, cy), y2 = edge(b.y + b.h + hh, cy);
    if (hole) {
      transitions::WriteClipDiamondHole(pair, x1, x2, y1, y2, -w / 2, 3 * w / 2, -h / 2, 3 * h / 2,
                                        a.slideWidth, a.slideHeight, id);
    } else {
      transitions::WriteClipDiamond(pair, x1, x2, y1, y2, a.slideWidth, a.slideHeight, id);
    }
  };
  const auto progress = [in](int32_t i, int32_t last) { return in ? i : last - i; };
  const bool entrance = IsEntrance(a.buildType);
  const int32_t ex = entrance ? a.x : HiddenX(a), ey = entrance ? a.y : HiddenY(a);
  const UnitBox box{0, 0, w, h};
  MaskRun run{a};
  EffectSteps steps;
  steps.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    const int32_t last = static_cast<int32_t>(frames) - 1, k = static_cast<int32_t>(i);
    if (k == last) {
      if (last > 0) swf::WriteRemoveObject2(pair, a.depthBase);
      run.Move(pair, ObjectDepth(a), ex, ey);
      return;
    }
    if (k > 0) swf::WriteRemoveObject2(pair, a.depthBase);
    run.Mask(pair, write, box, progress(k, last), last, a.depthBase);
  };
  const int32_t last = static_cast<int32_t>(EffectFrameCount(a.duration)) - 1;
  // Glyphs stay in place under their frame-0 masks.
  steps.unitStart = [&](swf::MovieFilePair& pair, const EffectUnit& unit, uint32_t k) {
    swf::WritePlaceObject2(pair, GlyphCharacter(a, k), GlyphDepth(a, k), a.x, a.y, a.rotation,
                           a.alpha);
    run.Mask(pair, write, UnitBoxOf(unit), progress(0, last), last,
             static_cast<uint16_t>(GlyphDepth(a, k) - 1u));
  };
  steps.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit& unit, uint32_t k, uint32_t j,
                       uint32_t frames) {
    const int32_t l = static_cast<int32_t>(frames) - 1, s = static_cast<int32_t>(j);
    const uint16_t maskDepth = static_cast<uint16_t>(GlyphDepth(a, k) - 1u);
    swf::WriteRemoveObject2(pair, maskDepth);
    if (s == l) {
      run.Move(pair, GlyphDepth(a, k), ex, ey);
    } else {
      run.Mask(pair, write, UnitBoxOf(unit), progress(s, l), l, maskDepth);
    }
  };
  WriteEffectFrames(a, steps);
  const BuildMode mode = ChooseBuildMode(a.glyphCount, a.textUnit);
  if (last <= 0 && (mode == BuildMode::ByCharacter || mode == BuildMode::ByWord)) {
    // No step removes the frame-0 masks.
    swf::MovieFilePair end = assembly::OpenAnimEndFragment(a.workFolder, a.animationNumber);
    for (uint32_t k = 0; k < a.glyphCount; ++k) {
      swf::WriteRemoveObject2(end, static_cast<uint16_t>(GlyphDepth(a, k) - 1u));
    }
    swf::CloseMovieFilePair(end);
  }
  return 0;
}

}  // namespace effects
