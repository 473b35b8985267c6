#include "engine/slides/shapemedia.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/assembly/clipsprites.h"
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
#include "engine/media/soundfiles.h"
#include "engine/media/soundtags.h"
#include "engine/media/wav.h"
#include "engine/player/gif.h"
#include "engine/slides/slidesound.h"
#include "engine/swf/shaperecords.h"
#include "engine/transitions/clipmask.h"
#include "platform/fs.h"

namespace driver {
namespace fs = platform::fs;
namespace {

bool Divided(const Conversion& c) { return c.header.division != 0; }

// A path the export names, kept only inside the work folder.
std::string Confined(const Conversion& c, const std::string& path) {
  if (path.empty()) return path;
  if (fs::IsInside(c.header.workFolder, path)) return path;
  LogError("media outside the work folder ignored: " + path);
  return std::string();
}

// Step 1 and 2: the package's movie of the shape, else an animated GIF of the export.
void LocateMovie(Conversion& c, const ShapeMediaKeys& k, ShapeMedia& m) {
  const HeaderOptions& h = c.header;
  const int32_t page = c.slides.pageNumber;
  if (k.movie == "EMBEDED" && h.pptVersion >= 140 && HasExtension(h.originalFileName, ".pptx")) {
    const std::string movie =
        ReadPackageVideoFile(h.workFolder, static_cast<int32_t>(c.slideCounter), k.shapeName);
    if (IsShapeMovieFileName(movie) != 0) m.movie = Confined(c, movie);
  }
  if (!m.movie.empty()) return;
  std::string candidate;
  if (h.pptVersion < 120) {
    candidate = ReadImgPictureFile(h.workFolder, h.filesFolder1, page,
                                   h.pptVersion == 90 ? k.shapeAltId : k.shapeId);
  } else {
    candidate =
        ReadPictureSourceFile(h.workFolder, h.filesFolder1, page, k.shapeId, m.colourKeyFound,
                              m.colourKey, static_cast<int32_t>(h.pptVersion));
  }
  candidate = Confined(c, candidate);
  if (!candidate.empty() && player::IsGif89aFile(candidate) != 0) {
    m.movie = candidate;
    m.animatedGif = true;
    m.movieLoop = true;
    m.moviePlayOnEntry = true;
  }
}

// Step 3: the shape's own sound in the export, else in the package.
void LocateSound(Conversion& c, const ShapeMediaKeys& k, ShapeMedia& m) {
  if (k.sound != "EMBEDED") return;
  const HeaderOptions& h = c.header;
  const int32_t page = c.slides.pageNumber;
  std::string name = ReadShapeAudioSource(h.workFolder, h.filesFolder1, page, k.shapeId);
  if (name.empty()) name = ReadShapeSoundLink(h.workFolder, h.filesFolder1, page, k.shapeId);
  if (name.empty()) name = ReadPictureShapeSoundLink(h.workFolder, h.filesFolder1, page, k.shapeId);
  std::string file;
  if (!name.empty()) {
    file = h.workFolder + h.filesFolder1 + "/" + name;
  } else if (h.pptVersion >= 140) {
    const int32_t slide = static_cast<int32_t>(c.slideCounter);
    file = ReadPackageShapeAudio(h.workFolder, slide, k.shapeId, PackageShapeKey::Marker);
    if (file.empty()) {
      file = ReadPackageShapeAudio(h.workFolder, slide, k.shapeId, PackageShapeKey::Id);
    }
  }
  m.soundFile = Confined(c, file);
}

// Step 7: a button sound by its name, defined once per conversion.
uint16_t ButtonSound(Conversion& c, const ShapeMediaKeys& k, const std::string& name,
                     bool playList) {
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
  context.playList = playList;
  const uint16_t id = media::DefineSoundFile(SoundDefinitionPair(c), file, context,
                                             c.convertedSounds, c.movies.Current().nextCharacterId)
                          .id;
  if (Settings().SILENTMODE == 0) ReportProgressText("");
  return id;
}

// Step 8: the sound converted to the movie's rate ("movie2.wav", volume-scaled "moviex.wav"),
// every work file removed before the step that makes it. The converted file, or "".
std::string ConvertShapeSound(const Conversion& c, const std::string& sound, uint16_t volume) {
  const std::string& work = c.header.workFolder;
  const std::string source = work + "movie1.wav", extracted = work + "movie.wav",
                    scaled = work + "moviex.wav", converted = work + "movie2.wav";
  RegisterWorkFiles(work, {"movie1.wav", "movie.wav", "videowav.dat", "moviex.wav", "movie2.wav",
                           "moviewav.dat"});
  for (const std::string& f : {source, extracted, scaled, converted}) fs::RemoveFile(f);
  const uint16_t rate = static_cast<uint16_t>(c.header.samplingRate);
  const int16_t percent = static_cast<int16_t>(volume);
  bool ok = false;
  if (HasExtension(sound, ".wav")) {
    ok = media::DecodeWavFile(sound, source) == 0 &&
         media::ScaleWavVolume(source, scaled, percent) == 0 &&
         media::ConvertWavFile(scaled, converted, rate, 1) == 0;
  } else if (HasExtension(sound, ".mp3") || HasExtension(sound, ".wma")) {
    ok = media::ExtractMovieAudio(sound, extracted, work) != 0 &&
         media::ScaleWavVolume(extracted, scaled, percent) == 0 &&
         media::ConvertWavFile(scaled, converted, rate, 1) == 0;
  }
  if (!ok) {
    LogError("sound left out, it cannot be read or decoded: " + sound);
    return std::string();
  }
  return scaled;
}

void WriteSoundClip(Conversion& c, const ShapeMediaKeys& k, ShapeMedia& m, uint16_t pictureId,
                    bool invisible, SlideObject& record) {
  const HeaderOptions& h = c.header;
  uint16_t volume = 100;
  if (ReadAudioPlayOptions(h.workFolder, h.filesFolder1, c.slides.pageNumber, volume, k.shapeId) >=
      2) {
    m.soundLoop = true;
  }
  const std::string converted = ConvertShapeSound(c, m.soundFile, volume);
  if (converted.empty()) return;
  const uint32_t rate = h.samplingRate;
  const uint16_t perFrame = static_cast<uint16_t>(static_cast<double>(rate) / h.fps);
  const std::string stream = h.workFolder + "moviewav.dat";
  const uint32_t samples =
      media::EncodeWavToAdpcmStream(h.workFolder + "movie2.wav", stream, perFrame, h.workFolder);
  fs::File blocks;
  if (samples == 0 || !blocks.Open(stream, fs::File::Mode::Read)) {
    LogError("sound left out, its stream was not written: " + m.soundFile);
    return;
  }
  if (c.player.avi != 0 && !c.slides.videoSoundTrackLogged) {
    c.slides.videoSoundTrackLogged = true;
    Log("shape sounds are not laid on the video's sound track: the video sound entries are not "
        "available");
  }
  const uint32_t frames = static_cast<uint32_t>(static_cast<double>(samples) / rate * h.fps);
  c.slides.soundClipCount = static_cast<uint16_t>(c.slides.soundClipCount + 1);
  MovieContext& movie = c.movies.Current();
  assembly::SoundClip clip;
  clip.iconId = invisible ? 0 : pictureId;
  clip.soundNumber = c.slides.soundClipCount;
  clip.blocks = frames;
  clip.stream = {&blocks, static_cast<uint16_t>(media::AdpcmBlockBytes(perFrame)), perFrame, rate,
                 c.player.avi != 0};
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
  media::AddSoundToPlayList(h.workFolder, converted, static_cast<int32_t>(h.division),
                            static_cast<uint16_t>(c.slideCounter), m.soundClip);
  if (Settings().ScriptMode == 3) record.kind = kObjectScriptedSprite;
  record.mediaSeconds = frames / 12.0;
}

// Step 9: a clip over several slides becomes a media entry; one of this slide only the record's.
void RecordMedia(Conversion& c, const ShapeMediaKeys& k, const ShapeMedia& m, uint16_t pictureId,
                 SlideObject& record) {
  const bool movieEntry = m.videoClip != 0 && k.movieStopAfter >= 2;
  const bool soundEntry = m.soundClip != 0 && k.soundStopAfter >= 2;
  SlideObjectTables& t = c.slides.tables;
  const uint16_t slide = static_cast<uint16_t>(c.slideCounter);
  if (movieEntry || soundEntry) {
    if (t.mediaCount >= kMediaTableSize || t.mediaCount >= t.media.size()) {
      if (!c.slides.mediaTableFullLogged) {
        c.slides.mediaTableFullLogged = true;
        LogError("media over " + std::to_string(kMediaTableSize) +
                 " entries are not recorded (first on slide " + std::to_string(slide) + ")");
      }
      return;
    }
    SlideObject& e = t.media[t.mediaCount];
    e = record;
    e.rotation = 0;
    e.alpha = 255;
    e.loopFlag = 0;
    auto fill = [&](uint16_t number, bool isMovie, uint16_t id, uint32_t stopAfter, bool loop) {
      e.movieNumber = isMovie ? number : 0;
      e.soundNumber = isMovie ? 0 : number;
      e.characterId = id;
      e.pieceCount = 1;
      e.firstSlide = slide;
      e.lastSlide = static_cast<uint16_t>(slide + stopAfter - 1);
      e.loopFlag = loop ? 1 : 0;
    };
    if (movieEntry) fill(c.slides.movieClipCount, true, m.videoClip, k.movieStopAfter, m.movieLoop);
    if (soundEntry)
      fill(c.slides.soundClipCount, false, m.soundClip, k.soundStopAfter, m.soundLoop);
    record.pieceCount = 0;
    t.mediaCount = static_cast<uint16_t>(t.mediaCount + 1);
    record.mediaSlot = t.mediaCount;
    return;
  }
  record.movieNumber = m.videoClip != 0 ? c.slides.movieClipCount : 0;
  record.soundNumber = m.soundClip != 0 ? c.slides.soundClipCount : 0;
  record.loopFlag = (m.videoClip != 0 && m.movieLoop) || (m.soundClip != 0 && m.soundLoop) ? 1 : 0;
  if (m.soundClip != 0) {
    record.characterId = m.soundClip;
    record.ownPictureId = pictureId;
  }
  if (m.videoClip != 0) {
    record.characterId = m.videoClip;
    record.ownPictureId = pictureId;
    record.lastFramePicture = m.lastFramePicture;
  }
}

}  // namespace

void PrepareShapeMedia(Conversion& c, const ShapeMediaKeys& keys, ShapeMedia& m) {
  m = ShapeMedia{};
  m.movieLoop = keys.movieLoop;
  m.moviePlayOnEntry = keys.moviePlayOnEntry;
  m.soundLoop = keys.soundLoop;
  LocateMovie(c, keys, m);
  LocateSound(c, keys, m);
  const HeaderOptions& h = c.header;
  if (!m.movie.empty()) {
    if (!m.animatedGif) {
      m.movieRepeat = ReadVideoPlayOptions(h.workFolder, h.filesFolder1, c.slides.pageNumber,
                                           m.movieVolume, keys.shapeId);
    }
    // Frames come from the video subsystem, which this build lacks: no clip, the picture stays.
    if (!c.slides.movieFramesLeftOutLogged) {
      c.slides.movieFramesLeftOutLogged = true;
      Log("movie shapes are placed as pictures: this build grabs no movie frames (first: " +
          m.movie + ")");
    }
  }
  m.clickSoundId = ButtonSound(c, keys, keys.clickSound, true);
  m.overSoundId = ButtonSound(c, keys, keys.overSound, false);
  if (!m.soundFile.empty() && Divided(c) && keys.soundStopAfter >= 2) {
    SwitchToMainMovie(c.movies);
    m.mainMovie = true;
  }
}

void FinishShapeMedia(Conversion& c, const ShapeMediaKeys& keys, ShapeMedia& m, uint16_t pictureId,
                      bool invisible, SlideObject& record) {
  if (!m.soundFile.empty()) {
    WriteSoundClip(c, keys, m, pictureId, invisible, record);
    if (Divided(c) && keys.soundStopAfter >= 2) SwitchToSlideMovie(c.movies);
  }
  RecordMedia(c, keys, m, pictureId, record);
  record.flashNumber = 0;
  if (!keys.flash.empty()) {
    c.slides.flashMovieCount = static_cast<uint16_t>(c.slides.flashMovieCount + 1);
    record.flashNumber = c.slides.flashMovieCount;
    const std::string name = GetFileNamePart(keys.flash);
    const size_t n = std::min(name.size(), kFlashFileNameSize - 1);
    std::memcpy(record.flashFileName, name.data(), n);
    record.flashFileName[n] = '\0';
  }
}

int32_t WriteFlashHolder(Conversion& c, const ShapeMediaKeys& k, SlideObject& record) {
  uint8_t version = 0;
  int32_t fw = 0, fh = 0;
  if (k.flash.empty() || ReadMovieHeader(k.flash, version, fw, fh) != 0) return 0;
  fw = std::max(fw, 72);
  fh = std::max(fh, 72);
  const double w = k.width, h = k.height;
  double sx = w / fw, sy = h / fh;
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
  const int16_t spareX = static_cast<int16_t>(std::trunc(w - fw * sx));
  const int16_t spareY = static_cast<int16_t>(std::trunc(h - fh * sy));
  int16_t dx = static_cast<int16_t>(spareX / 2), dy = static_cast<int16_t>(spareY / 2);
  if (k.flashAlignMode & 2) dx = spareX;
  if (k.flashAlignMode & 1) dx = 0;
  if (k.flashAlignMode & 8) dy = spareY;
  if (k.flashAlignMode & 4) dy = 0;
  MovieContext& movie = c.movies.Current();
  const std::string& work = c.header.workFolder;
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
  record.characterId = static_cast<uint16_t>(i + 3);
  record.pieceCount = 1;
  movie.nextCharacterId = static_cast<uint16_t>(i + 4);
  return 1;
}

}  // namespace driver
