// A movie's sound track as a WAV file, through the FFmpeg layer.
#pragma once

#include <cstdint>
#include <string>

namespace platform::media {

// RIFF WAVE header of 16-bit PCM: "fmt " of 18 bytes (extra size 0), then "data" of dataBytes.
std::string PcmWavHeader(int32_t rate, int32_t channels, uint32_t dataBytes);

// Decodes the first sound track of a file into a 16-bit PCM WAV at the track's own rate (at most
// two channels), written under a temporary name and renamed when whole. The WAV's size in bytes;
// 0 when the file has no decodable sound or no sample (nothing is left at wavPath then).
int64_t SoundTrackToWav(const std::string& ansiPath, const std::string& wavPath);

}  // namespace platform::media
