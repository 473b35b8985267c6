/*
 * Checks the masks built from lists: one polygon, several polygons in one flat point array, and
 * rectangles. The table runs through RunMaskCases for exact paths and sizes; the other tests
 * compare complete outputs when the given polygon count is wrong, and feed a list of thousands of
 * rectangles.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/transitions/clipmask.h"
#include "tests/transitions/masktable.h"

namespace {

using swf::MovieFilePair;
using namespace transitions;

// The first corner is not repeated at the end; the writer adds the closing edge, here L-50,-80.
const ClipPoint kTriangle[] = {{0, 0}, {100, 0}, {50, 80}};
const ClipPoint kTwoTriangles[] = {{0, 0},   {10, 0},  {0, 10},  kPolygonEnd,
                                   {20, 20}, {30, 20}, {20, 30}, kPolygonEnd};
// The same without the last separator: the last polygon is closed all the same.
const ClipPoint kUnclosed[] = {{0, 0}, {10, 0}, {0, 10}, kPolygonEnd, {20, 20}, {30, 20}, {20, 30}};
// Items are two corners, not a corner and a size, so the second one is empty. It still writes its
// full set of edges, with zero deltas.
const ClipRectItem kRects[] = {{0, 0, 10, 10}, {5, 5, 5, 5}};

TEST(PolygonMasks, TableOfCases) {
  // In the size for several polygons, N is the corners plus one closing edge per polygon: 6 + 2 =
  // 8 gives (328 + 10 + 13) / 8 = 43 bytes, with or without the last separator. A rectangle takes
  // 146 bits, so two need (292 + 13) / 8 = 38 bytes, and an empty list 13 / 8 = 1.
  const transtest::MaskCase cases[] = {
      {"a triangle: R = (41 n + 59) / 8",
       [](MovieFilePair& p) { return WriteClipPolygon(p, kTriangle, 720, 540, 30); }, 30, 22, 0,
       14400, 0, 10800, "M0,0 f1=1 L100,0 L-50,80 L-50,-80", "pnt,0,0,100,0,50,80"},
      {"no point: the move alone, nothing read",
       [](MovieFilePair& p) { return WriteClipPolygon(p, {}, 720, 540, 31); }, 31, 7, 0, 14400, 0,
       10800, "M0,0 f1=1", "pnt,"},
      {"two triangles: R = (41 N + 5 P + 13) / 8",
       [](MovieFilePair& p) { return WriteClipPolygons(p, kTwoTriangles, 2, 720, 540, 32); }, 32,
       43, 0, 14400, 0, 10800, "M0,0 f1=1 L10,0 L-10,10 L0,-10 M20,20 f1=1 L10,0 L-10,10 L0,-10",
       "pnt,0,0,10,0,0,10,0,0;pnt,20,20,30,20,20,30,20,20"},
      {"a last polygon without its separator is closed",
       [](MovieFilePair& p) { return WriteClipPolygons(p, kUnclosed, 2, 720, 540, 33); }, 33, 43, 0,
       14400, 0, 10800, "M0,0 f1=1 L10,0 L-10,10 L0,-10 M20,20 f1=1 L10,0 L-10,10 L0,-10",
       "pnt,0,0,10,0,0,10,0,0;pnt,20,20,30,20,20,30,20,20"},
      {"an empty rectangle list: the end record only",
       [](MovieFilePair& p) { return WriteClipRectList(p, {}, 720, 540, 34); }, 34, 1, 0, 14400, 0,
       10800, "", ""},
      {"rectangles, a zero-size one with zero deltas",
       [](MovieFilePair& p) { return WriteClipRectList(p, kRects, 100, 50, 35); }, 35, 38, 0, 2000,
       0, 1000, "M0,0 f0=1 V10 H10 V-10 H-10 M5,5 f0=1 V0 H0 V0 H0", "squ,0,0,10,10;squ,5,5,5,5;"},
  };
  transtest::RunMaskCases(cases);
}

// The polygon count comes from the separators; a count that disagrees is logged, the bytes
// are the same.
TEST(PolygonMasks, DisagreeingPolygonCountIsLogged) {
  transtest::LogCapture log;
  const auto right = transtest::Capture(
      [](MovieFilePair& p) { return WriteClipPolygons(p, kTwoTriangles, 2, 720, 540, 1); });
  // Checked between the two writes because the capture keeps counting; the one line found later
  // must then come from the wrong count.
  EXPECT_EQ(log.ErrorLines(), 0);
  const auto wrong = transtest::Capture(
      [](MovieFilePair& p) { return WriteClipPolygons(p, kTwoTriangles, 65535, 720, 540, 1); });
  EXPECT_EQ(log.ErrorLines(), 1);
  EXPECT_EQ(wrong.movie, right.movie);
  EXPECT_EQ(wrong.displayList, right.displayList);
}

// Thousands of items make one line of any length.
TEST(PolygonMasks, LongRectangleListsStayOneLine) {
  std::vector<ClipRectItem> cells;
  // A grid of 66 columns by 50 rows. The second corners stay 0, since just the record count, byte
  // size and line length are looked at.
  for (int32_t i = 0; i < 3300; ++i) cells.push_back({i % 66 * 11, i / 66 * 11, 0, 0});
  const auto w = transtest::WriteOneMask(
      [&](MovieFilePair& p) { return WriteClipRectList(p, cells, 720, 540, 2); });
  EXPECT_EQ(w.mask.recordBytes, (146u * 3300 + 13) / 8);
  EXPECT_EQ(w.mask.shape.records.size(), 5u * 3300);
  // The shortest possible item, "squ,0,0,0,0;", has 12 characters, so a shorter line would mean
  // that items were cut off.
  EXPECT_GT(w.line.size(), 3300u * 12);
}

}  // namespace
