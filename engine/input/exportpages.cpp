/*
 * Reads the pages of a presentation's web export and pulls out sounds, videos, pictures,
 * positions, timings and play options. Page paths go through WorkFilePath, which answers a refusal
 * with an empty string, and the readers treat that as a page that does not open. LineReader cuts a
 * file into pieces, ChunkReader joins them into chunks ending in '>', and ScanChunks hands the
 * chunks to a test until it returns true. The page readers differ mainly in that test and in what
 * they return when nothing matches. Several turn to the package instead for newer versions.
 */
#include "engine/input/exportpages.h"

#include <locale.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/utils.h"
#include "engine/input/package.h"
#include "platform/codepage.h"

namespace driver {

namespace pagescan {

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal number at the start of text (after white space), 0 when none.
size_t DecimalPrefix(std::string_view text, std::string& number) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  // The text is rebuilt for strtod_l rather than passed on directly: white space and a plus sign
  // are dropped, and copying stops at the first character that is not part of the number.
  number.clear();
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  // Digits on both sides of the point count together, so ".5" and "5." are numbers while "." and
  // "-" are not.
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) number += text[i++], ++digits;
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && IsDigit(text[i])) number += text[i++], ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // The exponent is taken only once a digit follows it. For "5em" the number is 5 and the
    // returned length still points at the 'e', so a caller can check what comes next.
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) exponent += text[j++];
      number += exponent;
      i = j;
    }
  }
  return i;
}

double ReadDecimalAt(std::string_view text, size_t& used) {
  std::string number;
  used = DecimalPrefix(text, number);
  if (used == 0) return 0.0;
  // The fixed C locale makes '.' the decimal point whatever locale the process runs in. It is
  // created on the first call and kept for later ones.
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  return strtod_l(number.c_str(), nullptr, cLocale);
}

}  // namespace

// In a double-byte code page the second byte of a character can equal an ASCII one such as a
// backslash. Scans that look for ASCII text use this test to step over such pairs.
bool IsLead(char c) { return platform::codepage::IsLeadByte(static_cast<unsigned char>(c)); }
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Searches by character rather than by byte, so a match cannot begin on the second byte of a
// double-byte character. An empty part matches at from, and a from beyond the end finds nothing.
size_t Find(std::string_view text, std::string_view part, size_t from) {
  const size_t n = text.size();
  if (from > n) return std::string_view::npos;
  if (part.empty()) return from;
  for (size_t i = from; i < n && n - i >= part.size();) {
    if (text[i] == part[0] && std::memcmp(text.data() + i, part.data(), part.size()) == 0) {
      return i;
    }
    // A lead byte at the very end has no partner and counts as a single step.
    i += (IsLead(text[i]) && i + 1 < n) ? 2 : 1;
  }
  return std::string_view::npos;
}

bool FindAttribute(std::string_view chunk, std::string_view name, std::string& value, size_t from) {
  std::string pattern(name);
  pattern += "=\"";
  size_t at = Find(chunk, pattern, from);
  // An absent attribute leaves value untouched. One without a closing quote still returns true,
  // but with an empty value, so callers that need text have to test for it.
  if (at == std::string_view::npos) return false;
  size_t start = at + pattern.size();
  size_t end = chunk.find('"', start);
  value =
      end == std::string_view::npos ? std::string() : std::string(chunk.substr(start, end - start));
  return true;
}

