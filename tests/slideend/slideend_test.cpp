// The slide end as a whole: the text list of EXTRACONV 1, the piece counts hidden for the first
// frame and given back, the progress text, the left-out slide sound, the depth removal, and a
// SLIDEEND that has no slide.
#include "engine/slides/slideend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/objecttable.h"
#include "engine/driver/entry.h"
#include "engine/driver/progress.h"
#include "engine/slides/slidetransition.h"
#include "engine/swf/output.h"
#include "tests/entry/entry_util.h"
#include "tests/slideend/slideend_util.h"
#include "tests/support/files.h"

namespace driver {
namespace {

using entry_test::ReadAll;

using testsupport::CountOf;

// Adds nothing to the shared fixture but its own suite name. GoogleTest builds a new fixture for
// each test, so c starts out null and a test has to create the conversion, usually through Begin,
// before it touches any slide state.
class SlideEnd : public slideend_test::SlideEndTest {};

TEST_F(SlideEnd, TextListNamesEveryTextWithTheAnimationsThatShowIt) {
  Begin(0, {"EXTRACONV:1"});
  // Texts at z-orders 3 and 5 (shapes 2 and 4); the animations: the text of shape 4 by its
  // second paragraph, shape 8 (no text), the same text by paragraph 5 (past its lines) and
  // as a whole.
  c->slides.textListTexts = {{3, 1, "Title"}, {5, 2, "Alpha\nBeta"}};
  // Each pair is a shape index and a paragraph, and the shape index is the text's z-order less
  // one: {4, 2} reaches the text at z-order 5 and picks its second line, "Beta".
  c->slides.textListAnimations = {{4, 2}, {8, 1}, {4, 5}, {4, 0}};
  entry_test::Feed(*c, {"SLIDEEND"});
  EXPECT_EQ(FinishConversion(*c), 0) << root.log();
  // The second column is 0 for Title, which no animation shows, and otherwise the animation's
  // place in the list from 1. The third is the text's own second field, or 0 when the shape has no
  // text. Paragraph 5 falls back to all lines, each followed by a space, while paragraph 0 gives
  // the text without the trailing space.
  EXPECT_EQ(ReadAll(root / "out.csv"),
            "1,0,1,\"Title\"\r\n"
            "1,1,2,\"Beta\"\r\n"
            "1,2,0,\"\"\r\n"
            "1,3,2,\"Alpha Beta \"\r\n"
            "1,4,2,\"Alpha Beta\"\r\n");
}

TEST_F(SlideEnd, TextListWithoutAnimationsListsTheTextsAlone) {
  Begin(0, {"EXTRACONV:1"});
  c->slides.textListTexts = {{1, 0, "One\nTwo\n"}, {3, 4, ""}};
  entry_test::Feed(*c, {"SLIDEEND"});
  EXPECT_EQ(FinishConversion(*c), 0) << root.log();
  // Each line break turns into a space, so the final one leaves a trailing space, and an empty
  // text still gets its row.
  EXPECT_EQ(ReadAll(root / "out.csv"), "1,0,0,\"One Two \"\r\n1,0,4,\"\"\r\n");
}

TEST_F(SlideEnd, HiddenObjectsMissFromTheStartPictureAndComeBackAfterIt) {
  Begin(0);
  SlideObjectTables& t = c->slides.tables;
  t.highestShapeIndex = 3;
  for (uint16_t i = 0; i <= 3; ++i) {
    t.objects[i].pieceCount = static_cast<uint16_t>(i + 1);
    // Objects 0 and 2 start visible, 1 and 3 hidden, with piece counts 1 to 4, so a count given
    // back to the wrong object would show.
    t.objects[i].visibleAtStart = i % 2 == 0 ? 1 : 0;
  }
  // Beyond the slide's highest z-order nothing is touched.
  t.objects[4].pieceCount = 7;
  t.objects[4].visibleAtStart = 0;
  entry_test::Feed(*c, {"SLIDEEND"});
  for (uint16_t i = 0; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t.objects[i].savedPieceCount, i + 1);
    EXPECT_EQ(t.objects[i].pieceCount, i + 1);
  }
  EXPECT_EQ(t.objects[4].pieceCount, 7);
  // Still zero although the object is flagged hidden, because index 4 lies above highestShapeIndex
  // 3.
  EXPECT_EQ(t.objects[4].savedPieceCount, 0);
}

TEST_F(SlideEnd, ProgressShowsTheTransitionOnlyWithTheDialog) {
  for (const int32_t silent : {0, 1}) {
    SCOPED_TRACE(silent);
    ResetProgressForLoad();
    std::vector<std::string> texts;
    Begin(0);
    // Has to follow Begin, whose header lines include SILENTMODE:1 and would overwrite it.
    Settings().SILENTMODE = silent;
    SetTransition("Fade", 1);
    SetProgressObserver([&](const ProgressDialog& d) { texts.push_back(d.text); });
    entry_test::Feed(*c, {"SLIDEEND"});
    // The observer holds a reference to texts, which dies with this loop pass, so it is taken off
    // first.
    SetProgressObserver(nullptr);
    size_t shown = 0;
    for (const std::string& text : texts) shown += CountOf(text, "EFFECT Fade");
    EXPECT_EQ(shown, silent == 0 ? 1u : 0u);
    c.reset();
  }
  ResetProgressForLoad();
}

TEST_F(SlideEnd, SlideSoundThatNamesNoFileIsLoggedOnEachSlide) {
  Begin(0, {}, 2);
  c->slides.settings.sound = "chime.wav";
  entry_test::Feed(*c, {"SLIDEEND"});
  NextSlide();
  // Set again after the slide start, so the second slide names the missing file whatever that
  // start does to the settings.
  c->slides.settings.sound = "chime.wav";
  entry_test::Feed(*c, {"SLIDEEND"});
  EXPECT_EQ(FinishConversion(*c), 0) << root.log();
  EXPECT_EQ(CountOf(root.log(), "ERRORINFO:slide sound not found: chime.wav"), 2u) << root.log();
}

TEST_F(SlideEnd, SlideEndBeforeAnySlideIsRefused) {
  // Built by hand because Begin would also feed a SLIDENUM line.
  c = entry_test::NewConversion(Output());
  entry_test::Feed(*c,
                   {"LOGFILE:1", "LOGDIR:" + root.logs(), "SILENTMODE:1", "TEMPDIR:" + root.work(),
                    "SIZEWIDTH:800", "SIZEHEIGHT:600", "SLIDECOUNT:1", "DIVISION:1"});
  ASSERT_TRUE(c->movies.main.pair.MovieOpen());
  const int64_t start = MainOffset();
  const uint16_t loaders = c->slides.loaderCount;
  entry_test::Feed(*c, {"SLIDEEND"});
  // An unchanged offset means the refused command put no bytes into the main movie.
  EXPECT_EQ(MainOffset(), start);
  EXPECT_EQ(c->slides.loaderCount, loaders);
  EXPECT_EQ(c->movies.main.frameCounter, 0);
  EXPECT_NE(root.log().find("ERRORINFO:SLIDEEND before the first SLIDENUM"), std::string::npos)
      << root.log();
}

TEST(RemoveUsedDepths, RemovesEveryFlaggedDepthInOrderAndClearsAll) {
  const testsupport::TempFolder dir("depths");
  ASSERT_FALSE(dir.path().empty());
  const std::string path = dir / "depths.bin";
  DepthInUse depths;
  // Flagged out of order on purpose; the tags must still come out by ascending depth.
  for (const int32_t d : {10000, 2, 6}) ASSERT_EQ(SetDepthInUse(depths, d), 0);
  {
    swf::MovieFilePair pair = swf::CreateMovieFilePair(path);
    ASSERT_TRUE(pair.MovieOpen());
    EXPECT_EQ(RemoveUsedDepths(depths, pair), 0);
    swf::CloseMovieFilePair(pair);
  }
  // RemoveObject2 (28): short header 0x0702, then the depth.
  EXPECT_EQ(ReadAll(path), std::string("\x02\x07\x02\x00"
                                       "\x02\x07\x06\x00"
                                       "\x02\x07\x10\x27",
                                       12));
  for (const uint32_t flag : depths.flags) ASSERT_EQ(flag, 0u);

  // Nothing flagged: nothing written.
  {
    swf::MovieFilePair pair = swf::CreateMovieFilePair(path);
    EXPECT_EQ(RemoveUsedDepths(depths, pair), 0);
    swf::CloseMovieFilePair(pair);
  }
  // Creating the pair again on the same path starts the file afresh, so none of the earlier 12
  // bytes remain.
  EXPECT_EQ(ReadAll(path), "");
}

TEST(RemoveUsedDepths, ReportsAFailedWriteAndStillClearsTheFlags) {
  DepthInUse depths;
  SetDepthInUse(depths, 3);
  SetDepthInUse(depths, 6);
  swf::MovieFilePair closed;  // no file behind it
  // The error is returned only after both flags are cleared, so a failed removal leaves no depth
  // marked for a later call.
  EXPECT_NE(RemoveUsedDepths(depths, closed), 0);
  EXPECT_EQ(IsDepthInUse(depths, 3), 0);
  EXPECT_EQ(IsDepthInUse(depths, 6), 0);
}

TEST(StageRecord, IsTheWholeStageAtItsStart) {
  const SlideObject stage = StageRecord(800, 600);
  EXPECT_EQ(stage.pieceCount, 1);
  EXPECT_EQ(stage.x, 0);
  EXPECT_EQ(stage.y, 0);
  EXPECT_EQ(stage.width, 800);
  EXPECT_EQ(stage.height, 600);
  EXPECT_EQ(stage.scaleX, 1.0);
  EXPECT_EQ(stage.scaleY, 1.0);
  EXPECT_EQ(stage.rotation, 0);
  EXPECT_EQ(stage.alpha, 255);
}

}  // namespace
}  // namespace driver
