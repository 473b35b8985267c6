// Comb transitions: both slides cut into ten interleaved bars; under one set of bars the old
// slide leaves one way while the new one enters from the other side, under the other set the
// reverse. Every slide is there twice, each copy under its own mask.
#include "engine/swf/displaylist.h"
#include "engine/transitions/clipmask.h"
#include "engine/transitions/generators.h"

namespace transitions {
namespace {

using CombMask = int32_t (*)(swf::MovieFilePair&, int32_t, int32_t, int32_t, int32_t);

// Moves characters that are already on the display list and places none, so each slide copy must
// stand at its depths before the first frame. The offset is added to the object's own position,
// while its rotation, alpha and scale are passed on as they are.
void MoveList(swf::MovieFilePair& pair, std::span<const driver::SlideObject> list, int16_t last,
              int32_t depth, int64_t dx, int64_t dy) {
  ForEachPlaced(list, last, depth, [&](int32_t at, const driver::SlideObject& r) {
    swf::WritePlaceObject2Move(pair, at, Pixels(r.x + dx), Pixels(r.y + dy), r.rotation, r.alpha,
                               r.scaleX, r.scaleY);
  });
}

int32_t WriteComb(swf::MovieFilePair& pair, const TransitionArgs& a, bool horizontal,
                  CombMask mask) {
  const uint32_t frames = a.frames;
  const int32_t w = a.slideWidth;
  const int32_t h = a.slideHeight;
  // One bar size. With a height of 540 it is 27, so the first mask set covers 27 to 54, 81 to 108
  // and so on, and the second set, at offset 0, covers the bars between.
  const int32_t firstOffset = horizontal ? h / 20 : w / 20;
  for (uint32_t i = 0; i < frames; ++i) {
    // The last frame gets two full-slide masks in place of bars, so no bar edge remains in it.
    if (i + 1 == frames) {
      WriteClipRect(pair, 0, w, 0, h, a.maskId + static_cast<int32_t>(i));
      WriteClipRect(pair, 0, w, 0, h, a.maskId2 + static_cast<int32_t>(i));
    } else {
      mask(pair, firstOffset, w, h, a.maskId + static_cast<int32_t>(i));
      mask(pair, 0, w, h, a.maskId2 + static_cast<int32_t>(i));
    }
  }
  const int64_t size = horizontal ? w : h;
  for (uint32_t i = 0; i < frames; ++i) {
    // The incoming copy trails the outgoing one by exactly one slide size, so the two abut without
    // gap or overlap. With size 960 and e at 240, the first pair stands at 240 and -720, the
    // second at -240 and 720.
    const int64_t e = GrowthAt(i, horizontal ? w : h, a.frames);
    const int64_t ax = horizontal ? 1 : 0;
    const int64_t ay = horizontal ? 0 : 1;
    MoveList(pair, a.oldObjects, a.oldLast, a.oldDepth, ax * e, ay * e);
    MoveList(pair, a.newObjects, a.newLast, a.newDepth, ax * (e - size), ay * (e - size));
    MoveList(pair, a.oldObjects, a.oldLast, a.oldDepth2, -ax * e, -ay * e);
    MoveList(pair, a.newObjects, a.newLast, a.newDepth2, ax * (size - e), ay * (size - e));
    swf::WritePlaceObject2Mask(pair, a.maskId + static_cast<int32_t>(i), a.maskDepth, a.clipDepth,
                               0, 0);
    swf::WritePlaceObject2Mask(pair, a.maskId2 + static_cast<int32_t>(i), a.maskDepth2,
                               a.clipDepth2, 0, 0);
    swf::WriteShowFrame(pair);
    // Both mask depths are freed after the frame is shown, because the next pass places a
    // different character at the same depths.
    swf::WriteRemoveObject2(pair, a.maskDepth);
    swf::WriteRemoveObject2(pair, a.maskDepth2);
  }
  return 0;
}

}  // namespace

int32_t WriteTransitionCombHorizontal(swf::MovieFilePair& pair, const TransitionArgs& args) {
  return WriteComb(pair, args, true, WriteClipSlideCombHorizontal);
}

int32_t WriteTransitionCombVertical(swf::MovieFilePair& pair, const TransitionArgs& args) {
  return WriteComb(pair, args, false, WriteClipSlideCombVertical);
}

}  // namespace transitions
