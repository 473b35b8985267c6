// Heavy parametric sweeps may run a sample: every QOV_SWEEP_STRIDE-th case (the sanitizer run of
// scripts/test.sh sets it; the plain run leaves it unset and runs every case).
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <string>

namespace testsupport {

// The stride from the environment: 1 (every case) when unset or not a positive number.
inline size_t SweepStride() {
  const char* text = getenv("QOV_SWEEP_STRIDE");
  if (text == nullptr) return 1;
  try {
    const long stride = std::stol(text);
    return stride > 0 ? static_cast<size_t>(stride) : 1;
  } catch (...) {
    return 1;
  }
}

// Whether case `index` of a sweep runs; `offset` (a row's number) shifts which cases a sampled
// row takes, so the sample covers every column across the rows.
inline bool SweepTakes(size_t index, size_t offset, size_t stride) {
  return (index + offset) % stride == 0;
}

}  // namespace testsupport
