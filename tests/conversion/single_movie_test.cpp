// A whole conversion into one movie through the public entry: two slides with JPEG backgrounds
// that advance on a click, read back with the independent decoder and with Debian's swfparser;
// and a description file without slides.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/core/engine.h"
#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/support/swfdecode.h"
#include "tests/support/swfparser.h"

namespace conversion_test {
namespace {

class SingleMovie : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SettingsGuard::SetUp();
    ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded()) << "libpicconv.so beside the engine";
    driver::ResetProgressForLoad();
  }
};

struct Placed {
  uint16_t id = 0;  // 0 when none
  int frame = -1;
};
// The last of the buttons placed at depth 2 in frames [from, to).
Placed ButtonPlacedAtDepth2(const MovieView& view, int from, int to,
                            const std::vector<uint16_t>& buttonIds) {
  Placed placed;
  for (int f = std::max(from, 0); f < to && f < static_cast<int>(view.frames.size()); ++f) {
    for (const swftest::PlaceObject& p : Placements(view.frames[f], view.movie.header.version)) {
      if (p.depth != 2) continue;
      for (uint16_t id : buttonIds) {
        if (p.characterId == id) placed = {id, f};
      }
    }
  }
  return placed;
}

// True when a frame in [from, to] removes depth.
bool RemovesDepth(const MovieView& view, int from, int to, uint16_t depth) {
  for (int f = std::max(from, 0); f <= to && f < static_cast<int>(view.frames.size()); ++f) {
    for (const swftest::Tag* tag : view.frames[f].tags) {
      if (tag->code != swftest::kTagRemoveObject2) continue;
      const auto removed = swftest::DecodeRemoveObject2(*tag);
      if (removed.ok() && removed.value.depth == depth) return true;
    }
  }
  return false;
}

struct ButtonInfo {
  uint16_t id = 0;
  uint16_t shown = 0;  // the character of its up state
  std::vector<swftest::Action> actions;
};

std::vector<ButtonInfo> Buttons(const MovieView& view) {
  std::vector<ButtonInfo> out;
  for (const swftest::Tag* tag : view.TagsOf(swftest::kTagDefineButton)) {
    auto button = swftest::DecodeDefineButton(*tag);
    EXPECT_TRUE(button.ok()) << button.error;
    if (!button.ok()) continue;
    ButtonInfo info{button.value.id, 0, button.value.actions};
    for (const swftest::ButtonRecord& r : button.value.records) {
      if ((r.states & 1) != 0) info.shown = r.characterId;
    }
    out.push_back(info);
  }
  for (const swftest::Tag* tag : view.TagsOf(swftest::kTagDefineButton2)) {
    auto button = swftest::DecodeDefineButton2(*tag);
    EXPECT_TRUE(button.ok()) << button.error;
    if (!button.ok()) continue;
    ButtonInfo info{button.value.id, 0, {}};
    for (const swftest::ButtonRecord& r : button.value.records) {
      if ((r.states & 1) != 0) info.shown = r.characterId;
    }
    for (const swftest::ButtonCondAction& cond : button.value.conds) {
      info.actions.insert(info.actions.end(), cond.actions.begin(), cond.actions.end());
    }
    out.push_back(info);
  }
  return out;
}

