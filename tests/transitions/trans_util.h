// Helpers of the transition and mask tests: a movie pair written in a temporary folder and read
// back (bytes and display lines), the log's ERRORINFO lines, and tag splitting.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/moviecapture.h"

namespace transtest {

using Bytes = std::vector<uint8_t>;

using testsupport::Capture;
using testsupport::Captured;
using testsupport::LogCapture;
using testsupport::SplitTags;

}  // namespace transtest
