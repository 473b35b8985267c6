// ASCII case for ANSI texts: only the letters A-Z and a-z fold; every other byte, a double-byte
// character's among them, compares as it is.
#pragma once

#include <string_view>

namespace platform {

constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

constexpr bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

constexpr bool EndsWithIgnoreAsciiCase(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() &&
         EqualsIgnoreAsciiCase(text.substr(text.size() - ending.size()), ending);
}

}  // namespace platform
