#include "engine/slides/shapepictures.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/assembly/buttons.h"
#include "engine/assembly/labels.h"
#include "engine/assembly/picconvert.h"
#include "engine/assembly/pictures.h"
#include "engine/assembly/picutil.h"
#include "engine/assembly/sprites.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/writefailure.h"
#include "engine/core/objecttable.h"
#include "engine/core/progresshooks.h"
#include "engine/core/utils.h"
#include "engine/input/exportpages.h"
#include "engine/slides/background.h"
#include "engine/slides/conversion.h"
#include "engine/slides/objectbuttons.h"
#include "engine/slides/shapekeys.h"
#include "engine/slides/shapemedia.h"
#include "engine/swf/bitmaps.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/nativeshapes.h"
#include "engine/swf/shadow.h"
#include "engine/swf/shaperecords.h"
#include "platform/fs.h"

namespace driver {
namespace fs = platform::fs;

namespace {

// The last ids a shape may take: a picture, its shape and a button.
constexpr uint16_t kLastShapeId = 0xFFFC;

int16_t ToInt16(int32_t v) {
  return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

// The media keys of the shape and its box as it stands.
ShapeMediaKeys MediaKeysOf(const ShapeValues& s, const ShapeBox& box) {
  ShapeMediaKeys k;
  k.movie = s.movie;
  k.sound = s.sound;
  k.clickSound = s.clickSound;
  k.overSound = s.overSound;
  k.flash = s.flash;
  k.shapeName = s.name;
  k.shapeId = static_cast<int32_t>(s.shapeId);
  k.shapeAltId = static_cast<int32_t>(s.altId);
  k.movieLoop = s.movieLoop != 0;
  k.moviePlayOnEntry = s.moviePlayOnEntry != 0;
  k.movieRewind = s.movieRewind != 0;
  k.movieStopAfter = s.movieStopAfter;
  k.soundLoop = s.soundLoop != 0;
  k.soundPlayOnEntry = s.soundPlayOnEntry != 0;
  k.soundStopAfter = s.soundStopAfter;
  k.flashScaleMode = static_cast<uint32_t>(s.flashScaleMode);
  k.flashAlignMode = static_cast<uint32_t>(s.flashAlignMode);
  k.flashBackColor = static_cast<uint32_t>(s.flashBgColor);
  k.x = box.x;
  k.y = box.y;
  k.width = box.w;
  k.height = box.h;
  return k;
}

// One attempt at converting the picture: the converter's size and alpha flag are taken only
// when it succeeds, so a failed picture keeps the box's size for its hit area. The entries are
// the bindings of the request; the log lines are collected for the flow to write.
struct Attempt {
  const ShapeValues& s;
  std::string picture;  // the exported file
  int32_t quality;
  uint32_t w, h;
  const HelperDllEntries& entries;
  uint32_t pptVersion, emf2Jpeg;
  int32_t mode;  // SILENTMODE
  std::vector<std::string>& log;
  int16_t alpha = 0;
  bool notWritten = false;  // a route could not write its files: a write failure
};

int32_t RunMetafile(MetafileToJpegEntry entry, const char* name, Attempt& a) {
  int32_t w = static_cast<int32_t>(a.w), h = static_cast<int32_t>(a.h);
  const int32_t rc = CallMetafileEntry(entry, w, h, a.picture, a.s.jpeg, a.s.mask, a.s.lineColor,
                                       a.quality, a.s.colour, a.mode);
  if (rc != 0) {
    a.log.push_back("ERRORINFO:" + std::string(name) + " Error");
    a.notWritten = a.notWritten || ConversionNotWritten(rc);
    return rc;
  }
  a.w = static_cast<uint32_t>(std::max(w, 0));
  a.h = static_cast<uint32_t>(std::max(h, 0));
  a.alpha = 0;
  return 0;
}

int32_t RunPng(PngToJpegEntry entry, const char* name, Attempt& a) {
  int32_t w = static_cast<int32_t>(a.w), h = static_cast<int32_t>(a.h);
  int16_t alpha = 0;
  const int32_t rc =
      CallPngEntry(entry, w, h, a.s.pngTwin, a.s.jpeg, a.s.mask, a.quality, alpha, a.s.colour);
  if (rc != 0) {
    a.log.push_back("ERRORINFO:" + std::string(name) + " Error rc=" + std::to_string(rc));
    a.notWritten = a.notWritten || ConversionNotWritten(rc);
    return rc;
  }
  a.w = static_cast<uint32_t>(std::max(w, 0));
  a.h = static_cast<uint32_t>(std::max(h, 0));
  a.alpha = alpha;
  return 0;
}

// The metafile entries on the picture file: emf2jpg2 straight away for EMF2JPEG or a plain
// autoshape, else emf2jpg and, after it failed, emf2jpg2.
int32_t RunMetafileChain(Attempt& a) {
  if (a.emf2Jpeg != 0 || (a.s.type == "AUTOSHAPE" && a.s.fillFormat != "GRADIENT")) {
    return RunMetafile(a.entries.emf2jpg2, "emf2jpg2", a);
  }
  if (RunMetafile(a.entries.emf2jpg, "emf2jpg", a) == 0) return 0;
  return RunMetafile(a.entries.emf2jpg2, "emf2jpg2", a);
}

// The PNG twin through the entries of the shape's type; png2png and png2png3 make the HTML5 copy
// when they are bound.
int32_t RunPngRoute(PictureRoute route, Attempt& a) {
  const ShapeValues& s = a.s;
  if (route == PictureRoute::PngShape) {
    const int32_t rc = RunPng(a.entries.png2jpg, "png2jpg", a);
    if (rc == 0 && a.entries.png2png != nullptr &&
        CallPngCopyEntry(a.entries.png2png, s.pngTwin, s.xPng) == kPicconv3NotWritten) {
      a.notWritten = true;
    }
    return rc;
  }
  if (route == PictureRoute::PngTable) {
    const int32_t rc = RunPng(a.entries.png2jpg3, "png2jpg3", a);
    if (rc == 0 && a.entries.png2png3 != nullptr &&
        CallPngCopyEntry(a.entries.png2png3, s.pngTwin, s.xPng) == kPicconv3NotWritten) {
      a.notWritten = true;
    }
    return rc;
  }
  return RunPng(a.entries.png2jpg2, "png2jpg2", a);
}

// The conversion routes: 0 or the failing entry's result. recentre is set when the picture came
// from the first route (a rotated shape is then centred on its rotated box).
int32_t ConvertPicture(Attempt& a, bool& recentre) {
  const ShapeValues& s = a.s;
  recentre = false;
  const PictureRoute route = ChoosePictureRoute(s.picture, a.pptVersion, s.type);
  if (route == PictureRoute::Wmf) return RunMetafile(a.entries.wmf2jpg, "wmf2jpg", a);
  if (route == PictureRoute::Metafile) {
    if (RunMetafileChain(a) == 0) {
      if (swf::IsMaskOpaque(s.mask) == 0) {
        recentre = true;
        return 0;
      }
      const PictureRoute png = (s.type == "AUTOSHAPE" || s.type == "LINE") ? PictureRoute::PngShape
                                                                           : PictureRoute::PngOther;
      if (RunPngRoute(png, a) == 0) {
        recentre = true;
        return 0;
      }
    }
  } else if (RunPngRoute(route, a) == 0) {
    recentre = true;
    return 0;
  }
  // The second attempt: the metafile entries on the picture file.
  return RunMetafileChain(a);
}

// The request's fields.
enum ShapeSource : size_t { kPictureFile, kTwinFile };
enum ShapeTarget : size_t { kTwinTarget, kJpegTarget, kMaskTarget, kColourTarget, kXPngTarget };
enum ShapeText : size_t { kPictureText, kTypeText, kFillText };
enum ShapeNumber : size_t { kPptVersion, kEmf2Jpeg, kQuality, kLineColour, kMode, kTwinScale };

// A shape's picture converted ahead: the twin resized (or copied, so that the converter's files
// beside it are the worker's own) into the twin target, then the routes on it. The twin target
// stays only when it was resized, as the flow resizes the twin at the SHAPE line.
PictureOutcome RunShapePicture(const PictureRequest& r, const std::vector<std::string>& targets) {
  ShapeValues s;
  s.picture = r.texts[kPictureText];
  s.type = r.texts[kTypeText];
  s.fillFormat = r.texts[kFillText];
  s.lineColor = static_cast<uint32_t>(r.numbers[kLineColour]);
  s.pngTwin = targets[kTwinTarget];
  s.jpeg = targets[kJpegTarget];
  s.mask = targets[kMaskTarget];
  s.colour = targets[kColourTarget];
  s.xPng = targets[kXPngTarget];
  const std::string& twin = r.sources[kTwinFile];
  const int32_t scale = static_cast<int32_t>(r.numbers[kTwinScale]);
  bool resized = false;
  bool twinNotWritten = false;
  if (FileExists(twin) != 0) {
    if (scale != 0 && r.entries.pngresize != nullptr) {
      twinNotWritten =
          r.entries.pngresize(twin.c_str(), s.pngTwin.c_str(), scale) == kPicconv3NotWritten;
      resized = FileExists(s.pngTwin) != 0;
    }
    if (!resized && !fs::CopyFile(twin, s.pngTwin, true)) twinNotWritten = true;
  }
  PictureOutcome outcome;
  Attempt a{s,
            r.sources[kPictureFile],
            static_cast<int32_t>(r.numbers[kQuality]),
            0,
            0,
            r.entries,
            static_cast<uint32_t>(r.numbers[kPptVersion]),
            static_cast<uint32_t>(r.numbers[kEmf2Jpeg]),
            static_cast<int32_t>(r.numbers[kMode]),
            outcome.log};
  bool recentre = false;
  outcome.rc = ConvertPicture(a, recentre);
  // What could not be written here the flow converts again, where it fails the conversion.
  if (twinNotWritten || a.notWritten) outcome.rc = kPicconv3NotWritten;
  if (!resized) fs::RemoveFile(s.pngTwin);
  outcome.values = {static_cast<int32_t>(a.w), static_cast<int32_t>(a.h), a.alpha,
                    recentre ? 1 : 0};
  return outcome;
}

// The picture conversion of the shape at SHAPEEND: the workers' result when it serves, else the
// routes run here. Either way the log lines are written now, in order.
int32_t ConvertShapePicture(Conversion& c, Attempt& a, bool& recentre,
                            std::optional<TakenPicture>& taken,
                            const std::optional<PictureRequest>& request) {
  constexpr size_t kPictureTargets[] = {kJpegTarget, kMaskTarget, kColourTarget};
  if (taken && taken->outcome.rc == 0) {
    if (PlacePictures(*taken, *request, kPictureTargets)) {
      PlacePicture(*taken, *request, kXPngTarget);
      for (const std::string& line : taken->outcome.log) Log(line);
      const std::vector<int32_t>& v = taken->outcome.values;
      a.w = static_cast<uint32_t>(v[0]);
      a.h = static_cast<uint32_t>(v[1]);
      a.alpha = static_cast<int16_t>(v[2]);
      recentre = v[3] != 0;
      return 0;
    }
  }
  if (taken) DiscardPicture(*taken);
  const int32_t rc = ConvertPicture(a, recentre);
  for (const std::string& line : a.log) Log(line);
  if (a.notWritten) NoteWriteFailure(a.s.jpeg);
  return rc;
}

// The HTML5 copy of a defined picture (id + 1): the x-PNG when it exists, else the PNG twin. A
// picture that has neither (a metafile converted after its PNG twin failed) goes as the JPEG the
// movie took, so that the player still draws what the movie places.
void WriteHtml5Picture(Conversion& c, const ShapeValues& s, uint16_t pictureId, uint32_t w,
                       uint32_t h) {
  if (Settings().DisplayListEnabled == 0) return;
  std::string source = FileExists(s.xPng) != 0 ? s.xPng : s.pngTwin;
  const bool png = FileExists(source) != 0;
  if (!png) source = s.jpeg;
  if (FileExists(source) == 0) return;
  const char* kind = png ? "png" : "jpg";
  const std::string name =
      c.header.division != 0
          ? swf::Format("%04u%08u.%s", c.slideCounter, static_cast<unsigned>(pictureId), kind)
          : swf::Format("%08u.%s", static_cast<unsigned>(pictureId), kind);
  if (!fs::CopyFile(source, Settings().Html5FilesFolder + name, true)) {
    NoteWriteFailure(Settings().Html5FilesFolder + name);
  }
  swf::WriteDisplayLine(
      c.movies.Current().pair,
      swf::Format("<%s>%u,%u,%u</%s>", kind, static_cast<unsigned>(pictureId), w, h, kind));
  if (png) {
    AppendHtml5PngNumber(std::to_string(pictureId));
  } else {
    AppendHtml5JpgNumber(std::to_string(pictureId));
  }
}

// The bitmap (id) and its shape (id + 1) by the alpha flag and IMAGETYPE. 0 when written.
int32_t WriteShapeBitmap(Conversion& c, const ShapeValues& s, int16_t alpha, uint32_t& w,
                         uint32_t& h, uint16_t id) {
  swf::MovieFilePair& pair = c.movies.Current().pair;
  const uint32_t imageType = c.header.imageType;
  if (imageType == 0) {
    return alpha != 0
               ? assembly::WriteJpegAlphaPicture(pair, s.jpeg, s.mask, static_cast<int32_t>(w),
                                                 static_cast<int32_t>(h), id)
               : assembly::WriteJpegMaskedPicture(pair, s.jpeg, s.mask, id);
  }
  if (imageType > 2) {
    LogError("IMAGETYPE " + std::to_string(imageType) + " writes no shape picture");
    return 1;
  }
  // The lossless forms take the picture's size from its colour bitmap.
  int32_t bw = 0, bh = 0;
  RegisterWorkFile(c, s.pixels);
  if (swf::ReadBitmapSize(s.colour, &bw, &bh) != 0 || bw <= 0 || bh == 0) return 1;
  bh = std::abs(bh);
  if (swf::ConvertBmpToArgbFile(s.colour, s.pixels, bw, bh) != 0) return 1;
  w = static_cast<uint32_t>(bw);
  h = static_cast<uint32_t>(bh);
  if (imageType == 1) {
    return alpha != 0 ? assembly::WriteAlphaLosslessPicture(pair, s.pixels, s.mask, bw, bh, id)
                      : assembly::WriteMaskedLosslessPicture(pair, s.pixels, s.mask, bw, bh, id);
  }
  return alpha != 0
             ? assembly::WriteSmallerAlphaPicture(pair, s.jpeg, s.pixels, s.mask, bw, bh, id)
             : assembly::WriteSmallerMaskedPicture(pair, s.jpeg, s.pixels, s.mask, bw, bh, id);
}

void WriteHitArea(Conversion& c, uint32_t w, uint32_t h) {
  MovieContext& movie = c.movies.Current();
  swf::WriteClipHitAreaShape(movie.pair, w, h, movie.nextCharacterId);
  ++movie.nextCharacterId;
}

// The natively drawn shape, or false when its keys leave it to the picture path. The box is
// widened for the outline and the shadow.
bool WriteNative(Conversion& c, const ShapeValues& s, ShapeBox& box) {
  swf::NativeShapeKeys keys;
  keys.shapeType = s.type;
  keys.autoShapeType = s.autoShapeType;
  keys.fillFormat = s.fillFormat;
  keys.lineStyle = s.lineStyle;
  keys.lineDashStyle = s.lineDashStyle;
  keys.fillColor = s.color;
  keys.lineColor = s.lineColor;
  keys.fillTransparency = s.transparency;
  keys.lineWeight = s.lineWeight;
  keys.rotation = s.rotation;
  keys.threeD = s.threeD;
  keys.shadow = s.shadow;
  keys.shadowColor = s.shadowColor;
  keys.shadowTransparency = s.shadowTransparency;
  keys.glowColor = s.glowColor;
  keys.shapeWidth = box.w;
  keys.shapeHeight = box.h;
  if (s.shadow != 0) {
    swf::ComputeShadowGeometry(
        static_cast<uint16_t>(s.shadowType), &box.x, &box.y, &box.w, &box.h, &keys.shapeOffsetX,
        &keys.shapeOffsetY, static_cast<int16_t>(s.shadowX), static_cast<int16_t>(s.shadowY),
        &keys.polygon[0], &keys.polygon[1], &keys.polygon[2], &keys.polygon[3]);
  }
  MovieContext& movie = c.movies.Current();
  int32_t handled = 0;
  swf::WriteNativeShape(movie.pair, &movie.nextCharacterId, &handled, &box.x, &box.y, &box.w,
                        &box.h, keys);
  return handled != 0;
}

// The picture of a visible shape (step by step as the routes go). Result: true when a native
// shape was written.
bool WritePicture(Conversion& c, const ShapeValues& s, ShapeBox& box, int16_t cx, int16_t cy,
                  std::optional<TakenPicture>& taken,
                  const std::optional<PictureRequest>& request) {
  // A picture too large to take is refused before anything reads it.
  const std::string source = s.namesValid ? ResolveBackgroundPath(c, s.picture) : std::string();
  if (!source.empty() && (LogIfTooLarge(source, kMaxPictureBytes, "shape picture") ||
                          (s.pngTwin != source &&
                           LogIfTooLarge(s.pngTwin, kMaxPictureBytes, "shape picture")))) {
    WriteHitArea(c, box.w, box.h);
    return false;
  }
  if (WriteNative(c, s, box)) return true;
  MovieContext& movie = c.movies.Current();
  if (!s.namesValid || !s.writesInside) {
    LogError(!s.namesValid
                 ? "shape picture name too short, shape kept as its hit area: " + s.picture
                 : "shape picture outside the work folder, shape kept as its hit area: " +
                       s.picture);
    WriteHitArea(c, box.w, box.h);
    return false;
  }
  // Whatever stands in the picture's place but is no file is never read: the converters fail on
  // it, and this says why.
  const std::string picture = ResolveBackgroundPath(c, s.picture);
  if (!LogIfNotRegularFile(picture) && s.pngTwin != picture) LogIfNotRegularFile(s.pngTwin);
  std::vector<std::string> log;
  Attempt a{s,
            picture,
            static_cast<int32_t>(c.args.jpegQuality),
            box.w,
            box.h,
            PictureDlls().entries,
            c.header.pptVersion,
            c.header.emf2Jpeg,
            Settings().SILENTMODE,
            log};
  bool recentre = false;
  const int32_t rc = ConvertShapePicture(c, a, recentre, taken, request);
  for (const std::string* file : {&s.jpeg, &s.mask, &s.colour}) RegisterWorkFile(c, *file);
  if (rc == 0) {
    box.w = a.w;
    box.h = a.h;
    if (recentre && s.rotation != 0) {
      box.x = ToInt16(cx - static_cast<int32_t>(box.w / 2));
      box.y = ToInt16(cy - static_cast<int32_t>(box.h / 2));
    }
    const uint16_t id = movie.nextCharacterId;
    uint32_t w = box.w, h = box.h;
    if (WriteShapeBitmap(c, s, a.alpha, w, h, id) == 0) {
      WriteHtml5Picture(c, s, static_cast<uint16_t>(id + 1), box.w, box.h);
      box.w = w;
      box.h = h;
      movie.nextCharacterId = static_cast<uint16_t>(id + 2);
      return false;
    }
    LogError("shape picture not written, shape kept as its hit area: " + s.picture);
  }
  WriteHitArea(c, box.w, box.h);
  return false;
}

// ---- Buttons ----

// The first action that applies makes the shape's button (step 13's rules 2 to 9). True when a
// button was made: the record then shows it.
bool WriteShapeButton(Conversion& c, const ShapeValues& s, const ShapeMedia& media,
                      uint16_t picture, SlideObject& record) {
  const EngineSettings& settings = Settings();
  // A movie of AVM1 whose generated scripts the user's replace gets no buttons: their writers
  // write nothing, and the record must never show a character that does not exist.
  if (settings.ScriptMode == 1 && settings.AsOption != 0) return false;
  ButtonAction action;
  auto jump = [&](const std::string& target, bool slideReference, ButtonTrigger trigger) {
    if (target.empty()) return false;
    action = {ButtonKind::Jump, trigger, ResolveButtonLabel(c, target, slideReference)};
    return !action.target.empty();
  };
  if (!jump(s.clickAction, false, ButtonTrigger::Click) &&
      !jump(s.clickLink2, true, ButtonTrigger::Click) &&
      !jump(s.overAction, false, ButtonTrigger::Over) &&
      !jump(s.overLink2, true, ButtonTrigger::Over)) {
    if (!s.clickLink1.empty()) {
      action = {ButtonKind::Link, ButtonTrigger::Click, s.clickLink1};
    } else if (!s.overLink1.empty()) {
      action = {ButtonKind::Link, ButtonTrigger::Over, s.overLink1};
    } else if (media.clickSoundId != 0 || media.overSoundId != 0) {
      action = {ButtonKind::SoundsOnly, ButtonTrigger::Click, ""};
    } else {
      action = {};
    }
  }
  MovieContext& movie = c.movies.Current();
  const uint16_t buttonId = movie.nextCharacterId;
  bool sprite = false;
  const std::string clickSound = media.clickSoundId != 0 ? s.clickSound : std::string();
  if (WriteObjectButton(c, action, picture, buttonId, sprite, clickSound) != 0) {
    // No action, or a button its writer refused (an over-long address): the picture is placed
    // plainly.
    record.kind = kObjectPlain;
    return false;
  }
  if (sprite) record.kind = kObjectScriptedSprite;
  record.characterId = buttonId;
  record.faceButton = buttonId;
  record.buttonFace = picture;
  movie.nextCharacterId = static_cast<uint16_t>(buttonId + 1);
  return true;
}

int32_t ShapeKind(const std::string& type) {
  if (type == "AUTOSHAPE") return 1;
  if (type == "PICTURE") return 2;
  if (type == "TABLE") return 3;
  if (type == "LINE") return 4;
  if (type == "TEXTBOX") return 5;
  return 0;
}

// ITEMINFO 1: the shape's number in the item list; EXTRACONV 2 copies its picture into the shapes
// folder as "S%05d" + its extension.
void CountItem(Conversion& c, const ShapeValues& s) {
  const HeaderOptions& h = c.header;
  if (h.itemInfo != 1 || s.picture == "INVISIBLE") return;
  ++c.slides.shapeItemCounter;
  if (h.extraConv != 2 || s.picture.size() < 4) return;
  const std::string name = swf::Format("S%05u.", static_cast<unsigned>(c.slides.shapeItemCounter)) +
                           GetExtension(s.picture);
  const std::string source = ResolveBackgroundPath(c, s.picture);
  if (fs::FileSize(source) > kMaxPictureBytes) return;  // refused where the shape is written
  // Only into the folder the listing made (in the stage: it lands with the movie).
  const std::string folder = OutputWritePath(c, ReplaceExtension(c.args.outputPath, "shapes"));
  if (!fs::IsDirectory(folder)) return;
  fs::CopyFile(source, folder + "/" + name, true);
}

}  // namespace

ShapeBox ShapeBoxOf(double left, double top, double width, double height) {
  ShapeBox box;
  box.x = static_cast<int16_t>(pagescan::TruncateToInt32(std::floor(left)));
  box.y = static_cast<int16_t>(pagescan::TruncateToInt32(std::floor(top)));
  auto side = [](double edge, double size, int16_t start) -> uint32_t {
    const double v = std::trunc(edge + size - start);
    if (!std::isfinite(v) || v <= 0.0) return 0;
    return v >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
  };
  box.w = side(left, width, box.x);
  box.h = side(top, height, box.y);
  return box;
}

std::optional<PictureRequest> ShapePictureRequest(const Conversion& c, const ShapeValues& s) {
  if (!s.namesValid || !s.writesInside || s.picture == "INVISIBLE" || s.soundHide != 0) {
    return std::nullopt;
  }
  // Refused (and logged) where the shape is written.
  const std::string source = ResolveBackgroundPath(c, s.picture);
  if (fs::FileSize(source) > kMaxPictureBytes || fs::FileSize(s.pngTwin) > kMaxPictureBytes) {
    return std::nullopt;
  }
  const HeaderOptions& h = c.header;
  PictureRequest r;
  r.run = &RunShapePicture;
  r.sources = {source, s.pngTwin};
  r.targets = {s.pngTwin, s.jpeg, s.mask, s.colour, s.xPng};
  r.texts = {s.picture, s.type, s.fillFormat};
  r.numbers = {h.pptVersion,          h.emf2Jpeg,     c.args.jpegQuality, s.lineColor,
               Settings().SILENTMODE, PngTwinScale(c)};
  r.entries = PictureDlls().entries;
  return r;
}

PictureRoute ChoosePictureRoute(const std::string& picture, uint32_t pptVersion,
                                const std::string& shapeType) {
  if (picture.size() >= 3 && picture.compare(picture.size() - 3, 3, "wmf") == 0) {
    return PictureRoute::Wmf;
  }
  if (pptVersion == 90) return PictureRoute::Metafile;
  if (shapeType == "AUTOSHAPE" || shapeType == "LINE" || shapeType == "GROUP") {
    return PictureRoute::PngShape;
  }
  if (shapeType == "TABLE") return PictureRoute::PngTable;
  return PictureRoute::PngOther;
}

void WriteShapeEnd(Conversion& c) {
  ShapeValues& s = c.slides.shape;
  const HeaderOptions& h = c.header;
  // The workers' result for this block: its resized twin goes into place now, as the flow would
  // have resized it at the SHAPE line.
  const std::optional<PictureRequest> request =
      c.ahead.Running() ? ShapePictureRequest(c, s) : std::nullopt;
  std::optional<TakenPicture> taken;
  if (request) taken = c.ahead.Take(*request, c.lineNumber);
  // Without the resize left to it the worker's twin is not the one the flow converts.
  if (taken && !s.twinAhead) {
    DiscardPicture(*taken);
    taken.reset();
  }
  if (s.twinAhead) {
    if (taken) {
      if (PlacePicture(*taken, *request, kTwinTarget))
        fs::RemoveFile(h.workFolder + kTwinResizeTemp);
    } else {
      ResizePngTwin(c, s);
    }
    s.twinAhead = false;
  }
  c.slides.lastShapeId = s.shapeId;
  if (c.movies.Current().nextCharacterId > kLastShapeId) {
    LogError("shape left out: no character ids are left");
  } else {
    CountItem(c, s);
    const std::string picture = s.soundHide != 0 ? std::string("INVISIBLE") : s.picture;

    int16_t left = 0, top = 0;
    int32_t found = 0;
    if (h.pptVersion <= 140) {
      found = ReadImgPosition(h.workFolder, h.filesFolder1, c.slides.pageNumber, h.width, h.height,
                              left, top, static_cast<int32_t>(s.shapeId),
                              static_cast<int32_t>(h.pptVersion));
    }
    ShapeBox box = ShapeBoxOf(s.left, s.top, s.width, s.height);
    const int16_t cx = ToInt16(box.x + static_cast<int32_t>(box.w / 2));
    const int16_t cy = ToInt16(box.y + static_cast<int32_t>(box.h / 2));
    if (s.rotation != 0) {
      RotatedRectBounds(box.x, box.y, box.w, box.h, static_cast<uint16_t>(s.rotation));
    }
    const bool wZero = box.w == 0, hZero = box.h == 0;

    // Mouse-over wins over click.
    if (!s.overAction.empty() || !s.overLink1.empty() || !s.overLink2.empty()) {
      s.clickLink1.clear();
      s.clickLink2.clear();
      s.clickSound.clear();
    }

    // The movie's clip, its HTML5 video and the button sounds; a sound over several slides of a
    // divided output takes the shape into the main movie.
    ShapeMediaKeys keys = MediaKeysOf(s, box);
    ShapeMedia media;
    PrepareShapeMedia(c, keys, media);
    box.w = media.width;
    box.h = media.height;

    bool native = false;
    if (picture != "INVISIBLE") {
      native = WritePicture(c, s, box, cx, cy, taken, request);
    } else {
      WriteHitArea(c, box.w, box.h);
    }
    const uint16_t pictureId = static_cast<uint16_t>(c.movies.Current().nextCharacterId - 1);
    if (wZero) box.x = ToInt16(box.x - static_cast<int32_t>(box.w / 2));
    if (hZero) box.y = ToInt16(box.y - static_cast<int32_t>(box.h / 2));
    if (media.movie.empty() && media.soundFile.empty() && found == 1 && (left != 0 || top != 0)) {
      box.x = left;
      box.y = top;
    }

    SlideObject& record = c.slides.tables.objects[s.zIndex];
    record.shapeKind = ShapeKind(s.type);
    InitObjectPlacement(record);
    record.kind = kObjectPlain;
    record.x = record.startX = box.x;
    record.y = record.startY = box.y;
    record.width = static_cast<int16_t>(std::min<uint32_t>(box.w, INT16_MAX));
    record.height = static_cast<int16_t>(std::min<uint32_t>(box.h, INT16_MAX));
    // A native shape holds its fill's alpha itself: placing it with that alpha again would apply
    // the transparency twice and fade its outline.
    const int16_t alpha =
        native ? int16_t{255}
               : static_cast<int16_t>(swf::TruncateToInt64((1.0 - s.transparency) * 255));
    record.alpha = record.startAlpha = alpha;
    record.fillColor = static_cast<int32_t>(s.color);
    record.lineColor = static_cast<int32_t>(s.lineColor);
    record.mediaSlot = 0;
    record.loopFlag = 0;
    record.characterId = pictureId;
    record.ownPictureId = 0;
    keys.x = box.x;
    keys.y = box.y;
    keys.width = box.w;
    keys.height = box.h;
    FinishShapeMedia(c, keys, media, pictureId, picture == "INVISIBLE", record);

    // A shape gone to the media table plays from there: no actions of its own.
    if (record.mediaSlot == 0 && record.pieceCount != 0) {
      // A sound clip of this slide is the shape's character and takes no action.
      bool button = false;
      if (media.soundClip == 0) {
        button = WriteShapeButton(c, s, media, pictureId, record);
        if (!button && !keys.flash.empty()) WriteFlashHolder(c, keys, record);
      }
      ShowVideoClip(media, pictureId, record);
      // AVM1 gives its sounds to a button, never to a clip or a picture.
      if (Settings().ScriptMode != 1 || (button && record.characterId != media.videoClip)) {
        WriteObjectSoundButtons(c, media.clickSoundId, media.overSoundId, record.characterId);
      }
    }
    if (s.picture != "INVISIBLE") record.itemNumber = c.slides.shapeItemCounter;

    c.slides.tables.highestShapeIndex = std::max(c.slides.tables.highestShapeIndex, s.zIndex);
  }
  // What the flow did not use of the workers' result (a native shape, a picture left out).
  if (taken) DiscardPicture(*taken);
  if (Settings().SILENTMODE == 0) {
    ReportProgressText("");
    DoEvent();
  }
  if (h.division != 0) SwitchToMainMovie(c.movies);
}

}  // namespace driver
