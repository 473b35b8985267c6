// Sounds of the slide flow: where a DefineSound goes (the current movie in AVM1, the movie's
// first-frame stream in ActionScript 3), the sound-file lookup shared by link, button and slide
// sounds, and the slide sound that starts with the slide.
#pragma once

#include <cstdint>
#include <string>

#include "engine/media/soundfiles.h"
#include "engine/slides/conversion.h"

namespace driver {

// The pair a DefineSound of the current movie is written to.
swf::MovieFilePair& SoundDefinitionPair(Conversion& c);
media::SoundFileContext SoundContext(const Conversion& c);
// A sound file a button plays (converted-sound table), defined where the button's sound class can
// be bound to it.
media::SoundDefinition DefineButtonSound(Conversion& c, const std::string& file,
                                         const media::SoundFileContext& context);
// A link or button sound by its name in the description file: located in the web-page export
// and defined once per conversion (progress text "SOUND CONVERT" in dialog mode); 0 when it is
// not found or cannot be decoded.
media::SoundDefinition DefineNamedSound(Conversion& c, const std::string& soundName);
// A divided AVM1 show: the sound of that name defined once per conversion in the main movie and
// exported; its export name, "" when there is none (another form, not found, not decoded).
std::string DefineMainMovieClickSound(Conversion& c, const std::string& soundName);
// SLIDEEND: the slide's SLIDESOUND (or the page's background sound) defined once and started in
// the current movie: SyncNoMultiple (looped with SLIDESOUNDLOOP) on its first use, plain later.
void WriteSlideSound(Conversion& c);

}  // namespace driver
