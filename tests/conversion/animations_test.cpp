// Animations through the whole conversion: a shape of one slide animated on a click (Appear), a
// text with it (Fade) and a second shape after it (Fly from the left), the two shapes with the
// same sound; read back with the independent decoder and with Debian's swfparser.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/support/swfdecode.h"
#include "tests/support/swfparser.h"
#include "tests/transitions/trans_util.h"

namespace conversion_test {
namespace {

class Animations : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SettingsGuard::SetUp();
    driver::ResetProgressForLoad();
  }
};

std::vector<std::string> FrameTags(const MovieView& view, int frame) {
  std::vector<std::string> out;
  for (const swftest::Tag* tag : view.frames[static_cast<size_t>(frame)].tags) {
    out.push_back(transtest::Describe(*tag));
  }
  return out;
}

TEST_F(Animations, ClickWithAndAfterPrevious) {
  Root root;
  InstallFixture(root, "animations");
  const std::string movie = root / "out.swf";
  ASSERT_EQ(Convert(root, movie, 0, 0), 0) << root.log();
  const MovieView view = ReadMovie(movie);
  ASSERT_TRUE(view.error.empty()) << view.error;
  EXPECT_TRUE(view.checkError.empty()) << view.checkError;
  ASSERT_TRUE(swftest::SwfParserAvailable()) << "swfparser missing (python3-yaswfp)";
  const swftest::SwfParserResult parsed = swftest::RunSwfParser(movie);
  EXPECT_TRUE(parsed.ok) << parsed.problem;
  EXPECT_EQ(view.labels, (std::vector<std::string>{"1.0", "S1", "1.1", "1.2", "1.3", "S2", "1.LAST",
                                                   "L1", "1.END", "END"}));
  // The shapes (60 x 40) and the text (61 x 41) stand at depths 4, 6 and 10. The first
  // frame parks the Appear shape at (-w, -h), hides the faded text there (opacity 0) and puts the
  // flown shape at the left of the slide.
  // A first slide without a transition has no old slide to cut from: its label's frame is its
  // first.
  const int first = view.FrameOf("1.0");
  ASSERT_GT(first, 0);
  const std::vector<std::string> start = FrameTags(view, first);
  for (const char* tag : {"Move 4 -60,-40", "Move 6 -61,-41", "Move 10 -60,160"}) {
    EXPECT_NE(std::find(start.begin(), start.end(), tag), start.end()) << tag;
  }
  // The click step: Appear in its frame 1, the fade's opacity 51 .. 255 (written as 256) with it.
  const int click = view.FrameOf("1.1");
  ASSERT_GT(click, 0);
  const std::vector<std::string> step1 = FrameTags(view, click);
  EXPECT_NE(std::find(step1.begin(), step1.end(), "Move 4 20,20"), step1.end());
  const std::vector<std::string> alphas = {"Move 6 20,90 a51", "Move 6 20,90 a102",
                                           "Move 6 20,90 a153", "Move 6 20,90 a204",
                                           "Move 6 20,90"};
  for (int i = 0; i < 5; ++i) {
    const std::vector<std::string> tags = FrameTags(view, click + i);
    EXPECT_NE(std::find(tags.begin(), tags.end(), alphas[static_cast<size_t>(i)]), tags.end())
        << "frame " << i + 1;
  }
  // After it, the fly from the left: x = -w + (x + w) i / 5.
  const int after = view.FrameOf("1.2");
  ASSERT_GT(after, 0);
  for (int i = 1; i <= 5; ++i) {
    const std::string x = std::to_string(-60 + (120 + 60) * i / 5);
    const std::vector<std::string> tags = FrameTags(view, after + i - 1);
    EXPECT_NE(std::find(tags.begin(), tags.end(), "Move 10 " + x + ",160"), tags.end()) << i;
  }
  // The one sound file of both shapes: defined once, before its first start; started in the
  // first frame of each shape's effect and nowhere else.
  const auto defines = view.TagsOf(swftest::kTagDefineSound);
  ASSERT_EQ(defines.size(), 1u);
  const auto sound = swftest::DecodeDefineSound(*defines[0]);
  ASSERT_TRUE(sound.ok());
  EXPECT_EQ(sound.value.sampleCount, 5500u + 2756u);  // at 11025 Hz, after its lead-in
  std::vector<int> starts;
  for (size_t f = 0; f < view.frames.size(); ++f) {
    for (const swftest::Tag* tag : view.frames[f].tags) {
      if (tag->code != swftest::kTagStartSound) continue;
      EXPECT_EQ(swftest::DecodeStartSound(*tag).value.soundId, sound.value.id);
      EXPECT_LT(defines[0], tag) << "the DefineSound comes first";
      starts.push_back(static_cast<int>(f));
    }
  }
  EXPECT_EQ(starts, (std::vector<int>{click, after}));
}

