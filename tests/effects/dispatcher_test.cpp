// The effect dispatcher: its name table, depth bases, passes, visibility, record updates and
// after-effects, through the table and through the harness program.
#include "engine/effects/dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/assembly/fragments.h"
#include "engine/effects/sound.h"
#include "engine/effects/table.h"
#include "engine/effects/visibility.h"
#include "engine/media/soundtags.h"
#include "tests/effects/effects_util.h"
#include "tests/support/files.h"

namespace {

using effecttest::HarnessRun;
using effecttest::RunHarness;
using Tags = std::vector<std::string>;

TEST(EffectNameTable, EightyThreeNamesSeventyWholeEightyOneText) {
  const auto table = effects::EffectNameTable();
  ASSERT_EQ(table.size(), 83u);
  int whole = 0, text = 0;
  for (const auto& row : table) {
    whole += (row.passes & effects::kWholePass) != 0;
    text += (row.passes & effects::kTextPass) != 0;
  }
  EXPECT_EQ(whole, 70);
  EXPECT_EQ(text, 81);
  // Exact, case-sensitive, by pass.
  EXPECT_NE(effects::FindEffectRow("Appear", effects::kWholePass), nullptr);
  EXPECT_EQ(effects::FindEffectRow("appear", effects::kWholePass), nullptr);
  EXPECT_EQ(effects::FindEffectRow("BoldReveal", effects::kWholePass), nullptr);
  EXPECT_NE(effects::FindEffectRow("BoldReveal", effects::kTextPass), nullptr);
  EXPECT_EQ(effects::FindEffectRow("ChangeFillColor", effects::kTextPass), nullptr);
  EXPECT_EQ(effects::FindEffectRow("MediaPlay", effects::kTextPass), nullptr);
  const auto* appear = effects::FindEffectRow("Appear", effects::kTextPass);
  EXPECT_EQ(appear->form, effects::EffectForm::Appear);
  EXPECT_EQ(appear->visibility, effects::EffectVisibility::EntranceExit);
  EXPECT_NE(appear->generator, nullptr);
  const auto* credits = effects::FindEffectRow("Credits", effects::kWholePass);
  EXPECT_EQ(credits->visibility, effects::EffectVisibility::Transient);
  EXPECT_EQ(effects::FindEffectRow("Spin", effects::kWholePass)->update,
            effects::EffectRecordUpdate::Rotation);
}

TEST(EffectDepthBase, SumsPieceCountsOfEarlierRecords) {
  std::vector<driver::SlideObject> records(4);
  records[0].pieceCount = 1;
  records[1].pieceCount = 0;
  records[2].pieceCount = 5;
  EXPECT_EQ(effects::EffectDepthBase(records, 3), 11);
  EXPECT_EQ(effects::EffectDepthBase(records, 0), 1);
  EXPECT_EQ(effects::EffectDepthBase(records, 99), 11);  // past the table counts nothing
}

TEST(EffectVisibility, FirstEffectDecidesStartEveryEffectDecidesEnd) {
  struct Case {
    const char* what;
    std::vector<std::pair<char, int>> effects;  // E entrance/exit, M emphasis, T transient
    uint32_t start, end;
  };
  const std::vector<Case> cases = {
      {"entrance then exit", {{'E', 8}, {'E', 5}}, 0, 0},
      {"emphasis then entrance", {{'M', 0}, {'E', 8}}, 1, 1},
      {"transient entrance", {{'T', 8}}, 0, 0},
      {"transient exit", {{'T', 1}}, 1, 0},
  };
  for (const Case& c : cases) {
    std::vector<driver::SlideObject> table(3);
    for (auto [kind, build] : c.effects) {
      if (kind == 'E') effects::ApplyEntranceExitState(table, 1, build);
      if (kind == 'M') effects::ApplyEmphasisState(table, 1);
      if (kind == 'T') effects::ApplyTransientState(table, 1, build);
    }
    EXPECT_EQ(table[1].visibleAtStart, c.start) << c.what;
    EXPECT_EQ(table[1].visibleAtEnd, c.end) << c.what;
    EXPECT_EQ(table[1].noEffectYet, 0u) << c.what;
    EXPECT_EQ(table[0].noEffectYet, 1u) << c.what;  // the neighbours are left alone
    EXPECT_EQ(table[2].noEffectYet, 1u) << c.what;
  }
}

TEST(EffectHarness, AppearOnOneCharacterMovesFromHiddenToPlace) {
  HarnessRun run;
  effecttest::RunHarnessProgram(run, effecttest::Fixture("appear_one_character.txt"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Depth base 1: the object is at depth 2.
  EXPECT_EQ(run.Tags("AN000000.000"), (Tags{"Move 2 -80,-40"}));
  EXPECT_EQ(run.Tags("AN000000.001"), (Tags{"Move 2 100,50"}));
  EXPECT_FALSE(run.Has("AN000000.002"));
  EXPECT_EQ(run.Bytes("ANIM0000.END"), "");
  // The display-list twins hold the writers' lines.
  EXPECT_EQ(run.Bytes("AN000000.000.xml"), "<po>2,,-80,-40,1.00,1.00,0,255</po>\r\n");
  EXPECT_EQ(run.Bytes("AN000000.001.xml"), "<po>2,,100,50,1.00,1.00,0,255</po>\r\n");
  // Entrance: hidden at start, visible at the end; the next-step fragments are cleared.
  EXPECT_NE(run.output.find("record 0 100 50 0 255 1.0000 1.0000 0 1 -1 0"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.Bytes("ANIM0000.SP1"), "");
  EXPECT_EQ(run.Bytes("ANIM0001.SP1"), "");
}

// A request for an effect sound of animation 4 (its text part 5), s = 1.0 x 25% x 12 = 3 frames.
effects::EffectRequest SoundRequest(const std::string& work,
                                    std::vector<driver::SlideObject>& objects, uint8_t unit) {
  effects::EffectRequest r;
  r.workFolder = work;
  r.objectTable = objects;
  r.objectIndex = 2;
  r.animationNumber = 4;
  r.duration = 1.0;
  r.unitDelay = 25.0;
  r.textUnit = unit;
  r.soundCharacterId = 7;
  r.startSound = &media::WriteStartSound;
  return r;
}

// An effect's sound: StartSound tags in the frames where each unit starts, or for a video the
// sound file copied once into the sound folder with its repeat and interval.
TEST(EffectSound, StartsPerUnitOrOneSoundtrackEntry) {
  struct Case {
    const char* what;
    uint16_t shapePieces, textPieces;
    uint8_t unit;
    std::vector<int> frames;  // of the fragments with the StartSound
    uint16_t animation;       // whose fragments hold them
    uint8_t textByParagraph = 0;
  };
  const std::vector<Case> cases = {
      {"shape, no unit", 1, 0, 0, {1}, 4},
      {"text by character", 0, 7, 1, {1, 4, 7, 10, 13, 16}, 5},
      {"text by word", 0, 7, 2, {1, 4, 7}, 5},
      {"text by paragraph", 0, 7, 3, {1}, 5},
      {"several pieces by character", 3, 0, 1, {}, 4},
      // A text pass that brings no frame into the movie: the shape's frames start the sound.
      {"whole object, its text animated paragraph by paragraph", 1, 7, 0, {1}, 4, 1},
      {"whole object, an empty text", 1, 1, 0, {1}, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    testsupport::TempFolder work("snd");
    std::vector<driver::SlideObject> objects(4);
    objects[2].pieceCount = k.shapePieces;
    objects[3].pieceCount = k.textPieces;
    objects[3].byParagraph = k.textByParagraph;
    effects::WriteEffectSound(SoundRequest(work.folder(), objects, k.unit), 6, 10, 12);
    std::vector<int> frames;
    for (int f = 0; f < 20; ++f) {
      const std::string name =
          assembly::AnimFrameFragmentName(k.animation, static_cast<uint16_t>(f));
      if (std::filesystem::exists(work / name)) {
        EXPECT_EQ(testsupport::ReadBytes(work / name),
                  (std::vector<uint8_t>{0xC3, 0x03, 0x07, 0x00, 0x00}))
            << f;
        frames.push_back(f);
      }
    }
    EXPECT_EQ(frames, k.frames);
  }
}

TEST(EffectSound, VideoCopiesTheSoundOnceWithRepeatAndInterval) {
  testsupport::TempFolder work("snd"), folder("trk");
  testsupport::WriteAll(work / "chime.wav", "RIFF-bytes");
  std::vector<driver::SlideObject> objects(4);
  objects[3].pieceCount = 7;
  std::vector<uint16_t> numbers(10), repeats(5), intervals(5);
  std::vector<int32_t> lengths(5);
  uint16_t counter = 3;
  effects::EffectRequest r = SoundRequest(work.folder(), objects, 1);
  r.soundFolder = folder.folder();
  r.frameRate = 12.0;
  r.aviOutput = 1;
  r.soundSource = work / "chime.wav";
  r.soundLength = 150;
  r.soundNumbers = numbers;
  r.soundRepeats = repeats;
  r.soundIntervals = intervals;
  r.soundLengths = lengths;
  r.wavCounter = &counter;
  effects::WriteEffectSound(r, 6, 0, 0);
  EXPECT_TRUE(testsupport::ReadBytes(work / assembly::AnimFrameFragmentName(5, 1)).empty());
  EXPECT_EQ(testsupport::ReadAll(folder / "00000003.wav"), "RIFF-bytes");
  EXPECT_EQ(numbers[5], 3);
  EXPECT_EQ(repeats[2], 6);
  EXPECT_EQ(intervals[2], 25);  // a quarter of a second
  EXPECT_EQ(lengths[2], 150);
  EXPECT_EQ(counter, 4);
  // Without a sound folder nothing is copied or recorded.
  r.soundFolder.clear();
  effects::WriteEffectSound(r, 6, 0, 0);
  EXPECT_EQ(counter, 4);
  EXPECT_EQ(repeats[3], 0);
}

}  // namespace

namespace {

// "MediaPlay" starts an object's own sound clip (at the object's depth) and a media-table clip
// (at 9800 + its index) again: 1.5 s gives 18 frame fragments, the clip placed in the second;
// with a video the soundtrack tables take the records' sound files.
TEST(EffectMediaPlay, RestartsOwnAndSharedClips) {
  testsupport::TempFolder work("mp");
  std::vector<driver::SlideObject> objects(4), media(3);
  objects[0].pieceCount = 1;  // the background: the object's depth base is 3
  objects[2].pieceCount = 1;
  objects[2].characterId = 40;
  objects[2].soundNumber = 3;
  objects[2].wavNumber = 2;
  objects[2].mediaSlot = 3;
  media[2].characterId = 50;
  media[2].movieNumber = 5;
  media[2].wavNumber = 4;
  std::vector<uint16_t> numbers(10), movies(10), repeats(5), intervals(5, 9);
  effects::EffectRequest r;
  r.workFolder = work.folder();
  r.objectTable = objects;
  r.mediaTable = media;
  r.objectIndex = 2;
  r.effectName = "MediaPlay";
  r.duration = 1.5;
  r.animationNumber = 4;
  r.aviOutput = 1;
  r.soundNumbers = numbers;
  r.movieNumbers = movies;
  r.soundRepeats = repeats;
  r.soundIntervals = intervals;
  driver::Settings().ScriptMode = 1;
  effects::EffectDispatch(r);
  driver::Settings().ScriptMode = 0;

  int count = 0;
  Tags placed;
  for (uint16_t f = 0; f < 30; ++f) {
    const std::string name = assembly::AnimFrameFragmentName(4, f);
    if (!std::filesystem::exists(work / name)) continue;
    ++count;
    for (const std::string& t :
         transtest::Describe(testsupport::SplitTags(testsupport::ReadBytes(work / name)))) {
      if (t.rfind("Place", 0) == 0) placed.push_back(std::to_string(f) + " " + t);
    }
  }
  EXPECT_EQ(count, 18);
  // The object's own sound, then the shared movie; no hold of the object.
  ASSERT_EQ(placed.size(), 2u) << ::testing::PrintToString(placed);
  EXPECT_EQ(placed[0].rfind("1 Place 4", 0), 0u) << placed[0];
  EXPECT_EQ(placed[1].rfind("1 Place 9802", 0), 0u) << placed[1];
  // The shared movie came last: its file holds the animation's entry; both files play once.
  EXPECT_EQ(numbers[4], 4);
  EXPECT_EQ(movies[4], 5);
  EXPECT_EQ(repeats[1], 1);
  EXPECT_EQ(repeats[3], 1);
  EXPECT_EQ(intervals[1], 0);
  EXPECT_EQ(intervals[3], 0);

  // Without a clip of its own the object is held, and the shared clip still lands in frame 1.
  testsupport::TempFolder held("mp");
  objects[2].soundNumber = 0;
  r.workFolder = held.folder();
  driver::Settings().ScriptMode = 1;
  effects::EffectDispatch(r);
  driver::Settings().ScriptMode = 0;
  const Tags frame1 = transtest::Describe(testsupport::SplitTags(
      testsupport::ReadBytes(held / assembly::AnimFrameFragmentName(4, 1))));
  EXPECT_NE(std::find_if(frame1.begin(), frame1.end(),
                         [](const std::string& t) { return t.rfind("Place 9802", 0) == 0; }),
            frame1.end())
      << ::testing::PrintToString(frame1);
}

}  // namespace
