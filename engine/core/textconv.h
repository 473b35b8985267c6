// The engine's four text conversions between the ANSI code page, UTF-8 and UTF-16.
#pragma once

#include <cstdint>
#include <string>

namespace driver {

// Bytes stored including the terminating zero; 0 on failure or when out is too small.
int32_t AnsiToUtf8(const char* ansi, char* out, int32_t outSize);
// UTF-16 units stored including the terminating zero; 0 on failure or when out is too small.
int32_t AnsiToUtf16(const char* ansi, char16_t* out, int32_t outUnits);
// One UTF-16 unit as ANSI text (default character "?" when it has no ANSI form).
std::string WideCharToAnsi(char16_t unit);
// Zero-terminated UTF-8 to ANSI; empty on failure.
std::string Utf8ToAnsi(const char* utf8);

}  // namespace driver
