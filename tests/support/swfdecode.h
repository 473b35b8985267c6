// Test-only SWF decoder, written from the public SWF file format and sharing nothing with the
// movie writer, so that tests check the writer's bytes against an independent reading.
//
// Every decoder is strict: a read past the end, a declared length its content does not fill
// exactly, an unknown action or an out-of-range style index is an error with a message. No
// decoder throws; each returns a Decoded<T> whose `error` is empty on success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace swftest {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

template <class T>
struct Decoded {
  T value{};
  size_t consumed = 0;  // bytes of the input the record took
  std::string error;    // empty on success
  bool ok() const { return error.empty(); }
};

// Tag codes the decoder knows by name.
enum TagCode : uint16_t {
  kTagEnd = 0,
  kTagShowFrame = 1,
  kTagDefineShape = 2,
  kTagPlaceObject = 4,
  kTagRemoveObject = 5,
  kTagDefineBits = 6,
  kTagDefineButton = 7,
  kTagJpegTables = 8,
  kTagSetBackgroundColor = 9,
  kTagDefineFont = 10,
  kTagDefineText = 11,
  kTagDoAction = 12,
  kTagDefineFontInfo = 13,
  kTagDefineSound = 14,
  kTagStartSound = 15,
  kTagDefineButtonSound = 17,
  kTagSoundStreamHead = 18,
  kTagSoundStreamBlock = 19,
  kTagDefineBitsLossless = 20,
  kTagDefineBitsJpeg2 = 21,
  kTagDefineShape2 = 22,
  kTagDefineButtonCxform = 23,
  kTagProtect = 24,
  kTagPlaceObject2 = 26,
  kTagRemoveObject2 = 28,
  kTagDefineShape3 = 32,
  kTagDefineText2 = 33,
  kTagDefineButton2 = 34,
  kTagDefineBitsJpeg3 = 35,
  kTagDefineBitsLossless2 = 36,
  kTagDefineEditText = 37,
  kTagDefineSprite = 39,
  kTagFrameLabel = 43,
  kTagSoundStreamHead2 = 45,
  kTagDefineMorphShape = 46,
  kTagDefineFont2 = 48,
  kTagExportAssets = 56,
  kTagImportAssets = 57,
  kTagEnableDebugger = 58,
  kTagDoInitAction = 59,
  kTagDefineVideoStream = 60,
  kTagVideoFrame = 61,
  kTagDefineFontInfo2 = 62,
  kTagEnableDebugger2 = 64,
  kTagScriptLimits = 65,
  kTagSetTabIndex = 66,
  kTagFileAttributes = 69,
  kTagPlaceObject3 = 70,
  kTagImportAssets2 = 71,
  kTagDoAbcDefine = 72,  // DoABC without flags and name
  kTagDefineFontAlignZones = 73,
  kTagCsmTextSettings = 74,
  kTagDefineFont3 = 75,
  kTagSymbolClass = 76,
  kTagMetadata = 77,
  kTagDefineScalingGrid = 78,
  kTagDoAbc = 82,
  kTagDefineShape4 = 83,
  kTagDefineMorphShape2 = 84,
  kTagDefineSceneAndFrameLabelData = 86,
  kTagDefineBinaryData = 87,
  kTagDefineFontName = 88,
  kTagStartSound2 = 89,
  kTagDefineBitsJpeg4 = 90,
  kTagDefineFont4 = 91,
};

// AVM1 action codes (codes from 0x80 carry a u16 length and a payload).
enum ActionCode : uint8_t {
  kActionEnd = 0x00,
  kActionNextFrame = 0x04,
  kActionPreviousFrame = 0x05,
  kActionPlay = 0x06,
  kActionStop = 0x07,
  kActionToggleQuality = 0x08,
  kActionStopSounds = 0x09,
  kActionPop = 0x17,
  kActionGetVariable = 0x1C,
  kActionSetVariable = 0x1D,
  kActionSetTarget2 = 0x20,
  kActionGetProperty = 0x22,
  kActionSetProperty = 0x23,
  kActionCallFunction = 0x3D,
  kActionGetMember = 0x4E,
  kActionSetMember = 0x4F,
  kActionCallMethod = 0x52,
  kActionGotoFrame = 0x81,
  kActionGetUrl = 0x83,
  kActionStoreRegister = 0x87,
  kActionConstantPool = 0x88,
  kActionWaitForFrame = 0x8A,
  kActionSetTarget = 0x8B,
  kActionGotoLabel = 0x8C,
  kActionWaitForFrame2 = 0x8D,
  kActionDefineFunction2 = 0x8E,
  kActionTry = 0x8F,
  kActionWith = 0x94,
  kActionPush = 0x96,
  kActionJump = 0x99,
  kActionGetUrl2 = 0x9A,
  kActionDefineFunction = 0x9B,
  kActionIf = 0x9D,
  kActionCall = 0x9E,
  kActionGotoFrame2 = 0x9F,
};

