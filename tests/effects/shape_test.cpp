// Turning, stretching, sliding, tilting, growing, transparency and wave effects through their
// worked values.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/effects/generators.h"
#include "engine/effects/request.h"
#include "tests/effects/generator_util.h"

namespace {

using effecttest::DisplayOn;
using effecttest::GeneratorRun;
using Tags = std::vector<std::string>;

// The rotation field (the last but, with an alpha, one) of a frame's last display line.
std::string LastLine(const GeneratorRun& run, uint16_t frame) {
  const auto lines = run.Lines(frame);
  return lines.empty() ? "" : lines.back();
}

TEST(TurningEntrances, SpinnerSpiralSwivel) {
  DisplayOn display;
  GeneratorRun spinner;
  spinner.a.duration = 13.0 / 12;
  effects::WriteEffectSpinner(spinner.a);
  EXPECT_EQ(spinner.Tags(0).front().rfind("Move 2 150,80 s0,0", 0), 0u) << spinner.Tags(0).front();
  EXPECT_NE(LastLine(spinner, 6).find(",0.50,0.50,180,127</po>"), std::string::npos)
      << LastLine(spinner, 6);
  EXPECT_EQ(LastLine(spinner, 12), "<po>2,,100,50,1.00,1.00,0,255</po>");

  GeneratorRun spiral;  // x = 100, w = 200: from (-200, -60) at scale 0
  spiral.a.width = 200;
  effects::WriteEffectSpiral(spiral.a);
  EXPECT_EQ(spiral.Tags(0), (Tags{"Move 2 -200,-60 s0,0 r0,0"}));
  EXPECT_EQ(spiral.Tags(11), (Tags{"Move 2 100,50 s65536,65536 r0,0"}));

  GeneratorRun swivel;  // "Horizontal" entrance: the vertical factor stays 1
  swivel.a.direction = "Horizontal";
  swivel.a.duration = 13.0 / 12;
  effects::WriteEffectSwivel(swivel.a);
  EXPECT_EQ(swivel.Tags(0), (Tags{"Move 2 -100,-60"}));
  EXPECT_EQ(LastLine(swivel, 3), "<po>2,,103,50,0.92,1.00</po>");   // cos(3 pi / 2 + 1.96)
  EXPECT_EQ(LastLine(swivel, 6), "<po>2,,185,50,-0.71,1.00</po>");  // mirrored past 5 pi / 2
  EXPECT_EQ(swivel.Tags(12), (Tags{"Move 2 100,50"}));
}

TEST(StretchThinLineUnfold, WorkedSteps) {
  DisplayOn display;
  GeneratorRun stretch;  // "Horizontal" entrance of 200 x 100: a vertical line at x + 100
  stretch.a.width = 200;
  stretch.a.height = 100;
  stretch.a.direction = "Horizontal";
  effects::WriteEffectStretch(stretch.a);
  EXPECT_EQ(stretch.Tags(0).front().rfind("Move 2 200,50 ", 0), 0u) << stretch.Tags(0).front();
  EXPECT_EQ(stretch.Lines(0).back(), "<po>2,,,,-0.00,1.00,0</po>");
  EXPECT_EQ(stretch.Tags(11).front().rfind("Move 2 100,50 s65536,65536", 0), 0u);
  GeneratorRun down;  // "Down": anchored at the bottom edge
  down.a.direction = "Down";
  effects::WriteEffectStretch(down.a);
  EXPECT_EQ(down.Tags(0).front().rfind("Move 2 100,110 ", 0), 0u) << down.Tags(0).front();
  GeneratorRun unknown;  // no rule for the word: held unchanged
  unknown.a.direction = "Diagonal";
  effects::WriteEffectStretch(unknown.a);
  EXPECT_EQ(unknown.Tags(5), (Tags{"Move 2 100,50"}));

  GeneratorRun stretchy;  // x = 100, w = 60: X from 70, scale 2 to 1
  stretchy.a.width = 60;
  effects::WriteEffectStretchy(stretchy.a);
  EXPECT_EQ(stretchy.Tags(0), (Tags{"Move 2 70,50 s131072,65536 r0,0 a0"}));
  EXPECT_EQ(stretchy.Tags(11), (Tags{"Move 2 100,50 s65536,65536 r0,0 a255"}));

  GeneratorRun thin;  // x = -10, w = 100, N = 13: frame 3 at -55 before the centre shift -50
  thin.a.x = -10;
  thin.a.duration = 13.0 / 12;
  effects::WriteEffectThinLine(thin.a);
  EXPECT_EQ(thin.Tags(0), (Tags{"Move 2 -150,-32 s131072,3276 r0,0"}));
  EXPECT_EQ(thin.Tags(3), (Tags{"Move 2 -105,78 s131072,3276 r0,0"}));
  EXPECT_EQ(LastLine(thin, 9), "<po>2,,-35,64,1.50,0.52</po>");
  EXPECT_EQ(thin.Tags(12), (Tags{"Move 2 -10,50 s65536,65536 r0,0"}));

  GeneratorRun unfold;  // d = 72
  effects::WriteEffectUnfold(unfold.a);
  EXPECT_EQ(LastLine(unfold, 0), "<po>2,,28,50,1.00,1.00,0,0</po>");
  EXPECT_EQ(LastLine(unfold, 11), "<po>2,,100,50,1.00,1.00,0,255</po>");
}

TEST(TiltingEffects, SwishAndTeeter) {
  DisplayOn display;
  GeneratorRun swish;  // y = 300, N = 12
  swish.a.y = 300;
  effects::WriteEffectSwish(swish.a);
  for (uint16_t f : {1, 2, 3}) EXPECT_NE(LastLine(swish, f).find(",65491</po>"), std::string::npos);
  // Y = 150 untilted; the angle left over (about 1e-16) moves the pivot a hair up.
  EXPECT_EQ(LastLine(swish, 6), "<po>2,,100,149,1.00,1.00,0</po>");
  EXPECT_NE(LastLine(swish, 7).find(",18</po>"), std::string::npos) << LastLine(swish, 7);
  EXPECT_NE(LastLine(swish, 8).find(",36</po>"), std::string::npos) << LastLine(swish, 8);
  EXPECT_EQ(LastLine(swish, 11), "<po>2,,100,300,1.00,1.00,0</po>");

  GeneratorRun teeter;  // 100 x 40 at (200, 100), N = 13
  teeter.a.x = 200;
  teeter.a.y = 100;
  teeter.a.height = 40;
  teeter.a.duration = 13.0 / 12;
  effects::WriteEffectTeeter(teeter.a);
  const std::vector<std::string> degrees = {"0",     "65534", "65534", "65534", "2", "2", "2",
                                            "65534", "65534", "65534", "2",     "2", "0"};
  for (uint16_t f = 0; f < 13; ++f) {
    const std::string line = LastLine(teeter, f);
    EXPECT_EQ(line.substr(line.rfind(',') + 1), degrees[f] + "</po>") << f;
  }
  EXPECT_EQ(LastLine(teeter, 4), "<po>2,,200,98,1.00,1.00,2</po>");
}

TEST(VerticalGrowTransparency, ColoursAlphasAndSteps) {
  GeneratorRun grow;  // a text placed glyph by glyph, animated whole, red to blue, N = 11
  std::filesystem::create_directories(grow.work / "files");
  testsupport::WriteAll(grow.work / "files/slide0001.htm",
                        "<oa:par o:presetID=\"ppt_33\" o:presetClass=\"emphasis\">\n"
                        "<oa:anim attributeName=\"style.color\" to=\"#0000FF\">");
  effects::PresetCounters counters{};
  grow.a.presetCounters = &counters;
  grow.a.exportFilesFolder = "files";
  grow.a.slideNumber = 1;
  grow.a.startColor = 0x0000FF;
  grow.a.duration = 11.0 / 12;
  grow.a.height = 100;
  grow.Glyphs({{0, 0, 10, 20}}, 0);
  effects::WriteEffectVerticalGrow(grow.a);
  EXPECT_EQ(counters[7], 1);
  const auto cx = [&](uint16_t f) { return grow.Raw(f).back(); };
  const auto adds = [&](uint16_t f) {
    const auto c = swftest::DecodePlaceObject2(cx(f)).value.cxform;
    return std::to_string(c.redAdd) + "," + std::to_string(c.greenAdd) + "," +
           std::to_string(c.blueAdd);
  };
  EXPECT_EQ(adds(2), "85,0,170");
  for (uint16_t f : {4, 5, 6, 7}) EXPECT_EQ(adds(f), "0,0,255") << f;
  EXPECT_EQ(adds(9), "170,0,85");
  EXPECT_EQ(adds(10), "255,0,0");
  EXPECT_EQ(grow.Tags(5).front(), "Move 2 100,0 s65536,131072 r0,0");  // y 50 - 50: grows both ways

  GeneratorRun half;  // 0.5 of 255 for one second: 255, 127 x 10, 255
  half.a.animationTo = 0.5;
  effects::WriteEffectTransparency(half.a);
  EXPECT_EQ(half.Tags(0), (Tags{"Move 2 a256"}));
  EXPECT_EQ(half.Tags(5), (Tags{"Move 2 a127"}));
  EXPECT_EQ(half.Tags(11), (Tags{"Move 2 a256"}));
  GeneratorRun held;  // duration 0: two frames, the object keeps the target
  held.a.animationTo = 0.5;
  held.a.duration = 0;
  effects::WriteEffectTransparency(held.a);
  EXPECT_EQ(held.Tags(1), (Tags{"Move 2 a127"}));
  EXPECT_FALSE(held.Has(2));
  GeneratorRun letters;  // by letter, unit delay 10: letters 120 frames apart
  letters.a.animationTo = 2.0;
  letters.Glyphs({{0, 0, 5, 5}, {5, 0, 10, 5}}, 1);
  effects::WriteEffectTransparency(letters.a);
  EXPECT_EQ(letters.Tags(121), (Tags{"Move 4 a256"}));  // 510 clamped to 255
  EXPECT_EQ(letters.End(), (Tags{"Remove 2", "Remove 4", "Place 2 100,50", "Move 2 a256"}));
}

TEST(WaveEffect, SwingRockAndHandBack) {
  DisplayOn display;
  GeneratorRun wave;
  int16_t endX = 0, endY = 0;
  wave.a.motionPath = "M 0 0 L 0.1 0 E";
  wave.a.endX = &endX;
  wave.a.endY = &endY;
  effects::WriteEffectWave(wave.a);
  EXPECT_NE(LastLine(wave, 3).find(",65504</po>"), std::string::npos) << LastLine(wave, 3);
  EXPECT_EQ(LastLine(wave, 11), "<po>2,,100,50,1.00,1.00,0</po>");
  EXPECT_EQ(endX, 100);
  EXPECT_EQ(endY, 50);
}

}  // namespace
