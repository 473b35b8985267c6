// Fuzzes the slide index's title text: the parser of "%04x" + face name items joined by ",", and
// the encoder of an ANSI text into that form, whose output must parse back to one item per byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/player/naviwriters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const player::NaviIndexChar& c : player::ParseNaviIndexText(text)) {
    if (c.font.find(',') != std::string::npos) abort();
  }
  driver::SetDefaultFontName("F");
  const std::string encoded = player::EncodeNaviIndexText(text.substr(0, 64));
  if (player::ParseNaviIndexText(encoded).size() != std::min<size_t>(size, 64)) abort();
  return 0;
}
