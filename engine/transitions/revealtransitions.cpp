// Mask-reveal transitions: the new slide, above the old one, is seen through a mask that grows
// from nothing to the whole slide. Also the mask transition frame every mask transition shares.
#include <algorithm>

#include "engine/swf/displaylist.h"
#include "engine/swf/output.h"
#include "engine/transitions/clipmask.h"
#include "engine/transitions/generators.h"

namespace transitions {
namespace {

int32_t W(const TransitionArgs& a) { return a.slideWidth; }
int32_t H(const TransitionArgs& a) { return a.slideHeight; }
// Unsigned integer halves.
int32_t HalfW(const TransitionArgs& a) {
  return static_cast<int32_t>(static_cast<uint32_t>(W(a)) / 2);
}
int32_t HalfH(const TransitionArgs& a) {
  return static_cast<int32_t>(static_cast<uint32_t>(H(a)) / 2);
}
// How many pixels of the width are uncovered in frame i. The mask functions below turn this into
// edges, and GrowH does the same for the height.
int32_t GrowW(const TransitionArgs& a, uint32_t i) {
  return static_cast<int32_t>(GrowthAt(i, W(a), a.frames));
}
int32_t GrowH(const TransitionArgs& a, uint32_t i) {
  return static_cast<int32_t>(GrowthAt(i, H(a), a.frames));
}

// The rectangle takes x1, x2, y1, y2. The top edge stays at 0 and the bottom edge moves down.
int32_t WipeDownMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id) {
  return WriteClipRect(p, 0, W(a), 0, GrowH(a, i), id);
}
// The right edge stays at W while the left edge moves towards 0, so the new slide enters from the
// right.
int32_t WipeLeftMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id) {
  return WriteClipRect(p, W(a) - GrowW(a, i), W(a), 0, H(a), id);
}
int32_t WipeRightMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id) {
  return WriteClipRect(p, 0, GrowW(a, i), 0, H(a), id);
}
// The bottom edge stays at H and the top edge rises.
int32_t WipeUpMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id) {
  return WriteClipRect(p, 0, W(a), H(a) - GrowH(a, i), H(a), id);
}
// The growth is shared by two bands, so each gets half. A growth of 200 on a height of 540 puts
// the inner edges at 100 and 440.
int32_t SplitHorizontalInMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i,
                              int32_t id) {
  const int32_t g = GrowH(a, i) / 2;
  return WriteClipSlideBandsTopBottom(p, 0, W(a), g, H(a) - g, W(a), H(a), id);
}
// The band widens by g to both sides of the middle, so its full thickness is about the growth.
// With an odd height the halves fall a pixel short, which the full rectangle of the last frame
// makes good.
int32_t SplitHorizontalOutMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i,
                               int32_t id) {
  const int32_t g = GrowH(a, i) / 2;
  return WriteClipRect(p, 0, W(a), HalfH(a) - g, HalfH(a) + g, id);
}
int32_t SplitVerticalInMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i,
                            int32_t id) {
  const int32_t g = GrowW(a, i) / 2;
  return WriteClipSlideBandsLeftRight(p, g, W(a) - g, 0, H(a), W(a), H(a), id);
}
int32_t SplitVerticalOutMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i,
                             int32_t id) {
  const int32_t g = GrowW(a, i) / 2;
  return WriteClipRect(p, HalfW(a) - g, HalfW(a) + g, 0, H(a), id);
}
// The hole shrinks from the whole slide towards the centre. Each axis uses its own growth, so the
// hole keeps roughly the proportions of the slide.
int32_t BoxInMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id) {
  const int32_t gx = GrowW(a, i) / 2;
  const int32_t gy = GrowH(a, i) / 2;
  return WriteClipSlideBoxHole(p, gx, W(a) - gx, gy, H(a) - gy, W(a), H(a), id);
}
// The reverse of the box above: a filled rectangle grows from the centre, again with each axis on
// its own growth.
int32_t BoxOutMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id) {
  const int32_t gx = GrowW(a, i) / 2;
  const int32_t gy = GrowH(a, i) / 2;
  return WriteClipRect(p, HalfW(a) - gx, HalfW(a) + gx, HalfH(a) - gy, HalfH(a) + gy, id);
}
// The growth is divided by 6 before it is passed on, so on a height of 540 the value rises to at
// most 90.
int32_t BlindsHorizontalMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i,
                             int32_t id) {
  return WriteClipSlideBlindsHorizontal(p, GrowH(a, i) / 6, W(a), H(a), id);
}
int32_t BlindsVerticalMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id) {
  return WriteClipSlideBlindsVertical(p, GrowW(a, i) / 6, W(a), H(a), id);
}
// The same idea with a divisor of 7, here taken from the width; the variant below takes it from
// the height.
int32_t CheckerboardAcrossMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i,
                               int32_t id) {
  return WriteClipSlideCheckerboardAcross(p, GrowW(a, i) / 7, W(a), H(a), id);
}
int32_t CheckerboardDownMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i,
                             int32_t id) {
  return WriteClipSlideCheckerboardDown(p, GrowH(a, i) / 7, W(a), H(a), id);
}

