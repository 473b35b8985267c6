// RECT records, SetBackgroundColor and AVM1 action records: exact bytes, and the same bytes read
// back by the independent decoder.
#include <gtest/gtest.h>

#include "engine/swf/records.h"
#include "tests/swf/swfa_testutil.h"

namespace {

using swfa::Hex;
using swfa::ToHex;

// Each row writes one record into an empty buffer and decodes it again. Sizes go in as pixels and
// come out as twips, 20 to a pixel, so 720 x 540 reads back as 14400 x 10800. A row whose hex is
// nullptr is checked only through the decoder.
TEST(SwfaRecords, RectTable) {
  struct Row {
    const char* name;
    std::function<void(swf::Bytes&)> write;
    const char* hex;
    int nBits;
    int32_t xMin, xMax, yMin, yMax;  // twips, as decoded
  };
  // The 17-bit fields are signed and hold -65536 to 65535. Doubles are multiplied before the
  // fraction is dropped: 540.99 * 20 = 10819.8 gives 10819, where truncating the pixels first
  // would give 10800. The centred form reaches the full size to each side of the origin, so 100
  // gives -2000 to 2000, not -1000 to 1000. A width of 4000 would be 80000 twips and is clamped to
  // 65535.
  const std::vector<Row> rows = {
      {"720 x 540", [](swf::Bytes& b) { swf::WriteRect(b, 720, 540); },
       "88 00 00 70 80 00 00 15 18 00", 17, 0, 14400, 0, 10800},
      {"placeholder 0 x 0", [](swf::Bytes& b) { swf::WriteRect(b, 0, 0); },
       "88 00 00 00 00 00 00 00 00 00", 17, 0, 0, 0, 0},
      {"doubles truncated", [](swf::Bytes& b) { swf::WriteRectF(b, 720.04, 540.99); }, nullptr, 17,
       0, 14400, 0, 10819},
      {"bounds with xmin -1", [](swf::Bytes& b) { swf::WriteRectBounds(b, -1, 10, -2, 20); },
       nullptr, 17, -20, 200, -40, 400},
      {"centred", [](swf::Bytes& b) { swf::WriteCenteredRect(b, 100, 50); }, nullptr, 17, -2000,
       2000, -1000, 1000},
      {"huge", [](swf::Bytes& b) { swf::WriteHugeRect(b); }, "A4 00 90 3F F7 04 00 90 3F F7 00", 20,
       -524000, 524000, -524000, 524000},
      // Beyond the 17-bit field: clamped to its largest value, the record keeps its size.
      {"width beyond 17 bits", [](swf::Bytes& b) { swf::WriteRect(b, 4000, 540); }, nullptr, 17, 0,
       65535, 0, 10800},
      {"centred beyond 17 bits", [](swf::Bytes& b) { swf::WriteCenteredRect(b, 65535, 1); },
       nullptr, 17, -65536, 65535, -20, 20},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    swf::Bytes out;
    r.write(out);
    if (r.hex) {
      EXPECT_EQ(ToHex(out), ToHex(Hex(r.hex)));
    }
    auto rect = swftest::DecodeRect(swfa::View(out));
    ASSERT_TRUE(rect.ok()) << rect.error;
    // The decoder must use up the whole buffer, which shows that no spare byte follows the padded
    // last one.
    EXPECT_EQ(rect.consumed, out.size());
    EXPECT_EQ(rect.value.nBits, r.nBits);
    EXPECT_EQ(rect.value.xMin, r.xMin);
    EXPECT_EQ(rect.value.xMax, r.xMax);
    EXPECT_EQ(rect.value.yMin, r.yMin);
    EXPECT_EQ(rect.value.yMax, r.yMax);
    // A record is 5 bits for the field width plus four fields, rounded up to bytes: 5 + 4 * 17 =
    // 73 bits make 10 bytes, and the 20-bit record has 5 + 4 * 20 = 85 bits, so 11 bytes.
    EXPECT_EQ(out.size(), r.nBits == 17 ? size_t(swf::RectByteSize()) : 11u);
  }
}

TEST(SwfaRecords, OutOfRangeRectIsLogged) {
  swfa::TempDir dir;
  swfa::LogScope log(dir);
  swf::Bytes out;
  swf::WriteRect(out, 720, 540);
  // Checked before the second write, because the log text accumulates and could not tell
  // afterwards which record caused the line.
  EXPECT_TRUE(log.Text().empty());
  // 3277 is the first whole pixel width that is too large: 3277 * 20 = 65540 is above 65535, while
  // 3276 * 20 = 65520 still fits.
  swf::WriteRect(out, 3277, 540);
  EXPECT_NE(log.Text().find("ERRORINFO:"), std::string::npos);
}

TEST(SwfaRecords, BackgroundAndActionWriters) {
  // Action rows read as code, 16-bit little-endian length, body; the length leaves out its own
  // three leading bytes. Pushing "abc" has length 5: type byte, three letters, closing zero. The
  // colour 0x336699 has red in its low byte, so it is written 99 66 33. Boolean 256 becomes 00
  // because only the low byte is kept. An empty last column means that the twin exists but stays
  // empty when the display list is on.
  const std::vector<swfa::WriterCase> table = {
      {"background 0x336699",
       [](swf::MovieFilePair& p) { return swf::WriteSetBackgroundColorRef(p, 0x336699); },
       "43 02 99 66 33", ""},
      {"background r g b",
       [](swf::MovieFilePair& p) { return swf::WriteSetBackgroundColor(p, 1, 2, 3); },
       "43 02 01 02 03", ""},
      {"push abc", [](swf::MovieFilePair& p) { return swf::WriteActionPushString(p, "abc"); },
       "96 05 00 00 61 62 63 00", ""},
      {"push empty", [](swf::MovieFilePair& p) { return swf::WriteActionPushString(p, ""); },
       "96 02 00 00 00", ""},
      {"push bytes",
       [](swf::MovieFilePair& p) { return swf::WriteActionPushBytes(p, "\xe3\x81\x82", 4); },
       "96 05 00 00 E3 81 82 00", ""},
      {"push integer", [](swf::MovieFilePair& p) { return swf::WriteActionPushInteger(p, -2); },
       "96 05 00 07 FE FF FF FF", ""},
      {"push boolean 1", [](swf::MovieFilePair& p) { return swf::WriteActionPushBoolean(p, 1); },
       "96 02 00 05 01", ""},
      {"push boolean 256",
       [](swf::MovieFilePair& p) { return swf::WriteActionPushBoolean(p, 256); }, "96 02 00 05 00",
       ""},
      {"set target empty", [](swf::MovieFilePair& p) { return swf::WriteActionSetTarget(p, ""); },
       "8B 01 00 00", ""},
      {"set target ..", [](swf::MovieFilePair& p) { return swf::WriteActionSetTarget(p, ".."); },
       "8B 03 00 2E 2E 00", ""},
      {"goto frame", [](swf::MovieFilePair& p) { return swf::WriteActionGotoFrame(p, 0x0102); },
       "81 02 00 02 01", ""},
      {"jump back", [](swf::MovieFilePair& p) { return swf::WriteActionJump(p, -5); },
       "99 02 00 FB FF", ""},
      {"if", [](swf::MovieFilePair& p) { return swf::WriteActionIf(p, 6); }, "9D 02 00 06 00", ""},
      {"get url 2", [](swf::MovieFilePair& p) { return swf::WriteActionGetUrl2(p); }, "9A 01 00 40",
       ""},
      {"goto frame 2 play", [](swf::MovieFilePair& p) { return swf::WriteActionGotoFrame2(p, 1); },
       "9F 01 00 01", ""},
      {"push null", [](swf::MovieFilePair& p) { return swf::WriteActionPushNull(p); },
       "96 01 00 02", ""},
      {"get url into level 1",
       [](swf::MovieFilePair& p) { return swf::WriteActionGetUrl(p, "a.swf", "_level1"); },
       "83 0E 00 61 2E 73 77 66 00 5F 6C 65 76 65 6C 31 00", ""},
      {"get url empty texts", [](swf::MovieFilePair& p) { return swf::WriteActionGetUrl(p, "", ""); },
       "83 02 00 00 00", ""},
      {"function f(a, b), body 7",
       [](swf::MovieFilePair& p) {
         // The function header is written to a byte buffer here, and WriteBuilt passes the result
         // on to the pair. The length 0A counts "f" with its zero (2), the parameter count (2),
         // both names (4) and the body size field (2). The 7 body bytes are only announced, not
         // counted.
         return swf::WriteBuilt(p, [](swf::Bytes& b) {
           swf::WriteActionDefineFunction(b, "f", {"a", "b"}, 7);
         });
       },
       "9B 0A 00 66 00 02 00 61 00 62 00 07 00", ""},
      {"anonymous function, no parameters",
       [](swf::MovieFilePair& p) {
         // An empty name still takes its closing zero, so the length is 1 + 2 + 2 = 5.
         return swf::WriteBuilt(p, [](swf::Bytes& b) { swf::WriteActionDefineFunction(b, "", {}, 0); });
       },
       "9B 05 00 00 00 00 00 00", ""},
      {"stop end",
       [](swf::MovieFilePair& p) { return swf::WriteActionStop(p) | swf::WriteActionEnd(p); },
       "07 00", ""},
  };
  swfa::RunWriterTable(table);
}

TEST(SwfaRecords, OneByteActionCodes) {
  using W = int32_t (*)(swf::Bytes&);
  // The pointer type W selects the form of each writer that takes a byte buffer; names such as
  // WriteActionStop also accept a file pair. Codes below 0x80 have no length field, so the code
  // byte is the whole record.
  const std::pair<W, uint8_t> rows[] = {
      {swf::WriteActionEnd, 0x00},           {swf::WriteActionNextFrame, 0x04},
      {swf::WriteActionPlay, 0x06},
      {swf::WriteActionStop, 0x07},          {swf::WriteActionAdd, 0x0A},
      {swf::WriteActionSubtract, 0x0B},      {swf::WriteActionMultiply, 0x0C},
      {swf::WriteActionDivide, 0x0D},        {swf::WriteActionEquals, 0x0E},
      {swf::WriteActionLess, 0x0F},          {swf::WriteActionNot, 0x12},
      {swf::WriteActionPop, 0x17},           {swf::WriteActionToInteger, 0x18},
      {swf::WriteActionGetVariable, 0x1C},   {swf::WriteActionSetVariable, 0x1D},
      {swf::WriteActionStringAdd, 0x21},     {swf::WriteActionGetProperty, 0x22},
      {swf::WriteActionSetProperty, 0x23},   {swf::WriteActionStartDrag, 0x27},
      {swf::WriteActionEndDrag, 0x28},       {swf::WriteActionCallFunction, 0x3D},
      {swf::WriteActionNewObject, 0x40},     {swf::WriteActionLess2, 0x48},
      {swf::WriteActionPushDuplicate, 0x4C}, {swf::WriteActionStackSwap, 0x4D},
      {swf::WriteActionSetMember, 0x4F},     {swf::WriteActionIncrement, 0x50},
      {swf::WriteActionCallMethod, 0x52},     {swf::WriteActionReturn, 0x3E},
      {swf::WriteActionGetMember, 0x4E},
  };
  for (const auto& [write, code] : rows) {
    // A fresh buffer per row makes the comparison cover everything the writer produced.
    swf::Bytes out;
    EXPECT_EQ(write(out), 0);
    EXPECT_EQ(ToHex(out), ToHex({code}));
    EXPECT_EQ(out.size(), size_t(swf::ActionRecordSize1()));
  }
}

// Every size function agrees with the bytes its writer produces, and a whole action list reads
// back through the independent decoder.
TEST(SwfaRecords, SizesMatchBytesAndDecode) {
  const std::string longText(300, 'x');  // longer than the old fixed 256-byte copy
  // Shared by all steps, so that the records end up as one action list that can be decoded in a
  // single pass.
  swf::Bytes out;
  struct Step {
    std::function<void(swf::Bytes&)> write;
    int32_t size;
  };
  // The order matters: the checks after decoding address the actions by their index in this list.
  // The long text gives a record of 3 + 1 + 300 + 1 = 305 bytes, whose length 302 needs both bytes
  // of the length field.
  const std::vector<Step> steps = {
      {[&](swf::Bytes& b) { swf::WriteActionPushString(b, "abc"); },
       swf::ActionPushStringSize("abc")},
      {[&](swf::Bytes& b) { swf::WriteActionPushString(b, longText); },
       swf::ActionPushStringSize(longText)},
      {[&](swf::Bytes& b) { swf::WriteActionPushBytes(b, "ab", 3); }, swf::ActionPushBytesSize(3)},
      {[&](swf::Bytes& b) { swf::WriteActionPushInteger(b, 7); }, swf::ActionPushIntegerSize()},
      {[&](swf::Bytes& b) { swf::WriteActionPushBoolean(b, 1); }, swf::ActionRecordSize5()},
      {[&](swf::Bytes& b) { swf::WriteActionSetTarget(b, "m1"); }, swf::ActionSetTargetSize("m1")},
      {[&](swf::Bytes& b) { swf::WriteActionGotoFrame(b, 3); }, swf::ActionRecordSize5()},
      {[&](swf::Bytes& b) { swf::WriteActionIf(b, 0); }, swf::ActionRecordSize5()},
      {[&](swf::Bytes& b) { swf::WriteActionJump(b, 0); }, swf::ActionRecordSize5()},
      {[&](swf::Bytes& b) { swf::WriteActionGetUrl2(b); }, swf::ActionRecordSize4()},
      {[&](swf::Bytes& b) { swf::WriteActionGotoFrame2(b, 0); }, swf::ActionRecordSize4()},
  };
  for (const Step& s : steps) {
    // The buffer already holds the earlier records, so a step's size is measured as growth.
    size_t before = out.size();
    s.write(out);
    EXPECT_EQ(out.size() - before, size_t(s.size));
  }
  // Fixed numbers keep a size function and its writer from being wrong in the same way: 1 code
  // byte, 2 length bytes, 1 type byte, 3 letters and a zero make 8. A target has no type byte, so
  // the empty one takes 4.
  EXPECT_EQ(swf::ActionPushStringSize("abc"), 8);
  EXPECT_EQ(swf::ActionPushStringSize(""), 5);
  EXPECT_EQ(swf::ActionSetTargetSize(""), 4);
  // The End closes the list for the decoder. It is not reported as an action, which is why the
  // count below equals the number of steps.
  swf::WriteActionEnd(out);

  auto actions = swftest::DecodeActions(swfa::View(out));
  ASSERT_TRUE(actions.ok()) << actions.error;
  ASSERT_EQ(actions.value.size(), steps.size());
  EXPECT_EQ(actions.value[0].values.at(0).text, "abc");
  EXPECT_EQ(actions.value[1].values.at(0).text, longText);
  // Written with a length of 3, which counts the closing zero; the decoded text is without it.
  EXPECT_EQ(actions.value[2].values.at(0).text, "ab");
  EXPECT_EQ(actions.value[3].values.at(0).type, swftest::PushValue::kInteger);
  EXPECT_EQ(actions.value[3].values.at(0).value, 7u);
  EXPECT_EQ(actions.value[4].values.at(0).type, swftest::PushValue::kBoolean);
  EXPECT_EQ(actions.value[5].strings.at(0), "m1");
  EXPECT_EQ(actions.value[6].ints.at(0), 3);
  EXPECT_EQ(actions.value[9].code, swftest::kActionGetUrl2);
  EXPECT_EQ(actions.value[9].ints.at(0), 0x40);
}

}  // namespace
