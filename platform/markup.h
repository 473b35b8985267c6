// Entity references for ANSI texts in markup. No byte of a double-byte character's trail (0x40
// and up) is one of the escaped bytes, so a text is walked byte by byte.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// "&amp;", "&lt;", "&gt;" or "&quot;" for those four bytes; empty for any other.
std::string_view EntityReference(char c);

// The four above as references, and "'" as apostrophe when that is not empty. An attribute
// value in double quotes (the engine's XTL timelines) needs the four; the host pages give
// "&#39;" (HTML 4 has no "&apos;"), the frame grabber's XTL lines "&apos;".
std::string EscapeMarkup(std::string_view text, std::string_view apostrophe = {});

}  // namespace platform
