/*
 * Answers small questions about file names, paths, slide selections, number texts and fonts, and
 * keeps a few shared lists. The helpers work on their arguments, except that the HTML5 number
 * lists grow inside Settings(), the font choice reads its defaults and glyph test from there, and
 * a few ask the file system, registry or system. StrToUl is the one number parser: slide
 * selections and size texts both go through it, so a change to it reaches them too. Yes-or-no
 * tests return 1 for yes, while WriteTextListLine and AddConvertedSound return 0 for success.
 */
#include "engine/core/utils.h"

#include <cstdio>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "platform/asciicase.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/ui.h"

namespace driver {
namespace {

bool EndsWithOneOf(std::string_view name, std::initializer_list<std::string_view> extensions) {
  for (std::string_view ext : extensions) {
    if (EndsWithAnyCase(name, ext)) return true;
  }
  return false;
}

// At most maxBytes of an ANSI text, never ending inside a double-byte character.
std::string_view CutAnsi(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // Walks from the start because a byte's role in a double-byte text depends on the bytes before
  // it. With maxBytes 79 and a lead byte at index 78, the step of 2 would reach 80, so the cut
  // stays at 78.
  size_t end = 0;
  while (end < maxBytes) {
    const size_t step =
        platform::codepage::IsLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
    if (end + step > maxBytes) break;
    end += step;
  }
  return text.substr(0, end);
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // 99 lies above the largest base, 36, so a character that is no digit ends the number in StrToUl
  // whatever the base.
  return 99;
}

// Each group of four characters of a slide selection, read as a decimal number.
template <typename F>
bool AnyGroup(std::string_view selection, F&& matches) {
  // "00010003" gives the groups 1 and 3. A shorter last group is read as it stands, and a group
  // without digits reads as 0.
  for (size_t i = 0; i < selection.size(); i += 4) {
    if (matches(StrToUl(selection.substr(i, 4), 10))) return true;
  }
  return false;
}

}  // namespace

bool EndsWithAnyCase(std::string_view name, std::string_view extension) {
  return platform::EndsWithIgnoreAsciiCase(name, extension);
}

// The range from tab to carriage return also takes in line feed, vertical tab and form feed. The
// test does not depend on the locale.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimSpace(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The font layer's name test: both sides trimmed of white space, exact comparison.
bool IsNameInList(std::string_view name, std::span<const std::string> names) {
  const std::string_view wanted = TrimSpace(name);
  for (const std::string& candidate : names) {
    if (TrimSpace(candidate) == wanted) return true;
  }
  return false;
}

// ---- File-name kinds ----

int32_t IsShapeMovieFileName(std::string_view name) {
  // Holds the extensions of IsMovieFileName, IsWindowsMediaFileName and IsGifFileName together;
  // keep it in step when one of those changes.
  return EndsWithOneOf(name,
                       {".avi", ".mpg", ".mp4", ".m4v", ".mov", ".wmv", ".asf", ".gif", ".mpeg"});
}

int32_t IsMovieFileName(std::string_view name) {
  return EndsWithOneOf(name, {".avi", ".mpg", ".mp4", ".m4v", ".mov", ".mpeg"});
}

int32_t IsWindowsMediaFileName(std::string_view name) {
  return EndsWithOneOf(name, {".wmv", ".asf"});
}

int32_t IsGifFileName(std::string_view name) { return EndsWithAnyCase(name, ".gif"); }

int32_t IsMp4FileName(std::string_view name) { return EndsWithOneOf(name, {".mp4", ".m4v"}); }

int32_t IsSwfFileName(std::string_view name) { return EndsWithAnyCase(name, ".swf"); }

int32_t IsSoundFileName(std::string_view name) {
  if (name.empty()) return 0;
  // A name without a dot counts as a sound, while an empty one does not.
  if (name.find('.') == std::string_view::npos) return 1;
  return EndsWithOneOf(name, {".wav", ".mp3", ".wma"});
}

int32_t IsWmaFileName(std::string_view name) { return EndsWithAnyCase(name, ".wma"); }

int32_t HasExtension(std::string_view name, std::string_view extension) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return 0;
  // The extension is given with its dot and compared with everything from the last dot on:
  // "a.tar.gz" matches ".gz" but not ".tar.gz".
  return platform::EqualsIgnoreAsciiCase(name.substr(dot), extension);
}

