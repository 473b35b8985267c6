// Every shape definition of the picture and shape writers, over sizes around the field limits,
// read back by the independent decoder: the declared length equals the bytes the styles and
// records take, the style indices are in range and each outline closes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/swf/bitmaps.h"
#include "engine/swf/nativeshapes.h"
#include "engine/swf/shaperecords.h"
#include "tests/swf/swfb_util.h"

namespace {

using Writer = std::function<int32_t(swf::MovieFilePair&, uint32_t, uint32_t, double)>;

// Builds a four-point shadow polygon whose first corner stays at (3, 4) while the others follow
// the size under test. Each side is clamped to 3000 before the cast, so the value fits int16_t
// whatever uint32_t comes in: a width of 20000 gives x = 3000, a width of 99 stays 99.
swf::RectShadow SomeShadow(uint32_t w, uint32_t h) {
  swf::RectShadow s;
  s.on = 1;
  s.color = 0x404040;
  s.transparency = 0.3;
  const int16_t x = static_cast<int16_t>(w > 3000 ? 3000 : w);
  const int16_t y = static_cast<int16_t>(h > 3000 ? 3000 : h);
  s.polygon[0] = {3, 4};
  s.polygon[1] = {0, y};
  s.polygon[2] = {x, y};
  s.polygon[3] = {x, 0};
  return s;
}

// Adapts writers with different parameter lists to one signature, so a single loop can drive them.
// Entries whose last parameter is unnamed ignore the line width and simply run again with equal
// input for each width. The table is a function-local static, so it is built once and the returned
// reference stays valid.
const std::vector<std::pair<const char*, Writer>>& Writers() {
  static const std::vector<std::pair<const char*, Writer>> kWriters = {
      {"black", [](auto& p, uint32_t w, uint32_t h, double) {
         return swf::WriteDefineShapeRectBlack(p, w, h, 1);
       }},
      {"coloured", [](auto& p, uint32_t w, uint32_t h, double) {
         return swf::WriteDefineShapeRect(p, w, h, 1, 2, 3, 1);
       }},
      {"outlined", [](auto& p, uint32_t w, uint32_t h, double lw) {
         return swf::WriteDefineShapeRectOutlined(p, w, h, 1, 2, 3, 4, 5, 6, lw, 1);
       }},
      {"clear", [](auto& p, uint32_t w, uint32_t h, double) {
         return swf::WriteDefineShape3RectClear(p, w, h, 1);
       }},
      {"bitmap", [](auto& p, uint32_t w, uint32_t h, double) {
         // This writer takes signed sides. The largest side in the test is 20000, so the casts
         // keep the value.
         return swf::WriteBitmapShape(p, static_cast<int32_t>(w), static_cast<int32_t>(h), 1);
       }},
      {"native rect fill line", [](auto& p, uint32_t w, uint32_t h, double lw) {
         return swf::WriteNativeRectFillLine(p, 0, 0, 0, 0, w, h, 1, 2, lw, 0, {}, 1);
       }},
      {"native rect fill", [](auto& p, uint32_t w, uint32_t h, double) {
         return swf::WriteNativeRectFill(p, 0, 0, 0, 0, w, h, 1, 0, {}, 1);
       }},
      {"native rect line", [](auto& p, uint32_t w, uint32_t h, double lw) {
         return swf::WriteNativeRectLine(p, 0, 0, 0, 0, w, h, 2, lw, {}, 1);
       }},
      {"shadowed rect fill line", [](auto& p, uint32_t w, uint32_t h, double lw) {
         // The offsets 3 and 4 match the first point of SomeShadow, and the last pair of sizes is
         // the side plus that offset: 99 x 99 passes 102 and 103. Change them together with the
         // polygon.
         return swf::WriteNativeRectFillLine(p, 3, 4, w, h, w + 3, h + 4, 1, 2, lw, 0,
                                             SomeShadow(w, h), 1);
       }},
      {"shadowed rect fill", [](auto& p, uint32_t w, uint32_t h, double) {
         return swf::WriteNativeRectFill(p, 3, 4, w, h, w + 3, h + 4, 1, 0, SomeShadow(w, h), 1);
       }},
      {"shadowed rect line", [](auto& p, uint32_t w, uint32_t h, double lw) {
         return swf::WriteNativeRectLine(p, 3, 4, w, h, w + 3, h + 4, 2, lw, SomeShadow(w, h), 1);
       }},
      {"oval fill line", [](auto& p, uint32_t w, uint32_t h, double lw) {
         return swf::WriteNativeOvalFillLine(p, w, h, 1, 2, lw, 0, 1);
       }},
      {"oval fill", [](auto& p, uint32_t w, uint32_t h, double) {
         return swf::WriteNativeOvalFill(p, w, h, 1, 0, 1);
       }},
      {"oval line", [](auto& p, uint32_t w, uint32_t h, double lw) {
         return swf::WriteNativeOvalLine(p, w, h, 2, lw, 1);
       }},
      {"diamond fill line", [](auto& p, uint32_t w, uint32_t h, double lw) {
         return swf::WriteNativeDiamondFillLine(p, w, h, 1, 2, lw, 0, 1);
       }},
      {"diamond fill", [](auto& p, uint32_t w, uint32_t h, double) {
         return swf::WriteNativeDiamondFill(p, w, h, 1, 0, 1);
       }},
      {"diamond line", [](auto& p, uint32_t w, uint32_t h, double lw) {
         return swf::WriteNativeDiamondLine(p, w, h, 2, lw, 1);
       }},
  };
  return kWriters;
}

TEST(SwfbDecode, EveryShapeDefinitionParses) {
  // Nine widths, two heights and four line widths make 72 runs for each writer.
  const uint32_t kSides[] = {0, 1, 99, 3275, 3276, 3277, 6553, 13104, 20000};
  const double kWidths[] = {0.0, 0.75, 2.0, 40.5};
  swfb::LogCapture log;  // oversized cases are logged
  for (const auto& [name, write] : Writers()) {
    for (uint32_t w : kSides) {
      // Each width is paired with a fixed height of 99 and then with itself, which gives long thin
      // shapes as well as squares. Width 0 therefore runs as 0 x 99 and 0 x 0, and width 99 runs
      // the same size twice.
      for (uint32_t h : {kSides[2], w}) {
        for (double lw : kWidths) {
          SCOPED_TRACE(testing::Message() << name << " " << w << " x " << h << " lw " << lw);
          // The init-capture gives the lambda its own reference to write, because C++17 does not
          // let a lambda capture a structured binding directly.
          const swfb::Captured got =
              swfb::Capture([&, &write = write](auto& p) { return write(p, w, h, lw); });
          // The ASSERT checks leave the whole test at the first failure, not just the current
          // case. They have to, since tags[0] and shape.value below are only usable once these
          // hold.
          ASSERT_EQ(got.result, 0);
          const auto tags = swfb::SplitTags(got.movie);
          ASSERT_EQ(tags.size(), 1u);
          auto shape = swftest::DecodeDefineShape(tags[0]);
          ASSERT_TRUE(shape.ok()) << shape.error;
          // Every outline that a style change opens returns to its start.
          int64_t sumX = 0, sumY = 0;
          // Stays false if the records hold no style change, so a definition without an outline
          // fails after the loop instead of passing with sums of zero.
          bool open = false;
          for (const auto& r : shape.value.shape.records) {
            if (r.kind == swftest::ShapeRecord::kStyleChange) {
              // The sums belong to the outline before this style change, so they are checked
              // before the reset. At the first style change they are still zero unless edges came
              // earlier.
              EXPECT_EQ(sumX, 0);
              EXPECT_EQ(sumY, 0);
              sumX = sumY = 0;
              open = true;
              continue;
            }
            // Edge records hold relative moves, and a curve's anchor is relative to its control
            // point, so both parts add up to the pen's move: control (5, 0) with anchor (0, 5)
            // moves it by (5, 5).
            sumX += r.kind == swftest::ShapeRecord::kCurvedEdge ? r.controlX + r.anchorX : r.dx;
            sumY += r.kind == swftest::ShapeRecord::kCurvedEdge ? r.controlY + r.anchorY : r.dy;
          }
          EXPECT_TRUE(open);
          // No style change follows the last outline, so its sums are checked here.
          EXPECT_EQ(sumX, 0);
          EXPECT_EQ(sumY, 0);
        }
      }
    }
  }
}

}  // namespace
