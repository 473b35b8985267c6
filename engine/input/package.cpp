/*
 * Unpacks the presentation package into zipdata below the work folder and finds the sound, video
 * and picture files its slides use. UnpackPresentationPackage has to run first, because the
 * ReadPackage functions search the unpacked XML and give an empty path when there is none. A
 * look-up takes two steps: the slide's XML yields a relationship id, and the slide's relationships
 * file turns that id into a file in the media folder. The XML is searched as plain text, without a
 * parser. The only shared state is the unpack limit.
 */
#include "engine/input/package.h"

#include <minizip/unzip.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/textconv.h"
#include "engine/core/utils.h"
#include "engine/input/exportpages.h"
#include "platform/codepage.h"
#include "platform/fs.h"

namespace driver {

using namespace pagescan;
namespace fs = platform::fs;

namespace {

// Atomic, so it may be set while another thread unpacks; UnzipAllEntries reads it once at its
// start, and a later change affects the next archive only.
std::atomic<uint64_t> unpackLimit{kDefaultUnpackLimit};

// An entry name ending in a separator (not the trail byte of a double-byte character).
bool IsFolderEntry(std::string_view name) {
  // In CP932 a backslash byte can be the second half of a character, as in 0x95 0x5C; a name
  // ending that way is a file.
  return name.size() >= 2 && IsSeparator(name.back()) && !IsLead(name[name.size() - 2]);
}

// Lets a unique_ptr close the archive on every way out of UnzipAllEntries.
struct ZipCloser {
  void operator()(void* zip) const { unzClose(zip); }
};

// workFolder + "zipdata/ppt/media/" + the file name of a relationship target.
std::string MediaPath(const std::string& workFolder, std::string_view target) {
  // Only the name part of the target counts; its folders are replaced by the fixed media folder.
  const std::string name = GetUrlNamePart(target);
  if (!IsSafeRelativeName(name)) {
    LogError("relationship target outside the work folder refused: " + name);
    return {};
  }
  return WorkFilePath(workFolder, "zipdata/ppt/media/" + name);
}

// Relationships text searched element by element (the parsed form).
std::string LookupRelationship(const std::string& workFolder, std::string_view rels,
                               const std::string& id) {
  // The closing quote belongs to the key, so that "rId1" does not match "rId12".
  const std::string key = "Id=\"" + id + "\"";
  size_t position = 0;
  for (;;) {
    std::string attributes = NextElementAttributes(rels, "Relationship", position);
    if (attributes.empty()) return {};
    // This also passes over the root element "<Relationships", which the search for
    // "<Relationship" finds first because names are matched as prefixes.
    if (!ContainsText(attributes, key)) continue;
    std::string path = MediaPath(workFolder, GetAttributeValue(attributes, "Target"));
    // A refused target does not end the search; a later element with the same id may still give a
    // path.
    if (!path.empty()) return path;
  }
}

// Relationships file read as raw lines joined together (the line form).
std::string LookupRelationshipInLines(const std::string& workFolder, const std::string& relsPath,
                                      const std::string& id) {
  LineReader lines(1000);
  if (!lines.Open(relsPath)) return {};
  // Joining the trimmed pieces puts an element that was spread over several lines back together,
  // so the searches below need not care about line ends.
  std::string text, piece;
  while (lines.Next(piece)) text.append(TrimRight(piece));

  const std::string quoted = "\"" + id + "\"";
  // The blank at the end keeps the root element "<Relationships" from matching.
  constexpr std::string_view kElement = "<Relationship ";
  constexpr std::string_view kTarget = "Target=\"";
  for (size_t position = 0;;) {
    size_t at = Find(text, kElement, position);
    if (at == std::string::npos) return {};
    position = at + kElement.size();
    size_t idAt = Find(text, "Id=", position);
    if (idAt == std::string::npos) return {};  // no later element can have one either
    size_t value = idAt + 3;
    if (text.compare(value, quoted.size(), quoted) != 0) continue;
    // The search starts behind the matched id, so it relies on Target being written after Id.
    size_t target = Find(text, kTarget, value + quoted.size());
    if (target == std::string::npos) return {};
    size_t start = target + kTarget.size();
    size_t end = text.find('"', start);
    if (end == std::string::npos) return {};
    return MediaPath(workFolder, std::string_view(text).substr(start, end - start));
  }
}

// The id text of attribute (written with its opening quote) at or after from, up to the next '"'.
bool IdAfter(const std::string& text, std::string_view attribute, size_t from, std::string& id) {
  // Since attribute includes the opening quote, the value starts right behind the match:
  // r:link="rId3" gives rId3. On failure id keeps its old value.
  size_t at = Find(text, attribute, from);
  if (at == std::string::npos) return false;
  size_t start = at + attribute.size();
  size_t end = text.find('"', start);
  if (end == std::string::npos) return false;
  id = text.substr(start, end - start);
  return true;
}

}  // namespace

void SetUnpackLimit(uint64_t bytes) { unpackLimit = bytes; }
uint64_t UnpackLimit() { return unpackLimit; }

// Creates each folder that is followed by a separator, from the outermost inwards. "a/b/c.xml"
// creates "a" and "a/b" but not the last part, while "a/b/" creates both, which is why folder
// entries can be passed here too. The step of two bytes keeps a trail byte from being taken for a
// separator, and a separator at index 0 has no folder before it.
bool CreateParentFolders(const std::string& path) {
  for (size_t i = 0; i < path.size(); i += IsLead(path[i]) ? 2 : 1) {
    if (!IsSeparator(path[i]) || i == 0) continue;
    std::string folder = path.substr(0, i);
    if (!fs::Exists(folder) && !fs::MakeDir(folder)) return false;
  }
  return true;
}

// Returns false only when the archive cannot be opened. Skipped entries, a read error or reaching
// the size limit still give true, so true does not mean that everything was unpacked.
bool UnzipAllEntries(const std::string& archivePath, const std::string& destination) {
  std::string native = fs::ToNative(archivePath);
  if (native.empty()) return false;
  std::unique_ptr<void, ZipCloser> zip(unzOpen64(native.c_str()));
  if (!zip) return false;

  const uint64_t limit = UnpackLimit();
  uint64_t written = 0;
  std::vector<char> block(8192);
  // A continue in this loop jumps to the condition at the bottom, which moves on to the next
  // entry; a break gives up the rest of the archive.
  do {
    unz_file_info64 info{};
    char name[512] = {};
    if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
      break;
    }
    const std::string entry(name, strnlen(name, sizeof name));
    // A name that fills the buffer may have been cut short, and a length differing from
    // size_filename shows a zero byte inside the name. Neither can be relied on as a path.
    if (info.size_filename >= sizeof name || entry.size() != info.size_filename || entry.empty() ||
        !IsSafeRelativeName(entry)) {
      LogError("package entry outside the unpack folder skipped: " + entry);
      continue;
    }
    const std::string target = JoinWorkPath(destination, entry);
    // The name check above looks at the text alone; this one looks at where the path leads on
    // disk, through links.
    if (!fs::IsInside(destination, target)) {
      LogError("package entry through a link skipped: " + entry);
      continue;
    }
    if (IsFolderEntry(entry)) {
      CreateParentFolders(target);
      continue;
    }
    if (unzOpenCurrentFile(zip.get()) != UNZ_OK) break;
    fs::File out;
    // The location is checked again once the parent folders exist, just before the file is opened
    // for writing. If either step fails, out stays closed, the copy loop does not run, and the
    // entry is passed over.
    if (CreateParentFolders(target) && fs::IsInside(destination, target)) {
      out.Open(target, fs::File::Mode::Write);
    }
    bool overLimit = false;
    while (out.IsOpen()) {
      int got = unzReadCurrentFile(zip.get(), block.data(), static_cast<unsigned>(block.size()));
      // 0 is the end of the entry and a negative value an error; both end the copying of this
      // entry only.
      if (got <= 0) break;
      // written counts bytes over all entries and never exceeds limit, so the subtraction cannot
      // wrap. With a limit of 100 and 90 written, a block of 20 is more than the 10 left and is
      // not written.
      if (static_cast<uint64_t>(got) > limit - written) {
        overLimit = true;
        break;
      }
      written += static_cast<uint64_t>(got);
      if (!out.Write(block.data(), static_cast<size_t>(got))) break;
    }
    // Noted before Close, because the removal below must know whether this call had opened the
    // file.
    bool wasOpen = out.IsOpen();
    out.Flush();
    out.Close();
    unzCloseCurrentFile(zip.get());
    if (overLimit) {
      // Removes the half-written file; entries unpacked earlier stay.
      if (wasOpen) fs::RemoveFile(target);
      LogError("package unpacking stopped at the size limit of " + std::to_string(limit) +
               " bytes: " + entry);
      break;
    }
  } while (unzGoToNextFile(zip.get()) != UNZ_END_OF_LIST_OF_FILE);
  return true;
}

