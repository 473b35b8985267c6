/*
 * Collects the lines of a shape block into one accumulator, c.slides.shape, through a table that
 * pairs each key with a handler. A SHAPE line builds a new accumulator and derives the picture's
 * file names, the following keys fill in single fields, and SHAPEEND passes the finished values to
 * WriteShapeEnd. ForeseeShapePicture goes through the same keys ahead of the flow, but with a
 * ShapeForesight of its own, so it leaves the flow's accumulator alone. What it returns lets a
 * worker start the conversion that the flow asks for later, provided both arrive at equal
 * requests.
 */
#include "engine/slides/shapekeys.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/assembly/picconvert.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/objecttable.h"
#include "engine/core/progresshooks.h"
#include "engine/core/utils.h"
#include "engine/core/writefailure.h"
#include "engine/input/descriptionlines.h"
#include "engine/input/exportpages.h"
#include "engine/slides/background.h"
#include "engine/slides/conversion.h"
#include "engine/slides/shapepictures.h"
#include "platform/fs.h"

namespace driver {
namespace fs = platform::fs;

namespace {

// OnShape assigns into this object instead of replacing it, so a reference taken from here stays
// good across a SHAPE line.
ShapeValues& Shape(Conversion& c) { return c.slides.shape; }

// sizeScale counts ten-thousandths: with 7500 a length of 200 becomes 150.0. The fraction is kept.
double Scaled(const Conversion& c, const std::string& v) {
  return ReadReal(v) * c.header.sizeScale / 10000;
}

// A colour key: a negative text or a value past 0xFFFFFF is black.
uint32_t Colour(const std::string& v) {
  // The sign is looked for in the text, since an unsigned value can no longer show it. 16777215
  // (0xFFFFFF) is kept, 16777216 becomes 0.
  const uint32_t value = ReadUnsigned(v);
  return (!v.empty() && v[0] == '-') || value > 0xFFFFFF ? 0 : value;
}

// The keys set only by the exact value "TRUE".
template <int32_t ShapeValues::*Field>
void OnTrue(Conversion& c, const std::string& v) {
  // Any other text leaves the field as it is, so a later "FALSE" does not undo an earlier "TRUE"
  // of the same block; the next SHAPE line does.
  if (v == "TRUE") Shape(c).*Field = 1;
}
// The field is a template argument, which gives each field a plain function of the handler's
// signature that the table can point to.
template <std::string ShapeValues::*Field>
void OnText(Conversion& c, const std::string& v) {
  Shape(c).*Field = v;
}
template <double ShapeValues::*Field>
void OnLength(Conversion& c, const std::string& v) {
  Shape(c).*Field = Scaled(c, v);
}
template <uint32_t ShapeValues::*Field>
void OnColour(Conversion& c, const std::string& v) {
  Shape(c).*Field = Colour(v);
}
template <int32_t ShapeValues::*Field>
void OnSigned(Conversion& c, const std::string& v) {
  Shape(c).*Field = pagescan::ReadSigned(v);
}
// The table instantiates this for 0 to 5, the whole range of the six-element array, so the
// unchecked index stays within it.
template <size_t Index>
void OnArrowhead(Conversion& c, const std::string& v) {
  Shape(c).arrowheads[Index] = v;
}

// The derived names of the picture; "" throughout when the value has no stem.
void SetDerivedNames(const Conversion& c, ShapeValues& s, const std::string& value) {
  s.picture = value;
  // The names are made by cutting an extension of a dot and three letters, so a shorter value has
  // nothing to cut. "INVISIBLE" is long enough and gets names as well, which is why callers test
  // for it separately.
  s.namesValid = value.size() >= 4;
  s.pngTwin = s.xPng = s.jpeg = s.mask = s.colour = s.pixels = "";
  s.writesInside = true;
  if (!s.namesValid) return;
  const std::string path = ResolveBackgroundPath(c, value);
  // The stem keeps its dot: "img5.png" gives "img5." and from it "img5.jpg", while the x picture
  // loses the dot too and becomes "img5x.png".
  const std::string stem = path.substr(0, path.size() - 3);
  s.pngTwin = stem + "png";
  s.xPng = path.substr(0, path.size() - 4) + "x.png";
  s.jpeg = stem + "jpg";
  s.mask = stem + "bmp";
  s.colour = stem + "bms";
  s.pixels = stem + "bmd";
  const std::string& work = c.header.workFolder;
  // Without a given work folder no file can be shown to lie inside it, so the block may write
  // none.
  if (!c.header.workFolderGiven) {
    s.writesInside = false;
    return;
  }
  // One file outside is enough to turn the flag off for the whole block; it is not kept per file.
  for (const std::string* file : {&s.pngTwin, &s.xPng, &s.jpeg, &s.mask, &s.colour, &s.pixels}) {
    s.writesInside = s.writesInside && fs::IsInside(work, *file);
  }
  // The picture's own file is registered for deletion: it must lie inside too.
  if (value != "INVISIBLE") s.writesInside = s.writesInside && fs::IsInside(work, path);
}

// The new values are built on the side and moved in at the end, because the kept ones must still
// be read from the previous block.
void OnShape(Conversion& c, const std::string& v) {
  // The previous work may have left the main movie current; a block starts on the slide's movie.
  if (c.header.division != 0) SwitchToSlideMovie(c.movies);
  ShapeValues& s = Shape(c);
  // Kept values survive the reset.
  ShapeValues fresh;
  fresh.name = s.name;
  fresh.top = s.top;
  fresh.left = s.left;
  fresh.width = s.width;
  fresh.height = s.height;
  fresh.zIndex = s.zIndex;
  fresh.arrowheads = s.arrowheads;
  // Has to come before the resize and the registration below, which rely on the names, namesValid
  // and writesInside of the new values.
  SetDerivedNames(c, fresh, v);
  // A block whose picture the workers convert has its twin resized with it (at SHAPEEND).
  fresh.twinAhead = c.ahead.Holds(c.lineNumber);
  if (!fresh.twinAhead) ResizePngTwin(c, fresh);
  if (v != "INVISIBLE" && fresh.namesValid && fresh.writesInside) {
    RegisterWorkFile(c, ResolveBackgroundPath(c, v));
    RegisterWorkFile(c, fresh.pngTwin);
    RegisterWorkFile(c, fresh.xPng);
  }
  s = std::move(fresh);
}

void OnTransparency(Conversion& c, const std::string& v) {
  const double t = ReadReal(v);
  // A value out of range becomes opaque rather than the nearest bound: 1.2 gives 0.0, not 1.0. NaN
  // needs its own test because both comparisons are false for it.
  Shape(c).transparency = (t < 0.0 || t > 1.0 || std::isnan(t)) ? 0.0 : t;
}

void OnLineWeight(Conversion& c, const std::string& v) {
  double w = ReadReal(v);
  // Written as a negation so that NaN also ends up as 1. With the floor below, 0.5 gives 1 and
  // 2.75 gives 2.
  if (!(w >= 1.0)) w = 1.0;
  Shape(c).lineWeight = std::floor(w);
}

void OnZOrder(Conversion& c, const std::string& v) {
  ShapeValues& s = Shape(c);
  s.zIndex = ClampZOrder(c.slides.tables, ReadUnsigned(v));
  if (Settings().SILENTMODE == 0) {
    // The progress text shows half the record index: index 14 is reported as "SHAPE7".
    ReportProgressText(("SHAPE" + std::to_string(s.zIndex / 2)).c_str());
    DoEvent();
  }
}

void OnAltId(Conversion& c, const std::string& v) {
  ShapeValues& s = Shape(c);
  s.altId = ReadUnsigned(v);
  // The lookup is only a fallback for a block that has had no nonzero SHAPEID so far; a SHAPEID
  // line after this one overwrites its result.
  if (s.shapeId == 0) {
    s.shapeId = ReadImgShapeNumber(c.header.workFolder, c.header.filesFolder1, c.slides.pageNumber,
                                   static_cast<int32_t>(s.altId));
  }
}

void OnShapeId(Conversion& c, const std::string& v) { Shape(c).shapeId = ReadUnsigned(v); }
void OnRotation(Conversion& c, const std::string& v) {
  Shape(c).rotation = static_cast<int32_t>(ReadUnsigned(v));
}
void OnGlowColor(Conversion& c, const std::string& v) {
  // Read as signed so that a negative number keeps its bits: -2147483648 becomes 0x80000000, which
  // equals kShapeNoGlow.
  Shape(c).glowColor = static_cast<uint32_t>(pagescan::ReadSigned(v));
}
void OnShadowType(Conversion& c, const std::string& v) { Shape(c).shadowType = StrToUl(v, 10); }
void OnShadowTransparency(Conversion& c, const std::string& v) {
  Shape(c).shadowTransparency = ReadReal(v);
}
void OnHorizontalFlip(Conversion& c, const std::string& v) {
  // The two flips are separate bits, so their keys may come in either order and both together give
  // 3.
  if (v == "TRUE") Shape(c).flip |= 1;
}
void OnVerticalFlip(Conversion& c, const std::string& v) {
  if (v == "TRUE") Shape(c).flip |= 2;
}

template <std::string ShapeValues::*Field>
void OnButtonSound(Conversion& c, const std::string& v) {
  // A rejected name empties the field, which also drops a sound set earlier in the block.
  Shape(c).*Field = IsSoundFileName(v) != 0 ? v : std::string();
}

void OnMovie(Conversion& c, const std::string& v) {
  ShapeValues& s = Shape(c);
  s.movie = v;
  // The literal stays in place as a request to search the package and the export at SHAPEEND.
  if (v == "EMBEDED") return;
  if (IsShapeMovieFileName(v) == 0) s.movie.clear();
  if (s.movie.empty()) return;
  s.movie = ResolveMediaPath(c.header.originalFileName, s.movie);
  if (s.movie.empty()) {
    // Found by the SHAPENAME read so far. That value is kept between blocks, so the name has to
    // come before SHAPEMOVIE or the previous shape's name is used.
    s.movie = ReadVideoBySourceRef(c.header.workFolder, c.header.filesFolder1, c.slides.pageNumber,
                                   s.name);
  }
}

void OnFlash(Conversion& c, const std::string& v) {
  ShapeValues& s = Shape(c);
  s.flash = IsSwfFileName(v) != 0 ? v : std::string();
  if (s.flash.empty()) return;
  // A bare name lies beside the presentation; a path in either separator is taken as it is.
  if (platform::fs::LastSeparator(s.flash) == std::string::npos) {
    // No separator is added here, so the folder part has to end with one.
    s.flash = GetFolderPart(c.header.originalFileName) + s.flash;
  }
  // Checked now so that later steps can take a non-empty field as a file that was there.
  if (FileExists(s.flash) == 0) {
    LogError("flash movie not found, the shape is placed without it: " + s.flash);
    s.flash.clear();
  }
}

void OnSound(Conversion& c, const std::string& v) {
  if (v.empty()) return;
  ShapeValues& s = Shape(c);
  s.sound = v;
  if (v == "EMBEDED") return;
  // A name of another type ends with no sound at all, while a sound file that cannot be resolved
  // falls back to "EMBEDED" below.
  if (IsSoundFileName(v) == 0) s.sound.clear();
  if (s.sound.empty()) return;
  s.sound = ResolveMediaPath(c.header.originalFileName, s.sound);
  // Not beside the presentation either: looked up in the export at SHAPEEND.
  if (s.sound.empty()) s.sound = "EMBEDED";
}

template <uint32_t ShapeValues::*Field>
void OnStopAfter(Conversion& c, const std::string& v) {
  // Cut against the slide count known at this line, so the header has to be read before the shape
  // blocks.
  Shape(c).*Field = StopAfterSlides(ReadUnsigned(v), c.slideCounter, c.header.slideCount);
}

// The field is an ordinary argument here, so the table entries wrap the call in lambdas without
// captures, which convert to handler pointers.
void OnFlashNumber(Conversion& c, const std::string& v, int32_t ShapeValues::*field) {
  Shape(c).*field = static_cast<int32_t>(ReadUnsigned(v));
}

void OnShapeEnd(Conversion& c, const std::string&) { WriteShapeEnd(c); }

// Besides serving the flow, the table tells ForeseeShapePicture which keys belong to a block: a
// key that is not listed here ends the foreseen block.
constexpr KeyHandler kShapeKeys[] = {
    {"SHAPE", &OnShape},
    {"SHAPENAME", &OnText<&ShapeValues::name>},
    {"SHAPETOP", &OnLength<&ShapeValues::top>},
    {"SHAPELEFT", &OnLength<&ShapeValues::left>},
    {"SHAPEWIDTH", &OnLength<&ShapeValues::width>},
    {"SHAPEHEIGHT", &OnLength<&ShapeValues::height>},
    {"SHAPEROTATION", &OnRotation},
    {"SHAPECOLOR", &OnColour<&ShapeValues::color>},
    {"SHAPETRANSPARENCY", &OnTransparency},
    {"SHAPEGLOWCOLOR", &OnGlowColor},
    {"LINECOLOR", &OnColour<&ShapeValues::lineColor>},
    {"LINESTYLE", &OnText<&ShapeValues::lineStyle>},
    {"LINEDASHSTYLE", &OnText<&ShapeValues::lineDashStyle>},
    {"LINEWEIGHT", &OnLineWeight},
    {"SHAPEZORDER", &OnZOrder},
    {"SHAPEID", &OnShapeId},
    {"SHAPEALTID", &OnAltId},
    {"SHAPETYPE", &OnText<&ShapeValues::type>},
    {"SHAPEAUTOSHAPETYPE", &OnText<&ShapeValues::autoShapeType>},
    {"FILLFORMAT", &OnText<&ShapeValues::fillFormat>},
    {"SHAPETHREED", &OnTrue<&ShapeValues::threeD>},
    {"SHAPESHADOW", &OnTrue<&ShapeValues::shadow>},
    {"SHAPESHADOWTYPE", &OnShadowType},
    {"SHAPESHADOWCOLOR", &OnColour<&ShapeValues::shadowColor>},
    {"SHAPESHADOWX", &OnSigned<&ShapeValues::shadowX>},
    {"SHAPESHADOWY", &OnSigned<&ShapeValues::shadowY>},
    {"SHAPESHADOWTRANSPARENCY", &OnShadowTransparency},
    {"SHAPEHORIZONTALFLIP", &OnHorizontalFlip},
    {"SHAPEVERTICALFLIP", &OnVerticalFlip},
    {"SHAPEBEGINARROWHEADSTYLE", &OnArrowhead<0>},
    {"SHAPEBEGINARROWHEADLENGTH", &OnArrowhead<1>},
    {"SHAPEBEGINARROWHEADWIDTH", &OnArrowhead<2>},
    {"SHAPEENDARROWHEADSTYLE", &OnArrowhead<3>},
    {"SHAPEENDARROWHEADLENGTH", &OnArrowhead<4>},
    {"SHAPEENDARROWHEADWIDTH", &OnArrowhead<5>},
    {"SHAPECLICKACTION", &OnText<&ShapeValues::clickAction>},
    {"SHAPEOVERACTION", &OnText<&ShapeValues::overAction>},
    {"SHAPECLICKSOUND", &OnButtonSound<&ShapeValues::clickSound>},
    {"SHAPEOVERSOUND", &OnButtonSound<&ShapeValues::overSound>},
    {"SHAPECLICKLINK1", &OnText<&ShapeValues::clickLink1>},
    {"SHAPECLICKLINK2", &OnText<&ShapeValues::clickLink2>},
    {"SHAPEOVERLINK1", &OnText<&ShapeValues::overLink1>},
    {"SHAPEOVERLINK2", &OnText<&ShapeValues::overLink2>},
    {"SHAPEMOVIE", &OnMovie},
    {"SHAPEFLASH", &OnFlash},
    {"SHAPEFLASHSCALEMODE",
     [](Conversion& c, const std::string& v) {
       OnFlashNumber(c, v, &ShapeValues::flashScaleMode);
     }},
    {"SHAPEFLASHALIGNMODE",
     [](Conversion& c, const std::string& v) {
       OnFlashNumber(c, v, &ShapeValues::flashAlignMode);
     }},
    {"SHAPEFLASHBGCOLOR", &OnSigned<&ShapeValues::flashBgColor>},
    {"SHAPESOUND", &OnSound},
    {"SHAPEMOVIEPLAYONENTRY", &OnTrue<&ShapeValues::moviePlayOnEntry>},
    {"SHAPEMOVIELOOP", &OnTrue<&ShapeValues::movieLoop>},
    {"SHAPEMOVIEREWIND", &OnTrue<&ShapeValues::movieRewind>},
    {"SHAPESOUNDPLAYONENTRY", &OnTrue<&ShapeValues::soundPlayOnEntry>},
    {"SHAPESOUNDLOOP", &OnTrue<&ShapeValues::soundLoop>},
    {"SHAPESOUNDHIDE", &OnTrue<&ShapeValues::soundHide>},
    {"SHAPEMOVIESTOPAFTER", &OnStopAfter<&ShapeValues::movieStopAfter>},
    {"SHAPESOUNDSTOPAFTER", &OnStopAfter<&ShapeValues::soundStopAfter>},
    {"SHAPEEND", &OnShapeEnd},
};

}  // namespace

// The span refers to a table of static lifetime, so callers may hold on to it.
std::span<const KeyHandler> ShapeKeyHandlers() { return kShapeKeys; }

int32_t PngTwinScale(const Conversion& c) {
  const HeaderOptions& h = c.header;
  if (h.pptVersion < 120 || PictureDlls().entries.pngresize == nullptr) return 0;
  // The resize writes this file and then deletes it, so it must lie inside the work folder before
  // anything else is tried.
  if (!fs::IsInside(h.workFolder, h.workFolder + kTwinResizeTemp)) return 0;
  int32_t scale = static_cast<int32_t>(h.sizeScale);
  // From version 150 on three quarters of the scale apply: 10000 becomes 7500. The product is
  // formed in 64 bits so that it cannot overflow before the division.
  if (h.pptVersion >= 150) scale = static_cast<int32_t>(int64_t{scale} * 3 / 4);
  return scale;
}

// The copy runs only when the resize wrote its file, so a stale work file never replaces the
// twin.
void ResizePngTwin(Conversion& c, const ShapeValues& s) {
  const int32_t scale = PngTwinScale(c);
  // The twin is overwritten in place, hence the demand that the block writes inside the work
  // folder. A missing twin is no error.
  if (scale == 0 || !s.namesValid || !s.writesInside || FileExists(s.pngTwin) == 0) return;
  const std::string temp = c.header.workFolder + kTwinResizeTemp;
  fs::RemoveFile(temp);
  // A twin left at its old size would change the picture: a write failure.
  if (PngResize(s.pngTwin, temp, scale) == kPicconv3NotWritten) NoteWriteFailure(temp);
  // When the resize made no file the twin keeps its old content; a copy that fails is noted
  // against the twin, not the work file.
  if (FileExists(temp) != 0 && !fs::CopyFile(temp, s.pngTwin, true)) NoteWriteFailure(s.pngTwin);
  fs::RemoveFile(temp);
}

std::optional<ForeseenPicture> ForeseeShapePicture(const Conversion& c, ShapeForesight& f,
                                                   std::string_view line) {
  const DescriptionLine split = SplitDescriptionLine(line);
  // A new SHAPE line starts over even when the block before it had no SHAPEEND, so the span is
  // always counted from the latest one.
  if (split.key == "SHAPE") {
    f.open = true;
    f.span = 0;
    // Kept values are not carried over here: only the names and the few keys handled below are
    // tracked.
    f.values = ShapeValues{};
    SetDerivedNames(c, f.values, split.value);
    return std::nullopt;
  }
  if (!f.open) return std::nullopt;
  ++f.span;
  // Only a block of shape keys up to its SHAPEEND is foreseen.
  const bool shapeKey = std::any_of(std::begin(kShapeKeys), std::end(kShapeKeys),
                                    [&](const KeyHandler& k) { return k.key == split.key; });
  ShapeValues& s = f.values;
  if (!shapeKey) {
    f.open = false;
  } else if (split.key == "SHAPETYPE") {
    s.type = split.value;
  } else if (split.key == "FILLFORMAT") {
    s.fillFormat = split.value;
  } else if (split.key == "LINECOLOR") {
    // Converted exactly as the flow does it. Take compares the two requests for equality, so any
    // difference would throw the worker's result away.
    s.lineColor = Colour(split.value);
  } else if (split.key == "SHAPESOUNDHIDE") {
    if (split.value == "TRUE") s.soundHide = 1;
  } else if (split.key == "SHAPEEND") {
    f.open = false;
    // A twin named before has been resized by the flow meanwhile (a state only the flow
    // knows), and a shape that may be drawn natively converts no picture: both stay in the flow.
    const bool named = !f.twins.insert(s.pngTwin).second;
    // The twin was entered in the set before this test, so a block that is not foreseen still
    // marks its twin for the blocks after it.
    if (named || s.type == "AUTOSHAPE" || s.type == "TEXTBOX") return std::nullopt;
    std::optional<PictureRequest> request = ShapePictureRequest(c, s);
    if (request) return ForeseenPicture{std::move(*request), f.span};
  }
  return std::nullopt;
}

uint32_t StopAfterSlides(uint32_t value, uint32_t slide, uint32_t slideCount) {
  if (value == 0) return 0;
  // Summed in 64 bits so that a huge count cannot wrap. On slide 8 of 10 a count of 5 would end on
  // slide 12, so it is cut to 10 - 8 + 1 = 3: slides 8, 9 and 10.
  const int64_t last = int64_t{slide} + value - 1;
  if (last <= int64_t{slideCount}) return value;
  // The lower bound matters when the slide lies past the count: slide 12 of 10 would give -1 and
  // yields 1.
  return static_cast<uint32_t>(std::max<int64_t>(1, int64_t{slideCount} - slide + 1));
}

}  // namespace driver
