// The generator families called directly (the colour effects with a small export page): worked
// values, one-frame cases, glyph modes and the counters that pair animations with the page.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/core/tempfiles.h"
#include "engine/effects/colour.h"
#include "engine/effects/dissolve.h"
#include "engine/effects/generators.h"
#include "tests/effects/effects_util.h"
#include "tests/effects/generator_util.h"

namespace {

using effects::EffectGeneratorArgs;
using Tags = std::vector<std::string>;

// A tag as text, colour transforms in full: "Cx depth rm,ra gm,ga bm,ba".
std::string TellColours(const swftest::Tag& tag) {
  if (tag.code == swftest::kTagPlaceObject2) {
    const swftest::PlaceObject p = swftest::DecodePlaceObject2(tag).value;
    if (p.hasCxform && !p.hasMatrix) {
      const swftest::Cxform& c = p.cxform;
      return "Cx " + std::to_string(p.depth) + " " + std::to_string(c.redMult) + "," +
             std::to_string(c.redAdd) + " " + std::to_string(c.greenMult) + "," +
             std::to_string(c.greenAdd) + " " + std::to_string(c.blueMult) + "," +
             std::to_string(c.blueAdd);
    }
  }
  return transtest::Describe(tag);
}

std::string GenRunName(int f) {
  char name[24];
  std::snprintf(name, sizeof name, "AN000000.%03d", f);
  return name;
}

struct GenRun {
  testsupport::TempFolder work{"col"};
  effects::PresetCounters counters{};
  EffectGeneratorArgs a;
  int32_t endColour = -1;

