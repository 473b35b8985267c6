/*
 * Checks ReadEffectIterateInterval, whose sign carries the unit: a negative result is a delay in
 * seconds, a positive one a percentage. The first test needs no files, because for versions 80 and
 * 90 the answer follows from the arguments alone. The second reads a copied export fixture for
 * version 110, where page, shape and element choose the value.
 */
#include "engine/input/effectinterval.h"

#include <gtest/gtest.h>

#include <string>

#include "work_folder.h"

namespace {

using driver::ReadEffectIterateInterval;
using readers_test::WorkFolder;

TEST(EffectInterval, FixedValuesOfTheOldVersions) {
  struct Case {
    int32_t version;
    const char* effect;
    int32_t unit;
    double effective, stated, expected;
  } cases[] = {
      {90, "Appear", 2, 1, 1, -0.3},    {90, "Appear", 1, 1, 1, -0.08},
      {80, "Appear", 3, 1, 1, -0.5},    {90, "Fly", 1, 2, 1, 50},
      {80, "Fly", 2, 4, 3, 75},         {90, "Fly", 1, 0, 1, 100},
      {90, "ChangeFont", 1, 2, 2, 100},
  };
  // Fly scales 100 by stated over effective: 1 / 2 gives 50 and 3 / 4 gives 75. An effective
  // duration of 0 gives a plain 100.
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ReadEffectIterateInterval("/nowhere/", "convert.files", 1, 1, 30, 1, c.effect,
                                               c.effective, c.stated, c.version, c.unit, 1),
                     c.expected)
        << c.version << " " << c.effect;
  }
}

TEST(EffectInterval, FromTheWebExportPage) {
  WorkFolder work;
  work.CopyExportFixture();
  struct Case {
    int32_t page, shape, k;
    const char* effect;
    double effective, stated, expected;
  } cases[] = {
      {1, 30, 1, "Wipe", 1, 1, -0.05},
      {1, 30, 2, "Wipe", 1, 1, -0.1},  // the second element of shape 30
      {1, 30, 3, "Wipe", 1, 1, 10},    // 10% with equal durations
      {1, 30, 3, "Wipe", 1, 2, 20},
      {1, 30, 3, "Wipe", 0, 2, 10},
      {1, 31, 1, "Wipe", 1, 1, -0.7},
      {3, 30, 2, "Wipe", 1, 1, -0.1},  // the LF copy of the page
      {1, 30, 4, "Wipe", 1, 1, 0},     // no fourth element
      {1, 30, 4, "ChangeFont", 1, 1, -0.5},
      {1, 3, 1, "Wipe", 1, 1, 0},    // _s3_ is not inside _s30_p1
      {2, 30, 1, "Wipe", 1, 1, 10},  // no page
      {2, 30, 1, "ChangeFont", 1, 1, -0.5},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ReadEffectIterateInterval(work.folder(), "deck_files", c.page, 1, c.shape, c.k,
                                               c.effect, c.effective, c.stated, 110, 1, 1),
                     c.expected)
        << c.page << " " << c.shape << " " << c.k << " " << c.effect;
  }
  // This path leads back to the same folder, yet its ".." makes it unusable: the answer is the 10
  // of a missing page, not the -0.1 stored for element 2.
  EXPECT_DOUBLE_EQ(ReadEffectIterateInterval(work.folder(), "../work/deck_files", 1, 1, 30, 2,
                                             "Wipe", 1, 1, 110, 1, 1),
                   10);
}

}  // namespace
