// Effects as the real player (Ruffle in Debian's chromium) shows them after their click: a deck of
// one slide per effect (a red 80 x 40 rectangle at (120, 100) on white, see effect_deck.h), each
// slide stopped at its final state and a few points of the picture read: entrances in place,
// exits gone, a quarter turn about the centre, the end of a motion path, half opacity, the blue of
// the colour effects, a box twice as high, a box 1.5 times as large, a Bounce landed at full
// height; and the letters of a text taken away one after another after a whole-text Fade.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/liveplayer/live_util.h"
#include "tests/conversion/effect_deck.h"
#include "tests/support/playercheck.h"

namespace effects_live {

using testsupport::Bitmap;
using testsupport::Rgb;

constexpr Rgb kRed{255, 0, 0}, kWhite{255, 255, 255}, kBlue{0, 0, 255}, kPink{255, 128, 128};

struct Point {
  int x, y;
  Rgb colour;
};

struct Check {
  const char* effect;
  std::vector<Point> points;  // the centre of the box is (160, 120)
};

// After the click. The box spans x 120..200 and y 100..140.
const std::vector<Check>& Checks() {
  static const std::vector<Check> checks = {
      {"Split", {{160, 120, kRed}, {125, 105, kRed}}},  // entrance: in place
      {"Wipe", {{160, 120, kWhite}}},                   // exit: gone
      // A quarter turn: 40 wide and 80 high about the same centre.
      {"Spin", {{160, 90, kRed}, {160, 150, kRed}, {190, 120, kWhite}, {130, 120, kWhite}}},
      // A quarter of the slide's width to the right: x 200..280.
      {"PathRight", {{240, 120, kRed}, {150, 120, kWhite}}},
      {"Transparency", {{160, 120, kPink}}},
      {"ChangeFillColor", {{160, 120, kBlue}}},
      {"ColorBlend", {{160, 120, kBlue}}},
      // Twice as high about the centre, in blue: y 80..160.
      {"Blast", {{160, 120, kBlue}, {160, 88, kBlue}, {160, 152, kBlue}, {160, 70, kWhite}}},
      // 1.5 times about the centre: x 100..220, y 90..150.
      {"GrowShrink", {{106, 120, kRed}, {214, 120, kRed}, {160, 94, kRed}, {94, 120, kWhite}}},
      {"FlashOnce", {{160, 120, kWhite}}},
      // Landed at full height: its bottom rows too.
      {"Bounce", {{160, 103, kRed}, {160, 137, kRed}}},
  };
  return checks;
}

// The mean colour of the 3 x 3 pixels about the point, within 40 of the expected one.
bool Near(const Bitmap& picture, const Point& p, std::string& seen) {
  int sum[3] = {0, 0, 0};
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const size_t i =
          (static_cast<size_t>(p.y + dy) * static_cast<size_t>(picture.width) + p.x + dx) * 3;
      for (int c = 0; c < 3; ++c) sum[c] += picture.rgb[i + c];
    }
  }
  const int mean[3] = {sum[0] / 9, sum[1] / 9, sum[2] / 9};
  seen = std::to_string(mean[0]) + "," + std::to_string(mean[1]) + "," + std::to_string(mean[2]);
  return std::abs(mean[0] - p.colour.r) <= 40 && std::abs(mean[1] - p.colour.g) <= 40 &&
         std::abs(mean[2] - p.colour.b) <= 40;
}

class EffectsLive : public liveplayer::LiveConversion {};

// The pixels of a box drawn in ink: far from the white ground.
int InkIn(const Bitmap& picture, int left, int top, int width, int height) {
  int ink = 0;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(picture.width) + x) * 3;
      if (picture.rgb[i + 1] < 128) ++ink;
    }
  }
  return ink;
}

// The text's box (x 120..200, y 100..140).
int InkIn(const Bitmap& picture) {
  return InkIn(picture, effect_deck::kLeft, effect_deck::kTop, effect_deck::kObjectWidth,
               effect_deck::kObjectHeight);
}

// Letter k of the two-line text "AB" over "CD" (16 x 28 each from (130, 106), 40 apart).
int LetterInk(const Bitmap& picture, int k) {
  return InkIn(picture, 130 + 16 * (k % 2), 106 + 40 * (k / 2), 16, 28);
}

