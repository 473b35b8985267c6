// Character ids of a movie: 16-bit, handed out in order from the movie's counter. The counter
// never wraps: an id past 65535 would come round to the ids the movie has already defined.
#pragma once

#include <cstdint>
#include <optional>

namespace swf {

// The first of `count` new consecutive ids; the counter moves past them. Nothing (the counter
// unchanged) when they would not all lie in 1 .. 65534, so the counter stays at most 65535.
std::optional<uint16_t> TakeCharacterIds(uint16_t& next, uint32_t count = 1);

}  // namespace swf
