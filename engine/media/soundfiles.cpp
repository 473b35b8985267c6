#include "engine/media/soundfiles.h"

#include "engine/core/log.h"
#include "engine/core/tempfiles.h"
#include "engine/media/soundtags.h"
#include "engine/media/wav.h"
#include "platform/fs.h"

namespace media {

SoundDefinition DefineSoundFile(swf::MovieFilePair& pair, const std::string& file,
                                const SoundFileContext& context, driver::ConvertedSoundTable& table,
                                uint16_t& nextId) {
  SoundDefinition result;
  if (file.empty()) return result;
  if (!context.defineAgain) {
    result.id = driver::FindConvertedSound(file, table);
    if (result.id != 0) return result;
  }
  const std::string work = context.workFolder + "movie1.wav";
  driver::RegisterTempFile(work, context.workFolder);
  platform::fs::RemoveFile(work);
  if (DecodeWavFile(file, work) != 0 || ReadWavFile(work) != 1 ||
      ConvertSoundBuffer(context.sampleRate, 1) != 1) {
    FreeSoundBuffers();
    driver::LogError("sound left out, it cannot be read or decoded: " + file);
    return result;
  }
  const int32_t count = WriteDefineSoundAdpcm(pair, context.sampleRate, nextId);
  FreeSoundBuffers();
  if (count <= 1) {
    driver::LogError("sound left out, its DefineSound was not written: " + file);
    return result;
  }
  result.id = nextId;
  result.fresh = true;
  result.samples = static_cast<uint32_t>(count);
  if (driver::AddConvertedSound(result.id, file, table) != 0) {
    driver::Log("converted-sound table full: " + file + " will be defined again when used again");
  }
  ++nextId;
  if (context.playList) {
    AddSoundToPlayList(context.workFolder, work, context.divided, context.slide, result.id);
  }
  return result;
}

uint32_t SoundHundredths(uint32_t samples, uint32_t rate) {
  if (rate == 0) return 0;
  const uint32_t silence = SilenceSamples(rate);
  const uint32_t sound = samples > silence ? samples - silence : 0;
  return static_cast<uint32_t>(uint64_t{sound} * 100 / rate);
}

}  // namespace media
