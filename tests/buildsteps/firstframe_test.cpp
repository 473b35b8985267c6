// The first frame of a slide: object depths and names, embedded movies, item sprites and their
// listing lines, media clips, hot-spots and the animations' initial states.
#include "engine/slides/firstframe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/objecttable.h"
#include "engine/driver/entry.h"
#include "tests/buildsteps/steps_util.h"

namespace driver {
namespace {

using steps_test::CloseAndRead;
using steps_test::Frame;
using swftest::FrameLabels;
using swftest::FrameOfLabel;
using swftest::FramePlacements;
using steps_test::MarkEntryFragments;
using steps_test::OpenConversion;
using steps_test::Root;

// Tests the writer of a slide's first frame by reading back what it wrote. Apart from the plain
// arithmetic check of DepthIndex, a test opens a conversion of slide 1, fills the slide tables by
// hand, calls WriteSlideFirstFrame and decodes the resulting movie into placements, labels and
// script actions. The tables must be filled after OpenConversion and before that call, and the
// movie files are read only once CloseAndRead has closed them. State that does not reach the
// movie, such as the depth table, the frame counters and the listing, is checked directly.
class FirstFrame : public entry_test::SettingsGuard {
 protected:
  // GoogleTest builds a new fixture object for each test, so movies, fragments and logs of one
  // test do not meet those of another.
  Root root;
};

// Fills one record of the object table and returns it so that a test can set further fields. An
// index outside the table throws, because of at().
SlideObject& Object(Conversion& c, size_t index, uint16_t id, uint16_t pieces) {
  SlideObject& r = c.slides.tables.objects.at(index);
  r.characterId = id;
  r.pieceCount = pieces;
  // The highest index only grows, so records may be filled in any order. Without this the walk
  // over the objects could end before the new record.
  if (index > c.slides.tables.highestShapeIndex) {
    c.slides.tables.highestShapeIndex = static_cast<uint16_t>(index);
  }
  return r;
}

// The actions of every DoAction of the frame, in order.
std::vector<swftest::Action> Actions(const Frame& frame) {
  std::vector<swftest::Action> out;
  for (const swftest::Tag& tag : frame) {
    if (tag.code != swftest::kTagDoAction) continue;
    auto actions = swftest::DecodeDoAction(tag);
    // EXPECT rather than ASSERT, since ASSERT's bare return does not compile in a function that
    // returns a value. A tag that fails to decode marks the test as failed and the walk goes on.
    EXPECT_TRUE(actions.ok()) << actions.error;
    out.insert(out.end(), actions.value.begin(), actions.value.end());
  }
  return out;
}

// Flattens the string constants of all push actions into one list. What consumes a string is lost,
// so callers can test only that it is present.
std::vector<std::string> PushedStrings(const Frame& frame) {
  std::vector<std::string> out;
  for (const swftest::Action& a : Actions(frame)) {
    for (const swftest::PushValue& v : a.values) {
      if (v.type == swftest::PushValue::kString) out.push_back(v.text);
    }
  }
  return out;
}

TEST(DepthIndex, PiecesMoveTheNextDepth) {
  const struct {
    uint16_t index, pieces, next;
  } cases[] = {
      {1, 1, 3},         {1, 2, 3}, {1, 5, 9}, {3, 3, 7}, {65535, 1, 1},  // 16-bit wrap
      {1, 40000, 14463},                                                  // 1 + 79998 in 16 bits
  };
  for (const auto& t : cases) {
    // The index moves by twice the piece count less one, and by 2 for a single piece: 5 pieces
    // give 1 + 8 = 9, while 1 and 2 pieces both give 3.
    EXPECT_EQ(AdvanceDepthIndex(t.index, t.pieces), t.next) << t.index << " " << t.pieces;
  }
}

TEST_F(FirstFrame, ObjectsStandAtTheirDepthsAndStartPlacement) {
  auto c = OpenConversion(root, {});
  Object(*c, 0, 10, 1);                      // background: depth 2
  SlideObject& text = Object(*c, 1, 11, 5);  // 5 pieces: depth 4, next + 8
  Object(*c, 2, 12, 2);                      // depth 12
  Object(*c, 4, 13, 1);                      // record 3 empty; depth 14
  text.startX = 30;
  text.startY = 40;
  text.startAlpha = 128;
  WriteSlideFirstFrame(*c);
  EXPECT_EQ(c->movies.main.frameCounter, 1);

  for (int depth : {2, 4, 12, 14}) EXPECT_EQ(IsDepthInUse(c->slides.depths, depth), 1) << depth;
  // Only the depth at which an object stands is marked. The five-piece text at 4 pushes the next
  // object to 12, yet 5, 6, 10 and 11 stay free, and so does 16, which would come after the last
  // object.
  for (int depth : {3, 5, 6, 10, 11, 13, 16}) EXPECT_EQ(IsDepthInUse(c->slides.depths, depth), 0);

  const auto frames = CloseAndRead(*c);
  // One ShowFrame gives two elements: the frame itself and the tags after it, which must be none.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_TRUE(frames[1].empty());
  const auto placed = FramePlacements(frames[0]);
  ASSERT_EQ(placed.size(), 4u);
  const uint16_t depths[] = {2, 4, 12, 14}, ids[] = {10, 11, 12, 13};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(placed[i].depth, depths[i]);
    EXPECT_EQ(placed[i].characterId, ids[i]);
    EXPECT_FALSE(placed[i].hasName);
  }
  // Start positions are in pixels and SWF matrices in twips, 20 to the pixel: 30 becomes 600 and
  // 40 becomes 800.
  EXPECT_EQ(placed[1].matrix.translateX, 600);
  EXPECT_EQ(placed[1].matrix.translateY, 800);
  EXPECT_EQ(placed[1].cxform.alphaMult, 128);
}

TEST_F(FirstFrame, LargePieceCountsNearTheLastZOrderStayInsideTheDepthTable) {
  auto c = OpenConversion(root, {});
  // Every record of the table placed with huge piece counts; the walk is bounded by the table
  // even when the highest index claims more.
  for (size_t i = 0; i < c->slides.tables.objects.size(); ++i) {
    // The counts make the 16-bit index jump about and wrap. Record 0 moves it from 1 to 1 + 59998
    // = 59999, and record 1 adds 60000, which wraps to 54463.
    Object(*c, i, static_cast<uint16_t>(100 + i), static_cast<uint16_t>(30000 + i));
  }
  c->slides.tables.highestShapeIndex = 0xFFFF;
  WriteSlideFirstFrame(*c);

  // Only depths of the table were recorded; each record was still placed once.
  size_t inUse = 0;
  // The flags are 0 or 1, so their sum is the number of marked depths. It has to stay below the
  // number of records, because many of the depths lie beyond the table.
  for (uint32_t flag : c->slides.depths.flags) inUse += flag;
  EXPECT_GT(inUse, 0u);
  EXPECT_LT(inUse, c->slides.tables.objects.size());
  const auto frames = CloseAndRead(*c);
  EXPECT_EQ(FramePlacements(frames.at(0)).size(), c->slides.tables.objects.size());
  EXPECT_NE(root.log().find("ERRORINFO:"), std::string::npos);
}

TEST_F(FirstFrame, InstanceNamesByScriptModeAndKind) {
  const struct {
    bool as3;
    uint8_t kind;
    uint16_t movie, sound;
    bool placed;
    std::string name;    // "" unnamed
    bool handCursorOff;  // AVM1 useHandCursor = false
  } cases[] = {
      {true, kObjectScriptedSprite, 3, 4, true, "s4", false},
      {true, kObjectScriptedSprite, 3, 0, true, "m3", false},
      {true, kObjectScriptedSprite, 0, 0, true, "S00007", false},
      {true, kObjectBackgroundButton, 3, 0, true, "S00007", false},
      {true, kObjectPlain, 0, 0, true, "", false},
      {true, 5, 0, 0, false, "", false},
      {false, kObjectBackgroundButton, 0, 0, true, "S00007", true},
      {false, kObjectScriptedSprite, 3, 4, true, "", false},
  };
  for (const auto& t : cases) {
    // A Root for each case, so that the movie read back is the one this case wrote.
    Root r;
    std::vector<std::string> header;
    if (t.as3) header = {"FLASHVERSION:1", "ASVERSION:1"};
    auto c = OpenConversion(r, header);
    // The AVM1 cases run after the ActionScript 3 ones, so this also shows that a header without
    // the two version lines does not inherit mode 3.
    ASSERT_EQ(Settings().ScriptMode, t.as3 ? 3 : 1);
    SlideObject& o = Object(*c, 0, 7, 1);
    o.kind = t.kind;
    o.movieNumber = t.movie;
    o.soundNumber = t.sound;
    // A second object in every case, whose depth shows how far the first one moved the index.
    Object(*c, 2, 8, 1);
    WriteSlideFirstFrame(*c);
    const auto frames = CloseAndRead(*c);
    const auto placed = FramePlacements(frames.at(0));
    ASSERT_EQ(placed.size(), t.placed ? 2u : 1u) << int(t.kind);
    // The next object moves on whether or not this one was placed.
    EXPECT_EQ(placed.back().depth, 4);
    if (!t.placed) continue;
    EXPECT_EQ(placed[0].depth, 2);
    EXPECT_EQ(placed[0].hasName, !t.name.empty());
    // For a scripted sprite the sound number wins over the movie number, and with neither the name
    // is S and the character number in five digits. A background button takes that last form even
    // with a movie number.
    EXPECT_EQ(placed[0].name, t.name);
    const auto strings = PushedStrings(frames[0]);
    const bool handCursor =
        std::find(strings.begin(), strings.end(), "useHandCursor") != strings.end();
    EXPECT_EQ(handCursor, t.handCursorOff);
  }
}

TEST_F(FirstFrame, EmbeddedMovieIsNamedAndLoadedIntoItsObject) {
  auto c = OpenConversion(root, {});
  SlideObject& o = Object(*c, 2, 9, 1);
  o.flashNumber = 3;
  ASSERT_EQ(SetFlashFileName(o, "clip.swf"), 0);
  WriteSlideFirstFrame(*c);
  const auto frames = CloseAndRead(*c);
  const auto placed = FramePlacements(frames.at(0));
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].name, "f003");
  // Records 0 and 1 are empty and use up no depth, so the object in record 2 gets the first one.
  EXPECT_EQ(placed[0].depth, 2);
  const auto strings = PushedStrings(frames[0]);
  EXPECT_NE(std::find(strings.begin(), strings.end(), "clip.swf"), strings.end());
  // The movie is loaded into the clip m inside the named object, not over the object itself, so
  // the target path starts with the instance name.
  EXPECT_NE(std::find(strings.begin(), strings.end(), "f003/m"), strings.end());
}

