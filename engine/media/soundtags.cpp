/*
 * Turns 16-bit mono samples into 4-bit ADPCM, written as a DefineSound tag or as a work file of
 * blocks, and writes the tags that start a sound. Both encoders use the same two steps, a packet
 * header and then one code per sample, and pass an AdpcmEncoder and a bit writer state through
 * them in sample order. WriteDefineSoundAdpcm takes its samples from the shared sound buffers,
 * which must be filled beforehand, while EncodeWavToAdpcmStream reads a WAV itself.
 */
#include "engine/media/soundtags.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/media/wav.h"
#include "platform/fs.h"
#include "platform/media/audio.h"

namespace media {
namespace {

constexpr uint16_t kTagDefineSound = 14;
constexpr uint16_t kTagStartSound = 15;

constexpr int32_t kSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the code without its sign bit: codes 0 to 3 make the next step smaller, 4 to 7 make
// it larger.
constexpr int32_t kIndexAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

int32_t StartSound(swf::MovieFilePair& pair, uint16_t soundId, uint8_t flags, bool loop) {
  if (swf::DisplayListOn()) {
    if (int32_t rc =
            swf::WriteDisplayLine(pair, swf::Format("<act>startsound,%u,%d,%d</act>", soundId,
                                                    flags != 0 ? 1 : 0, loop ? 1 : 0));
        rc != 0) {
      return rc;
    }
  }
  swf::Bytes body;
  swf::WriteU16(body, soundId);
  swf::WriteU8(body, flags);
  // Flag 0x04 announces the loop count field, so these two bytes may follow only when the flags
  // contain it, as 0x14 does.
  if (loop) swf::WriteU16(body, 65535);
  return swf::WriteTag(pair, kTagStartSound, body);
}

}  // namespace

uint32_t SilenceSamples(uint32_t rate) {
  switch (rate) {
    case 11025:
      return 5500;
    case 22050:
      return 11000;
    case 44100:
      return 22000;
    default:
      return 0;
  }
}

// In SWF the top four bits are the format (1, ADPCM), then come two for the rate, one for 16-bit
// samples and one for stereo. So 22 is 0001 01 1 0, and 26 and 30 differ from it only in the rate.
uint8_t DefineSoundFormatByte(uint32_t rate) {
  switch (rate) {
    case 11025:
      return 22;
    case 22050:
      return 26;
    case 44100:
      return 30;
    default:
      return 0;
  }
}

uint32_t AdpcmDataBytes(uint32_t samples) {
  const uint64_t full = samples / kAdpcmPacketSamples;
  const uint64_t rest = samples % kAdpcmPacketSamples;
  // A full packet is 22 header bits, which hold its first sample, plus 4095 codes of 4 bits:
  // 16402. So 4097 samples take 2 + 16402 + 22 = 16426 bits, or 2054 bytes.
  uint64_t bits = 2 + 16402 * full;
  if (rest != 0) bits += 22 + 4 * (rest - 1);
  return static_cast<uint32_t>((bits + 7) / 8);
}

uint32_t AdpcmBlockBytes(uint32_t samples) {
  // One packet of s samples has 4s + 20 bits, a second header adds 18, and 7 rounds up: 5000
  // samples give 20045 / 8 = 2505 bytes. Holds for 1 to 8192 samples.
  return samples <= kAdpcmPacketSamples ? (4 * samples + 27) / 8 : (4 * samples + 45) / 8;
}

void WriteAdpcmPacketHeader(swf::Bytes& out, swf::BitWriterState& bits, AdpcmEncoder& e,
                            int16_t sample, int16_t next) {
  swf::WriteBits(out, 16, static_cast<uint16_t>(sample), &bits);
  e.predicted = sample;
  const int32_t diff = std::abs(int32_t{next} - int32_t{sample});
  int32_t index = 88;
  for (int32_t k = 0; k < 88; ++k) {
    if (kSteps[k] >= diff) {
      index = k;
      break;
    }
  }
  // The header has six bits for the index, so 63 is the most it can carry. A difference of 100
  // picks index 28, the step 107.
  e.index = std::min(index, 63);
  swf::WriteBits(out, 6, static_cast<uint32_t>(e.index), &bits);
}

// Example: at index 8 (step 16) with 0 predicted, sample 20 sets bits 4 and 1, so the code is 5
// and the rebuilt difference 2 + 16 + 4 = 22. predicted becomes 22 and not 20, because it must
// follow what a decoder computes, or the error would build up. The index goes to 12.
void WriteAdpcmCode(swf::Bytes& out, swf::BitWriterState& bits, AdpcmEncoder& e, int16_t sample) {
  int32_t step = kSteps[e.index];
  int32_t diff = int32_t{sample} - e.predicted;
  const int32_t sign = diff < 0 ? 8 : 0;
  if (sign) diff = -diff;
  int32_t code = 0;
  int32_t vpdiff = step >> 3;
  if (diff >= step) {
    code |= 4;
    diff -= step;
    vpdiff += step;
  }
  step >>= 1;
  if (diff >= step) {
    code |= 2;
    diff -= step;
    vpdiff += step;
  }
  step >>= 1;
  if (diff >= step) {
    code |= 1;
    vpdiff += step;
  }
  e.predicted += sign ? -vpdiff : vpdiff;
  e.predicted = std::clamp(e.predicted, -32768, 32767);
  e.index = std::clamp(e.index + kIndexAdjust[code], 0, 88);
  swf::WriteBits(out, 4, static_cast<uint32_t>(sign | code), &bits);
}

swf::Bytes EncodeAdpcm(const std::vector<int16_t>& s) {
  swf::Bytes out;
  out.reserve(AdpcmDataBytes(static_cast<uint32_t>(s.size())));
  swf::BitWriterState bits;
  AdpcmEncoder e;
  // SWF stores the code size less two, so 2 means 4-bit codes.
  swf::WriteBits(out, 2, 2, &bits);
  for (size_t i = 0; i < s.size(); ++i) {
    if (i % kAdpcmPacketSamples == 0) {
      WriteAdpcmPacketHeader(out, bits, e, s[i], i + 1 < s.size() ? s[i + 1] : s[i]);
    } else {
      WriteAdpcmCode(out, bits, e, s[i]);
    }
  }
  swf::FlushBits(out, &bits);
  return out;
}

int32_t WriteDefineSoundAdpcm(swf::MovieFilePair& pair, uint16_t sampleRate, uint16_t soundId) {
  const SoundBuffers& b = Sounds();
  WaveFormat f;
  if (DefineSoundFormatByte(sampleRate) == 0 || !ParseWaveFormat(b.CurrentFormat(), f) ||
      f.tag != 1 || f.channels != 1 || f.bits != 16) {
    driver::LogError("sound not defined: not 16-bit mono PCM at 11025, 22050 or 44100 Hz");
    return 1;
  }
  const std::vector<uint8_t>& data = b.CurrentData();
  const uint32_t silence = SilenceSamples(sampleRate);
  // The zeros in front are the silence; halving the byte count drops an odd last byte.
  std::vector<int16_t> samples(silence + data.size() / 2, 0);
  for (size_t i = 0; i < data.size() / 2; ++i) {
    samples[silence + i] = static_cast<int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  swf::Bytes body;
  swf::WriteU16(body, soundId);
  swf::WriteU8(body, DefineSoundFormatByte(sampleRate));
  swf::WriteU32(body, static_cast<uint32_t>(samples.size()));
  const swf::Bytes stream = EncodeAdpcm(samples);
  body.insert(body.end(), stream.begin(), stream.end());
  if (swf::WriteTag(pair, kTagDefineSound, body) != 0) return 1;
  return static_cast<int32_t>(samples.size());
}

uint32_t EncodeWavToAdpcmStream(const std::string& wavPath, const std::string& outPath,
                                uint16_t blockSamples, const std::string& workFolder) {
  std::string file;
  if (blockSamples == 0 || !platform::fs::IsRegularFile(wavPath) ||
      !platform::fs::ReadFile(wavPath, file, platform::media::kMaxPcmBytes)) {
    return 0;
  }
  const auto* h = reinterpret_cast<const uint8_t*>(file.data());
  WaveFormat f;
  uint32_t dataBytes = 0;
  if (!CheckWavHeader(h, file.size(), f, dataBytes) || f.channels != 1 || f.bits != 16) return 0;
  swf::MovieFilePair out = swf::CreateTempMovieFilePair(outPath, workFolder);
  if (!out.MovieOpen()) return 0;
  const uint32_t n = static_cast<uint32_t>((file.size() - kWavHeaderSize) / 2);
  const uint8_t* d = h + kWavHeaderSize;
  auto at = [&](uint32_t i) { return static_cast<int16_t>(d[2 * i] | (d[2 * i + 1] << 8)); };
  swf::Bytes bytes;
  swf::BitWriterState bits;
  AdpcmEncoder e;
  uint32_t start = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const int16_t next = i + 1 < n ? at(i + 1) : at(i);
    if (i % blockSamples == 0) {
      // Each block starts on a byte boundary with its own code size, so it can be cut out of the
      // file and decoded alone.
      swf::FlushBits(bytes, &bits);
      swf::WriteBits(bytes, 2, 2, &bits);
      WriteAdpcmPacketHeader(bytes, bits, e, at(i), next);
      start = i;
    } else if (i - start == kAdpcmPacketSamples) {
      // start stays at the block's first sample: a block of 5000 gets this second header at sample
      // 4096, as AdpcmBlockBytes counts it.
      WriteAdpcmPacketHeader(bytes, bits, e, at(i), next);
    } else {
      WriteAdpcmCode(bytes, bits, e, at(i));
    }
  }
  swf::FlushBits(bytes, &bits);
  swf::WriteBytes(out, bytes);
  swf::CloseMovieFilePair(out);
  return n;
}

int32_t WriteStartSound(swf::MovieFilePair& pair, uint16_t soundId) {
  return StartSound(pair, soundId, 0, false);
}
int32_t WriteStartSoundNoMultiple(swf::MovieFilePair& pair, uint16_t soundId) {
  return StartSound(pair, soundId, 0x10, false);
}
int32_t WriteStartSoundLooped(swf::MovieFilePair& pair, uint16_t soundId) {
  return StartSound(pair, soundId, 0x14, true);
}

}  // namespace media
