// Slide transitions: the name table (one row per transition name: its depth class, whether it
// draws with reserved mask ids, and its frame generator), the frame count of a speed code, and
// the dispatcher that runs a name's generator straight into the movie being built.
//
// A generator plugs in by filling the function of its row in dispatcher.cpp; the three names
// without frames have none. A name no row holds is unknown: nothing is written and the caller
// keeps the transition's time with plain frames.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/core/objecttable.h"
#include "engine/swf/output.h"

namespace transitions {

// Depth classes (the layout the driver prepares before the call).
inline constexpr int32_t kClassNewAbove = 0;  // old slide 3, new 5, mask 4 clipping 5
inline constexpr int32_t kClassOldAbove = 1;  // old slide 6, new 4, mask 5 clipping 6
inline constexpr int32_t kClassComb = 2;      // each slide twice (3/6, 4/7), masks 2 and 5
inline constexpr int32_t kClassNoFrames = 3;  // "None", "Random", "Cut"

// What every generator receives. Slide lists: the records 0..last (a negative last is an empty
// list); records with a nonzero piece count take consecutive depths from the list's depth. The
// second depths and mask set are read by the comb generators only.
struct TransitionArgs {
  std::span<const driver::SlideObject> newObjects;
  std::span<const driver::SlideObject> oldObjects;
  int16_t newLast = -1;
  int16_t oldLast = -1;
  int32_t newDepth = 0;
  int32_t oldDepth = 0;
  int32_t newDepth2 = 0;
  int32_t oldDepth2 = 0;
  int32_t maskId = 0;  // masks take maskId .. maskId + frames - 1
  int32_t maskDepth = 0;
  int32_t clipDepth = 0;  // the mask clips maskDepth + 1 .. clipDepth
  int32_t maskId2 = 0;
  int32_t maskDepth2 = 0;
  int32_t clipDepth2 = 0;
  int32_t slideWidth = 0;
  int32_t slideHeight = 0;
  uint16_t frames = 0;  // at least 2 whenever a generator runs
};

// Writes every frame of the transition, each closed by ShowFrame; returns 0 (a random-bar
// generator 1 when its bar table cannot be made). Write results inside are not examined.
using TransitionGenerator = int32_t (*)(swf::MovieFilePair& pair, const TransitionArgs& args);

struct TransitionEntry {
  const char* name;
  int32_t transitionClass;
  int32_t mask;                   // 1: one mask character per frame from the reserved ids
  TransitionGenerator generator;  // nullptr: nothing drawn ("None", "Random", "Cut")
};

// The argument block of TransitionDispatch, in the driver's order.
struct TransitionRequest {
  std::string_view name;
  std::span<const driver::SlideObject> newObjects;
  std::span<const driver::SlideObject> oldObjects;
  int16_t newLast = -1;
  int16_t oldLast = -1;
  int32_t newDepth = 0;
  int32_t oldDepth = 0;
  int32_t newDepth2 = 0;
  int32_t oldDepth2 = 0;
  int32_t maskId = 0;
  int32_t maskDepth = 0;
  int32_t clipDepth = 0;
  int32_t maskId2 = 0;
  int32_t maskDepth2 = 0;
  int32_t clipDepth2 = 0;
  uint16_t speedCode = 0;  // 1 "Fast", 2 "Medium", 3 "Slow"
  double frameRate = 0.0;
  int32_t slideWidth = 0;
  int32_t slideHeight = 0;
  int32_t* handled = nullptr;  // 1 when the transition was drawn (or needs no frames), else 0
};

// The built-in name table, in matching order.
std::span<const TransitionEntry> TransitionTable();
// The first row of the table whose name equals the text exactly (up to a zero byte); nullptr.
const TransitionEntry* FindTransition(std::span<const TransitionEntry> table,
                                      std::string_view name);

// Frames of a transition: trunc(rate x 10 / 12), trunc(rate), trunc(rate x 14 / 12) for the speed
// codes 1, 2, 3, kept as 16 bits; 0 for any other code.
uint16_t GetTransitionFrames(uint16_t speedCode, double frameRate);
// Class of a name: 1 the Uncover names, 2 the Comb names, 3 "None", "Random", "Cut", else 0
// (unknown names too).
int32_t ClassifyTransition(std::string_view name);
// 1 when the name draws a mask per frame from reserved character ids, else 0.
int32_t IsMaskTransition(std::string_view name);
// 1 for "None", "Cut" and "Random", else 0.
int32_t IsNoTransition(std::string_view name);

// Sets *handled (when given) and returns 0. Every name of the table is handled: its generator
// runs with the request's frame count when there are at least 2 frames (none before the first
// speed), else nothing is written. An unknown name writes nothing and is not handled.
int32_t TransitionDispatch(swf::MovieFilePair& pair, const TransitionRequest& request);
// The same over another table (the built-in one for TransitionDispatch).
int32_t DispatchTransition(std::span<const TransitionEntry> table, swf::MovieFilePair& pair,
                           const TransitionRequest& request);

// How many records of a slide list a generator walks: last + 1, 0 for a negative last, at most
// the records the list holds (a larger last is logged).
size_t SlideListCount(std::span<const driver::SlideObject> list, int16_t last);

}  // namespace transitions
