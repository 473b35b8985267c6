#include "engine/transitions/dispatcher.h"

#include <string>

#include "engine/core/log.h"
#include "engine/swf/output.h"

namespace transitions {

namespace {

// Matched top to bottom. The generators come in with their writers; until a row names its
// function the name is drawn as plain frames by the caller.
constexpr TransitionEntry kTransitions[] = {
    {"None", kClassNoFrames, 0, nullptr},
    {"Random", kClassNoFrames, 0, nullptr},
    {"FadeSmoothly", kClassNewAbove, 0, nullptr /* WriteTransitionFadeSmoothly */},
    {"Fade", kClassNewAbove, 0, nullptr /* WriteTransitionFade */},
    {"PushDown", kClassNewAbove, 0, nullptr /* WriteTransitionPushDown */},
    {"PushLeft", kClassNewAbove, 0, nullptr /* WriteTransitionPushLeft */},
    {"PushRight", kClassNewAbove, 0, nullptr /* WriteTransitionPushRight */},
    {"PushUp", kClassNewAbove, 0, nullptr /* WriteTransitionPushUp */},
    {"UncoverDown", kClassOldAbove, 0, nullptr /* WriteTransitionUncoverDown */},
    {"UncoverLeft", kClassOldAbove, 0, nullptr /* WriteTransitionUncoverLeft */},
    {"UncoverRight", kClassOldAbove, 0, nullptr /* WriteTransitionUncoverRight */},
    {"UncoverUp", kClassOldAbove, 0, nullptr /* WriteTransitionUncoverUp */},
    {"UncoverLeftDown", kClassOldAbove, 0, nullptr /* WriteTransitionUncoverLeftDown */},
    {"UncoverLeftUp", kClassOldAbove, 0, nullptr /* WriteTransitionUncoverLeftUp */},
    {"UncoverRightDown", kClassOldAbove, 0, nullptr /* WriteTransitionUncoverRightDown */},
    {"UncoverRightUp", kClassOldAbove, 0, nullptr /* WriteTransitionUncoverRightUp */},
    {"WipeDown", kClassNewAbove, 1, nullptr /* WriteTransitionWipeDown */},
    {"WipeLeft", kClassNewAbove, 1, nullptr /* WriteTransitionWipeLeft */},
    {"WipeRight", kClassNewAbove, 1, nullptr /* WriteTransitionWipeRight */},
    {"WipeUp", kClassNewAbove, 1, nullptr /* WriteTransitionWipeUp */},
    {"CoverDown", kClassNewAbove, 0, nullptr /* WriteTransitionCoverDown */},
    {"CoverLeft", kClassNewAbove, 0, nullptr /* WriteTransitionCoverLeft */},
    {"CoverRight", kClassNewAbove, 0, nullptr /* WriteTransitionCoverRight */},
    {"CoverUp", kClassNewAbove, 0, nullptr /* WriteTransitionCoverUp */},
    {"CoverLeftDown", kClassNewAbove, 0, nullptr /* WriteTransitionCoverLeftDown */},
    {"CoverLeftUp", kClassNewAbove, 0, nullptr /* WriteTransitionCoverLeftUp */},
    {"CoverRightDown", kClassNewAbove, 0, nullptr /* WriteTransitionCoverRightDown */},
    {"CoverRightUp", kClassNewAbove, 0, nullptr /* WriteTransitionCoverRightUp */},
    {"SplitHorizontalIn", kClassNewAbove, 1, nullptr /* WriteTransitionSplitHorizontalIn */},
    {"SplitHorizontalOut", kClassNewAbove, 1, nullptr /* WriteTransitionSplitHorizontalOut */},
    {"SplitVerticalIn", kClassNewAbove, 1, nullptr /* WriteTransitionSplitVerticalIn */},
    {"SplitVerticalOut", kClassNewAbove, 1, nullptr /* WriteTransitionSplitVerticalOut */},
    {"BoxIn", kClassNewAbove, 1, nullptr /* WriteTransitionBoxIn */},
    {"BoxOut", kClassNewAbove, 1, nullptr /* WriteTransitionBoxOut */},
    {"BlindsHorizontal", kClassNewAbove, 1, nullptr /* WriteTransitionBlindsHorizontal */},
    {"BlindsVertical", kClassNewAbove, 1, nullptr /* WriteTransitionBlindsVertical */},
    {"CheckerboardAcross", kClassNewAbove, 1, nullptr /* WriteTransitionCheckerboardAcross */},
    {"CheckerboardDown", kClassNewAbove, 1, nullptr /* WriteTransitionCheckerboardDown */},
    {"CombHorizontal", kClassComb, 1, nullptr /* WriteTransitionCombHorizontal */},
    {"CombVertical", kClassComb, 1, nullptr /* WriteTransitionCombVertical */},
    {"Cut", kClassNoFrames, 0, nullptr},
    {"CutThroughBlack", kClassNewAbove, 0, nullptr /* WriteTransitionCutThroughBlack */},
    {"Wheel1Spoke", kClassNewAbove, 1, nullptr /* WriteTransitionWheel1Spoke */},
    {"Wheel2Spoke", kClassNewAbove, 1, nullptr /* WriteTransitionWheel2Spoke */},
    {"Wheel3Spoke", kClassNewAbove, 1, nullptr /* WriteTransitionWheel3Spoke */},
    {"Wheel4Spoke", kClassNewAbove, 1, nullptr /* WriteTransitionWheel4Spoke */},
    {"Wheel8Spoke", kClassNewAbove, 1, nullptr /* WriteTransitionWheel8Spoke */},
    {"CircleOut", kClassNewAbove, 1, nullptr /* WriteTransitionCircleOut */},
    {"DiamondOut", kClassNewAbove, 1, nullptr /* WriteTransitionDiamondOut */},
    {"PlusOut", kClassNewAbove, 1, nullptr /* WriteTransitionPlusOut */},
    {"Wedge", kClassNewAbove, 1, nullptr /* WriteTransitionWedge */},
    {"Newsflash", kClassNewAbove, 0, nullptr /* WriteTransitionNewsflash */},
    {"Dissolve", kClassNewAbove, 1, nullptr /* WriteTransitionDissolve */},
    {"StripsLeftDown", kClassNewAbove, 1, nullptr /* WriteTransitionStripsLeftDown */},
    {"StripsLeftUp", kClassNewAbove, 1, nullptr /* WriteTransitionStripsLeftUp */},
    {"StripsRightDown", kClassNewAbove, 1, nullptr /* WriteTransitionStripsRightDown */},
    {"StripsRightUp", kClassNewAbove, 1, nullptr /* WriteTransitionStripsRightUp */},
    {"RandomBarsHorizontal", kClassNewAbove, 1, nullptr /* WriteTransitionRandomBarsHorizontal */},
    {"RandomBarsVertical", kClassNewAbove, 1, nullptr /* WriteTransitionRandomBarsVertical */},
};

}  // namespace

std::span<const TransitionEntry> TransitionTable() { return kTransitions; }

const TransitionEntry* FindTransition(std::span<const TransitionEntry> table,
                                      std::string_view name) {
  name = swf::UpToZero(name);
  for (const TransitionEntry& entry : table) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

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
  return static_cast<uint16_t>(swf::TruncateToInt64(frames));
}

int32_t ClassifyTransition(std::string_view name) {
  const TransitionEntry* entry = FindTransition(kTransitions, name);
  return entry != nullptr ? entry->transitionClass : kClassNewAbove;
}

int32_t IsMaskTransition(std::string_view name) {
  const TransitionEntry* entry = FindTransition(kTransitions, name);
  return entry != nullptr ? entry->mask : 0;
}

int32_t IsNoTransition(std::string_view name) {
  return ClassifyTransition(name) == kClassNoFrames ? 1 : 0;
}

int32_t DispatchTransition(std::span<const TransitionEntry> table, swf::MovieFilePair& pair,
                           const TransitionRequest& request) {
  const uint16_t frames = GetTransitionFrames(request.speedCode, request.frameRate);
  const TransitionEntry* entry = FindTransition(table, request.name);
  int32_t handled = 0;
  if (entry != nullptr && entry->transitionClass == kClassNoFrames) {
    handled = 1;
  } else if (entry != nullptr && entry->generator != nullptr && frames >= 2) {
    // Generators step by frames - 1; one frame or none is kept by the caller's plain frames.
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
    entry->generator(pair, args);
    handled = 1;
  }
  if (request.handled != nullptr) *request.handled = handled;
  return 0;
}

int32_t TransitionDispatch(swf::MovieFilePair& pair, const TransitionRequest& request) {
  return DispatchTransition(kTransitions, pair, request);
}

size_t SlideListCount(std::span<const driver::SlideObject> list, int16_t last) {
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
