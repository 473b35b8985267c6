// Slide transitions through the public entry: a deck with a slide per transition family, a
// "Cut", an unknown name and a transition before any speed, in a single movie (HTML5 on) and in
// both divided outputs, read back with the independent decoder and with swfparser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/core/engine.h"
#include "engine/driver/progress.h"
#include "engine/transitions/generators.h"
#include "tests/conversion/conversion_util.h"
#include "tests/support/swfdecode.h"
#include "tests/support/swfparser.h"

namespace conversion_test {
namespace {

class SlideTransitions : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SettingsGuard::SetUp();
    ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded()) << "libpicconv.so beside the engine";
    driver::ResetProgressForLoad();
    transitions::SetTransitionRandomSeed(3);
  }
  void TearDown() override {
    transitions::SetTransitionRandomSeed(-1);
    SettingsGuard::TearDown();
  }
};

struct DeckSlide {
  const char* effect;
  const char* speed;  // nullptr: no SLIDESPEED line
  int frames;         // transition frames of a single movie at 12 per second
};

// Slide 1's transition comes before any speed; "Cut" takes one frame of the old slide alone.
const DeckSlide kDeck[] = {
    {"Fade", nullptr, 0},           {"Fade", "Fast", 10},        {"PushLeft", "Fast", 10},
    {"WipeDown", "Fast", 10},       {"Wheel2Spoke", "Fast", 10}, {"Dissolve", "Fast", 10},
    {"CombHorizontal", "Fast", 10}, {"Newsflash", "Fast", 10},   {"Cut", "Fast", 1},
    {"Sparkle", "Fast", 10},
};
constexpr int kSlides = sizeof kDeck / sizeof kDeck[0];

void WriteDeck(const Root& root, int division, const std::vector<std::string>& extra) {
  InstallFixture(root, "single", [&](std::vector<std::string>& lines) {
    std::vector<std::string> header;
    for (const std::string& line : lines) {
      if (line.rfind("SLIDENUM:", 0) == 0) break;
      header.push_back(line);
    }
    lines = header;
    SetKey(lines, "SLIDECOUNT", std::to_string(kSlides));
    SetKey(lines, "DIVISION", std::to_string(division));
    for (const std::string& line : extra) {
      const size_t colon = line.find(':');
      SetKey(lines, line.substr(0, colon), line.substr(colon + 1));
    }
    for (int n = 1; n <= kSlides; ++n) {
      const DeckSlide& s = kDeck[n - 1];
      lines.push_back("SLIDENUM:" + std::to_string(n));
      lines.push_back("SLIDECLICK");
      lines.push_back(std::string("SLIDEEFFECT:") + s.effect);
      if (s.speed != nullptr) lines.push_back(std::string("SLIDESPEED:") + s.speed);
      lines.push_back(std::string("BACKGROUND:@WORK@slide0000000") + (n % 2 == 1 ? "1" : "2") +
                      ".jpg");
      lines.push_back("SLIDEEND");
    }
  });
}

// Every character id defined once in the movie (sprites included).
void ExpectIdsDefinedOnce(const MovieView& view) {
  std::set<uint16_t> ids;
  for (const swftest::Tag& tag : view.movie.tags) {
    const bool definition =
        tag.code == swftest::kTagDefineShape || tag.code == swftest::kTagDefineSprite ||
        tag.code == swftest::kTagDefineBitsJpeg2 || tag.code == swftest::kTagDefineButton ||
        tag.code == swftest::kTagDefineButton2;
    if (!definition || tag.body.size() < 2) continue;
    const uint16_t id = static_cast<uint16_t>(tag.body[0] | tag.body[1] << 8);
    EXPECT_TRUE(ids.insert(id).second) << "id " << id << " defined twice";
  }
}

// The DefineShape ids of a frame.
std::vector<uint16_t> ShapeIds(const Frame& frame) {
  std::vector<uint16_t> out;
  for (const swftest::Tag* tag : frame.tags) {
    if (tag->code != swftest::kTagDefineShape) continue;
    const auto shape = swftest::DecodeDefineShape(*tag);
    EXPECT_TRUE(shape.ok()) << shape.error;
    out.push_back(shape.value.id);
  }
  return out;
}