// Staircases: a fixed step, the start sweeping (W + H) across the slide.
int32_t StripStep(const TransitionArgs& a) { return std::max(4, std::max(W(a), H(a)) / 20); }
// The stairs run at 45 degrees, so their start must travel the width plus the height to cross the
// whole slide: 1260 px for 720 by 540.
int32_t Sweep(const TransitionArgs& a, uint32_t i) {
  return static_cast<int32_t>(GrowthAt(i, W(a) + H(a), a.frames));
}
// The frames are counted backwards, so the start moves left, from W to -H. At 720 by 540 it begins
// at 1260 - 540 = 720, where nothing on the slide lies right of the stairs. The subtraction cannot
// wrap, as i is below a.frames.
int32_t StripsLeftDownMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id) {
  return WriteClipSlideStripsLeftDown(p, Sweep(a, a.frames - 1u - i) - H(a), StripStep(a), W(a),
                                      H(a), id);
}
// Also backwards, but from W + H to 0. These stairs descend to the left, so they must begin a full
// height beyond the right edge to leave the bottom row covered.
int32_t StripsLeftUpMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id) {
  return WriteClipSlideStripsLeftUp(p, Sweep(a, a.frames - 1u - i), StripStep(a), W(a), H(a), id);
}
// Counts forwards from 0, where the stairs leave the slide at its top left corner and nothing is
// shown.
int32_t StripsRightDownMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i,
                            int32_t id) {
  return WriteClipSlideStripsRightDown(p, Sweep(a, i), StripStep(a), W(a), H(a), id);
}
// Starts at -H, because stairs that descend to the right would otherwise already show the lower
// left part in the first frame.
int32_t StripsRightUpMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id) {
  return WriteClipSlideStripsRightUp(p, Sweep(a, i) - H(a), StripStep(a), W(a), H(a), id);
}

// The half thicknesses grow to half the slide size, at which point the arms meet the corners and
// the plus fills the slide.
int32_t PlusOutMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id) {
  return WriteClipSlidePlus(p, static_cast<int32_t>(GrowthAt(i, HalfW(a), a.frames)),
                            static_cast<int32_t>(GrowthAt(i, HalfH(a), a.frames)), W(a), H(a), id);
}
// The half diagonals grow to the full width and height, not to half of them. A slide corner lies
// at half of each diagonal, and 1/2 + 1/2 = 1 puts it exactly on the diamond's edge at full size.
int32_t DiamondOutMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id) {
  const int32_t ex = GrowW(a, i);
  const int32_t ey = GrowH(a, i);
  return WriteClipDiamond(p, HalfW(a) - ex, HalfW(a) + ex, HalfH(a) - ey, HalfH(a) + ey, W(a), H(a),
                          id);
}
// The oval's half axes grow to about the square root of 2 times the half sizes, so it covers
// the corners; frame 0 is an empty diamond at the centre.
int32_t CircleOutMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id) {
  const double cx = HalfW(a);
  const double cy = HalfH(a);
  if (i == 0) {
    return WriteClipDiamond(p, HalfW(a), HalfW(a), HalfH(a), HalfH(a), W(a), H(a), id);
  }
  // At least 1 when reached through WriteMaskTransition, which makes the last frame itself and so
  // calls this only with two or more frames.
  const double last = a.frames - 1.0;
  // Example: with a width of 720, 11 frames and i = 5, ox is 5 * 509.112 / 10 = 254.556, so the
  // oval spans 105 to 614 after truncation. In late frames the edges lie outside the slide.
  const double ox = i * (cx * 1.4142) / last;
  const double oy = i * (cy * 1.4142) / last;
  const auto t = [](double v) { return static_cast<int32_t>(swf::TruncateToInt64(v)); };
  return WriteClipOval(p, t(cx - ox), t(cx + ox), t(cy - oy), t(cy + oy), W(a), H(a), id);
}

}  // namespace

