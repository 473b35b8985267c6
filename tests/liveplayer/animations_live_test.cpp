// Animations as the real player (Ruffle in Debian's chromium) shows them: the deck of the
// conversion tests (two shapes and a text) stopped at its click wait and after the click's steps.
// Before the click the objects' boxes show only the background; afterwards the shapes show their
// fills in place and the text is drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/assembly/picconvert.h"
#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/liveplayer/live_util.h"
#include "tests/support/pictures.h"
#include "tests/support/playercheck.h"

namespace animations_live {

using testsupport::Bitmap;

constexpr int32_t kWidth = 320, kHeight = 240;

struct Box {
  int left, top, right, bottom;
};
// The boxes of the deck's shapes (60 x 40) and text (61 x 41), a pixel inside their edges.
constexpr Box kAppear{21, 21, 79, 59}, kFade{21, 91, 80, 130}, kFly{121, 161, 179, 199};

// PSNR in dB of the box of two pictures of the deck's size.
double BoxPsnr(const Bitmap& a, const Bitmap& b, const Box& box) {
  double sum = 0;
  size_t count = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3;
      for (int c = 0; c < 3; ++c) {
        const double d = static_cast<double>(a.rgb[i + c]) - static_cast<double>(b.rgb[i + c]);
        sum += d * d;
        ++count;
      }
    }
  }
  if (sum == 0) return 1000;
  return 10 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(count)));
}

// The mean colour of a box.
testsupport::Rgb BoxMean(const Bitmap& a, const Box& box) {
  double sum[3] = {0, 0, 0};
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3;
      for (int c = 0; c < 3; ++c) sum[c] += a.rgb[i + c];
    }
  }
  const double n = static_cast<double>((box.bottom - box.top) * (box.right - box.left));
  return {static_cast<uint8_t>(sum[0] / n), static_cast<uint8_t>(sum[1] / n),
          static_cast<uint8_t>(sum[2] / n)};
}

void ExpectNear(const testsupport::Rgb& shown, const testsupport::Rgb& fill) {
  EXPECT_NEAR(shown.r, fill.r, 24);
  EXPECT_NEAR(shown.g, fill.g, 24);
  EXPECT_NEAR(shown.b, fill.b, 24);
}

class AnimationsLive : public liveplayer::LiveConversion {};

TEST_F(AnimationsLive, HiddenBeforeTheClickAndShownAfterIt) {
  conversion_test::Root root;
  conversion_test::InstallFixture(root, "animations");
  Bitmap background;  // as decoded here (the conversion clears its work folder)
  ASSERT_TRUE(
      testsupport::ReadPicture(root.work() + "slide00000001.jpg", kWidth, kHeight, background));
  const std::string movie = root / "deck.swf";
  ASSERT_EQ(conversion_test::Convert(root, movie, 0, 0), 0) << root.log();

  testsupport::PlayerSession session(kWidth, kHeight);
  ASSERT_TRUE(session.ok());
  Bitmap shown;
  ASSERT_TRUE(session.RenderAtLabel(movie, "S1", shown)) << session.player().Error();
  for (const Box& box : {kAppear, kFade, kFly}) EXPECT_GE(BoxPsnr(shown, background, box), 30);
  ASSERT_TRUE(session.RenderAtLabel(movie, "S2", shown)) << session.player().Error();
  // The shapes' fills in their boxes, black letters over the background in the text's.
  ExpectNear(BoxMean(shown, kAppear), {220, 30, 30});
  ExpectNear(BoxMean(shown, kFly), {30, 60, 220});
  EXPECT_LT(BoxPsnr(shown, background, kFade), 25);
}

}  // namespace animations_live