TEST_F(EffectsLive, EachObjectAfterItsClick) {
  // Until the end of the slide: the duration PowerPoint writes for it.
  const char* const kToTheEnd = "3.402823E+38";
  std::vector<effect_deck::Row> rows;
  for (const Check& check : Checks()) {
    rows.push_back(effect_deck::RowOf(check.effect));
    if (std::string(check.effect) == "Transparency") rows.back().duration = kToTheEnd;
  }
  // Last, a text made bold until the end of the slide.
  rows.push_back({"BoldReveal", effect_deck::Object::Text, effect_deck::kEntrance, {}, 0});
  rows.back().duration = kToTheEnd;
  // Then a text faded in as a whole and taken away letter by letter, one every 6 frames.
  rows.push_back({"Fade", effect_deck::Object::Paragraphs, effect_deck::kEntrance, {}, 0});
  rows.back().more = {{"ANIMATIONEFFECT:Appear", "ANIMATIONBTYPE:5", "ANIMATIONTEXTUNIT:Character",
                       "ANIMATIONDURATION:0.5", "ANIMATIONTRIGGER:AfterPrevious"}};
  conversion_test::Root root;
  effect_deck::WriteDeck(root, rows);
  const std::string movie = root / "deck.swf";
  ASSERT_EQ(conversion_test::Convert(root, movie, 0, 0), 0) << root.log();

  testsupport::PlayerSession session(effect_deck::kWidth, effect_deck::kHeight);
  ASSERT_TRUE(session.ok());
  for (size_t s = 1; s <= Checks().size(); ++s) {
    const Check& check = Checks()[s - 1];
    Bitmap shown;
    ASSERT_TRUE(session.RenderAtLabel(movie, std::to_string(s) + ".LAST", shown))
        << session.player().Error();
    for (const Point& p : check.points) {
      std::string seen;
      EXPECT_TRUE(Near(shown, p, seen))
          << check.effect << " at " << p.x << "," << p.y << ": " << seen;
    }
  }
  // The bold text: clearly more ink after its click than at the click's stop, where it is regular
  // (measured 267 against 171 pixels).
  const std::string bold = std::to_string(rows.size() - 1);
  const conversion_test::MovieView view = conversion_test::ReadMovie(movie);
  std::string stop;
  for (int f = view.FrameOf(bold + ".0"); f >= 0 && f < view.FrameOf(bold + ".1"); ++f) {
    for (const std::string& l : view.frames[static_cast<size_t>(f)].labels) {
      if (l[0] == 'S') stop = l;
    }
  }
  ASSERT_FALSE(stop.empty()) << "no click stop on slide " << bold;
  Bitmap regular, after;
  ASSERT_TRUE(session.RenderAtLabel(movie, stop, regular)) << session.player().Error();
  ASSERT_TRUE(session.RenderAtLabel(movie, bold + ".LAST", after)) << session.player().Error();
  EXPECT_GT(InkIn(regular), 100) << "the text before its click";
  EXPECT_GT(InkIn(after) * 10, InkIn(regular) * 13)
      << "BoldReveal ink " << InkIn(after) << " against regular " << InkIn(regular);

  // The letters leave in turn after the Fade: A three frames into the second step, B six frames
  // later, while the others stay.
  const int steps = view.FrameOf(std::to_string(rows.size()) + ".2");
  ASSERT_GT(steps, 0);
  const std::vector<std::vector<bool>> shownAt = {{false, true, true, true},
                                                  {false, false, true, true}};
  for (size_t i = 0; i < shownAt.size(); ++i) {
    Bitmap letters;
    const int frame = steps + 3 + 6 * static_cast<int>(i);
    ASSERT_TRUE(session.RenderAtFrame(movie, frame, letters)) << session.player().Error();
    for (int k = 0; k < 4; ++k) {
      const int ink = LetterInk(letters, k);
      EXPECT_EQ(ink > 30, shownAt[i][static_cast<size_t>(k)])
          << "frame " << frame << ", letter " << k << ": ink " << ink;
    }
  }
}

}  // namespace effects_live