int MaskSets(const std::string& effect) {
  const std::string e = effect;
  if (e == "CombHorizontal") return 2;
  if (e == "WipeDown" || e == "Wheel2Spoke" || e == "Dissolve") return 1;
  return 0;
}

void ExpectMovieReads(const MovieView& view, const std::string& path) {
  ASSERT_TRUE(view.error.empty()) << path << ": " << view.error;
  EXPECT_EQ(view.checkError, "") << path;
  EXPECT_EQ(view.movie.header.frameCount, view.frames.size()) << path;
  ExpectIdsDefinedOnce(view);
  ExpectSwfParserReads(path);
}

// A single movie: each slide's transition frames between its label and its first frame (none
// before a speed, one for "Cut", blank ones for an unknown name), the masks defined in the
// first of them, and the HTML5 display lines of the transitions as the generators write them.
TEST_F(SlideTransitions, SingleMovieDrawsEveryFamily) {
  Root root;
  WriteDeck(root, 0, {"HTML5:1"});
  const std::string output = root / "deck.swf";
  ASSERT_EQ(Convert(root, output, 0, 0), 0) << root.log();
  EXPECT_EQ(root.log().find("ERRORINFO"), npos) << root.log();
  const MovieView view = ReadMovie(output);
  ExpectMovieReads(view, output);
  // Character 1 is the stage clip "Newsflash" places.
  ASSERT_FALSE(view.movie.tags.empty());
  const auto stage = swftest::DecodeDefineShape(view.movie.tags[0]);
  ASSERT_TRUE(stage.ok());
  EXPECT_EQ(stage.value.id, 1);
  int previous = -1;
  for (int n = 1; n <= kSlides; ++n) {
    SCOPED_TRACE(kDeck[n - 1].effect);
    const std::string label = std::to_string(n) + ".0";
    const int start = view.FrameOf(label);
    ASSERT_GT(start, previous) << label;
    previous = start;
    // The slide's first frame, then a frame, the stop frame and its "S" label.
    EXPECT_EQ(view.FrameOf("S" + std::to_string(n)) - start, kDeck[n - 1].frames + 3);
    const int sets = MaskSets(kDeck[n - 1].effect);
    if (sets == 0) continue;
    std::vector<uint16_t> ids = ShapeIds(view.frames[static_cast<size_t>(start)]);
    ASSERT_GE(ids.size(), static_cast<size_t>(10 * sets));
    ids.erase(ids.begin(), ids.end() - 10 * sets);
    std::sort(ids.begin(), ids.end());  // the comb's two sets are defined interleaved
    for (size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(ids[i], ids[0] + i);
  }
  // "WipeDown" (slide 4) on 320 x 240 over 10 frames: its masks, then place, show, remove.
  const std::vector<std::string> lines = SplitCrlf(ReadAll(root / "deck.html5.files/0004.xml"));
  std::vector<std::string> drawn;
  bool in = false;
  for (const std::string& line : lines) {
    if (line == "<ro>6</ro>") in = true;
    if (in && line == "<ro>3</ro>") break;
    if (in) drawn.push_back(line);
  }
  ASSERT_EQ(drawn.size(), 1u + 10u + 30u);
  const int first = std::stoi(drawn[1].substr(10));
  const int heights[] = {0, 26, 53, 80, 106, 133, 160, 186, 213, 240};
  for (int i = 0; i < 10; ++i) {
    const int id = first + i;
    EXPECT_EQ(drawn[static_cast<size_t>(1 + i)], "<clip id=\"" + std::to_string(id) +
                                                     "\">squ,0,0,320," +
                                                     std::to_string(heights[i]) + "</clip>");
    EXPECT_EQ(drawn[static_cast<size_t>(11 + 3 * i)],
              "<poc>4," + std::to_string(id) + ",0,0,5</poc>");
    EXPECT_EQ(drawn[static_cast<size_t>(12 + 3 * i)], "<showframe/>");
    EXPECT_EQ(drawn[static_cast<size_t>(13 + 3 * i)], "<ro>4</ro>");
  }
  // "Newsflash" (slide 8): the stage clip over the new slide, then each frame's two lines.
  const std::string news = ReadAll(root / "deck.html5.files/0008.xml");
  EXPECT_NE(news.find("<ro>6</ro>\r\n<poc>4,1,0,0,5</poc>\r\n<po>5,,160,120,0.00,0.00</po>\r\n"
                      "<po>5,,160,120,0.00,0.00,360</po>\r\n<showframe/>\r\n"),
            npos)
      << news;
}

// DIVISION 1: the main movie loads the slide movie in three frames, draws the transition with
// its masks (a copy that plays first loading meanwhile), waits two frames for that copy, and
// loads the slide movie twice more in six frames.
TEST_F(SlideTransitions, DividedMainMovieDrawsBetweenItsLoaderFrames) {
  Root root;
  WriteDeck(root, 1, {});
  const std::string output = root / "deck.swf";
  ASSERT_EQ(Convert(root, output, 0, 0), 0) << root.log();
  const MovieView main = ReadMovie(output);
  ExpectMovieReads(main, output);
  const int start = main.FrameOf("4.0");  // WipeDown
  const int next = main.FrameOf("5.0");
  ASSERT_GT(start, 0);
  EXPECT_EQ(next - start, 3 + 10 + 2 + 6 + 2);
  EXPECT_TRUE(ShapeIds(main.frames[static_cast<size_t>(start)]).empty());
  EXPECT_EQ(ShapeIds(main.frames[static_cast<size_t>(start + 3)]).size(), 10u);
  for (int f = start + 4; f < start + 13; ++f) {
    EXPECT_EQ(Placements(main.frames[static_cast<size_t>(f)], main.movie.header.version).size(),
              1u);
  }
  // "Cut" (slide 9) takes no transition frames but the one frame of the loader sequence.
  EXPECT_EQ(main.FrameOf("10.0") - main.FrameOf("9.0"), 3 + 1 + 6 + 2);
}

// DIVISION 2 with DIVISIONOPTION 1: each slide movie holds its transition frames and masks (ids
// after its character 1) before "READY"; there is no main movie.
TEST_F(SlideTransitions, SlideMoviesHoldTheirTransitions) {
  Root root;
  WriteDeck(root, 2, {"DIVISIONOPTION:1"});
  ASSERT_EQ(Convert(root, root / "deck.swf", 0, 0), 0) << root.log();
  EXPECT_FALSE(Exists(root / "deck.swf"));
  for (int n = 1; n <= kSlides; ++n) {
    SCOPED_TRACE(kDeck[n - 1].effect);
    const std::string path = root / ("deck/" + std::to_string(n) + ".swf");
    const MovieView sub = ReadMovie(path);
    ExpectMovieReads(sub, path);
    const int ready = sub.FrameOf("READY");
    ASSERT_GT(ready, 0);
    // "Cut" has no frame of its own here; the blank frames of an unknown name go to the main
    // movie's time, which this output does not have.
    const std::string effect = kDeck[n - 1].effect;
    const int frames = effect == "Cut" || effect == "Sparkle" ? 0 : kDeck[n - 1].frames;
    EXPECT_EQ(ready, 4 + frames);
    const int sets = MaskSets(kDeck[n - 1].effect);
    if (sets == 0) continue;
    const std::vector<uint16_t> ids = ShapeIds(sub.frames[4]);
    ASSERT_GE(ids.size(), static_cast<size_t>(10 * sets));
    EXPECT_EQ(ShapeIds(sub.frames[0]), std::vector<uint16_t>{1}) << "the stage clip";
    for (size_t i = ids.size() - 10 * static_cast<size_t>(sets); i < ids.size(); ++i) {
      EXPECT_GT(ids[i], 1);
    }
  }
}

}  // namespace
}  // namespace conversion_test
