/*
 * Writes a movie's sound track to a WAV file by pulling blocks of samples from an AudioReader. The
 * data size is unknown until the reader ends, so a header with size 0 goes out first and is
 * overwritten in place at the end. The work happens in a temporary file that is renamed to the
 * final name after the last write.
 */
#include "platform/media/moviesound.h"

#include <unistd.h>

#include <vector>

#include "platform/fs.h"
#include "platform/media/video.h"

namespace platform::media {

std::string PcmWavHeader(int32_t rate, int32_t channels, uint32_t dataBytes) {
  std::string h;
  // Stores the low bytes of value, lowest first, as RIFF wants them: 18 in 4 bytes becomes 12 00
  // 00 00 in hex.
  auto put = [&h](uint32_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) h.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  // Bytes of one sample frame. Stereo at 44100 Hz gives 4, and a byte rate of 176400.
  const uint32_t align = static_cast<uint32_t>(channels) * 2;
  h += "RIFF";
  put(dataBytes + 38, 4);  // 46-byte header less the 8 of "RIFF" and its size
  h += "WAVEfmt ";
  put(18, 4);
  put(1, 2);
  put(static_cast<uint32_t>(channels), 2);
  put(static_cast<uint32_t>(rate), 4);
  put(static_cast<uint32_t>(rate) * align, 4);
  put(align, 2);
  put(16, 2);
  put(0, 2);
  h += "data";
  put(dataBytes, 4);
  return h;
}

int64_t SoundTrackToWav(const std::string& ansiPath, const std::string& wavPath) {
  // The WAV is made anew: a file of an earlier call never stands for this one's result.
  fs::RemoveFile(wavPath);
  AudioReader reader;
  if (!reader.Open(ansiPath)) return 0;
  // The process id keeps two processes that make the same WAV from writing into one temporary
  // file.
  const std::string temp = wavPath + ".part" + std::to_string(::getpid());
  fs::File file;
  if (!file.Open(temp, fs::File::Mode::Write)) return 0;
  bool ok = file.Write(PcmWavHeader(reader.rate(), reader.channels(), 0));
  uint64_t data = 0;
  std::vector<int16_t> samples;
  while (ok && reader.Next(samples)) {
    const size_t bytes = samples.size() * sizeof(int16_t);
    // Leaves room for the 46 header bytes, so neither the RIFF size (data + 38) nor the whole file
    // size passes 32 bits.
    ok = data + bytes <= UINT32_MAX - 46 && file.Write(samples.data(), bytes);
    data += bytes;
  }
  if (ok && data > 0) {
    // The header has the same 46 bytes for any data size, so this rewrite does not touch the
    // samples behind it.
    ok = file.Seek(0, SEEK_SET) &&
         file.Write(PcmWavHeader(reader.rate(), reader.channels(), static_cast<uint32_t>(data)));
  }
  file.Close();
  if (!ok || data == 0 || !fs::Rename(temp, wavPath)) {
    fs::RemoveFile(temp);
    return 0;
  }
  return static_cast<int64_t>(data) + 46;
}

}  // namespace platform::media
