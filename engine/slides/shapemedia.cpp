/*
 * Turns the media keys of a shape block into sprites and sounds of the output movie and enters
 * them in the slide object's record. PrepareShapeMedia comes first: it resets the ShapeMedia,
 * finds the files, writes the movie clip and the button sounds, and may leave the main movie
 * current. FinishShapeMedia then needs the id of the shape's picture, writes the sound clip, goes
 * back to the slide movie and fills in the record. The ShapeMedia carries the results between
 * these steps, with an id of 0 for a clip that was not written. ShowVideoClip depends on the
 * record as FinishShapeMedia left it, while WriteFlashHolder works from the keys alone.
 */
#include "engine/slides/shapemedia.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include <span>
#include <vector>

#include "engine/assembly/clipsprites.h"
#include "engine/assembly/picconvert.h"
#include "engine/assembly/picutil.h"
#include "engine/assembly/sprites.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/progresshooks.h"
#include "engine/core/tempfiles.h"
#include "engine/core/utils.h"
#include "engine/input/exportpages.h"
#include "engine/input/package.h"
#include "engine/media/audioextract.h"
#include "engine/media/moviegrab.h"
#include "engine/media/mp4handoff.h"
#include "engine/media/soundfiles.h"
#include "engine/media/soundtags.h"
#include "engine/media/wav.h"
#include "engine/player/gif.h"
#include "engine/slides/slidesound.h"
#include "engine/slides/videomarks.h"
#include "engine/swf/shaperecords.h"
#include "engine/transitions/clipmask.h"
#include "platform/fs.h"