TEST_F(FirstFrame, ItemInfoWrapsObjectsInNamedSpritesAndListsThem) {
  auto c = OpenConversion(root, {"ITEMINFO:1", "EXTRACONV:2"});
  Object(*c, 0, 10, 1);                 // no item number
  Object(*c, 2, 11, 1).itemNumber = 5;  // a shape
  Object(*c, 3, 12, 3).itemNumber = 6;  // its text
  // The entry under 9 is a decoy: the text's listing line has to carry "hello".
  c->slides.textListTexts = {{3, 1, "hello"}, {9, 1, "other"}};
  // Taken before the call, which uses up one character number for each wrapping sprite.
  const uint16_t firstSprite = c->movies.main.nextCharacterId;
  WriteSlideFirstFrame(*c);
  EXPECT_EQ(c->movies.main.nextCharacterId, firstSprite + 3);
  // The record now holds the sprite's number in place of the shape's 11, so later users of the
  // table refer to the named sprite.
  EXPECT_EQ(c->slides.tables.objects[2].characterId, firstSprite + 1);
  EXPECT_EQ(c->slides.tables.objects[3].characterId, firstSprite + 2);

  const auto frames = CloseAndRead(*c);
  const auto placed = FramePlacements(frames.at(0));
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[0].name, "Z00000");
  EXPECT_EQ(placed[1].name, "S00005");
  EXPECT_EQ(placed[2].name, "T00006");
  EXPECT_EQ(placed[2].characterId, firstSprite + 2);
  EXPECT_EQ(placed[2].depth, 6);
  int sprites = 0;
  for (const swftest::Tag& tag : frames[0]) sprites += tag.code == swftest::kTagDefineSprite;
  EXPECT_EQ(sprites, 3);

  // Closed first, so that buffered lines are in the file when it is read.
  c->header.listing.Close();
  const std::string listing = steps_test::ReadAll(root / "out.lst");
  EXPECT_NE(listing.find("SHAPE S00005\r\nTEXT T00006 \"hello\"\r\n"), std::string::npos)
      << listing;
}

