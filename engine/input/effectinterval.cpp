/*
 * Finds the delay between the characters or words of a text effect and returns it as negative
 * seconds or a positive percentage. The version picks the source: 80 and 90 are computed from the
 * arguments, others up to 110 scan the export page, and later ones walk the slide's XML. Both
 * scanning paths fall back on a value that depends on whether the effect name is in the fixed
 * list.
 */
#include "engine/input/effectinterval.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "engine/core/utils.h"
#include "engine/input/exportpages.h"
#include "engine/input/package.h"

namespace driver {

using namespace pagescan;

namespace {

// Effects that build without a stated interval: their default delay is half a second.
bool HasFixedInterval(const std::string& effectName) {
  static constexpr std::array<std::string_view, 7> kNames = {
      "Appear",     "ChangeFontColor", "Transparency",   "ChangeFont",
      "BoldReveal", "StyleEmphasis",   "ChangeFontStyle"};
  for (std::string_view name : kNames) {
    if (effectName == name) return true;
  }
  return false;
}

// Converts a percentage of the stated duration into one of the effective duration: 10 with stated
// 500 and effective 1000 gives 5. An effective duration of 0 leaves the value as it is, which
// avoids the division.
double ScaledPercent(double value, double effective, double stated) {
  return effective != 0 ? value * stated / effective : value;
}

// Pages of the web export (versions up to 110).
double ReadFromExportPage(const std::string& workFolder, const std::string& filesFolder,
                          int32_t page, int32_t shapeNumber, int32_t k, bool fixed,
                          double effective, double stated) {
  // The underscores on both sides keep shape 12 from matching the name of shape 123.
  const std::string marker = FormatNumber("_s%d_", shapeNumber);
  constexpr std::string_view kTarget = "targetElement=\"";
  constexpr std::string_view kInterval = "iterateInterval=\"";
  ChunkReader reader(1000, true);
  std::string path;
  if (IsSafeRelativeName(filesFolder)) {
    path = WorkFilePath(workFolder, SlidePageName(filesFolder, page, ".htm"));
  }
  // A refused folder name leaves path empty, and that fails to open too. A page that cannot be
  // opened gives 10 %, while one without a match gives 0.
  if (!reader.Open(path)) return fixed ? -0.5 : 10.0;

  int32_t count = 0;
  std::string chunk;
  while (reader.Next(chunk)) {
    if (!Contains(chunk, "<oa:")) continue;
    size_t target = Find(chunk, kTarget);
    if (target == std::string::npos) continue;
    std::string_view element = std::string_view(chunk).substr(target + kTarget.size());
    element = element.substr(0, element.find('"'));
    if (!Contains(element, marker)) continue;
    size_t interval = Find(chunk, kInterval);
    if (interval == std::string::npos) continue;
    std::string_view rest = std::string_view(chunk).substr(interval + kInterval.size());
    size_t percent = rest.find('%');
    if (percent != std::string_view::npos) {
      double value = ReadDecimal(rest.substr(0, percent));
      // The count rises only for chunks of this shape that yield a number, so k counts those from
      // 1.
      if (++count == k) return ScaledPercent(value, effective, stated);
      continue;
    }
    size_t quote = rest.find('"');
    if (quote != std::string_view::npos) {
      double value = ReadDecimal(rest.substr(0, quote));
      if (++count == k) return -value;
    }
  }
  return fixed ? -0.5 : 0.0;
}

// The slide part of the package (versions above 110).
double ReadFromPackage(const std::string& workFolder, int32_t slidePosition,
                       int32_t animationNumber, bool fixed, double effective, double stated) {
  const double nothing = fixed ? -0.5 : 0.0;
  const std::string text = ReadUtf8TextFile(PackageSlidePath(workFolder, slidePosition));
  if (text.empty()) return nothing;
  // Effects inside an interactive sequence are not counted, and the next main sequence node
  // switches counting on again.
  bool interactive = false;
  int32_t effects = 0;
  for (size_t position = 0;;) {
    std::string node = NextElementAttributes(text, "p:cTn", position);
    if (node.empty()) return nothing;
    if (Contains(node, "nodeType=\"mainSeq\"")) {
      interactive = false;
      continue;
    }
    if (Contains(node, "nodeType=\"interactiveSeq\"")) {
      interactive = true;
      continue;
    }
    if (interactive || !Contains(node, "presetID=")) continue;
    // The counter has moved on after the match, so an effect without a usable interval runs the
    // loop to its end and gives the fallback.
    if (++effects != animationNumber) continue;
    std::string rest = TextUpToNextElement(text, "p:cTn", position);
    if (rest.empty()) continue;
    size_t at = 0;
    std::string value = GetAttributeValue(NextElementAttributes(rest, "p:tmPct", at), "val");
    if (!value.empty()) {
      // The attribute holds thousandths of a percent, so 10000 reads as 10 before scaling. The
      // absolute form below holds milliseconds, so 500 becomes -0.5.
      return ScaledPercent(StrToUl(value, 0) / 1000.0, effective, stated);
    }
    // The search for the percentage may have moved the position, so the second search starts again
    // at the front.
    at = 0;
    value = GetAttributeValue(NextElementAttributes(rest, "p:tmAbs", at), "val");
    if (!value.empty()) return -(StrToUl(value, 0) / 1000.0);
  }
}

}  // namespace

double ReadEffectIterateInterval(const std::string& workFolder, const std::string& filesFolder,
                                 int32_t page, int32_t slidePosition, int32_t shapeNumber,
                                 int32_t k, const std::string& effectName, double effective,
                                 double stated, int32_t version, int32_t textUnit,
                                 int32_t animationNumber) {
  const bool fixed = HasFixedInterval(effectName);
  if (version == 80 || version == 90) {
    if (effectName == "Appear") return textUnit == 1 ? -0.08 : textUnit == 2 ? -0.3 : -0.5;
    // The result is the stated duration as a percentage of the effective one: stated 1 and
    // effective 2 give 50.
    return effective != 0 ? stated / effective * 100.0 : 100.0;
  }
  if (version <= 110) {
    return ReadFromExportPage(workFolder, filesFolder, page, shapeNumber, k, fixed, effective,
                              stated);
  }
  return ReadFromPackage(workFolder, slidePosition, animationNumber, fixed, effective, stated);
}

}  // namespace driver