// "DefineShape2", "Unknown(200)" ...
std::string TagName(uint16_t code);
// "Push", "GotoLabel", "" for a code that is not an AVM1 action.
std::string ActionName(uint8_t code);

// ---- Basic records -------------------------------------------------------------------------

struct Rect {
  uint8_t nBits = 0;
  int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;  // twips
};

struct Matrix {
  bool hasScale = false;
  uint8_t scaleBits = 0;
  int32_t scaleX = 65536, scaleY = 65536;  // 16.16
  bool hasRotate = false;
  uint8_t rotateBits = 0;
  int32_t rotateSkew0 = 0, rotateSkew1 = 0;  // 16.16
  uint8_t translateBits = 0;
  int32_t translateX = 0, translateY = 0;  // twips
};

// CXFORM and CXFORMWITHALPHA; multipliers 8.8 (256 = unchanged). Alpha terms stay at their
// neutral values for a CXFORM.
struct Cxform {
  bool hasMult = false, hasAdd = false;
  uint8_t nBits = 0;
  int32_t redMult = 256, greenMult = 256, blueMult = 256, alphaMult = 256;
  int32_t redAdd = 0, greenAdd = 0, blueAdd = 0, alphaAdd = 0;
};

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

// Each decodes one record from the start of `bytes`; `consumed` counts whole bytes (the record
// is padded to a byte boundary).
Decoded<Rect> DecodeRect(ByteView bytes);
Decoded<Matrix> DecodeMatrix(ByteView bytes);
Decoded<Cxform> DecodeCxform(ByteView bytes);
Decoded<Cxform> DecodeCxformWithAlpha(ByteView bytes);

// ---- Movie and tags ------------------------------------------------------------------------

struct Header {
  std::string signature;  // "FWS" or "CWS"
  uint8_t version = 0;
  uint32_t fileLength = 0;  // as declared; equals the uncompressed file size
  Rect frame;
  uint16_t frameRate = 0;  // 8.8
  uint16_t frameCount = 0;
  size_t size = 0;  // bytes from the signature to the first tag
};

struct Tag {
  uint16_t code = 0;
  uint32_t length = 0;     // declared body length
  uint8_t headerSize = 0;  // 2 (short form) or 6 (long form)
  size_t offset = 0;       // of the tag header in the uncompressed file
  Bytes body;
};

struct Movie {
  Header header;
  std::vector<Tag> tags;  // up to and including End
  Bytes data;             // the whole file, uncompressed (the signature stays as read)
};

// Reads the header and the tag list; a CWS body is inflated first. Refuses a bad signature, a
// file length that differs from the real (uncompressed) size, a tag that runs past the end, a
// missing End and bytes after End.
Decoded<Movie> ParseMovie(ByteView file);
Decoded<Movie> ParseMovieFile(const std::string& path);

// A tag list that must end with End exactly at the end of `bytes` (the movie body or a sprite's
// control tags). `baseOffset` is added to each tag's offset.
Decoded<std::vector<Tag>> ParseTags(ByteView bytes, size_t baseOffset = 0);

enum class MovieRules {
  // Every tag decodes; each character is defined once, before anything uses it or binds a class
  // to it; the header's frame count and every sprite's match their ShowFrame tags.
  kTags,
  // Also what a player does with the movie, each timeline played straight through:
  // - a new placement takes a free depth (a player refuses it at a taken one), a move an
  //   occupied one;
  // - ActionScript 3: one placement per depth per frame unless a removal comes between (the
  //   player drops the later ones), and a frame script of the main timeline's class names only
  //   the timeline's instances that stand in its frame.
  kPlayed,
};
// Runs the decoder of every tag kind below over the movie (and into sprites) and checks the
// rules. Empty = sound, else the first fault found.
std::string CheckMovie(const Movie& movie, MovieRules rules = MovieRules::kPlayed);
// Every fault: a tag that cannot be decoded (or a broken reference) first, since the walk ends
// there; then each break of a player rule, the walk going on as the player would.
std::vector<std::string> MovieFaults(const Movie& movie, MovieRules rules = MovieRules::kPlayed);
// Every ".swf" file below the folder that cannot be read or that CheckMovie refuses, as
// "<path>: <complaint>". A movie whose header still declares length 0 (the placeholder of a
// movie no conversion finished) is passed over.
std::vector<std::string> CheckMoviesBelow(const std::string& folder,
                                          MovieRules rules = MovieRules::kPlayed);

