// Readers of the presentation package (convert.pptx) unpacked into the work folder's zipdata:
// the unpacking itself, the XML text operations and the slide and relationship readers. There is
// no XML parser; the parts are searched as text (UTF-8 converted to the ANSI code page).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace driver {

// Most bytes one unpacking may write (all entries together); the entry that would pass it is
// removed and the unpacking stops, with a log line.
constexpr uint64_t kDefaultUnpackLimit = 2ull << 30;
void SetUnpackLimit(uint64_t bytes);
uint64_t UnpackLimit();

// Copies workFolder + "convert.pptx" to "convert.zip" and unpacks that into "zipdata"; nothing
// without the package copy.
void UnpackPresentationPackage(const std::string& workFolder);
// Unpacks every entry below destination (a folder ending in a separator); false only when the
// archive cannot be opened. Entries that would land outside destination are skipped.
bool UnzipAllEntries(const std::string& archivePath, const std::string& destination);
// Creates every folder named by the path up to its last separator.
bool CreateParentFolders(const std::string& path);

// The whole file, UTF-8 converted to the ANSI code page; "" when it cannot be read.
std::string ReadUtf8TextFile(const std::string& path);
// Attributes of the next <name element at or after position (the text between the name and the
// next '>'); position moves past that '>'. "" and position unchanged when there is none.
std::string NextElementAttributes(std::string_view text, std::string_view name, size_t& position);
// Text from position up to the next <name (or to the end).
std::string TextUpToNextElement(std::string_view text, std::string_view name, size_t position);
// Value of attribute name (name, then '=', then a quoted value); "" when missing.
std::string GetAttributeValue(std::string_view text, std::string_view name);
int32_t ContainsText(std::string_view text, std::string_view part);

// Media readers; each returns workFolder + "zipdata/ppt/media/" + a file name, or "".
std::string ReadPackageVideoFile(const std::string& workFolder, int32_t slide,
                                 const std::string& shapeName);
enum class PackageShapeKey {
  Marker,  // number is the picture marker: descr="IMG%08d"
  Id,      // number is the shape id: id="%d"
};
std::string ReadPackageShapeAudio(const std::string& workFolder, int32_t slide, int32_t number,
                                  PackageShapeKey key);
std::string ReadPackagePictureFile(const std::string& workFolder, int32_t slide, int32_t shapeId);
std::string ReadPackageAnimationSound(const std::string& workFolder, int32_t slide,
                                      const std::string& soundName);

// Confined paths of a slide part and its relationships ("" when outside the work folder).
std::string PackageSlidePath(const std::string& workFolder, int32_t slide);
std::string PackageSlideRelsPath(const std::string& workFolder, int32_t slide);

}  // namespace driver
