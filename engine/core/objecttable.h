// The slide's object records: the object table (one record per z-order position of the current
// slide), the media table (movies and sounds that play over several slides) and the flags of the
// depths a slide occupies. Every index that comes from the description file goes through the
// clamps below, so a record is never read or written outside its table.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace driver {

inline constexpr uint16_t kObjectTableSize = 2000;  // z-orders 0..1999
inline constexpr uint16_t kLastZOrder = kObjectTableSize - 1;
inline constexpr uint16_t kMediaTableSize = 100;    // media entries of one conversion
inline constexpr uint16_t kMediaDepthBase = 9800;   // media entry i stands at 9800 + i
inline constexpr uint32_t kDepthFlagCount = 10000;  // depths 1..10000
inline constexpr uint16_t kMaxParagraphs = 50;
inline constexpr size_t kFlashFileNameSize = 260;  // with its zero byte

// Values of `kind`.
inline constexpr uint8_t kObjectPlain = 0;
inline constexpr uint8_t kObjectScriptedSprite = 1;
inline constexpr uint8_t kObjectBackgroundButton = 2;

// One object of the slide (background, shape or text) or one media entry. Plain data: records
// are copied and written in place. Pixels of the stage; colours 0x00BBGGRR. The initial values
// are those of a slide start.
struct SlideObject {
  uint16_t characterId = 0;
  uint16_t ownPictureId = 0;  // the object's own picture when its character is a clip sprite
  uint16_t pieceCount = 0;    // 0 not placed, 1 one character, n a text placed as n pieces
  uint16_t itemNumber = 0;    // shape: item-list number; text: its text block number
  int16_t x = 0, y = 0;       // after the latest effect
  int16_t startX = 0, startY = 0;
  int16_t textOffsetX = 0, textOffsetY = 0;  // text: STRINGBEGINX, STRINGBEGINY scaled
  int16_t width = 0, height = 0;
  double scaleX = 1.0, scaleY = 1.0;
  int16_t rotation = 0, startRotation = 0;  // degrees
  int16_t alpha = 255, startAlpha = 255;    // 0..255
  int32_t fillColor = 0;
  int32_t backgroundColor = 0;  // text: STRINGBACKCOLOR
  int32_t lineColor = 0;
  uint16_t soundNumber = 0;                // clip "s%d"; 0 none
  uint16_t movieNumber = 0;                // clip "m%d"; 0 none
  uint16_t mediaSlot = 0;                  // media table index + 1; 0 none
  uint16_t wavNumber = 0;                  // "%08d.wav" of the video soundtrack; 0 none
  uint16_t firstSlide = 0, lastSlide = 0;  // media entries only
  uint16_t flashNumber = 0;                // embedded Flash movie of the slide; 0 none
  char flashFileName[kFlashFileNameSize] = {};
  double mediaSeconds = 0.0;  // frame count / 12
  uint32_t visibleAtStart = 1;
  uint32_t visibleAtEnd = 1;
  uint32_t noEffectYet = 1;
  uint8_t kind = kObjectPlain;
  uint8_t loopFlag = 0;
  uint16_t savedPieceCount = 0;
  uint16_t firstWord = 0xFFFF, lastWord = 0xFFFF;  // text: word table range
  uint16_t firstGlyph = 0xFFFF;                    // text: first glyph box
  uint16_t lastFramePicture = 0;                   // video clip: picture of its last frame
  uint16_t finalCharacterId = 0;  // text: character a restyle effect handed back; 0 none
  int32_t byParagraph = 0;
  int32_t paragraphsSplit = 0, paragraphsRejoined = 0;
  int32_t endFillColor = -1, endLineColor = -1;  // -1 none
  uint16_t paragraphCount = 0;
  uint16_t paragraphGlyphs[kMaxParagraphs] = {};
  int32_t shapeKind = 0;  // 1 AUTOSHAPE, 2 PICTURE, 3 TABLE, 4 LINE, 5 TEXTBOX, 0 others
  // The button the record shows and its picture: the slide left, pictured under the next
  // slide's transition, shows the picture, which takes no click.
  uint16_t faceButton = 0, buttonFace = 0;
};

// The per-conversion tables. The object table holds one record more than there are z-orders:
// the text part of an object is the record after it, so the clamped z-order 1999 still has a
// (never placed) text record inside the block.
struct SlideObjectTables {
  std::vector<SlideObject> objects;  // kObjectTableSize + 1 records
  std::vector<SlideObject> media;    // kMediaTableSize records
  uint16_t mediaCount = 0;           // entries handed out in this conversion
  uint16_t highestShapeIndex = 0;    // bounds the slide end's walk
  int32_t zOrderWarned = 0;          // the clamp's log line was written in this conversion
};

// Conversion start: both tables allocated afresh (object records at their slide-start values),
// media count, highest shape index and the clamp warning back to 0.
void StartConversionTables(SlideObjectTables& tables);
// Slide start: ResetSlideObjects over the object table; the highest shape index becomes 0.
void StartSlideTables(SlideObjectTables& tables);

// Piece count 1; current, slide-start and second point 0; scales 1.0; both rotations 0; both
// alphas 255. Other fields untouched.
SlideObject& InitObjectPlacement(SlideObject& record);
// The slide-start values of the per-slide fields; geometry, colours, character id, media index
// and slide range are kept.
void ResetSlideObjects(std::span<SlideObject> records);

// A z-order as its record index: the value's low 16 bits, 1999 when they are 2000 or more. The
// first clamp of a conversion logs one line (in the conversion's language).
uint16_t ClampZOrder(SlideObjectTables& tables, uint32_t zOrder);

// One media clip of a shape for AddMediaEntry: its clip sprite, its number ("m%d"/"s%d"), the
// slides it plays over and its loop switch.
struct MediaClip {
  uint16_t clipId = 0;  // 0: the shape has no such clip
  uint16_t number = 0;
  uint32_t stopAfter = 0;
  uint8_t loop = 0;
};
// When the movie or the sound plays over 2 or more slides, fills the entry at the media count
// (box, colours, rotation 0, alpha 255, wav number of the shape; then the movie's, then the
// sound's values, so the sound wins), takes the shape off the slide (piece count 0, media slot
// entry + 1) and returns the entry index. -1 when no clip qualifies, and -1 with one log line
// when all entries are taken (the shape stays an ordinary object of its slide).
int32_t AddMediaEntry(SlideObjectTables& tables, SlideObject& shape, uint16_t slide,
                      const MediaClip& movie, const MediaClip& sound);
// The media entry a record's slot names; nullptr for slot 0, and with a log line for a slot past
// the table.
SlideObject* FindMediaEntry(SlideObjectTables& tables, uint16_t mediaSlot);

// Stores the embedded Flash movie's file name (ANSI); a name longer than 259 bytes is cut there
// with a log line. 1 when cut, else 0.
int32_t SetFlashFileName(SlideObject& record, std::string_view name);

// Flag d - 1 is set while depth d holds a slide-level character to remove before the next
// slide's content.
struct DepthInUse {
  std::vector<uint32_t> flags = std::vector<uint32_t>(kDepthFlagCount, 0);
};
// Depths outside 1..10000 are refused with one log line each (1); else 0.
int32_t SetDepthInUse(DepthInUse& table, int32_t depth);
int32_t ClearDepthInUse(DepthInUse& table, int32_t depth);
// 0 for depths outside the table.
int32_t IsDepthInUse(const DepthInUse& table, int32_t depth);

}  // namespace driver
