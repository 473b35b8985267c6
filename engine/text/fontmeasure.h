// Font availability and measurement around the glyph writer: whether a face is installed, the
// face name the system reports for a family, the families Windows completes with linked fonts,
// widths of characters and texts, and the character classes of vertical text. Sizes in points
// become pixels at the screen's 96 dpi.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace text {

inline constexpr int32_t kScreenDpi = 96;
inline constexpr size_t kFontLinkListSize = 256;

// Pixel height of a font created in tenths of a point (GDI's point-font rule, truncated).
int32_t PointFontPixels(int32_t tenthsOfPoint);

// The ANSI bytes of one UTF-16 unit as WideCharToMultiByte gives them: "?" for a unit without
// an ANSI form, nothing for 0.
std::string AnsiFormOf(uint32_t code);

// True when a scalable (TrueType) font of the family is installed; false for an empty name. An
// "@" name asks for the vertical form of the face.
bool IsFontInstalled(std::string_view faceName);
// The settings' default font name.
std::string DefaultFace();
// The face name of the family as installed; empty when the name is empty or not installed.
std::string GetActualFaceName(std::string_view familyName);
// The actual face names of the families with font links in the machine store (values of type
// REG_MULTI_SZ), at most 256; empty on a platform of version class 0 or without the key.
std::vector<std::string> ListFontLinkFonts();

// Advance width in pixels of a character in a point font of `size` points; the size itself for
// a code without an ANSI form; a face not installed is measured in DefaultFontName.
int32_t MeasureCharWidth(uint32_t code, int32_t size, std::string_view faceName);
// Width in pixels of an ANSI text in one line, in a point font of `size` points.
int32_t MeasureTextWidth(std::string_view text, std::string_view faceName, int32_t size);

bool UsesVerticalFont(uint32_t code);
bool IsMirroredVerticalChar(uint32_t code);
bool IsUprightVerticalPunct(uint32_t code);

}  // namespace text
