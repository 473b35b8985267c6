// What the player checks that convert in their own process share: the fixture that keeps the
// engine's settings of one test from the next, with the picture converter loaded and the
// progress state fresh, and the header of a deck of plain slides.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/support/playercheck.h"

namespace liveplayer {

class LiveConversion : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SKIP_PLAYER_TESTS_UNDER_SANITIZERS();
    SettingsGuard::SetUp();
    ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded()) << "libpicconv.so beside the engine";
    driver::ResetProgressForLoad();
  }
};

// A fixture's description lines cut to its header, for a deck of slides of width x height at
// 12 frames per second; the slides' lines come after.
inline void KeepHeader(std::vector<std::string>& lines, int slides, int width, int height) {
  std::vector<std::string> header;
  for (const std::string& line : lines) {
    if (line.rfind("SLIDENUM:", 0) == 0) break;
    header.push_back(line);
  }
  lines = header;
  conversion_test::SetKey(lines, "SLIDECOUNT", std::to_string(slides));
  conversion_test::SetKey(lines, "SIZEWIDTH", std::to_string(width));
  conversion_test::SetKey(lines, "SIZEHEIGHT", std::to_string(height));
  conversion_test::SetKey(lines, "FPS", "12");
}

}  // namespace liveplayer
