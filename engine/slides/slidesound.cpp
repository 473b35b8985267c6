/*
 * Finds the sound files that slides, links and buttons name, defines them as characters of a movie
 * and starts the slide's own sound. The table c.convertedSounds is shared by button and slide
 * sounds, so a file used again keeps its id. In ActionScript 3, WriteSlideSound also notes the ids
 * it defined in c.timelineSounds, and DefineButtonSound reads that list to decide whether a file
 * needs a new definition. Opening a slide movie empties both, because their ids belong to one
 * movie.
 */
#include "engine/slides/slidesound.h"

#include <algorithm>

#include "engine/assembly/picconvert.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/progresshooks.h"
#include "engine/input/exportpages.h"
#include "engine/media/soundtags.h"
#include "engine/slides/videomarks.h"
#include "engine/swf/displaylist.h"

namespace driver {
namespace {

// Dialog mode shows what is being converted while it runs.
class ProgressNote {
 public:
  ProgressNote() {
    if (Settings().SILENTMODE != 0) return;
    ReportProgressText("SOUND CONVERT");
    DoEvent();
  }
  // Clears the text on every way out of the scope, including the early returns for a sound that is
  // not found.
  ~ProgressNote() {
    if (Settings().SILENTMODE != 0) return;
    ReportProgressText("");
    DoEvent();
  }
  ProgressNote(const ProgressNote&) = delete;
  ProgressNote& operator=(const ProgressNote&) = delete;
};

std::string LocateLinkSound(const Conversion& c, const std::string& name) {
  const HeaderOptions& h = c.header;
  return FindLinkSoundFile(
      h.workFolder, h.filesFolder2, c.slides.pageNumber, name, static_cast<int32_t>(c.slideCounter),
      static_cast<int32_t>(c.slides.lastShapeId), static_cast<int32_t>(h.pptVersion));
}

}  // namespace

swf::MovieFilePair& SoundDefinitionPair(Conversion& c) {
  MovieContext& movie = c.movies.Current();
  if (Settings().ScriptMode == 1) return movie.pair;
  // The stream follows the current movie, so callers switch movies before they ask. If it is not
  // open, the definition goes into the movie itself.
  swf::MovieFilePair& stream =
      c.movies.current == MovieKind::Slide ? c.slides.slideFrame1Stream : c.header.frame1Stream;
  return stream.MovieOpen() ? stream : movie.pair;
}

media::SoundFileContext SoundContext(const Conversion& c) {
  media::SoundFileContext context;
  context.workFolder = c.header.workFolder;
  context.sampleRate = static_cast<uint16_t>(c.header.samplingRate);
  context.divided = static_cast<int32_t>(c.header.division);
  context.slide = static_cast<uint16_t>(c.slideCounter);
  return context;
}

media::SoundDefinition DefineButtonSound(Conversion& c, const std::string& file,
                                         const media::SoundFileContext& context) {
  // A button plays its sound through the sound's class, bound in the movie's first frame: a file
  // a slide sound defined in a later frame is defined again in the first frame, and later uses
  // take that one.
  const uint16_t known = FindConvertedSound(file, c.convertedSounds);
  const auto timeline = std::find(c.timelineSounds.begin(), c.timelineSounds.end(), known);
  if (known != 0 && timeline != c.timelineSounds.end()) {
    c.timelineSounds.erase(timeline);
    // Blanking the record makes the lookup in DefineSoundFile miss the file. If a slide sound
    // defined it as id 7, the file gets a fresh id here; the definition of 7 stays in the movie
    // for the start tags already written with it.
    for (ConvertedSound& record : c.convertedSounds) {
      if (record.soundId == known && record.path == file) record = ConvertedSound{};
    }
  }
  return media::DefineSoundFile(SoundDefinitionPair(c), file, context, c.convertedSounds,
                                c.movies.Current().nextCharacterId);
}

media::SoundDefinition DefineNamedSound(Conversion& c, const std::string& soundName) {
  if (soundName.empty()) return {};
  ProgressNote note;
  const std::string file = LocateLinkSound(c, soundName);
  if (file.empty()) {
    LogError("sound not found: " + soundName);
    return {};
  }
  return DefineButtonSound(c, file, SoundContext(c));
}

std::string DefineMainMovieClickSound(Conversion& c, const std::string& soundName) {
  if (Settings().ScriptMode != 1 || c.header.division != 1 || c.player.avi != 0) return {};
  if (soundName.empty()) return {};
  ProgressNote note;
  const std::string file = LocateLinkSound(c, soundName);
  if (file.empty()) return {};
  media::SoundFileContext context = SoundContext(c);
  context.playList = false;  // the slide movie's definition of the sound is in the list
  // The main movie numbers its characters separately from the slide movies, so it needs its own
  // table and id counter. An id taken from c.convertedSounds could name a different character
  // here.
  MovieContext& main = c.movies.main;
  const media::SoundDefinition sound =
      media::DefineSoundFile(main.pair, file, context, c.mainClickSounds, main.nextCharacterId);
  if (sound.id == 0) return {};
  // The name follows from the id alone, so a reused sound returns the name it was exported under:
  // id 12 gives "click00012" each time, and the export tag is written just once.
  const std::string name = swf::Format("click%05u", static_cast<unsigned>(sound.id));
  if (sound.fresh) swf::WriteExportAssets(main.pair, sound.id, name);
  return name;
}

void WriteSlideSound(Conversion& c) {
  const SlideSettings& settings = c.slides.settings;
  if (settings.sound.empty()) return;
  ProgressNote note;
  const HeaderOptions& h = c.header;
  std::string file = LocateLinkSound(c, settings.sound);
  if (file.empty())
    file = FindSlideBackgroundSound(h.workFolder, h.filesFolder1, c.slides.pageNumber);
  if (file.empty()) {
    LogError("slide sound not found: " + settings.sound);
    return;
  }
  const bool video = c.player.avi != 0;
  media::SoundFileContext context = SoundContext(c);
  context.defineAgain = video;
  MovieContext& movie = c.movies.Current();
  // Written at the current point of the movie, not through SoundDefinitionPair. That is why a
  // fresh id is noted below in ActionScript 3: a button that needs the same file later must define
  // it in the first frame.
  const media::SoundDefinition sound =
      media::DefineSoundFile(movie.pair, file, context, c.convertedSounds, movie.nextCharacterId);
  if (sound.id == 0) return;
  if (sound.fresh && Settings().ScriptMode == 3) c.timelineSounds.push_back(sound.id);
  if (video) {
    // The video lays the sound on its own track from where the slide starts.
    const uint16_t n = AddVideoSound(c, file, media::SoundHundredths(sound.samples, h.samplingRate));
    VideoSoundEntry* entry = VideoSoundAt(c.slides, n);
    const int32_t index = SlideTableIndex(c.slides, c.slideCounter);
    // Without a sound entry or a table row for this slide there is nowhere to keep the start, so
    // the timing is left unset.
    if (entry == nullptr || index < 0) return;
    // A looped sound runs on to the last slide of the show instead of ending with its own slide.
    if (settings.soundLoop != 0) {
      entry->loops = 1;
      entry->stopSlide = static_cast<uint32_t>(Settings().SLIDECOUNT);
    }
    entry->start = static_cast<uint32_t>(std::max(
        0, SlideSoundStart(c.slides.marks, static_cast<uint32_t>(index), h.division != 0,
                           c.movies.main.frameCounter, c.movies.slide.frameCounter, h.fps)));
    // The video route ends here, so no start tag is written into the movie.
    return;
  }
  if (!sound.fresh) {
    media::WriteStartSound(movie.pair, sound.id);
  } else if (settings.soundLoop == 0) {
    // Only zero or not zero counts: a SLIDESOUNDLOOP of 5 and one of -1 both take the looped form
    // below, and the number itself is not passed on.
    media::WriteStartSoundNoMultiple(movie.pair, sound.id);
  } else {
    media::WriteStartSoundLooped(movie.pair, sound.id);
  }
}

}  // namespace driver
