// What surrounds the slides, converted end to end in both script back ends: the loading screen
// with a still, a wiped and a wheel picture, the status bar, and the control-bar movie with its
// slide index; bad pictures fall back and are logged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/driver/progress.h"
#include "platform/player/player.h"
#include "tests/conversion/conversion_util.h"
#include "tests/support/as3compiler.h"
#include "tests/support/playercheck.h"
#include "tests/support/swfdecode.h"
#include "tests/support/swfparser.h"

namespace conversion_test {
namespace {

// Builds a small deck whose pictures are partly missing, cut short or not pictures at all,
// converts it, and decodes the resulting movies to check frames, placements, names and log lines.
// WritePictures fills the pics folder, DeckKeys gives the edit that points the description at it,
// and CheckDeck converts and reads back both the main movie and the control-bar movie; the two
// deck tests differ only in the script back end. The last test converts twice to the same path and
// compares the older movie's bytes. The pictures must be on disk before a conversion runs.
class Surroundings : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SettingsGuard::SetUp();
    ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded()) << "libpicconv.so beside the engine";
    driver::ResetProgressForLoad();
  }
};

// Puts the one value in all three channels of each pixel, so the picture is plain grey; 50 x 10
// takes 1500 bytes.
bool WritePng(const std::string& path, int w, int h, uint8_t value) {
  platform::player::Bitmap b{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h * 3), value)};
  return testsupport::WritePng(path, b);
}

// The returned edit holds root by reference, so root must outlive it; install is copied.
LineEdit DeckKeys(const Root& root, bool as3, const std::string& install) {
  return [&root, as3, install](std::vector<std::string>& lines) {
    // A third slide like the second.
    std::vector<std::string> third = {"SLIDENUM:3", "SLIDECLICK",
                                      "BACKGROUND:@WORK@slide00000002.jpg", "SLIDEEND"};
    lines.insert(lines.end(), third.begin(), third.end());
    // The count has to agree with the slide just appended.
    SetKey(lines, "SLIDECOUNT", "3");
    if (as3) {
      UseAs3(lines, install);
    }
    const std::string pics = root.path() + "/pics/";
    // WritePictures never writes missing.jpg, and its play.txt holds plain words; with the cut
    // end.png these are the three bad pictures CheckDeck looks for in the log.
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"LOADING", "1"},
             {"LOADINGCUSTOM", "1"},
             {"LOADINGIMG1", pics + "still.jpg"},
             {"LOADINGIMG1X", "10"},
             {"LOADINGIMG2", pics + "missing.jpg"},
             {"LOADINGIMG3", pics + "wipe.png"},
             {"LOADINGIMG3TYPE", "3"},
             {"LOADINGIMG4", pics + "wheel.jpg"},
             {"LOADINGIMG4TYPE", "7"},
             {"STATUSBAR", "1"},
             {"STATUSBARNORMALIMG", pics + "normal.png"},
             {"STATUSBARSTOPIMG", pics + "stop.jpg"},
             {"STATUSBARENDIMG", pics + "end.png"},
             {"NAVI", "1"},
             {"NAVIINDEX", "1"},
             {"NAVICUSTOM", "1"},
             {"NAVIIMGPLAYUP", pics + "play.txt"}}) {
      SetKey(lines, key, value);
    }
    // Titles "S1".."S3" (0053 0031 ...), each with a face name.
    size_t at = 0;
    while (at < lines.size() && lines[at].rfind("DIVISION:", 0) != 0) ++at;
    std::vector<std::string> titles;
    for (int s = 1; s <= 3; ++s) {
      titles.push_back("SLIDELISTINDEX:" + std::to_string(s));
      titles.push_back("SLIDETITLEASCII:83");
      // 48 is the code of the digit 0, so s = 2 gives 50, the character "2".
      titles.push_back("SLIDETITLEASCII:" + std::to_string(48 + s));
      titles.push_back("SLIDETITLEFONTNAME:\"Arial\"");
    }
    // The titles go in just before the first line that starts with DIVISION:, or at the end if
    // there is none.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), titles.begin(), titles.end());
  };
}