// ---- Path and name pieces ----

std::string GetFileNamePart(std::string_view path) {
  const size_t sep = platform::fs::LastSeparator(path);
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string GetUrlNamePart(std::string_view url) {
  const size_t slash = url.rfind('/');
  return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

std::string GetFolderPart(std::string_view path) {
  const size_t sep = platform::fs::LastSeparator(path);
  // The closing separator stays, so a file name can be appended directly; a bare name gives an
  // empty folder.
  return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep + 1));
}

std::string GetExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::string StripExtension(std::string_view name) {
  return std::string(name.substr(0, name.rfind('.')));
}

std::string ReplaceExtension(std::string_view name, std::string_view extension) {
  // The extension is passed without its dot, as GetExtension returns it, whereas HasExtension
  // wants the dot.
  return StripExtension(name) + "." + std::string(extension);
}

std::string ResolveMediaPath(std::string_view referenceFile, std::string_view path) {
  // The path as written wins; only when it cannot be opened is the same file name tried in the
  // reference file's folder. An empty result means neither worked.
  if (FileExists(path)) return std::string(path);
  const std::string beside = GetFolderPart(referenceFile) + GetFileNamePart(path);
  if (FileExists(beside)) return beside;
  // What stands at either name but is no file (a FIFO, a device) is left out with its line.
  if (!LogIfNotRegularFile(std::string(path))) LogIfNotRegularFile(beside);
  return {};
}

std::string MakePackageName(std::string_view name) {
  std::string out = "QOV_";
  out.reserve(4 + 2 * name.size());
  for (char c : name) {
    // Made unsigned first, since a negative char would shift to a negative value and leave the
    // letters A to P. The high half comes first: "a" is 0x61 and becomes "GB". Different names
    // therefore give different results.
    const auto byte = static_cast<unsigned char>(c);
    out += static_cast<char>('A' + (byte >> 4));
    out += static_cast<char>('A' + (byte & 0x0F));
  }
  return out;
}

// ---- Texts and lists ----

std::string GetTextLine(std::string_view text, uint32_t n) {
  if (n == 0) return std::string(text);
  const std::string all = std::string(text) + "\n";
  size_t start = 0;
  for (uint32_t line = 1;; ++line) {
    const size_t end = all.find('\n', start);
    if (end == std::string::npos) return all;
    if (line == n) return all.substr(start, end - start);
    start = end + 1;
  }
}

int32_t WriteTextListLine(platform::fs::File& file, int32_t a, uint16_t b, uint16_t c,
                          std::string_view text) {
  char head[48];
  std::snprintf(head, sizeof head, "%d,%u,%u,", a, static_cast<unsigned>(b),
                static_cast<unsigned>(c));
  std::string line = head;
  line += '"';
  line += text;
  line += "\"\r\n";
  return file.Write(line) ? 0 : 1;
}

int32_t IsSlideSelected(uint32_t slide, std::string_view selection) {
  // An empty selection means no restriction: every slide counts as selected, and so does the main
  // movie below.
  if (selection.empty()) return 1;
  return AnyGroup(selection, [slide](uint32_t group) { return group == slide; });
}

int32_t IsMainMovieSelected(std::string_view selection) {
  if (selection.empty()) return 1;
  // Group 0 stands for the main movie, as slides are numbered from 1.
  return AnyGroup(selection, [](uint32_t group) { return group == 0; });
}

int32_t IsDecimalDigit(std::string_view text) {
  return text.size() == 1 && text[0] >= '0' && text[0] <= '9';
}

