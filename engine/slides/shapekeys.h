// The shape blocks of a slide (SHAPE .. SHAPEEND): every key of the block collected into the
// shape's values, media keys included (their files resolved as the keys are read), and at
// SHAPEEND the shape itself (shapepictures.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "engine/slides/picturesahead.h"

namespace driver {

struct Conversion;
struct KeyHandler;

// Glow colour of a block without SHAPEGLOWCOLOR.
inline constexpr uint32_t kShapeNoGlow = 0x80000000u;

// The shape accumulator. Lengths are pixels (scaled by SIZESCALE, not rounded); colours
// 0x00BBGGRR. "Kept" values survive from block to block (a block without the key keeps the
// previous shape's value); the others return to their defaults at every SHAPE line.
struct ShapeValues {
  // SHAPE and the names derived from it ("" when the value is under 4 bytes: no stem).
  std::string picture;  // the exported picture, or "INVISIBLE"
  bool namesValid = false;
  std::string pngTwin;       // stem + "png"
  std::string xPng;          // the value without its last 4 characters + "x.png"
  std::string jpeg;          // stem + "jpg"
  std::string mask;          // stem + "bmp"
  std::string colour;        // stem + "bms"
  std::string pixels;        // stem + "bmd"
  bool writesInside = true;  // every file the block writes lies inside the work folder
  bool twinAhead = false;    // the twin's resize left to SHAPEEND, where the workers' result waits

  std::string name;                                         // SHAPENAME (kept)
  double top = 0.0, left = 0.0, width = 0.0, height = 0.0;  // kept
  uint16_t zIndex = 0;                                      // SHAPEZORDER as record index (kept)
  int32_t rotation = 0;
  uint32_t color = 0;
  double transparency = 0.0;
  uint32_t glowColor = kShapeNoGlow;
  uint32_t lineColor = 0;
  std::string lineStyle, lineDashStyle;
  double lineWeight = 0.0;
  uint32_t shapeId = 0, altId = 0;
  std::string type, autoShapeType, fillFormat;
  int32_t threeD = 0, shadow = 0;
  uint32_t shadowType = 0;
  uint32_t shadowColor = 0;
  int32_t shadowX = 0, shadowY = 0;
  double shadowTransparency = 0.0;
  int32_t flip = 0;  // 1 horizontal + 2 vertical
  // SHAPEBEGINARROWHEADSTYLE, ...LENGTH, ...WIDTH, SHAPEENDARROWHEADSTYLE, ...LENGTH, ...WIDTH
  // (kept).
  std::array<std::string, 6> arrowheads;

  std::string clickAction, overAction;
  std::string clickSound, overSound;  // empty unless IsSoundFileName accepts them
  std::string clickLink1, clickLink2, overLink1, overLink2;

  // Media (the movie, sound and Flash holder of the shape).
  std::string movie;  // a resolved file, "EMBEDED" or ""
  std::string flash;  // an existing ".swf" file or ""
  int32_t flashScaleMode = 0;
  int32_t flashAlignMode = 0;
  int32_t flashBgColor = 0xFFFFFF;
  std::string sound;  // a resolved file, "EMBEDED" or ""
  int32_t moviePlayOnEntry = 0, movieLoop = 0, movieRewind = 0;
  int32_t soundPlayOnEntry = 0, soundLoop = 0, soundHide = 0;
  uint32_t movieStopAfter = 0, soundStopAfter = 0;  // slides, cut at SLIDECOUNT (never below 1)
};

std::span<const KeyHandler> ShapeKeyHandlers();

// The work file the PNG twin is resized into before it replaces the twin.
inline constexpr const char* kTwinResizeTemp = "imgtemp.png";
// The scale newer exports' PNG twins are resized to at the SHAPE line; 0 when they are not.
int32_t PngTwinScale(const Conversion& c);
// Newer exports give the PNG twin at the slide's size: it is resized in place to the movie's
// scale.
void ResizePngTwin(Conversion& c, const ShapeValues& s);

// The description lines read ahead of the flow: the shape block being read.
struct ShapeForesight {
  bool open = false;
  uint64_t span = 0;  // lines since its SHAPE line
  ShapeValues values;
  std::set<std::string> twins;  // the PNG twins of the blocks read so far
};
// The picture conversion a block will ask for at its SHAPEEND line, as far as its keys and the
// header read so far tell (the flow checks it again there).
std::optional<ForeseenPicture> ForeseeShapePicture(const Conversion& c, ShapeForesight& f,
                                                   std::string_view line);

// A slide count value (SHAPEMOVIESTOPAFTER, SHAPESOUNDSTOPAFTER) cut so that the medium stops on
// the last slide at the latest; at least 1 once it was nonzero.
uint32_t StopAfterSlides(uint32_t value, uint32_t slide, uint32_t slideCount);

}  // namespace driver
