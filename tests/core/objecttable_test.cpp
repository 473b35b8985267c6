/*
 * Checks the tables that hold the objects of a slide and the media clips that last over several
 * slides, along with the flags for depths in use. StartConversionTables sets up the whole state,
 * StartSlideTables resets part of each record for the next slide, and AddMediaEntry moves a shape
 * with a long clip from its slide into the media table. Out-of-range input is mostly answered with
 * a return value and an ERRORINFO line, so the fixture turns the log on and the tests count those
 * lines. The counts add up over a test, and their order therefore matters.
 */
#include "engine/core/objecttable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "platform/codepage.h"
#include "tests/core/test_dir.h"

namespace {

using driver::SlideObject;
using driver::testing_support::ReadAll;
using driver::testing_support::TestDir;

// The conversion log switched on into a test folder; settings put back afterwards.
class ObjectTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both states are copied before the log is redirected; copied later, TearDown would put the
    // test folder back instead of the earlier one.
    savedLog_ = driver::CurrentLog();
    savedSettings_ = driver::Settings();
    driver::CurrentLog().enabled = 1;
    driver::CurrentLog().folder = dir_.folder();
    driver::StartConversionTables(tables_);
  }
  void TearDown() override {
    driver::CurrentLog() = savedLog_;
    driver::Settings() = savedSettings_;
  }
  std::string Log() const { return ReadAll(dir_ / "logfile.txt"); }
  int ErrorLines() const {
    // Reads the file again at each call and counts from the start of the test, so expected values
    // include the errors of earlier steps.
    return static_cast<int>(testsupport::CountOf(Log(), "ERRORINFO:"));
  }

  TestDir dir_;
  driver::SlideObjectTables tables_;

 private:
  driver::LogConfig savedLog_;
  driver::EngineSettings savedSettings_;
};

// The state shared by a new conversion and a new slide. Not all of it is zero: the three
// visibility and effect flags start at 1, the word and glyph numbers at 0xFFFF and the end colours
// at -1, so clearing a record to zero bytes would not be enough.
void ExpectSlideStart(const SlideObject& r) {
  EXPECT_EQ(r.pieceCount, 0);
  EXPECT_EQ(r.ownPictureId, 0);
  EXPECT_EQ(r.itemNumber, 0);
  EXPECT_EQ(r.soundNumber, 0);
  EXPECT_EQ(r.movieNumber, 0);
  EXPECT_EQ(r.wavNumber, 0);
  EXPECT_EQ(r.flashNumber, 0);
  EXPECT_STREQ(r.flashFileName, "");
  EXPECT_EQ(r.mediaSeconds, 0.0);
  EXPECT_EQ(r.visibleAtStart, 1u);
  EXPECT_EQ(r.visibleAtEnd, 1u);
  EXPECT_EQ(r.noEffectYet, 1u);
  EXPECT_EQ(r.firstWord, 0xFFFF);
  EXPECT_EQ(r.lastWord, 0xFFFF);
  EXPECT_EQ(r.firstGlyph, 0xFFFF);
  EXPECT_EQ(r.lastFramePicture, 0);
  EXPECT_EQ(r.finalCharacterId, 0);
  EXPECT_EQ(r.byParagraph, 0);
  EXPECT_EQ(r.paragraphsSplit, 0);
  EXPECT_EQ(r.paragraphsRejoined, 0);
  EXPECT_EQ(r.endFillColor, -1);
  EXPECT_EQ(r.endLineColor, -1);
  EXPECT_EQ(r.kind, driver::kObjectPlain);
  EXPECT_EQ(r.loopFlag, 0);
}

