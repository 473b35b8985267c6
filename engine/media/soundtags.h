// Event sounds of the movie: DefineSound tags of IMA-ADPCM samples (about half a second of
// silence in front), StartSound tags, and the work file of frame-sized ADPCM blocks that a clip
// streams. Our own encoder (4-bit codes, packets of 4096 samples).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/swf/output.h"

namespace media {

inline constexpr uint32_t kAdpcmPacketSamples = 4096;

// Leading silence of a DefineSound (samples) and its format byte; 0 for another rate.
uint32_t SilenceSamples(uint32_t rate);
uint8_t DefineSoundFormatByte(uint32_t rate);
// Bytes of an ADPCM bit stream of n samples (code size, packets of 4096, padded).
uint32_t AdpcmDataBytes(uint32_t samples);
// Bytes of one stream block of s samples (a second packet header past 4096 samples).
uint32_t AdpcmBlockBytes(uint32_t samples);

// The IMA-ADPCM encoder's state; predicted value and index carry on between samples.
struct AdpcmEncoder {
  int32_t predicted = 0;
  int32_t index = 0;
};
// A packet header for s[i] (next: the following sample, or s[i] itself at the end).
void WriteAdpcmPacketHeader(swf::Bytes& out, swf::BitWriterState& bits, AdpcmEncoder& e,
                            int16_t sample, int16_t next);
void WriteAdpcmCode(swf::Bytes& out, swf::BitWriterState& bits, AdpcmEncoder& e, int16_t sample);
// The whole stream of a DefineSound: code size 2, packets of 4096, padded.
swf::Bytes EncodeAdpcm(const std::vector<int16_t>& samples);

// DefineSound of the current sound (16-bit mono PCM at sampleRate, SoundBuffers) with its
// leading silence: the number of samples (silence included), or 1 when a write fails, the rate
// is not 11025, 22050 or 44100 or the current sound is not 16-bit mono PCM (logged).
int32_t WriteDefineSoundAdpcm(swf::MovieFilePair& pair, uint16_t sampleRate, uint16_t soundId);
// The samples after byte 46 of a 16-bit mono WAV of this engine as blocks of blockSamples
// samples into outPath (a registered work file): the number of samples; 0 when the WAV is
// refused or a file cannot be opened.
uint32_t EncodeWavToAdpcmStream(const std::string& wavPath, const std::string& outPath,
                                uint16_t blockSamples, const std::string& workFolder);

// StartSound (15) with SoundInfo flags 0, 0x10, or 0x14 and 65535 loops; with the display list
// on, "<act>startsound,id,multiple,loop</act>" first. 0 or the first write error.
int32_t WriteStartSound(swf::MovieFilePair& pair, uint16_t soundId);
int32_t WriteStartSoundNoMultiple(swf::MovieFilePair& pair, uint16_t soundId);
int32_t WriteStartSoundLooped(swf::MovieFilePair& pair, uint16_t soundId);

}  // namespace media
