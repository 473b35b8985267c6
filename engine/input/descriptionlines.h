// The lines of the description file and the numbers in them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace driver {

// A line is read with at most this many bytes; a longer one comes in pieces of this size, each
// handled as a line of its own.
inline constexpr size_t kLineBytes = 7999;
// Keys are shorter than this; a longer one names no handler.
inline constexpr size_t kKeyBufferBytes = 80;

struct DescriptionLine {
  std::string key;    // empty when the line has none, or when it is 80 bytes or longer
  std::string value;  // trimmed
};
// Splits at the first colon: the key byte for byte, the value without white space at both ends. A
// line without a colon is a bare key (trailing white space removed) with an empty value. The line
// counts up to its first zero byte.
DescriptionLine SplitDescriptionLine(std::string_view line);

// The numbers of the description file: unsigned 32-bit with the base from the prefix (decimal,
// 0x hexadecimal, 0 octal), "-1" reading as 4294967295; reals in the C locale, digits only.
uint32_t ReadUnsigned(std::string_view value);
double ReadReal(std::string_view value);

}  // namespace driver
