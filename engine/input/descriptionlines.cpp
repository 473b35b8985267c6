/*
 * Splits a description line into key and value and converts value text to numbers. The number
 * readers work on the value that the split has already trimmed.
 */
#include "engine/input/descriptionlines.h"

#include "engine/core/utils.h"
#include "engine/input/exportpages.h"

namespace driver {
namespace {

std::string_view TrimSpaceRight(std::string_view text) {
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

DescriptionLine SplitDescriptionLine(std::string_view line) {
  const size_t zero = line.find('\0');
  if (zero != std::string_view::npos) line = line.substr(0, zero);
  DescriptionLine out;
  const size_t colon = line.find(':');
  // White space before a colon stays in the key, and a line that starts with a colon gives an
  // empty key with a value.
  const std::string_view key =
      colon == std::string_view::npos ? TrimSpaceRight(line) : line.substr(0, colon);
  // An over-long key names no handler (the key buffer holds 79 bytes).
  if (key.size() >= kKeyBufferBytes) return out;
  out.key = key;
  if (colon != std::string_view::npos) out.value = TrimSpace(line.substr(colon + 1));
  return out;
}

uint32_t ReadUnsigned(std::string_view value) { return StrToUl(value, 0); }

double ReadReal(std::string_view value) { return pagescan::ReadDecimal(value); }

}  // namespace driver
