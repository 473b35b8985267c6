// The frame generators of the transition table, one source file per family, and what the
// families share: the placed records of a slide list, the growth of a length over the frames,
// and the mask transition frame. Every generator is called with at least 2 frames.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "engine/core/objecttable.h"
#include "engine/swf/output.h"
#include "engine/transitions/dispatcher.h"

namespace transitions {

// trunc(i x length / (frames - 1)): a running sum of the length, unsigned 32-bit, divided anew
// at each frame, so the last frame reaches the length exactly.
inline uint32_t GrowthAt(uint32_t frame, int32_t length, uint16_t frames) {
  return frame * static_cast<uint32_t>(length) / (frames - 1u);
}

// A pixel position as a placement takes it: the low 16 bits, signed.
inline int32_t Pixels(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// place(depth, record) for each record of the list with a nonzero piece count, at consecutive
// depths from `depth`.
template <typename Place>
void ForEachPlaced(std::span<const driver::SlideObject> list, int16_t last, int32_t depth,
                   Place&& place) {
  const size_t count = SlideListCount(list, last);
  for (size_t i = 0; i < count; ++i) {
    if (list[i].pieceCount == 0) continue;
    place(depth++, list[i]);
  }
}

// The mask of frame i < frames - 1 of a mask transition, defined with the given id.
using FrameMask = std::function<int32_t(swf::MovieFilePair& pair, const TransitionArgs& args,
                                        uint32_t frame, int32_t id)>;
// Defines the masks maskId .. maskId + frames - 1 (the last the whole slide), then shows frame i
// through mask i, removing each in the next frame.
int32_t WriteMaskTransition(swf::MovieFilePair& pair, const TransitionArgs& args,
                            const FrameMask& mask);

// A seed of 0 or more replaces the clock's seconds as the seed of the random orders; a
// negative one goes back to the clock.
void SetTransitionRandomSeed(int64_t seed);

// Opacity and colour.
int32_t WriteTransitionFadeSmoothly(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionFade(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionCutThroughBlack(swf::MovieFilePair& pair, const TransitionArgs& args);

// Slides moved by a slide width or height.
int32_t WriteTransitionPushDown(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionPushLeft(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionPushRight(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionPushUp(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionUncoverDown(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionUncoverLeft(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionUncoverRight(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionUncoverUp(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionUncoverLeftDown(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionUncoverLeftUp(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionUncoverRightDown(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionUncoverRightUp(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionCoverDown(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionCoverLeft(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionCoverRight(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionCoverUp(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionCoverLeftDown(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionCoverLeftUp(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionCoverRightDown(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionCoverRightUp(swf::MovieFilePair& pair, const TransitionArgs& args);

// The new slide revealed through a growing mask.
int32_t WriteTransitionWipeDown(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionWipeLeft(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionWipeRight(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionWipeUp(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionSplitHorizontalIn(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionSplitHorizontalOut(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionSplitVerticalIn(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionSplitVerticalOut(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionBoxIn(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionBoxOut(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionBlindsHorizontal(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionBlindsVertical(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionCheckerboardAcross(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionCheckerboardDown(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionStripsLeftDown(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionStripsLeftUp(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionStripsRightDown(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionStripsRightUp(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionPlusOut(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionDiamondOut(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionCircleOut(swf::MovieFilePair& pair, const TransitionArgs& args);

// Sectors of a circle opening clockwise.
int32_t WriteTransitionWheel1Spoke(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionWheel2Spoke(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionWheel3Spoke(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionWheel4Spoke(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionWheel8Spoke(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionWedge(swf::MovieFilePair& pair, const TransitionArgs& args);

// Pieces in a random order. The dissolve cell: the shorter side cut into about 49 cells unless
// the longer side would then need more than 200, never under 4 px.
int32_t DissolveCellSize(int32_t width, int32_t height);
int32_t WriteTransitionDissolve(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionRandomBarsHorizontal(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionRandomBarsVertical(swf::MovieFilePair& pair, const TransitionArgs& args);

// Interleaved bars of both slides sliding past each other.
int32_t WriteTransitionCombHorizontal(swf::MovieFilePair& pair, const TransitionArgs& args);
int32_t WriteTransitionCombVertical(swf::MovieFilePair& pair, const TransitionArgs& args);

// Character 1 of every movie (the main movie and each slide movie): the slide-area mask.
inline constexpr int32_t kStageClipId = 1;
// The new slide spun in under the movie's stage clip.
int32_t WriteTransitionNewsflash(swf::MovieFilePair& pair, const TransitionArgs& args);

}  // namespace transitions
