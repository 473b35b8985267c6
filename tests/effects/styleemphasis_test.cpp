// StyleEmphasis: the restyled copy's ids, the swaps and the id handed back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/effects/generators.h"
#include "engine/swf/glyphtables.h"
#include "tests/effects/generator_util.h"

namespace {

using effecttest::GeneratorRun;
using effecttest::WriteTable;
using Tags = std::vector<std::string>;

// The character placed last in a frame.
int PlacedCharacter(const GeneratorRun& run, uint16_t frame) {
  int id = -1;
  for (const auto& tag : run.Raw(frame)) {
    if (tag.code != swftest::kTagPlaceObject2) continue;
    const auto p = swftest::DecodePlaceObject2(tag).value;
    if (p.hasCharacter) id = p.characterId;
  }
  return id;
}

TEST(StyleEmphasisEffect, CopyIdsSwapsAndIdHandedBack) {
  struct Case {
    double duration;
    int table;     // records in the glyph table
    int back;      // the id handed back
    int counter;   // the counter after
    int lastFrame; // the frame where the text (or the copy) is placed for good
  };
  const std::vector<Case> cases = {
      {2.0, 6, 7, 508, 23},    // the copy shows from frame 1 to 22, the text returns in 23
      {0.0, 6, 501, 508, 1},   // duration 0: the copy for good
      {2.0, 3, 7, 500, -1},    // a short table: no copy, no swap
  };
  for (const Case& c : cases) {
    GeneratorRun run;
    uint16_t finalId = 0;
    run.a.finalCharacterId = &finalId;
    run.a.duration = c.duration;
    run.a.glyphCount = 6;
    std::vector<text::GlyphBox> boxes(6, text::GlyphBox{0, 0, 10, 20});
    run.a.glyphBoxTable = boxes;
    WriteTable(run, c.table);
    effects::WriteEffectStyleEmphasis(run.a);
    EXPECT_EQ(finalId, c.back) << c.duration << " " << c.table;
    EXPECT_EQ(run.counter, c.counter) << c.duration << " " << c.table;
    if (c.lastFrame < 0) {
      EXPECT_EQ(run.Tags(1), Tags{});
      continue;
    }
    if (c.duration != 0.0) {
      EXPECT_EQ(PlacedCharacter(run, 1), 501);
    }
    EXPECT_EQ(PlacedCharacter(run, static_cast<uint16_t>(c.lastFrame)), c.back);
    EXPECT_FALSE(run.Has(static_cast<uint16_t>(c.lastFrame + 1)));
    EXPECT_EQ(run.End(), Tags{});
  }
}

}  // namespace
