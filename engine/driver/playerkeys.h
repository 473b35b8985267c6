// Player, page and video keys of the description file: the loading screen, the control bar, the
// status bar, the host pages, the video output and the slide list of the slide index. They only
// store values, read when the slides start and end and at the end of the conversion.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace driver {

struct Conversion;
struct KeyHandler;

// The player, page and video key handlers, and the slide list keys, in the order the main loop
// offers them a line (the header keys place them among their own).
std::span<const KeyHandler> PlayerKeyHandlers();
std::span<const KeyHandler> SlideListKeyHandlers();

}  // namespace driver