int32_t IsAnimScriptOffset(const AnimScriptRows& rows, uint32_t row, uint32_t offset) {
  if (row >= rows.size()) return 0;
  // Compared without 16-bit wrap: offset 65535 must not match an empty slot.
  const uint64_t wanted = static_cast<uint64_t>(offset) + 1;
  // A slot holds the offset plus one, which leaves 0 for an empty slot: offset 7 is found as 8.
  for (size_t i = 0; i < 20; ++i) {
    if (rows[row][i] == wanted) return 1;
  }
  return 0;
}

uint16_t FindConvertedSound(std::string_view path, const ConvertedSoundTable& table) {
  for (const ConvertedSound& record : table) {
    if (record.path == path) return record.soundId;
  }
  return 0;
}

ConvertedSound* ConvertedSoundRecord(std::string_view path, ConvertedSoundTable& table) {
  // Free records have an empty path, so an empty search would otherwise return a free slot as if
  // it were a match.
  if (path.empty()) return nullptr;
  for (ConvertedSound& record : table) {
    if (record.path == path) return &record;
  }
  return nullptr;
}

int32_t AddConvertedSound(uint16_t soundId, std::string_view path, ConvertedSoundTable& table) {
  for (ConvertedSound& record : table) {
    // Takes the first free record without looking for the same path further on; the searches above
    // return the first match. A full table gives 1 and stays unchanged.
    if (record.path.empty()) {
      record.soundId = soundId;
      record.path = std::string(path);
      return 0;
    }
  }
  return 1;
}

void AppendHtml5PngNumber(std::string_view number) {
  std::string& list = Settings().Html5PngList;
  if (!list.empty()) list += ",";
  list += number;
}

void AppendHtml5JpgNumber(std::string_view number) {
  std::string& list = Settings().Html5JpgList;
  if (!list.empty()) list += ",";
  list += number;
}

// ---- Registry and system ----

uint32_t ReadRegistryLanguage() {
  uint32_t value = 0;
  if (platform::registry::ReadDword(platform::registry::Root::LocalMachine,
                                    "SOFTWARE\\Vantrel\\QOV", "Language",
                                    value) != platform::registry::kOk) {
    // An unreadable value gives the same answer as a stored 0.
    return 0;
  }
  return value;
}

int32_t IsDotNet20Missing() { return platform::system::IsDotNet2Installed() ? 0 : 1; }

int32_t GetWindowsVersionClass() { return platform::system::GetWindowsVersionClass(); }

int32_t FileExists(std::string_view path) {
  platform::fs::File file;
  // A file that exists but cannot be opened for reading counts as missing. The folder test is
  // separate because opening a folder for reading can succeed on POSIX systems.
  return file.Open(path, platform::fs::File::Mode::Read) && !platform::fs::IsDirectory(path);
}

void PumpMessages() { platform::ui::PumpMessages(); }

// ---- Numbers, colours and sizes ----

uint32_t StrToUl(std::string_view text, int base, size_t* consumed) {
  size_t i = 0;
  // Each return goes through here so that consumed is set on every path, including 0 when no
  // number was read.
  auto done = [&](size_t at, uint32_t value) {
    if (consumed != nullptr) *consumed = at;
    return value;
  };
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The prefix counts only with a hex digit behind it. In base 0, "0x1F" gives 31, but "0xg" falls
  // to base 8, reads the "0" and stops at the x.
  const bool hexPrefix = i + 2 < text.size() && text[i] == '0' &&
                         (text[i + 1] == 'x' || text[i + 1] == 'X') && DigitValue(text[i + 2]) < 16;
  if (base == 0) {
    if (hexPrefix) {
      base = 16;
    } else if (i < text.size() && text[i] == '0') {
      base = 8;
    } else {
      base = 10;
    }
  }
  if (base < 2 || base > 36) return done(0, 0);
  if (base == 16 && hexPrefix) i += 2;

  const size_t digitsStart = i;
  uint64_t value = 0;
  bool overflow = false;
  for (; i < text.size(); ++i) {
    const int d = DigitValue(text[i]);
    if (d >= base) break;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    // Holding the value at the 32-bit limit keeps the next multiplication inside 64 bits, while
    // the loop goes on so that consumed covers the remaining digits.
    if (value > 0xFFFFFFFFull) {
      overflow = true;
      value = 0xFFFFFFFFull;
    }
  }
  if (i == digitsStart) return done(0, 0);  // no digits: nothing read
  // Overflow wins over the sign: "-4294967296" gives 0xFFFFFFFF.
  if (overflow) return done(i, 0xFFFFFFFFu);
  const auto result = static_cast<uint32_t>(value);
  // A minus sign wraps modulo 2^32, so "-1" gives 4294967295.
  return done(i, negative ? static_cast<uint32_t>(0u - result) : result);
}