void UnpackPresentationPackage(const std::string& workFolder) {
  const std::string package = WorkFilePath(workFolder, "convert.pptx");
  if (package.empty() || !fs::IsRegularFile(package)) return;
  // Makes sure the package can be read before the old copy is deleted, so an unreadable package
  // leaves the earlier convert.zip in place.
  fs::File probe;
  if (!probe.Open(package, fs::File::Mode::Read)) return;
  probe.Close();

  // Our own copies: exact names, an old copy (or a link in its place) removed first.
  const std::string copy = JoinWorkPath(workFolder, "convert.zip");
  fs::RemoveFile(copy);
  if (!fs::CopyFile(package, copy, true)) {
    LogError("cannot copy the package to " + copy);
    return;
  }
  const std::string folder = JoinWorkPath(workFolder, "zipdata");
  // An existing folder is reused without being emptied, so files from an earlier run stay unless
  // an entry overwrites them.
  if (fs::Exists(folder) && !fs::IsDirectory(folder)) {
    LogError("zipdata is not a folder: " + folder);
    return;
  }
  fs::MakeDir(folder);
  UnzipAllEntries(copy, folder + "/");
}

// Missing, unreadable and empty files all give an empty text, which callers take as "nothing to
// find". The text is converted to ANSI so that it can be compared with shape and sound names, and
// it ends at the first zero byte.
std::string ReadUtf8TextFile(const std::string& path) {
  std::string bytes;
  if (path.empty() || !fs::ReadFile(path, bytes)) return {};
  return Utf8ToAnsi(bytes.c_str());
}

