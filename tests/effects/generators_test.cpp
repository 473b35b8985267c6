// The generators through the harness: worked values of the fade, motion and peek effects, the
// one-frame case of each, the glyph modes and the after-effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/effects/effects_util.h"

namespace {

using effecttest::Frame;
using effecttest::HarnessRun;
using effecttest::RunHarness;
using Tags = std::vector<std::string>;

// One object of w x h at (x, y) as record 0 (a shape without text), then the request lines.
std::string Shape(int x, int y, int w, int h, const std::string& request, int alpha = 255) {
  // The start position is set equal to x and y, so an effect has one rest place to leave from or
  // come to. The request comes last and each line ends in a newline, so a caller can append more
  // request lines to the returned string.
  return "record 0 characterId 7\nrecord 0 pieceCount 1\nrecord 0 x " + std::to_string(x) +
         "\nrecord 0 y " + std::to_string(y) + "\nrecord 0 startX " + std::to_string(x) +
         "\nrecord 0 startY " + std::to_string(y) + "\nrecord 0 width " + std::to_string(w) +
         "\nrecord 0 height " + std::to_string(h) + "\nrecord 0 alpha " + std::to_string(alpha) +
         "\n" + request;
}

// An effect of F frames steps from i = 0 to F - 1 and divides by F - 1, so the first frame has the
// exact start value and the last one the exact end value. With F = 4 the opacity is 255 x i / 3:
// 0, 85, 170, 255. A hidden object is parked at minus its own width and height, here -80,-40,
// which leaves none of it on the slide.
TEST(FadeEffect, EntranceOverFourFramesAndExitHidesAtZero) {
  // Durations sit slightly above k/12 because the frame count is truncated: 0.3334 x 12 = 4.0008
  // gives 4, while a value just below 4/12 would give 3.
  HarnessRun in;
  // duration 4/12: F = 4.
  RunHarness(in, Shape(100, 50, 80, 40, "effectName Fade\nbuildType 8\nduration 0.3334\n"));
  ASSERT_EQ(in.exitCode, 0);
  EXPECT_EQ(in.Tags(Frame(0)), (Tags{"Move 2 -80,-40"}));
  EXPECT_EQ(in.Tags(Frame(1)), (Tags{"Move 2 100,50 a85"}));
  EXPECT_EQ(in.Tags(Frame(2)), (Tags{"Move 2 100,50 a170"}));
  EXPECT_EQ(in.Tags(Frame(3)), (Tags{"Move 2 100,50"}));  // 255 written as 256
  EXPECT_FALSE(in.Has(Frame(4)));

  HarnessRun out;  // alpha 200 over F = 5: 200, 150, 100, 50, then hidden
  RunHarness(out, Shape(100, 50, 80, 40, "effectName Fade\nbuildType 5\nduration 0.4167\n", 200));
  EXPECT_EQ(out.Tags(Frame(0)), (Tags{"Move 2 100,50 a200"}));
  EXPECT_EQ(out.Tags(Frame(3)), (Tags{"Move 2 100,50 a50"}));
  EXPECT_EQ(out.Tags(Frame(4)), (Tags{"Move 2 -80,-40"}));
  // The record handed back keeps the place 100,50 and the opacity 200 the exit began with, not the
  // parked -80,-40 of its last frame. The closing 1 0 differs from the 1 1 of an object that stays
  // on the slide.
  EXPECT_NE(out.output.find("record 0 100 50 0 200 1.0000 1.0000 1 0"), std::string::npos)
      << out.output;
}

// Scales are 16.16 fixed point, so 65536 is 1.0, and a scaled object is shifted by half its lost
// or gained width to keep its centre. Expand starts at scale 0.5: 40 + 200 x 0.5 / 2 = 90. Fold
// starts at scale 2: 40 - 100 = -60. Ascend starts 54 pixels low, a tenth of the slide height, and
// rises 54 / 9 = 6 pixels a frame, from 154 to 148.
TEST(SlideEffects, WorkedStartsAndEnds) {
  struct Case {
    // Must end in a newline, because the loop appends the duration line directly to it.
    const char* request;
    int frame;
    const char* tag;
  };
  // Shape 200 x 40 at (40, 100) on a 720 x 540 slide, F = 10.
  const std::vector<Case> cases = {
      {"effectName Ascend\nbuildType 8\n", 0, "Move 2 40,154 s65536,65536 r0,0 a0"},
      {"effectName Ascend\nbuildType 8\n", 1, "Move 2 40,148 s65536,65536 r0,0 a28"},
      {"effectName Ascend\nbuildType 8\n", 9, "Move 2 40,100 s65536,65536 r0,0 a255"},
      {"effectName Descend\nbuildType 8\n", 0, "Move 2 40,46 s65536,65536 r0,0 a0"},
      {"effectName Expand\nbuildType 8\n", 0, "Move 2 90,100 s32768,65536 r0,0 a0"},
      {"effectName Expand\nbuildType 8\n", 9, "Move 2 40,100 s65536,65536 r0,0 a255"},
      // the base ends 144 px left of x; the centre term adds the half width back
      {"effectName Glide\nbuildType 5\n", 9, "Move 2 -4,100 s0,65536 r0,0 a0"},
      {"effectName Fold\nbuildType 8\n", 0, "Move 2 -60,540 s131072,65536 r0,0 a0"},
  };
  for (const Case& c : cases) {
    HarnessRun run;
    RunHarness(run, Shape(40, 100, 200, 40, std::string(c.request) + "duration 0.8334\n"));
    const Tags tags = run.Tags(Frame(c.frame));
    // Fatal on purpose: tags[0] below would read past the end of an empty list if the frame were
    // missing or had no tags.
    ASSERT_EQ(tags.size(), 1u) << c.request;
    EXPECT_EQ(tags[0], c.tag) << c.request << " frame " << c.frame;
  }
}

// Two seconds give 24 frames, so step 12 is -80 + 180 x 12 / 23 = 13.9, truncated to 13. The start
// -80 is the object's own width left of the slide.
TEST(MotionEffects, FlyFrameTwelveAndCrawlIsFlyByteForByte) {
  const std::string fly = Shape(100, 50, 80, 40, "buildType 8\ndirection Left\nduration 2.0\n");
  HarnessRun a, b;
  RunHarness(a, fly + "effectName Fly\n");
  RunHarness(b, fly + "effectName Crawl\n");
  EXPECT_EQ(a.Tags(Frame(0)), (Tags{"Move 2 -80,50"}));
  EXPECT_EQ(a.Tags(Frame(12)), (Tags{"Move 2 13,50"}));
  EXPECT_EQ(a.Tags(Frame(23)), (Tags{"Move 2 100,50"}));
  // The raw fragment bytes are compared rather than the decoded tags, so a difference in encoding
  // that decodes to the same move would fail too.
  for (int f = 0; f < 24; ++f) EXPECT_EQ(a.Bytes(Frame(f)), b.Bytes(Frame(f))) << f;
  EXPECT_EQ(a.Bytes("ANIM0000.END"), b.Bytes("ANIM0000.END"));
}

// Path coordinates are fractions of the slide added to the object's position: 0.25 x 720 = 180
// takes x from 100 to 280 in the last of six frames. The record must come back with that end
// position, so that whatever uses it next starts from where the object now stands.
TEST(MotionEffects, ArcUpFollowsThePathAndHandsBackItsEnd) {
  HarnessRun run;
  RunHarness(run,
             Shape(100, 50, 80, 40,
                   "effectName ArcUp\nbuildType 8\nduration 0.5\nmotionPath M 0 0 L 0.25 0\n"));
  EXPECT_EQ(run.Tags(Frame(0)), (Tags{"Move 2 100,50"}));
  EXPECT_EQ(run.Tags(Frame(5)), (Tags{"Move 2 280,50"}));
  EXPECT_NE(run.output.find("record 0 280 50 "), std::string::npos) << run.output;

  HarnessRun left;  // a start left of the slide: the origin enters as 65526 and comes back
  RunHarness(
      left,
      Shape(-10, 50, 80, 40,
            "effectName ArcUp\nbuildType 8\nduration 0.5\nmotionPath M 0 0 l -0.00347222 0\n"));
  // The step is -0.00347222 x 720, about -2.5. Taken from 65526 that is 65523.5, cut to 65523,
  // which is -13 as a signed 16-bit value. Truncating -12.5 directly would give -12, so this value
  // tells the two orders of conversion apart.
  EXPECT_EQ(left.Tags(Frame(5)), (Tags{"Move 2 -13,50"}));
  EXPECT_NE(left.output.find("record 0 -13 50 "), std::string::npos) << left.output;
}

// CenterRevolve is hidden in frame 0 and starts its curve in frame 1: y falls from 280 to the rest
// value 100 while x swings out to 110 and back to 0. The middle frame is checked because the two
// ends share x = 0 and would also fit a straight line.
TEST(MotionEffects, CreditsAndCenterRevolve) {
  HarnessRun revolve;  // F = 11 at (0, 100) on 720 x 540
  RunHarness(revolve,
             Shape(0, 100, 80, 40, "effectName CenterRevolve\nbuildType 8\nduration 0.9167\n"));
  EXPECT_EQ(revolve.Tags(Frame(0)), (Tags{"Move 2 -80,-40"}));
  EXPECT_EQ(revolve.Tags(Frame(1)), (Tags{"Move 2 0,280"}));
  EXPECT_EQ(revolve.Tags(Frame(5)), (Tags{"Move 2 110,224"}));
  EXPECT_EQ(revolve.Tags(Frame(10)), (Tags{"Move 2 0,100"}));

  HarnessRun credits;  // F = 1: the single frame shows the end
  RunHarness(credits, Shape(0, 100, 80, 40, "effectName Credits\nbuildType 8\nduration 0.0834\n"));
  // The end lies one slide height above the start: 100 - 540 = -440, well clear of the slide for
  // an object 40 pixels high.
  EXPECT_EQ(credits.Tags(Frame(0)), (Tags{"Move 2 0,-440"}));
  EXPECT_NE(credits.output.find(" 0 0 -1 0"), std::string::npos)
      << credits.output;  // hidden at both
}

// The object starts one width to the left, at 200 - 100 = 100, and slides to 200 under a mask at
// depth 1 that clips depth 2. Step 1 is 100 + 100 x 1 / 11 = 109.09, truncated to 109.
TEST(PeekEffect, EntranceLeftUnderItsMask) {
  HarnessRun run;  // 100 x 40 at (200, 50), N = 12
  RunHarness(run, Shape(200, 50, 100, 40,
                        "effectName Peek\nbuildType 8\ndirection Left\nduration 1.0\n"
                        "nextCharacterId 300\n"));
  // The order matters: depth 1 is cleared before the mask takes it, and the mask's shape is
  // defined before it is placed.
  EXPECT_EQ(run.Tags(Frame(0)), (Tags{"Remove 1", "Shape 300", "Mask 300 1 2", "Move 2 100,50"}));
  EXPECT_EQ(run.Tags(Frame(1)), (Tags{"Move 2 109,50"}));
  // The last frame takes the mask away itself, which is why the end fragment checked below is
  // empty.
  EXPECT_EQ(run.Tags(Frame(11)), (Tags{"Move 2 200,50", "Remove 1"}));
  EXPECT_NE(run.output.find("nextCharacterId 301"), std::string::npos);
  EXPECT_EQ(run.Bytes("ANIM0000.END"), "");
}

TEST(OneFrameEffects, ShowTheirEndState) {
  struct Case {
    const char* request;
    Tags frame0;
  };
  // The Peek exit still defines, places and removes its mask within the one frame, so depth 1 is
  // free again afterwards. Its mask takes id 100, the first one given when the request sets no
  // nextCharacterId.
  const std::vector<Case> cases = {
      {"effectName Fade\nbuildType 8\n", {"Move 2 100,50"}},
      {"effectName Fly\nbuildType 8\ndirection Left\n", {"Move 2 100,50"}},
      {"effectName Peek\nbuildType 5\ndirection Up\n",
       {"Remove 1", "Shape 100", "Mask 100 1 2", "Move 2 -80,-40", "Remove 1"}},
  };
  for (const Case& c : cases) {
    HarnessRun run;
    RunHarness(run, Shape(100, 50, 80, 40, std::string(c.request) + "duration 0.0834\n"));
    EXPECT_EQ(run.Tags(Frame(0)), c.frame0) << c.request;
    EXPECT_FALSE(run.Has(Frame(1))) << c.request;
  }
}

// A text of four one-glyph words as records 0 (its shape, not placed) and 1.
std::string Text(const std::string& request) {
  // The word lines count glyphs per word, and firstWord and lastWord are inclusive. With one glyph
  // in each word, building by character and by word give the same four units.
  std::string t =
      "record 1 characterId 40\nrecord 1 pieceCount 5\nrecord 1 x 10\nrecord 1 y 20\n"
      "record 1 width 100\nrecord 1 height 30\nrecord 1 firstWord 0\nrecord 1 lastWord 3\n"
      "record 1 firstGlyph 0\nword 1\nword 1\nword 1\nword 1\n";
  for (int k = 0; k < 4; ++k) {
    // Boxes are 15 pixels wide with a step of 20, so the glyphs lie at 0-15, 20-35, 40-55 and
    // 60-75 and never touch.
    t += "box " + std::to_string(k * 20) + " 0 " + std::to_string(k * 20 + 15) + " 30 0\n";
  }
  return t + "animationNumber 2\n" + request;
}

// Every mask effect takes its mask ids from the one counter, which never wraps: with two ids
// left the later masks are left out rather than given 65535, 0, 1 ..., ids the movie already uses.
TEST(MaskIds, NoMaskEffectWrapsPast65535) {
  // Each entry follows "effectName " directly, so the text after an embedded newline becomes a
  // request line of its own, such as the direction or subtype the effect needs.
  const std::vector<std::string> effects = {"Blinds\ndirection Horizontal",
                                            "Bounce",
                                            "Box\ndirection In",
                                            "Checkerboard\ndirection Horizontal",
                                            "Circle\ndirection In",
                                            "Diamond\ndirection In",
                                            "Dissolve",
                                            "EaseIn",
                                            "Peek\ndirection Left",
                                            "Plus\ndirection In",
                                            "RandomBars\ndirection Horizontal",
                                            "Split\ndirection HorizontalIn",
                                            "Strips\ndirection DownLeft",
                                            "Wedge",
                                            "Wheel\nsubType Spokes2",
                                            "Wipe\ndirection Right"};
  for (const std::string& effect : effects) {
    HarnessRun run;  // four glyphs by character, a mask each in frame 0 or step 1 at least
    RunHarness(run, Text("effectName " + effect +
                         "\nbuildType 8\ntextUnit 1\nduration 1.0\n"
                         "nextCharacterId 65533\n"));
    ASSERT_EQ(run.exitCode, 0) << effect << run.output;
    Tags shapes;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(run.work.folder())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("AN", 0) == 0) names.push_back(name);
    }
    // Directory iteration has no defined order. The frame numbers in the names are zero-padded, so
    // sorting by name puts the shapes in frame order, as the list below expects.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      for (const std::string& tag : run.Tags(name)) {
        if (tag.rfind("Shape ", 0) == 0) shapes.push_back(tag);
      }
    }
    // The exact list shows that both remaining ids are used once and in order, and that no further
    // shape is defined. The counter then rests at 65535, which is itself never handed out.
    EXPECT_EQ(shapes, (Tags{"Shape 65533", "Shape 65534"})) << effect;
    EXPECT_NE(run.output.find("nextCharacterId 65535"), std::string::npos) << effect << run.output;
  }
}