// Returns void because ASSERT_* leaves the function without a value. It can run twice on one root:
// create_directory accepts a folder that is already there.
void WritePictures(const Root& root, bool truncatedEndBar) {
  const std::string pics = root.path() + "/pics/";
  std::filesystem::create_directory(pics);
  ASSERT_TRUE(WriteJpeg(pics + "still.jpg", 40, 20, 200, 30, 30));
  ASSERT_TRUE(WriteJpeg(pics + "wheel.jpg", 30, 30, 30, 200, 30));
  ASSERT_TRUE(WriteJpeg(pics + "stop.jpg", 160, 40, 30, 30, 200));
  ASSERT_TRUE(WritePng(pics + "wipe.png", 50, 10, 90));
  ASSERT_TRUE(WritePng(pics + "normal.png", 320, 40, 120));
  ASSERT_TRUE(WritePng(pics + "end.png", 80, 40, 60));
  if (truncatedEndBar) {
    // A PNG's signature and header chunk take 8 + 25 = 33 bytes, so the first 40 still state the
    // size of 80 x 40 but hold no pixel data.
    const std::string png = ReadAll(pics + "end.png");
    WriteAll(pics + "end.png", png.substr(0, 40));
  }
  WriteAll(pics + "play.txt", "not a picture");
}

void CheckDeck(bool as3, const std::string& install) {
  Root root;
  WritePictures(root, true);
  InstallFixture(root, "single", DeckKeys(root, as3, install));
  const std::string out = root / "deck.swf";
  // The bad pictures are logged but must not fail the conversion.
  ASSERT_EQ(Convert(root, out, 0, 0), 0) << root.log();
  const std::string log = root.log();
  EXPECT_NE(log.find("ERRORINFO:picture not inserted: " + root.path() + "/pics/missing.jpg"),
            npos);
  EXPECT_NE(log.find("ERRORINFO:picture not inserted: " + root.path() + "/pics/play.txt"), npos);
  EXPECT_NE(log.find("ERRORINFO:picture not inserted: " + root.path() + "/pics/end.png"), npos);

  // The main movie: the loading screen's five frames, "1.0" on frame index 5.
  const MovieView main = ReadMovie(out);
  ASSERT_TRUE(main.error.empty()) << main.error;
  EXPECT_TRUE(main.checkError.empty()) << main.checkError;
  EXPECT_EQ(main.FrameOf("1.0"), 5);
  // Movie sizes are in twips, 20 to a pixel: the 240-pixel slide plus the 40-pixel bar gives 5600.
  EXPECT_EQ(main.movie.header.frame.yMax, (240 + 40) * 20);
  int animated = 0;
  for (const swftest::Tag* t : main.TagsOf(39)) {
    auto sprite = swftest::DecodeDefineSprite(*t);
    ASSERT_TRUE(sprite.ok());
    // The comparison adds 1 for a sprite of exactly 101 frames and 0 for any other.
    animated += sprite.value.frameCount == 101;
  }
  EXPECT_EQ(animated, 2);
  std::vector<std::string> names;
  std::vector<uint16_t> barDepths;
  for (const Frame& f : main.frames) {
    for (const auto& p : Placements(f, main.movie.header.version)) {
      if (p.hasName) names.push_back(p.name);
      // A placement that only moves what already stands at a depth has no character and is not
      // counted.
      if (p.depth > 10000 && p.hasCharacter) barDepths.push_back(p.depth);
    }
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "LDS3"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "LDS4"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "LDS1"), names.end());
  // Order and number both matter: a third bar picture placed above depth 10000 would fail this
  // too.
  EXPECT_EQ(barDepths, (std::vector<uint16_t>{10003, 10001}));
  // swfparser's one listed false alarm: the loading screen's DefineFont2 of language code 0.
  const swftest::SwfParserResult parsed = swftest::RunSwfParser(out);
  EXPECT_TRUE(parsed.ran && parsed.exitCode == 0) << parsed.problem;
  // An empty list passes as well; a failing tag of another kind does not.
  for (const std::string& tag : parsed.failingTags) EXPECT_EQ(tag, "DefineFont2");

  // The control bar: one frame, 380 x 320 plus the index (600 wide), the index sprite.
  const std::string navi = root / "deck_navi.swf";
  const MovieView bar = ReadMovie(navi);
  ASSERT_TRUE(bar.error.empty()) << bar.error;
  EXPECT_TRUE(bar.checkError.empty()) << bar.checkError;
  EXPECT_EQ(bar.movie.header.frameCount, 1);
  EXPECT_EQ(bar.movie.header.frame.xMax, 600 * 20);
  EXPECT_EQ(bar.movie.header.frame.yMax, 320 * 20);
  bool index = false;
  for (const swftest::Tag* t : bar.TagsOf(39)) {
    auto sprite = swftest::DecodeDefineSprite(*t);
    ASSERT_TRUE(sprite.ok());
    // Four frames single out the index sprite: one more than the three slides' END labels.
    if (sprite.value.frameCount != 4) continue;
    std::vector<std::string> labels;
    for (const auto& tag : sprite.value.tags) {
      // Code 43 is FrameLabel; its text ends in a zero byte, which end() - 1 leaves off.
      if (tag.code == 43) labels.emplace_back(tag.body.begin(), tag.body.end() - 1);
    }
    index = labels == std::vector<std::string>{"1.END", "2.END", "3.END"};
  }
  EXPECT_TRUE(index);
  EXPECT_NE(log.find("outputfile:" + navi), npos);
  EXPECT_EQ(swftest::RunSwfParser(navi).ok, true);
  if (as3) {
    EXPECT_FALSE(bar.TagsOf(82).empty());  // DoABC
  }
}

