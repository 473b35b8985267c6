/*
 * Finds an effect in the exported slide page and turns its colour text into numbers. Both page
 * readers take the same path: PagePath builds the file name, a ChunkReader hands out the page
 * piece by piece, and Matches picks the pieces to count up to the n-th. The colour reader then
 * goes on to a later piece that animates the wanted attribute and passes its value to
 * ParseHtmlColor, while the subtype reader takes its answer from the matching piece itself.
 */
#include "engine/effects/exportcolors.h"

#include <cstdlib>

#include "engine/input/exportpages.h"

namespace effects {
namespace {

namespace scan = driver::pagescan;

constexpr size_t kPieceBuffer = 1000;

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The (at most) six hexadecimal digits after "#", as 0x00BBGGRR.
int32_t HexColour(std::string_view part) {
  const size_t at = part.find('#');
  uint32_t value = 0;
  for (size_t i = at + 1; i < part.size() && i <= at + 6 && IsHexDigit(part[i]); ++i) {
    const char c = part[i];
    // Digits sort below letters in ASCII, so c <= '9' tells them apart; | 0x20 lowers a letter, so
    // both B and b give 11.
    value = value * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  // Swaps the red and blue bytes: "#FF8000" is read as 0xFF8000 and leaves as 0x0080FF.
  return static_cast<int32_t>(((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF));
}

uint32_t ReadUnsigned(std::string_view text) {
  // The copy gives strtoul the terminated string that a view doesn't promise. Base 0 lets the
  // prefix choose the base ("0x10" is 16, "010" is 8); text without a number gives 0.
  const std::string piece(scan::Trim(text));
  return static_cast<uint32_t>(std::strtoul(piece.c_str(), nullptr, 0));
}

// "rgb(r, g, b)": false when a "," or the ")" is missing.
bool RgbColour(std::string_view part, int32_t* colour) {
  // The caller must have found "rgb(" already. The colour is written only once all three
  // separators are found: "rgb(255, 128, 0)" gives 255 + 256 x 128 = 0x0080FF.
  std::string_view rest = part.substr(part.find("rgb(") + 4);
  const size_t c1 = rest.find(',');
  if (c1 == std::string_view::npos) return false;
  const size_t c2 = rest.find(',', c1 + 1);
  if (c2 == std::string_view::npos) return false;
  const size_t close = rest.find(')', c2 + 1);
  if (close == std::string_view::npos) return false;
  const uint32_t r = ReadUnsigned(rest.substr(0, c1));
  const uint32_t g = ReadUnsigned(rest.substr(c1 + 1, c2 - c1 - 1));
  const uint32_t b = ReadUnsigned(rest.substr(c2 + 1, close - c2 - 1));
  *colour = static_cast<int32_t>(r + 256u * g + 65536u * b);
  return true;
}

bool Has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string PagePath(const std::string& workFolder, const std::string& filesFolder, int32_t slide) {
  // An empty path tells the readers to give up, just as when the page can't be opened.
  if (!scan::IsSafeRelativeName(filesFolder)) return {};
  return scan::WorkFilePath(workFolder, scan::SlidePageName(filesFolder, slide, ".htm"));
}

// The closing quote is part of the search text, so ppt_1 doesn't match ppt_10.
std::string Quoted(std::string_view name, std::string_view value) {
  return std::string(name) + "\"" + std::string(value) + "\"";
}

// Whether a tag text is an element of the preset id and class.
bool Matches(std::string_view tag, const std::string& id, const std::string& cls) {
  return Has(tag, "<oa:") && Has(tag, id) && Has(tag, cls);
}

}  // namespace

int32_t ParseHtmlColor(std::string_view text, int32_t* first, int32_t* second) {
  const size_t semicolon = text.find(';');
  if (semicolon == std::string_view::npos) {
    *second = 0;
    if (Has(text, "#")) {
      *first = HexColour(text);
      return 1;
    }
    if (Has(text, "rgb(")) {
      if (RgbColour(text, first)) return 1;
      *first = *second = 0;
      return 0;
    }
    *first = 0;
    return 0;
  }
  // Only the first ";" splits: "#FF0000;#0000FF" gives 0x0000FF and 0xFF0000.
  const std::string_view parts[2] = {text.substr(0, semicolon), text.substr(semicolon + 1)};
  int32_t* outs[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    int32_t colour = 0;
    if (Has(parts[i], "#")) colour = HexColour(parts[i]);
    // A failed second part also clears the first colour, which is already stored by then.
    if (Has(parts[i], "rgb(") && !RgbColour(parts[i], &colour)) {
      *first = *second = 0;
      return 0;
    }
    *outs[i] = colour;
  }
  return 2;
}

int32_t ReadEffectTargetColor(const std::string& workFolder, const std::string& filesFolder,
                              int32_t slideNumber, std::string_view presetId,
                              std::string_view presetClass, uint16_t n, int32_t* first,
                              int32_t* second) {
  *first = *second = 0;
  const std::string path = PagePath(workFolder, filesFolder, slideNumber);
  scan::ChunkReader reader(kPieceBuffer, true);
  if (path.empty() || !reader.Open(path)) return 0;
  const std::string id = Quoted("o:presetID=", presetId);
  const std::string cls = Quoted("o:presetClass=", presetClass);
  const std::string attribute = presetId == "ppt_1"   ? "attributeName=\"fillcolor\""
                                : presetId == "ppt_7" ? "attributeName=\"stroke.color\""
                                                      : "attributeName=\"style.color\"";
  uint32_t count = 0;
  // With n = 0 no preset is looked for, and the first element animating the attribute is used.
  bool found = n == 0;
  bool skipping = false;
  std::string tag;
  while (reader.Next(tag)) {
    // Pieces inside a "!ppt" block are neither counted nor read for a colour. The piece with the
    // end mark is itself examined.
    if (Has(tag, "<![if !ppt]>")) skipping = true;
    if (Has(tag, "<![endif]>")) {
      skipping = false;
    } else if (skipping) {
      continue;
    }
    if (!Has(tag, "<oa:")) continue;
    if (!found) {
      // The matching piece only starts the search; the colour is looked for from the next piece
      // on.
      if (Matches(tag, id, cls) && ++count == n) found = true;
      continue;
    }
    if (!Has(tag, attribute)) continue;
    std::string value;
    // The first element with the attribute decides: if it has neither "to" nor "values", later
    // ones aren't tried.
    if (!scan::FindAttribute(tag, "to", value) && !scan::FindAttribute(tag, "values", value)) {
      return 0;
    }
    return ParseHtmlColor(value, first, second);
  }
  return 0;
}

std::string ReadEffectPresetSubType(const std::string& workFolder, const std::string& filesFolder,
                                    int32_t slideNumber, std::string_view presetId,
                                    std::string_view presetClass, uint16_t n) {
  const std::string path = PagePath(workFolder, filesFolder, slideNumber);
  scan::ChunkReader reader(kPieceBuffer, true);
  if (path.empty() || !reader.Open(path)) return {};
  const std::string id = Quoted("o:presetID=", presetId);
  const std::string cls = Quoted("o:presetClass=", presetClass);
  uint32_t count = 0;
  std::string tag;
  while (reader.Next(tag)) {
    // The count passes n after one hit, so an n-th match without a subtype gives "" and not a
    // later element's value.
    if (!Matches(tag, id, cls) || ++count != n) continue;
    const std::string key = "o:presetSubType=\"";
    const size_t at = tag.find(key);
    if (at != std::string::npos) return tag.substr(at + key.size(), 3);
  }
  return {};
}

}  // namespace effects