// Frame 0 replaces the whole text at depth 2 with its glyphs at depths 2, 4, 6 and 8, parked at
// minus the text's size, 100 x 30. A delay of 0.5 s is 0.5 x 12 = 6 frames between switches.
TEST(GlyphModes, AppearByCharacterSwitchesOneGlyphAfterAnother) {
  HarnessRun run;  // unitDelay 0.5: d = 6, glyphs switch in frames 1, 7, 13, 19
  RunHarness(run,
             Text("effectName Appear\nanimationTo 1\nbuildType 8\ntextUnit 1\nunitDelay 0.5\n"));
  EXPECT_EQ(run.Tags("AN000300.000"), (Tags{"Remove 2", "Place 2 -100,-30", "Place 4 -100,-30",
                                            "Place 6 -100,-30", "Place 8 -100,-30"}));
  for (int f : {1, 7, 13, 19}) {
    // The frame extension has three digits; this padding is right for frame numbers below 100.
    const std::string name = "AN000300." + std::string(f < 10 ? "00" : "0") + std::to_string(f);
    EXPECT_EQ(run.Tags(name).size(), 1u) << name;
  }
  // The fourth glyph moves to the text's own origin 10,20 although its box starts at 60, so a
  // glyph's offset within the text is not part of the move.
  EXPECT_EQ(run.Tags("AN000300.019"), (Tags{"Move 8 10,20"}));
  EXPECT_TRUE(run.Has("AN000300.019"));
  EXPECT_FALSE(run.Has("AN000300.020"));
  // At the end the glyphs are removed and the whole text returns at depth 2, so later steps can
  // treat it as one object again.
  EXPECT_EQ(run.Tags("ANIM0003.END"),
            (Tags{"Remove 2", "Remove 4", "Remove 6", "Remove 8", "Place 2 10,20"}));
}

