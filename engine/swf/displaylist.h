// Display-list tags (PlaceObject2/3, RemoveObject2), frame ends, the slide-end label, the small
// DoAction writers that set movie variables, and a sprite built from parts. Each writer writes
// its display line (while the display list is on) before its tag, and returns 0 or the first
// write error. Positions in pixels, rotations in whole degrees, alpha 0..255, scales as doubles.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/swf/output.h"

namespace swf {

// Tag codes written here and by the button writers.
constexpr uint16_t kTagEnd = 0;
constexpr uint16_t kTagShowFrame = 1;
constexpr uint16_t kTagDoAction = 12;
constexpr uint16_t kTagDefineButton = 7;
constexpr uint16_t kTagDefineButtonSound = 17;
constexpr uint16_t kTagProtect = 24;
constexpr uint16_t kTagPlaceObject2 = 26;
constexpr uint16_t kTagRemoveObject2 = 28;
constexpr uint16_t kTagDefineButton2 = 34;
constexpr uint16_t kTagDefineSprite = 39;
constexpr uint16_t kTagFrameLabel = 43;
constexpr uint16_t kTagExportAssets = 56;
constexpr uint16_t kTagPlaceObject3 = 70;

// ---- Placement ----

// Character, matrix (rotating when the rotation is nonzero), colour transform (alpha 255 -> 256).
int32_t WritePlaceObject2(MovieFilePair& pair, int32_t id, int32_t depth, int32_t x, int32_t y,
                          int32_t rotation, int32_t alpha);
// PlaceObject3 with the has-image flag; a colour transform only when alpha is not 255.
int32_t WritePlaceObject3Image(MovieFilePair& pair, int32_t id, int32_t depth, int32_t x, int32_t y,
                               int32_t rotation, int32_t alpha);
int32_t WriteRemoveObject2(MovieFilePair& pair, int32_t depth);
// Character and a 20-bit translation (y rounded toward zero to an even number).
int32_t WritePlaceObject2Plain(MovieFilePair& pair, int32_t id, int32_t depth, int32_t x,
                               int32_t y);
// Named placements.
int32_t WritePlaceObject2Named(MovieFilePair& pair, int32_t id, int32_t depth, int32_t x, int32_t y,
                               int32_t rotation, std::string_view name);
int32_t WritePlaceObject2NamedPlain(MovieFilePair& pair, int32_t id, int32_t depth, int32_t x,
                                    int32_t y, std::string_view name);
int32_t WritePlaceObject2NamedScaled(MovieFilePair& pair, int32_t id, int32_t depth, int32_t x,
                                     int32_t y, double scale, int32_t rotation,
                                     std::string_view name);
int32_t WritePlaceObject2NamedScaledXY(MovieFilePair& pair, int32_t id, int32_t depth, int32_t x,
                                       int32_t y, double scaleX, double scaleY, int32_t rotation,
                                       std::string_view name);
// Named placements followed by the prepared CLIPACTIONS bytes of clipActions, copied from its
// current position to its end. No display line.
int32_t WritePlaceObject2ClipActions(MovieFilePair& pair, int32_t id, int32_t depth, int32_t x,
                                     int32_t y, int32_t rotation, std::string_view name,
                                     platform::fs::File& clipActions);
int32_t WritePlaceObject2ClipActionsScaled(MovieFilePair& pair, int32_t id, int32_t depth,
                                           int32_t x, int32_t y, double scale, int32_t rotation,
                                           std::string_view name, platform::fs::File& clipActions);
// Changes of the character already at a depth.
int32_t WritePlaceObject2Move(MovieFilePair& pair, int32_t depth, int32_t x, int32_t y,
                              int32_t rotation, int32_t alpha, double scaleX, double scaleY);
int32_t WritePlaceObject2MoveColorMult(MovieFilePair& pair, int32_t depth, int32_t x, int32_t y,
                                       int32_t rotation, int32_t multiplier, int32_t alpha);
int32_t WritePlaceObject2Alpha(MovieFilePair& pair, int32_t depth, int32_t alpha);
int32_t WritePlaceObject2ColorMult(MovieFilePair& pair, int32_t depth, int32_t multiplier);
int32_t WritePlaceObject2ColorAdd(MovieFilePair& pair, int32_t depth, int32_t add);
int32_t WritePlaceObject2Cxform(MovieFilePair& pair, int32_t depth, int32_t redMult, int32_t redAdd,
                                int32_t greenMult, int32_t greenAdd, int32_t blueMult,
                                int32_t blueAdd, int32_t alphaMult, int32_t alphaAdd);
// A mask character clipping the depths up to clipDepth.
int32_t WritePlaceObject2Mask(MovieFilePair& pair, int32_t id, int32_t depth, int32_t clipDepth,
                              int32_t x, int32_t y);
int32_t WritePlaceObject2MoveScale(MovieFilePair& pair, int32_t depth, double scaleX, double scaleY,
                                   int32_t x, int32_t y);
int32_t WritePlaceObject2MoveMatrix(MovieFilePair& pair, int32_t depth, double scaleX,
                                    double scaleY, double skew0, double skew1, int32_t x,
                                    int32_t y);
// The matrix (a, b, c, d) rotated by the angle; no display line.
int32_t WritePlaceObject2MoveRotated(MovieFilePair& pair, int32_t depth, double a, double b,
                                     double c, double d, int32_t x, int32_t y, int32_t angle);
// The same with an alpha (written unchanged); a display line only when c and d are both 0.
int32_t WritePlaceObject2MoveRotatedAlpha(MovieFilePair& pair, int32_t depth, double a, double b,
                                          double c, double d, int32_t x, int32_t y, int32_t angle,
                                          int32_t alpha);
int32_t WritePlaceObject2MoveScaleAlpha(MovieFilePair& pair, int32_t depth, double scaleX,
                                        double scaleY, int32_t x, int32_t y, int32_t alpha);
// No display line.
int32_t WritePlaceObject2MoveMatrixAlpha(MovieFilePair& pair, int32_t depth, double scaleX,
                                         double scaleY, double skew0, double skew1, int32_t x,
                                         int32_t y, int32_t alpha);
// Display lines only, for moves whose tag reaches the movie another way; return 0.
int32_t WritePlaceObject2MoveLine(MovieFilePair& pair, int32_t depth, double scaleX, double scaleY,
                                  int32_t x, int32_t y, int32_t rotation);
int32_t WritePlaceObject2MoveAlphaLine(MovieFilePair& pair, int32_t depth, double scaleX,
                                       double scaleY, int32_t x, int32_t y, int32_t rotation,
                                       int32_t alpha);

// ---- Frames, labels, variables, sprites ----

int32_t WriteShowFrame(MovieFilePair& pair);
int32_t WriteShowFrameLine(MovieFilePair& pair);  // the line only; returns 0
int32_t WriteEndTag(MovieFilePair& pair);
int32_t WriteProtectTag(MovieFilePair& pair);
// ExportAssets of one character under a name (its scripts attach it by that name). No display
// line.
int32_t WriteExportAssets(MovieFilePair& pair, uint16_t id, std::string_view name);
// The label "<slide>.END" with its line.
int32_t WriteFrameLabelSlideEnd(MovieFilePair& pair, int32_t slide);
int32_t WriteFrameLabelSlideEndLine(MovieFilePair& pair, int32_t slide);  // returns 0

// object.member = flag as a DoAction (AVM1 movies only).
int32_t WriteSetMemberBool(MovieFilePair& pair, std::string_view object, std::string_view member,
                           int32_t flag);

// A sprite whose frame k shows parts 1..k (part k at depth k), built in the work folder's
// "sprite.dat"; nothing for count 0; 1 when the temporary file fails.
int32_t WriteSpriteFromParts(MovieFilePair& pair, const std::string& workFolder,
                             const uint16_t* partIds, uint16_t count, const int16_t* xs,
                             const int16_t* ys, uint16_t spriteId);

}  // namespace swf