// ---- AVM1 actions --------------------------------------------------------------------------

struct PushValue {
  enum Type : uint8_t {
    kString = 0,
    kFloat = 1,
    kNull = 2,
    kUndefined = 3,
    kRegister = 4,
    kBoolean = 5,
    kDouble = 6,
    kInteger = 7,
    kConstant8 = 8,
    kConstant16 = 9,
  };
  uint8_t type = kUndefined;
  std::string text;    // kString
  double number = 0;   // kFloat, kDouble
  uint32_t value = 0;  // kRegister, kBoolean, kInteger, kConstant8, kConstant16
};

// One action record. Payload fields by code:
//   GotoFrame: ints {frame}            GetURL: strings {url, target}
//   StoreRegister: ints {register}     ConstantPool: strings = the pool
//   WaitForFrame: ints {frame, skip}   SetTarget, GotoLabel: strings {name}
//   WaitForFrame2: ints {skip}         With: ints {size}
//   Push: values                       Jump, If: ints {branch offset}
//   GetURL2: ints {flags}              GotoFrame2: ints {flags, scene bias}
//   DefineFunction: strings {name, params...}, ints {param count, code size}
//   DefineFunction2: strings {name, params...},
//                    ints {param count, register count, flags, code size, registers...}
//   Try: strings {catch name or ""}, ints {flags, try size, catch size, finally size, register}
struct Action {
  uint8_t code = 0;
  uint16_t length = 0;  // payload length (0 below 0x80)
  size_t offset = 0;    // of the action code within the decoded bytes
  Bytes payload;
  std::vector<std::string> strings;
  std::vector<int32_t> ints;
  std::vector<PushValue> values;
};

// An action list closed by ActionEndFlag (0) as its last byte; the End is not returned. Branch
// targets and function, With and Try bodies must land on action boundaries inside the list.
Decoded<std::vector<Action>> DecodeActions(ByteView bytes);

// ---- Shapes --------------------------------------------------------------------------------

struct GradientRecord {
  uint8_t ratio = 0;
  Rgba color;
};

struct FillStyle {
  uint8_t type = 0;  // 0x00 solid, 0x10/0x12/0x13 gradients, 0x40..0x43 bitmaps
  Rgba color;        // solid
  Matrix matrix;     // gradient or bitmap matrix
  uint8_t spreadMode = 0, interpolationMode = 0;
  std::vector<GradientRecord> gradient;
  int16_t focalPoint = 0;  // 8.8, focal gradients
  uint16_t bitmapId = 0;
};

struct LineStyle {
  uint16_t width = 0;  // twips
  Rgba color;
  // DefineShape4 (LINESTYLE2) only:
  uint8_t startCap = 0, join = 0, endCap = 0;
  bool hasFill = false, noHScale = false, noVScale = false, pixelHinting = false, noClose = false;
  uint16_t miterLimit = 0;  // 8.8, join 2 only
  FillStyle fill;
};

struct ShapeRecord {
  enum Kind : uint8_t { kStyleChange, kStraightEdge, kCurvedEdge };
  Kind kind = kStyleChange;
  // Style change.
  bool hasMove = false, hasFill0 = false, hasFill1 = false, hasLine = false, hasNewStyles = false;
  uint8_t moveBits = 0;
  int32_t moveX = 0, moveY = 0;
  uint32_t fill0 = 0, fill1 = 0, line = 0;
  std::vector<FillStyle> newFills;
  std::vector<LineStyle> newLines;
  uint8_t newFillBits = 0, newLineBits = 0;
  // Edges: numBits is the field width (stored value + 2).
  uint8_t numBits = 0;
  bool general = false, vertical = false;  // straight edges
  int32_t dx = 0, dy = 0;                  // straight edge deltas (0 where absent)
  int32_t controlX = 0, controlY = 0, anchorX = 0, anchorY = 0;  // curved edges
};

struct Shape {
  std::vector<FillStyle> fills;
  std::vector<LineStyle> lines;
  uint8_t fillBits = 0, lineBits = 0;
  std::vector<ShapeRecord> records;  // without the EndShapeRecord
};

// SHAPEWITHSTYLE from the start of `bytes` for DefineShape `shapeVersion` 1..4, through the
// EndShapeRecord and its padding; `consumed` is the bytes the records take.
Decoded<Shape> DecodeShape(ByteView bytes, int shapeVersion);

