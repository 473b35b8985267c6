/*
 * Reserves runs of character ids by advancing the caller's counter; an oversized request takes
 * none.
 */
#include "engine/swf/characterids.h"

namespace swf {

std::optional<uint16_t> TakeCharacterIds(uint16_t& next, uint32_t count) {
  if (next == 0 || uint64_t{next} + count > 0xFFFF) return std::nullopt;
  const uint16_t first = next;
  next = static_cast<uint16_t>(next + count);
  return first;
}

}  // namespace swf
