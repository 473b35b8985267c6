#include "engine/driver/slidestart.h"

#include "engine/driver/entry.h"

namespace driver {

std::span<const KeyHandler> SlideStartKeyHandlers() { return {}; }
void StartSlide(Conversion&, const std::string&) {}
void SetUpMainMovie(Conversion&) {}
std::string SlideMoviePath(const std::string&, uint32_t, uint32_t) { return {}; }

}  // namespace driver
