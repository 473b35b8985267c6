// Fuzzes the XTL timeline reader (UTF-16LE with its mark or ANSI text, tags, attributes,
// entities) and the timeline's length.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/media/xtl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  media::XtlTimeline timeline;
  std::string error;
  if (media::ParseXtl(std::string_view(reinterpret_cast<const char*>(data), size), timeline,
                      error)) {
    (void)timeline.Length();
  }
  return 0;
}
