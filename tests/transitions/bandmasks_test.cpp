#include <gtest/gtest.h>

#include "engine/transitions/clipmask.h"
#include "tests/transitions/masktable.h"

namespace {

using swf::MovieFilePair;
using namespace transitions;

TEST(BandMasks, TableOfCases) {
  const transtest::MaskCase cases[] = {
      {"top/bottom bands; the x limits are not read",
       [](MovieFilePair& p) {
         return WriteClipSlideBandsTopBottom(p, 99, 98, 60, 480, 720, 540, 7);
       },
       7, 38, 0, 14400, 0, 10800, "M0,0 f0=1 V60 H720 V-60 H-720 M0,480 f0=1 V60 H720 V-60 H-720",
       "squ,0,0,720,60;squ,0,480,720,540"},
      {"bands that meet still write both",
       [](MovieFilePair& p) {
         return WriteClipSlideBandsTopBottom(p, 0, 720, 270, 270, 720, 540, 8);
       },
       8, 38, 0, 14400, 0, 10800, nullptr, "squ,0,0,720,270;squ,0,270,720,540"},
      {"zero-height bands keep 38 bytes of records",
       [](MovieFilePair& p) {
         return WriteClipSlideBandsTopBottom(p, 0, 720, 0, 540, 720, 540, 9);
       },
       9, 38, 0, 14400, 0, 10800, "M0,0 f0=1 V0 H720 V0 H-720 M0,540 f0=1 V0 H720 V0 H-720",
       "squ,0,0,720,0;squ,0,540,720,540"},
      {"left/right bands; the y limits are not read",
       [](MovieFilePair& p) {
         return WriteClipSlideBandsLeftRight(p, 100, 620, 5, 6, 720, 540, 10);
       },
       10, 38, 0, 14400, 0, 10800,
       "M0,0 f0=1 V540 H100 V-540 H-100 M620,0 f0=1 V540 H100 V-540 H-100",
       "squ,0,0,100,540;squ,620,0,720,540"},
      {"box hole: the hole traced the other way round, four bands listed",
       [](MovieFilePair& p) { return WriteClipSlideBoxHole(p, 100, 620, 50, 490, 720, 540, 11); },
       11, 38, 0, 14400, 0, 10800,
       "M0,0 f0=1 V540 H720 V-540 H-720 M100,50 f0=1 H520 V440 H-520 V-440",
       "squ,0,0,720,50;squ,0,50,100,490;squ,620,50,720,490;squ,0,490,720,540"},
      {"a hole as large as the slide lists no band",
       [](MovieFilePair& p) { return WriteClipSlideBoxHole(p, 0, 720, 0, 540, 720, 540, 12); }, 12,
       38, 0, 14400, 0, 10800, "M0,0 f0=1 V540 H720 V-540 H-720 M0,0 f0=1 H720 V540 H-720 V-540",
       ""},
      {"object top/bottom: the second band from its own top",
       [](MovieFilePair& p) {
         return WriteClipBandsTopBottom(p, 10, 20, 1, 2, 5, 30, 100, 40, 200, 100, 13);
       },
       13, 38, 0, 4000, 0, 2000, "M10,20 f0=1 V5 H100 V-5 H-100 M10,50 f0=1 V10 H100 V-10 H-100",
       "squ,10,20,110,25;squ,10,50,110,60"},
      {"object left/right",
       [](MovieFilePair& p) {
         return WriteClipBandsLeftRight(p, 10, 20, 30, 70, 1, 2, 100, 40, 200, 100, 14);
       },
       14, 38, 0, 4000, 0, 2000, "M10,20 f0=1 V40 H30 V-40 H-30 M80,20 f0=1 V40 H30 V-40 H-30",
       "squ,10,20,40,60;squ,80,20,110,60"},
      {"object box hole",
       [](MovieFilePair& p) {
         return WriteClipBoxHole(p, 10, 20, 30, 70, 5, 30, 100, 40, 200, 100, 15);
       },
       15, 38, 0, 4000, 0, 2000, "M10,20 f0=1 V40 H100 V-40 H-100 M40,25 f0=1 H40 V25 H-40 V-25",
       "squ,10,20,110,25;squ,10,25,40,50;squ,80,25,110,50;squ,10,50,110,60"},
      {"object box of width 0: no top or bottom band",
       [](MovieFilePair& p) { return WriteClipBoxHole(p, 0, 0, 0, 0, 5, 10, 0, 20, 10, 20, 16); },
       16, 38, 0, 200, 0, 400, nullptr, ""},
  };
  transtest::RunMaskCases(cases);
}

}  // namespace