TEST_F(FirstFrame, MediaClipsStartingOnTheSlideAndHotspots) {
  auto c = OpenConversion(root, {});
  SlideObjectTables& t = c->slides.tables;
  t.mediaCount = 250;  // more than the table holds: only its records are read
  t.media[0].firstSlide = 1;
  t.media[0].characterId = 40;
  t.media[0].x = 10;
  t.media[0].alpha = 128;
  // This clip starts on slide 2 and must not appear on slide 1.
  t.media[1].firstSlide = 2;
  t.media[1].characterId = 41;
  t.media[99].firstSlide = 1;
  t.media[99].characterId = 42;
  c->slides.hotspots.resize(2);
  c->slides.hotspots[0].buttonId = 50;
  c->slides.hotspots[1].buttonId = 51;
  c->slides.hotspots[1].x = 5;
  c->slides.hotspots[1].namedSprite = 1;  // only ActionScript 3 names it
  WriteSlideFirstFrame(*c);
  const auto placed = FramePlacements(CloseAndRead(*c).at(0));
  ASSERT_EQ(placed.size(), 4u);
  EXPECT_EQ(placed[0].depth, 9800);
  EXPECT_EQ(placed[0].characterId, 40);
  EXPECT_EQ(placed[0].matrix.translateX, 200);
  EXPECT_EQ(placed[0].cxform.alphaMult, 128);
  // A clip's depth is 9800 plus its record index, so record 99 stands right below the first
  // hot-spot at 9900.
  EXPECT_EQ(placed[1].depth, 9899);
  EXPECT_EQ(placed[2].depth, 9900);
  EXPECT_EQ(placed[2].characterId, 50);
  EXPECT_EQ(placed[3].depth, 9901);
  EXPECT_EQ(placed[3].matrix.translateX, 100);
  EXPECT_FALSE(placed[3].hasName);
}

