// Fuzzes the WAV readers: the RIFF reader, the track appender and the readers of the engine's own
// 46-byte layout (volume scaling, the ADPCM stream encoder), all on the input written as a file.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/media/soundtags.h"
#include "engine/media/wav.h"
#include "fuzz/scratch.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    const std::string pattern = fuzzsupport::MakeScratchFolder("fuzzwav");
    return pattern + "/";
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  const std::string& folder = Folder();
  const std::string path = folder + "in.wav";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  media::ReadWavFile(path);
  media::FreeSoundBuffers();
  {
    platform::fs::File track;
    if (track.Open(folder + "track.raw", platform::fs::File::Mode::Write)) {
      media::AppendWavToTrack(path, track, 2, 44100, 16);
      media::AppendWavToTrack(path, track, 1, 11025, 8);
    }
  }
  media::ScaleWavVolume(path, folder + "scaled.wav", 150);
  media::EncodeWavToAdpcmStream(path, folder + "stream.dat", 1837, folder);
  return 0;
}
