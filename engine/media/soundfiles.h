// A sound file as a DefineSound of the movie, once per conversion: the converted-sound table
// keeps each file's id, so a file used again (a slide sound on another slide, a link or button
// sound) is started again rather than defined again.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/utils.h"
#include "engine/swf/output.h"

namespace media {

struct SoundFileContext {
  std::string workFolder;       // ends with a separator
  uint16_t sampleRate = 22050;  // SAMPLINGRATE
  int32_t divided = 0;          // DIVISION, for the HTML5 sound names
  uint16_t slide = 0;
  bool defineAgain = false;  // define even a file converted before (the video route)
  bool playList = true;      // a use the HTML5 player plays: the sound enters its play list
};

struct SoundDefinition {
  uint16_t id = 0;       // 0: no sound
  bool fresh = false;    // defined by this call
  uint32_t samples = 0;  // of the new DefineSound, silence included
};

// How long the defined sound itself lasts, in hundredths of a second: its samples less the
// silence a DefineSound starts with (the video's sound track takes the file as it is).
uint32_t SoundHundredths(uint32_t samples, uint32_t rate);

// The file's DefineSound id: the table's when it was converted before; else the file decoded to
// the work folder's "movie1.wav", converted to mono at the sample rate and defined into pair with
// nextId (which then advances) and recorded in the table. A use with playList hands the sound to
// the HTML5 play list once, at its first such use, even when an earlier use defined it. A file
// that cannot be decoded or converted is logged ("ERRORINFO:" with the file) and gives id 0.
SoundDefinition DefineSoundFile(swf::MovieFilePair& pair, const std::string& file,
                                const SoundFileContext& context, driver::ConvertedSoundTable& table,
                                uint16_t& nextId);

}  // namespace media
