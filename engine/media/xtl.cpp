/*
 * Reads and writes the XTL timeline text with a small tag scanner of its own instead of a general
 * XML parser. ParseXtl turns the bytes into UTF-16, then pulls one tag at a time through NextTag,
 * which unescapes attribute values as it collects them, and Attribute hands those values back as
 * ANSI text for the number readers. Groups, tracks and clips are attached to whichever parent is
 * open at that moment. The writing half builds single lines as ANSI strings, and WriteXtlLine
 * encodes each one for the file.
 */
#include "engine/media/xtl.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "platform/codepage.h"
#include "platform/markup.h"

namespace media {
namespace {

// Reads a decimal number in the C locale; 0 for none.
double ReadDouble(const std::string& text) {
  // Parsed by hand so that the decimal point is a dot whatever locale the process has set. Reading
  // stops at the first character that doesn't fit, so "12.5s" gives 12.5, and there is no exponent
  // form.
  const char* s = text.c_str();
  double sign = 1.0;
  while (*s == ' ' || *s == '\t') ++s;
  if (*s == '-' || *s == '+') sign = *s++ == '-' ? -1.0 : 1.0;
  double value = 0.0;
  for (; *s >= '0' && *s <= '9'; ++s) value = value * 10.0 + (*s - '0');
  if (*s == '.') {
    double scale = 0.1;
    for (++s; *s >= '0' && *s <= '9'; ++s, scale /= 10.0) value += (*s - '0') * scale;
  }
  return sign * value;
}

int32_t ReadInt(const std::string& text) {
  // The range is checked before the cast because converting an out-of-range double to an integer
  // is undefined. Fractions are cut toward zero: "29.97" gives 29.
  const double v = ReadDouble(text);
  return v > 2147483647.0 ? INT32_MAX : v < -2147483648.0 ? INT32_MIN : static_cast<int32_t>(v);
}

// Appends one code point as UTF-16 units, two of them above 0xFFFF: 0x1F600 less 0x10000 is
// 0xF600, which splits into 0xD83D and 0xDE00. Surrogate values and codes past 0x10FFFF append
// nothing.
void AppendUtf8Code(std::u16string& out, uint32_t code) {
  if (code >= 0x10000 && code <= 0x10FFFF) {
    code -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
  } else if (code < 0xD800 || (code > 0xDFFF && code < 0x10000)) {
    out.push_back(static_cast<char16_t>(code));
  }
}

// Entities of an attribute value (UTF-16).
std::u16string Unescape(std::u16string_view v) {
  std::u16string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] != u'&') {
      out.push_back(v[i]);
      continue;
    }
    const size_t end = v.find(u';', i);
    // A reference must close within 12 characters of its ampersand. Otherwise the ampersand is
    // taken literally and the text after it is copied as it stands.
    if (end == std::u16string_view::npos || end - i > 12) {
      out.push_back(v[i]);
      continue;
    }
    const std::u16string_view name = v.substr(i + 1, end - i - 1);
    if (name == u"amp")
      out.push_back(u'&');
    else if (name == u"lt")
      out.push_back(u'<');
    else if (name == u"gt")
      out.push_back(u'>');
    else if (name == u"quot")
      out.push_back(u'"');
    else if (name == u"apos")
      out.push_back(u'\'');
    else if (name.size() > 1 && name[0] == u'#') {
      uint32_t code = 0;
      const bool hex = name[1] == u'x' || name[1] == u'X';
      // At least one digit is needed, so "&#;" and "&#x;" stay literal text.
      bool ok = name.size() > (hex ? 2u : 1u);
      for (size_t k = hex ? 2 : 1; ok && k < name.size(); ++k) {
        const char16_t c = name[k];
        uint32_t d;
        if (c >= u'0' && c <= u'9')
          d = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
          d = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
          d = c - u'A' + 10;
        else {
          ok = false;
          break;
        }
        code = code * (hex ? 16 : 10) + d;
        // Stopping as soon as the limit is passed also keeps the next multiplication from
        // overflowing 32 bits.
        if (code > 0x10FFFF) ok = false;
      }
      if (!ok) {
        out.push_back(v[i]);
        continue;
      }
      AppendUtf8Code(out, code);
    } else {
      out.push_back(v[i]);
      continue;
    }
    // Lands on the semicolon; the loop's own increment then steps past it.
    i = end;
  }
  return out;
}

