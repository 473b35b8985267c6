// The slide's own keys (colours, click and timing, transition, slide sound) and its background
// picture: converted, reused when an earlier slide had the same one, written into the current
// movie, mirrored into the HTML5 package and made a click button when the slide advances on a
// click.
#pragma once

#include <span>

namespace driver {

struct KeyHandler;
struct SlideSettings;

std::span<const KeyHandler> SlideKeyHandlers();

// The slide-start values of the slide keys; the speed code keeps its value.
void ResetSlideSettings(SlideSettings& settings);

}  // namespace driver
