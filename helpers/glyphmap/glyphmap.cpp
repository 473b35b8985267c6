#include "helpers/glyphmap/glyphmap.h"

#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "platform/fonts.h"

namespace {

constexpr size_t kFaceNameBytes = 31;  // the face-name field holds 31 characters and a zero

// The first bytes of an ANSI name that fit the field, never half a double-byte character.
std::string FieldName(const char* name) {
  const size_t length = strnlen(name, 4096);
  size_t end = 0;
  while (end < length) {
    const size_t step = platform::codepage::IsLeadByte(static_cast<unsigned char>(name[end])) ? 2 : 1;
    if (end + step > kFaceNameBytes || end + step > length) break;
    end += step;
  }
  return std::string(name, end);
}

}  // namespace

extern "C" int32_t GetGlyphIndicesX(const char* faceName, uint32_t ch) {
  if (faceName == nullptr) return 1;
  platform::fonts::LogicalFont font;
  font.faceName = FieldName(faceName);
  font.height = -(6 * 96) / 72;
  platform::fonts::DeviceContext dc;
  if (!dc.SelectFont(font)) return 1;
  return platform::fonts::GlyphIndexOf(dc, ch & 0xFFFF) == 0 ? 1 : 0;
}