TEST_F(FirstFrame, DividedOutputLabelsTheSlideMovieReady) {
  auto c = OpenConversion(root, {}, 1);
  Object(*c, 0, 10, 1);
  c->slides.tables.mediaCount = 1;
  c->slides.tables.media[0].firstSlide = 1;
  c->slides.tables.media[0].movieNumber = 2;
  WriteSlideFirstFrame(*c);
  EXPECT_EQ(c->movies.Current().pair.movie.file.IsOpen(), true);
  EXPECT_EQ(&c->movies.Current(), &c->movies.slide);
  EXPECT_EQ(c->movies.slide.frameCounter, 1);
  // The frame is counted for the slide movie alone. As the main movie has no ShowFrame yet,
  // element 0 of its frames below is the run of tags still waiting for one.
  EXPECT_EQ(c->movies.main.frameCounter, 0);
  const auto slideFrames = CloseAndRead(*c, true);
  EXPECT_EQ(FrameLabels(slideFrames.at(0)), std::vector<std::string>{"READY"});
  EXPECT_EQ(FramePlacements(slideFrames[0]).size(), 1u);
  // The movie clip stands in the main movie at 9800 + its index, named, with its clip actions.
  const auto mainPlaced = FramePlacements(CloseAndRead(*c).at(0));
  ASSERT_EQ(mainPlaced.size(), 1u);
  EXPECT_EQ(mainPlaced[0].depth, 9800);
  EXPECT_EQ(mainPlaced[0].name, "m2");
  EXPECT_EQ(mainPlaced[0].allEvents, 3u);
}

