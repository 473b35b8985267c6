#include "engine/driver/slidekeys.h"

#include "engine/driver/entry.h"

namespace driver {

std::span<const KeyHandler> SlideKeyHandlers() { return {}; }
void ResetSlideSettings(SlideSettings&) {}

}  // namespace driver