std::string_view TrimRight(std::string_view text) {
  size_t end = text.find_last_not_of(kBlanks);
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view TrimLeft(std::string_view text) {
  size_t start = text.find_first_not_of(kBlanks);
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string_view Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

double ReadDecimal(std::string_view text) {
  size_t used = 0;
  return ReadDecimalAt(text, used);
}

int32_t ReadSigned(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping after each digit keeps a long run of digits from overflowing the 64-bit value. The
    // limit is one above INT32_MAX so that -2147483648 can still be read; a positive value that
    // reaches it becomes INT32_MAX.
    if (value > 2147483648ll) value = 2147483648ll;
  }
  if (negative) return static_cast<int32_t>(-value);
  return value > 2147483647ll ? INT32_MAX : static_cast<int32_t>(value);
}

int32_t TruncateToInt32(double value) {
  // The condition is written as a negation so that NaN fails it as well. The bounds lie just
  // outside the range because the cast drops the fraction: 2147483647.9 still becomes 2147483647.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Refuses a name with a zero byte, a leading separator, a drive prefix or a ".." part. The empty
// name passes, and so does "a..b", because a part is compared as a whole.
bool IsSafeRelativeName(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return false;
  if (!name.empty() && IsSeparator(name[0])) return false;
  auto isAsciiLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (name.size() >= 2 && isAsciiLetter(name[0]) && name[1] == ':') return false;
  size_t start = 0;
  for (size_t i = 0;;) {
    if (i >= name.size() || IsSeparator(name[i])) {
      if (name.substr(start, std::min(i, name.size()) - start) == "..") return false;
      if (i >= name.size()) return true;
      start = ++i;
      continue;
    }
    // Stepping over both bytes keeps a second byte that equals a backslash from splitting the
    // name. The index can then pass the end by one, which is why the part length above uses min.
    i += IsLead(name[i]) ? 2 : 1;
  }
}

std::string JoinWorkPath(std::string_view workFolder, std::string_view rel) {
  std::string path(workFolder);
  // A separator is added unless the folder already ends in one; an empty folder gets none, since
  // that would turn the name into an absolute path.
  if (!path.empty() && platform::fs::LastSeparator(path) != path.size() - 1) path += '/';
  path += rel;
  return path;
}

std::string ResolveDescriptionPath(std::string_view workFolder, std::string_view value) {
  const bool absolute =
      !value.empty() && (IsSeparator(value[0]) || (value.size() >= 2 && value[1] == ':' &&
                                                   ((value[0] >= 'A' && value[0] <= 'Z') ||
                                                    (value[0] >= 'a' && value[0] <= 'z'))));
  if (value.empty() || absolute) return std::string(value);
  // The two texts are joined as they stand, so workFolder has to bring its own trailing separator,
  // unlike in JoinWorkPath.
  return std::string(workFolder) + std::string(value);
}

// The name is checked before the join and the resulting path again after the lookup, because the
// lookup may replace the path with the spelling found on disk. If nothing is found, the joined
// path is kept and opening it fails later.
std::string WorkFilePath(std::string_view workFolder, std::string_view rel) {
  if (workFolder.empty()) return {};
  if (!IsSafeRelativeName(rel)) {
    LogError("name outside the work folder refused: " + std::string(rel));
    return {};
  }
  std::string path = JoinWorkPath(workFolder, rel);
  std::string found = platform::fs::FindCaseInsensitive(path);
  if (!found.empty()) path = std::move(found);
  if (!platform::fs::IsInside(workFolder, path)) {
    LogError("path outside the work folder refused: " + path);
    return {};
  }
  return path;
}

std::string ExportFilePath(std::string_view workFolder, std::string_view filesFolder,
                           std::string_view value) {
  // Each part on its own: "/x" or "C:x" joined below a folder would no longer look absolute.
  if (!IsSafeRelativeName(filesFolder) || !IsSafeRelativeName(value)) {
    LogError("name outside the work folder refused: " + std::string(value));
    return {};
  }
  std::string rel(filesFolder);
  // With an empty files folder no separator is written, because a leading '/' would make
  // WorkFilePath refuse the name.
  if (!rel.empty()) rel += '/';
  rel += value;
  return WorkFilePath(workFolder, rel);
}

std::string FormatNumber(const char* format, int32_t number) {
  // A longer result is cut to 63 characters. The format must hold exactly one conversion for an
  // int, as the markers built here do.
  char text[64];
  std::snprintf(text, sizeof text, format, number);
  return text;
}

std::string SlidePageName(std::string_view filesFolder, int32_t page, const char* extension) {
  char name[40];
  // Page 7 with ".htm" gives "slide0007.htm", placed below the files folder if there is one.
  std::snprintf(name, sizeof name, "slide%04d%s", page, extension);
  std::string rel(filesFolder);
  if (!rel.empty()) rel += '/';
  return rel + name;
}

bool LineReader::Open(const std::string& path) {
  // WorkFilePath and PagePath return an empty path for a refused name, so this is where such a
  // refusal turns into a page that does not open.
  if (path.empty()) return false;
  if (!file_.Open(path, platform::fs::File::Mode::Read)) {
    LogIfNotRegularFile(path);
    return false;
  }
  // The block is left uninitialised because Next reads only the length_ bytes that the file has
  // filled.
  block_ = std::make_unique_for_overwrite<char[]>(kBlockSize);
  length_ = at_ = 0;
  eof_ = false;
  return true;
}

// Returns the next line with its line feed, or limit_ bytes of it when it is longer; the rest then
// follows as further pieces. A blank line comes back as a lone line feed, so false means the end
// of the file.
bool LineReader::Next(std::string& piece) {
  piece.clear();
  while (piece.size() < limit_) {
    if (at_ == length_) {
      // The test on block_ covers a reader that has not been opened: it yields nothing instead of
      // reading into a null block.
      if (eof_ || !block_) break;
      length_ = file_.Read(block_.get(), kBlockSize);
      at_ = 0;
      if (length_ == 0) {
        eof_ = true;
        break;
      }
    }
    // A piece ends at the limit, the end of the block or a line feed, whichever comes first. When
    // the block runs out, the loop refills it and goes on with the same piece.
    size_t take = std::min(limit_ - piece.size(), length_ - at_);
    const char* start = block_.get() + at_;
    const void* lf = std::memchr(start, '\n', take);
    if (lf) take = static_cast<const char*>(lf) - start + 1;
    piece.append(start, take);
    at_ += take;
    if (lf) break;
  }
  return !piece.empty();
}

// Joins pieces until one ends in '>', so a tag spread over several lines reaches the tests as one
// string. The joined text has no line feeds and no trailing blanks. Text after the last '>' of the
// file is not returned.
bool ChunkReader::Next(std::string& chunk) {
  while (lines_.Next(piece_)) {
    std::string_view line = TrimRight(piece_);
    if (dropDrawingData_) {
      bool drawingData = Contains(line, "o:gfxdata=");
      // The piece that holds the drawing data is kept, and those after it are dropped until one
      // ends in '>'. That last piece is kept as well, since it closes the chunk.
      if (drawingData) skip_ = true;
      if (!line.empty() && line.back() == '>') {
        skip_ = false;
      } else if (skip_ && !drawingData) {
        continue;
      }
    }
    accumulator_.append(line);
    if (accumulator_.empty() || accumulator_.back() != '>') continue;
    chunk.assign(TrimLeft(accumulator_));
    accumulator_.clear();
    return true;
  }
  return false;
}

}  // namespace pagescan

using namespace pagescan;

namespace {

constexpr size_t kLineBuffer = 1000;
const char kDefaultFilesFolder[] = "convert.files";

std::string PagePath(const std::string& workFolder, const std::string& filesFolder, int32_t page,
                     const char* extension = ".htm") {
  // The folder is tested on its own because SlidePageName appends to it, and an empty result makes
  // the scan fail to open.
  if (!IsSafeRelativeName(filesFolder)) return {};
  return WorkFilePath(workFolder, SlidePageName(filesFolder, page, extension));
}

// Runs test over every chunk of the page until it returns true; false when the page cannot be
// opened.
template <class Test>
bool ScanChunks(const std::string& path, size_t bufferSize, Test&& test) {
  ChunkReader reader(bufferSize, true);
  if (!reader.Open(path)) return false;
  std::string chunk;
  while (reader.Next(chunk)) {
    // The return value tells whether the page was opened, not whether a test matched; callers
    // learn of a match through the variables their test captures.
    if (test(chunk)) break;
  }
  return true;
}

// The value of attribute name as a full path below the files folder; "" when absent or unsafe.
std::string AttributePath(const std::string& chunk, const char* name, const std::string& workFolder,
                          const std::string& filesFolder, size_t from = 0) {
  std::string value;
  if (!FindAttribute(chunk, name, value, from)) return {};
  return ExportFilePath(workFolder, filesFolder, value);
}

// The value of attribute name as written, when it is a plain relative name.
bool SafeAttribute(const std::string& chunk, const char* name, std::string& value) {
  return FindAttribute(chunk, name, value) && IsSafeRelativeName(value);
}

int32_t ReadPlayOptions(const std::string& workFolder, const std::string& filesFolder, int32_t page,
                        uint16_t& volume, int32_t shapeNumber, const char* element,
                        std::string_view endForLoop, std::string_view endForStop) {
  // Full volume stands when the page cannot be opened or no matching chunk states a level.
  volume = 100;
  const std::string marker = FormatNumber("s%d", shapeNumber);
  int32_t result = 0;
  ScanChunks(PagePath(workFolder, filesFolder, page), kLineBuffer, [&](const std::string& chunk) {
    if (!Contains(chunk, element) || !Contains(chunk, marker)) return false;
    std::string repeat, end, level;
    FindAttribute(chunk, "repeatCount", repeat);
    FindAttribute(chunk, "end", end);
    if (FindAttribute(chunk, "volume", level)) {
      // The level is floored and limited to 0 to 100 before the narrowing cast: "49.7" gives 49
      // and "150" gives 100.
      double v = std::floor(ReadDecimal(level));
      volume = static_cast<uint16_t>(v < 0 ? 0 : v > 100 ? 100 : v);
    }
    // Mute is tested after the level so that it overrides a stated volume.
    if (Contains(chunk, "mute=\"on\"")) volume = 0;
    // A chunk without both attributes does not end the scan, though a volume read from it stays
    // set until a later match changes it.
    if (repeat.empty() || end.empty()) return false;
    if (repeat != "indefinite") {
      // A finite repeat count is returned as a whole number, so "3.5" gives 3 without a look at
      // the end condition.
      result = TruncateToInt32(std::floor(ReadDecimal(repeat)));
      return true;
    }
    if (end == endForLoop) {
      // An indefinite repeat is told apart by its list of end events: -1 when moving to the next
      // slide is in the list, -2 when it is not. Another list lets the scan go on, and 0 remains
      // if nothing else matches.
      result = -1;
      return true;
    }
    if (end == endForStop) {
      result = -2;
      return true;
    }
    return false;
  });
  return result;
}

// Number followed at once by '%' after key in text.
bool PercentAfter(std::string_view text, std::string_view key, double& value) {
  size_t at = Find(text, key);
  if (at == std::string_view::npos) return false;
  std::string_view rest = text.substr(at + key.size());
  size_t used = 0;
  value = ReadDecimalAt(rest, used);
  // The unit has to follow the number directly, so "12px" is rejected and "12%" accepted. The
  // value is written in both cases, so callers must check the result first.
  return used < rest.size() && rest[used] == '%';
}

}  // namespace

// The folder name is the part of the file list's link before "/filelist.xml". The default name is
// returned when the page does not open, holds no such link or names a folder that is refused.
std::string ReadExportFilesFolder(const std::string& workFolder, const std::string& pageName) {
  ChunkReader reader(kLineBuffer, false);
  if (!reader.Open(WorkFilePath(workFolder, pageName))) return kDefaultFilesFolder;
  std::string chunk;
  while (reader.Next(chunk)) {
    if (!Contains(chunk, "link rel=File-List")) continue;
    size_t at = Find(chunk, "href=\"");
    if (at == std::string::npos) continue;
    std::string_view value = std::string_view(chunk).substr(at + 6);
    size_t end = Find(value, "/filelist.xml");
    std::string folder =
        end == std::string_view::npos ? kDefaultFilesFolder : std::string(value.substr(0, end));
    if (folder.starts_with("./")) folder.erase(0, 2);
    // The name comes from the page's own text and is later joined into paths, so it is tested here
    // before anyone uses it.
    if (!IsSafeRelativeName(folder)) {
      LogError("files folder outside the work folder refused: " + folder);
      return kDefaultFilesFolder;
    }
    return folder;
  }
  return kDefaultFilesFolder;
}

SlidePageList ReadSlidePageList(const std::string& workFolder, const std::string& filesFolder) {
  std::string path;
  if (IsSafeRelativeName(filesFolder)) {
    path = WorkFilePath(workFolder,
                        filesFolder.empty() ? "filelist.xml" : filesFolder + "/filelist.xml");
  }
  constexpr std::string_view kEntry = "<o:File HRef=\"slide";
  SlidePageList list;
  list.opened = ScanChunks(path, kLineBuffer, [&](const std::string& chunk) {
    size_t at = Find(chunk, kEntry);
    if (at == std::string::npos) return false;
    // Eight characters are just enough for a four-digit page and its extension: "0003.htm" passes
    // the test and reads as 3, because ReadSigned stops at the point, while "0003.xml" is skipped.
    std::string_view eight = std::string_view(chunk).substr(at + kEntry.size(), 8);
    if (eight.ends_with("htm")) list.pages.push_back(ReadSigned(eight));
    // The scan runs through the whole list, so pages keep the order in which the file names them.
    return false;
  });
  return list;
}

int32_t SlidePageNumber(const SlidePageList& list, int32_t n) {
  // Without a list the slide number serves as the page number. With pages 2 and 5 listed, slide 2
  // gives 5 and slide 3 gives 0.
  if (!list.opened) return n;
  return n >= 1 && static_cast<size_t>(n) <= list.pages.size() ? list.pages[static_cast<size_t>(n - 1)]
                                                               : 0;
}

int32_t ReadSlidePageNumber(const std::string& workFolder, const std::string& filesFolder,
                            int32_t n) {
  return SlidePageNumber(ReadSlidePageList(workFolder, filesFolder), n);
}

int32_t ReadAnimationTimings(const std::string& workFolder, const std::string& filesFolder,
                             int32_t page, std::span<double> table) {
  // This reader works on single lines rather than chunks, since the script line it looks for does
  // not have to end in '>'.
  LineReader lines(kLineBuffer);
  const std::string path = PagePath(workFolder, filesFolder, page);
  if (driver::LogIfTooLarge(path, driver::kMaxPageBytes, "export page") || !lines.Open(path)) {
    return -1;
  }
  constexpr std::string_view kMarker = "g_animEffectTimings=";
  std::string piece;
  while (lines.Next(piece)) {
    std::string line;
    for (char c : Trim(piece)) {
      // Blanks inside the line are dropped so that spaces around the equals sign do not hide the
      // marker.
      if (c != ' ' && c != '\t') line += c;
    }
    size_t at = Find(line, kMarker);
    if (at == std::string::npos) continue;
    std::string_view rest = std::string_view(line).substr(at + kMarker.size());
    size_t open = rest.find('(');
    if (open == std::string_view::npos) return -1;
    size_t close = rest.find(')', open + 1);
    if (close == std::string_view::npos) return -1;
    std::string_view list = Trim(rest.substr(open + 1, close - open - 1));
    // An empty list is a valid answer of 0 entries, while -1 stands for a page or list that could
    // not be read.
    if (list.empty()) return 0;
    size_t count = 0;
    for (size_t start = 0;;) {
      size_t comma = list.find(',', start);
      std::string_view item =
          list.substr(start, comma == std::string_view::npos ? comma : comma - start);
      while (!item.empty() && item.front() == '"') item.remove_prefix(1);
      while (!item.empty() && item.back() == '"') item.remove_suffix(1);
      // Entries beyond the table are counted but not stored. The count is cut to the table's size
      // below, before it bounds the summing loop.
      if (count < table.size()) table[count] = ReadDecimal(item);
      ++count;
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    if (count > table.size()) {
      LogError("build timings beyond the table's " + std::to_string(table.size()) +
               " entries ignored");
      count = table.size();
    }
    // The page holds single durations and the table returns running totals: 1, 2, 0.5 becomes 1,
    // 3, 3.5.
    for (size_t i = 1; i < count; ++i) table[i] += table[i - 1];
    return static_cast<int32_t>(count);
  }
  return -1;
}

std::string FindSlideBackgroundSound(const std::string& workFolder, const std::string& filesFolder,
                                     int32_t page) {
  std::string result;
  ScanChunks(PagePath(workFolder, filesFolder, page), kLineBuffer, [&](const std::string& chunk) {
    // A chunk can hold several comments, so a failed attempt moves on to the next one instead of
    // giving up on the chunk.
    for (size_t open = Find(chunk, "<!--"); open != std::string::npos;
         open = Find(chunk, "<!--", open + 4)) {
      size_t sound = Find(chunk, "g_bgSound", open + 4);
      if (sound == std::string::npos) continue;
      size_t quote = chunk.find('"', sound + 9);
      if (quote == std::string::npos) continue;
      size_t comma = chunk.find(',', quote + 1);
      if (comma == std::string::npos) continue;
      std::string path =
          ExportFilePath(workFolder, filesFolder, chunk.substr(quote + 1, comma - quote - 1));
      // The sound counts only when its file exists; otherwise the search continues with the next
      // comment or chunk.
      if (!path.empty() && FileExists(path)) {
        result = std::move(path);
        return true;
      }
    }
    return false;
  });
  return result;
}

std::string ReadNamedSoundFile(const std::string& workFolder, const std::string& filesFolder,
                               int32_t page, const std::string& soundName) {
  const std::string name = "name=\"" + soundName + "\"";
  std::string result;
  auto test = [&](const std::string& chunk) {
    if (!Contains(chunk, "<p:sound")) return false;
    size_t at = Find(chunk, name);
    if (at == std::string::npos) return false;
    // The search for the link starts at the matching name, so an earlier href in the same chunk is
    // not taken.
    result = AttributePath(chunk, "href", workFolder, filesFolder, at);
    return !result.empty();
  };
  // A page that does not open ends the search. The XML file is tried only after the page was read
  // without a result.
  if (!ScanChunks(PagePath(workFolder, filesFolder, page), kLineBuffer, test)) return {};
  if (result.empty())
    ScanChunks(PagePath(workFolder, filesFolder, page, ".xml"), kLineBuffer, test);
  return result;
}

std::string ReadShapeAudioSource(const std::string& workFolder, const std::string& filesFolder,
                                 int32_t page, int32_t shapeNumber) {
  const std::string marker = FormatNumber("s%d", shapeNumber);
  std::string result;
  ScanChunks(PagePath(workFolder, filesFolder, page), kLineBuffer, [&](const std::string& chunk) {
    return Contains(chunk, "<oa:audio") && Contains(chunk, marker) &&
           SafeAttribute(chunk, "src", result);
  });
  // A refused value does not stop the scan but is left in result, so the name is tested once more
  // before it is returned.
  return IsSafeRelativeName(result) ? result : std::string();
}

namespace {

// Sound link inside a shape: the first <p:sound with an href between the chunk that enters the
// shape and the one that leaves it.
std::string ReadSoundLinkInside(const std::string& workFolder, const std::string& filesFolder,
                                int32_t page, std::string_view enter, const std::string& marker,
                                std::string_view leave) {
  bool inside = false;
  std::string result;
  ScanChunks(PagePath(workFolder, filesFolder, page), kLineBuffer, [&](const std::string& chunk) {
    if (!inside) {
      // The chunk that enters the shape is not itself searched for a sound; that begins with the
      // next one.
      inside = Contains(chunk, enter) && Contains(chunk, marker);
      return false;
    }
    if (Contains(chunk, "<p:sound") && SafeAttribute(chunk, "href", result)) return true;
    // SafeAttribute may have stored a name that it refused, and clearing it keeps that name out of
    // the result. Leaving the shape resets the flag, so a later matching shape can be entered as
    // well.
    result.clear();
    if (Contains(chunk, leave)) inside = false;
    return false;
  });
  return result;
}

}  // namespace

std::string ReadShapeSoundLink(const std::string& workFolder, const std::string& filesFolder,
                               int32_t page, int32_t shapeNumber) {
  return ReadSoundLinkInside(workFolder, filesFolder, page, "<v:", FormatNumber("s%d", shapeNumber),
                             "</v:");
}

std::string ReadPictureShapeSoundLink(const std::string& workFolder, const std::string& filesFolder,
                                      int32_t page, int32_t markerNumber) {
  return ReadSoundLinkInside(workFolder, filesFolder, page, "<v:shape",
                             FormatNumber("alt=\"IMG%08d\"", markerNumber), "</v:shape>");
}

std::string ReadVideoBySourceRef(const std::string& workFolder, const std::string& filesFolder,
                                 int32_t page, const std::string& shapeName) {
  // The quotes belong to the pattern, so a shape name does not match a longer one that merely
  // starts with it.
  const std::string ref = "o:srcRef=\"" + shapeName + "\"";
  std::string result;
  ScanChunks(PagePath(workFolder, filesFolder, page), kLineBuffer, [&](const std::string& chunk) {
    if (!Contains(chunk, "<oa:video") || !Contains(chunk, ref)) return false;
    result = AttributePath(chunk, "src", workFolder, filesFolder);
    return !result.empty();
  });
  return result;
}

int32_t ReadAudioPlayOptions(const std::string& workFolder, const std::string& filesFolder,
                             int32_t page, uint16_t& volume, int32_t shapeNumber) {
  return ReadPlayOptions(workFolder, filesFolder, page, volume, shapeNumber, "<oa:audio",
                         "document.onpptprev;document.onpptstopaudio;document.onpptnext",
                         "document.onpptprev;document.onpptstopaudio");
}

int32_t ReadVideoPlayOptions(const std::string& workFolder, const std::string& filesFolder,
                             int32_t page, uint16_t& volume, int32_t shapeNumber) {
  return ReadPlayOptions(workFolder, filesFolder, page, volume, shapeNumber, "<oa:video",
                         "document.onpptprev;document.onpptnext", "document.onpptprev");
}

std::string ReadImgPictureFile(const std::string& workFolder, const std::string& filesFolder,
                               int32_t page, int32_t markerNumber) {
  // The number is padded to eight digits, so 42 becomes "alt=IMG00000042". The attribute has no
  // quotes here, unlike in the markers for the drawing elements.
  const std::string marker = FormatNumber("alt=IMG%08d", markerNumber);
  std::string result;
  ScanChunks(PagePath(workFolder, filesFolder, page), kLineBuffer, [&](const std::string& chunk) {
    if (!Contains(chunk, "<img") || !Contains(chunk, marker)) return false;
    result = AttributePath(chunk, "src", workFolder, filesFolder);
    return !result.empty();
  });
  return result;
}

int32_t ReadImgPosition(const std::string& workFolder, const std::string& filesFolder, int32_t page,
                        uint32_t movieWidth, uint32_t movieHeight, int16_t& left, int16_t& top,
                        int32_t markerNumber, int32_t version) {
  // Older versions leave left and top untouched, as does every other return of 0, so the caller
  // must check the result before using them.
  if (version < 100) return 0;
  const std::string marker = FormatNumber("alt=IMG%08d", markerNumber);
  constexpr std::string_view kStyle = "style='position:absolute;";
  int32_t found = 0;
  ScanChunks(PagePath(workFolder, filesFolder, page), kLineBuffer, [&](const std::string& chunk) {
    for (size_t at = Find(chunk, "<img"); at != std::string::npos;
         at = Find(chunk, "<img", at + 4)) {
      size_t close = chunk.find('>', at);
      if (close == std::string::npos) continue;
      std::string_view img = std::string_view(chunk).substr(at, close - at);
      if (!Contains(img, marker)) continue;
      std::string shapes;
      // An image that stands for several shapes lists them with commas. Its position does not
      // belong to one shape alone, so it is passed over.
      if (!FindAttribute(img, "v:shapes", shapes) || shapes.find(',') != std::string::npos) {
        continue;
      }
      size_t style = Find(img, kStyle);
      if (style == std::string_view::npos) continue;
      std::string_view rest = img.substr(style + kStyle.size());
      // The text is cut at the style's closing quote so that percentages from later attributes are
      // not picked up.
      rest = rest.substr(0, rest.find('\''));
      double topPercent = 0, leftPercent = 0;
      if (!PercentAfter(rest, "top:", topPercent) || !PercentAfter(rest, "left:", leftPercent)) {
        continue;
      }
      // The percentages relate to the movie size: 12.5 % of a height of 5760 is 720. The result is
      // floored, so a negative position rounds away from zero.
      double y = topPercent * movieHeight / 100;
      double x = leftPercent * movieWidth / 100;
      left = static_cast<int16_t>(TruncateToInt32(std::floor(x)));
      top = static_cast<int16_t>(TruncateToInt32(std::floor(y)));
      found = 1;
      return true;
    }
    return false;
  });
  return found;
}

uint32_t ReadImgShapeNumber(const std::string& workFolder, const std::string& filesFolder,
                            int32_t page, int32_t markerNumber) {
  const std::string marker = FormatNumber("alt=\"IMG%08d\"", markerNumber);
  uint32_t result = 0;
  ScanChunks(PagePath(workFolder, filesFolder, page), kLineBuffer, [&](const std::string& chunk) {
    for (size_t at = Find(chunk, "<v:"); at != std::string::npos; at = Find(chunk, "<v:", at + 3)) {
      std::string_view element = std::string_view(chunk).substr(at);
      // The element is cut at its '>' so that marker and shape id must belong to the same tag.
      element = element.substr(0, element.find('>'));
      if (!Contains(element, marker)) continue;
      size_t id = Find(element, "_x0000_s");
      if (id == std::string_view::npos) continue;
      // Skips the eight characters of the prefix: an id of "_x0000_s1026" gives 1026. The result
      // stays 0 when no element carries both the marker and an id.
      std::string_view digits = element.substr(id + 8);
      result = StrToUl(digits.substr(0, digits.find('"')), 10);
      return true;
    }
    return false;
  });
  return result;
}

int16_t ReadTextBoxRotation(const std::string& workFolder, const std::string& filesFolder,
                            int32_t page, int32_t shapeNumber) {
  const std::string marker = FormatNumber("id=\"_x0000_s%d\"", shapeNumber);
  constexpr std::string_view kRotate = "style='mso-rotate:";
  bool inside = false;
  int16_t rotation = 0;
  ScanChunks(PagePath(workFolder, filesFolder, page), 1024, [&](const std::string& chunk) {
    // Each opening shape or rectangle decides anew, so a different shape switches the flag off
    // even when the closing tag was not seen.
    if (Contains(chunk, "<v:shape") || Contains(chunk, "<v:rect")) inside = Contains(chunk, marker);
    if (inside && Contains(chunk, "<v:textbox")) {
      size_t at = Find(chunk, kRotate);
      if (at != std::string::npos) {
        std::string_view rest = std::string_view(chunk).substr(at + kRotate.size());
        // The angle ends at the quote or the semicolon, whichever comes first; if neither is
        // there, the rest of the chunk is used.
        rest = rest.substr(0, std::min(rest.find('\''), rest.find(';')));
        int32_t value = static_cast<int16_t>(ReadSigned(rest));
        // Negative angles are turned into the range up to 359, so -90 becomes 270. One that is
        // still negative after a full turn is set to 0.
        if (value < 0) value += 360;
        rotation = static_cast<int16_t>(value < 0 ? 0 : value);
      }
    }
    // The closing tag is tested last because one chunk can hold both the text box and the end of
    // its shape.
    if (Contains(chunk, "</v:shape>") || Contains(chunk, "</v:rect>")) inside = false;
    return false;
  });
  return rotation;
}

std::string FindLinkSoundFile(const std::string& workFolder, const std::string& filesFolder,
                              int32_t page, const std::string& soundName, int32_t slidePosition,
                              int32_t markerNumber, int32_t version) {
  // The export page comes first, and the package is searched only from version 140 on and only
  // when the page gave nothing.
  std::string sound = ReadNamedSoundFile(workFolder, filesFolder, page, soundName);
  if (!sound.empty()) return sound;
  if (version >= 140) {
    return ReadPackageShapeAudio(workFolder, slidePosition, markerNumber, PackageShapeKey::Marker);
  }
  return {};
}

std::string ReadAnimationSoundFile(const std::string& workFolder, const std::string& filesFolder,
                                   int32_t page, int32_t n, const std::string& soundName,
                                   int32_t version) {
  // Versions above 140 look the sound up by name in the package; up to 140 the name is not used,
  // and the n-th matching audio element of the page counts instead.
  if (version > 140) return ReadPackageAnimationSound(workFolder, page, soundName);
  int32_t count = 0;
  std::string result;
  ScanChunks(PagePath(workFolder, filesFolder, page), kLineBuffer, [&](const std::string& chunk) {
    if (!Contains(chunk, "<oa:audio") || !Contains(chunk, "o:srcRefType=\"sound\"")) return false;
    if (++count != n) return count > n;  // no later chunk can match
    result = AttributePath(chunk, "src", workFolder, filesFolder);
    // The n-th element ends the scan even when its path is refused, so the result is then empty
    // rather than the sound of a later element.
    return true;
  });
  return result;
}

std::string ReadPictureSourceFile(const std::string& workFolder, const std::string& filesFolder,
                                  int32_t page, int32_t markerNumber, int32_t& colourKeyFound,
                                  uint32_t& colourKey, int32_t version) {
  // Versions up to 89 have no result here, and those above 140 read the package without touching
  // the two colour outputs.
  if (version <= 89) return {};
  if (version > 140) return ReadPackagePictureFile(workFolder, page, markerNumber);
  const std::string marker = FormatNumber("o:title=\"IMG%08d\"", markerNumber);
  bool keyFound = false;
  uint32_t key = 0;
  std::string result;
  ScanChunks(PagePath(workFolder, filesFolder, page), kLineBuffer, [&](const std::string& chunk) {
    if (!Contains(chunk, "<v:imagedata") || !Contains(chunk, marker)) return false;
    std::string value;
    if (FindAttribute(chunk, "chromakey", value) && value.starts_with('#')) {
      // The '#' is replaced by "0x" so that the base comes from the prefix: "#FF00FF" reads as
      // 0xFF00FF.
      key = StrToUl("0x" + value.substr(1), 0);
      keyFound = true;
    }
    result = AttributePath(chunk, "src", workFolder, filesFolder);
    return !result.empty();
  });
  // The colour outputs are written only when both a picture path and a key were found, so the
  // caller has to set them beforehand.
  if (!result.empty() && keyFound) {
    colourKeyFound = 1;
    colourKey = key;
  }
  return result;
}

}  // namespace driver