// The three after-effects differ in when they act: Hide parks the glyphs in the entrance's own
// last frame, while Dim and HideOnClick write to the next step's SP1 fragment and leave the
// entrance visible until then.
TEST(AfterEffects, HideDimAndHideOnClick) {
  HarnessRun hide;  // 4 glyphs, F = 12, unitDelay 10%: s = 1.2, f = trunc(3 x 1.2 + 11) = 14
  RunHarness(hide,
             Text("effectName Fly\nbuildType 8\ntextUnit 1\nduration 1.0\nafterEffect Hide\n"));
  const Tags last = hide.Tags("AN000300.014");
  // Guards the iterator arithmetic below: end() - 4 is undefined on a shorter list.
  ASSERT_GE(last.size(), 4u);
  EXPECT_EQ(Tags(last.end() - 4, last.end()),
            (Tags{"Move 2 -100,-30", "Move 4 -100,-30", "Move 6 -100,-30", "Move 8 -100,-30"}));
  EXPECT_EQ(hide.Tags("ANIM0003.END").back(), "Move 2 -100,-30");
  EXPECT_NE(hide.output.find("record 1 10 20 0 255 1.0000 1.0000 0 0"), std::string::npos)
      << hide.output;

  HarnessRun dim;  // by word: one flat recolour per glyph into the next-step fragment
  RunHarness(dim, Text("effectName Fade\nbuildType 8\ntextUnit 2\nduration 0.5\nafterEffect Dim\n"
                       "dimColor 0x808080\n"));
  EXPECT_EQ(dim.Tags("ANIM0003.SP1"), (Tags{"Move 2 m0", "Move 4 m0", "Move 6 m0", "Move 8 m0"}));
  // 8421504 is 0x808080 in decimal.
  EXPECT_NE(dim.output.find(" 8421504 "), std::string::npos) << dim.output;  // endFillColor

  HarnessRun click;
  RunHarness(click, Text("effectName Fade\nbuildType 8\ntextUnit 1\nduration 0.5\n"
                         "afterEffect HideOnClick\n"));
  // One move at depth 2 hides the text as a whole, unlike the dim run above, which addresses four
  // separate glyphs.
  EXPECT_EQ(click.Tags("ANIM0003.SP1"), (Tags{"Move 2 -100,-30"}));
}

