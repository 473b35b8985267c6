/*
 * Turns a transition name and a speed code into frames written to the movie. A lookup finds the
 * row for the name, the speed code and frame rate give the frame count, and the dispatcher hands
 * both, with the lists, depths and mask ids of the request, to the row's generator. The class and
 * mask queries read the same built-in rows, so a caller can lay out depths and reserve ids that
 * agree with what the generator will use. Nothing is kept between calls; the table is constant.
 */
#include "engine/transitions/dispatcher.h"

#include <string>

#include "engine/core/log.h"
#include "engine/swf/output.h"
#include "engine/transitions/generators.h"

namespace transitions {

namespace {

// Matched top to bottom.
constexpr TransitionEntry kTransitions[] = {
    {"None", kClassNoFrames, 0, nullptr},
    {"Random", kClassNoFrames, 0, nullptr},
    {"FadeSmoothly", kClassNewAbove, 0, WriteTransitionFadeSmoothly},
    {"Fade", kClassNewAbove, 0, WriteTransitionFade},
    {"PushDown", kClassNewAbove, 0, WriteTransitionPushDown},
    {"PushLeft", kClassNewAbove, 0, WriteTransitionPushLeft},
    {"PushRight", kClassNewAbove, 0, WriteTransitionPushRight},
    {"PushUp", kClassNewAbove, 0, WriteTransitionPushUp},
    {"UncoverDown", kClassOldAbove, 0, WriteTransitionUncoverDown},
    {"UncoverLeft", kClassOldAbove, 0, WriteTransitionUncoverLeft},
    {"UncoverRight", kClassOldAbove, 0, WriteTransitionUncoverRight},
    {"UncoverUp", kClassOldAbove, 0, WriteTransitionUncoverUp},
    {"UncoverLeftDown", kClassOldAbove, 0, WriteTransitionUncoverLeftDown},
    {"UncoverLeftUp", kClassOldAbove, 0, WriteTransitionUncoverLeftUp},
    {"UncoverRightDown", kClassOldAbove, 0, WriteTransitionUncoverRightDown},
    {"UncoverRightUp", kClassOldAbove, 0, WriteTransitionUncoverRightUp},
    {"WipeDown", kClassNewAbove, 1, WriteTransitionWipeDown},
    {"WipeLeft", kClassNewAbove, 1, WriteTransitionWipeLeft},
    {"WipeRight", kClassNewAbove, 1, WriteTransitionWipeRight},
    {"WipeUp", kClassNewAbove, 1, WriteTransitionWipeUp},
    {"CoverDown", kClassNewAbove, 0, WriteTransitionCoverDown},
    {"CoverLeft", kClassNewAbove, 0, WriteTransitionCoverLeft},
    {"CoverRight", kClassNewAbove, 0, WriteTransitionCoverRight},
    {"CoverUp", kClassNewAbove, 0, WriteTransitionCoverUp},
    {"CoverLeftDown", kClassNewAbove, 0, WriteTransitionCoverLeftDown},
    {"CoverLeftUp", kClassNewAbove, 0, WriteTransitionCoverLeftUp},
    {"CoverRightDown", kClassNewAbove, 0, WriteTransitionCoverRightDown},
    {"CoverRightUp", kClassNewAbove, 0, WriteTransitionCoverRightUp},
    {"SplitHorizontalIn", kClassNewAbove, 1, WriteTransitionSplitHorizontalIn},
    {"SplitHorizontalOut", kClassNewAbove, 1, WriteTransitionSplitHorizontalOut},
    {"SplitVerticalIn", kClassNewAbove, 1, WriteTransitionSplitVerticalIn},
    {"SplitVerticalOut", kClassNewAbove, 1, WriteTransitionSplitVerticalOut},
    {"BoxIn", kClassNewAbove, 1, WriteTransitionBoxIn},
    {"BoxOut", kClassNewAbove, 1, WriteTransitionBoxOut},
    {"BlindsHorizontal", kClassNewAbove, 1, WriteTransitionBlindsHorizontal},
    {"BlindsVertical", kClassNewAbove, 1, WriteTransitionBlindsVertical},
    {"CheckerboardAcross", kClassNewAbove, 1, WriteTransitionCheckerboardAcross},
    {"CheckerboardDown", kClassNewAbove, 1, WriteTransitionCheckerboardDown},
    {"CombHorizontal", kClassComb, 1, WriteTransitionCombHorizontal},
    {"CombVertical", kClassComb, 1, WriteTransitionCombVertical},
    {"Cut", kClassNoFrames, 0, nullptr},
    {"CutThroughBlack", kClassNewAbove, 0, WriteTransitionCutThroughBlack},
    {"Wheel1Spoke", kClassNewAbove, 1, WriteTransitionWheel1Spoke},
    {"Wheel2Spoke", kClassNewAbove, 1, WriteTransitionWheel2Spoke},
    {"Wheel3Spoke", kClassNewAbove, 1, WriteTransitionWheel3Spoke},
    {"Wheel4Spoke", kClassNewAbove, 1, WriteTransitionWheel4Spoke},
    {"Wheel8Spoke", kClassNewAbove, 1, WriteTransitionWheel8Spoke},
    {"CircleOut", kClassNewAbove, 1, WriteTransitionCircleOut},
    {"DiamondOut", kClassNewAbove, 1, WriteTransitionDiamondOut},
    {"PlusOut", kClassNewAbove, 1, WriteTransitionPlusOut},
    {"Wedge", kClassNewAbove, 1, WriteTransitionWedge},
    {"Newsflash", kClassNewAbove, 0, WriteTransitionNewsflash},
    {"Dissolve", kClassNewAbove, 1, WriteTransitionDissolve},
    {"StripsLeftDown", kClassNewAbove, 1, WriteTransitionStripsLeftDown},
    {"StripsLeftUp", kClassNewAbove, 1, WriteTransitionStripsLeftUp},
    {"StripsRightDown", kClassNewAbove, 1, WriteTransitionStripsRightDown},
    {"StripsRightUp", kClassNewAbove, 1, WriteTransitionStripsRightUp},
    {"RandomBarsHorizontal", kClassNewAbove, 1, WriteTransitionRandomBarsHorizontal},
    {"RandomBarsVertical", kClassNewAbove, 1, WriteTransitionRandomBarsVertical},
};

}  // namespace

// The span views a constant array with static lifetime, so it and pointers to its rows stay valid
// for the whole run.
std::span<const TransitionEntry> TransitionTable() { return kTransitions; }

// Scans linearly, so with duplicate names the earlier row wins. The result points into the table
// passed in and is valid only as long as that table. Each row needs a non-null, zero-terminated
// name, because the comparison reads it as a C string.
const TransitionEntry* FindTransition(std::span<const TransitionEntry> table,
                                      std::string_view name) {
  // A view compares its full length, so a name from a fixed-size buffer with trailing zero bytes
  // would match no row unless it were cut here first.
  name = swf::UpToZero(name);
  for (const TransitionEntry& entry : table) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

// Scales the frame rate by 10/12, 1 or 14/12. At 25 frames per second the codes 1, 2 and 3 give 20
// (from 20.83), 25 and 29 (from 29.17). Very low rates can give 0 or 1, which the dispatcher
// treats as nothing to draw.
uint16_t GetTransitionFrames(uint16_t speedCode, double frameRate) {
  double frames;
  switch (speedCode) {
    case 1:
      frames = frameRate * 10.0 / 12.0;
      break;
    case 2:
      frames = frameRate;
      break;
    case 3:
      frames = frameRate * 14.0 / 12.0;
      break;
    default:
      return 0;
  }
  // The fraction is dropped, not rounded, and the cast keeps the low 16 bits, so a count of 65536
  // would become 0.
  return static_cast<uint16_t>(swf::TruncateToInt64(frames));
}

// An unknown name gets the same class as an ordinary one, so the result cannot tell whether the
// name exists; FindTransition can.
int32_t ClassifyTransition(std::string_view name) {
  const TransitionEntry* entry = FindTransition(kTransitions, name);
  return entry != nullptr ? entry->transitionClass : kClassNewAbove;
}

int32_t IsMaskTransition(std::string_view name) {
  const TransitionEntry* entry = FindTransition(kTransitions, name);
  return entry != nullptr ? entry->mask : 0;
}

// Goes through the class, so an unknown name answers 0 here although the dispatcher draws nothing
// for it either.
int32_t IsNoTransition(std::string_view name) {
  return ClassifyTransition(name) == kClassNoFrames ? 1 : 0;
}

// Being handled depends only on the name having a row, not on anything being drawn: "Cut" has no
// generator and still reports 1. The class and mask queries above look at the built-in table, so a
// name found only in another table gets their defaults.
int32_t DispatchTransition(std::span<const TransitionEntry> table, swf::MovieFilePair& pair,
                           const TransitionRequest& request) {
  const uint16_t frames = GetTransitionFrames(request.speedCode, request.frameRate);
  const TransitionEntry* entry = FindTransition(table, request.name);
  // Every name of the table is handled; fewer than two frames (no speed yet) draw nothing, as
  // the generators step by frames - 1.
  const int32_t handled = entry != nullptr ? 1 : 0;
  // Both tests guard the call: rows without frames hold a null generator, and a single frame would
  // make the generators' divisor, frames - 1, zero.
  if (entry != nullptr && entry->generator != nullptr && frames >= 2) {
    // The spans are copied as views, so the slide records still belong to the caller and must
    // outlive the generator call.
    TransitionArgs args;
    args.newObjects = request.newObjects;
    args.oldObjects = request.oldObjects;
    args.newLast = request.newLast;
    args.oldLast = request.oldLast;
    args.newDepth = request.newDepth;
    args.oldDepth = request.oldDepth;
    args.newDepth2 = request.newDepth2;
    args.oldDepth2 = request.oldDepth2;
    args.maskId = request.maskId;
    args.maskDepth = request.maskDepth;
    args.clipDepth = request.clipDepth;
    args.maskId2 = request.maskId2;
    args.maskDepth2 = request.maskDepth2;
    args.clipDepth2 = request.clipDepth2;
    args.slideWidth = request.slideWidth;
    args.slideHeight = request.slideHeight;
    args.frames = frames;
    // The generator's result is dropped, so one that returns 1 still leaves the transition handled
    // and the dispatcher returning 0.
    entry->generator(pair, args);
  }
  // The flag is optional, and it is written on every path, so an unknown name overwrites an older
  // value with 0.
  if (request.handled != nullptr) *request.handled = handled;
  return 0;
}

int32_t TransitionDispatch(swf::MovieFilePair& pair, const TransitionRequest& request) {
  return DispatchTransition(kTransitions, pair, request);
}

// Converts the index of the last record into a count that cannot run past the list. A last of 4
// gives 5 records; over a list of 3 it is logged and gives 3.
size_t SlideListCount(std::span<const driver::SlideObject> list, int16_t last) {
  // Has to come before the cast: -2 turned into an unsigned size would be huge and get cut to the
  // whole list instead of to none.
  if (last < 0) return 0;
  const size_t wanted = static_cast<size_t>(last) + 1;
  if (wanted > list.size()) {
    driver::LogError("transition slide list ends at record " + std::to_string(last) +
                     " but holds " + std::to_string(list.size()) + "; cut");
    return list.size();
  }
  return wanted;
}

}  // namespace transitions