  explicit GenRun(int frames, int32_t start = 0x0000FF) {
    driver::CreateTempFileList(work.folder());
    a.workFolder = work.folder();
    a.exportFilesFolder = "deck.files";
    a.slideNumber = 1;
    a.presetCounters = &counters;
    a.endColorOut = &endColour;
    a.characterId = 40;
    a.x = 100;
    a.y = 100;
    a.width = 80;
    a.height = 40;
    a.duration = frames / 12.0 + 0.001;
    a.startColor = start;
    a.buildType = 5;
  }
  // The page of slide 1 with the elements (preset id, class, subtype, colour value) in order.
  void Page(const std::vector<std::vector<std::string>>& elements) {
    std::string page = "<html>\n";
    for (const auto& e : elements) {
      page += "<oa:par o:presetID=\"" + e[0] + "\" o:presetClass=\"" + e[1] +
              "\" o:presetSubType=\"" + e[2] + "\">\n<oa:animColor attributeName=\"" + e[3] +
              "\" " + e[4] + "/>\n";
    }
    std::filesystem::create_directories(work / "deck.files");
    testsupport::WriteAll(work / "deck.files/slide0001.htm", page + "</html>\n");
  }
  // A text of three one-glyph words (glyph boxes 20 px apart), by character or word.
  void Text(uint8_t unit) {
    static const std::vector<uint16_t> words = {1, 1, 1};
    static const std::vector<text::GlyphBox> boxes = {
        {0, 0, 15, 30, 0}, {20, 0, 35, 30, 0}, {40, 0, 55, 30, 0}};
    a.glyphCount = 3;
    a.textUnit = unit;
    a.wordTable = words;
    a.lastWord = 2;
    a.glyphBoxTable = boxes;
  }
  Tags At(int f) const {
    Tags out;
    for (const auto& tag : testsupport::SplitTags(testsupport::ReadBytes(work / GenRunName(f))))
      out.push_back(TellColours(tag));
    return out;
  }
  Tags End() const {
    Tags out;
    for (const auto& tag : testsupport::SplitTags(testsupport::ReadBytes(work / "ANIM0000.END")))
      out.push_back(TellColours(tag));
    return out;
  }
  bool Has(int f) const { return std::filesystem::exists(work / GenRunName(f)); }
  void LargeSlide() {
    a.slideWidth = 720;
    a.slideHeight = 540;
  }
};

TEST(Recolour, WorkedTerms) {
  struct Case {
    int s, c, mult, add;
  };
  for (const Case& k : std::vector<Case>{{200, 100, 128, 0},
                                         {200, 250, 128, 150},
                                         {200, 20, -256, 220},
                                         {250, 100, -128, 225},
                                         {90, 90, 256, 0}}) {
    int32_t m = 0, add = 0;
    effects::RecolourTerms(k.s, k.c, m, add);
    EXPECT_EQ(m, k.mult) << k.s << " " << k.c;
    EXPECT_EQ(add, k.add) << k.s << " " << k.c;
  }
}

TEST(ChangeFillColor, InterpolatesJumpsAndPairsOccurrences) {
  GenRun r(3);  // red to blue, F = 3, subtype "0x2"
  r.Page({{"ppt_1", "emphasis", "0x2", "fillcolor", "to=\"#0000ff\""},
          {"ppt_1", "emphasis", "0x1", "fillcolor", "to=\"#00ff00\""}});
  effects::WriteEffectChangeFillColor(r.a);
  EXPECT_EQ(r.At(0), (Tags{"Cx 1 256,0 256,0 256,0"}));
  EXPECT_EQ(r.At(1), (Tags{"Cx 1 128,0 256,0 128,127"}));
  EXPECT_EQ(r.At(2), (Tags{"Cx 1 -256,255 256,0 -256,255"}));
  EXPECT_EQ(r.End(), Tags{});
  EXPECT_EQ(r.endColour, 0xFF0000);
  EXPECT_EQ(r.counters[11], 1);
  // The second call reads the second element: a jump to green in every frame.
  effects::WriteEffectChangeFillColor(r.a);
  EXPECT_EQ(r.counters[11], 2);
  EXPECT_EQ(r.endColour, 0x00FF00);
  for (int f : {0, 2}) EXPECT_EQ(r.At(f), (Tags{"Cx 1 -256,255 -256,255 256,0"})) << f;

  GenRun none(1);  // no page: black, one frame at the end colour
  effects::WriteEffectChangeFillColor(none.a);
  EXPECT_EQ(none.endColour, 0);
  EXPECT_EQ(none.At(0), (Tags{"Cx 1 -256,255 256,0 256,0"}));
  EXPECT_FALSE(none.Has(1));

  GenRun glyphs(3);  // by character: nothing at all
  glyphs.Text(1);
  effects::WriteEffectChangeFillColor(glyphs.a);
  EXPECT_FALSE(glyphs.Has(0));
}

TEST(ChangeLineColor, GlyphModesLayEmptyFrames) {
  GenRun r(12);
  r.Text(1);
  r.a.duration = 1.0;
  r.a.unitDelay = 50.0;  // step 6: fragments 0 .. 23
  effects::WriteEffectChangeLineColor(r.a);
  EXPECT_TRUE(r.Has(23));
  EXPECT_FALSE(r.Has(24));
  EXPECT_EQ(r.At(0), Tags{});
  EXPECT_EQ(r.End(), Tags{});
  EXPECT_EQ(r.counters[12], 1);
}

TEST(ChangeFontColor, ByCharacterAndZeroDuration) {
  GenRun r(3, 0x000000);
  r.Page({{"ppt_3", "emphasis", "0x2", "style.color", "to=\"#c8c8c8\""}});
  r.Text(1);
  r.a.unitDelayAbsolute = 1;
  r.a.unitDelay = 1.0 / 12.0;  // one frame between units
  effects::WriteEffectChangeFontColor(r.a);
  EXPECT_EQ(r.At(0), (Tags{"Remove 1", "Place 1 100,100", "Place 3 100,100", "Place 5 100,100"}));
  EXPECT_EQ(r.At(1), (Tags{"Cx 1 0,100 0,100 0,100"}));
  EXPECT_EQ(r.At(2), (Tags{"Cx 1 0,200 0,200 0,200", "Cx 3 0,100 0,100 0,100"}));
  EXPECT_EQ(r.End(), (Tags{"Remove 1", "Remove 3", "Remove 5", "Place 1 100,100",
                           "Cx 1 0,200 0,200 0,200"}));

  GenRun zero(0);  // duration 0: two frames
  zero.a.duration = 0.0;
  effects::WriteEffectChangeFontColor(zero.a);
  EXPECT_EQ(zero.At(1), (Tags{"Cx 1 0,0 0,0 0,0"}));
  EXPECT_FALSE(zero.Has(2));
}

TEST(TargetColourEffects, BrushOnBlendFlickerReveal) {
  GenRun brush(12);  // 3 glyphs, unitDelay 50: glyph k turns in frame 6k + 1
  brush.Page({{"ppt_16", "emphasis", "", "style.color", "to=\"#0000ff\""}});
  brush.Text(1);
  brush.a.duration = 1.0;
  brush.a.unitDelay = 50.0;
  effects::WriteEffectBrushOnColor(brush.a);
  EXPECT_EQ(brush.At(1), (Tags{"Cx 1 0,0 0,0 0,255"}));
  EXPECT_EQ(brush.At(7), (Tags{"Cx 3 0,0 0,0 0,255"}));
  EXPECT_EQ(brush.At(13), (Tags{"Cx 5 0,0 0,0 0,255"}));
  EXPECT_TRUE(brush.Has(23));
  EXPECT_EQ(brush.End().back(), "Cx 1 0,0 0,0 0,255");

  GenRun one(1);  // whole object, one frame: the end colour
  one.Page({{"ppt_16", "emphasis", "", "style.color", "to=\"#0000ff\""}});
  effects::WriteEffectBrushOnColor(one.a);
  EXPECT_EQ(one.At(0), (Tags{"Cx 1 0,0 0,0 0,255"}));

  GenRun blend(5, 0x000000);  // black to white on a shape: frame 2 at 127
  blend.Page({{"ppt_19", "emphasis", "", "style.color", "to=\"#ffffff\""}});
  effects::WriteEffectColorBlend(blend.a);
  EXPECT_EQ(blend.At(2), (Tags{"Cx 1 128,127 128,127 128,127"}));

  GenRun flicker(13, 0x000000);  // h = 6: frame 6 at t, frame 12 back at s
  flicker.Page({{"ppt_27", "emphasis", "", "style.color", "to=\"#ffffff\""}});
  flicker.a.glyphCount = 1;  // a text part: flat colours
  effects::WriteEffectFlicker(flicker.a);
  EXPECT_EQ(flicker.At(3), (Tags{"Cx 1 0,127 0,127 0,127"}));
  EXPECT_EQ(flicker.At(6), (Tags{"Cx 1 0,255 0,255 0,255"}));
  EXPECT_EQ(flicker.At(12), (Tags{"Cx 1 0,0 0,0 0,0"}));

  GenRun reveal(4, 0x00FF00);  // entrance by character, two colours from a values list
  reveal.Page({{"ppt_27", "entrance", "", "style.color", "values=\"#ff0000;#0000ff\""}});
  reveal.Text(1);
  reveal.a.buildType = 8;
  reveal.a.unitDelay = 0.0;
  effects::WriteEffectColorReveal(reveal.a);
  EXPECT_EQ(reveal.At(0)[1], "Place 1 -80,-40");
  EXPECT_EQ(reveal.At(1)[0], "Move 1 100,100");
  EXPECT_EQ(reveal.At(1)[1], "Cx 1 0,255 0,0 0,0");
  EXPECT_EQ(reveal.At(2)[0], "Cx 1 0,0 0,0 0,255");
  EXPECT_EQ(reveal.At(3)[1], "Cx 1 0,0 0,255 0,0");
  EXPECT_EQ(reveal.counters[0], 1);

  GenRun single(4);  // one glyph by character: nothing
  single.a.textUnit = 1;
  effects::WriteEffectColorReveal(single.a);
  EXPECT_FALSE(single.Has(0));
}

TEST(ColourAndSize, BlastAndGrowWithColor) {
  GenRun blast(9, 0x000000);  // 40 high at y 100
  blast.Page({{"ppt_14", "emphasis", "", "style.color", "to=\"#ffffff\""}});
  effects::WriteEffectBlast(blast.a);
  EXPECT_EQ(blast.At(1), (Tags{"Move 1 100,110 s65536,32768 r0,0"}));
  EXPECT_EQ(blast.At(2)[0], "Move 1 100,120 s65536,0 r0,0");
  EXPECT_EQ(blast.At(4), (Tags{"Move 1 100,80 s65536,131072 r0,0"}));
  EXPECT_EQ(blast.At(5)[1], "Cx 1 128,63 128,63 128,63");  // 2/8 of 255
  EXPECT_EQ(blast.At(8)[1], "Cx 1 -256,255 -256,255 -256,255");

  GenRun single(1, 0x000000);  // one frame: twice the height in the target colour
  effects::WriteEffectBlast(single.a);
  EXPECT_EQ(single.At(0), (Tags{"Move 1 100,80 s65536,131072 r0,0", "Cx 1 256,0 256,0 256,0"}));

  GenRun grow(5, 0x000000);
  grow.Page({{"ppt_28", "emphasis", "", "style.color", "to=\"#ffffff\""}});
  grow.a.glyphCount = 2;
  effects::WriteEffectGrowWithColor(grow.a);
  EXPECT_EQ(grow.At(1), (Tags{"Move 1 100,100 s81920,81920 r0,0", "Cx 1 0,63 0,63 0,63"}));
  EXPECT_EQ(grow.At(4), (Tags{"Move 1 100,100 s131072,131072 r0,0", "Cx 1 0,255 0,255 0,255"}));
}

TEST(ComputedColours, WorkedFrames) {
  GenRun comp(12);  // pure red
  effects::WriteEffectComplementaryColor(comp.a);
  EXPECT_EQ(comp.At(3), (Tags{"Cx 1 -256,510 -256,139 -256,0"}));
  EXPECT_EQ(comp.At(6), (Tags{"Cx 1 -256,510 -256,255 -256,0"}));
  EXPECT_EQ(comp.At(9), (Tags{"Cx 1 -256,371 -256,255 -256,0"}));
  EXPECT_EQ(comp.At(11), (Tags{"Cx 1 -256,279 -256,255 -256,0"}));

  GenRun two(3);  // by character: end colour blue
  two.Text(1);
  effects::WriteEffectComplementaryColor2(two.a);
  EXPECT_EQ(two.End().back(), "Cx 1 0,0 0,0 0,255");

  GenRun contrast(4);
  contrast.a.glyphCount = 1;
  effects::WriteEffectContrastingColor(contrast.a);
  EXPECT_EQ(contrast.At(1), (Tags{"Cx 1 0,127 0,127 0,0"}));
  EXPECT_EQ(contrast.At(2), (Tags{"Cx 1 0,0 0,255 0,0"}));
  EXPECT_EQ(contrast.At(3), (Tags{"Cx 1 0,0 0,0 0,255"}));

  GenRun darken(4), lighten(4), desat(5), desatOne(1);
  effects::WriteEffectDarken(darken.a);
  effects::WriteEffectLighten(lighten.a);
  effects::WriteEffectDesaturate(desat.a);
  effects::WriteEffectDesaturate(desatOne.a);
  EXPECT_EQ(darken.At(3), (Tags{"Cx 1 208,0 208,0 208,0"}));
  EXPECT_EQ(lighten.At(3), (Tags{"Cx 1 256,48 256,48 256,48"}));
  EXPECT_EQ(desat.At(1), (Tags{"Cx 1 208,24 208,24 208,24"}));
  EXPECT_EQ(desat.At(4), (Tags{"Cx 1 64,96 64,96 64,96"}));
  EXPECT_EQ(desatOne.At(0), (Tags{"Cx 1 64,96 64,96 64,96"}));
}

TEST(TurnEffects, ZoomFlipAndGrowAndTurn) {
  GenRun zoom(3);  // 100 x 60 at (200, 100)
  zoom.a.x = 200;
  zoom.a.width = 100;
  zoom.a.height = 60;
  zoom.a.buildType = 8;
  effects::WriteEffectFadedZoom(zoom.a);
  EXPECT_EQ(zoom.At(0), (Tags{"Move 1 250,130 s0,0 r0,0 a0"}));
  EXPECT_EQ(zoom.At(1), (Tags{"Move 1 225,115 s32768,32768 r0,0 a127"}));
  EXPECT_EQ(zoom.At(2), (Tags{"Move 1 200,100 s65536,65536 r0,0 a255"}));

  GenRun flip(5);  // the middle step upside down with the centre kept
  flip.a.buildType = 8;
  effects::WriteEffectFlip(flip.a);
  // the sine of the constant half turn is not quite 0: the centre term truncates to 39
  EXPECT_EQ(flip.At(2), (Tags{"Move 1 100,69 s65536,-65536 r0,0"}));
  EXPECT_EQ(flip.At(4), (Tags{"Move 1 100,100 s65536,65536 r0,0"}));

  GenRun grow(3);  // a point at the centre first
  grow.a.buildType = 8;
  effects::WriteEffectGrowAndTurn(grow.a);
  EXPECT_EQ(grow.At(0), (Tags{"Move 1 140,120 s0,0 r0,0 a0"}));

  GenRun swivel(1);  // one frame: the end state
  swivel.a.buildType = 8;
  effects::WriteEffectFadedSwivel(swivel.a);
  EXPECT_EQ(swivel.At(0), (Tags{"Move 1 100,100 s65536,65536 r0,0 a255"}));
}

TEST(LightSpeed, EntranceAndExitPhases) {
  GenRun in(20);
  in.a.x = 300;
  in.a.width = 100;
  in.a.buildType = 8;
  effects::WriteEffectLightSpeed(in.a);
  EXPECT_EQ(in.At(7), (Tags{"Move 1 100,100 s65536,65536 r0,0"}));
  EXPECT_EQ(in.At(19), (Tags{"Move 1 300,100 s65536,65536 r0,0"}));

  GenRun out(11);  // p = 60 on a 720 slide from x 120, height 40
  out.a.x = 120;
  out.a.width = 100;
  out.a.slideWidth = 720;
  effects::WriteEffectLightSpeed(out.a);
  EXPECT_EQ(out.At(5), (Tags{"Move 1 460,100 s65536,65536 r0,-65536"}));
  EXPECT_EQ(out.At(10), (Tags{"Move 1 -100,100 s65536,65536 r0,0"}));

  GenRun one(1);  // a one-frame exit: off at once, no division
  one.a.slideWidth = 720;
  effects::WriteEffectLightSpeed(one.a);
  EXPECT_EQ(one.At(0), (Tags{"Move 1 -80,100 s65536,65536 r0,0"}));
}

TEST(Placements, WorkedSteps) {
  GenRun grow(5);  // 200 % of 100 x 50 at (10, 20): ends at (-40, -5)
  grow.a.x = 10;
  grow.a.y = 20;
  grow.a.width = 100;
  grow.a.height = 50;
  grow.a.byX = grow.a.byY = 200.0;
  effects::WriteEffectGrowShrink(grow.a);
  EXPECT_EQ(grow.At(4), (Tags{"Move 1 -40,-5 s131072,131072 r0,0"}));

  GenRun bulb(10);  // k = 9: scale 1.0 and opacity 2h = 254
  bulb.a.alpha = 255;
  effects::WriteEffectFlashBulb(bulb.a);
  EXPECT_EQ(bulb.At(9), (Tags{"Move 1 100,100 s65536,65536 r0,0 a254"}));

  GenRun blink(5);  // by character: hidden at 1 and 2, shown at 3 and 4
  blink.Text(1);
  blink.a.unitDelay = 0.0;
  effects::WriteEffectBlink(blink.a);
  EXPECT_EQ(blink.At(2)[0], "Move 1 -80,-40");
  EXPECT_EQ(blink.At(3)[0], "Move 1 100,100");

  // The copy shifted at 5 and 6 only, each below its glyph (5, 7, 9), placed anew at each step
  // (a mask effect started with it may have taken the depth).
  GenRun bold(11);
  bold.Text(1);
  bold.a.depthBase = 4;
  bold.a.unitDelay = 0.0;
  effects::WriteEffectBoldFlash(bold.a);
  EXPECT_EQ(bold.At(0)[2], "Place 4 100,100");
  EXPECT_EQ(bold.At(4)[0], "Remove 4");
  EXPECT_EQ(bold.At(4)[1], "Place 4 100,100");
  EXPECT_EQ(bold.At(5)[1], "Place 4 101,100");
  EXPECT_EQ(bold.At(7)[1], "Place 4 100,100");
  EXPECT_EQ(bold.End().back(), "Remove 8");

  GenRun once(5);  // an exit: hidden at 1, shown at 2 and 3, hidden at 4 and after
  once.a.glyphCount = 1;
  once.a.textUnit = 1;
  once.a.unitDelay = 0.0;
  effects::WriteEffectFlashOnce(once.a);
  EXPECT_EQ(once.At(1), (Tags{"Move 1 -80,-40"}));
  EXPECT_EQ(once.At(2), (Tags{"Move 1 100,100"}));
  EXPECT_EQ(once.At(4), (Tags{"Move 1 -80,-40"}));
  EXPECT_EQ(once.End().back(), "Place 1 -80,-40");
}

TEST(SwingEffects, FloatAndBoomerangEntrances) {
  GenRun fl(11);  // x 100, y 200 on 720 x 540
  fl.a.y = 200;
  fl.a.slideWidth = 720;
  fl.a.slideHeight = 540;
  fl.a.buildType = 8;
  GenRun boom(11);
  boom.a = fl.a;
  boom.a.workFolder = boom.work.folder();
  effects::WriteEffectFloat(fl.a);
  effects::WriteEffectBoomerang(boom.a);
  EXPECT_EQ(fl.At(0)[0], "Move 1 388,-16 s0,0 r-65536,65536 a0");
  EXPECT_EQ(fl.At(3)[0].substr(0, 15), "Move 1 282,174 ");
  EXPECT_NE(fl.At(3)[0].find("a76"), std::string::npos) << fl.At(3)[0];
  EXPECT_EQ(fl.At(6)[0].substr(0, 14), "Move 1 28,254 ");
  EXPECT_EQ(fl.At(10)[0], "Move 1 100,200 s65536,65536 r0,0 a255");
  EXPECT_EQ(boom.At(2)[0].substr(0, 14), "Move 1 400,227");
  EXPECT_NE(boom.At(2)[0].find("a102"), std::string::npos) << boom.At(2)[0];
  EXPECT_EQ(boom.At(5)[0].substr(0, 17), "Move 1 140,254 s0");

  GenRun out(1), longer(11);  // a one-frame exit ends as a longer one: hidden, transparent
  for (GenRun* r : {&out, &longer}) {
    r->a.slideWidth = 720;
    r->a.slideHeight = 540;
    effects::WriteEffectBoomerang(r->a);
  }
  EXPECT_EQ(out.At(0), longer.At(10));
  EXPECT_NE(out.At(0)[0].find(" a0"), std::string::npos) << out.At(0)[0];
}

TEST(MaskReveals, ParkedStartMaskIdsAndRemovals) {
  GenRun box(11);  // entrance "In": parked, placed, nine masks with consecutive ids
  uint16_t next = 300;
  box.a.nextCharacterId = &next;
  box.a.depthBase = 4;
  box.a.buildType = 8;
  box.a.direction = "In";
  effects::WriteEffectBox(box.a);
  EXPECT_EQ(box.At(0), (Tags{"Move 5 -80,-40"}));
  EXPECT_EQ(box.At(1), (Tags{"Move 5 100,100", "Remove 4", "Shape 300", "Mask 300 4 5"}));
  EXPECT_EQ(box.At(3), (Tags{"Remove 4", "Shape 302", "Mask 302 4 5"}));
  EXPECT_EQ(box.At(10), (Tags{"Remove 4", "Move 5 100,100"}));
  EXPECT_EQ(next, 309);

  GenRun sideways(11);  // a direction neither "In" nor "Out": the moves without masks
  sideways.a.nextCharacterId = &next;
  sideways.a.direction = "Horizontal";
  effects::WriteEffectBox(sideways.a);
  EXPECT_EQ(sideways.At(0), (Tags{"Move 1 100,100"}));
  EXPECT_EQ(sideways.At(1), (Tags{"Move 1 100,100"}));
  EXPECT_EQ(sideways.At(5), Tags{});  // no mask depth to clear
  EXPECT_EQ(sideways.At(10), (Tags{"Move 1 -80,-40"}));
  EXPECT_EQ(next, 309);
  GenRun sidewaysGlyphs(3);  // and by character: parked, placed, ended, no mask
  sidewaysGlyphs.a.nextCharacterId = &next;
  sidewaysGlyphs.a.direction = "Left";
  sidewaysGlyphs.a.buildType = 8;
  sidewaysGlyphs.a.unitDelay = 0.0;
  sidewaysGlyphs.Text(1);
  effects::WriteEffectBox(sidewaysGlyphs.a);
  EXPECT_EQ(sidewaysGlyphs.At(1), (Tags{"Move 1 100,100", "Move 3 100,100", "Move 5 100,100"}));
  EXPECT_EQ(sidewaysGlyphs.End(), (Tags{"Remove 1", "Remove 3", "Remove 5", "Place 1 100,100"}));
  EXPECT_EQ(next, 309);

  GenRun blinds(2);  // an exit over two frames: the last removes the empty mask and hides
  blinds.a.nextCharacterId = &next;
  effects::WriteEffectBlinds(blinds.a);
  EXPECT_EQ(blinds.At(0), (Tags{"Move 1 100,100"}));
  EXPECT_EQ(blinds.At(1), (Tags{"Remove 0", "Move 1 -80,-40"}));

  GenRun one(1);  // one frame: start then end
  one.a.nextCharacterId = &next;
  one.a.buildType = 8;
  effects::WriteEffectCheckerboard(one.a);
  EXPECT_EQ(one.At(0), (Tags{"Move 1 -80,-40", "Move 1 100,100"}));

  GenRun glyphs(3);  // by character: each glyph under its own mask below it
  uint16_t last = 0xFFFE;  // one id left: the second glyph's mask is left out
  glyphs.a.nextCharacterId = &last;
  glyphs.a.buildType = 8;
  glyphs.a.unitDelay = 0.0;
  glyphs.Text(1);
  effects::WriteEffectCheckerboard(glyphs.a);
  EXPECT_EQ(glyphs.At(0), (Tags{"Remove 1", "Place 1 -80,-40", "Place 3 -80,-40", "Place 5 -80,-40"}));
  EXPECT_EQ(glyphs.At(1), (Tags{"Move 1 100,100", "Remove 0", "Shape 65534", "Mask 65534 0 1",
                                "Move 3 100,100", "Move 5 100,100"}));
  EXPECT_EQ(last, 0xFFFF);
  EXPECT_EQ(glyphs.At(2), (Tags{"Remove 0", "Move 1 100,100", "Remove 2", "Move 3 100,100",
                                "Remove 4", "Move 5 100,100"}));
}

TEST(Dissolve, CellGridsShuffleAndFrames) {
  EXPECT_EQ(effects::DissolveCells(0, 0, 100, 60).size(), 375u);
  EXPECT_EQ(effects::DissolveCells(0, 0, 2000, 100).size(), 2000u);
  const auto small = effects::DissolveCells(0, 0, 30, 30);
  ASSERT_EQ(small.size(), 64u);
  EXPECT_EQ(small.back().x2, 32);
  EXPECT_TRUE(effects::DissolveCells(0, 0, 0, 50).empty());

  effects::SetDissolveSeed(7);  // a fixed seed: every cell exactly once
  auto cells = effects::DissolveCells(0, 0, 100, 60);
  effects::ShuffleDissolveCells(cells);
  std::set<std::pair<int32_t, int32_t>> seen;
  for (const auto& c : cells) seen.insert({c.x1, c.y1});
  EXPECT_EQ(seen.size(), 375u);

  GenRun in(11);  // entrance: the standing instance moved into place, ten masks, then unmasked
  uint16_t next = 500;
  in.a.nextCharacterId = &next;
  in.a.depthBase = 2;
  in.a.buildType = 8;
  in.a.width = 100;
  in.a.height = 60;
  effects::WriteEffectDissolve(in.a);
  EXPECT_EQ(in.At(0), (Tags{"Move 3 100,100", "Remove 2", "Shape 500", "Mask 500 2 3"}));
  EXPECT_EQ(in.At(10), (Tags{"Remove 2"}));
  EXPECT_EQ(next, 510);

  GenRun out(1);  // one-frame exit: hidden, no mask
  out.a.nextCharacterId = &next;
  effects::WriteEffectDissolve(out.a);
  EXPECT_EQ(out.At(0), (Tags{"Move 1 -80,-40"}));
  effects::SetDissolveSeed(std::nullopt);
}

TEST(EaseIn, EntranceUnderItsBoxAndExitFading) {
  GenRun in(5);  // 80 x 40 at (100, 100): from x 20 to 100 under the box mask
  uint16_t next = 40;
  in.a.nextCharacterId = &next;
  in.a.depthBase = 2;
  in.a.buildType = 8;
  effects::WriteEffectEaseIn(in.a);
  EXPECT_EQ(in.At(0),
            (Tags{"Remove 2", "Shape 40", "Mask 40 2 3", "Move 3 20,100 s65536,65536 r0,0 a255"}));
  EXPECT_EQ(in.At(2), (Tags{"Move 3 60,100 s65536,65536 r0,0 a255"}));
  EXPECT_EQ(in.At(4), (Tags{"Move 3 100,100 s65536,65536 r0,0 a255", "Remove 2"}));
  EXPECT_EQ(next, 41);

  GenRun out(5);  // exit on 720: to x 100 - 144, opacity 255 to 0
  out.a.nextCharacterId = &next;
  out.a.slideWidth = 720;
  effects::WriteEffectEaseIn(out.a);
  EXPECT_EQ(out.At(2), (Tags{"Move 1 28,100 s65536,65536 r0,0 a128"}));
  EXPECT_EQ(out.At(4), (Tags{"Move 1 -44,100 s65536,65536 r0,0 a0"}));
  EXPECT_EQ(next, 41);
}

TEST(FamilyFixtures, DecodeWithConsecutiveMaskIdsAlsoAsOneFrameAndZeroSize) {
  const std::vector<std::string> names = {
      "colour_fill",        "colour_blend",  "colour_blast",  "colour_complementary",
      "turn_flip",          "lightspeed_exit", "placement_growshrink", "swing_boomerang",
      "mask_box",           "mask_dissolve", "mask_easein", "mask_bounce", "mask_circle", "mask_diamond"};
  const std::vector<std::string> variants = {"", "duration 0.0834\n",
                                             "record 0 width 0\nrecord 0 height 0\n"};
  for (const std::string& name : names) {
    for (const std::string& variant : variants) {
      effecttest::HarnessRun run;
      effecttest::RunHarness(run, effecttest::Fixture(name + ".txt") + variant);
      ASSERT_EQ(run.exitCode, 0) << name << run.output;
      EXPECT_TRUE(run.Has("AN000000.000")) << name << " " << variant;
      int expectedId = 300;
      for (int f = 0; run.Has(GenRunName(f)); ++f) {
        for (const std::string& tag : run.Tags(GenRunName(f))) {
          if (tag.rfind("Shape ", 0) == 0) {
            EXPECT_EQ(tag, "Shape " + std::to_string(expectedId++)) << name;
          }
        }
      }
      EXPECT_NE(run.output.find("nextCharacterId " + std::to_string(expectedId)), std::string::npos)
          << name << " " << variant << run.output;
    }
  }
}

TEST(Bounce, DropsThroughItsLineAndEndsInPlace) {
  GenRun in(12);  // 80 x 40 at (100, 200) on 720 x 540: H = 162, drift 144 over 11 steps
  uint16_t next = 10;
  in.a.nextCharacterId = &next;
  in.a.depthBase = 2;
  in.a.y = 200;
  in.a.buildType = 8;
  in.a.slideWidth = 720;
  in.a.slideHeight = 540;
  effects::WriteEffectBounce(in.a);
  // the line starts at the object's starting bottom edge: y - (H - height) = 78
  EXPECT_EQ(in.At(0),
            (Tags{"Remove 2", "Shape 10", "Mask 10 2 3", "Move 3 -44,38 s65536,65536 r0,0"}));
  EXPECT_EQ(in.At(11).back(), "Remove 2");
  EXPECT_EQ(in.At(11)[3], "Move 3 100,200 s65536,65536 r0,0");
  EXPECT_EQ(next, 22);

  GenRun one(1);  // one frame shows the end state: in place, no drift
  one.a.nextCharacterId = &next;
  one.a.buildType = 8;
  one.LargeSlide();
  effects::WriteEffectBounce(one.a);
  EXPECT_EQ(one.At(0)[3], "Move 1 100,100 s65536,65536 r0,0");

  // Six frames: the last step falls in the third impact's squash and still lands at full height.
  GenRun six(6);
  six.a.nextCharacterId = &next;
  six.a.buildType = 8;
  six.LargeSlide();
  effects::WriteEffectBounce(six.a);
  const Tags last = six.At(5);
  ASSERT_EQ(last.size(), 5u);
  EXPECT_EQ(last[3], "Move 1 100,100 s65536,65536 r0,0");
}

TEST(Bounce, ByWordEachGlyphMaskedFromItsOwnBottom) {
  // One word of two glyphs with bottoms 83 and 100 at y 0 on 720 x 540 (H = 162): the lines at
  // -(162 - 83) and -(162 - 100), not both at the word's bottom.
  effecttest::DisplayOn display;
  GenRun word(12);
  uint16_t next = 30;
  word.a.nextCharacterId = &next;
  word.a.buildType = 8;
  word.a.y = 0;
  word.LargeSlide();
  static const std::vector<uint16_t> words = {2};
  static const std::vector<text::GlyphBox> boxes = {{0, 60, 15, 83, 0}, {20, 70, 35, 100, 0}};
  word.a.glyphCount = 2;
  word.a.textUnit = 2;
  word.a.wordTable = words;
  word.a.glyphBoxTable = boxes;
  effects::WriteEffectBounce(word.a);
  const std::string lines = testsupport::ReadAll(word.work / (GenRunName(0) + ".xml"));
  const size_t first = lines.find("<clip id=\"30\">squ,0,-79,720,540</clip>");
  EXPECT_NE(first, std::string::npos) << lines;
  EXPECT_NE(lines.find("<clip id=\"31\">squ,0,-62,720,540</clip>"), std::string::npos) << lines;
}

TEST(MaskReveals, CircleMaskedFromFrameZero) {
  GenRun in(21);  // 100 x 80, entrance "Out": frame 0 a point (a diamond), frame 20 unmasked
  uint16_t next = 700;
  in.a.nextCharacterId = &next;
  in.a.depthBase = 2;
  in.a.width = 100;
  in.a.height = 80;
  in.a.buildType = 8;
  in.a.direction = "Out";
  effects::WriteEffectCircle(in.a);
  EXPECT_EQ(in.At(0), (Tags{"Remove 2", "Shape 700", "Mask 700 2 3"}));
  EXPECT_EQ(in.At(10), (Tags{"Remove 2", "Shape 710", "Mask 710 2 3"}));
  EXPECT_EQ(in.At(20), (Tags{"Remove 2", "Move 3 100,100"}));
  EXPECT_EQ(next, 720);

  GenRun one(1);  // one frame: the empty mask depth removed, then the end
  one.a.nextCharacterId = &next;
  effects::WriteEffectCircle(one.a);
  EXPECT_EQ(one.At(0), (Tags{"Remove 0", "Move 1 -80,-40"}));
}

TEST(MaskReveals, DiamondAndItsOneFrameGlyphMasks) {
  GenRun whole(11);  // entrance "Out": masked from frame 0, moved in the last
  uint16_t next = 800;
  whole.a.nextCharacterId = &next;
  whole.a.depthBase = 2;
  whole.a.buildType = 8;
  whole.a.direction = "Out";
  effects::WriteEffectDiamond(whole.a);
  EXPECT_EQ(whole.At(0), (Tags{"Remove 2", "Shape 800", "Mask 800 2 3"}));
  EXPECT_EQ(whole.At(10), (Tags{"Remove 2", "Move 3 100,100"}));
  EXPECT_EQ(next, 810);

  GenRun one(1);  // by character, one frame: the end fragment also removes the masks
  one.a.nextCharacterId = &next;
  one.a.depthBase = 2;
  one.Text(1);
  effects::WriteEffectDiamond(one.a);
  EXPECT_EQ(one.At(0), (Tags{"Remove 3", "Place 3 100,100", "Remove 2", "Shape 810", "Mask 810 2 3",
                             "Place 5 100,100", "Remove 4", "Shape 811", "Mask 811 4 5",
                             "Place 7 100,100", "Remove 6", "Shape 812", "Mask 812 6 7"}));
  EXPECT_EQ(one.End(), (Tags{"Remove 3", "Remove 5", "Remove 7", "Place 3 -80,-40", "Remove 2",
                             "Remove 4", "Remove 6"}));
}

}  // namespace