struct DefineShape {
  uint16_t id = 0;
  int version = 1;
  Rect bounds;
  Rect edgeBounds;          // DefineShape4
  uint8_t shape4Flags = 0;  // DefineShape4
  Shape shape;
};
// DefineShape, DefineShape2, DefineShape3 or DefineShape4; the shape must fill the body exactly.
Decoded<DefineShape> DecodeDefineShape(const Tag& tag);

// ---- Fonts and texts -----------------------------------------------------------------------

// DefineFont2 without layout: glyph shapes (SHAPE records with one fill and no line style) and
// their codes.
struct Font2 {
  uint16_t id = 0;
  uint8_t flags = 0;  // HasLayout 0x80, ShiftJIS 0x40, SmallText 0x20, ANSI 0x10, WideOffsets 8,
                      // WideCodes 4, Italic 2, Bold 1
  uint8_t language = 0;
  std::string name;
  std::vector<Shape> glyphs;
  std::vector<uint16_t> codes;
};
Decoded<Font2> DecodeDefineFont2(const Tag& tag);

struct TextGlyph {
  uint32_t index = 0;
  int32_t advance = 0;
};
struct TextRecord {
  uint8_t flags = 0;  // the record's first byte
  bool hasFont = false, hasColor = false, hasX = false, hasY = false;
  uint16_t fontId = 0;
  Rgba color;
  int16_t x = 0, y = 0;
  uint16_t height = 0;
  std::vector<TextGlyph> glyphs;
  size_t size = 0;  // bytes the record takes
};
struct Text2 {
  uint16_t id = 0;
  Rect bounds;
  Matrix matrix;
  uint8_t glyphBits = 0, advanceBits = 0;
  std::vector<TextRecord> records;
};
// DefineText2 (DefineText when the tag says so: colours without alpha).
Decoded<Text2> DecodeDefineText2(const Tag& tag);

// ---- Display list and control tags ---------------------------------------------------------

struct ClipAction {
  // The event flags as a little-endian number (4 bytes, 2 before version 6): Load 0x01,
  // EnterFrame 0x02, Unload 0x04 ... KeyPress 0x20000.
  uint32_t events = 0;
  uint8_t keyCode = 0;  // with the KeyPress event
  std::vector<Action> actions;
};

struct PlaceObject {
  int version = 2;  // 1 for PlaceObject, 2 for PlaceObject2
  uint8_t flags = 0;
  bool move = false, hasCharacter = false, hasMatrix = false, hasCxform = false;
  bool hasRatio = false, hasName = false, hasClipDepth = false, hasClipActions = false;
  uint16_t depth = 0;
  uint16_t characterId = 0;
  Matrix matrix;
  Cxform cxform;
  uint16_t ratio = 0;
  std::string name;
  uint16_t clipDepth = 0;
  uint32_t allEvents = 0;
  std::vector<ClipAction> clipActions;
};
// `swfVersion` decides the width of clip event flags (2 bytes before 6, else 4).
Decoded<PlaceObject> DecodePlaceObject2(const Tag& tag, int swfVersion = 10);
Decoded<PlaceObject> DecodePlaceObject(const Tag& tag);

struct RemoveObject {
  uint16_t characterId = 0;  // RemoveObject only
  uint16_t depth = 0;
};
Decoded<RemoveObject> DecodeRemoveObject2(const Tag& tag);
Decoded<RemoveObject> DecodeRemoveObject(const Tag& tag);

struct FrameLabel {
  std::string name;
  bool namedAnchor = false;
};
Decoded<FrameLabel> DecodeFrameLabel(const Tag& tag);

Decoded<Rgba> DecodeSetBackgroundColor(const Tag& tag);

// DoAction: the action list; DoInitAction: sprite id then the list (`spriteId` filled).
Decoded<std::vector<Action>> DecodeDoAction(const Tag& tag);
struct InitAction {
  uint16_t spriteId = 0;
  std::vector<Action> actions;
};
Decoded<InitAction> DecodeDoInitAction(const Tag& tag);

struct Sprite {
  uint16_t id = 0;
  uint16_t frameCount = 0;
  std::vector<Tag> tags;  // control tags up to and including End
  uint16_t showFrames = 0;
};
// Only control tags may appear inside; they must end with End exactly at the body's end.
Decoded<Sprite> DecodeDefineSprite(const Tag& tag);