TEST_F(ObjectTableTest, TablesAtConversionStart) {
  // One record past the last z-order: the text part of a clamped object.
  ASSERT_EQ(tables_.objects.size(), 2001u);
  ASSERT_EQ(tables_.media.size(), 100u);
  EXPECT_EQ(tables_.mediaCount, 0);
  EXPECT_EQ(tables_.highestShapeIndex, 0);
  ExpectSlideStart(tables_.objects[0]);
  // The extra record at the end needs the same start values as the others, because the text part
  // of a clamped object lands there.
  ExpectSlideStart(tables_.objects[2000]);
}

// A record not touched on a slide keeps its geometry and colours but is not placed.
TEST_F(ObjectTableTest, SlideStartResetsThePerSlideFieldsOnly) {
  // A reference into the table, so the checks after the slide start read the very record that was
  // filled here.
  SlideObject& r = tables_.objects[1234];
  r.characterId = 77;
  r.ownPictureId = 78;
  r.pieceCount = 5;
  r.itemNumber = 3;
  r.x = -40;
  r.startY = 12;
  r.width = 300;
  r.scaleX = 2.5;
  r.rotation = 45;
  r.alpha = 128;
  r.fillColor = 0x123456;
  r.lineColor = 0x654321;
  r.soundNumber = 4;
  r.movieNumber = 2;
  r.mediaSlot = 9;
  r.wavNumber = 6;
  r.firstSlide = 2;
  r.lastSlide = 4;
  r.flashNumber = 1;
  driver::SetFlashFileName(r, "movie.swf");
  r.mediaSeconds = 3.5;
  // These flags start at 1, so 0 is the value that shows whether they are reset.
  r.visibleAtStart = r.visibleAtEnd = r.noEffectYet = 0;
  r.kind = driver::kObjectBackgroundButton;
  r.loopFlag = 1;
  // Same number as pieceCount, but this one has to survive: the slide start clears pieceCount and
  // leaves savedPieceCount at 5.
  r.savedPieceCount = 5;
  r.firstWord = 10;
  r.lastWord = 12;
  r.firstGlyph = 40;
  r.lastFramePicture = 90;
  r.finalCharacterId = 91;
  r.byParagraph = 1;
  r.paragraphsSplit = r.paragraphsRejoined = 1;
  r.endFillColor = 0xFF;
  r.endLineColor = 0xFF00;
  r.paragraphCount = 2;
  r.paragraphGlyphs[1] = 7;
  r.shapeKind = 5;
  tables_.highestShapeIndex = 1234;

  driver::StartSlideTables(tables_);
  ExpectSlideStart(r);
  EXPECT_EQ(tables_.highestShapeIndex, 0);
  // Kept from the earlier slide.
  EXPECT_EQ(r.characterId, 77);
  EXPECT_EQ(r.x, -40);
  EXPECT_EQ(r.startY, 12);
  EXPECT_EQ(r.width, 300);
  EXPECT_EQ(r.scaleX, 2.5);
  EXPECT_EQ(r.rotation, 45);
  EXPECT_EQ(r.alpha, 128);
  EXPECT_EQ(r.fillColor, 0x123456);
  EXPECT_EQ(r.lineColor, 0x654321);
  // The slot and the slide range outlast the slide, so the link to a media entry that spans
  // several slides is not lost.
  EXPECT_EQ(r.mediaSlot, 9);
  EXPECT_EQ(r.firstSlide, 2);
  EXPECT_EQ(r.lastSlide, 4);
  EXPECT_EQ(r.savedPieceCount, 5);
  EXPECT_EQ(r.paragraphCount, 2);
  EXPECT_EQ(r.paragraphGlyphs[1], 7);
  EXPECT_EQ(r.shapeKind, 5);
}