// Returns what stands between the element name and the next ">", and moves position behind it;
// position is unchanged when nothing is found. For <a:blip r:embed="rId2"/> the result includes
// the leading blank and the closing "/". The name is matched as a prefix. An element with nothing
// after its name also gives "", which the callers take as the end of the text.
std::string NextElementAttributes(std::string_view text, std::string_view name, size_t& position) {
  std::string open = "<" + std::string(name);
  size_t at = Find(text, open, position);
  if (at == std::string_view::npos) return {};
  size_t start = at + open.size();
  size_t close = text.find('>', start);
  if (close == std::string_view::npos) return {};
  position = close + 1;
  return std::string(text.substr(start, close - start));
}

// With position just behind a shape's element, this gives the text belonging to that shape; for
// the last one it runs to the end. The check on position is needed because substr throws beyond
// the end.
std::string TextUpToNextElement(std::string_view text, std::string_view name, size_t position) {
  if (position > text.size()) return {};
  size_t at = Find(text, "<" + std::string(name), position);
  return std::string(text.substr(position, at == std::string_view::npos ? at : at - position));
}

// Takes the first place where name occurs and then the next quoted text after an "=", so blanks
// around the "=" do no harm. A missing part gives "".
std::string GetAttributeValue(std::string_view text, std::string_view name) {
  size_t at = Find(text, name);
  if (at == std::string_view::npos) return {};
  size_t equals = text.find('=', at + name.size());
  if (equals == std::string_view::npos) return {};
  size_t open = text.find('"', equals + 1);
  if (open == std::string_view::npos) return {};
  size_t close = text.find('"', open + 1);
  if (close == std::string_view::npos) return {};
  return std::string(text.substr(open + 1, close - open - 1));
}

int32_t ContainsText(std::string_view text, std::string_view part) {
  return Contains(text, part) ? 1 : 0;
}

std::string PackageSlidePath(const std::string& workFolder, int32_t slide) {
  return WorkFilePath(workFolder, FormatNumber("zipdata/ppt/slides/slide%d.xml", slide));
}

std::string PackageSlideRelsPath(const std::string& workFolder, int32_t slide) {
  return WorkFilePath(workFolder, FormatNumber("zipdata/ppt/slides/_rels/slide%d.xml.rels", slide));
}

std::string ReadPackageVideoFile(const std::string& workFolder, int32_t slide,
                                 const std::string& shapeName) {
  const std::string text = ReadUtf8TextFile(PackageSlidePath(workFolder, slide));
  if (text.empty()) return {};
  // Both quotes are compared, so "Video 1" does not match a shape called "Video 10".
  const std::string quoted = "\"" + shapeName + "\"";
  constexpr std::string_view kShape = "<p:cNvPr ";
  constexpr std::string_view kVideo = "<a:videoFile ";
  std::string id;
  for (size_t position = 0;;) {
    size_t at = Find(text, kShape, position);
    if (at == std::string::npos) return {};
    position = at + kShape.size();
    size_t name = Find(text, "name=", position);
    if (name == std::string::npos) return {};  // no later shape can have one either
    if (text.compare(name + 5, quoted.size(), quoted) != 0) continue;
    // Takes the first video element after the shape's name; when there is none, the search ends
    // without trying later shapes.
    size_t video = Find(text, kVideo, name + 5 + quoted.size());
    if (video == std::string::npos) return {};
    if (!IdAfter(text, "r:link=\"", video + kVideo.size(), id)) return {};
    break;
  }
  return LookupRelationshipInLines(workFolder, PackageSlideRelsPath(workFolder, slide), id);
}