namespace driver {
namespace fs = platform::fs;
namespace {

// A path the export names, kept only inside the work folder.
std::string Confined(const Conversion& c, const std::string& path) {
  // An empty path means that nothing was found and passes without a log line. A rejected path
  // comes back empty too, so callers treat both as no media.
  if (path.empty()) return path;
  if (fs::IsInside(c.header.workFolder, path)) return path;
  LogError("media outside the work folder ignored: " + path);
  return std::string();
}

// Steps 1 and 2: the key's movie, the package's movie of the shape, else an animated GIF of the
// export.
void LocateMovie(Conversion& c, const ShapeMediaKeys& k, ShapeMedia& m) {
  const HeaderOptions& h = c.header;
  const int32_t page = c.slides.pageNumber;
  if (k.movie != "EMBEDED") {
    m.movie = k.movie;  // the file the key resolved (beside the presentation, say), or none
  } else if (h.pptVersion >= 140 && HasExtension(h.originalFileName, ".pptx")) {
    // The package is searched by the running slide number and the shape's name, the export further
    // down by page number and shape id.
    const std::string movie =
        ReadPackageVideoFile(h.workFolder, static_cast<int32_t>(c.slideCounter), k.shapeName);
    if (IsShapeMovieFileName(movie) != 0) m.movie = Confined(c, movie);
  }
  // A block without a movie key also gets past this point, so its picture is still examined for an
  // animated GIF.
  if (!m.movie.empty()) return;
  std::string candidate;
  if (h.pptVersion < 120) {
    // Version 90 identifies the picture by the alternative id, the other versions below 120 by the
    // shape id.
    candidate = ReadImgPictureFile(h.workFolder, h.filesFolder1, page,
                                   h.pptVersion == 90 ? k.shapeAltId : k.shapeId);
  } else {
    // This lookup also supplies the picture's colour key, which WriteMovieClip hands on for the
    // transparency of the GIF frames.
    candidate =
        ReadPictureSourceFile(h.workFolder, h.filesFolder1, page, k.shapeId, m.colourKeyFound,
                              m.colourKey, static_cast<int32_t>(h.pptVersion));
  }
  candidate = Confined(c, candidate);
  if (!candidate.empty() && player::IsGif89aFile(candidate) != 0) {
    m.movie = candidate;
    m.animatedGif = true;
    // These two override the block's keys: a GIF found this way starts by itself and repeats.
    m.movieLoop = true;
    m.moviePlayOnEntry = true;
  }
}

// Step 3: the key's sound file; for "EMBEDED" the shape's sound in the export, else in the
// package.
void LocateSound(Conversion& c, const ShapeMediaKeys& k, ShapeMedia& m) {
  if (k.sound != "EMBEDED") {
    m.soundFile = k.sound;  // the file the key resolved, or none
    return;
  }
  const HeaderOptions& h = c.header;
  const int32_t page = c.slides.pageNumber;
  // Three places in the export are asked in turn and the first name found wins; the package is
  // consulted only when all three have none.
  std::string name = ReadShapeAudioSource(h.workFolder, h.filesFolder1, page, k.shapeId);
  if (name.empty()) name = ReadShapeSoundLink(h.workFolder, h.filesFolder1, page, k.shapeId);
  if (name.empty()) name = ReadPictureShapeSoundLink(h.workFolder, h.filesFolder1, page, k.shapeId);
  std::string file;
  if (!name.empty()) {
    file = h.workFolder + h.filesFolder1 + "/" + name;
  } else if (h.pptVersion >= 140) {
    const int32_t slide = static_cast<int32_t>(c.slideCounter);
    // The marker is tried before the plain id, and the id only when the marker finds no file.
    file = ReadPackageShapeAudio(h.workFolder, slide, k.shapeId, PackageShapeKey::Marker);
    if (file.empty()) {
      file = ReadPackageShapeAudio(h.workFolder, slide, k.shapeId, PackageShapeKey::Id);
    }
  }
  // Applied to both sources, since a name read from the export could lead out of the folder it is
  // appended to.
  m.soundFile = Confined(c, file);
}

// Step 7: a button sound by its name, defined once per conversion.
uint16_t ButtonSound(Conversion& c, const ShapeMediaKeys& k, const std::string& name,
                     bool playList) {
  // An id of 0 stands for no sound, both for a missing key and for a file that is not found;
  // neither stops the conversion.
  if (name.empty()) return 0;
  const HeaderOptions& h = c.header;
  const std::string file = FindLinkSoundFile(h.workFolder, h.filesFolder2, c.slides.pageNumber,
                                             name, static_cast<int32_t>(c.slideCounter), k.shapeId,
                                             static_cast<int32_t>(h.pptVersion));
  if (file.empty()) {
    LogError("sound not found: " + name);
    return 0;
  }
  if (Settings().SILENTMODE == 0) ReportProgressText("SOUND CONVERT");
  media::SoundFileContext context = SoundContext(c);
  // PrepareShapeMedia asks for the play list with the click sound and not with the mouse-over
  // sound.
  context.playList = playList;
  const uint16_t id = DefineButtonSound(c, file, context).id;
  if (Settings().SILENTMODE == 0) ReportProgressText("");
  return id;
}

// What a sound becomes for a clip: the volume-scaled file ("moviex.wav", which the play list and
// the video's sound track take), the ADPCM stream "moviewav.dat" of s samples a frame and its
// sample count.
struct ClipSound {
  // Set only after every step has succeeded, so callers test this one field to learn whether there
  // is a sound.
  std::string scaled;
  uint32_t samples = 0;
  uint16_t perFrame = 0;
};

// A movie's sound track or a sound file (".wav", ".mp3", ".wma") at the movie's rate
// ("movie2.wav") and as the stream, every work file removed before the step that makes it. An
// empty result when there is no sound or a step failed.
ClipSound ConvertClipSound(const Conversion& c, const std::string& source, uint16_t volume,
                           bool movie) {
  const std::string& work = c.header.workFolder;
  // The names are fixed, so the next clip's conversion deletes and rewrites the same files.
  // Whatever a caller needs from them has to be taken before another sound is converted.
  const std::string decoded = work + "movie1.wav", extracted = work + "movie.wav",
                    scaled = work + "moviex.wav", converted = work + "movie2.wav",
                    stream = work + "moviewav.dat";
  RegisterWorkFiles(work, {"movie1.wav", "movie.wav", "videowav.dat", "moviex.wav", "movie2.wav",
                           "moviewav.dat"});
  // With the old files gone, a step that fails without writing cannot leave an earlier clip's
  // sound to be picked up by the next step.
  for (const std::string& f : {decoded, extracted, scaled, converted, stream}) fs::RemoveFile(f);
  std::string pcm;
  if (movie) {
    const auto& entries = PictureDlls().entries;
    // The helper's converter is used only when it is bound and the source is an MP4; any other
    // movie goes through the general extraction.
    const bool read = entries.Video2WavMF != nullptr && media::IsMp4FileName(source)
                          ? entries.Video2WavMF(source.c_str(), extracted.c_str()) != 0
                          : media::ExtractMovieAudio(source, extracted, work) != 0;
    if (read) pcm = extracted;
  } else if (HasExtension(source, ".wav")) {
    // Success is 0 for the decoder but nonzero for the extraction calls. A file of any other
    // extension leaves pcm empty and so yields no sound.
    if (media::DecodeWavFile(source, decoded) == 0) pcm = decoded;
  } else if (HasExtension(source, ".mp3") || HasExtension(source, ".wma")) {
    if (media::ExtractMovieAudio(source, extracted, work) != 0) pcm = extracted;
  }
  const uint16_t rate = static_cast<uint16_t>(c.header.samplingRate);
  ClipSound out;
  // The order counts: each step reads the file the one before it wrote, and the first failure
  // skips the rest and returns the empty result.
  if (pcm.empty() || media::ScaleWavVolume(pcm, scaled, static_cast<int16_t>(volume)) != 0 ||
      media::ConvertWavFile(scaled, converted, rate, 1) != 0) {
    return out;
  }
  // The fraction is dropped: 22050 samples a second at 12 frames a second are 1837.5, stored as
  // 1837.
  out.perFrame = static_cast<uint16_t>(static_cast<double>(rate) / c.header.fps);
  out.samples = media::EncodeWavToAdpcmStream(converted, stream, out.perFrame, work);
  // A stream without samples counts as a failure, although the scaled file exists by then.
  if (out.samples != 0) out.scaled = scaled;
  return out;
}

// The stream of a clip: the opened "moviewav.dat" and its block size, none without a sound.
assembly::ClipStream OpenClipStream(const Conversion& c, const ClipSound& sound, fs::File& blocks) {
  // The stream keeps a pointer to the caller's file, so that file must live until the sprite has
  // been written. If it cannot be opened the pointer stays null, which is how WriteSoundClip
  // notices.
  assembly::ClipStream stream;
  stream.rate = c.header.samplingRate;
  stream.noSound = c.player.avi != 0;
  stream.samplesPerFrame = sound.perFrame;
  if (!sound.scaled.empty() &&
      blocks.Open(c.header.workFolder + "moviewav.dat", fs::File::Mode::Read)) {
    stream.sound = &blocks;
    stream.blockBytes = static_cast<uint16_t>(media::AdpcmBlockBytes(sound.perFrame));
  }
  return stream;
}

// Steps 4 to 6: the movie's frames and sound as its clip sprite, in the main movie when it plays
// over several slides of a divided output, and its HTML5 video.
void WriteMovieClip(Conversion& c, const ShapeMediaKeys& k, ShapeMedia& m) {
  const HeaderOptions& h = c.header;
  const std::string& work = h.workFolder;
  // A clip that lasts beyond this slide cannot live in the slide's own movie, so in a divided
  // output it goes into the main one.
  const bool overSlides = Divided(c) && k.movieStopAfter >= 2;
  if (overSlides) {
    SwitchToMainMovie(c.movies);
    m.mainMovie = true;
  }
  // Taken after the switch above; taken earlier it would refer to the wrong movie's pair and
  // character ids.
  MovieContext& movie = c.movies.Current();
  const bool gifFile = IsGifFileName(m.movie) != 0;
  std::vector<uint16_t> ids(media::kFrameIdListSize, 0);
  // The grabber works on signed sizes, so a larger unsigned value is capped instead of turning
  // negative.
  int32_t w = static_cast<int32_t>(std::min<uint32_t>(m.width, INT32_MAX));
  int32_t ht = static_cast<int32_t>(std::min<uint32_t>(m.height, INT32_MAX));
  media::GifOptions gif;
  gif.keyTransparent = m.colourKeyFound;
  gif.keyColour = m.colourKey;
  gif.slideNumbered = static_cast<int32_t>(h.division);
  gif.slideNumber = static_cast<int32_t>(c.slideCounter);
  // Width, height and the next character id are passed by address. The sizes are read back below,
  // because the sprite and the HTML5 video use what the grabber left there.
  const int32_t grabbed = media::GrabMovieClipFrames(
      movie.pair, m.movie, work, &w, &ht, static_cast<int32_t>(c.args.jpegQuality),
      static_cast<int32_t>(c.args.imageScale), h.fps, ids.data(), &movie.nextCharacterId, gif);
  RegisterWorkFiles(work, {"vgrab.bmp", "video.jpg"});
  // A negative result counts as no frames. No clip sprite is then written and m.videoClip is left
  // unset.
  m.frameCount = static_cast<uint32_t>(std::max(grabbed, 0));
  m.width = static_cast<uint32_t>(std::max(w, 0));
  m.height = static_cast<uint32_t>(std::max(ht, 0));

  // A GIF has no sound track, so the conversion and its work files are skipped.
  const ClipSound sound =
      gifFile ? ClipSound{} : ConvertClipSound(c, m.movie, m.movieVolume, true);
  if (!sound.scaled.empty()) {
    // The entry's length follows from the number of frames, whereas a sound clip's follows from
    // its samples.
    m.movieWav = AddVideoSound(
        c, sound.scaled,
        static_cast<uint32_t>(FramesToHundredths(static_cast<int64_t>(m.frameCount), h.fps)));
  }
  if (m.frameCount > 0) {
    const std::span<const uint16_t> frames(ids.data(), m.frameCount);
    // The raised count is this clip's number. It goes into the sprite here and RecordMedia reads
    // it again, so no other movie clip may be counted in between.
    c.slides.movieClipCount = static_cast<uint16_t>(c.slides.movieClipCount + 1);
    if (gifFile) {
      // A GIF becomes a bare sequence of pictures, without a sound stream or the playing options
      // set in the other branch.
      m.videoClip =
          assembly::WritePictureSequenceSprite(movie.pair, work, frames, movie.nextCharacterId);
    } else {
      // Declared outside OpenClipStream because the sprite writer below still reads the sound
      // blocks through the pointer in clip.stream.
      fs::File blocks;
      assembly::VideoClip clip;
      clip.frames = frames;
      clip.clipNumber = c.slides.movieClipCount;
      clip.stream = OpenClipStream(c, sound, blocks);
      clip.width = m.width;
      clip.height = m.height;
      clip.playOnEntry = m.moviePlayOnEntry;
      clip.loop = m.movieLoop;
      clip.repeatCount = m.movieRepeat;
      clip.rewind = k.movieRewind;
      // Only bit 0 of the option decides here; a sound clip has its click toggle on in every case.
      clip.clickToggle = (c.player.videoClick & 1) != 0;
      clip.stopVariant = m.mainMovie;
      clip.handlerVariant = c.player.async != 0;
      clip.mainFrame = movie.frameCounter;
      clip.table = &movie.scriptFlags;
      m.videoClip = assembly::WriteVideoClipSprite(movie.pair, work, clip, movie.nextCharacterId,
                                                   m.lastFramePicture);
    }
  }
  // Back before the button sounds are defined, so those belong to the slide's movie.
  if (overSlides) SwitchToSlideMovie(c.movies);

  if (Settings().DisplayListEnabled != 0 && m.frameCount > 0) {
    const std::string silence = work + "tempsilent.wav";
    // The silence is cut to whole seconds: 90 frames at 12 a second last 7.5 and give 7.
    media::WriteSilentWav(silence, static_cast<uint32_t>(m.frameCount / h.fps));
    media::PrepareHtml5Video(h.installDir, work, m.movie, Settings().Html5FilesFolder,
                             static_cast<int32_t>(m.width), static_cast<int32_t>(m.height),
                             static_cast<int16_t>(k.x), static_cast<int16_t>(k.y), silence);
    fs::RemoveFile(silence);
  }
}

void WriteSoundClip(Conversion& c, const ShapeMediaKeys& k, ShapeMedia& m, uint16_t pictureId,
                    bool invisible, SlideObject& record) {
  const HeaderOptions& h = c.header;
  // Full volume is the starting value for the call below, which takes the variable along with the
  // shape's id.
  uint16_t volume = 100;
  if (ReadAudioPlayOptions(h.workFolder, h.filesFolder1, c.slides.pageNumber, volume, k.shapeId) >=
      2) {
    // A result of 2 or more can only switch looping on; a loop asked for by the key is not taken
    // back.
    m.soundLoop = true;
  }
  const ClipSound sound = ConvertClipSound(c, m.soundFile, volume, false);
  if (sound.scaled.empty()) {
    LogError("sound left out, it cannot be read or decoded: " + m.soundFile);
    // Nothing has been counted or numbered yet, so RecordMedia finds no sound clip and the clip
    // numbers stay without gaps.
    return;
  }
  fs::File blocks;
  MovieContext& movie = c.movies.Current();
  assembly::SoundClip clip;
  clip.stream = OpenClipStream(c, sound, blocks);
  // Checked before the sound is entered anywhere, for the same reason as above.
  if (clip.stream.sound == nullptr) {
    LogError("sound left out, its stream was not written: " + m.soundFile);
    return;
  }
  const uint32_t rate = h.samplingRate;
  // Length in hundredths of a second: 44100 samples at a rate of 22050 give 200. The product needs
  // 64 bits, as it passes the 32-bit range above 42949672 samples.
  m.soundWav = AddVideoSound(c, sound.scaled, static_cast<uint32_t>(uint64_t{sound.samples} * 100 / rate));
  // The same length in frames: 44100 samples at 22050 and 12 frames a second give 24.
  const uint32_t frames = static_cast<uint32_t>(static_cast<double>(sound.samples) / rate * h.fps);
  c.slides.soundClipCount = static_cast<uint16_t>(c.slides.soundClipCount + 1);
  // An invisible shape passes 0, so its picture does not become the clip's icon.
  clip.iconId = invisible ? 0 : pictureId;
  clip.soundNumber = c.slides.soundClipCount;
  clip.blocks = frames;
  clip.width = k.width;
  clip.height = k.height;
  clip.playOnEntry = k.soundPlayOnEntry;
  clip.loop = m.soundLoop;
  clip.stopVariant = m.mainMovie;
  clip.handlerVariant = c.player.async != 0;
  clip.clickToggle = true;
  clip.mainFrame = movie.frameCounter;
  clip.table = &movie.scriptFlags;
  m.soundClip =
      assembly::WriteSoundClipSprite(movie.pair, h.workFolder, clip, movie.nextCharacterId);
  // Has to follow the sprite, whose id the play list entry takes.
  media::AddSoundToPlayList(h.workFolder, sound.scaled, static_cast<int32_t>(h.division),
                            static_cast<uint16_t>(c.slideCounter), m.soundClip);
  if (Settings().ScriptMode == 3) record.kind = kObjectScriptedSprite;
  record.mediaSeconds = frames / 12.0;
}

// The video sound entry n stops after `slide` (at most the last slide) and loops by `loop`.
void StopVideoSound(Conversion& c, uint16_t n, uint32_t slide, bool loop) {
  VideoSoundEntry* e = VideoSoundAt(c.slides, n);
  // A record without a sound has number 0 here; when the lookup finds no entry there is nothing to
  // stop.
  if (e == nullptr) return;
  e->stopSlide = std::min<uint32_t>(slide, static_cast<uint32_t>(Settings().SLIDECOUNT));
  e->loops = loop ? 1 : 0;
}

// Step 9: a clip over several slides becomes a media entry; one of this slide only the record's.
void RecordMedia(Conversion& c, const ShapeMediaKeys& k, const ShapeMedia& m, uint16_t pictureId,
                 SlideObject& record) {
  const uint16_t slide = static_cast<uint16_t>(c.slideCounter);
  // The shape's own sound goes before the movie's sound track when both exist. The stop slide and
  // looping set below then apply to that one.
  record.wavNumber = m.soundWav != 0 ? m.soundWav : m.movieWav;
  const MediaClip movie{m.videoClip, c.slides.movieClipCount, k.movieStopAfter,
                        static_cast<uint8_t>(m.movieLoop ? 1 : 0)};
  const MediaClip sound{m.soundClip, c.slides.soundClipCount, k.soundStopAfter,
                        static_cast<uint8_t>(m.soundLoop ? 1 : 0)};
  // An index of 0 or more means that the media table took the clip. The record's own movie and
  // sound numbers are then left alone.
  if (AddMediaEntry(c.slides.tables, record, slide, movie, sound) >= 0) {
    if (m.videoClip != 0 && k.movieStopAfter >= 2) {
      // The current slide is the first one counted: starting on slide 4 with a count of 3 the
      // sound stops after slide 6.
      StopVideoSound(c, record.wavNumber, slide + k.movieStopAfter - 1, m.movieLoop);
    }
    if (m.soundClip != 0 && k.soundStopAfter >= 2) {
      StopVideoSound(c, record.wavNumber, slide + k.soundStopAfter - 1, m.soundLoop);
    }
    return;
  }
  record.movieNumber = m.videoClip != 0 ? c.slides.movieClipCount : 0;
  record.soundNumber = m.soundClip != 0 ? c.slides.soundClipCount : 0;
  const bool loop = (m.videoClip != 0 && m.movieLoop) || (m.soundClip != 0 && m.soundLoop);
  record.loopFlag = loop ? 1 : 0;
  // Looping is taken from whichever medium supplied the sound number above.
  StopVideoSound(c, record.wavNumber, slide, m.soundWav != 0 ? m.soundLoop : m.movieLoop);
  if (m.soundClip != 0) {
    // The sound clip takes the picture's place as the character shown, and the picture's own id is
    // kept beside it.
    record.characterId = m.soundClip;
    record.ownPictureId = pictureId;
  }
}

}  // namespace

void PrepareShapeMedia(Conversion& c, const ShapeMediaKeys& keys, ShapeMedia& m) {
  // Clears what an earlier shape left behind, as ids or names that stayed would be taken for this
  // shape's media.
  m = ShapeMedia{};
  m.movieLoop = keys.movieLoop;
  m.moviePlayOnEntry = keys.moviePlayOnEntry;
  m.soundLoop = keys.soundLoop;
  // These are the sizes wanted; grabbing the movie replaces them with the sizes obtained.
  m.width = keys.width;
  m.height = keys.height;
  LocateMovie(c, keys, m);
  LocateSound(c, keys, m);
  const HeaderOptions& h = c.header;
  if (!m.movie.empty()) {
    if (!m.animatedGif) {
      // Read before the clip is written, which takes both the repeat count and the volume. An
      // animated GIF skips this and keeps the defaults.
      m.movieRepeat = ReadVideoPlayOptions(h.workFolder, h.filesFolder1, c.slides.pageNumber,
                                           m.movieVolume, keys.shapeId);
    }
    WriteMovieClip(c, keys, m);
  }
  m.clickSoundId = ButtonSound(c, keys, keys.clickSound, true);
  m.overSoundId = ButtonSound(c, keys, keys.overSound, false);
  if (!m.soundFile.empty() && Divided(c) && keys.soundStopAfter >= 2) {
    // The main movie stays current on return, so that the picture which serves as the clip's icon
    // is written to the same movie as the clip. FinishShapeMedia switches back.
    SwitchToMainMovie(c.movies);
    m.mainMovie = true;
  }
}

void FinishShapeMedia(Conversion& c, const ShapeMediaKeys& keys, ShapeMedia& m, uint16_t pictureId,
                      bool invisible, SlideObject& record) {
  if (m.videoClip != 0) {
    if (Settings().ScriptMode == 3) record.kind = kObjectScriptedSprite;
    record.mediaSeconds = m.frameCount / 12.0;
  }
  // Must stay the same condition as at the end of PrepareShapeMedia: the two together decide the
  // switch to the main movie and the return from it. The keys and m.soundFile may not change in
  // between.
  const bool soundInMain = !m.soundFile.empty() && Divided(c) && keys.soundStopAfter >= 2;
  if (!m.soundFile.empty()) WriteSoundClip(c, keys, m, pictureId, invisible, record);
  // Runs also when the sound clip was given up, so a failed sound does not leave the main movie
  // current.
  if (soundInMain) SwitchToSlideMovie(c.movies);
  RecordMedia(c, keys, m, pictureId, record);
  // A picture written into the main movie for a sound that then failed has no place on the
  // slide movie, which cannot show the main movie's characters.
  if (soundInMain && record.mediaSlot == 0) {
    LogError("shape left out: its sound for several slides cannot be read: " + m.soundFile);
    record.pieceCount = 0;
  }
  record.flashNumber = 0;
  if (!keys.flash.empty()) {
    c.slides.flashMovieCount = static_cast<uint16_t>(c.slides.flashMovieCount + 1);
    // Flash movies are numbered from 1, as 0 in the record means that the shape has none.
    record.flashNumber = c.slides.flashMovieCount;
    // The record takes the file's name without its folder.
    SetFlashFileName(record, GetFileNamePart(keys.flash));
  }
}

void ShowVideoClip(const ShapeMedia& m, uint16_t pictureId, SlideObject& record) {
  // A clip with a media slot is shown through its media entry. The slot is set while
  // FinishShapeMedia records the media, so this has to be called after it.
  if (m.videoClip == 0 || record.mediaSlot != 0) return;
  // Replaces whatever character the record had, including a sound clip put there by RecordMedia.
  record.characterId = m.videoClip;
  record.ownPictureId = pictureId;
  record.lastFramePicture = m.lastFramePicture;
  record.pieceCount = 1;
}

int32_t WriteFlashHolder(Conversion& c, const ShapeMediaKeys& k, SlideObject& record) {
  uint8_t version = 0;
  int32_t fw = 0, fh = 0;
  // A missing file or an unreadable header returns 0 before anything is written, with the record
  // untouched.
  if (k.flash.empty() || ReadMovieHeader(k.flash, version, fw, fh) != 0) return 0;
  // The lower limit also keeps the divisions below from meeting a zero size.
  fw = std::max(fw, 72);
  fh = std::max(fh, 72);
  const double w = k.width, h = k.height;
  double sx = w / fw, sy = h / fh;
  // Only the low 16 bits select the mode. For a movie of 200 x 200 in a shape of 400 x 200 the
  // factors are 2 and 1: mode 1 takes 2 and fills the shape, mode 3 keeps the movie's own size,
  // and an unlisted mode takes 1 so that all of it fits.
  switch (k.flashScaleMode & 0xFFFF) {
    case 1:
      sx = sy = std::max(sx, sy);
      break;
    case 2:
      break;
    case 3:
      sx = sy = 1.0;
      break;
    default:
      sx = sy = std::min(sx, sy);
      break;
  }
  // The space left over, negative when the movie is larger than the shape. In the example above
  // the fitted movie leaves 200 across and is centred at 100; the filling one gives -200 down and
  // starts at -100, so both edges lose the same.
  const int16_t spareX = static_cast<int16_t>(std::trunc(w - fw * sx));
  const int16_t spareY = static_cast<int16_t>(std::trunc(h - fh * sy));
  int16_t dx = static_cast<int16_t>(spareX / 2), dy = static_cast<int16_t>(spareY / 2);
  // Bit 2 moves the movie to the right edge and bit 1 to the left, and the left wins when both are
  // set because it is tested last. Bits 8 and 4 do the same for bottom and top.
  if (k.flashAlignMode & 2) dx = spareX;
  if (k.flashAlignMode & 1) dx = 0;
  if (k.flashAlignMode & 8) dy = spareY;
  if (k.flashAlignMode & 4) dy = 0;
  MovieContext& movie = c.movies.Current();
  const std::string& work = c.header.workFolder;
  // Four ids in a row are used: the empty sprite at i, the clip rectangle at i + 1, the background
  // at i + 2 and the holder at i + 3.
  const uint16_t i = movie.nextCharacterId;
  assembly::WriteEmptySprite(movie.pair, work, i);
  transitions::WriteClipRect(movie.pair, 0, static_cast<int32_t>(k.width), 0,
                             static_cast<int32_t>(k.height), i + 1);
  uint8_t red = 0, green = 0, blue = 0;
  SplitRgbValue(k.flashBackColor, red, green, blue);
  swf::WriteDefineShapeRect(movie.pair, k.width, k.height, red, green, blue,
                            static_cast<uint16_t>(i + 2));
  assembly::WriteMaskedHolderSprite(movie.pair, work, i, static_cast<uint16_t>(i + 1),
                                    static_cast<uint16_t>(i + 2), dx, dy, sx,
                                    static_cast<uint16_t>(i + 3));
  record.x = static_cast<int16_t>(k.x);
  record.y = static_cast<int16_t>(k.y);
  // The record shows the holder, which refers to the three characters before it.
  record.characterId = static_cast<uint16_t>(i + 3);
  record.pieceCount = 1;
  // Moves past all four ids at once; a change in the number of characters written above has to be
  // matched here.
  movie.nextCharacterId = static_cast<uint16_t>(i + 4);
  return 1;
}

}  // namespace driver