struct Tag {
  std::u16string name;  // "/track" for a closing tag
  std::vector<std::pair<std::u16string, std::u16string>> attributes;
};

// The next tag from pos; false when none is left.
bool NextTag(std::u16string_view text, size_t& pos, Tag& tag) {
  const size_t open = text.find(u'<', pos);
  if (open == std::u16string_view::npos) return false;
  size_t i = open + 1;
  tag = Tag{};
  // A slash belongs to the name only as its first character, so "</track>" gives "/track" while
  // "<track/>" gives "track".
  while (i < text.size() && text[i] != u' ' && text[i] != u'>' && text[i] != u'\t' &&
         text[i] != u'\r' && text[i] != u'\n' && !(text[i] == u'/' && i > open + 1)) {
    tag.name.push_back(text[i++]);
  }
  for (;;) {
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' ||
                               text[i] == u'\n' || text[i] == u'/')) {
      ++i;
    }
    if (i >= text.size() || text[i] == u'>') break;
    std::u16string name;
    while (i < text.size() && text[i] != u'=' && text[i] != u'>' && text[i] != u' ') {
      name.push_back(text[i++]);
    }
    // An attribute counts only when the equals sign directly follows its name and a quote directly
    // follows the sign. Anything else is skipped piece by piece, and scanning goes on within the
    // same tag.
    if (i >= text.size() || text[i] != u'=') continue;
    ++i;
    if (i >= text.size() || (text[i] != u'"' && text[i] != u'\'')) continue;
    const char16_t quote = text[i++];
    const size_t close = text.find(quote, i);
    // With the closing quote missing, the rest of the text is used up: this tag is still returned
    // with the attributes found so far, and the next call finds none.
    if (close == std::u16string_view::npos) {
      i = text.size();
      break;
    }
    tag.attributes.emplace_back(name, Unescape(text.substr(i, close - i)));
    i = close + 1;
  }
  pos = i < text.size() ? i + 1 : text.size();
  return true;
}

// Matches ASCII letters of the key without regard to case, so the name passed in must be lower
// case. The first match wins. A missing attribute and a value that does not convert both give an
// empty string, which the number readers turn into 0.
std::string Attribute(const Tag& tag, std::u16string_view name) {
  for (const auto& [key, value] : tag.attributes) {
    if (key.size() != name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < key.size() && same; ++k) {
      const char16_t a = key[k] >= u'A' && key[k] <= u'Z' ? key[k] + 32 : key[k];
      same = a == name[k];
    }
    if (!same) continue;
    std::string ansi;
    if (!platform::codepage::Utf16ToAnsi(value, ansi)) return std::string();
    return ansi;
  }
  return std::string();
}

}  // namespace

// Takes the maximum over all groups, sound as well as picture; 0 when there are no clips.
double XtlTimeline::Length() const {
  double length = 0.0;
  for (const XtlGroup& g : groups) {
    for (const auto& track : g.tracks) {
      for (const XtlClip& c : track) length = std::max(length, c.stop);
    }
  }
  return length;
}

