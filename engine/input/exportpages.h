// Readers of the presentation's web-page export (convert.htm, convert2.htm, their files folders
// with filelist.xml and slide%04d.htm). Each reader is a plain text search over the files on disk:
// nothing is cached, nothing is written, and "not found" is an empty text, 0 or a stated default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "platform/fs.h"

namespace driver {

// Text scanning shared by the export, package and effect readers.
namespace pagescan {

// First occurrence of part in text at or after from (a character boundary), stepping over
// CP932 characters so that a match never starts on a trail byte; npos when none.
size_t Find(std::string_view text, std::string_view part, size_t from = 0);
inline bool Contains(std::string_view text, std::string_view part) {
  return Find(text, part) != std::string_view::npos;
}

// An attribute written name="value": the first name=" at or after from; the value runs to the next
// double quote (to the end when there is none). False when the attribute is absent.
bool FindAttribute(std::string_view chunk, std::string_view name, std::string& value,
                   size_t from = 0);

// The first byte of a double-byte character; "/" or "\\".
bool IsLead(char c);
bool IsSeparator(char c);

// Blanks, tabs, CR and LF removed.
std::string_view TrimRight(std::string_view text);
std::string_view TrimLeft(std::string_view text);
std::string_view Trim(std::string_view text);

// Number readers in the manner of the C library: leading white space skipped, reading stops at
// the first character that does not belong to the number, nothing readable gives 0.
double ReadDecimal(std::string_view text);
// strtol of a 32-bit C library (saturating).
int32_t ReadSigned(std::string_view text);
// A double converted to a 32-bit integer as x86 does it: truncation, INT32_MIN when out of range.
int32_t TruncateToInt32(double value);

// A name taken from an input file that is joined below the work folder: false for an absolute
// name, a drive letter, a ".." component (both separators) or a NUL byte.
bool IsSafeRelativeName(std::string_view name);
// work folder + rel (a separator added when the folder has none), without any check.
std::string JoinWorkPath(std::string_view workFolder, std::string_view rel);
// A path the description file names (a picture, say) as the flow reads it: a relative one below
// the work folder, an absolute one (either separator, or a drive letter) as it is. Not confined.
std::string ResolveDescriptionPath(std::string_view workFolder, std::string_view value);
// work folder + rel, looked up exactly then case-insensitively; "" when rel is not a safe relative
// name, the work folder is empty, or the path leaves the work folder or passes a symlink.
std::string WorkFilePath(std::string_view workFolder, std::string_view rel);
// Full path of a value from a page: work folder + files folder + "/" + value, confined as above.
std::string ExportFilePath(std::string_view workFolder, std::string_view filesFolder,
                           std::string_view value);
// A marker or part name: format with one %d (or %08d) conversion.
std::string FormatNumber(const char* format, int32_t number);
// files folder + "/slide%04d" + extension (".htm" or ".xml").
std::string SlidePageName(std::string_view filesFolder, int32_t page, const char* extension);

// fgets over a file: pieces of at most bufferSize - 1 bytes, each ending at a line feed or where
// the buffer is full.
class LineReader {
 public:
  explicit LineReader(size_t bufferSize) : limit_(bufferSize > 1 ? bufferSize - 1 : 1) {}
  bool Open(const std::string& path);  // a path already confined
  bool Next(std::string& piece);       // false at end of file

 private:
  static constexpr size_t kBlockSize = 16 * 1024;
  platform::fs::File file_;
  size_t limit_;
  std::unique_ptr<char[]> block_;  // read ahead; filled up to length_
  size_t length_ = 0;
  size_t at_ = 0;
  bool eof_ = false;
};

// The chunks of an export page: lines (pieces) joined until the text ends with '>', leading
// white space removed. With dropDrawingData, the continuation lines of o:gfxdata attributes are
// left out.
class ChunkReader {
 public:
  ChunkReader(size_t bufferSize, bool dropDrawingData)
      : lines_(bufferSize), dropDrawingData_(dropDrawingData) {}
  // A page above kMaxPageBytes is refused (logged) rather than read.
  bool Open(const std::string& path) {
    return !driver::LogIfTooLarge(path, driver::kMaxPageBytes, "export page") &&
           lines_.Open(path);
  }
  bool Next(std::string& chunk);  // false at end of file

