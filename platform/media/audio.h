// Sound out of any file the FFmpeg libraries read (WAV of any codec, MP3, WMA, the sound track of
// a movie), as interleaved signed 16-bit PCM, optionally resampled and remixed.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::media {

struct PcmAudio {
  int32_t rate = 0;
  int32_t channels = 0;
  std::vector<int16_t> samples;  // interleaved, frames * channels values
};

// Longest decoded sound accepted (bytes of PCM): a WAV data chunk holds at most 4 GiB, and a
// conversion never needs more than this.
inline constexpr size_t kMaxPcmBytes = size_t{1} << 30;

// Decodes the first audio stream of the file. rate and channels 0 keep the source's (channels
// beyond 2 are mixed down to 2); otherwise the sound is converted to them. False when the file
// cannot be opened, has no audio stream, fails to decode or is longer than kMaxPcmBytes; a
// stream that decodes to nothing gives true with no samples.
bool DecodeAudioFile(std::string_view ansiPath, int32_t rate, int32_t channels, PcmAudio& out);

}  // namespace platform::media
