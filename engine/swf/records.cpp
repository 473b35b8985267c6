/*
 * Encodes the small records of an SWF movie: rectangles, the background colour tag and
 * ActionScript byte code. Each record is built in memory by a Bytes writer, and the longer ones
 * reach the movie through WriteBuilt, which calls that same writer and so keeps both forms
 * identical. Rectangles share Rect and its fixed field width, while action records share
 * ActionHeader and, for most texts, ActionText. Actions run on a stack machine, so the order of
 * the calls is the order of the program: operands are pushed before the action that uses them.
 */
#include "engine/swf/records.h"

#include <string>

#include "engine/core/log.h"

namespace swf {

namespace {

// A signed 17-bit field holds -65536..65535 twips, about 3276 pixels either way; larger values are
// clamped by SignedField. The fixed width is also what makes RectByteSize a constant.
constexpr int32_t kRectBits = 17;

// Pixels to a twips field of the given width.
uint32_t TwipsField(int64_t pixels, int32_t bits, const char* what) {
  // A pixel is 20 twips. The 64-bit product cannot overflow for any int32 pixel count.
  return SignedField(pixels * 20, bits, what);
}

// The format wants xmin, xmax, ymin, ymax in this order, after a 5-bit width that applies to all
// four. The flush pads the last byte, so what follows starts on a byte boundary.
void Rect(Bytes& out, int32_t bits, uint32_t xmin, uint32_t xmax, uint32_t ymin, uint32_t ymax) {
  BitWriterState state;
  WriteBits(out, 5, static_cast<uint32_t>(bits), &state);
  WriteBits(out, bits, xmin, &state);
  WriteBits(out, bits, xmax, &state);
  WriteBits(out, bits, ymin, &state);
  WriteBits(out, bits, ymax, &state);
  FlushBits(out, &state);
}

// Action texts are C texts; a payload length must fit its u16 field.
std::string_view ActionText(std::string_view text, size_t overhead) {
  // Cuts at the first zero, because a reader would take the rest of the text for further payload.
  // `overhead` is the number of payload bytes besides the text, such as type byte and terminator,
  // and must not exceed 65535.
  text = UpToZero(text);
  if (text.size() + overhead > 0xFFFF) {
    driver::LogError("action text too long; cut to 65535 bytes");
    text = text.substr(0, 0xFFFF - overhead);
  }
  return text;
}

// For codes from 0x80 up, which carry a payload. The length leaves out these three header bytes.
void ActionHeader(Bytes& out, uint8_t code, uint16_t length) {
  WriteU8(out, code);
  WriteU16(out, length);
}

}  // namespace

// ---- RECT ----

int32_t WriteRect(Bytes& out, int32_t width, int32_t height) {
  Rect(out, kRectBits, 0, TwipsField(width, kRectBits, "RECT width (twips)"), 0,
       TwipsField(height, kRectBits, "RECT height (twips)"));
  return 0;
}

// Fractions of a twip are dropped, not rounded: 100.04 pixels are 2000.8 twips and are stored as
// 2000.
int32_t WriteRectF(Bytes& out, double width, double height) {
  Rect(out, kRectBits, 0,
       SignedField(TruncateToInt64(width * 20.0), kRectBits, "RECT width (twips)"), 0,
       SignedField(TruncateToInt64(height * 20.0), kRectBits, "RECT height (twips)"));
  return 0;
}

int32_t WriteRectBounds(Bytes& out, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax) {
  Rect(out, kRectBits, TwipsField(xmin, kRectBits, "RECT xmin (twips)"),
       TwipsField(xmax, kRectBits, "RECT xmax (twips)"),
       TwipsField(ymin, kRectBits, "RECT ymin (twips)"),
       TwipsField(ymax, kRectBits, "RECT ymax (twips)"));
  return 0;
}

int32_t WriteCenteredRect(Bytes& out, uint16_t halfWidth, uint16_t halfHeight) {
  // Widened to a signed type so that it can be negated: a half width of 50 gives -1000..1000
  // twips.
  int64_t hw = halfWidth;
  int64_t hh = halfHeight;
  Rect(out, kRectBits, TwipsField(-hw, kRectBits, "RECT half width (twips)"),
       TwipsField(hw, kRectBits, "RECT half width (twips)"),
       TwipsField(-hh, kRectBits, "RECT half height (twips)"),
       TwipsField(hh, kRectBits, "RECT half height (twips)"));
  return 0;
}

// Needs 20-bit fields, whose range is -524288..524287. The record is 5 + 80 = 85 bits, or 11
// bytes, so RectByteSize does not apply to it.
int32_t WriteHugeRect(Bytes& out) {
  Rect(out, 20, SignedField(-524000, 20, "RECT"), 524000, SignedField(-524000, 20, "RECT"), 524000);
  return 0;
}

// 5 + 4 * 17 = 73 bits, padded to 10 bytes. It must change together with kRectBits.
int32_t RectByteSize() { return 10; }

int32_t WriteRect(MovieFilePair& pair, int32_t width, int32_t height) {
  return WriteBuilt(pair, [&](Bytes& b) { WriteRect(b, width, height); });
}
int32_t WriteRectF(MovieFilePair& pair, double width, double height) {
  return WriteBuilt(pair, [&](Bytes& b) { WriteRectF(b, width, height); });
}
int32_t WriteRectBounds(MovieFilePair& pair, int32_t xmin, int32_t xmax, int32_t ymin,
                        int32_t ymax) {
  return WriteBuilt(pair, [&](Bytes& b) { WriteRectBounds(b, xmin, xmax, ymin, ymax); });
}
int32_t WriteCenteredRect(MovieFilePair& pair, uint16_t halfWidth, uint16_t halfHeight) {
  return WriteBuilt(pair, [&](Bytes& b) { WriteCenteredRect(b, halfWidth, halfHeight); });
}
int32_t WriteHugeRect(MovieFilePair& pair) {
  return WriteBuilt(pair, [&](Bytes& b) { WriteHugeRect(b); });
}

// ---- Background ----

int32_t WriteSetBackgroundColor(Bytes& out, uint8_t red, uint8_t green, uint8_t blue) {
  // A short tag header: 9 * 64 + 3, code 9 with three bytes of body.
  WriteU16(out, 0x0243);
  WriteU8(out, red);
  WriteU8(out, green);
  return WriteU8(out, blue);
}

// Red sits in the lowest byte: 0x00FF8000 is red 0x00, green 0x80, blue 0xFF.
int32_t WriteSetBackgroundColorRef(Bytes& out, uint32_t colour) {
  return WriteSetBackgroundColor(out, static_cast<uint8_t>(colour & 0xFF),
                                 static_cast<uint8_t>((colour >> 8) & 0xFF),
                                 static_cast<uint8_t>((colour >> 16) & 0xFF));
}

int32_t WriteSetBackgroundColor(MovieFilePair& pair, uint8_t red, uint8_t green, uint8_t blue) {
  return WriteBuilt(pair, [&](Bytes& b) { WriteSetBackgroundColor(b, red, green, blue); });
}
int32_t WriteSetBackgroundColorRef(MovieFilePair& pair, uint32_t colour) {
  return WriteBuilt(pair, [&](Bytes& b) { WriteSetBackgroundColorRef(b, colour); });
}

// ---- Action records ----

int32_t ActionRecordSize1() { return 1; }
// Three header bytes and one of payload, as in WriteActionGotoFrame2.
int32_t ActionRecordSize4() { return 4; }
// Three header bytes and two of payload, as in WriteActionJump and WriteActionIf.
int32_t ActionRecordSize5() { return 5; }
int32_t ActionPushIntegerSize() { return 8; }
// Uses the same cut as the writer, so both agree on long texts. The 5 is header, type byte and
// closing zero: "Hi" takes 7 bytes.
int32_t ActionPushStringSize(std::string_view text) {
  return static_cast<int32_t>(ActionText(text, 2).size()) + 5;
}
// Header and type byte only, for counts of 0..0xFFFE; no terminator is added.
int32_t ActionPushBytesSize(int32_t count) { return count + 4; }
int32_t ActionSetTargetSize(std::string_view text) {
  return static_cast<int32_t>(ActionText(text, 1).size()) + 4;
}

// Defines the memory and the movie form of an action without payload. Codes below 0x80 have no
// length field, so the code byte is the whole record.
#define SWF_ACTION1(name, code)                                        \
  int32_t WriteAction##name(Bytes& out) { return WriteU8(out, code); } \
  int32_t WriteAction##name(MovieFilePair& pair) { return WriteU8(pair, code); }
SWF_ACTION1(End, 0x00)
SWF_ACTION1(NextFrame, 0x04)
SWF_ACTION1(Play, 0x06)
SWF_ACTION1(Stop, 0x07)
SWF_ACTION1(Add, 0x0A)
SWF_ACTION1(Subtract, 0x0B)
SWF_ACTION1(Multiply, 0x0C)
SWF_ACTION1(Divide, 0x0D)
SWF_ACTION1(Equals, 0x0E)
SWF_ACTION1(Less, 0x0F)
SWF_ACTION1(Not, 0x12)
SWF_ACTION1(Pop, 0x17)
SWF_ACTION1(ToInteger, 0x18)
SWF_ACTION1(GetVariable, 0x1C)
SWF_ACTION1(SetVariable, 0x1D)
SWF_ACTION1(StringAdd, 0x21)
SWF_ACTION1(GetProperty, 0x22)
SWF_ACTION1(SetProperty, 0x23)
SWF_ACTION1(StartDrag, 0x27)
SWF_ACTION1(EndDrag, 0x28)
SWF_ACTION1(CallFunction, 0x3D)
SWF_ACTION1(NewObject, 0x40)
SWF_ACTION1(Less2, 0x48)
SWF_ACTION1(PushDuplicate, 0x4C)
SWF_ACTION1(StackSwap, 0x4D)
SWF_ACTION1(SetMember, 0x4F)
SWF_ACTION1(Increment, 0x50)
SWF_ACTION1(CallMethod, 0x52)
SWF_ACTION1(Return, 0x3E)
SWF_ACTION1(GetMember, 0x4E)
SWF_ACTION1(StringEquals, 0x13)
SWF_ACTION1(SetTarget2, 0x20)
SWF_ACTION1(Delete, 0x3A)
#undef SWF_ACTION1

int32_t WriteActionPushString(Bytes& out, std::string_view text) {
  text = ActionText(text, 2);
  // The length counts the type byte and the closing zero: "ab" becomes 96 04 00 61 62 00.
  ActionHeader(out, 0x96, static_cast<uint16_t>(text.size() + 2));
  WriteU8(out, 0);
  WriteBytes(out, text.data(), text.size());
  return WriteU8(out, 0);
}

// The type byte 0 announces a string, but no zero is appended, so the data has to bring its own.
// The limit of 0xFFFE leaves room for the type byte in the u16 length.
int32_t WriteActionPushBytes(Bytes& out, const void* data, int32_t count) {
  if (count < 0 || count > 0xFFFE) {
    driver::LogError("push payload length out of range");
    count = count < 0 ? 0 : 0xFFFE;
  }
  ActionHeader(out, 0x96, static_cast<uint16_t>(count + 1));
  WriteU8(out, 0);
  return WriteBytes(out, data, static_cast<size_t>(count));
}

int32_t WriteActionPushInteger(Bytes& out, int32_t value) {
  ActionHeader(out, 0x96, 5);
  WriteU8(out, 7);
  return WriteU32(out, static_cast<uint32_t>(value));
}

// Only the low byte of flag counts: 0x100 is written as false.
int32_t WriteActionPushBoolean(Bytes& out, int32_t flag) {
  ActionHeader(out, 0x96, 2);
  WriteU8(out, 5);
  return WriteU8(out, (flag & 0xFF) != 0 ? 1 : 0);
}

// An empty target is valid and returns to the timeline that owns the actions.
int32_t WriteActionSetTarget(Bytes& out, std::string_view target) {
  target = ActionText(target, 1);
  ActionHeader(out, 0x8B, static_cast<uint16_t>(target.size() + 1));
  WriteBytes(out, target.data(), target.size());
  return WriteU8(out, 0);
}

int32_t WriteActionGoToLabel(Bytes& out, std::string_view label) {
  label = ActionText(label, 1);
  ActionHeader(out, 0x8C, static_cast<uint16_t>(label.size() + 1));
  WriteBytes(out, label.data(), label.size());
  return WriteU8(out, 0);
}

int32_t WriteActionGotoFrame(Bytes& out, uint16_t frame) {
  ActionHeader(out, 0x81, 2);
  return WriteU16(out, frame);
}

// The offset counts from the end of this record, and negative ones go back: -5 jumps to the record
// itself.
int32_t WriteActionJump(Bytes& out, int16_t offset) {
  ActionHeader(out, 0x99, 2);
  return WriteU16(out, static_cast<uint16_t>(offset));
}

// Takes the condition off the stack and jumps when it is true, with the offset counted as in
// WriteActionJump.
int32_t WriteActionIf(Bytes& out, int16_t offset) {
  ActionHeader(out, 0x9D, 2);
  return WriteU16(out, static_cast<uint16_t>(offset));
}

// URL and target come from the stack, so the payload is just the flag byte.
int32_t WriteActionGetUrl2(Bytes& out) {
  ActionHeader(out, 0x9A, 1);
  return WriteU8(out, 0x40);
}

int32_t WriteActionPushNull(Bytes& out) {
  ActionHeader(out, 0x96, 1);
  return WriteU8(out, 2);
}
int32_t WriteActionPushNull(MovieFilePair& pair) {
  return WriteBuilt(pair, [&](Bytes& b) { WriteActionPushNull(b); });
}

int32_t WriteActionGetUrl(Bytes& out, std::string_view url, std::string_view target) {
  url = ActionText(url, 2);
  // The target gets what the URL leaves over: after 65000 bytes of URL and two zeros, 533 bytes
  // remain.
  target = ActionText(target, url.size() + 2);
  ActionHeader(out, 0x83, static_cast<uint16_t>(url.size() + target.size() + 2));
  WriteBytes(out, url.data(), url.size());
  WriteU8(out, 0);
  WriteBytes(out, target.data(), target.size());
  return WriteU8(out, 0);
}
int32_t WriteActionGetUrl(MovieFilePair& pair, std::string_view url, std::string_view target) {
  return WriteBuilt(pair, [&](Bytes& b) { WriteActionGetUrl(b, url, target); });
}

// Writes only the function's header. The caller must append exactly bodySize bytes of action code
// next, since the record's own length does not include them.
int32_t WriteActionDefineFunction(Bytes& out, std::string_view name,
                                  const std::vector<std::string_view>& params, uint16_t bodySize) {
  Bytes body;
  name = UpToZero(name);
  WriteBytes(body, name.data(), name.size());
  WriteU8(body, 0);
  WriteU16(body, static_cast<uint16_t>(params.size()));
  for (std::string_view p : params) {
    p = UpToZero(p);
    WriteBytes(body, p.data(), p.size());
    WriteU8(body, 0);
  }
  WriteU16(body, bodySize);
  // Checked before anything is appended, so a refused function leaves `out` unchanged.
  if (body.size() > 0xFFFF) {
    driver::LogError("function record too long");
    return 1;
  }
  ActionHeader(out, 0x9B, static_cast<uint16_t>(body.size()));
  return WriteBytes(out, body.data(), body.size());
}

int32_t WriteActionGotoFrame2(Bytes& out, uint8_t flags) {
  ActionHeader(out, 0x9F, 1);
  return WriteU8(out, flags);
}

int32_t WriteActionPushString(MovieFilePair& pair, std::string_view text) {
  return WriteBuilt(pair, [&](Bytes& b) { WriteActionPushString(b, text); });
}
int32_t WriteActionPushBytes(MovieFilePair& pair, const void* data, int32_t count) {
  return WriteBuilt(pair, [&](Bytes& b) { WriteActionPushBytes(b, data, count); });
}
int32_t WriteActionPushInteger(MovieFilePair& pair, int32_t value) {
  return WriteBuilt(pair, [&](Bytes& b) { WriteActionPushInteger(b, value); });
}
int32_t WriteActionPushBoolean(MovieFilePair& pair, int32_t flag) {
  return WriteBuilt(pair, [&](Bytes& b) { WriteActionPushBoolean(b, flag); });
}
int32_t WriteActionSetTarget(MovieFilePair& pair, std::string_view target) {
  return WriteBuilt(pair, [&](Bytes& b) { WriteActionSetTarget(b, target); });
}
int32_t WriteActionGotoFrame(MovieFilePair& pair, uint16_t frame) {
  return WriteBuilt(pair, [&](Bytes& b) { WriteActionGotoFrame(b, frame); });
}
int32_t WriteActionJump(MovieFilePair& pair, int16_t offset) {
  return WriteBuilt(pair, [&](Bytes& b) { WriteActionJump(b, offset); });
}
int32_t WriteActionIf(MovieFilePair& pair, int16_t offset) {
  return WriteBuilt(pair, [&](Bytes& b) { WriteActionIf(b, offset); });
}
int32_t WriteActionGetUrl2(MovieFilePair& pair) {
  return WriteBuilt(pair, [&](Bytes& b) { WriteActionGetUrl2(b); });
}
int32_t WriteActionGotoFrame2(MovieFilePair& pair, uint8_t flags) {
  return WriteBuilt(pair, [&](Bytes& b) { WriteActionGotoFrame2(b, flags); });
}

namespace {

// The test's result on the stack: `then`, skipped unless it is true.
void AppendIfTrue(Bytes& out, const Bytes& then) {
  // The If action jumps on true, so the result is inverted to jump over `then` when the test
  // failed. The jump is exactly then.size() bytes because offsets start after the If record.
  // `then` must stay within 32767 bytes, the reach of the signed offset.
  WriteActionNot(out);
  WriteActionIf(out, static_cast<int16_t>(then.size()));
  out.insert(out.end(), then.begin(), then.end());
}

}  // namespace

void AppendIfVariableIs(Bytes& out, std::string_view variable, std::string_view text,
                        const Bytes& then) {
  WriteActionPushString(out, variable);
  WriteActionGetVariable(out);
  WriteActionPushString(out, text);
  // Compares as text; AppendIfVariableEquals compares as numbers.
  WriteActionStringEquals(out);
  AppendIfTrue(out, then);
}

void AppendIfVariableEquals(Bytes& out, std::string_view variable, int32_t value,
                            const Bytes& then, std::string_view target) {
  // The target is switched only to read the variable. Its value stays on the stack when the target
  // is reset, so the comparison and `then` run on the owning timeline again.
  if (!target.empty()) WriteActionSetTarget(out, target);
  WriteActionPushString(out, variable);
  WriteActionGetVariable(out);
  if (!target.empty()) WriteActionSetTarget(out, "");
  WriteActionPushInteger(out, value);
  WriteActionEquals(out);
  AppendIfTrue(out, then);
}

}  // namespace swf
