/*
 * Checks the conversions between code page 932 text, UTF-8 and UTF-16 against fixed byte strings.
 * The two functions that fill a caller's buffer return the size stored with the closing zero
 * counted, or 0 when the text does not fit. The two that return a string have no such result: they
 * give "?" for a character without a form in the target, and an empty text for broken input.
 */
#include "engine/core/textconv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace driver {
namespace {

// "日本" in code page 932.
const char kNihonAnsi[] = "\x93\xFA\x96\x7B";

TEST(AnsiToUtf8, JapaneseTextGivesThreeBytesPerCharacterAndTheZero) {
  char out[16];
  // The X filling shows that the zero found at the end was written by the call.
  std::memset(out, 'X', sizeof out);
  ASSERT_EQ(AnsiToUtf8(kNihonAnsi, out, sizeof out), 7);
  const unsigned char expected[7] = {0xE6, 0x97, 0xA5, 0xE6, 0x9C, 0xAC, 0x00};
  EXPECT_EQ(std::memcmp(out, expected, 7), 0);
}

TEST(AnsiToUtf8, EmptyTextStoresOnlyTheZero) {
  char out[4] = {'X', 'X', 'X', 'X'};
  EXPECT_EQ(AnsiToUtf8("", out, sizeof out), 1);
  EXPECT_EQ(out[0], '\0');
}

TEST(AnsiToUtf8, TooSmallBufferGivesZeroAndNoCompleteText) {
  char out[8];
  std::memset(out, 'X', sizeof out);
  // 7 bytes needed; 6 is one short.
  EXPECT_EQ(AnsiToUtf8(kNihonAnsi, out, 6), 0);
  // With no zero in the six bytes, the failed call leaves nothing that could pass for a shorter,
  // complete text.
  EXPECT_EQ(std::memchr(out, '\0', 6), nullptr);
  EXPECT_EQ(AnsiToUtf8(kNihonAnsi, out, 7), 7);
  EXPECT_EQ(AnsiToUtf8("abc", out, 0), 0);
}

TEST(AnsiToUtf8, AsciiAndHalfWidthKana) {
  char out[16];
  EXPECT_EQ(AnsiToUtf8("A\xB1", out, sizeof out), 5);  // "A" + U+FF71 (3 bytes) + zero
  EXPECT_EQ(std::string(out), "A\xEF\xBD\xB1");
}

TEST(AnsiToUtf16, CountsUnitsWithTheZero) {
  char16_t out[8];
  ASSERT_EQ(AnsiToUtf16(kNihonAnsi, out, 8), 3);
  EXPECT_EQ(out[0], u'\u65E5');
  EXPECT_EQ(out[1], u'\u672C');
  EXPECT_EQ(out[2], u'\0');
  // Two units would hold both characters but not the zero, so this fails too.
  EXPECT_EQ(AnsiToUtf16(kNihonAnsi, out, 2), 0);
  EXPECT_EQ(AnsiToUtf16("", out, 1), 1);
}

TEST(WideCharToAnsi, DoubleByteSingleByteAndUnmappable) {
  EXPECT_EQ(WideCharToAnsi(u'\u65E5'), "\x93\xFA");  // 日: a 2-byte text
  EXPECT_EQ(WideCharToAnsi(u'A'), "A");
  EXPECT_EQ(WideCharToAnsi(u'\uFF71'), "\xB1");
  EXPECT_EQ(WideCharToAnsi(u'\u00E9'), "?");  // é has no code page 932 form
  EXPECT_EQ(WideCharToAnsi(u'\xD800'), "?");  // lone surrogate
  EXPECT_EQ(WideCharToAnsi(u'\0'), "");
}

TEST(Utf8ToAnsi, ConvertsAndReplacesWhatHasNoAnsiForm) {
  EXPECT_EQ(Utf8ToAnsi("\xE6\x97\xA5\xE6\x9C\xAC"), kNihonAnsi);
  EXPECT_EQ(Utf8ToAnsi("caf\xC3\xA9!"), "caf?!");
  EXPECT_EQ(Utf8ToAnsi("\xF0\x9F\x98\x80"), "?");  // outside the BMP: one default character
  EXPECT_EQ(Utf8ToAnsi(""), "");
}

TEST(Utf8ToAnsi, StopsAtTheFirstZeroAndFailsEmptyOnBrokenUtf8) {
  const char twoTexts[] = "ab\0cd";
  EXPECT_EQ(Utf8ToAnsi(twoTexts), "ab");
  // E6 opens a three-byte character but one byte follows it; the valid "a" in front is dropped as
  // well.
  EXPECT_EQ(Utf8ToAnsi("a\xE6\x97"), "");  // cut inside a character
}

}  // namespace
}  // namespace driver