TEST_F(ObjectTableTest, InitObjectPlacement) {
  SlideObject r;
  r.characterId = 5;
  r.x = r.y = r.startX = r.startY = r.textOffsetX = r.textOffsetY = 9;
  r.scaleX = r.scaleY = 3.0;
  r.rotation = r.startRotation = 30;
  r.alpha = r.startAlpha = 10;
  r.width = 640;
  // The function returns its argument, so a caller can go on working with the record in the same
  // expression.
  SlideObject& same = driver::InitObjectPlacement(r);
  EXPECT_EQ(&same, &r);
  // One piece marks the object as placed, in contrast to the 0 that a slide start leaves.
  EXPECT_EQ(r.pieceCount, 1);
  for (int16_t v : {r.x, r.y, r.startX, r.startY, r.textOffsetX, r.textOffsetY}) EXPECT_EQ(v, 0);
  EXPECT_EQ(r.scaleX, 1.0);
  EXPECT_EQ(r.scaleY, 1.0);
  EXPECT_EQ(r.rotation, 0);
  EXPECT_EQ(r.startRotation, 0);
  EXPECT_EQ(r.alpha, 255);
  EXPECT_EQ(r.startAlpha, 255);
  // Character and size do not belong to the placement and keep their values.
  EXPECT_EQ(r.characterId, 5);
  EXPECT_EQ(r.width, 640);
}

TEST_F(ObjectTableTest, ZOrdersAreClampedWithOneLinePerConversion) {
  driver::Settings().LANGUAGE = 1;
  struct Case {
    uint32_t zOrder;
    uint16_t index;
  };
  // The z-order is cut to 16 bits before it is compared: 65536 + 5 becomes 5, which is in range
  // and gives no error.
  const Case inRange[] = {{0, 0}, {1, 1}, {1998, 1998}, {1999, 1999}, {65536 + 5, 5}};
  for (const Case& c : inRange) EXPECT_EQ(driver::ClampZOrder(tables_, c.zOrder), c.index);
  EXPECT_EQ(ErrorLines(), 0);

  // 2000 is the first value to be clamped. 4294967295 is still 65535 after the cut to 16 bits and
  // ends at 1999 too.
  const Case clamped[] = {
      {2500, 1999}, {3000, 1999}, {2000, 1999}, {65535, 1999}, {4294967295u, 1999}};
  for (const Case& c : clamped) EXPECT_EQ(driver::ClampZOrder(tables_, c.zOrder), c.index);
  // Five clamped calls leave one line, since the tables remember the warning until
  // StartConversionTables is called again.
  EXPECT_EQ(ErrorLines(), 1);
  EXPECT_NE(Log().find("ERRORINFO:SLIDE has too many images and texts. So swf conversion become "
                       "wrong.\r\n"),
            std::string::npos);

  // A new conversion warns again, in its own language.
  driver::Settings().LANGUAGE = 0;
  driver::StartConversionTables(tables_);
  EXPECT_EQ(driver::ClampZOrder(tables_, 2001), 1999);
  EXPECT_EQ(ErrorLines(), 2);
  EXPECT_NE(
      Log().find("ERRORINFO:" + platform::codepage::Ansi(
                                    "スライドに画像、テキストが多すぎて変換が正しくできません。")),
      std::string::npos);
  // The text part of the clamped object is a record of the table.
  EXPECT_EQ(tables_.objects.at(driver::ClampZOrder(tables_, 5000) + 1u).pieceCount, 0);
}