TEST_F(Animations, Html5SoundTrackHoldsTheSoundOnce) {
  Root root;
  InstallFixture(root, "animations",
                 [](std::vector<std::string>& lines) { SetKey(lines, "HTML5", "1"); });
  WriteAll(root.work() + "vantrelwum.min.js", "//\n");
  WriteAll(root.work() + "media.css", "/**/\n");
  ASSERT_EQ(Convert(root, root / "deck.swf", 0, 0), 0) << root.log();
  const std::string folder = root / "deck.html5.files/";
  const std::string config = ReadAll(folder + "config.xml");
  EXPECT_NE(config.find("<sound>1.wav</sound>"), npos) << config;
  // Slide 1's one sound, 0.25 s after the track's opening silence.
  const size_t record = config.find("<snd>1,");
  ASSERT_NE(record, npos) << config;
  EXPECT_EQ(config.find("<snd>", record + 1), npos) << config;
  EXPECT_NE(config.find(",5.0,5.2</snd>", record), npos) << config;
}

// Three click animations of a 7-character text by character (Fade, one second at 15 frames per
// second: 15 frames a character), their intervals taken from the package's slide: 50 %, 100 %
// and 200 % of the duration. Each step lasts 15 + 6 x interval x 15 frames: 60, 105 and 195.
TEST_F(Animations, ByCharacterIntervalsFromThePackagePerAnimation) {
  Root root;
  const std::string w = root.work();
  ASSERT_TRUE(WriteJpeg(w + "bg.jpg", 320, 240, 200, 200, 200));
  std::string effects;
  for (const char* percent : {"50000", "100000", "200000"}) {
    effects += std::string("<p:par><p:cTn id=\"3\" fill=\"hold\"><p:childTnLst><p:par>") +
               "<p:cTn id=\"5\" presetID=\"10\" presetClass=\"entr\" nodeType=\"clickEffect\">"
               "<p:iterate type=\"lt\"><p:tmPct val=\"" +
               percent +
               "\"/></p:iterate><p:childTnLst><p:set><p:cBhvr><p:cTn id=\"6\" dur=\"1\"/>"
               "</p:cBhvr></p:set></p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:par>";
  }
  WriteAll(w + "zipdata/ppt/slides/slide1.xml",
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?><p:sld><p:timing><p:tnLst><p:par>"
           "<p:cTn id=\"1\" nodeType=\"tmRoot\"><p:childTnLst><p:seq>"
           "<p:cTn id=\"2\" nodeType=\"mainSeq\"><p:childTnLst>" +
               effects +
               "</p:childTnLst></p:cTn></p:seq></p:childTnLst></p:cTn></p:par></p:tnLst>"
               "</p:timing></p:sld>");
  std::vector<std::string> lines = {"LANGUAGE:1",
                                    "SILENTMODE:1",
                                    "LOGFILE:1",
                                    "LOGDIR:" + root.logs(),
                                    "TEMPDIR:" + w,
                                    "PPTVERSION:150",
                                    "FPS:15",
                                    "SIZESCALE:10000",
                                    "SIZEWIDTH:320",
                                    "SIZEHEIGHT:240",
                                    "SLIDECOUNT:1",
                                    "DEBUG:0",
                                    "DIVISION:0",
                                    "SLIDENUM:1",
                                    "BACKGROUND:" + w + "bg.jpg",
                                    "STRINGSTART",
                                    "STRINGZORDER:3",
                                    "STRINGLEFT:20",
                                    "STRINGTOP:90",
                                    "STRINGWIDTH:200",
                                    "STRINGHEIGHT:40"};
  for (int k = 0; k < 7; ++k) {
    const char letter = static_cast<char>('a' + k);
    lines.insert(lines.end(), {std::string("CHAR:") + letter, "ASCII:" + std::to_string(letter),
                               "FONTNAME:Arial", "FONTSIZE:24", "COLOR:0", "CHARTOP:96",
                               "CHARLEFT:" + std::to_string(26 + 14 * k), "CHARHEIGHT:28",
                               "CHARWIDTH:14", "CHAREND"});
  }
  lines.push_back("STRINGEND");
  for (int n = 1; n <= 3; ++n) {
    lines.insert(lines.end(),
                 {"ANIMATION:" + std::to_string(n), "ANIMATIONZORDER:2", "ANIMATIONSHAPEID:2",
                  "ANIMATIONEFFECT:Fade", "ANIMATIONBTYPE:8", "ANIMATIONDURATION:1",
                  "ANIMATIONTEXTUNIT:Character", "ANIMATIONTRIGGER:OnPageClick", "ANIMATIONEND"});
  }
  lines.insert(lines.end(), {"ANIMATIONALLEND", "SLIDEEND"});
  root.Describe(lines);
  const std::string movie = root / "out.swf";
  ASSERT_EQ(Convert(root, movie, 0, 0), 0) << root.log();
  const MovieView view = ReadMovie(movie);
  ASSERT_TRUE(view.error.empty()) << view.error;
  // A step runs from its label to the stop that waits for the next click.
  std::vector<int> lengths;
  for (const char* step : {"1.1", "1.2", "1.3"}) {
    const int start = view.FrameOf(step);
    ASSERT_GE(start, 0) << step;
    int end = start;
    while (end + 1 < static_cast<int>(view.frames.size()) &&
           !HasAction(view.frames[static_cast<size_t>(end)].actions, swftest::kActionStop)) {
      ++end;
    }
    lengths.push_back(end - start);
  }
  EXPECT_EQ(lengths, (std::vector<int>{60, 105, 195})) << testing::PrintToString(view.labels);
}

}  // namespace
}  // namespace conversion_test
