// Text restyles: BoldReveal, BrushOnUnderline, ChangeFont and ChangeFontStyle swap a text for a
// bold, underlined, refaced or restyled copy of itself, unit by unit. BrushOnUnderline keeps its
// copy; the others give the text back its own look, or keep the copy when the duration is 0.
#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/restyle.h"

namespace effects {

namespace {

int32_t Restyle(const EffectGeneratorArgs& a, RestyleChange change, bool keepCopy) {
  RestyleEffectPlan plan;
  plan.change = change;
  plan.keepCopy = keepCopy;
  // BrushOnUnderline spaces its units by a share of the duration, the others by seconds.
  plan.unitSpacing = keepCopy ? UnitStep(a) : a.unitDelay * 12.0;
  plan.wholeOnlyForWholeUnits = true;
  return WriteRestyleEffect(a, plan);
}

}  // namespace

int32_t WriteEffectBoldReveal(const EffectGeneratorArgs& a) {
  return Restyle(a, RestyleChange::Bold, false);
}

int32_t WriteEffectBrushOnUnderline(const EffectGeneratorArgs& a) {
  return Restyle(a, RestyleChange::Underline, true);
}

int32_t WriteEffectChangeFont(const EffectGeneratorArgs& a) {
  return Restyle(a, RestyleChange::Font, false);
}

int32_t WriteEffectChangeFontStyle(const EffectGeneratorArgs& a) {
  return Restyle(a, RestyleChange::Style, false);
}

}  // namespace effects
