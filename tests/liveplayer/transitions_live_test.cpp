// Slide transitions as the real player (Ruffle in Debian's chromium) shows them: a deck of
// 720 x 540 at 12 frames per second whose slides alternate two patterned backgrounds, converted
// as a single movie and stopped at chosen transition frames, each compared with a picture built
// from the two backgrounds (2 px either side of the seams between their parts and of the view's
// edges left out). The frames are visited in movie order, each transition's last frame right
// after its middle one.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/liveplayer/live_util.h"
#include "tests/support/pictures.h"
#include "tests/support/playercheck.h"
#include "tests/support/swfframes.h"

namespace transitions_live {

using conversion_test::Root;
using testsupport::Bitmap;
using testsupport::Rgb;

constexpr int32_t kWidth = 720, kHeight = 540;

// Two backgrounds that differ everywhere: halves of different colours, each with a gradient so
// that a picture shifted sideways or down no longer matches.
Rgb BackgroundA(int x, int y) {
  if (x < kWidth / 2) return {220, static_cast<uint8_t>(40 + x * 150 / kWidth), 40};
  return {40, static_cast<uint8_t>(40 + y * 150 / kHeight), 220};
}
Rgb BackgroundB(int x, int y) {
  if (x < kWidth / 2) return {40, 200, static_cast<uint8_t>(40 + y * 180 / kHeight)};
  return {230, static_cast<uint8_t>(230 - x * 100 / kWidth), 60};
}

struct Slide {
  const char* effect;  // nullptr: none
  const char* speed;
  int frames;  // transition frames at 12 per second
};
// Slide n shows background A when n is odd, B when it is even.
const Slide kDeck[] = {
    {nullptr, nullptr, 0},          {"PushLeft", "Fast", 10},       {"WipeDown", "Fast", 10},
    {"CombHorizontal", "Fast", 10}, {"FadeSmoothly", "Medium", 12},
};
constexpr int kSlides = sizeof kDeck / sizeof kDeck[0];

void WriteDeck(const Root& root, int slides = kSlides, const char* division = "0") {
  conversion_test::InstallFixture(root, "single", [&](std::vector<std::string>& lines) {
    liveplayer::KeepHeader(lines, slides, kWidth, kHeight);
    conversion_test::SetKey(lines, "DIVISION", division);
    for (int n = 1; n <= slides; ++n) {
      const Slide& s = kDeck[n - 1];
      lines.push_back("SLIDENUM:" + std::to_string(n));
      lines.push_back("SLIDECLICK");
      if (s.effect != nullptr) {
        lines.push_back(std::string("SLIDEEFFECT:") + s.effect);
        lines.push_back(std::string("SLIDESPEED:") + s.speed);
      }
      lines.push_back(std::string("BACKGROUND:@WORK@") + (n % 2 == 1 ? "bgA.jpg" : "bgB.jpg"));
      lines.push_back("SLIDEEND");
    }
  });
}

Rgb At(const Bitmap& b, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(b.width) + x) * 3;
  return {b.rgb[i], b.rgb[i + 1], b.rgb[i + 2]};
}

// A picture whose pixel at (x, y) is pixel(x, y).
Bitmap Build(const std::function<Rgb(int, int)>& pixel) {
  Bitmap out;
  out.width = kWidth;
  out.height = kHeight;
  out.rgb.reserve(static_cast<size_t>(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Rgb c = pixel(x, y);
      out.rgb.insert(out.rgb.end(), {c.r, c.g, c.b});
    }
  }
  return out;
}

// PSNR in dB over the pixels that lie more than 2 px away from every listed column and row.
double PsnrOffSeams(const Bitmap& a, const Bitmap& b, const std::vector<int>& columns,
                    const std::vector<int>& rows) {
  if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) return -1;
  const auto nearAny = [](int v, const std::vector<int>& seams) {
    for (int s : seams) {
      if (v >= s - 2 && v <= s + 2) return true;
    }
    return false;
  };
  double sum = 0;
  size_t count = 0;
  for (int y = 0; y < a.height; ++y) {
    if (nearAny(y, rows)) continue;
    for (int x = 0; x < a.width; ++x) {
      if (nearAny(x, columns)) continue;
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(a.width) + x) * 3;
      for (int c = 0; c < 3; ++c) {
        const double d = static_cast<double>(a.rgb[i + c]) - static_cast<double>(b.rgb[i + c]);
        sum += d * d;
        ++count;
      }
    }
  }
  if (count == 0) return -1;
  if (sum == 0) return 1000;
  return 10 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(count)));
}

class TransitionsLive : public liveplayer::LiveConversion {};

