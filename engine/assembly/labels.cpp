#include "engine/assembly/labels.h"

#include <cctype>

#include "engine/core/log.h"
#include "engine/swf/displaylist.h"

namespace assembly {

namespace {

// The tag body (text and zero) is built first so that the header always tells its real length.
int32_t WriteLabelTag(swf::MovieFilePair& pair, std::string_view text, bool displayLine) {
  text = swf::UpToZero(text);
  if (text.size() > kMaxFrameLabelLength) {
    driver::LogError("frame label of " + std::to_string(text.size()) +
                     " characters refused (at most 61): " + std::string(text.substr(0, 64)));
    return 1;
  }
  if (displayLine) swf::WriteTagDisplayLine(pair, "<lbl>" + std::string(text) + "</lbl>");
  swf::Bytes body(text.begin(), text.end());
  body.push_back(0);
  return swf::WriteTag(pair, swf::kTagFrameLabel, body);
}

}  // namespace

std::string SlideStartLabel(int32_t slide) { return swf::Format("%d.0", slide); }
std::string SlideEndLabel(int32_t slide) { return swf::Format("%d.END", slide); }
std::string SlideLastLabel(int32_t slide) { return swf::Format("%d.LAST", slide); }
std::string BuildStepLabel(int32_t slide, uint32_t step) {
  return swf::Format("%d.%d", slide, static_cast<int32_t>(static_cast<uint16_t>(step)) + 1);
}

int32_t WriteFrameLabelSlideStart(swf::MovieFilePair& pair, int32_t slide) {
  return WriteLabelTag(pair, SlideStartLabel(slide), true);
}

int32_t WriteFrameLabelSlideJump(swf::MovieFilePair& pair, int32_t slide) {
  return WriteLabelTag(pair, swf::Format("L%d", slide), true);
}

int32_t WriteFrameLabelBuildStep(swf::MovieFilePair& pair, int32_t slide, uint32_t step) {
  return WriteLabelTag(pair, BuildStepLabel(slide, step), true);
}

int32_t WriteFrameLabelStop(swf::MovieFilePair& pair, uint32_t count) {
  return WriteLabelTag(
      pair, swf::Format("S%u", static_cast<unsigned>(static_cast<uint16_t>(count))), true);
}

int32_t WriteFrameLabelEnd(swf::MovieFilePair& pair) { return WriteLabelTag(pair, "END", true); }

int32_t WriteFrameLabelSubEnd(swf::MovieFilePair& pair) {
  return WriteLabelTag(pair, "SUBEND", true);
}

int32_t WriteFrameLabel(swf::MovieFilePair& pair, std::string_view text) {
  return WriteLabelTag(pair, text, false);
}

std::string ResolveJumpTargetLabel(std::string_view name, int32_t currentSlide, int32_t lastSlide) {
  if (name == "EndShow") return "END";
  if (name == "FirstSlide") return "1.0";
  if (name == "LastSlide") return SlideStartLabel(lastSlide);
  if (name == "NextSlide") {
    return currentSlide == lastSlide ? std::string() : SlideStartLabel(currentSlide + 1);
  }
  if (name == "PrevSlide") {
    return currentSlide == 1 ? std::string() : SlideStartLabel(currentSlide - 1);
  }
  return std::string();
}

std::string SlideIdToLabel(std::string_view reference, std::span<const uint16_t> slideIds) {
  const size_t comma = reference.find(',');
  if (comma == std::string_view::npos) return std::string();
  // Decimal number as the C library reads it: white space, a sign, digits up to the first
  // other character; saturated at the 32-bit limits, then cut to 16 bits.
  std::string_view text = reference.substr(0, comma);
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > 2147483648LL) value = 2147483648LL;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) value = 2147483647LL;
  const uint16_t id = static_cast<uint16_t>(static_cast<int32_t>(value));
  size_t position = 0;
  for (size_t k = 0; k < slideIds.size(); ++k) {
    if (slideIds[k] == id) position = k + 1;
  }
  if (position == 0) return std::string();
  return SlideStartLabel(static_cast<int32_t>(position));
}

}  // namespace assembly