 private:
  LineReader lines_;
  bool dropDrawingData_;
  bool skip_ = false;
  std::string piece_;
  std::string accumulator_;
};

}  // namespace pagescan

// Files folder named by the File-List link of the export page (page name convert.htm or
// convert2.htm); "convert.files" when there is none or it is not a plain relative name.
std::string ReadExportFilesFolder(const std::string& workFolder, const std::string& pageName);

// The slide pages listed in filelist.xml, in their order; opened false when the list cannot be
// opened.
struct SlidePageList {
  bool opened = false;
  std::vector<int32_t> pages;
};
SlidePageList ReadSlidePageList(const std::string& workFolder, const std::string& filesFolder);

// Page number of the n-th slide page of the list; n when the list could not be opened, 0 when it
// lists fewer pages.
int32_t SlidePageNumber(const SlidePageList& list, int32_t n);

// The same, reading filelist.xml for this one look-up.
int32_t ReadSlidePageNumber(const std::string& workFolder, const std::string& filesFolder,
                            int32_t n);

// Cumulative build timings of a slide page into table; the count stored (at most table.size()),
// -1 when the page has no timing list.
int32_t ReadAnimationTimings(const std::string& workFolder, const std::string& filesFolder,
                             int32_t page, std::span<double> table);

std::string FindSlideBackgroundSound(const std::string& workFolder, const std::string& filesFolder,
                                     int32_t page);
std::string ReadNamedSoundFile(const std::string& workFolder, const std::string& filesFolder,
                               int32_t page, const std::string& soundName);
// The next three give the attribute text as written (the caller joins it to the files folder).
std::string ReadShapeAudioSource(const std::string& workFolder, const std::string& filesFolder,
                                 int32_t page, int32_t shapeNumber);
std::string ReadShapeSoundLink(const std::string& workFolder, const std::string& filesFolder,
                               int32_t page, int32_t shapeNumber);
std::string ReadPictureShapeSoundLink(const std::string& workFolder, const std::string& filesFolder,
                                      int32_t page, int32_t markerNumber);
std::string ReadVideoBySourceRef(const std::string& workFolder, const std::string& filesFolder,
                                 int32_t page, const std::string& shapeName);

// Repeat code of a shape's sound or video: a repeat count, -1 or -2 for the two endless forms,
// 0 when none. volume gets 0..100 (100 when nothing is stored).
int32_t ReadAudioPlayOptions(const std::string& workFolder, const std::string& filesFolder,
                             int32_t page, uint16_t& volume, int32_t shapeNumber);
int32_t ReadVideoPlayOptions(const std::string& workFolder, const std::string& filesFolder,
                             int32_t page, uint16_t& volume, int32_t shapeNumber);

std::string ReadImgPictureFile(const std::string& workFolder, const std::string& filesFolder,
                               int32_t page, int32_t markerNumber);
// 1 when the picture's position was found (left and top in pixels of the movie), else 0.
int32_t ReadImgPosition(const std::string& workFolder, const std::string& filesFolder, int32_t page,
                        uint32_t movieWidth, uint32_t movieHeight, int16_t& left, int16_t& top,
                        int32_t markerNumber, int32_t version);
uint32_t ReadImgShapeNumber(const std::string& workFolder, const std::string& filesFolder,
                            int32_t page, int32_t markerNumber);
int16_t ReadTextBoxRotation(const std::string& workFolder, const std::string& filesFolder,
                            int32_t page, int32_t shapeNumber);

std::string FindLinkSoundFile(const std::string& workFolder, const std::string& filesFolder,
                              int32_t page, const std::string& soundName, int32_t slidePosition,
                              int32_t markerNumber, int32_t version);
std::string ReadAnimationSoundFile(const std::string& workFolder, const std::string& filesFolder,
                                   int32_t page, int32_t n, const std::string& soundName,
                                   int32_t version);
// colourKeyFound and colourKey are written only when the picture has a colour key.
std::string ReadPictureSourceFile(const std::string& workFolder, const std::string& filesFolder,
                                  int32_t page, int32_t markerNumber, int32_t& colourKeyFound,
                                  uint32_t& colourKey, int32_t version);

}  // namespace driver
