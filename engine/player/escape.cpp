#include "engine/player/escape.h"

#include <cstdio>

#include "platform/codepage.h"
#include "platform/markup.h"

namespace player {
namespace {

// Calls single(c) for each single-byte character and copies double-byte characters whole.
template <typename Single>
std::string MapAnsi(std::string_view text, Single&& single) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (platform::codepage::IsLeadByte(c) && i + 1 < text.size()) {
      out += text[i];
      out += text[++i];
      continue;
    }
    single(out, c, i);
  }
  return out;
}

std::string HexEscape(const char* format, unsigned char c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, format, c);
  return buf;
}

}  // namespace

std::string EscapeXmlText(std::string_view text) {
  return MapAnsi(text, [](std::string& out, unsigned char c, size_t) {
    switch (c) {
      case '&':
      case '<':
      case '>':
        out += platform::EntityReference(static_cast<char>(c));
        break;
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += c < 0x20 ? ' ' : static_cast<char>(c);
        break;
    }
  });
}

std::string EscapeHtml(std::string_view text) { return platform::EscapeMarkup(text, "&#39;"); }

std::string EscapeJsString(std::string_view text) {
  return MapAnsi(text, [text](std::string& out, unsigned char c, size_t i) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\'':
        out += "\\'";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '/':
        out += (i > 0 && text[i - 1] == '<') ? "\\/" : "/";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += HexEscape("\\x%02X", c);
        } else {
          out += static_cast<char>(c);
        }
        break;
    }
  });
}

std::string EncodeUrlName(std::string_view name) {
  return MapAnsi(name, [](std::string& out, unsigned char c, size_t) {
    if (c == '%' || c == '#' || c == '?') {
      out += HexEscape("%%%02X", c);
    } else {
      out += static_cast<char>(c);
    }
  });
}

}  // namespace player
