// RECT records, the SetBackgroundColor tag and the AVM1 action records that DoAction tags, clip
// actions and button actions are assembled from. Pixels in, twips (x 20) out.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/swf/output.h"

namespace swf {

// ---- RECT ----
// 17-bit fields: 0, width*20, 0, height*20 (a value beyond the field is clamped and logged).
int32_t WriteRect(Bytes& out, int32_t width, int32_t height);
int32_t WriteRect(MovieFilePair& pair, int32_t width, int32_t height);
// The same from doubles, each product truncated toward zero.
int32_t WriteRectF(Bytes& out, double width, double height);
int32_t WriteRectF(MovieFilePair& pair, double width, double height);
// 17-bit fields: xmin*20, xmax*20, ymin*20, ymax*20 (signed).
int32_t WriteRectBounds(Bytes& out, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax);
int32_t WriteRectBounds(MovieFilePair& pair, int32_t xmin, int32_t xmax, int32_t ymin,
                        int32_t ymax);
// 17-bit fields: -hw*20, hw*20, -hh*20, hh*20.
int32_t WriteCenteredRect(Bytes& out, uint16_t halfWidth, uint16_t halfHeight);
int32_t WriteCenteredRect(MovieFilePair& pair, uint16_t halfWidth, uint16_t halfHeight);
// 20-bit fields: +-524000 twips on both axes.
int32_t WriteHugeRect(Bytes& out);
int32_t WriteHugeRect(MovieFilePair& pair);
// Length of every 17-bit RECT.
int32_t RectByteSize();

// ---- Background ----
int32_t WriteSetBackgroundColor(Bytes& out, uint8_t red, uint8_t green, uint8_t blue);
int32_t WriteSetBackgroundColor(MovieFilePair& pair, uint8_t red, uint8_t green, uint8_t blue);
// Colour 0x00BBGGRR.
int32_t WriteSetBackgroundColorRef(Bytes& out, uint32_t colour);
int32_t WriteSetBackgroundColorRef(MovieFilePair& pair, uint32_t colour);

// ---- Action records ----
int32_t ActionRecordSize1();      // 1
int32_t ActionRecordSize4();      // 4
int32_t ActionRecordSize5();      // 5
int32_t ActionPushIntegerSize();  // 8
// Texts are taken up to their first zero byte.
int32_t ActionPushStringSize(std::string_view text);  // length + 5
int32_t ActionPushBytesSize(int32_t count);           // count + 4
int32_t ActionSetTargetSize(std::string_view text);   // length + 4

// GetProperty's property numbers.
constexpr int32_t kPropertyCurrentFrame = 4;  // _currentframe
constexpr int32_t kPropertyTotalFrames = 5;   // _totalframes

#define SWF_ACTION1(name)                \
  int32_t WriteAction##name(Bytes& out); \
  int32_t WriteAction##name(MovieFilePair& pair);
SWF_ACTION1(End)
SWF_ACTION1(NextFrame)
SWF_ACTION1(Play)
SWF_ACTION1(Stop)
SWF_ACTION1(Add)
SWF_ACTION1(Subtract)
SWF_ACTION1(Multiply)
SWF_ACTION1(Divide)
SWF_ACTION1(Equals)
SWF_ACTION1(Less)
SWF_ACTION1(Not)
SWF_ACTION1(Pop)
SWF_ACTION1(ToInteger)
SWF_ACTION1(GetVariable)
SWF_ACTION1(SetVariable)
SWF_ACTION1(StringAdd)
SWF_ACTION1(GetProperty)
SWF_ACTION1(SetProperty)
SWF_ACTION1(StartDrag)
SWF_ACTION1(EndDrag)
SWF_ACTION1(CallFunction)
SWF_ACTION1(NewObject)
SWF_ACTION1(Less2)
SWF_ACTION1(PushDuplicate)
SWF_ACTION1(StackSwap)
SWF_ACTION1(SetMember)
SWF_ACTION1(Increment)
SWF_ACTION1(CallMethod)
SWF_ACTION1(Return)
SWF_ACTION1(GetMember)
SWF_ACTION1(StringEquals)
SWF_ACTION1(SetTarget2)  // the target from the stack
SWF_ACTION1(Delete)      // the member named on the stack of the object under it
#undef SWF_ACTION1

// Push of a string (type 0): 0x96, u16 length + 2, 0, the bytes, 0.
int32_t WriteActionPushString(Bytes& out, std::string_view text);
int32_t WriteActionPushString(MovieFilePair& pair, std::string_view text);
// Push of count bytes that already end with the text's zero (UTF-8 texts).
int32_t WriteActionPushBytes(Bytes& out, const void* data, int32_t count);
int32_t WriteActionPushBytes(MovieFilePair& pair, const void* data, int32_t count);
int32_t WriteActionPushInteger(Bytes& out, int32_t value);
int32_t WriteActionPushInteger(MovieFilePair& pair, int32_t value);
// Push of null (type 2).
int32_t WriteActionPushNull(Bytes& out);
int32_t WriteActionPushNull(MovieFilePair& pair);
// Boolean from the flag's low byte.
int32_t WriteActionPushBoolean(Bytes& out, int32_t flag);
int32_t WriteActionPushBoolean(MovieFilePair& pair, int32_t flag);
int32_t WriteActionSetTarget(Bytes& out, std::string_view target);
int32_t WriteActionSetTarget(MovieFilePair& pair, std::string_view target);
// GoToLabel: the current target to the frame of a fixed label (no path is read from it).
int32_t WriteActionGoToLabel(Bytes& out, std::string_view label);
int32_t WriteActionGotoFrame(Bytes& out, uint16_t frame);
int32_t WriteActionGotoFrame(MovieFilePair& pair, uint16_t frame);
// Branch offsets are signed distances from the end of the record.
int32_t WriteActionJump(Bytes& out, int16_t offset);
int32_t WriteActionJump(MovieFilePair& pair, int16_t offset);
int32_t WriteActionIf(Bytes& out, int16_t offset);
int32_t WriteActionIf(MovieFilePair& pair, int16_t offset);
// GetURL2 with 0x40: target and URL from the stack, loaded into a movie clip.
int32_t WriteActionGetUrl2(Bytes& out);
int32_t WriteActionGetUrl2(MovieFilePair& pair);
// GetURL with both texts inline; a target "_level<n>" loads the URL into that level.
int32_t WriteActionGetUrl(Bytes& out, std::string_view url, std::string_view target);
int32_t WriteActionGetUrl(MovieFilePair& pair, std::string_view url, std::string_view target);
// DefineFunction (SWF 5): name ("" pushes the function instead of naming it), parameter names,
// then the size of the body that follows the record.
int32_t WriteActionDefineFunction(Bytes& out, std::string_view name,
                                  const std::vector<std::string_view>& params, uint16_t bodySize);
// Flags byte: bit 0 = play after the jump.
int32_t WriteActionGotoFrame2(Bytes& out, uint8_t flags);
int32_t WriteActionGotoFrame2(MovieFilePair& pair, uint8_t flags);
// Appends `then` with a test before it that skips it unless the variable holds the text.
void AppendIfVariableIs(Bytes& out, std::string_view variable, std::string_view text,
                        const Bytes& then);
// The same for a number: skips `then` unless the variable (of the timeline at target when that
// is not empty) equals the value.
void AppendIfVariableEquals(Bytes& out, std::string_view variable, int32_t value,
                            const Bytes& then, std::string_view target = {});

}  // namespace swf