TEST_F(FirstFrame, InitialStatesOfAnimations) {
  auto c = OpenConversion(root, {});
  Object(*c, 0, 10, 1);
  SlideRun& run = c->slides;
  // The first number is how many entries a step takes: entries 0 to 2 belong to the first step and
  // 3 to 5 to the second.
  run.steps = {{3, 0, 5}, {3, 1, 5}};
  run.entries = {
      {5, 0, 100, 0, 0},  // 0: first animation of the object: shown
      {5, 0, 100, 0, 0},  // 1: same object, same step, starts together: shown
      {5, 2, 300, 0, 0},  // 2: an object of its own, starting later: shown
      {5, 0, 100, 0, 0},  // 3: the object again in a later step: not shown
      {0, 0, 400, 0, 0},  // 4: no frames: not shown
      {5, 0, 300, 0, 0},  // 5: the object of entry 2 in a later step: not shown
  };
  // Entries that must stay hidden get fragments too, so showing one by mistake would add its
  // label, such as A3.0, instead of passing unnoticed.
  for (uint16_t e = 0; e < 6; ++e) MarkEntryFragments(root.work(), e, 1);
  WriteSlideFirstFrame(*c);
  const auto frames = CloseAndRead(*c);
  EXPECT_EQ(FrameLabels(frames.at(0)), (std::vector<std::string>{"A0.0", "A1.0", "A2.0"}));
}

TEST_F(FirstFrame, SameObjectInOneStepWithAnotherStartShowsOnlyTheFirst) {
  auto c = OpenConversion(root, {});
  c->slides.steps = {{2, 0, 6}};
  // Same object and same step as entries 0 and 1 of the test above, but the second starts at 3
  // instead of 0, so the first entry alone sets the initial state.
  c->slides.entries = {{3, 0, 205, 0, 0}, {3, 3, 205, 0, 0}};
  for (uint16_t e = 0; e < 2; ++e) MarkEntryFragments(root.work(), e, 1);
  WriteSlideFirstFrame(*c);
  EXPECT_EQ(FrameLabels(CloseAndRead(*c).at(0)), std::vector<std::string>{"A0.0"});
}

TEST_F(FirstFrame, ActionScript3InitialStateBringsItsAnimationScript) {
  auto c = OpenConversion(root, {"FLASHVERSION:1", "ASVERSION:1"});
  ASSERT_EQ(Settings().ScriptMode, 3);
  c->slides.steps = {{2, 0, 2}};
  c->slides.entries = {{2, 0, 100, 0, 0}, {2, 0, 300, 0, 0}};
  for (uint16_t e = 0; e < 2; ++e) MarkEntryFragments(root.work(), e, 1);
  c->slides.animScriptRows[0][3] = 1;  // entry 0 has a script at offset 0; entry 1 has none
  entry_test::WriteAll(root.work() + "FA0000000000.ASANIM", "fa();\r\n");
  // The script file of entry 1 exists although its table row is not set. The row decides, so fb()
  // must stay out of the frame's script.
  entry_test::WriteAll(root.work() + "FA0000100000.ASANIM", "fb();\r\n");
  WriteSlideFirstFrame(*c);
  EXPECT_NE(c->movies.main.scriptFlags[0] & assembly::kFrameScript, 0);
  const std::string script = steps_test::ReadAll(root.work() + "F00000.AS");
  EXPECT_NE(script.find("fa();\r\n"), std::string::npos) << script;
  EXPECT_EQ(script.find("fb();"), std::string::npos) << script;
  // Both objects show their first state; having no script does not hide entry 1.
  EXPECT_EQ(FrameLabels(CloseAndRead(*c).at(0)), (std::vector<std::string>{"A0.0", "A1.0"}));
}

}  // namespace
}  // namespace driver