// The empty paragraph takes neither a depth nor a character. The first paragraph's two glyphs use
// two depths each, so the next one starts at 10 + 4 = 14. Character 46 is 40 plus the 6 pieces,
// and 49 leaves room for the first paragraph's own character and its two glyphs.
TEST(Paragraphs, SplitAtFirstAnimationAndRejoinAtTheEnd) {
  // Paragraphs of 2, 0 and 3 glyphs; character 40 of 6 pieces; the five pieces of record 0 give
  // the text the depth base 9: paragraph characters 46 at depth 10 and 49 at depth 14.
  const std::string text =
      "display 1\nrecord 0 pieceCount 5\nrecord 2 characterId 0\nrecord 3 characterId 40\n"
      "record 3 pieceCount 6\nrecord 3 x 5\nrecord 3 y 6\nrecord 3 width 90\nrecord 3 height 30\n"
      "record 3 byParagraph 1\nrecord 3 paragraphGlyphs 2,0,3\nrecord 3 firstWord 0\n"
      "record 3 lastWord 2\nword 2\nword 3\nobjectIndex 2\nparagraph 1\n"
      "firstParagraphAnimation 1\neffectName Fade\nbuildType 8\nduration 0.5\n"
      "afterEffect Hide\n";
  HarnessRun run;
  RunHarness(run, text);
  const Tags frame0 = run.Tags("AN000100.000");
  ASSERT_GE(frame0.size(), 3u);
  EXPECT_EQ(Tags(frame0.begin(), frame0.begin() + 3),
            (Tags{"Remove 10", "Place 10 5,6", "Place 14 5,6"}));
  // Both paragraphs go and the whole text returns at depth 10, but parked at minus its size, 90 x
  // 30, because the after-effect is Hide.
  EXPECT_EQ(run.Tags("ANIMALL.END"), (Tags{"Remove 10", "Remove 14", "Place 10 -90,-30"}));
  // The decoded Place tags show depth and position but no character, so the ids 46 and 49 are
  // checked in the display twin, which exists because the request has "display 1".
  EXPECT_NE(run.Bytes("AN000100.000.xml").find("<po>10,46,5,6,,,0,255</po>"), std::string::npos);
  EXPECT_NE(run.Bytes("AN000100.000.xml").find("<po>14,49,5,6,,,0,255</po>"), std::string::npos);
}

