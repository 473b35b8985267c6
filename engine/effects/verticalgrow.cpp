// VerticalGrow: the object grows to twice its height about its middle line, holds and shrinks
// back, while its colour goes over to the effect's colour (from the web-page export) and back.
#include <array>
#include <cmath>

#include "engine/core/utils.h"
#include "engine/effects/exportcolors.h"
#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/unitbox.h"
#include "engine/swf/displaylist.h"

namespace effects {

int32_t WriteEffectVerticalGrow(const EffectGeneratorArgs& a) {
  uint16_t occurrence = 1;
  if (a.presetCounters != nullptr) occurrence = ++(*a.presetCounters)[7];
  int32_t target = 0, unused = 0;
  ReadEffectTargetColor(a.workFolder, a.exportFilesFolder, a.slideNumber, "ppt_33", "emphasis",
                        occurrence, &target, &unused);
  std::array<uint8_t, 3> fill{}, to{};
  driver::SplitColorRef(static_cast<uint32_t>(a.startColor), fill[0], fill[1], fill[2]);
  driver::SplitColorRef(static_cast<uint32_t>(target), to[0], to[1], to[2]);
  const BuildMode mode = ChooseBuildMode(a.glyphCount, a.textUnit);
  TransformPlan plan;
  plan.glyphStartX = a.x;
  plan.glyphStartY = a.y;
  plan.endX = a.x;
  plan.endY = a.y;
  plan.step = [&](swf::MovieFilePair& pair, const StepUnit& u) {
    const double k = u.k, p1 = u.Last() * 0.3, p2 = u.Last() * 0.7;
    double sy = 1.0;
    std::array<int32_t, 3> colour{fill[0], fill[1], fill[2]};
    if (!u.IsLast()) {  // the last step (and a single frame): at rest in the fill colour
      for (size_t c = 0; c < 3; ++c) {
        const int32_t cf = fill[c], ct = to[c];
        if (k <= p1) {
          colour[c] = Trunc(cf + ((ct - cf) * static_cast<int32_t>(u.k)) / p1);
        } else if (k <= p2) {
          colour[c] = ct;
        } else {
          colour[c] = Trunc(ct + (cf - ct) * (k - p2) / p1);
        }
      }
      sy = k <= p1 ? 1 + k / p1 : k <= p2 ? 2.0 : 2 - (k - p2) / p1;
    }
    const double cy = u.whole ? a.height / 2.0 : u.centre.y;
    swf::WritePlaceObject2MoveScale(pair, u.depth, 1.0, sy, a.x,
                                    static_cast<int16_t>(Trunc(a.y + (1 - sy) * cy)));
    const auto flat = [&](int32_t r, int32_t g, int32_t b) {
      swf::WritePlaceObject2Cxform(pair, u.depth, 0, r, 0, g, 0, b, 256, 0);
    };
    if (u.whole && a.glyphCount > 0) {
      flat(colour[0], colour[1], colour[2]);
    } else if ((u.whole && a.shapeKind != 2) || mode == BuildMode::ByWord) {
      flat(fill[0], fill[1], fill[2]);
    }
  };
  return WriteTransformEffect(a, plan);
}

}  // namespace effects
