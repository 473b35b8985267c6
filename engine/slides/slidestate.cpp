/*
 * Guards the per-slide tables against slide numbers they have no entry for.
 */
#include "engine/slides/slidestate.h"

#include "engine/core/log.h"

namespace driver {

int32_t SlideTableIndex(SlideRun& run, uint32_t slide) {
  // Slide 1 gives 0 and 1000 gives 999; 0 and 1001 fall through to -1.
  if (slide >= 1 && slide <= kSlideTableSize) return static_cast<int32_t>(slide - 1);
  if (!run.tablesFullLogged) {
    run.tablesFullLogged = true;
    LogError("slide " + std::to_string(slide) + " is past the " +
             std::to_string(kSlideTableSize) + " slides a conversion records");
  }
  return -1;
}

}  // namespace driver
