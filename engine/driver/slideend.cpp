#include "engine/driver/slideend.h"

#include "engine/driver/entry.h"

namespace driver {

std::span<const KeyHandler> SlideEndKeyHandlers() { return {}; }
void EndSlide(Conversion&) {}
int32_t RemoveUsedDepths(DepthInUse&, swf::MovieFilePair&) { return 0; }

}  // namespace driver
