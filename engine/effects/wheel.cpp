// Wheel: the object shows through the sectors that 1, 2, 3, 4 or 8 clockwise spokes have swept
// (entrance), or through those they have not yet swept (exit).
#include <vector>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/maskframes.h"
#include "engine/transitions/clipmask.h"
#include "engine/transitions/sweep.h"

namespace effects {
namespace {

using SweepMember = void (*)(std::vector<transitions::ClipPoint>&, int32_t, int32_t, int32_t,
                             int32_t, int32_t, int32_t, uint16_t*, uint16_t*);

// Matches the spoke word exactly, including case, and returns null for any other word.
SweepMember MemberFor(const std::string& subType, bool entrance) {
  struct Row {
    const char* word;
    // The entrance member builds the swept sectors, the exit member those still unswept.
    SweepMember in, out;
  };
  static constexpr Row kRows[] = {
      {"Spokes1", transitions::GetWheelSweepPolygon, transitions::GetWheelUnsweptPolygon},
      {"Spokes2", transitions::GetWheelSweepPolygons2, transitions::GetWheelUnsweptPolygons2},
      {"Spokes3", transitions::GetWheelSweepPolygons3, transitions::GetWheelUnsweptPolygons3},
      {"Spokes4", transitions::GetWheelSweepPolygons4, transitions::GetWheelUnsweptPolygons4},
      {"Spokes8", transitions::GetWheelSweepPolygons8, transitions::GetWheelUnsweptPolygons8},
  };
  for (const Row& row : kRows) {
    if (subType == row.word) return entrance ? row.in : row.out;
  }
  return nullptr;
}

}  // namespace

int32_t WriteEffectWheel(const EffectGeneratorArgs& a) {
  // A null member must not be called, so the mask function below is handed on only when a row
  // matched; otherwise an empty MaskWriter goes to WriteMaskedReveal.
  const SweepMember member = MemberFor(a.subType, IsEntrance(a.buildType));
  // One buffer serves all steps of this effect. The mask function holds it by reference, so it has
  // to live until WriteMaskedReveal returns.
  std::vector<transitions::ClipPoint> points;
  const MaskWriter shape = [&](swf::MovieFilePair& pair, const UnitBox& b, int32_t k, int32_t last,
                               int32_t id) {
    uint16_t pointCount = 0, polygons = 0;
    // The member receives the number of frames, last + 1, and reports how many points it made and
    // how many polygons they form.
    member(points, k, last + 1, b.left, b.top, static_cast<uint16_t>(b.width),
           static_cast<uint16_t>(b.height), &pointCount, &polygons);
    // Only the first pointCount entries belong to this step, whatever the vector's size, so the
    // span is cut to that count. The polygon count tells the writer that these points may form
    // several separate outlines, as with more than one spoke.
    transitions::WriteClipPolygons(pair, std::span(points.data(), pointCount), polygons,
                                   a.slideWidth, a.slideHeight, id);
  };
  // No spokes: the object shows unmasked.
  return WriteMaskedReveal(a, MaskSequence::MoveThenMask, member != nullptr ? shape : MaskWriter{});
}

}  // namespace effects
