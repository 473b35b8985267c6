// One row of a mask writer's table of cases: the call, and what the independent decoder must read
// back (record bytes R, header size, bounds in twips, the path where given) and the exact line.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>

#include "tests/transitions/trans_util.h"

namespace transtest {

struct MaskCase {
  const char* what;
  std::function<int32_t(swf::MovieFilePair&)> write;
  uint16_t id;
  uint32_t recordBytes;
  int32_t xMin, xMax, yMin, yMax;  // bounds, twips
  const char* path;                // nullptr: checked elsewhere
  const char* items;               // the line between "<clip id=..."> and "</clip>"
};

inline void RunMaskCases(std::span<const MaskCase> cases) {
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.what);
    const WrittenMask w = WriteOneMask(c.write);
    EXPECT_EQ(w.result, 0);
    EXPECT_EQ(w.mask.id, c.id);
    EXPECT_EQ(w.mask.recordBytes, c.recordBytes);
    EXPECT_EQ(w.mask.headerSize, 19 + c.recordBytes <= 62 ? 2 : 6);
    EXPECT_EQ(w.mask.bounds.xMin, c.xMin);
    EXPECT_EQ(w.mask.bounds.xMax, c.xMax);
    EXPECT_EQ(w.mask.bounds.yMin, c.yMin);
    EXPECT_EQ(w.mask.bounds.yMax, c.yMax);
    if (c.path != nullptr) {
      EXPECT_EQ(w.mask.path, c.path);
    }
    EXPECT_EQ(w.line, "<clip id=\"" + std::to_string(c.id) + "\">" + c.items + "</clip>");
  }
}

}  // namespace transtest