void SplitColorRef(uint32_t colour, uint8_t& red, uint8_t& green, uint8_t& blue) {
  // Red is the lowest byte here: 0xFF8040 gives red 0x40, green 0x80, blue 0xFF. SplitRgbValue
  // reads the same number with red and blue exchanged.
  red = static_cast<uint8_t>(colour & 0xFF);
  green = static_cast<uint8_t>((colour >> 8) & 0xFF);
  blue = static_cast<uint8_t>((colour >> 16) & 0xFF);
}

void SplitRgbValue(uint32_t value, uint8_t& red, uint8_t& green, uint8_t& blue) {
  red = static_cast<uint8_t>((value >> 16) & 0xFF);
  green = static_cast<uint8_t>((value >> 8) & 0xFF);
  blue = static_cast<uint8_t>(value & 0xFF);
}

void ParseSizeText(std::string_view text, uint32_t& width, uint32_t& height) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) {
    width = 600;
    height = 320;
    return;
  }
  // Base 0 accepts hex and octal texts as well. Each side is raised to its minimum on its own, so
  // "800x200" becomes 800 by 320, and a side without digits reads as 0 and gets its minimum.
  width = StrToUl(text.substr(0, x), 0);
  height = StrToUl(text.substr(x + 1), 0);
  if (width < 600) width = 600;
  if (height < 320) height = 320;
}

// ---- Font name of one character ----

std::string ResolveCharFontName(std::string_view faceName, uint32_t charCode,
                                std::span<const std::string> fontLinkNames) {
  std::string_view face = faceName;
  while (!face.empty() && face.front() == '"') face.remove_prefix(1);
  while (!face.empty() && face.back() == '"') face.remove_suffix(1);

  const EngineSettings& settings = Settings();
  // The length is bounded by the field's size, so a name that fills it without a closing zero is
  // still read within it.
  const std::string defaultFace(settings.DefaultFontName,
                                strnlen(settings.DefaultFontName, sizeof settings.DefaultFontName));
  std::string name(face);
  // The backslash takes the default font when LANGUAGE is 0, whatever face was asked for.
  if (charCode == 0x5C && settings.LANGUAGE == 0) name = defaultFace;

  // The glyph test belongs to the font layer: glyphmap's entry, bound at PPTVERSION. Without it
  // the name stays.
  if (settings.GetGlyphIndicesX == nullptr || GetWindowsVersionClass() == 0) return name;
  // The default font has nothing to fall back to, and linked fonts are accepted without a glyph
  // test.
  if (name == defaultFace || IsNameInList(name, fontLinkNames)) return name;
  char buffer[80] = {};
  // One byte of the zeroed buffer is left as the terminator. Only the tested copy is cut; the name
  // returned is the full one.
  const std::string_view cut = CutAnsi(name, sizeof buffer - 1);
  std::memcpy(buffer, cut.data(), cut.size());
  if (settings.GetGlyphIndicesX(buffer, charCode) == 1) return defaultFace;
  return name;
}

}  // namespace driver
