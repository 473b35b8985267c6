// What the player checks that convert in their own process share: the fixture that keeps the
// engine's settings of one test from the next, with the picture converter loaded and the
// progress state fresh, and the header of a deck of plain slides.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/support/pictures.h"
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

// Decks of plain-coloured slides: slide n's background is colours[n - 1], 320 x 240, written to
// the work folder as pictureName(n) (after the fixture, whose own pictures they replace).
using SlideColour = uint8_t[3];
template <typename PictureName>
void WritePlainSlides(const conversion_test::Root& root, const SlideColour* colours, int slides,
                      PictureName pictureName) {
  for (int n = 0; n < slides; ++n) {
    const testsupport::Rgb colour = {colours[n][0], colours[n][1], colours[n][2]};
    testsupport::WriteTestJpeg(root.work() + pictureName(n + 1), 320, 240,
                               [colour](int, int) { return colour; });
  }
}

// The bar checks' deck: five slides of plain colours (pictures "slide0000000<n>.jpg"), each
// standing until a click, each but the first entered with a fast fade, divided, under the bar
// with its slide index; in ActionScript 3 when install names the compiler's folder. slideLines
// adds slide n's own lines before its end. The bar movie's path.
inline constexpr int kBarDeckSlides = 5;
inline constexpr SlideColour kBarDeckColours[kBarDeckSlides] = {
    {220, 40, 40}, {40, 200, 60}, {40, 60, 220}, {220, 220, 40}, {40, 220, 220}};
inline std::string BarDeckPicture(int slide) {
  return "slide0000000" + std::to_string(slide) + ".jpg";
}
inline std::string ConvertBarDeck(
    const conversion_test::Root& root, const std::string& install,
    const std::function<void(int, std::vector<std::string>&)>& slideLines = nullptr) {
  conversion_test::InstallFixture(root, "single", [&](std::vector<std::string>& lines) {
    KeepHeader(lines, kBarDeckSlides, 320, 240);
    for (int n = 1; n <= kBarDeckSlides; ++n) {
      lines.insert(lines.end(), {"SLIDENUM:" + std::to_string(n), "SLIDECLICK"});
      if (n > 1) lines.insert(lines.end(), {"SLIDEEFFECT:Fade", "SLIDESPEED:Fast"});
      lines.push_back("BACKGROUND:@WORK@" + BarDeckPicture(n));
      if (slideLines) slideLines(n, lines);
      lines.push_back("SLIDEEND");
    }
    conversion_test::SetKey(lines, "DIVISION", "1");
    conversion_test::SetKey(lines, "NAVI", "1");
    conversion_test::SetKey(lines, "NAVIINDEX", "1");
    conversion_test::SetKey(lines, "NAVIINDEXSLIDENUMBER", "1");
    if (!install.empty()) conversion_test::UseAs3(lines, install);
  });
  WritePlainSlides(root, kBarDeckColours, kBarDeckSlides, BarDeckPicture);
  EXPECT_EQ(conversion_test::Convert(root, root / "deck.swf", 0, 0), 0) << root.log();
  return root / "deck_navi.swf";
}

// The slide whose colour is nearest to the view's pixel at (x, y) of a view width pixels wide,
// within a sum of channel differences below maxDistance; 0 when none is.
inline int NearestSlide(const testsupport::Bitmap& b, int32_t width, int32_t x, int32_t y,
                        const SlideColour* colours, int slides, int maxDistance) {
  const size_t at = (static_cast<size_t>(y) * width + x) * 3;
  if (b.rgb.size() < at + 3) return 0;
  int best = 0, bestDistance = maxDistance;
  for (int n = 0; n < slides; ++n) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d += std::abs(int{b.rgb[at + c]} - int{colours[n][c]});
    if (d < bestDistance) best = n + 1, bestDistance = d;
  }
  return best;
}

// The control bar's knob x in a full-size picture of the view: the middle of its triangle's dark
// pixels in the row above the track (y 287) from baseX, the track's left end; -1 when none is
// there.
inline int32_t KnobX(const testsupport::Bitmap& b, int32_t baseX) {
  constexpr int32_t y = 287;
  int32_t sum = 0, count = 0;
  for (int32_t x = baseX - 8; x <= baseX + 208; ++x) {
    const size_t at = (static_cast<size_t>(y) * b.width + x) * 3;
    if (at + 3 > b.rgb.size()) break;
    if (b.rgb[at] < 80 && b.rgb[at + 1] < 80 && b.rgb[at + 2] < 80) sum += x, ++count;
  }
  return count == 0 ? -1 : sum / count;
}

}  // namespace liveplayer
