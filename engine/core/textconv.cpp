#include "engine/core/textconv.h"

#include <cstring>
#include <string_view>

#include "platform/codepage.h"

namespace driver {

int32_t AnsiToUtf8(const char* ansi, char* out, int32_t outSize) {
  if (ansi == nullptr || out == nullptr || outSize <= 0) return 0;
  std::u16string wide;
  if (!platform::codepage::AnsiToUtf16(std::string_view(ansi), wide)) return 0;
  std::string utf8;
  if (!platform::codepage::Utf16ToUtf8(wide, utf8)) return 0;
  const size_t needed = utf8.size() + 1;  // with the terminating zero
  // A buffer too small gets nothing: callers treat 0 as failure and write nothing.
  if (needed > static_cast<size_t>(outSize)) return 0;
  std::memcpy(out, utf8.data(), utf8.size());
  out[utf8.size()] = '\0';
  return static_cast<int32_t>(needed);
}

int32_t AnsiToUtf16(const char* ansi, char16_t* out, int32_t outUnits) {
  if (ansi == nullptr || out == nullptr || outUnits <= 0) return 0;
  std::u16string wide;
  if (!platform::codepage::AnsiToUtf16(std::string_view(ansi), wide)) return 0;
  const size_t needed = wide.size() + 1;
  if (needed > static_cast<size_t>(outUnits)) return 0;
  std::memcpy(out, wide.data(), wide.size() * sizeof(char16_t));
  out[wide.size()] = u'\0';
  return static_cast<int32_t>(needed);
}

std::string WideCharToAnsi(char16_t unit) {
  if (unit == 0) return {};
  // A lone surrogate has no ANSI form either: it gets the default character.
  if (unit >= 0xD800 && unit <= 0xDFFF) return "?";
  std::string out;
  if (!platform::codepage::Utf16ToAnsi(std::u16string_view(&unit, 1), out)) return {};
  return out;
}

std::string Utf8ToAnsi(const char* utf8) {
  if (utf8 == nullptr) return {};
  std::string out;
  if (!platform::codepage::Utf8ToAnsi(std::string_view(utf8), out)) return {};
  return out;
}

}  // namespace driver