// The empty install is never used, since the edit reads it only when as3 is true.
TEST_F(Surroundings, Avm1Deck) { CheckDeck(false, ""); }

TEST_F(Surroundings, As3Deck) {
  QOV_NEED_AS3_COMPILER(install);
  CheckDeck(true, install);
}

// A bar that cannot be written fails the conversion like any output: nothing of it lands, and an
// older movie stays as it was.
TEST_F(Surroundings, UnwritableBarFailsAndKeepsTheOlderMovie) {
  Root root;
  WritePictures(root, false);
  InstallFixture(root, "single");
  const std::string movie = root / "deck.swf";
  // This first run has no control bar and succeeds, which leaves the older movie the second run
  // must not touch.
  ASSERT_EQ(stagebuild(root.description().c_str(), movie.c_str(), 80, 100, 0, 0, 0, 0, 0), 0)
      << root.log();
  const std::string older = ReadAll(movie);
  WritePictures(root, false);
  InstallFixture(root, "single", [](std::vector<std::string>& lines) {
    SetKey(lines, "NAVI", "1");
  });
  std::filesystem::create_directory(root / "deck_navi.swf");  // a folder in the bar's place
  // Host pages asked for: none is written, since each would show the missing bar.
  EXPECT_EQ(stagebuild(root.description().c_str(), movie.c_str(), 80, 100, 0, 1, 0, 0, 0), 1);
  EXPECT_EQ(ReadAll(movie), older);
  EXPECT_NE(root.log().find("ERRORINFO:control bar cannot be created"), npos);
  EXPECT_NE(root.log().find("ERRORINFO:host pages not written"), npos);
  for (const char* page : {"deck_navi.html", "deck_navi.js", "deck_navi.html5.html", "deck.html"}) {
    EXPECT_FALSE(Exists(root / page)) << page;
  }
}

}  // namespace
}  // namespace conversion_test
