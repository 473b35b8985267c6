/*
 * Gives a sound file its id in the movie and passes the sound on to the HTML5 play list.
 * DefineSoundFile first asks the converted-sound table; on a miss it decodes the file to a work
 * WAV, loads and converts that in the shared sound buffers, writes the tag and records the id.
 * HandToPlayList runs after that, because its own conversion empties those same buffers.
 */
#include "engine/media/soundfiles.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/tempfiles.h"
#include "engine/media/soundtags.h"
#include "engine/media/wav.h"
#include "platform/fs.h"

namespace media {

namespace {

// The HTML5 player plays a sound from the package's sound track, so a sound that a display line
// starts must be in it, once: a sound first defined for a use without a line (a mouse-over) is
// handed at its first use with one. The decoded work file is made again when it was overwritten.
void HandToPlayList(const std::string& file, const std::string& work, bool decoded,
                    const SoundFileContext& context, driver::ConvertedSound* record, uint16_t id) {
  if (!context.playList || driver::Settings().DisplayListEnabled == 0) return;
  if (record != nullptr && record->inPlayList) return;
  if (!decoded) {
    // The work file may hold another sound by now, so it is removed before this one is decoded
    // into its place.
    platform::fs::RemoveFile(work);
    if (DecodeWavFile(file, work) != 0) {
      driver::LogError("sound left out of the HTML5 package, it cannot be decoded: " + file);
      return;
    }
  }
  // On failure the record stays unmarked, so the next use tries again.
  if (AddSoundToPlayList(context.workFolder, work, context.divided, context.slide, id) != 0) return;
  if (record != nullptr) record->inPlayList = true;
}

}  // namespace

SoundDefinition DefineSoundFile(swf::MovieFilePair& pair, const std::string& file,
                                const SoundFileContext& context, driver::ConvertedSoundTable& table,
                                uint16_t& nextId) {
  SoundDefinition result;
  if (file.empty()) return result;
  const std::string work = context.workFolder + "movie1.wav";
  if (!context.defineAgain) {
    driver::ConvertedSound* known = driver::ConvertedSoundRecord(file, table);
    if (known != nullptr && known->soundId != 0) {
      result.id = known->soundId;
      driver::RegisterTempFile(work, context.workFolder);
      HandToPlayList(file, work, false, context, known, result.id);
      return result;
    }
  }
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
  // 1 is the failure value. A written sound counts at least 5500 samples of silence, so the two
  // cannot be confused.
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
  driver::ConvertedSound* record = nullptr;
  // The record stays null when no row has both this id and this path; HandToPlayList then adds the
  // sound without marking it.
  for (driver::ConvertedSound& r : table) {
    if (r.soundId == result.id && r.path == file) record = &r;
  }
  HandToPlayList(file, work, true, context, record, result.id);
  return result;
}

// 33050 samples at 22050 Hz less 11000 of silence leave 22050, which gives 100. The product is 64
// bits wide because 32 would overflow past about 42.9 million samples. A count shorter than the
// silence gives 0.
uint32_t SoundHundredths(uint32_t samples, uint32_t rate) {
  if (rate == 0) return 0;
  const uint32_t silence = SilenceSamples(rate);
  const uint32_t sound = samples > silence ? samples - silence : 0;
  return static_cast<uint32_t>(uint64_t{sound} * 100 / rate);
}

}  // namespace media