// PushLeft, WipeDown and CombHorizontal (Fast: 10 frames) at their frame 4, where the moving
// edge has come 4/9 of the way (320 px across, 240 px down), FadeSmoothly (Medium: 12 frames) at
// its frame 6 (opacity 128 of 256), and each transition's last frame, which is the new slide.
// Then PushLeft's frame 4 again in a divided output (DIVISION 1), reached by a click on slide 1.
TEST_F(TransitionsLive, FramesOfPushWipeCombAndFade) {
  Root root;
  ASSERT_TRUE(
      testsupport::WriteTestJpeg(root.work() + "bgA.jpg", kWidth, kHeight, BackgroundA, 95));
  ASSERT_TRUE(
      testsupport::WriteTestJpeg(root.work() + "bgB.jpg", kWidth, kHeight, BackgroundB, 95));
  // The backgrounds as decoded here (the conversion clears its work folder).
  Bitmap a, b;
  ASSERT_TRUE(testsupport::ReadPicture(root.work() + "bgA.jpg", kWidth, kHeight, a));
  ASSERT_TRUE(testsupport::ReadPicture(root.work() + "bgB.jpg", kWidth, kHeight, b));
  WriteDeck(root);
  const std::string movie = root / "deck.swf";
  ASSERT_EQ(conversion_test::Convert(root, movie, 0, 0), 0) << root.log();
  const conversion_test::MovieView view = conversion_test::ReadMovie(movie);
  ASSERT_TRUE(view.error.empty()) << view.error;
  std::vector<int> starts(kSlides + 1, -1);
  for (int n = 2; n <= kSlides; ++n) {
    starts[n] = view.FrameOf(std::to_string(n) + ".0");
    ASSERT_GT(starts[n], 0) << n;
    // The transition's frames, the slide's first frame, a frame, the stop frame and its label.
    ASSERT_EQ(view.FrameOf("S" + std::to_string(n)) - starts[n], kDeck[n - 1].frames + 3) << n;
  }

  // Slide 2 goes from A to B, slide 3 from B to A, and so on.
  const auto oldOf = [&](int n) -> const Bitmap& { return n % 2 == 0 ? a : b; };
  const auto newOf = [&](int n) -> const Bitmap& { return n % 2 == 0 ? b : a; };

  testsupport::PlayerSession session(kWidth, kHeight);
  ASSERT_TRUE(session.ok());
  const auto check = [&](int n, int frame, const Bitmap& expected, const std::vector<int>& columns,
                         const std::vector<int>& rows) {
    SCOPED_TRACE(std::string(kDeck[n - 1].effect) + " frame " + std::to_string(frame));
    Bitmap shown;
    ASSERT_TRUE(session.RenderAtFrame(movie, starts[n] + frame, shown)) << session.player().Error();
    const double db = PsnrOffSeams(shown, expected, columns, rows);
    EXPECT_GE(db, 30);
    if (db < 30) {  // kept beside the build for a look
      testsupport::WritePng(std::string(QOV_BINARY_DIR) + "/transition_" + kDeck[n - 1].effect +
                                "_" + std::to_string(frame) + ".png",
                            shown);
    }
  };

  // Each transition's last frame is the new slide (visited forward, after its mid frame).
  const auto checkLast = [&](int n) { check(n, kDeck[n - 1].frames - 1, newOf(n), {}, {}); };

  // PushLeft: the old slide's columns 320..719 on the left, the new slide's 0..319 on the right.
  {
    const int n = 2;
    const Bitmap& o = oldOf(n);
    const Bitmap& w = newOf(n);
    const Bitmap expected =
        Build([&](int x, int y) { return x < 400 ? At(o, x + 320, y) : At(w, x - 400, y); });
    check(n, 4, expected, {0, 40, 400, 719}, {});
    // Mid-way is neither slide.
    Bitmap shown;
    ASSERT_TRUE(session.RenderAtFrame(movie, starts[n] + 4, shown));
    EXPECT_LT(testsupport::Psnr(shown, w), 20);
    EXPECT_LT(testsupport::Psnr(shown, o), 20);
    checkLast(n);
  }
  // WipeDown: rows 0..239 of the new slide, the old slide below.
  {
    const int n = 3;
    const Bitmap& o = oldOf(n);
    const Bitmap& w = newOf(n);
    check(n, 4, Build([&](int x, int y) { return y < 240 ? At(w, x, y) : At(o, x, y); }), {},
          {0, 240, 539});
    checkLast(n);
  }
  // CombHorizontal: 20 bars of 27 px. In the even bars (from row 0) the old slide leaves to the
  // left and the new one follows from the right; in the odd bars the old slide leaves to the
  // right and the new one follows from the left.
  {
    const int n = 4;
    const Bitmap& o = oldOf(n);
    const Bitmap& w = newOf(n);
    const Bitmap expected = Build([&](int x, int y) {
      if ((y / 27) % 2 == 0) return x < 400 ? At(o, x + 320, y) : At(w, x - 400, y);
      return x < 320 ? At(w, x + 400, y) : At(o, x - 320, y);
    });
    std::vector<int> rows;
    for (int r = 0; r <= kHeight; r += 27) rows.push_back(r);
    check(n, 4, expected, {0, 40, 320, 360, 400, 680, 719}, rows);
    checkLast(n);
  }
  // FadeSmoothly: the new slide at half opacity over the old one.
  {
    const int n = 5;
    const Bitmap& o = oldOf(n);
    const Bitmap& w = newOf(n);
    check(n, 6, Build([&](int x, int y) {
            const Rgb p = At(o, x, y), q = At(w, x, y);
            return Rgb{static_cast<uint8_t>((p.r + q.r + 1) / 2),
                       static_cast<uint8_t>((p.g + q.g + 1) / 2),
                       static_cast<uint8_t>((p.b + q.b + 1) / 2)};
          }),
          {}, {});
    checkLast(n);
  }

  // Divided: the main movie loads each slide's movie into its holders and pushes them; slide 1's
  // movie sends it on to "2.0" after a click. A copy stopped at PushLeft's frame 4 is played from
  // its start, so that every load before it runs.
  Root divided;
  ASSERT_TRUE(
      testsupport::WriteTestJpeg(divided.work() + "bgA.jpg", kWidth, kHeight, BackgroundA, 95));
  ASSERT_TRUE(
      testsupport::WriteTestJpeg(divided.work() + "bgB.jpg", kWidth, kHeight, BackgroundB, 95));
  WriteDeck(divided, 2, "1");
  const std::string main = divided / "deck.swf";
  ASSERT_EQ(conversion_test::Convert(divided, main, 0, 0), 0) << divided.log();
  const conversion_test::MovieView mainView = conversion_test::ReadMovie(main);
  ASSERT_TRUE(mainView.error.empty()) << mainView.error;
  // The push's frame 0 leaves the old slide in place: frame 1 is the first to move depth 3 left.
  const int start = mainView.FrameOf("2.0");
  ASSERT_GT(start, 0);
  int first = -1;
  for (size_t f = static_cast<size_t>(start); f < mainView.frames.size() && first < 0; ++f) {
    for (const swftest::Tag* tag : mainView.frames[f].tags) {
      if (tag->code != swftest::kTagPlaceObject2) continue;
      const auto place = swftest::DecodePlaceObject2(*tag, mainView.movie.header.version);
      if (place.ok() && place.value.depth == 3 && place.value.hasMatrix &&
          place.value.matrix.translateX < 0) {
        first = static_cast<int>(f) - 1;
        break;
      }
    }
  }
  ASSERT_GT(first, start) << "no push of depth 3 after slide 2's label";
  const swftest::Bytes stopped =
      swftest::CopyWithStopAt(mainView.movie, static_cast<size_t>(first + 4));
  ASSERT_FALSE(stopped.empty());
  // Beside the slide movies, which the main movie loads by their names.
  conversion_test::WriteAll(divided / "stopped.swf", std::string(stopped.begin(), stopped.end()));
  const Bitmap pushed =
      Build([&](int x, int y) { return x < 400 ? At(a, x + 320, y) : At(b, x - 400, y); });
  const std::vector<int> seams = {0, 40, 400, 719};
  // One click as soon as slide 1 shows, while the main movie still loads the slide's copies in
  // its wait loops: the slide's end is kept until the main movie comes to it.
  Bitmap shown;
  ASSERT_TRUE(session.LoadPlain(divided / "stopped.swf")) << session.player().Error();
  EXPECT_TRUE(session.PaintUntilLike(a, 30, 20000, shown)) << testsupport::Psnr(shown, a);
  ASSERT_TRUE(session.player().Click(kWidth / 2, kHeight / 2));
  const bool reached = session.PaintUntil(
      [&](const Bitmap& picture) { return PsnrOffSeams(picture, pushed, seams, {}) >= 30; }, 20000,
      shown);
  EXPECT_TRUE(reached) << "divided PushLeft frame 4: " << PsnrOffSeams(shown, pushed, seams, {})
                       << " dB (slide 1: " << testsupport::Psnr(shown, a) << " dB)";
  if (!reached) {
    testsupport::WritePng(std::string(QOV_BINARY_DIR) + "/transition_divided_PushLeft_4.png",
                          shown);
  }
}

}  // namespace transitions_live