// An unknown name is not an error. With a motion path the object travels it, 100 + 0.25 x 720 =
// 280, and the record keeps that end. Without one, each checked frame repeats the rest position
// for the full 0.25 x 12 = 3 frames, so the timing still holds.
TEST(NoMatch, UnknownNameFollowsItsPathOrHolds) {
  HarnessRun path;
  RunHarness(path,
             Shape(100, 50, 80, 40,
                   "effectName Unheard\nbuildType 8\nduration 0.5\nmotionPath M 0 0 L 0.25 0\n"));
  EXPECT_EQ(path.Tags(Frame(5)), (Tags{"Move 2 280,50"}));
  EXPECT_NE(path.output.find("record 0 280 50 0 255 1.0000 1.0000 1 1"), std::string::npos)
      << path.output;
  HarnessRun hold;
  RunHarness(hold, Shape(100, 50, 80, 40, "effectName Unheard\nbuildType 8\nduration 0.25\n"));
  EXPECT_EQ(hold.Tags(Frame(0)), (Tags{"Move 2 100,50"}));
  EXPECT_EQ(hold.Tags(Frame(2)), (Tags{"Move 2 100,50"}));
  EXPECT_FALSE(hold.Has(Frame(3)));
  EXPECT_NE(hold.output.find("record 0 100 50 0 255 1.0000 1.0000 1 1"), std::string::npos);
}

}  // namespace