TEST_F(SingleMovie, TwoClickSlidesWithJpegBackgrounds) {
  const struct {
    int32_t loop;
  } cases[] = {{1}, {0}};
  for (const auto& t : cases) {
    SCOPED_TRACE("loop " + std::to_string(t.loop));
    Root root;
    InstallFixture(root, "single");
    const std::string output = root / "deck.swf";
    ASSERT_EQ(Convert(root, output, 0, t.loop), 0) << root.log();
    EXPECT_EQ(root.log().find("ERRORINFO"), npos) << root.log();

    const MovieView view = ReadMovie(output);
    ASSERT_TRUE(view.error.empty()) << view.error;
    EXPECT_EQ(view.checkError, "");
    const swftest::Header& h = view.movie.header;
    EXPECT_EQ(h.signature, "FWS");
    EXPECT_EQ(h.fileLength, std::filesystem::file_size(output));
    EXPECT_EQ(h.frameCount, view.frames.size());
    EXPECT_EQ(h.frame.xMax, 320 * 20);
    EXPECT_EQ(h.frame.yMax, 240 * 20);
    EXPECT_EQ(h.frameRate, 12 * 256);
    ExpectSwfParserReads(output);

    const std::vector<std::string> expected = {"1.0",    "S1", "1.LAST", "2.0",   "S2", "2.LAST",
                                               "L1",     "1.END", "L2",  "2.END", "END"};
    ASSERT_EQ(Joined(view.labels), Joined(expected));
    // The show begins behind the stage clip's frame; the closing frames follow the last slide.
    EXPECT_EQ(view.FrameOf("1.0"), 1);
    EXPECT_EQ(view.FrameOf("END"), static_cast<int>(view.frames.size()) - 2);

    // One background picture, resized to the stage, shared by both slides.
    const auto jpegs = view.TagsOf(swftest::kTagDefineBitsJpeg2);
    ASSERT_EQ(jpegs.size(), 1u);
    const auto jpeg = swftest::DecodeDefineBitsJpeg2(*jpegs[0]);
    ASSERT_TRUE(jpeg.ok()) << jpeg.error;
    EXPECT_EQ(jpeg.value.format, "jpeg");
    EXPECT_EQ(ReadJpegSize(jpeg.value.image), (JpegSize{320, 240}));

    const std::vector<ButtonInfo> buttons = Buttons(view);
    std::vector<uint16_t> buttonIds;
    for (const ButtonInfo& b : buttons) buttonIds.push_back(b.id);
    uint16_t shownBySlide1 = 0;
    for (int slide = 1; slide <= 2; ++slide) {
      SCOPED_TRACE("slide " + std::to_string(slide));
      const std::string n = std::to_string(slide);
      const int start = view.FrameOf(n + ".0");
      const int stop = view.FrameOf("S" + n);
      const int last = view.FrameOf(n + ".LAST");
      ASSERT_GT(stop, start + 1);
      ASSERT_GT(last, stop);
      // The slide stops in the frame before its "S" label.
      EXPECT_TRUE(HasAction(view.frames[stop - 1].actions, swftest::kActionStop));
      EXPECT_FALSE(HasAction(view.frames[stop].actions, swftest::kActionStop));
      // Until then a click on the background (a button at depth 2) goes to the slide's last
      // state and plays on.
      const Placed placed = ButtonPlacedAtDepth2(view, start, stop, buttonIds);
      ASSERT_NE(placed.id, 0) << "no background button placed between " << start << " and "
                              << stop;
      EXPECT_FALSE(RemovesDepth(view, placed.frame + 1, stop, 2));  // still there at the stop
      for (const ButtonInfo& b : buttons) {
        if (b.id != placed.id) continue;
        EXPECT_TRUE(JumpsToLabelAndPlays(b.actions, n + ".LAST"));
        EXPECT_FALSE(HasAction(b.actions, swftest::kActionStop));
        // The button shows the background: a shape filled with the one bitmap.
        EXPECT_EQ(ShapeBitmaps(view, b.shown), std::vector<uint16_t>{jpeg.value.id});
        if (slide == 1) shownBySlide1 = b.shown;
        if (slide == 2) {
          EXPECT_EQ(b.shown, shownBySlide1);  // reused, not defined again
        }
      }
    }

    // The final frame: a stop, or with the loop argument a jump back to the first slide.
    const Frame& final = view.frames.back();
    if (t.loop == 0) {
      EXPECT_TRUE(HasAction(final.actions, swftest::kActionStop));
      EXPECT_FALSE(JumpsToLabelAndPlays(final.actions, "1.0"));
    } else {
      EXPECT_TRUE(JumpsToLabelAndPlays(final.actions, "1.0"));
      EXPECT_FALSE(HasAction(final.actions, swftest::kActionStop));
    }
    // The last slide goes on to "END" when it ends.
    bool jumpsToEnd = false;
    for (int f = view.FrameOf("2.LAST"); f >= 0 && f < view.FrameOf("L1"); ++f) {
      jumpsToEnd = jumpsToEnd || JumpsToLabelAndPlays(view.frames[f].actions, "END");
    }
    EXPECT_TRUE(jumpsToEnd);
  }
}

