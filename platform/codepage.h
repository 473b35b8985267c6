// Conversions between the ANSI code page (CP932, Windows-31J), UTF-8 and UTF-16, over iconv.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::codepage {

// Each returns false when the input is not valid in its encoding (out is then unspecified).
bool AnsiToUtf16(std::string_view ansi, std::u16string& out);
bool Utf16ToUtf8(std::u16string_view text, std::string& out);
bool Utf8ToUtf16(std::string_view utf8, std::u16string& out);
bool AnsiToUtf8(std::string_view ansi, std::string& out);
// Characters without an ANSI form become the default character "?" (never fails on valid UTF-16).
bool Utf16ToAnsi(std::u16string_view text, std::string& out);
bool Utf8ToAnsi(std::string_view utf8, std::string& out);
// As Utf8ToAnsi, but false when a character has no ANSI form.
bool Utf8ToAnsiExact(std::string_view utf8, std::string& out);

// A program's arguments after its name (UTF-8, as a terminal gives them) in ANSI, as the programs
// hand names on. False at the first without an ANSI form (not UTF-8, or a character CP932 cannot
// hold), which is then named on standard error after "<program>: ". Never a substitute character:
// a name changed that way would stand for another file.
bool ArgumentsToAnsi(int argc, const char* const* argv, const char* program,
                     std::vector<std::string>& ansi);

// CP932 lead byte of a double-byte character (0x81-0x9F, 0xE0-0xFC).
bool IsLeadByte(unsigned char c);

// UTF-8 source text (our literals) to ANSI; invalid input gives an empty text.
std::string Ansi(std::string_view utf8);

}  // namespace platform::codepage
