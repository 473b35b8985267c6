#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace platform::codepage {
namespace {

// glibc's "CP932" is Windows-31J (0x5C is U+005C, 0x8160 is U+FF5E, NEC/IBM extensions).
constexpr const char* kAnsi = "CP932";
constexpr const char* kUtf16 = "UTF-16LE";  // explicit byte order: no byte-order mark

// One conversion descriptor per direction and thread; iconv_t is not safe to share.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts in; stops at an unconvertible or invalid sequence. Returns 0 when all was
  // converted, else errno (EILSEQ, EINVAL) with `consumed` at the offending input byte.
  int Run(const char* in, size_t size, std::string& out, size_t& consumed) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    size_t left = size;
    char buf[1024];
    for (;;) {
      char* dst = buf;
      size_t room = sizeof buf;
      size_t rc = iconv(cd_, &src, &left, &dst, &room);
      out.append(buf, static_cast<size_t>(dst - buf));
      if (rc != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) continue;
      consumed = size - left;
      return errno;
    }
    // Flush any shift state (none for these encodings, but cheap).
    char* dst = buf;
    size_t room = sizeof buf;
    iconv(cd_, nullptr, nullptr, &dst, &room);
    out.append(buf, static_cast<size_t>(dst - buf));
    consumed = size;
    return 0;
  }

 private:
  iconv_t cd_;
};

Converter& AnsiToUtf16Conv() {
  thread_local Converter c(kUtf16, kAnsi);
  return c;
}
Converter& AnsiToUtf8Conv() {
  thread_local Converter c("UTF-8", kAnsi);
  return c;
}
Converter& Utf16ToAnsiConv() {
  thread_local Converter c(kAnsi, kUtf16);
  return c;
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Strict: no lone surrogates.
bool ValidUtf16(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsHighSurrogate(text[i])) {
      if (i + 1 >= text.size() || !IsLowSurrogate(text[i + 1])) return false;
      ++i;
    } else if (IsLowSurrogate(text[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool AnsiToUtf16(std::string_view ansi, std::u16string& out) {
  out.clear();
  Converter& conv = AnsiToUtf16Conv();
  if (!conv.ok()) return false;
  std::string bytes;
  size_t consumed = 0;
  if (conv.Run(ansi.data(), ansi.size(), bytes, consumed) != 0) return false;
  out.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                        (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  return true;
}

bool AnsiToUtf8(std::string_view ansi, std::string& out) {
  out.clear();
  Converter& conv = AnsiToUtf8Conv();
  if (!conv.ok()) return false;
  size_t consumed = 0;
  return conv.Run(ansi.data(), ansi.size(), out, consumed) == 0;
}

bool Utf16ToUtf8(std::u16string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    if (IsHighSurrogate(text[i])) {
      if (i + 1 >= text.size() || !IsLowSurrogate(text[i + 1])) return false;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsLowSurrogate(text[i])) {
      return false;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return true;
}

bool Utf8ToUtf16(std::string_view utf8, std::u16string& out) {
  out.clear();
  out.reserve(utf8.size());
  size_t i = 0;
  const size_t n = utf8.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp;
    size_t len;
    uint32_t min;
    if (c < 0x80) {
      cp = c, len = 1, min = 0;
    } else if (c >= 0xC2 && c <= 0xDF) {
      cp = c & 0x1F, len = 2, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      cp = c & 0x0F, len = 3, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      cp = c & 0x07, len = 4, min = 0x10000;
    } else {
      return false;
    }
    if (n - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
      const unsigned char t = static_cast<unsigned char>(utf8[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return true;
}

bool Utf16ToAnsi(std::u16string_view text, std::string& out) {
  out.clear();
  if (!ValidUtf16(text)) return false;
  Converter& conv = Utf16ToAnsiConv();
  if (!conv.ok()) return false;
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t u : text) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  // Convert runs; a character without an ANSI form becomes "?" and the run goes on after it.
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t consumed = 0;
    int err = conv.Run(bytes.data() + pos, bytes.size() - pos, out, consumed);
    if (err == 0) break;
    pos += consumed;
    const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[pos]) |
                                                (static_cast<unsigned char>(bytes[pos + 1]) << 8));
    out.push_back('?');
    pos += IsHighSurrogate(unit) ? 4 : 2;
  }
  return true;
}

bool Utf8ToAnsi(std::string_view utf8, std::string& out) {
  std::u16string wide;
  if (!Utf8ToUtf16(utf8, wide)) {
    out.clear();
    return false;
  }
  return Utf16ToAnsi(wide, out);
}

bool Utf8ToAnsiExact(std::string_view utf8, std::string& out) {
  out.clear();
  std::u16string wide;
  if (!Utf8ToUtf16(utf8, wide)) return false;
  thread_local Converter conv(kAnsi, "UTF-8");
  size_t consumed = 0;
  return conv.ok() && conv.Run(utf8.data(), utf8.size(), out, consumed) == 0;
}

bool ArgumentsToAnsi(int argc, const char* const* argv, const char* program,
                     std::vector<std::string>& ansi) {
  ansi.clear();
  for (int i = 1; i < argc; ++i) {
    std::string out;
    if (!Utf8ToAnsiExact(argv[i], out)) {
      std::fprintf(stderr,
                   "%s: the argument \"%s\" has no form in the ANSI code page (CP932): give a "
                   "name that has one.\n",
                   program, argv[i]);
      return false;
    }
    ansi.push_back(std::move(out));
  }
  return true;
}

std::string Ansi(std::string_view utf8) {
  std::string out;
  if (!Utf8ToAnsi(utf8, out)) out.clear();
  return out;
}

}  // namespace platform::codepage