struct ButtonRecord {
  uint8_t states = 0;  // bit 3 hit test, 2 down, 1 over, 0 up
  uint16_t characterId = 0;
  uint16_t depth = 0;
  Matrix matrix;
  Cxform cxform;  // DefineButton2
};
struct ButtonCondAction {
  uint16_t conditions =
      0;  // first byte highest: IdleToOverDown .. IdleToOverUp, key code, OverDownToIdle
  std::vector<Action> actions;
};
struct Button {
  uint16_t id = 0;
  bool trackAsMenu = false;  // DefineButton2
  std::vector<ButtonRecord> records;
  std::vector<Action> actions;          // DefineButton
  std::vector<ButtonCondAction> conds;  // DefineButton2
};
Decoded<Button> DecodeDefineButton(const Tag& tag);
Decoded<Button> DecodeDefineButton2(const Tag& tag);

// ---- Bitmaps -------------------------------------------------------------------------------

struct JpegBits {
  uint16_t id = 0;
  std::string format;  // "jpeg", "png" or "gif"
  Bytes image;
  Bytes alpha;  // DefineBitsJPEG3: the inflated alpha plane
};
Decoded<JpegBits> DecodeDefineBitsJpeg2(const Tag& tag);
Decoded<JpegBits> DecodeDefineBitsJpeg3(const Tag& tag);

struct LosslessBits {
  uint16_t id = 0;
  bool withAlpha = false;  // DefineBitsLossless2
  uint8_t format = 0;      // 3 colour-mapped, 4 15-bit, 5 32-bit
  uint16_t width = 0, height = 0;
  uint16_t colorTableSize = 0;  // entries (stored value + 1), format 3
  Bytes data;                   // inflated: colour table then padded rows
};
// Inflates the data and checks its size against the format, width and height.
Decoded<LosslessBits> DecodeDefineBitsLossless(const Tag& tag);

// ---- Sounds --------------------------------------------------------------------------------

struct SoundInfo {
  uint8_t flags = 0;  // SyncStop 0x20, SyncNoMultiple 0x10, envelope 8, loops 4, out 2, in 1
  uint32_t inPoint = 0, outPoint = 0;
  uint16_t loopCount = 0;
  uint8_t envelopePoints = 0;
};
struct StartSound {
  uint16_t soundId = 0;
  SoundInfo info;
};
Decoded<StartSound> DecodeStartSound(const Tag& tag);

struct DefineSound {
  uint16_t id = 0;
  uint8_t format = 0, rate = 0, size = 0, type = 0;
  uint32_t sampleCount = 0;
  Bytes data;
};
Decoded<DefineSound> DecodeDefineSound(const Tag& tag);

// ---- ActionScript 3 ------------------------------------------------------------------------

struct FileAttributes {
  uint32_t flags =
      0;  // the first byte: direct blit 0x40, GPU 0x20, metadata 0x10, AS3 8, network 1
  bool actionScript3 = false, useNetwork = false, hasMetadata = false;
};
Decoded<FileAttributes> DecodeFileAttributes(const Tag& tag);

struct DoAbc {
  uint32_t flags = 0;
  std::string name;
  Bytes abc;
};
// DoABC (82) and the older form without flags and name (72).
Decoded<DoAbc> DecodeDoAbc(const Tag& tag);

struct SymbolEntry {
  uint16_t id = 0;
  std::string name;
};
Decoded<std::vector<SymbolEntry>> DecodeSymbolClass(const Tag& tag);

// ABC byte code as far as the movie check reads it: the classes with their instance traits, and
// for each method with a body the names its code looks up on the scope chain (getlex,
// findpropstrict, findproperty, and a property of `this`), in code order. The whole file is
// walked: an unknown instruction or an index out of range is an error. Also, per method body, each
// property set to a boolean constant as "object.property=true" (or false), the object being the
// name last read (getlex or getproperty) before the constant, in code order; and each string
// constant it pushes, in code order.
struct AbcTrait {
  std::string name;
  uint8_t kind = 0;     // 0 slot, 1 method, 2 getter, 3 setter, 4 class, 5 function, 6 const
  uint32_t method = 0;  // kinds 1, 2, 3 and 5 (a class index for 4)
};
struct AbcClass {
  std::string name, package;
  uint32_t constructor = 0;  // method index
  std::vector<AbcTrait> traits;
};
struct Abc {
  std::vector<AbcClass> classes;
  std::map<uint32_t, std::vector<std::string>> scopeNames;
  std::map<uint32_t, std::vector<std::string>> flagSets;
  std::map<uint32_t, std::vector<std::string>> pushedStrings;
};
Decoded<Abc> DecodeAbc(ByteView abc);

}  // namespace swftest
