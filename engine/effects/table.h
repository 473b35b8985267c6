// The effect name table: one row per effect name, compared exactly and case-sensitively, in the
// table's order. A generator plugs in by filling the function of its row (table.cpp); a row
// without one acts as a name that matches nothing (motion path or hold), logged once per name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/effects/args.h"

namespace effects {

// Passes a name is compared in.
inline constexpr uint8_t kWholePass = 1;  // the object as a whole
inline constexpr uint8_t kTextPass = 2;   // its text part
inline constexpr uint8_t kBothPasses = kWholePass | kTextPass;

// The visibility update right after the generator.
enum class EffectVisibility : uint8_t { None, EntranceExit, Emphasis, Transient };

// What the dispatcher stores back into the pass's record after the generator.
enum class EffectRecordUpdate : uint8_t {
  None,
  EndPosition,       // x, y = endX, endY
  EndFillFromOut,    // shape's endFillColor = endColorOut
  EndLineColor,      // shape's endLineColor = lineColor (whole-object pass)
  TextEndFill,       // text's endFillColor = its fillColor
  FinalCharacterId,  // text's finalCharacterId = the id handed back
  Size,              // scales from byX, byY about the centre
  Rotation,          // rotation + animationTo about the centre
};

struct EffectNameRow {
  const char* name;
  uint8_t passes;
  EffectForm form;
  EffectGenerator generator;  // nullptr: not available yet
  EffectVisibility visibility;
  EffectRecordUpdate update;
};

inline constexpr size_t kEffectNameCount = 83;

std::span<const EffectNameRow> EffectNameTable();
// The row of a name in a pass; nullptr when no row of that pass holds it.
const EffectNameRow* FindEffectRow(std::string_view name, uint8_t pass);
// The effect of the name brings its object in during the pass (an entrance, or "Credits" and
// "FlashOnce" entering): the object is hidden before it.
bool BringsObjectIn(std::string_view name, uint8_t pass, int32_t buildType);

}  // namespace effects
