// Test-only decoder of the SWF ADPCM sound format (written from the public file format, sharing
// nothing with the engine's encoder): a DefineSound's data or one SoundStreamBlock.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace swftest {

struct AdpcmDecoded {
  std::vector<int16_t> samples;
  std::string error;  // empty on success
};

// Mono ADPCM: a 2-bit code size, then packets of 4096 samples (16-bit first sample, 6-bit index,
// codes). Decodes exactly `samples` samples; an error when the bits run out first or more than
// 7 padding bits remain.
AdpcmDecoded DecodeSwfAdpcm(std::span<const uint8_t> data, uint32_t samples);

// Signal-to-noise ratio in dB of `decoded` against `source` (equal lengths).
double SnrDb(std::span<const int16_t> source, std::span<const int16_t> decoded);

}  // namespace swftest
