// The character id counter: ids handed out in order, never one past 65534, never a wrap.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/swf/characterids.h"

namespace {

TEST(CharacterIds, TakenInOrderAndNeverPastTheLastId) {
  struct Case {
    uint16_t next;
    uint32_t count;
    std::optional<uint16_t> first;
    uint16_t nextAfter;
  };
  const std::vector<Case> cases = {
      {1, 1, 1, 2},              // the first id
      {300, 12, 300, 312},       // a transition's block
      {65534, 1, 65534, 65535},  // the last id: the counter stops at 65535
      {65535, 1, {}, 65535},     // 65535 would leave the counter at 0
      {65530, 6, {}, 65530},     // a block that would pass it: refused whole
      {65530, 5, 65530, 65535},  // one that just fits
      {0, 1, {}, 0},             // a counter that came round already
      {100, 0x10000, {}, 100},   // more ids than there are
      {100, 0, 100, 100},        // none asked: none taken
  };
  for (const Case& c : cases) {
    uint16_t next = c.next;
    EXPECT_EQ(swf::TakeCharacterIds(next, c.count), c.first) << c.next << " + " << c.count;
    EXPECT_EQ(next, c.nextAfter) << c.next << " + " << c.count;
  }
}

}  // namespace
