// The slide's background (key BACKGROUND): the exported picture converted into a JPEG (and, for
// bitmaps, a raw pixel file), reused when an earlier slide had the same picture, written into the
// current movie, mirrored into the HTML5 package and made a click button when the slide advances
// on a click; or the movie's transparent background. Either fills record 0 of the object table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/slides/picturesahead.h"

namespace driver {

struct Conversion;

// The BACKGROUND handler. BACKGROUNDTRANSPARENT 0 takes the picture the value names, 1 the
// transparent background (the value is not used); any other value makes no background.
void WriteSlideBackground(Conversion& c, const std::string& value);

// A picture path from the description file as the engine reads it: a relative path is taken
// from the work folder. Empty stays empty.
std::string ResolveBackgroundPath(const Conversion& c, const std::string& value);

// The picture conversion a description line's background will ask for, as far as the header
// read so far tells (the workers convert it ahead; the flow checks it again when it gets there).
std::optional<PictureRequest> ForeseeBackground(const Conversion& c, std::string_view line);

}  // namespace driver