TEST_F(ObjectTableTest, MediaEntries) {
  SlideObject& shape = tables_.objects[6];
  // Has to come before the geometry is set, because it puts x, y, rotation and alpha back to their
  // defaults. It also sets pieceCount to 1, which makes the later 0 meaningful.
  driver::InitObjectPlacement(shape);
  shape.x = 10;
  shape.y = 20;
  shape.width = 320;
  shape.height = 240;
  shape.rotation = 15;
  shape.alpha = 100;
  shape.fillColor = 0x0000FF;
  shape.lineColor = 0x00FF00;
  shape.wavNumber = 3;

  // A movie that stops after 2 slides on slide 5 (of 6).
  const driver::MediaClip movie{40, 1, 2, 1};
  // The movie clip is passed first and the sound clip second. The result is the index of the
  // entry, while the shape stores index + 1, so that 0 can stand for no entry.
  EXPECT_EQ(driver::AddMediaEntry(tables_, shape, 5, movie, {}), 0);
  const SlideObject& e = tables_.media[0];
  EXPECT_EQ(e.firstSlide, 5);
  // The last slide counts the first one in: 5 + 2 - 1 = 6.
  EXPECT_EQ(e.lastSlide, 6);
  EXPECT_EQ(e.characterId, 40);
  EXPECT_EQ(e.movieNumber, 1);
  EXPECT_EQ(e.soundNumber, 0);
  EXPECT_EQ(e.pieceCount, 1);
  EXPECT_EQ(e.loopFlag, 1);
  EXPECT_EQ(e.x, 10);
  EXPECT_EQ(e.y, 20);
  EXPECT_EQ(e.width, 320);
  EXPECT_EQ(e.height, 240);
  // Rotation and alpha are not taken from the shape, which has 15 and 100; position, size, colours
  // and wavNumber are.
  EXPECT_EQ(e.rotation, 0);
  EXPECT_EQ(e.alpha, 255);
  EXPECT_EQ(e.fillColor, 0x0000FF);
  EXPECT_EQ(e.lineColor, 0x00FF00);
  EXPECT_EQ(e.wavNumber, 3);
  // The entry now stands for the shape, which must not be placed a second time as an object of its
  // slide.
  EXPECT_EQ(shape.pieceCount, 0);
  EXPECT_EQ(shape.mediaSlot, 1);
  EXPECT_EQ(driver::FindMediaEntry(tables_, shape.mediaSlot), &tables_.media[0]);

  // A sound and a movie both stopping after 3 slides: the sound's values win.
  SlideObject both;
  driver::InitObjectPlacement(both);
  EXPECT_EQ(driver::AddMediaEntry(tables_, both, 2, {50, 2, 3, 1}, {51, 7, 3, 0}), 1);
  EXPECT_EQ(tables_.media[1].characterId, 51);
  EXPECT_EQ(tables_.media[1].soundNumber, 7);
  // The movie number is kept beside the sound number; the sound decides the character, loop flag
  // and last slide, here 2 + 3 - 1 = 4.
  EXPECT_EQ(tables_.media[1].movieNumber, 2);
  EXPECT_EQ(tables_.media[1].lastSlide, 4);
  EXPECT_EQ(tables_.media[1].loopFlag, 0);
  EXPECT_EQ(both.mediaSlot, 2);

  // Clips of one slide, or no clip at all, make no entry.
  SlideObject single;
  driver::InitObjectPlacement(single);
  // The movie lasts one slide, and the second clip has a count of 9 but neither character nor
  // number, so it does not count as a clip. The shape stays as it was.
  EXPECT_EQ(driver::AddMediaEntry(tables_, single, 2, {60, 3, 1, 0}, {0, 0, 9, 0}), -1);
  EXPECT_EQ(single.pieceCount, 1);
  EXPECT_EQ(single.mediaSlot, 0);
  EXPECT_EQ(tables_.mediaCount, 2);

  // A count past the 16-bit slide numbers plays to the end instead of wrapping.
  EXPECT_EQ(driver::AddMediaEntry(tables_, single, 10, {60, 3, 4294967295u, 0}, {}), 2);
  // In 32 bits 10 + 4294967295 - 1 would wrap to 8, a last slide before the first; the result is
  // held at 0xFFFF instead.
  EXPECT_EQ(tables_.media[2].lastSlide, 0xFFFF);
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(ObjectTableTest, MediaTableFullRefusesFurtherEntries) {
  SlideObject shape;
  for (int i = 0; i < 100; ++i) {
    // Adding an entry sets pieceCount to 0, so the shape is made an ordinary object again for each
    // round.
    driver::InitObjectPlacement(shape);
    ASSERT_EQ(driver::AddMediaEntry(tables_, shape, 1, {}, {9, 1, 2, 0}), i);
  }
  EXPECT_EQ(shape.mediaSlot, 100);
  EXPECT_EQ(driver::FindMediaEntry(tables_, 100), &tables_.media[99]);
  EXPECT_EQ(ErrorLines(), 0);

  driver::InitObjectPlacement(shape);
  // The loop left slot 100 here; cleared, it shows that a refused call does not write a slot.
  shape.mediaSlot = 0;
  EXPECT_EQ(driver::AddMediaEntry(tables_, shape, 1, {}, {9, 1, 2, 0}), -1);
  EXPECT_EQ(ErrorLines(), 1);
  // The shape stays an ordinary object of its slide.
  EXPECT_EQ(shape.pieceCount, 1);
  EXPECT_EQ(shape.mediaSlot, 0);
  EXPECT_EQ(tables_.mediaCount, 100);

  // Slot 0 is the normal case of a shape without an entry and is not logged. Slots 101 and 65535
  // are errors, which brings the count from 1 to 3.
  EXPECT_EQ(driver::FindMediaEntry(tables_, 0), nullptr);
  EXPECT_EQ(ErrorLines(), 1);
  EXPECT_EQ(driver::FindMediaEntry(tables_, 101), nullptr);
  EXPECT_EQ(driver::FindMediaEntry(tables_, 65535), nullptr);
  EXPECT_EQ(ErrorLines(), 3);
}

TEST_F(ObjectTableTest, FlashFileNameIsCutToItsField) {
  SlideObject r;
  EXPECT_EQ(driver::SetFlashFileName(r, "intro.swf"), 0);
  EXPECT_STREQ(r.flashFileName, "intro.swf");
  // 259 bytes is the longest name kept whole. With 300 bytes the first 259 stay, the result is 1
  // and an error is logged.
  EXPECT_EQ(driver::SetFlashFileName(r, std::string(259, 'a')), 0);
  EXPECT_EQ(std::strlen(r.flashFileName), 259u);
  EXPECT_EQ(ErrorLines(), 0);
  EXPECT_EQ(driver::SetFlashFileName(r, std::string(300, 'b')), 1);
  EXPECT_EQ(std::string(r.flashFileName), std::string(259, 'b'));
  EXPECT_EQ(ErrorLines(), 1);
}

TEST_F(ObjectTableTest, DepthFlagsStayInsideTheirTable) {
  driver::DepthInUse depths;
  ASSERT_EQ(depths.flags.size(), 10000u);
  for (int32_t d : {1, 3, 6, 9999, 10000}) {
    EXPECT_EQ(driver::SetDepthInUse(depths, d), 0) << d;
    EXPECT_EQ(driver::IsDepthInUse(depths, d), 1) << d;
  }
  // Depths count from 1 and flags from 0: depth 1 is flags[0] and depth 10000 is flags[9999].
  EXPECT_EQ(depths.flags[0], 1u);
  EXPECT_EQ(depths.flags[9999], 1u);
  EXPECT_EQ(driver::IsDepthInUse(depths, 2), 0);
  EXPECT_EQ(driver::ClearDepthInUse(depths, 6), 0);
  EXPECT_EQ(driver::IsDepthInUse(depths, 6), 0);
  EXPECT_EQ(ErrorLines(), 0);

  for (int32_t d : {0, -1, 10001, 65535}) {
    EXPECT_EQ(driver::SetDepthInUse(depths, d), 1) << d;
    EXPECT_EQ(driver::ClearDepthInUse(depths, d), 1) << d;
    // The query answers "not in use" without logging. Four depths with two logged calls each, set
    // and clear, give the 8 lines below.
    EXPECT_EQ(driver::IsDepthInUse(depths, d), 0) << d;
  }
  EXPECT_EQ(ErrorLines(), 8);
}

}  // namespace
