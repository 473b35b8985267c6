#include "engine/media/audioextract.h"

#include "engine/core/utils.h"
#include "engine/media/wav.h"
#include "platform/fs.h"
#include "platform/media/audio.h"

namespace media {

uint32_t ExtractMovieAudio(const std::string& moviePath, const std::string& wavPath,
                           const std::string&) {
  namespace fs = platform::fs;
  fs::RemoveFile(wavPath);
  if (driver::IsGifFileName(moviePath) != 0) return 0;
  platform::media::PcmAudio pcm;
  if (!platform::media::DecodeAudioFile(moviePath, 0, 0, pcm) || pcm.samples.empty()) return 0;
  const uint64_t bytes = uint64_t{pcm.samples.size()} * 2;
  fs::File out;
  if (!out.Open(wavPath, fs::File::Mode::Write)) return 0;
  const bool ok =
      WriteWavHeader(out, static_cast<uint16_t>(pcm.channels), static_cast<uint32_t>(pcm.rate), 16,
                     static_cast<uint32_t>(bytes + kWavHeaderSize)) == 0 &&
      out.Write(pcm.samples.data(), bytes);  // little-endian host: the samples as they lie
  out.Close();
  if (!ok) {
    fs::RemoveFile(wavPath);
    return 0;
  }
  return static_cast<uint32_t>(bytes);
}

}  // namespace media
