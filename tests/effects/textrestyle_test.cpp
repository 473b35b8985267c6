// Text restyles (BoldReveal, BrushOnUnderline, ChangeFont, ChangeFontStyle): the swaps between a
// text's own characters and its restyled copy, the id handed back, the copy's font and text tags
// and their looks, and every name through the harness.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/effects/generators.h"
#include "engine/swf/glyphtables.h"
#include "tests/effects/effects_util.h"
#include "tests/effects/generator_util.h"

namespace {

using effects::EffectGeneratorArgs;
using effecttest::GeneratorRun;
using effecttest::WriteTable;
using Tags = std::vector<std::string>;
using Generator = int32_t (*)(const EffectGeneratorArgs&);

// Tags as "Font id", "Text id", "Place depth character", "Remove depth".
std::string TellCopies(const swftest::Tag& tag) {
  switch (tag.code) {
    case swftest::kTagDefineFont2:
      return "Font " + std::to_string(swftest::DecodeDefineFont2(tag).value.id);
    case swftest::kTagDefineText2:
      return "Text " + std::to_string(swftest::DecodeDefineText2(tag).value.id);
    case swftest::kTagPlaceObject2: {
      const swftest::PlaceObject p = swftest::DecodePlaceObject2(tag).value;
      return "Place " + std::to_string(p.depth) + " " + std::to_string(p.characterId);
    }
    default:
      return transtest::Describe(tag);
  }
}

Tags Told(const std::vector<swftest::Tag>& tags) {
  Tags out;
  for (const auto& tag : tags) out.push_back(TellCopies(tag));
  return out;
}

// The copy of a three-character text with the counter at 500: font 500, text 501, 502 .. 504.
const Tags kCopy = {"Font 500", "Text 501", "Text 502", "Text 503", "Text 504"};

Tags Joined(Tags a, const Tags& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(TextRestyles, WorkedSwapsAndIdsHandedBack) {
  struct Case {
    const char* what;
    Generator generate;
    double duration;
    uint8_t unit;         // 0 whole text, 1 by character, 2 by word
    double unitDelay;
    int glyphs;           // glyphs of the text (and records of its table)
    int lastFragment;     // the last frame fragment laid down (-1: none)
    std::map<int, Tags> frames;  // fragments checked whole
    Tags end;
    int handedBack;
    int counter;
  };
  const Tags ownGlyphs = {"Remove 2", "Place 2 8", "Place 4 9", "Place 6 10"};
  const std::vector<Case> cases = {
      {"BoldReveal, duration 0, by character, 1 s apart: bold at 1, 13, 25 for good",
       effects::WriteEffectBoldReveal, 0.0, 1, 1.0, 3, 25,
       {{0, Joined(kCopy, ownGlyphs)},
        {1, {"Remove 2", "Place 2 502"}},
        {2, {}},
        {13, {"Remove 4", "Place 4 503"}},
        {25, {"Remove 6", "Place 6 504"}}},
       {"Remove 2", "Remove 4", "Remove 6", "Place 2 501"}, 501, 505},
      {"BoldReveal, 6 frames, by character, 6 apart: bold from j6+1, own again at j6+5",
       effects::WriteEffectBoldReveal, 0.5, 1, 0.5, 3, 17,
       {{1, {"Remove 2", "Place 2 502"}},
        {4, {}},
        {5, {"Remove 2", "Place 2 8"}},
        {7, {"Remove 4", "Place 4 503"}},
        {11, {"Remove 4", "Place 4 9"}},
        {17, {"Remove 6", "Place 6 10"}}},
       {"Remove 2", "Remove 4", "Remove 6", "Place 2 7"}, 7, 505},
      {"BrushOnUnderline, 6 frames, by character: underlined at 1 and again at 5, kept",
       effects::WriteEffectBrushOnUnderline, 0.5, 1, 100.0, 3, 17,
       {{1, {"Remove 2", "Place 2 502"}},
        {5, {"Remove 2", "Place 2 502"}},
        {17, {"Remove 6", "Place 6 504"}}},
       {"Remove 2", "Remove 4", "Remove 6", "Place 2 501"}, 501, 505},
      {"ChangeFont, whole text, one frame: the copy and at once the text again",
       effects::WriteEffectChangeFont, 1.0 / 12 + 0.0001, 0, 10.0, 3, 0,
       {{0, Joined(kCopy, {"Remove 2", "Place 2 7"})}}, {}, 7, 505},
      {"ChangeFontStyle, whole text, 4 frames: the copy from 1, the text back at 3",
       effects::WriteEffectChangeFontStyle, 4.0 / 12 + 0.0001, 3, 10.0, 3, 3,
       {{0, kCopy}, {1, {"Remove 2", "Place 2 501"}}, {2, {}}, {3, {"Remove 2", "Place 2 7"}}},
       {}, 7, 505},
      {"ChangeFontStyle, duration 0, whole text: the copy at frame 1 for good",
       effects::WriteEffectChangeFontStyle, 0.0, 0, 10.0, 3, 1,
       {{0, kCopy}, {1, {"Remove 2", "Place 2 501"}}}, {}, 501, 505},
      {"BrushOnUnderline, duration 0, whole text: the copy at frame 1 for good",
       effects::WriteEffectBrushOnUnderline, 0.0, 0, 10.0, 3, 1,
       {{0, kCopy}, {1, {"Remove 2", "Place 2 501"}}}, {}, 501, 505},
      {"BrushOnUnderline, duration 0, by character: every letter underlined at 1, the end on it",
       effects::WriteEffectBrushOnUnderline, 0.0, 1, 100.0, 3, 1,
       {{0, Joined(kCopy, ownGlyphs)},
        {1, {"Remove 2", "Place 2 502", "Remove 4", "Place 4 503", "Remove 6", "Place 6 504"}}},
       {"Remove 2", "Remove 4", "Remove 6", "Place 2 501"}, 501, 505},
      {"BoldReveal by character without glyphs: nothing at all",
       effects::WriteEffectBoldReveal, 1.0, 1, 10.0, 0, -1, {}, {}, 7, 500},
      {"BoldReveal, table shorter than the text: no copy, no swap",
       effects::WriteEffectBoldReveal, 0.5, 1, 0.5, 4, 23,
       {{0, {"Remove 2", "Place 2 8", "Place 4 9", "Place 6 10", "Place 8 11"}}, {1, {}}},
       {"Remove 2", "Remove 4", "Remove 6", "Remove 8", "Place 2 7"}, 7, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GeneratorRun run;
    std::vector<text::GlyphBox> boxes;
    for (int k = 0; k < c.glyphs; ++k) boxes.push_back({20 * k, 0, 20 * k + 15, 30, 0});
    run.Glyphs(boxes, c.unit);
    run.a.duration = c.duration;
    run.a.unitDelay = c.unitDelay;
    run.a.fontName = "DejaVu Serif";
    run.a.styleBits = 1;
    uint16_t handedBack = 0;
    run.a.finalCharacterId = &handedBack;
    WriteTable(run, 3);
    c.generate(run.a);
    EXPECT_EQ(handedBack, c.handedBack);
    EXPECT_EQ(run.counter, c.counter);
    for (int f = 0; f <= c.lastFragment; ++f) EXPECT_TRUE(run.Has(static_cast<uint16_t>(f))) << f;
    EXPECT_FALSE(run.Has(static_cast<uint16_t>(c.lastFragment + 1)));
    for (const auto& [f, tags] : c.frames) {
      EXPECT_EQ(Told(run.Raw(static_cast<uint16_t>(f))), tags) << "fragment " << f;
    }
    if (c.lastFragment >= 0 || c.glyphs > 0 || c.duration == 0.0) {
      EXPECT_EQ(Told(testsupport::SplitTags(testsupport::ReadBytes(
                    run.work / assembly::AnimEndFragmentName(0)))),
                c.end);
    }
  }
}

TEST(TextRestyles, ByWordLaysEmptyFragmentsUpToTheGlyphBound) {
  GeneratorRun run;  // two words of 1 and 2 glyphs, 4 frames, 6 frames apart
  run.Glyphs({{0, 0, 15, 30, 0}, {20, 0, 35, 30, 0}, {40, 0, 55, 30, 0}}, 2, {1, 2});
  run.a.duration = 4.0 / 12 + 0.0001;
  run.a.unitDelay = 0.5;
  WriteTable(run, 3);
  effects::WriteEffectBoldReveal(run.a);
  EXPECT_EQ(Told(run.Raw(7)), (Tags{"Remove 4", "Place 4 503", "Remove 6", "Place 6 504"}));
  EXPECT_EQ(Told(run.Raw(9)), (Tags{"Remove 4", "Place 4 9", "Remove 6", "Place 6 10"}));
  // The glyph bound: (3 - 1) x 6 + 3 = 15, past the last word's window (9).
  for (int f = 10; f <= 15; ++f) EXPECT_EQ(Told(run.Raw(static_cast<uint16_t>(f))), Tags{}) << f;
  EXPECT_FALSE(run.Has(16));
}

TEST(TextRestyles, NoCopyPastCharacterId65535) {
  // The copy takes ids start .. start + 4 and leaves the counter at start + 5, at most 65535.
  for (uint16_t start : {65531, 65530}) {
    GeneratorRun run;
    run.counter = start;
    run.Glyphs({{0, 0, 15, 30, 0}, {20, 0, 35, 30, 0}, {40, 0, 55, 30, 0}}, 0);
    run.a.duration = 0.0;
    uint16_t handedBack = 0;
    run.a.finalCharacterId = &handedBack;
    WriteTable(run, 3);
    effects::WriteEffectBoldReveal(run.a);
    const bool fits = start == 65530;
    EXPECT_EQ(handedBack, fits ? 65531 : 7) << start;
    EXPECT_EQ(run.counter, fits ? 65535 : start);
    EXPECT_EQ(Told(run.Raw(1)), (fits ? Tags{"Remove 2", "Place 2 65531"} : Tags{})) << start;
  }
}

// The copy's looks as its "<cha>" lines tell them (face, "bold "/"italic ", underline flag) and
// its DefineText2 records (two for an embossed character, half height for a subscript).
TEST(TextRestyles, CopiesTakeTheirFaceAndStyleBits) {
  struct Case {
    Generator generate;
    int32_t recordStyle;
    int32_t styleBits;
    const char* cha;  // the first character's line from its face on
    size_t records;   // DefineText2 records of the first character
    int height;       // their height, twips
  };
  const std::vector<Case> cases = {
      {effects::WriteEffectBoldReveal, 0x01, 0, "DejaVu Sans,20,", 1, 400},
      {effects::WriteEffectBrushOnUnderline, 0x02, 0, "DejaVu Sans,20,", 1, 400},
      {effects::WriteEffectChangeFont, 0x05, 0, "DejaVu Serif,20,", 1, 400},
      // bold, italic, subscript and emboss with bits "italic": the subscript and emboss stay
      {effects::WriteEffectChangeFontStyle, 0x4B, 0x02, "DejaVu Sans,20,", 2, 200},
  };
  const std::vector<std::string> styles = {"bold ,0", "italic ,1", "bold ,1", "italic ,0"};
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    effecttest::DisplayOn display;
    GeneratorRun run;
    run.Glyphs({{0, 0, 15, 30, 0}, {20, 0, 35, 30, 0}, {40, 0, 55, 30, 0}}, 0);
    run.a.fontName = "DejaVu Serif";
    run.a.styleBits = c.styleBits;
    WriteTable(run, 3, c.recordStyle);
    c.generate(run.a);
    const std::vector<std::string> lines = run.Lines(0);
    // The copy is a text block of its own to the HTML5 player: its characters, then its id.
    ASSERT_GE(lines.size(), 2u) << i;
    EXPECT_EQ(lines[0], "<string>");
    EXPECT_NE(lines[1].find(std::string("<cha><val>65,") + c.cha), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("," + styles[i] + "</val>"), std::string::npos) << lines[1];
    bool found = false;
    for (const swftest::Tag& tag : run.Raw(0)) {
      if (tag.code == swftest::kTagDefineFont2) {
        const auto font = swftest::DecodeDefineFont2(tag);
        ASSERT_TRUE(font.ok()) << font.error;
        EXPECT_EQ(font.value.codes, (std::vector<uint16_t>{'A', 'B', 'C'}));
      }
      if (tag.code != swftest::kTagDefineText2) continue;
      const auto text = swftest::DecodeDefineText2(tag);
      ASSERT_TRUE(text.ok()) << text.error;
      if (text.value.id != 502) continue;
      found = true;
      ASSERT_EQ(text.value.records.size(), c.records) << i;
      for (const auto& r : text.value.records) {
        EXPECT_EQ(r.fontId, 500);
        EXPECT_EQ(r.height, c.height) << i;
      }
    }
    EXPECT_TRUE(found) << i;
  }
}

// Every name through the harness: one-second, one-frame and zero-size cases by text unit,
// the copy's ids consecutive from the counter, the id the record keeps.
TEST(TextRestyles, EveryNameThroughTheHarness) {
  const std::string text =
      "display 1\nrecord 1 characterId 40\nrecord 1 pieceCount 4\nrecord 1 x 100\n"
      "record 1 y 50\nrecord 1 width 60\nrecord 1 height 30\nrecord 1 alpha 255\n"
      "word 1\nword 2\nrecord 1 lastWord 1\n"
      "glyph 40 65 20 0 DejaVu Sans\nglyph 40 66 20 0 DejaVu Sans\nglyph 40 67 20 0 DejaVu Sans\n"
      "nextCharacterId 300\nobjectIndex 0\nbuildType 5\nfontName DejaVu Serif\nstyleBits 3\n";
  const std::string boxes = "box 0 0 15 30 0\nbox 20 0 35 30 0\nbox 40 0 55 30 0\n";
  struct Variant {
    std::string lines;
    bool copy;
  };
  const std::vector<Variant> variants = {
      {boxes + "duration 1\ntextUnit 0\n", true},
      {boxes + "duration 1\ntextUnit 2\nunitDelay 0.1\n", true},
      {boxes + "duration 0.0834\ntextUnit 1\nunitDelay 0.1\n", true},
      {"box 5 5 5 5 0\nbox 5 5 5 5 0\nbox 5 5 2 2 0\nduration 1\ntextUnit 1\nunitDelay 0.1\n"
       "record 1 width 0\nrecord 1 height 0\n",
       true},
      {boxes + "duration 1\ntextUnit 1\nrecord 1 pieceCount 1\n", false},
  };
  for (const char* name : {"BoldReveal", "BrushOnUnderline", "ChangeFont", "ChangeFontStyle"}) {
    for (const Variant& v : variants) {
      SCOPED_TRACE(std::string(name) + ": " + v.lines);
      effecttest::HarnessRun run;
      // The program itself once, the same code in-process after (a program start costs 0.4 s).
      const std::string fixture = text + "effectName " + name + "\n" + v.lines;
      if (&v == &variants.front() && std::string(name) == "ChangeFontStyle") {
        effecttest::RunHarnessProgram(run, fixture);
      } else {
        effecttest::RunHarness(run, fixture);
      }
      ASSERT_EQ(run.exitCode, 0) << run.output;
      // Fragments of the text part (animation 1): the copy first in frame 0, placed from ids
      // 301 on; every placed character is the text's own or the copy's.
      const std::string first = "AN000100.000";
      if (!v.copy) {
        EXPECT_FALSE(run.Has(first));
        EXPECT_NE(run.output.find("nextCharacterId 300"), std::string::npos) << run.output;
        continue;
      }
      const Tags frame0 = run.Tags(first);
      ASSERT_GE(frame0.size(), 5u);
      EXPECT_EQ(Tags(frame0.begin(), frame0.begin() + 5),
                (Tags{"DefineFont2", "DefineText2", "DefineText2", "DefineText2", "DefineText2"}));
      EXPECT_NE(run.output.find("nextCharacterId 305"), std::string::npos) << run.output;
      const std::string lines = run.Bytes(first + ".xml");
      EXPECT_NE(lines.find("<cha><val>65,"), std::string::npos);
      const bool kept = std::string(name) == "BrushOnUnderline";
      const std::string record = run.output.substr(0, run.output.find('\n'));
      EXPECT_EQ(record.substr(record.rfind(' ') + 1), kept ? "301" : "40") << record;
    }
  }
}

}  // namespace
