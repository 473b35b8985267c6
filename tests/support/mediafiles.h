// Sound files for the media tests, made in-process: PCM WAVs by hand, other codecs and
// containers through the FFmpeg libraries' encoders and muxers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mediatest {

// A sine of `frequency` Hz and `amplitude`, `frames` frames at `rate`, equal in every channel.
std::vector<int16_t> Sine(uint32_t rate, uint32_t frames, double frequency, double amplitude,
                          int channels = 1);
// A PCM WAV of this engine's layout (46-byte header) with 8- or 16-bit samples.
void WritePcmWav(const std::string& path, const std::vector<int16_t>& interleaved, int channels,
                 uint32_t rate, int bits);
// Encodes a mono sine with the named encoder into the named container ("wav", "mp3", "asf",
// "avi"); true when written.
bool EncodeSine(const std::string& path, const char* encoder, const char* container, uint32_t rate,
                double seconds, double frequency, double amplitude);

}  // namespace mediatest
