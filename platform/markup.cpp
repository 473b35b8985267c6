/*
 * Replaces the four markup bytes with entity references, and the apostrophe with whatever the
 * caller passes. EscapeMarkup takes each byte's reference from EntityReference, where an empty
 * view means the byte is copied unchanged.
 */
#include "platform/markup.h"

namespace platform {

std::string_view EntityReference(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    default:
      return {};
  }
}

std::string EscapeMarkup(std::string_view text, std::string_view apostrophe) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const std::string_view reference = c == '\'' ? apostrophe : EntityReference(c);
    if (reference.empty()) {
      out.push_back(c);
    } else {
      out += reference;
    }
  }
  return out;
}

}  // namespace platform
