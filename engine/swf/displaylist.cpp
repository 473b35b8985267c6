/*
 * Turns display-list changes, frame ends, labels and small scripts into tags appended to a movie.
 * A placement writer first sends a text line with its numbers cut to 16 bits, where it has one,
 * then builds the tag body in memory: a flag byte, the depth, and the optional fields the flags
 * announce. The flags and the fields written after them must agree, since a player finds each
 * field only by reading the ones before it. Output order is call order, so a character has to be
 * placed before the frame end that shows it. WriteSpriteFromParts reuses the same writers on a
 * temporary file and wraps the result into the movie.
 */
#include "engine/swf/displaylist.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/swf/matrix.h"
#include "engine/swf/records.h"

namespace swf {

namespace {

// Display-line fields: depth, ids, rotation and alpha unsigned 16-bit; positions and colour terms
// signed 16-bit.
unsigned U16(int32_t v) { return static_cast<uint16_t>(v); }
// Keeps the low 16 bits and reads them as signed: 40000 comes out as -25536, and -5 stays -5.
int S16(int32_t v) { return static_cast<int16_t>(v); }

// Only the low 16 bits count, the same ones U16 prints. So 65536 is no rotation, while -90 (65446
// as unsigned) and 360 both select the rotating matrix.
bool Rotated(int32_t rotation) { return (rotation & 0xFFFF) != 0; }
// An alpha of 255 is written as the multiplier 256: fully opaque.
int32_t OpaqueAlpha(int32_t alpha) { return (alpha & 0xFFFF) == 255 ? 256 : alpha; }

// Start of a PlaceObject2 body without a character id, for changes to what already stands at the
// depth. The flags must leave out 0x02, or the reader would take the next two bytes for an id.
void PlaceHead(Bytes& body, uint8_t flags, int32_t depth) {
  WriteU8(body, flags);
  WriteU16(body, static_cast<uint16_t>(depth));
}

// Start of a body that brings in a character: the id follows the depth, so the flags must include
// 0x02.
void PlaceHead(Bytes& body, uint8_t flags, int32_t depth, int32_t id) {
  PlaceHead(body, flags, depth);
  WriteU16(body, static_cast<uint16_t>(id));
}

// Appends a zero-terminated string. The text is cut first because a zero inside it would end the
// string early for the reader, which would then take the remainder for the next field.
void Name(Bytes& body, std::string_view name) {
  name = UpToZero(name);
  WriteBytes(body, name.data(), name.size());
  WriteU8(body, 0);
}

// y rounded toward zero to an even number of pixels (C's truncating remainder).
int32_t EvenTowardZero(int32_t y) { return y - y % 2; }

// The fields are positional: depth, id, x, y, two scales, rotation. The two scale slots stay empty
// here so that the rotation keeps its seventh place.
std::string PoLine(int32_t depth, int32_t id, int32_t x, int32_t y, int32_t rotation) {
  return Format("<po>%u,%u,%d,%d,,,%u</po>", U16(depth), U16(id), S16(x), S16(y), U16(rotation));
}

// The line of a move: the id slot is empty because the character stays the same. Depth 3 at 10,
// 20, unscaled, unrotated and opaque gives 3,,10,20,1.00,1.00,0,255.
std::string MoveLine(int32_t depth, int32_t x, int32_t y, double sx, double sy, int32_t rotation,
                     int32_t alpha) {
  return Format("<po>%u,,%d,%d,%.2f,%.2f,%u,%u</po>", U16(depth), S16(x), S16(y), sx, sy,
                U16(rotation), U16(alpha));
}

// Completes a placement whose last field is too large to build in memory: body holds everything up
// to the name, the file supplies the rest. The file is checked before the first write, so a bad
// size or position returns 1 with the movie untouched.
int32_t PlaceWithClipActions(MovieFilePair& pair, Bytes& body, platform::fs::File& clipActions) {
  int64_t size = clipActions.Size();
  int64_t pos = clipActions.Tell();
  if (size < 0 || pos < 0 || pos > size) {
    driver::LogError("clip actions cannot be read");
    return 1;
  }
  // The length counts the bytes that are actually copied: from the position to the end.
  int64_t rest = size - pos;
  // The header carries the length ahead of the content, so both parts are counted now: a 30-byte
  // body and a 100-byte file at position 20 make 30 + 80 = 110. Each later step runs only if the
  // one before it succeeded.
  int32_t rc = WriteTagHeader(pair, kTagPlaceObject2, static_cast<uint32_t>(body.size() + rest));
  if (rc == 0) rc = WriteBytes(pair, body);
  if (rc == 0) rc = CopyFileToMovie(pair, clipActions, rest);
  return rc;
}

// A DoAction in AVM1 movies whose generated scripts are kept.
bool WritesActions() {
  const auto& s = driver::Settings();
  return s.AsOption != 1 && s.ScriptMode != 3;
}

}  // namespace

// ---- Placement ----

int32_t WritePlaceObject2(MovieFilePair& pair, int32_t id, int32_t depth, int32_t x, int32_t y,
                          int32_t rotation, int32_t alpha) {
  WriteTagDisplayLine(pair, Format("<po>%u,%u,%d,%d,,,%u,%u</po>", U16(depth), U16(id), S16(x),
                                   S16(y), U16(rotation), U16(alpha)));
  Bytes body;
  // 0x0E is character (0x02), matrix (0x04) and colour transform (0x08), written below in that
  // order.
  PlaceHead(body, 0x0E, depth, id);
  if (Rotated(rotation)) {
    WriteRotateMatrix(body, x, y, rotation);
  } else {
    WriteTranslateMatrix(body, x, y);
  }
  // Multipliers are in 256ths, so 256 leaves red, green and blue alone. An alpha of 128 goes in as
  // 128, one half, while 255 becomes 256.
  WriteCxformMult(body, 256, OpaqueAlpha(alpha));
  return WriteTag(pair, kTagPlaceObject2, body);
}

int32_t WritePlaceObject3Image(MovieFilePair& pair, int32_t id, int32_t depth, int32_t x, int32_t y,
                               int32_t rotation, int32_t alpha) {
  WriteTagDisplayLine(pair, Format("<po>%u,%u,%d,%d,,,%u,%u</po>", U16(depth), U16(id), S16(x),
                                   S16(y), U16(rotation), U16(alpha)));
  // Decides both the flag and the field further down; the two must stay in step.
  const bool cxform = (alpha & 0xFFFF) != 255;
  Bytes body;
  WriteU8(body, cxform ? 0x0E : 0x06);
  // PlaceObject3 has this second flag byte between the first one and the depth, which is why
  // PlaceHead cannot be used here.
  WriteU8(body, 0x10);
  WriteU16(body, static_cast<uint16_t>(depth));
  WriteU16(body, static_cast<uint16_t>(id));
  if (Rotated(rotation)) {
    WriteRotateMatrix(body, x, y, rotation);
  } else {
    WriteTranslateMatrix(body, x, y);
  }
  // OpaqueAlpha is not needed: 255, the one value it changes, never reaches this call.
  if (cxform) WriteCxformMult(body, 256, alpha);
  return WriteTag(pair, kTagPlaceObject3, body);
}

// The depth alone names what to remove, as a depth holds one character at a time.
int32_t WriteRemoveObject2(MovieFilePair& pair, int32_t depth) {
  WriteTagDisplayLine(pair, Format("<ro>%u</ro>", U16(depth)));
  Bytes body;
  WriteU16(body, static_cast<uint16_t>(depth));
  return WriteTag(pair, kTagRemoveObject2, body);
}

int32_t WritePlaceObject2Plain(MovieFilePair& pair, int32_t id, int32_t depth, int32_t x,
                               int32_t y) {
  WriteTagDisplayLine(pair,
                      Format("<po>%u,%u,%d,%d,,,0</po>", U16(depth), U16(id), S16(x), S16(y)));
  Bytes body;
  PlaceHead(body, 0x06, depth, id);
  // Rounding y affects the tag only; the display line above keeps the given value. A y of 7 is
  // placed at 6, and -7 at -6.
  WriteTranslateMatrixWide(body, x, EvenTowardZero(y));
  return WriteTag(pair, kTagPlaceObject2, body);
}

int32_t WritePlaceObject2Named(MovieFilePair& pair, int32_t id, int32_t depth, int32_t x, int32_t y,
                               int32_t rotation, std::string_view name) {
  WriteTagDisplayLine(pair, PoLine(depth, id, x, y, rotation));
  Bytes body;
  // 0x26 adds the name flag (0x20) to character and matrix. The name comes after the matrix in the
  // body.
  PlaceHead(body, 0x26, depth, id);
  if (Rotated(rotation)) {
    WriteRotateMatrix(body, x, y, rotation);
  } else {
    WriteTranslateMatrix(body, x, y);
  }
  Name(body, name);
  return WriteTag(pair, kTagPlaceObject2, body);
}

int32_t WritePlaceObject2NamedPlain(MovieFilePair& pair, int32_t id, int32_t depth, int32_t x,
                                    int32_t y, std::string_view name) {
  // The line stops after y, with no slots for scale, rotation or alpha.
  WriteTagDisplayLine(pair, Format("<po>%u,%u,%d,%d</po>", U16(depth), U16(id), S16(x), S16(y)));
  Bytes body;
  PlaceHead(body, 0x26, depth, id);
  WriteTranslateMatrixWide(body, x, EvenTowardZero(y));
  Name(body, name);
  return WriteTag(pair, kTagPlaceObject2, body);
}

// One factor scales both axes. It goes into the matrix only, since PoLine leaves the scale slots
// empty.
int32_t WritePlaceObject2NamedScaled(MovieFilePair& pair, int32_t id, int32_t depth, int32_t x,
                                     int32_t y, double scale, int32_t rotation,
                                     std::string_view name) {
  WriteTagDisplayLine(pair, PoLine(depth, id, x, y, rotation));
  Bytes body;
  PlaceHead(body, 0x26, depth, id);
  if (Rotated(rotation)) {
    WriteRotateScaleMatrix(body, x, y, rotation, scale);
  } else {
    WriteScaleMatrix(body, x, y, scale);
  }
  Name(body, name);
  return WriteTag(pair, kTagPlaceObject2, body);
}

int32_t WritePlaceObject2NamedScaledXY(MovieFilePair& pair, int32_t id, int32_t depth, int32_t x,
                                       int32_t y, double scaleX, double scaleY, int32_t rotation,
                                       std::string_view name) {
  WriteTagDisplayLine(pair, PoLine(depth, id, x, y, rotation));
  Bytes body;
  PlaceHead(body, 0x26, depth, id);
  // As in WritePlaceObject2NamedScaled, but with a factor for each axis.
  if (Rotated(rotation)) {
    WriteRotateScaleXYMatrix(body, x, y, rotation, scaleX, scaleY);
  } else {
    WriteScaleXYMatrix(body, x, y, scaleX, scaleY);
  }
  Name(body, name);
  return WriteTag(pair, kTagPlaceObject2, body);
}

int32_t WritePlaceObject2ClipActions(MovieFilePair& pair, int32_t id, int32_t depth, int32_t x,
                                     int32_t y, int32_t rotation, std::string_view name,
                                     platform::fs::File& clipActions) {
  Bytes body;
  // 0xA6 is 0x26 plus 0x80, which announces clip actions after the name. The body is therefore
  // incomplete until PlaceWithClipActions appends them, and no field may be added after the name.
  PlaceHead(body, 0xA6, depth, id);
  if (Rotated(rotation)) {
    WriteRotateMatrix(body, x, y, rotation);
  } else {
    WriteTranslateMatrix(body, x, y);
  }
  Name(body, name);
  return PlaceWithClipActions(pair, body, clipActions);
}

int32_t WritePlaceObject2ClipActionsScaled(MovieFilePair& pair, int32_t id, int32_t depth,
                                           int32_t x, int32_t y, double scale, int32_t rotation,
                                           std::string_view name, platform::fs::File& clipActions) {
  Bytes body;
  // Same flags and same unfinished body as WritePlaceObject2ClipActions; only the matrix differs.
  PlaceHead(body, 0xA6, depth, id);
  if (Rotated(rotation)) {
    WriteRotateScaleMatrix(body, x, y, rotation, scale);
  } else {
    WriteScaleMatrix(body, x, y, scale);
  }
  Name(body, name);
  return PlaceWithClipActions(pair, body, clipActions);
}

int32_t WritePlaceObject2Move(MovieFilePair& pair, int32_t depth, int32_t x, int32_t y,
                              int32_t rotation, int32_t alpha, double scaleX, double scaleY) {
  WriteTagDisplayLine(pair, MoveLine(depth, x, y, scaleX, scaleY, rotation, alpha));
  // Exact comparison: a scale of 0.999 already takes the scaling matrix. Both axes must be 1.0 for
  // the simpler forms.
  const bool unscaled = scaleX == 1.0 && scaleY == 1.0;
  Bytes body;
  // 0x0D is move (0x01), matrix and colour transform. With the move flag and no character flag the
  // tag changes what is at the depth instead of placing something new.
  PlaceHead(body, 0x0D, depth);
  if (Rotated(rotation)) {
    if (unscaled) {
      WriteRotateMatrix(body, x, y, rotation);
    } else {
      WriteRotateScaleXYMatrix(body, x, y, rotation, scaleX, scaleY);
    }
  } else if (unscaled) {
    WriteTranslateMatrixWide(body, x, y);
  } else {
    WriteScaleXYMatrix(body, x, y, scaleX, scaleY);
  }
  WriteCxformMult(body, 256, OpaqueAlpha(alpha));
  return WriteTag(pair, kTagPlaceObject2, body);
}

int32_t WritePlaceObject2MoveColorMult(MovieFilePair& pair, int32_t depth, int32_t x, int32_t y,
                                       int32_t rotation, int32_t multiplier, int32_t alpha) {
  WriteTagDisplayLine(pair, Format("<po>%u,,%d,%d,,,%u,%u</po>", U16(depth), S16(x), S16(y),
                                   U16(rotation), U16(alpha)));
  Bytes body;
  PlaceHead(body, 0x0D, depth);
  if (Rotated(rotation)) {
    WriteRotateMatrix(body, x, y, rotation);
  } else {
    WriteTranslateMatrix(body, x, y);
  }
  // The multiplier applies to red, green and blue alike and appears in the tag only; the line
  // shows just the alpha.
  WriteCxformMult(body, multiplier, OpaqueAlpha(alpha));
  return WriteTag(pair, kTagPlaceObject2, body);
}

// Flags 0x09 are move and colour transform without a matrix, so the character keeps its position,
// scale and rotation. In the line, the empty slots put the alpha in eighth place.
int32_t WritePlaceObject2Alpha(MovieFilePair& pair, int32_t depth, int32_t alpha) {
  WriteTagDisplayLine(pair, Format("<po>%u,,,,,,,%u</po>", U16(depth), U16(alpha)));
  Bytes body;
  PlaceHead(body, 0x09, depth);
  WriteCxformMult(body, 256, OpaqueAlpha(alpha));
  return WriteTag(pair, kTagPlaceObject2, body);
}

int32_t WritePlaceObject2ColorMult(MovieFilePair& pair, int32_t depth, int32_t multiplier) {
  // The whole colour state, as the add line gives it: no add terms, the multiplier on red, green
  // and blue.
  WriteTagDisplayLine(pair, Format("<po>%u,,,,,,,,0,0,0,%d,%d,%d</po>", U16(depth), S16(multiplier),
                                   S16(multiplier), S16(multiplier)));
  Bytes body;
  PlaceHead(body, 0x09, depth);
  // A new colour transform replaces the earlier one as a whole, so the 256 here also makes a
  // character faded by WritePlaceObject2Alpha opaque again.
  WriteCxformMult(body, multiplier, 256);
  return WriteTag(pair, kTagPlaceObject2, body);
}

// Shifts the three colours by the same signed amount: 50 brightens, -50 darkens. The line gives
// the add terms in slots 9 to 11 and the unchanged multipliers, 256 each, in slots 12 to 14.
int32_t WritePlaceObject2ColorAdd(MovieFilePair& pair, int32_t depth, int32_t add) {
  WriteTagDisplayLine(pair, Format("<po>%u,,,,,,,,%d,%d,%d,256,256,256</po>", U16(depth), S16(add),
                                   S16(add), S16(add)));
  Bytes body;
  PlaceHead(body, 0x09, depth);
  WriteCxformAdd(body, add, 0);
  return WriteTag(pair, kTagPlaceObject2, body);
}

// The parameters pair multiplier and add term by channel, but the line lists the three add terms
// first and then the three multipliers, and the call below takes the four multipliers first. Keep
// the orders apart when editing. The alpha terms go into the tag only.
int32_t WritePlaceObject2Cxform(MovieFilePair& pair, int32_t depth, int32_t redMult, int32_t redAdd,
                                int32_t greenMult, int32_t greenAdd, int32_t blueMult,
                                int32_t blueAdd, int32_t alphaMult, int32_t alphaAdd) {
  WriteTagDisplayLine(
      pair, Format("<po>%u,,,,,,,,%d,%d,%d,%d,%d,%d</po>", U16(depth), S16(redAdd), S16(greenAdd),
                   S16(blueAdd), S16(redMult), S16(greenMult), S16(blueMult)));
  Bytes body;
  PlaceHead(body, 0x09, depth);
  WriteCxformMultAdd(body, redMult, greenMult, blueMult, alphaMult, redAdd, greenAdd, blueAdd,
                     alphaAdd);
  return WriteTag(pair, kTagPlaceObject2, body);
}

// Depth 5 with clipDepth 8 makes this character the mask for depths 6 to 8. It is not drawn
// itself.
int32_t WritePlaceObject2Mask(MovieFilePair& pair, int32_t id, int32_t depth, int32_t clipDepth,
                              int32_t x, int32_t y) {
  WriteTagDisplayLine(pair, Format("<poc>%u,%u,%d,%d,%u</poc>", U16(depth), U16(id), S16(x), S16(y),
                                   U16(clipDepth)));
  Bytes body;
  // 0x46 is character, matrix and clip depth (0x40); the clip depth is the last field of the body.
  PlaceHead(body, 0x46, depth, id);
  WriteTranslateMatrix(body, x, y);
  WriteU16(body, static_cast<uint16_t>(clipDepth));
  return WriteTag(pair, kTagPlaceObject2, body);
}

int32_t WritePlaceObject2MoveScale(MovieFilePair& pair, int32_t depth, double scaleX, double scaleY,
                                   int32_t x, int32_t y) {
  WriteTagDisplayLine(
      pair, Format("<po>%u,,%d,%d,%.2f,%.2f</po>", U16(depth), S16(x), S16(y), scaleX, scaleY));
  Bytes body;
  PlaceHead(body, 0x05, depth);
  // The two zeros are the skew terms, so this move also clears any rotation or skew the character
  // had.
  WriteMatrix(body, scaleX, scaleY, 0, 0, x, y);
  return WriteTag(pair, kTagPlaceObject2, body);
}

// Writes the matrix terms as given. The line has slots for the scales but none for the skews, so
// it shows only the former.
int32_t WritePlaceObject2MoveMatrix(MovieFilePair& pair, int32_t depth, double scaleX,
                                    double scaleY, double skew0, double skew1, int32_t x,
                                    int32_t y) {
  WriteTagDisplayLine(
      pair, Format("<po>%u,,%d,%d,%.2f,%.2f</po>", U16(depth), S16(x), S16(y), scaleX, scaleY));
  Bytes body;
  PlaceHead(body, 0x05, depth);
  WriteMatrix(body, scaleX, scaleY, skew0, skew1, x, y);
  return WriteTag(pair, kTagPlaceObject2, body);
}

int32_t WritePlaceObject2MoveRotated(MovieFilePair& pair, int32_t depth, double a, double b,
                                     double c, double d, int32_t x, int32_t y, int32_t angle) {
  Bytes body;
  PlaceHead(body, 0x05, depth);
  WriteRotatedMatrix(body, a, b, c, d, x, y, angle);
  return WriteTag(pair, kTagPlaceObject2, body);
}

int32_t WritePlaceObject2MoveRotatedAlpha(MovieFilePair& pair, int32_t depth, double a, double b,
                                          double c, double d, int32_t x, int32_t y, int32_t angle,
                                          int32_t alpha) {
  // The line can express two scales and an angle. A matrix with c or d nonzero does not fit those
  // slots, so it gets no line.
  if (c == 0.0 && d == 0.0) WriteTagDisplayLine(pair, MoveLine(depth, x, y, a, b, angle, alpha));
  Bytes body;
  PlaceHead(body, 0x0D, depth);
  WriteRotatedMatrix(body, a, b, c, d, x, y, angle);
  // Alpha bypasses OpaqueAlpha: 255 stays 255 of 256, and the full multiplier takes a 256 from the
  // caller.
  WriteCxformMult(body, 256, alpha);
  return WriteTag(pair, kTagPlaceObject2, body);
}

int32_t WritePlaceObject2MoveScaleAlpha(MovieFilePair& pair, int32_t depth, double scaleX,
                                        double scaleY, int32_t x, int32_t y, int32_t alpha) {
  WriteTagDisplayLine(pair, Format("<po>%u,,%d,%d,%.2f,%.2f,,%u</po>", U16(depth), S16(x), S16(y),
                                   scaleX, scaleY, U16(alpha)));
  Bytes body;
  PlaceHead(body, 0x0D, depth);
  WriteMatrix(body, scaleX, scaleY, 0, 0, x, y);
  // Alpha is again written as given, as in WritePlaceObject2MoveRotatedAlpha.
  WriteCxformMult(body, 256, alpha);
  return WriteTag(pair, kTagPlaceObject2, body);
}

int32_t WritePlaceObject2MoveMatrixAlpha(MovieFilePair& pair, int32_t depth, double scaleX,
                                         double scaleY, double skew0, double skew1, int32_t x,
                                         int32_t y, int32_t alpha) {
  Bytes body;
  // Move, matrix and colour transform: position, skew and alpha change together in one tag.
  PlaceHead(body, 0x0D, depth);
  WriteMatrix(body, scaleX, scaleY, skew0, skew1, x, y);
  WriteCxformMult(body, 256, alpha);
  return WriteTag(pair, kTagPlaceObject2, body);
}

// Leaves the eighth slot off; WritePlaceObject2MoveAlphaLine is the form that also reports an
// alpha.
int32_t WritePlaceObject2MoveLine(MovieFilePair& pair, int32_t depth, double scaleX, double scaleY,
                                  int32_t x, int32_t y, int32_t rotation) {
  WriteTagDisplayLine(pair, Format("<po>%u,,%d,%d,%.2f,%.2f,%u</po>", U16(depth), S16(x), S16(y),
                                   scaleX, scaleY, U16(rotation)));
  return 0;
}

int32_t WritePlaceObject2MoveAlphaLine(MovieFilePair& pair, int32_t depth, double scaleX,
                                       double scaleY, int32_t x, int32_t y, int32_t rotation,
                                       int32_t alpha) {
  WriteTagDisplayLine(pair, MoveLine(depth, x, y, scaleX, scaleY, rotation, alpha));
  return 0;
}

// ---- Frames, labels, variables, sprites ----

int32_t WriteShowFrame(MovieFilePair& pair) {
  WriteShowFrameLine(pair);
  // ShowFrame has no content: it displays the list as the tags before it have left it, and the
  // list carries over into the next frame.
  return WriteTag(pair, kTagShowFrame, {});
}

int32_t WriteShowFrameLine(MovieFilePair& pair) {
  WriteTagDisplayLine(pair, "<showframe/>");
  return 0;
}

// Ends a tag list, either the movie's own or that of a sprite, so it has to be the last tag
// written there.
int32_t WriteEndTag(MovieFilePair& pair) { return WriteTag(pair, kTagEnd, {}); }

int32_t WriteProtectTag(MovieFilePair& pair) { return WriteTag(pair, kTagProtect, {}); }

int32_t WriteExportAssets(MovieFilePair& pair, uint16_t id, std::string_view name) {
  Bytes body;
  // The number of id and name pairs that follow: one.
  WriteU16(body, 1);
  WriteU16(body, id);
  Name(body, name);
  return WriteTag(pair, kTagExportAssets, body);
}

namespace {
// Shared by the tag and the line-only writer so that both give the same text; slide 3 yields
// 3.END.
std::string SlideEndLabel(int32_t slide) { return Format("%d.END", slide); }
}  // namespace

// A label belongs to the frame being built, so it must be written before that frame's
// WriteShowFrame.
int32_t WriteFrameLabelSlideEnd(MovieFilePair& pair, int32_t slide) {
  const std::string label = SlideEndLabel(slide);
  WriteTagDisplayLine(pair, "<lbl>" + label + "</lbl>");
  Bytes body;
  Name(body, label);
  return WriteTag(pair, kTagFrameLabel, body);
}

int32_t WriteFrameLabelSlideEndLine(MovieFilePair& pair, int32_t slide) {
  WriteTagDisplayLine(pair, "<lbl>" + SlideEndLabel(slide) + "</lbl>");
  return 0;
}

int32_t WriteSetMemberBool(MovieFilePair& pair, std::string_view object, std::string_view member,
                           int32_t flag) {
  // Returning 0 makes a suppressed script look like success to the caller.
  if (!WritesActions()) return 0;
  Bytes body;
  WriteActionPushString(body, object);
  // Replaces the name on the script stack with the object it refers to. SetMember then needs
  // object, member name and value pushed in exactly this order.
  WriteActionGetVariable(body);
  WriteActionPushString(body, member);
  WriteActionPushBoolean(body, flag);
  WriteActionSetMember(body);
  // The action list needs its own end mark inside the tag.
  WriteActionEnd(body);
  return WriteTag(pair, kTagDoAction, body);
}

// Works in two passes, because the sprite's header states a length known only once its inner tags
// exist. They go to a temporary file first, which is then measured and copied behind the header.
int32_t WriteSpriteFromParts(MovieFilePair& pair, const std::string& workFolder,
                             const uint16_t* partIds, uint16_t count, const int16_t* xs,
                             const int16_t* ys, uint16_t spriteId) {
  if (count == 0) return 0;
  // Plain concatenation, so workFolder must already end with a path separator.
  const std::string path = workFolder + "sprite.dat";
  {
    MovieFilePair parts = CreateTempMovieFilePair(path, workFolder);
    if (!parts.MovieOpen()) {
      driver::LogError("sprite.dat cannot be created");
      return 1;
    }
    for (uint16_t k = 1; k <= count; ++k) {
      // Nothing is ever removed, so parts pile up. With two parts the tags are: part 1 at depth 1,
      // frame end, part 2 at depth 2, frame end.
      WritePlaceObject2Plain(parts, partIds[k - 1], k, xs[k - 1], ys[k - 1]);
      WriteShowFrame(parts);
    }
    WriteEndTag(parts);
    // The results of the writers above are ignored; this one check stands in for them, and it is
    // taken before the pair is closed.
    const bool failed = parts.Failed();
    CloseMovieFilePair(parts);
    // A broken body must not be wrapped into the movie as if it were whole.
    if (failed) return 1;
  }
  platform::fs::File in;
  if (!in.Open(path, platform::fs::File::Mode::Read)) {
    driver::LogError("sprite.dat cannot be reopened");
    return 1;
  }
  const int64_t size = in.Size();
  if (size < 0) return 1;
  Bytes head;
  // The 4 extra bytes are the sprite id and the frame count, two bytes each: 100 bytes of inner
  // tags give a length of 104.
  WriteTagHeader(head, kTagDefineSprite, static_cast<uint32_t>(size + 4));
  WriteU16(head, spriteId);
  // The frame count equals the number of parts, since the loop ends one frame per part.
  WriteU16(head, count);
  int32_t rc = WriteBytes(pair, head);
  if (rc == 0) rc = CopyFileToMovie(pair, in, size);
  return rc;
}

}  // namespace swf
