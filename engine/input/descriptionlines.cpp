#include "engine/input/descriptionlines.h"

#include "engine/core/utils.h"
#include "engine/input/exportpages.h"

namespace driver {
namespace {

bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
  return TrimRight(text);
}

}  // namespace

DescriptionLine SplitDescriptionLine(std::string_view line) {
  const size_t zero = line.find('\0');
  if (zero != std::string_view::npos) line = line.substr(0, zero);
  DescriptionLine out;
  const size_t colon = line.find(':');
  const std::string_view key =
      colon == std::string_view::npos ? TrimRight(line) : line.substr(0, colon);
  // An over-long key names no handler (the key buffer holds 79 bytes).
  if (key.size() >= kKeyBufferBytes) return out;
  out.key = key;
  if (colon != std::string_view::npos) out.value = Trim(line.substr(colon + 1));
  return out;
}

uint32_t ReadUnsigned(std::string_view value) { return StrToUl(value, 0); }

double ReadReal(std::string_view value) { return pagescan::ReadDecimal(value); }

}  // namespace driver
