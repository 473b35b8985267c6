// The sound track of a movie (or of an MP3/WMA sound) as a 16-bit PCM WAV file of this engine's
// layout (46-byte header), at the source's rate and channels (more than two mixed down to two).
#pragma once

#include <cstdint>
#include <string>

namespace media {

// The number of PCM data bytes written, 0 when the movie has no sound, it cannot be decoded or
// the WAV cannot be written (then no WAV is left behind). ".gif" gives 0 at once.
uint32_t ExtractMovieAudio(const std::string& moviePath, const std::string& wavPath,
                           const std::string& workFolder);

}  // namespace media
