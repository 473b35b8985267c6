// Transitions that move one or both slides by a slide width or height: Push moves both, Uncover
// the old slide (lying above the new one), Cover the new slide.
#include "engine/swf/displaylist.h"
#include "engine/transitions/generators.h"

namespace transitions {
namespace {

// The direction the moving slide goes (-1, 0, 1 per axis) and which slides move.
struct Move {
  int32_t dx, dy;
  bool old, fresh;
};

// Positions are 16-bit pixel values: sums wrap modulo 2^16.
void Place(swf::MovieFilePair& pair, int32_t depth, const driver::SlideObject& r, int64_t x,
           int64_t y) {
  swf::WritePlaceObject2Move(pair, depth, Pixels(x), Pixels(y), r.rotation, r.alpha, r.scaleX,
                             r.scaleY);
}

// The old slide goes from its place by the offsets; the new slide comes from one slide size the
// other way and ends in its place. The old slide is written first.
int32_t WriteMove(swf::MovieFilePair& pair, const TransitionArgs& args, const Move& m) {
  const int64_t w = args.slideWidth;
  const int64_t h = args.slideHeight;
  for (uint32_t i = 0; i < args.frames; ++i) {
    const int64_t ex = m.dx == 0 ? 0 : m.dx * int64_t{GrowthAt(i, args.slideWidth, args.frames)};
    const int64_t ey = m.dy == 0 ? 0 : m.dy * int64_t{GrowthAt(i, args.slideHeight, args.frames)};
    if (m.old) {
      ForEachPlaced(args.oldObjects, args.oldLast, args.oldDepth,
                    [&](int32_t depth, const driver::SlideObject& r) {
                      Place(pair, depth, r, r.x + ex, r.y + ey);
                    });
    }
    if (m.fresh) {
      ForEachPlaced(args.newObjects, args.newLast, args.newDepth,
                    [&](int32_t depth, const driver::SlideObject& r) {
                      Place(pair, depth, r, r.x + ex - m.dx * w, r.y + ey - m.dy * h);
                    });
    }
    swf::WriteShowFrame(pair);
  }
  return 0;
}

}  // namespace

int32_t WriteTransitionPushDown(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMove(p, a, {0, 1, true, true});
}
int32_t WriteTransitionPushLeft(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMove(p, a, {-1, 0, true, true});
}
int32_t WriteTransitionPushRight(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMove(p, a, {1, 0, true, true});
}
int32_t WriteTransitionPushUp(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMove(p, a, {0, -1, true, true});
}
int32_t WriteTransitionUncoverDown(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMove(p, a, {0, 1, true, false});
}
int32_t WriteTransitionUncoverLeft(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMove(p, a, {-1, 0, true, false});
}
int32_t WriteTransitionUncoverRight(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMove(p, a, {1, 0, true, false});
}
int32_t WriteTransitionUncoverUp(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMove(p, a, {0, -1, true, false});
}
int32_t WriteTransitionUncoverLeftDown(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMove(p, a, {-1, 1, true, false});
}
int32_t WriteTransitionUncoverLeftUp(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMove(p, a, {-1, -1, true, false});
}
int32_t WriteTransitionUncoverRightDown(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMove(p, a, {1, 1, true, false});
}
int32_t WriteTransitionUncoverRightUp(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMove(p, a, {1, -1, true, false});
}
int32_t WriteTransitionCoverDown(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMove(p, a, {0, 1, false, true});
}
int32_t WriteTransitionCoverLeft(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMove(p, a, {-1, 0, false, true});
}
int32_t WriteTransitionCoverRight(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMove(p, a, {1, 0, false, true});
}
int32_t WriteTransitionCoverUp(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMove(p, a, {0, -1, false, true});
}
int32_t WriteTransitionCoverLeftDown(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMove(p, a, {-1, 1, false, true});
}
int32_t WriteTransitionCoverLeftUp(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMove(p, a, {-1, -1, false, true});
}
int32_t WriteTransitionCoverRightDown(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMove(p, a, {1, 1, false, true});
}
int32_t WriteTransitionCoverRightUp(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMove(p, a, {1, -1, false, true});
}

}  // namespace transitions
