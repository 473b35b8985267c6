// Transitions that change only the opacity or the colour of the two slides.
#include "engine/swf/displaylist.h"
#include "engine/transitions/generators.h"

namespace transitions {
namespace {

void SetNewAlpha(swf::MovieFilePair& pair, const TransitionArgs& args, int32_t alpha) {
  ForEachPlaced(args.newObjects, args.newLast, args.newDepth,
                [&](int32_t depth, const driver::SlideObject&) {
                  swf::WritePlaceObject2Alpha(pair, depth, alpha);
                });
}

void SetOldAlpha(swf::MovieFilePair& pair, const TransitionArgs& args, int32_t alpha) {
  ForEachPlaced(args.oldObjects, args.oldLast, args.oldDepth,
                [&](int32_t depth, const driver::SlideObject&) {
                  swf::WritePlaceObject2Alpha(pair, depth, alpha);
                });
}

// 0 in the first of `steps` frames, 256 (opaque) in the last.
int32_t FadeInAlpha(int32_t i, int32_t steps) { return i == steps - 1 ? 256 : i * 256 / steps; }

}  // namespace

int32_t WriteTransitionFadeSmoothly(swf::MovieFilePair& pair, const TransitionArgs& args) {
  const int32_t frames = args.frames;
  for (int32_t i = 0; i < frames; ++i) {
    SetNewAlpha(pair, args, FadeInAlpha(i, frames));
    swf::WriteShowFrame(pair);
  }
  return 0;
}

// The old slide fades out in the first half, the new one in over the rest.
int32_t WriteTransitionFade(swf::MovieFilePair& pair, const TransitionArgs& args) {
  SetNewAlpha(pair, args, 0);
  const int32_t out = args.frames / 2;
  const int32_t in = args.frames - out;
  for (int32_t i = 0; i < out; ++i) {
    SetOldAlpha(pair, args, (out - i - 1) * 256 / out);
    swf::WriteShowFrame(pair);
  }
  for (int32_t i = 0; i < in; ++i) {
    SetNewAlpha(pair, args, FadeInAlpha(i, in));
    swf::WriteShowFrame(pair);
  }
  return 0;
}

// The old slide black for all frames but the last, which shows the new slide.
int32_t WriteTransitionCutThroughBlack(swf::MovieFilePair& pair, const TransitionArgs& args) {
  SetNewAlpha(pair, args, 0);
  ForEachPlaced(args.oldObjects, args.oldLast, args.oldDepth,
                [&](int32_t depth, const driver::SlideObject&) {
                  swf::WritePlaceObject2ColorMult(pair, depth, 0);
                });
  for (int32_t i = 1; i < args.frames; ++i) swf::WriteShowFrame(pair);
  SetNewAlpha(pair, args, 255);
  swf::WriteShowFrame(pair);
  return 0;
}

}  // namespace transitions
