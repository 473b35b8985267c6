// Helpers of the picture, shape and glyph-table writer tests: a temporary work folder, a movie
// pair captured into bytes and display lines, the log's ERRORINFO lines, and tag splitting.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/moviecapture.h"

namespace swfb {

using Bytes = std::vector<uint8_t>;

struct TempFolder : testsupport::TempFolder {
  TempFolder() : testsupport::TempFolder("swfb") {}
};

using testsupport::Capture;
using testsupport::Captured;
using testsupport::LogCapture;
using testsupport::ReadBytes;
using testsupport::SplitTags;
using testsupport::WriteBytes;

}  // namespace swfb