// The output is cleared first, and groups are accepted only after a timeline tag, so a failed call
// leaves it empty. Tag names are compared with exact case, unlike attribute names.
bool ParseXtl(std::string_view bytes, XtlTimeline& out, std::string& error) {
  out = XtlTimeline{};
  std::u16string text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    text.reserve(bytes.size() / 2);
    // Pairs are low byte first, starting after the mark; an odd last byte is ignored.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
  } else if (!platform::codepage::AnsiToUtf16(bytes, text)) {
    error = "the timeline is neither UTF-16LE nor ANSI text";
    return false;
  }
  size_t pos = 0;
  Tag tag;
  bool timeline = false;
  XtlGroup* group = nullptr;
  std::vector<XtlClip>* track = nullptr;
  while (NextTag(text, pos, tag)) {
    if (tag.name == u"timeline") {
      timeline = true;
    } else if (tag.name == u"group" && timeline) {
      XtlGroup g;
      const std::string type = Attribute(tag, u"type");
      g.video = type == "video";
      g.frameRate = std::max(0.0, ReadDouble(Attribute(tag, u"framerate")));
      g.width = std::max(0, ReadInt(Attribute(tag, u"width")));
      g.height = std::max(0, ReadInt(Attribute(tag, u"height")));
      g.samplingRate = std::max(0, ReadInt(Attribute(tag, u"samplingrate")));
      out.groups.push_back(std::move(g));
      // The pointer is taken again after each insertion because growing the vector may move its
      // elements. The old track pointer would refer to the previous group, so it is cleared.
      group = &out.groups.back();
      track = nullptr;
    } else if (tag.name == u"/group") {
      group = nullptr;
      track = nullptr;
    } else if (tag.name == u"track" && group != nullptr) {
      group->tracks.emplace_back();
      track = &group->tracks.back();
    } else if (tag.name == u"/track") {
      track = nullptr;
    } else if (tag.name == u"clip" && track != nullptr) {
      XtlClip c;
      c.src = Attribute(tag, u"src");
      c.start = ReadDouble(Attribute(tag, u"start"));
      c.stop = ReadDouble(Attribute(tag, u"stop"));
      c.mstart = std::max(0.0, ReadDouble(Attribute(tag, u"mstart")));
      // Times past a day are no show's.
      if (c.start >= 0.0 && c.stop > c.start && c.stop < 86400.0) track->push_back(std::move(c));
    }
  }
  if (!timeline) {
    error = "no <timeline> in the file";
    return false;
  }
  return true;
}

bool WriteXtlLine(platform::fs::File& file, std::string_view ansiLine) {
  std::u16string wide;
  if (!platform::codepage::AnsiToUtf16(ansiLine, wide)) return false;
  wide += u"\r\n";
  // The whole line is encoded low byte first, so "<" becomes 3C 00, and goes out in a single
  // write.
  std::string bytes;
  bytes.reserve(wide.size() * 2);
  for (char16_t c : wide) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return file.Write(bytes);
}

std::string VideoGroupHead(double frameRate, int32_t width, int32_t height) {
  char text[160];
  // One decimal is kept, so a rate of 29.97 is written as "30.0".
  std::snprintf(text, sizeof text,
                "<group type=\"video\" framerate=\"%.1f\" width=\"%d\" height=\"%d\" "
                "bitdepth=\"24\">",
                frameRate, width, height);
  return text;
}

std::string AudioGroupHead(int32_t samplingRate) {
  if (samplingRate == 11025) return "<group type=\"audio\" samplingrate=\"11025\">";
  if (samplingRate == 22050) return "<group type=\"audio\" samplingrate=\"22050\">";
  // Any other rate is left out, and ParseXtl then reads it back as 0.
  return "<group type=\"audio\">";
}

std::string SoundClipLine(const std::string& src, double start, double stop) {
  char times[96];
  std::snprintf(times, sizeof times, "\" start=\"%.2f\" stop=\"%.2f\" mstart=\"0\" />", start,
                stop);
  // The path is joined outside the fixed buffer, so its length is not limited by it. Escaping
  // keeps quotes and ampersands from ending the attribute early; Unescape reverses it on reading.
  return "<clip src=\"" + platform::EscapeMarkup(src) + times;
}

}  // namespace media