std::string ReadPackageShapeAudio(const std::string& workFolder, int32_t slide, int32_t number,
                                  PackageShapeKey key) {
  const std::string text = ReadUtf8TextFile(PackageSlidePath(workFolder, slide));
  if (text.empty()) return {};
  // Number 12 is searched as descr="IMG00000012" for a marker, else as id="12".
  const std::string wanted =
      FormatNumber(key == PackageShapeKey::Marker ? "descr=\"IMG%08d\"" : "id=\"%d\"", number);
  constexpr std::string_view kShape = "<p:cNvPr ";
  struct Source {
    std::string_view element, attribute;
  };
  static constexpr Source kSources[] = {{"<a:audioFile ", "r:link=\""},
                                        {"<a:snd ", "r:embed=\""},
                                        {"<a:wavAudioFile ", "r:embed=\""}};
  for (size_t position = 0;;) {
    size_t at = Find(text, kShape, position);
    if (at == std::string::npos) return {};
    position = at + kShape.size();
    std::string_view attributes = std::string_view(text).substr(position);
    // Limits the comparison to the element's own attributes, so that a number further down the
    // slide cannot match.
    attributes = attributes.substr(0, attributes.find('>'));
    if (!Contains(attributes, wanted)) continue;

    size_t first = std::string::npos;
    const Source* source = nullptr;
    // Picks whichever of the three elements comes first after the shape. With no audioFile, snd at
    // 900 and wavAudioFile at 700, the last one wins. An element that is absent gives npos, which
    // is never below first, so source stays null when all are absent.
    for (const Source& s : kSources) {
      size_t found = Find(text, s.element, position);
      if (found < first) first = found, source = &s;
    }
    std::string id;
    if (!source || !IdAfter(text, source->attribute, first + source->element.size(), id)) return {};
    return LookupRelationshipInLines(workFolder, PackageSlideRelsPath(workFolder, slide), id);
  }
}

std::string ReadPackagePictureFile(const std::string& workFolder, int32_t slide, int32_t shapeId) {
  const std::string text = ReadUtf8TextFile(PackageSlidePath(workFolder, slide));
  const std::string rels = ReadUtf8TextFile(PackageSlideRelsPath(workFolder, slide));
  if (text.empty() || rels.empty()) return {};
  const std::string wanted = FormatNumber("id=\"%d\"", shapeId);
  for (size_t position = 0;;) {
    std::string attributes = NextElementAttributes(text, "p:cNvPr", position);
    if (attributes.empty()) return {};
    if (!Contains(attributes, wanted)) continue;
    // Stops at the next shape, so a shape without a picture does not take the one of its
    // neighbour.
    std::string rest = TextUpToNextElement(text, "p:cNvPr", position);
    if (rest.empty()) continue;
    size_t blipAt = 0;
    std::string blip = NextElementAttributes(rest, "a:blip", blipAt);
    // position is already behind this element, so each continue goes on to the next shape with a
    // matching id.
    if (blip.empty()) continue;
    std::string id = GetAttributeValue(blip, "r:embed");
    if (id.empty()) continue;
    std::string path = LookupRelationship(workFolder, rels, id);
    if (!path.empty()) return path;
  }
}

std::string ReadPackageAnimationSound(const std::string& workFolder, int32_t slide,
                                      const std::string& soundName) {
  const std::string text = ReadUtf8TextFile(PackageSlidePath(workFolder, slide));
  const std::string rels = ReadUtf8TextFile(PackageSlideRelsPath(workFolder, slide));
  if (text.empty() || rels.empty()) return {};
  // Name and relationship id stand in the same element here, so unlike the shape look-ups no text
  // after it is searched. A match without an id or a usable target is passed over for the next
  // one.
  const std::string wanted = "name=\"" + soundName + "\"";
  for (size_t position = 0;;) {
    std::string attributes = NextElementAttributes(text, "p:sndTgt", position);
    if (attributes.empty()) return {};
    if (!Contains(attributes, wanted)) continue;
    std::string id = GetAttributeValue(attributes, "r:embed");
    if (id.empty()) continue;
    std::string path = LookupRelationship(workFolder, rels, id);
    if (!path.empty()) return path;
  }
}

}  // namespace driver
