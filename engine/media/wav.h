// WAV files: reading and writing RIFF WAVE files, bringing a sound into 16-bit PCM (any audio the
// FFmpeg libraries read, through platform/media), volume scaling, silence, and the sound track of
// the HTML5 output (every sound joined into one 44100 Hz stereo file with its <snd> records).
//
// One sound is held at a time (SoundBuffers, process-wide, not reentrant): a read, a conversion,
// a write, then FreeSoundBuffers. Every WAV this engine writes has an 18-byte format chunk and
// its samples at byte 46; the readers of that layout check the header before trusting it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "platform/fs.h"

namespace media {

inline constexpr uint32_t kWavHeaderSize = 46;

struct SoundBuffers {
  std::string sourcePath;  // the file the source pair came from (decoded again to convert)
  std::vector<uint8_t> sourceFormat, sourceData;
  std::vector<uint8_t> targetFormat, convertedData;
  bool converted = false;  // the current pair is the target pair
  const std::vector<uint8_t>& CurrentFormat() const {
    return converted ? targetFormat : sourceFormat;
  }
  const std::vector<uint8_t>& CurrentData() const { return converted ? convertedData : sourceData; }
};
SoundBuffers& Sounds();

// The format fields of a wave format record (little-endian, at least 16 bytes).
struct WaveFormat {
  uint16_t tag = 0, channels = 0;
  uint32_t rate = 0, byteRate = 0;
  uint16_t blockAlign = 0, bits = 0;
};
bool ParseWaveFormat(const std::vector<uint8_t>& record, WaveFormat& out);

// 1 read (source and current pair), 0 on any failure: no RIFF WAVE, a chunk that reaches past the
// file's end or the RIFF chunk, no "fmt " or "data" chunk, a format without channels or block
// alignment.
int32_t ReadWavFile(const std::string& path);
// The current pair as a RIFF WAVE file (created or replaced); 1 ok, 0 failure.
int32_t WriteWavFile(const std::string& path);
// The source to 16-bit PCM of the given rate and channels (the current pair on success); 1 / 0.
int32_t ConvertSoundBuffer(uint16_t rate, uint16_t channels);
// The source to 16-bit PCM at its own rate and channels; 1 / 0.
int32_t DecodeSoundBuffer();
// Read (any audio; a name ending in ".wav" must be a sound RIFF WAVE file), convert, write, free:
// 0 done, 1 not read or converted (nothing written), 2 the write failed (noted as a write
// failure of the conversion).
int32_t ConvertWavFile(const std::string& source, const std::string& destination, uint16_t rate,
                       uint16_t channels);
int32_t DecodeWavFile(const std::string& source, const std::string& destination);
void FreeSoundBuffers();

// The 46-byte header of this engine's WAV files, checked: RIFF WAVE, an 18-byte PCM format chunk
// of 1 or 2 channels and 8 or 16 bits with a consistent block alignment, "data" at byte 38, and a
// data size within the file (fileSize). False for anything else.
bool CheckWavHeader(const uint8_t* header, uint64_t fileSize, WaveFormat& format,
                    uint32_t& dataBytes);
// Copies a WAV of this engine scaling every sample by percent / 100 (truncated toward zero, kept
// to its width). 0 done; 1 when a file cannot be opened, the header is refused or a write fails
// (the destination is then removed).
int32_t ScaleWavVolume(const std::string& source, const std::string& destination, int16_t percent);
// The 46-byte header at the start of an open file (fileSize 0 writes both sizes as 0); 0, or 1
// when the write fails.
int32_t WriteWavHeader(platform::fs::File& file, uint16_t channels, uint32_t rate, uint16_t bits,
                       uint32_t fileSize);
// Seconds of 44100 Hz 16-bit stereo silence: 0 written; 1 for 0 seconds (nothing written); 2 when
// the file cannot be created, written or reopened.
int32_t WriteSilentWav(const std::string& path, uint32_t seconds);
// Appends a PCM WAV (11025, 22050 or 44100 Hz, 1-2 channels, 8 or 16 bits) to an open track in
// the track's layout; its length in seconds, 0 when nothing was appended, -1 when the write to the
// track failed.
double AppendWavToTrack(const std::string& path, platform::fs::File& track, uint16_t channels,
                        uint32_t rate, uint16_t bits);
// Joins the play list into outPath (44100 Hz stereo) and appends one "<snd>" record per sound to
// Html5SoundList. 0 done; 1 empty list or output path, or another rate; 2 file error.
int32_t BuildHtml5SoundTrack(const std::vector<driver::Html5PlayItem>& playList,
                             const std::string& silencePath, const std::string& outPath,
                             uint32_t rate);
// With HTML5 output: the sound as 44100 Hz mono into the HTML5 folder, and a silence and the
// sound appended to the play list. Returns 0; 1 when the sound could not be converted or copied
// (nothing added).
int32_t AddSoundToPlayList(const std::string& workFolder, const std::string& sourcePath,
                           int32_t divided, uint16_t slideNumber, uint16_t soundNumber);

}  // namespace media
