/*
 * Answers which faces are installed and how wide text in them is, on top of the platform font
 * layer. The two measuring functions create a device context per call and select the face through
 * SelectPointFont, which turns points into pixels with PointFontPixels. MeasureCharWidth first
 * reduces the code to its ANSI bytes and swaps a missing face for the default, whereas
 * MeasureTextWidth uses the face it is given. A last group of predicates sorts characters for
 * vertical text.
 */
#include "engine/text/fontmeasure.h"

#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/utils.h"
#include "platform/asciicase.h"
#include "platform/codepage.h"
#include "platform/fonts.h"
#include "platform/registry.h"

namespace text {
namespace {

namespace fonts = platform::fonts;

constexpr const char* kFontLinkKey =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink";

bool SelectPointFont(fonts::DeviceContext& dc, std::string_view face, int32_t size) {
  fonts::LogicalFont font;
  font.faceName = std::string(face);
  // A negative height asks GDI for the em height rather than the cell height; 12 points give 120
  // tenths and -16.
  font.height = -PointFontPixels(10 * size);
  return dc.SelectFont(font);
}

}  // namespace

std::string DefaultFace() {
  const driver::EngineSettings& s = driver::Settings();
  return std::string(s.DefaultFontName, strnlen(s.DefaultFontName, sizeof s.DefaultFontName));
}

int32_t PointFontPixels(int32_t tenthsOfPoint) {
  // The product is formed in 64 bits so that a large size cannot overflow it; 400 tenths give
  // 53.33, cut to 53.
  return static_cast<int32_t>(static_cast<int64_t>(kScreenDpi) * tenthsOfPoint / 720);
}

std::string AnsiFormOf(uint32_t code) {
  if ((code & 0xFFFF) == 0) return {};
  std::string ansi;
  const std::u16string unit(1, static_cast<char16_t>(code));
  if (!platform::codepage::Utf16ToAnsi(unit, ansi) || ansi.empty()) return "?";
  return ansi;
}

bool IsFontInstalled(std::string_view faceName) { return fonts::IsFaceInstalled(faceName); }

std::string GetActualFaceName(std::string_view familyName) {
  if (familyName.empty() || !fonts::IsFaceInstalled(familyName)) return {};
  // A Windows name the alias table answers is reported as the system would: as asked.
  if (!fonts::AliasFamily(familyName).empty()) return std::string(familyName);
  // A request that differs in case comes back as the installed family list spells it.
  for (const std::string& family : fonts::TrueTypeFamilies()) {
    if (platform::EqualsIgnoreAsciiCase(family, familyName)) return family;
  }
  return std::string(familyName);
}

std::vector<std::string> ListFontLinkFonts() {
  namespace reg = platform::registry;
  std::vector<std::string> out;
  if (driver::GetWindowsVersionClass() == 0) return out;
  std::vector<std::string> names;
  if (reg::ListValues(reg::Root::LocalMachine, kFontLinkKey, names) != reg::kOk) return out;
  for (const std::string& name : names) {
    reg::Value value;
    if (reg::ReadValue(reg::Root::LocalMachine, kFontLinkKey, name, value) != reg::kOk ||
        value.type != reg::kMultiString) {
      continue;
    }
    std::string face = GetActualFaceName(name);
    if (face.empty()) continue;
    out.push_back(std::move(face));
    if (out.size() == kFontLinkListSize) break;
  }
  return out;
}

int32_t MeasureCharWidth(uint32_t code, int32_t size, std::string_view faceName) {
  std::string ansi = AnsiFormOf(code);
  // Empty here means the low 16 bits are zero; a unit that cannot be converted arrives as "?" and
  // is measured as a question mark.
  if (ansi.empty()) return size;
  if (ansi == "\t") ansi = " ";
  const std::string face = IsFontInstalled(faceName) ? std::string(faceName) : DefaultFace();
  fonts::DeviceContext dc;
  if (!SelectPointFont(dc, face, size)) return 0;
  uint32_t ansiCode = static_cast<uint8_t>(ansi[0]);
  // A double-byte character is passed with its lead byte in the high half: 0x81 and 0x41 make
  // 0x8141.
  if (ansi.size() >= 2) ansiCode = ansiCode * 256 + static_cast<uint8_t>(ansi[1]);
  fonts::AbcWidths abc;
  if (!fonts::GetCharAbcWidths(dc, ansiCode, abc)) return 0;
  // The side bearings a and c can be negative for overhanging glyphs; the sum is the advance, not
  // the ink width.
  return abc.a + abc.b + abc.c;
}

int32_t MeasureTextWidth(std::string_view text, std::string_view faceName, int32_t size) {
  fonts::DeviceContext dc;
  fonts::TextExtent extent;
  if (!SelectPointFont(dc, faceName, size) || !fonts::GetTextExtent(dc, text, extent)) return 0;
  return extent.cx;
}

bool UsesVerticalFont(uint32_t code) {
  switch (code) {
    case 0x3001:
    case 0x3002:
    case 0x30FC:
    case 0x3014:
    case 0x3015:
    case 0xFF08:
    case 0xFF09:
    case 0xFF5B:
    case 0xFF5D:
    case 0xFF5E:
      return false;
    default:
      return !(code >= 0x300A && code <= 0x3011) && !(code >= 0xFF61 && code <= 0xFF64);
  }
}

bool IsMirroredVerticalChar(uint32_t code) { return code == 0xFF5E || code == 0x30FC; }

bool IsUprightVerticalPunct(uint32_t code) {
  return code == 0x3001 || code == 0x3002 || code == 0xFF61 || code == 0xFF64;
}

}  // namespace text