// Writes all mask shapes first and the frames that use them after, since a shape has to be defined
// before it is placed. It takes args.frames consecutive ids from args.maskId on, which must be
// free. No frames write nothing.
int32_t WriteMaskTransition(swf::MovieFilePair& pair, const TransitionArgs& args,
                            const FrameMask& mask) {
  const uint32_t frames = args.frames;
  for (uint32_t i = 0; i < frames; ++i) {
    const int32_t id = args.maskId + static_cast<int32_t>(i);
    // The last frame shows the whole slide whatever the mask function would round to. With a
    // single frame the mask function is not called at all.
    if (i + 1 == frames) {
      WriteClipRect(pair, 0, args.slideWidth, 0, args.slideHeight, id);
    } else {
      // The result is not looked at, and the function returns 0 in any case.
      mask(pair, args, i, id);
    }
  }
  for (uint32_t i = 0; i < frames; ++i) {
    // The mask clips the depths above its own up to args.clipDepth, so the new slide must lie in
    // that range and the old one outside it.
    swf::WritePlaceObject2Mask(pair, args.maskId + static_cast<int32_t>(i), args.maskDepth,
                               args.clipDepth, 0, 0);
    swf::WriteShowFrame(pair);
    // Removed only after the frame is shown, which frees the depth for the next mask. After the
    // last frame no mask is left, so the slide stays visible unclipped.
    swf::WriteRemoveObject2(pair, args.maskDepth);
  }
  return 0;
}

// This and the entry points below differ only in the mask function they pass on. The ids, depths
// and frame count in the arguments are used as described at WriteMaskTransition.
int32_t WriteTransitionWipeDown(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, WipeDownMask);
}
int32_t WriteTransitionWipeLeft(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, WipeLeftMask);
}
int32_t WriteTransitionWipeRight(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, WipeRightMask);
}
int32_t WriteTransitionWipeUp(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, WipeUpMask);
}
int32_t WriteTransitionSplitHorizontalIn(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, SplitHorizontalInMask);
}
int32_t WriteTransitionSplitHorizontalOut(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, SplitHorizontalOutMask);
}
int32_t WriteTransitionSplitVerticalIn(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, SplitVerticalInMask);
}
int32_t WriteTransitionSplitVerticalOut(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, SplitVerticalOutMask);
}
int32_t WriteTransitionBoxIn(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, BoxInMask);
}
int32_t WriteTransitionBoxOut(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, BoxOutMask);
}
int32_t WriteTransitionBlindsHorizontal(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, BlindsHorizontalMask);
}
int32_t WriteTransitionBlindsVertical(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, BlindsVerticalMask);
}
int32_t WriteTransitionCheckerboardAcross(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, CheckerboardAcrossMask);
}
int32_t WriteTransitionCheckerboardDown(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, CheckerboardDownMask);
}
// The four strip transitions share the step and the length of the sweep and differ in the kind of
// stairs and the direction of travel.
int32_t WriteTransitionStripsLeftDown(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, StripsLeftDownMask);
}
int32_t WriteTransitionStripsLeftUp(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, StripsLeftUpMask);
}
int32_t WriteTransitionStripsRightDown(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, StripsRightDownMask);
}
int32_t WriteTransitionStripsRightUp(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, StripsRightUpMask);
}
int32_t WriteTransitionPlusOut(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, PlusOutMask);
}
int32_t WriteTransitionDiamondOut(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, DiamondOutMask);
}
// The only one here whose first frame uses another shape than the following ones.
int32_t WriteTransitionCircleOut(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, CircleOutMask);
}

}  // namespace transitions
