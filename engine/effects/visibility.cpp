/*
 * Records in the slide's object table whether an object shows at start and end; each public
 * function picks the pair of values for its kind of effect and Apply stores it.
 */
#include "engine/effects/visibility.h"

namespace effects {
namespace {

void Apply(std::span<driver::SlideObject> table, uint16_t index, uint32_t start, uint32_t end) {
  if (index >= table.size()) return;
  driver::SlideObject& r = table[index];
  // Calls must follow effect order: an exit followed by an entrance leaves both start and end at
  // 1.
  if (r.noEffectYet == 1) r.visibleAtStart = start;
  r.visibleAtEnd = end;
  r.noEffectYet = 0;
}

bool Entrance(int32_t buildType) { return static_cast<uint16_t>(buildType) == 8; }

}  // namespace

void ApplyEntranceExitState(std::span<driver::SlideObject> table, uint16_t index,
                            int32_t buildType) {
  if (Entrance(buildType)) {
    Apply(table, index, 0, 1);
  } else {
    Apply(table, index, 1, 0);
  }
}

void ApplyEmphasisState(std::span<driver::SlideObject> table, uint16_t index) {
  Apply(table, index, 1, 1);
}

void ApplyTransientState(std::span<driver::SlideObject> table, uint16_t index, int32_t buildType) {
  Apply(table, index, Entrance(buildType) ? 0 : 1, 0);
}

}  // namespace effects
