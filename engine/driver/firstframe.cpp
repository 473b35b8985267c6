#include "engine/driver/firstframe.h"

#include "engine/driver/entry.h"

namespace driver {

void WriteSlideFirstFrame(Conversion&) {}

}  // namespace driver
