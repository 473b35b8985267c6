// Dissolve's cells: the unit box cut into square cells (row by row), shuffled once per unit.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/transitions/clipmask.h"

namespace effects {

// The cells of the box at (x, y) of w x h: about 49 across the shorter side, at most about 200
// across the longer, none smaller than 4 pixels; none for an empty box.
std::vector<transitions::ClipRectItem> DissolveCells(int32_t x, int32_t y, uint16_t w, uint16_t h);

// Exchanges two random entries as many times as there are cells, seeded from the clock in
// seconds (or from the fixed seed).
void ShuffleDissolveCells(std::vector<transitions::ClipRectItem>& cells);

// Fixes the seed of the shuffle (tests); nullopt seeds from the clock again.
void SetDissolveSeed(std::optional<uint32_t> seed);

}  // namespace effects
