#include "engine/slides/background.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assembly/as3sections.h"
#include "engine/assembly/buttons.h"
#include "engine/assembly/picconvert.h"
#include "engine/assembly/picutil.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/writefailure.h"
#include "engine/core/objecttable.h"
#include "engine/core/utils.h"
#include "engine/input/descriptionlines.h"
#include "engine/input/exportpages.h"
#include "engine/slides/conversion.h"
#include "engine/slides/moviecontext.h"
#include "engine/slides/slidestate.h"
#include "engine/swf/bitmaps.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/output.h"
#include "platform/fs.h"

namespace driver {
namespace fs = platform::fs;

namespace {

// The slide movie's own clip rectangle, defined first in every slide movie.
constexpr uint16_t kSlideMovieClipId = 1;

// The next slide's number for the background button; 0 on the last slide.
int32_t NextSlideNumber(const Conversion& c) {
  return c.slideCounter == c.header.slideCount ? 0 : static_cast<int32_t>(c.slideCounter + 1);
}

// The work files a picture background writes, all derived from the value's name.
struct BackgroundFiles {
  std::string value;   // the picture as the steps leave it ("" = no background)
  std::string pixels;  // raw pixel file of a bitmap ("" for other pictures)
};

// The picture and every file the conversion of this background writes must lie inside the work
// folder (no symlink on the way): a picture from elsewhere is never read into the movie, and its
// converted copies are never written beside it.
bool StaysInside(const Conversion& c, const std::string& value) {
  const std::string stem = value.substr(0, value.size() - 3);
  std::vector<const char*> endings;
  if (value.ends_with("jpg")) {
    endings = {"jpe"};
  } else if (value.ends_with("bmp")) {
    endings = {"jpg", "b24", "bmd"};
  } else if (value.ends_with("wmf")) {
    endings = {"jpg", "bmp", "bms"};
  }
  const std::string& folder = c.header.workFolder;
  if (!c.header.workFolderGiven || !fs::IsInside(folder, value)) return false;
  for (const char* ending : endings) {
    if (!fs::IsInside(folder, stem + ending)) return false;
  }
  if (value.ends_with("bmp") && c.header.pptVersion >= 120) {
    // The resized copy of BACKGROUND2 replaces the value's own file.
    if (!fs::IsInside(folder, value) || !fs::IsInside(folder, folder + "tmp.bmp")) return false;
  }
  return true;
}

// The converter's jpegresize: source, target, width, height, quality, mode.
PictureOutcome RunJpegResize(const PictureRequest& r, const std::vector<std::string>& targets) {
  PictureOutcome outcome;
  JpegResizeEntry convert = r.entries.jpegresize;
  if (convert == nullptr) return outcome;
  outcome.rc = convert(r.sources[0].c_str(), targets[0].c_str(), static_cast<int32_t>(r.numbers[0]),
                       static_cast<int32_t>(r.numbers[1]), static_cast<int32_t>(r.numbers[2]),
                       static_cast<int32_t>(r.numbers[3]));
  return outcome;
}

// The resizing of a ".jpg" background to the movie (its copy beside it, ending ".jpe").
PictureRequest JpegResizeRequest(const Conversion& c, const std::string& jpeg) {
  const HeaderOptions& h = c.header;
  PictureRequest r;
  r.run = &RunJpegResize;
  r.sources = {jpeg};
  r.targets = {jpeg.substr(0, jpeg.size() - 3) + "jpe"};
  r.numbers = {h.width, h.height, h.hqJpegQuality, Settings().SILENTMODE};
  r.entries = PictureDlls().entries;
  return r;
}

// A ".jpg" background resized to the movie; the unresized file stays the source when that fails.
void ResizeJpeg(Conversion& c, BackgroundFiles& files) {
  const PictureRequest request = JpegResizeRequest(c, files.value);
  const int32_t rc = c.ahead.Convert(request, c.lineNumber).rc;
  RegisterWorkFile(c, files.value);
  RegisterWorkFile(c, request.targets[0]);
  if (rc == 0) files.value = request.targets[0];
  // Unresized for want of room, the background would differ: a write failure.
  if (ConversionNotWritten(rc)) NoteWriteFailure(request.targets[0]);
}

// A ".bmp" background: a JPEG of the movie size and the raw pixels of its 24-bit copy. Any failed
// step leaves the slide without a background (value "").
void ConvertBitmap(Conversion& c, BackgroundFiles& files) {
  const HeaderOptions& h = c.header;
  const int32_t width = static_cast<int32_t>(h.width);
  const int32_t height = static_cast<int32_t>(h.height);
  const int32_t mode = Settings().SILENTMODE;
  const std::string bitmap = files.value;
  const std::string stem = bitmap.substr(0, bitmap.size() - 3);
  const std::string jpeg = stem + "jpg";
  const std::string bitmap24 = stem + "b24";
  const std::string pixels = stem + "bmd";
  RegisterWorkFile(c, bitmap);
  files.value.clear();

  if (h.pptVersion >= 120) {
    // Newer exports give the bitmap before resizing; it is resized into the value's own file.
    const std::string copy = h.workFolder + "tmp.bmp";
    const std::string source = ResolveBackgroundPath(c, c.slides.settings.background2);
    if (source.empty()) return;
    if (!fs::IsInside(h.workFolder, source)) {
      LogError("BACKGROUND2 outside the work folder, slide without background: " + source);
      return;
    }
    if (LogIfTooLarge(source, kMaxPictureBytes, "background picture")) return;
    if (!fs::CopyFile(source, copy, true)) {
      if (fs::IsRegularFile(source)) {
        NoteWriteFailure(copy);
      } else {
        LogError("cannot read the background picture " + source);
      }
      return;
    }
    const int32_t rc = BmpResize(copy, bitmap, width, height, mode);
    RegisterWorkFile(c, copy);
    if (rc == kPicconvNotWritten) NoteWriteFailure(bitmap);
    if (rc != 0) return;
  }
  const int32_t toJpeg =
      Bmp2Jpg(bitmap, jpeg, width, height, static_cast<int32_t>(h.hqJpegQuality), mode);
  RegisterWorkFile(c, jpeg);
  RegisterWorkFile(c, pixels);
  if (Bmp2JpgNotWritten(toJpeg)) NoteWriteFailure(jpeg);
  if (toJpeg != 0) return;
  const int32_t to24 = Bmp24Bit(bitmap, bitmap24, width, height, mode);
  RegisterWorkFile(c, bitmap24);
  if (to24 == kPicconvNotWritten) NoteWriteFailure(bitmap24);
  if (to24 != 0) return;
  if (swf::ConvertBmpToArgbFile(bitmap24, pixels, width, height) != 0) return;
  files.value = jpeg;
  files.pixels = pixels;
}

// A ".wmf" background drawn into a JPEG; the JPEG stays the picture even when drawing fails (the
// picture writer then reports the missing file).
void ConvertMetafile(Conversion& c, BackgroundFiles& files) {
  const std::string metafile = files.value;
  const std::string stem = metafile.substr(0, metafile.size() - 3);
  const std::string jpeg = stem + "jpg";
  const std::string mask = stem + "bmp";
  const std::string colour = stem + "bms";
  int32_t width = 0;
  int32_t height = 0;
  const int32_t rc =
      Wmf2Jpg(width, height, metafile, jpeg, mask, 0, static_cast<int32_t>(c.header.hqJpegQuality),
              colour, Settings().SILENTMODE);
  if (rc != 0) LogError("wmf2jpg Error");
  if (ConversionNotWritten(rc)) NoteWriteFailure(jpeg);
  for (const std::string* path : {&metafile, &jpeg, &mask, &colour}) RegisterWorkFile(c, *path);
  files.value = jpeg;
}

// The bitmap and its shape (ids id and id + 1) by IMAGETYPE. A picture without raw pixels (not a
// bitmap background) is always written as its JPEG. 0 when written.
int32_t WriteBackgroundPicture(Conversion& c, const BackgroundFiles& files, uint16_t id) {
  const HeaderOptions& h = c.header;
  swf::MovieFilePair& pair = c.movies.Current().pair;
  const int32_t width = static_cast<int32_t>(h.width);
  const int32_t height = static_cast<int32_t>(h.height);
  if (h.imageType == 0 || h.pptVersion == 80 || files.pixels.empty()) {
    return swf::WriteJpegPicture(pair, files.value, width, height, id);
  }
  if (h.imageType == 1) return swf::WriteLosslessPicture(pair, files.pixels, width, height, id);
  if (h.imageType == 2) {
    return swf::WriteSmallerPicture(pair, files.value, files.pixels, width, height, id);
  }
  LogError("IMAGETYPE " + std::to_string(h.imageType) + " writes no background picture");
  return 1;
}

// Record 0 as a plain placement of the background character.
void PlaceBackground(Conversion& c, uint16_t characterId) {
  SlideObject& record = c.slides.tables.objects[0];
  record.characterId = characterId;
  InitObjectPlacement(record);
}

// The click button over the background: on a click the slide's animation ends. hitId 0 makes the
// button of the background picture itself, else one whose hit area is the clip rectangle.
void PlaceBackgroundButton(Conversion& c, uint16_t face, uint16_t hitId) {
  MovieContext& movie = c.movies.Current();
  const std::string& folder = c.header.workFolder;
  const uint16_t buttonId = movie.nextCharacterId;
  const int32_t slide = static_cast<int32_t>(c.slideCounter);
  // ActionScript 3: the button is placed with the slide's objects in the slide's first frame
  // (its scripts go there too); placed now it would share its depth with the transition's masks.
  const bool as3 = Settings().ScriptMode == 3;
  assembly::FrameScriptFlags* flags = as3 ? nullptr : &movie.scriptFlags;
  if (hitId == 0) {
    assembly::WriteGotoLastLabelButton(movie.pair, face, slide, NextSlideNumber(c), buttonId,
                                       folder, movie.frameCounter, flags,
                                       static_cast<int32_t>(c.header.division));
  } else {
    assembly::WriteBackgroundGotoLastLabelButton(movie.pair, face, hitId, slide, NextSlideNumber(c),
                                                 buttonId, folder, movie.frameCounter, flags);
  }
  if (as3) {
    const std::string name = assembly::ButtonInstanceName(buttonId);
    std::string script = name + ".useHandCursor=false;\r\n";
    if (hitId != 0) script += name + ".hitArea=BGHITAREA;\r\n";
    assembly::AppendBeforeAnimSection(folder, assembly::ArmingText(name, script));
  }
  SlideObject& record = c.slides.tables.objects[0];
  record.characterId = buttonId;
  InitObjectPlacement(record);
  record.kind = kObjectBackgroundButton;
  record.faceButton = buttonId;
  record.buttonFace = face;
  movie.nextCharacterId = static_cast<uint16_t>(buttonId + 1);
}

bool WantsButton(const Conversion& c) {
  return c.slides.settings.click == 1 && c.header.disableBackgroundClick == 0;
}

void PictureBackground(Conversion& c, const std::string& value) {
  BackgroundFiles files{ResolveBackgroundPath(c, value), ""};
  if (files.value.empty()) return;
  if (!StaysInside(c, files.value)) {
    LogError("background picture outside the work folder, slide without background: " + value);
    return;
  }
  if (LogIfTooLarge(files.value, kMaxPictureBytes, "background picture")) return;
  // The conversions below write only files of the picture's own stem.
  const std::string stem = files.value.substr(0, files.value.size() - 3);
  for (const char* ending : {"jpe", "jpg", "bmp", "b24", "bmd", "bms", "wmf"}) {
    c.slides.pictureSizes.erase(stem + ending);
  }
  if (files.value.ends_with("jpg")) {
    ResizeJpeg(c, files);
  } else if (files.value.ends_with("bmp")) {
    ConvertBitmap(c, files);
  }
  if (files.value.ends_with("wmf")) ConvertMetafile(c, files);
  if (files.value.empty()) return;

  const bool divided = c.header.division != 0;
  const uint32_t number = PictureNumberFromName(files.value);
  // Pictures numbered outside 1 .. 1000 have no table entry: never reused, never recorded.
  const bool numbered = number >= 1 && number <= kPictureTableSize;
  std::vector<int32_t>& table = c.slides.pictureTable;
  MovieContext& movie = c.movies.Current();
  const bool displayList = Settings().DisplayListEnabled != 0;
  const uint32_t width = c.header.width;
  const uint32_t height = c.header.height;

  uint16_t face = 0;
  if (!divided && numbered) {
    const uint32_t earlier = FindDuplicatePicture(files.value, table, &c.slides.pictureSizes);
    if (earlier != 0) face = static_cast<uint16_t>(table[earlier - 1]);
  }
  if (face != 0) {
    if (displayList) {
      swf::WriteDisplayLine(movie.pair, swf::Format("<jpg>%d,%u,%u</jpg>", face, width, height));
      AppendHtml5JpgNumber(std::to_string(face));
    }
  } else {
    const uint16_t id = movie.nextCharacterId;
    const uint16_t shapeId = static_cast<uint16_t>(id + 1);
    if (displayList && FileExists(files.value) != 0) {
      const std::string name =
          divided ? swf::Format("%04u%08u.jpg", c.slideCounter, static_cast<unsigned>(shapeId))
                  : swf::Format("%08u.jpg", static_cast<unsigned>(shapeId));
      if (!fs::CopyFile(files.value, Settings().Html5FilesFolder + name, true)) {
        NoteWriteFailure(Settings().Html5FilesFolder + name);
      }
      swf::WriteDisplayLine(movie.pair, swf::Format("<jpg>%u,%u,%u</jpg>",
                                                    static_cast<unsigned>(shapeId), width, height));
      AppendHtml5JpgNumber(std::to_string(shapeId));
    }
    // A picture the movie does not hold is never placed: the slide goes without background.
    if (WriteBackgroundPicture(c, files, id) != 0) return;
    if (numbered) table[number - 1] = shapeId;
    face = shapeId;
    movie.nextCharacterId = static_cast<uint16_t>(id + 2);
  }
  c.slides.backgroundFace = face;
  if (WantsButton(c)) {
    PlaceBackgroundButton(c, face, 0);
  } else {
    PlaceBackground(c, face);
  }
}

void TransparentBackground(Conversion& c) {
  const uint16_t face = c.slides.transparentBackgroundId;
  c.slides.backgroundFace = face;
  if (!WantsButton(c)) {
    PlaceBackground(c, face);
    return;
  }
  // The hit area is the clip rectangle of the movie the button is written into.
  const uint16_t hitId = c.header.division != 0 ? kSlideMovieClipId : c.slides.maskId;
  PlaceBackgroundButton(c, face, hitId);
}

}  // namespace

std::string ResolveBackgroundPath(const Conversion& c, const std::string& value) {
  if (!c.header.workFolderGiven) return value;
  return pagescan::ResolveDescriptionPath(c.header.workFolder, value);
}

std::optional<PictureRequest> ForeseeBackground(const Conversion& c, std::string_view line) {
  if (line.size() < 11 || line.substr(0, 11) != "BACKGROUND:") return std::nullopt;
  const DescriptionLine split = SplitDescriptionLine(line);
  if (split.key != "BACKGROUND" || c.header.backgroundTransparent != 0) return std::nullopt;
  const std::string path = ResolveBackgroundPath(c, split.value);
  if (path.empty() || !path.ends_with("jpg") || !StaysInside(c, path) ||
      fs::FileSize(path) > kMaxPictureBytes) {
    return std::nullopt;
  }
  return JpegResizeRequest(c, path);
}

void WriteSlideBackground(Conversion& c, const std::string& value) {
  const uint32_t transparent = c.header.backgroundTransparent;
  if (transparent > 1) return;
  c.slides.backgroundFace = 0;
  const bool divided = c.header.division != 0;
  if (divided) SwitchToSlideMovie(c.movies);
  if (transparent == 0) {
    PictureBackground(c, value);
  } else {
    TransparentBackground(c);
  }
  if (divided) SwitchToMainMovie(c.movies);
}

}  // namespace driver