TEST_F(SingleMovie, DifferentBackgroundsGiveOneBitmapEach) {
  Root root;
  InstallFixture(root, "single");
  ASSERT_TRUE(WriteJpeg(root.work() + "slide00000002.jpg", 40, 30, 200, 10, 60));
  const std::string output = root / "deck.swf";
  ASSERT_EQ(Convert(root, output, 0, 0), 0) << root.log();
  const MovieView view = ReadMovie(output);
  ASSERT_TRUE(view.error.empty()) << view.error;
  EXPECT_EQ(view.checkError, "");
  const auto jpegs = view.TagsOf(swftest::kTagDefineBitsJpeg2);
  ASSERT_EQ(jpegs.size(), 2u);
  for (const swftest::Tag* tag : jpegs) {
    const auto jpeg = swftest::DecodeDefineBitsJpeg2(*tag);
    ASSERT_TRUE(jpeg.ok()) << jpeg.error;
    EXPECT_EQ(ReadJpegSize(jpeg.value.image), (JpegSize{320, 240}));
  }
  // Each slide's button shows its own picture.
  std::vector<uint16_t> shown;
  for (const ButtonInfo& b : Buttons(view)) shown.push_back(b.shown);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0], shown[1]);
  EXPECT_NE(ShapeBitmaps(view, shown[0]), ShapeBitmaps(view, shown[1]));
}

TEST_F(SingleMovie, HeaderOnlyFileGivesTheEndAndFinalFrames) {
  const struct {
    int32_t loop;
  } cases[] = {{0}, {1}};
  for (const auto& t : cases) {
    SCOPED_TRACE("loop " + std::to_string(t.loop));
    Root root;
    InstallFixture(root, "single", [](std::vector<std::string>& lines) {
      DropSlide(lines, 2);
      DropSlide(lines, 1);
      SetKey(lines, "SLIDECOUNT", "0");
      SetKey(lines, "FPS", "29.97");
    });
    const std::string output = root / "deck.swf";
    ASSERT_EQ(Convert(root, output, 0, t.loop), 0) << root.log();
    const MovieView view = ReadMovie(output);
    ASSERT_TRUE(view.error.empty()) << view.error;
    EXPECT_EQ(view.checkError, "");
    const swftest::Header& h = view.movie.header;
    EXPECT_EQ(h.fileLength, std::filesystem::file_size(output));
    ASSERT_EQ(view.frames.size(), 2u);
    EXPECT_EQ(h.frameCount, 2);
    EXPECT_EQ(view.labels, std::vector<std::string>{"END"});
    EXPECT_EQ(view.FrameOf("END"), 0);
    // 29.97 x 256 = 7672.32: the 8.8 rate 0x1DF8, low byte first.
    ASSERT_GE(h.size, 4u);
    EXPECT_EQ(view.movie.data[h.size - 4], 0xF8);
    EXPECT_EQ(view.movie.data[h.size - 3], 0x1D);
    if (t.loop == 0) {
      EXPECT_TRUE(HasAction(view.frames[1].actions, swftest::kActionStop));
    } else {
      EXPECT_TRUE(JumpsToLabelAndPlays(view.frames[1].actions, "1.0"));
    }
    EXPECT_TRUE(view.TagsOf(swftest::kTagDefineBitsJpeg2).empty());
    ExpectSwfParserReads(output);
  }
}

}  // namespace
}  // namespace conversion_test
