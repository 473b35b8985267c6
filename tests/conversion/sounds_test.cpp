// Sounds of whole conversions: slide sounds named in the web-page export (defined once, started
// on every slide that names them), the page's background sound as a fallback, the HTML5 sound
// track, refused sound files, and a shape's sound clip over two slides of a divided output.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/core/engine.h"
#include "engine/driver/entry.h"
#include "engine/slides/moviecontext.h"
#include "engine/slides/shapemedia.h"
#include "tests/conversion/conversion_util.h"
#include "tests/conversion/shared_buttons_deck.h"
#include "tests/entry/entry_util.h"
#include "tests/support/as3compiler.h"
#include "tests/support/files.h"
#include "tests/support/hexbytes.h"
#include "tests/support/mediafiles.h"
#include "tests/support/swfdecode.h"
#include "tests/support/swfparser.h"

namespace conversion_test {
namespace {

class Sounds : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SettingsGuard::SetUp();
    ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded()) << "libpicconv.so beside the engine";
    Install(root_);
  }
  // The export pages, sounds and backgrounds of the deck in a root's work folder.
  void Install(entry_test::Root& root) {
    const entry_test::Root& root_ = root;
    const std::string files = root_.work() + kFiles + "/";
    std::filesystem::create_directory(files);
    const std::string link =
        "<html><head><link rel=File-List\n href=\"./deck_files/filelist.xml\">"
        "</head></html>\n";
    WriteAll(root_.work() + "convert.htm", link);
    WriteAll(root_.work() + "convert2.htm", link);
    WriteAll(files + "filelist.xml",
             "<xml>\n <o:File HRef=\"slide0001.htm\"/>\n <o:File HRef=\"slide0002.htm\"/>\n"
             " <o:File HRef=\"slide0003.htm\"/>\n</xml>\n");
    Page(root_, 1,
         "<p:sound name=\"tone\" href=\"tone.wav\"></p:sound>\n"
         "<p:sound name=\"song\" href=\"song.mp3\"></p:sound>\n"
         "<oa:audio id=s5 src=\"song.mp3\"></oa:audio>\n");
    Page(root_, 2, "<!--g_bgSound=\"bg.wav,-1\"-->\n");
    Page(root_, 3,
         "<p:sound name=\"tone\" href=\"tone.wav\"></p:sound>\n"
         "<p:sound name=\"song\" href=\"song.mp3\"></p:sound>\n");
    mediatest::WritePcmWav(files + "tone.wav", mediatest::Sine(22050, 22050, 440, 12000), 1, 22050,
                           16);
    mediatest::WritePcmWav(files + "bg.wav", mediatest::Sine(11025, 5512, 440, 9000), 1, 11025, 8);
    ASSERT_TRUE(
        mediatest::EncodeSine(files + "song.mp3", "libmp3lame", "mp3", 22050, 1.0, 440, 12000));
    for (int n = 1; n <= 3; ++n) {
      ASSERT_TRUE(WriteJpeg(root_.work() + "bg" + std::to_string(n) + ".jpg", 320, 240, 40 * n, 90,
                            200 - 40 * n));
    }
  }
  static void Page(const entry_test::Root& root, int n, const std::string& body) {
    WriteAll(root.work() + kFiles + "/slide000" + std::to_string(n) + ".htm",
             "<html><body>\n" + body + "</body></html>\n");
  }
  std::vector<std::string> Header(const std::vector<std::string>& extra, int division = 0) {
    return Header(root_, extra, division);
  }
  static std::vector<std::string> Header(const entry_test::Root& root_,
                                         const std::vector<std::string>& extra, int division = 0) {
    std::vector<std::string> lines = {"LANGUAGE:1",
                                      "SILENTMODE:1",
                                      "LOGFILE:1",
                                      "LOGDIR:" + root_.logs(),
                                      "INSTALLDIR:" + root_.work(),
                                      "TEMPDIR:" + root_.work(),
                                      "PPTVERSION:110",
                                      "FPS:12",
                                      "SAMPLINGRATE:22",
                                      "SIZESCALE:10000",
                                      "SIZEWIDTH:320",
                                      "SIZEHEIGHT:240",
                                      "SLIDECOUNT:3",
                                      "DEBUG:0"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    lines.push_back("DIVISION:" + std::to_string(division));
    return lines;
  }
  static std::vector<std::string> Slide(int n, const std::string& sound) {
    std::vector<std::string> lines = {"SLIDENUM:" + std::to_string(n), "SLIDECLICK",
                                      "BACKGROUND:@BG" + std::to_string(n) + "@"};
    if (!sound.empty()) lines.push_back("SLIDESOUND:" + sound);
    lines.push_back("SLIDEEND");
    return lines;
  }
  void Describe(std::vector<std::string> lines, const std::vector<std::string>& sounds) {
    Describe(root_, std::move(lines), sounds);
  }
  static void Describe(const entry_test::Root& root_, std::vector<std::string> lines,
                       const std::vector<std::string>& sounds) {
    for (int n = 1; n <= 3; ++n) {
      for (std::string line : Slide(n, sounds[static_cast<size_t>(n - 1)])) {
        ReplaceAll(line, "@BG" + std::to_string(n) + "@",
                   root_.work() + "bg" + std::to_string(n) + ".jpg");
        lines.push_back(line);
      }
    }
    root_.Describe(lines);
  }
  // Ends slide 1, adds slides 2 and 3 and ends the conversion.
  void FinishAfterSlide1(driver::Conversion& c) {
    entry_test::Feed(c, {"SLIDEEND", "SLIDENUM:2", "SLIDECLICK",
                         "BACKGROUND:" + root_.work() + "bg2.jpg", "SLIDEEND", "SLIDENUM:3",
                         "SLIDECLICK", "BACKGROUND:" + root_.work() + "bg3.jpg", "SLIDEEND"});
    ASSERT_EQ(driver::FinishConversion(c), 0) << root_.log();
  }
  std::string Movie() const { return root_ / "deck.swf"; }
  int32_t Run() { return root_.Run(Movie()); }

  Root root_;
};

std::vector<swftest::StartSound> StartsIn(const MovieView& view, int frame) {
  std::vector<swftest::StartSound> out;
  for (const swftest::Tag* t : view.frames[static_cast<size_t>(frame)].tags) {
    if (t->code == swftest::kTagStartSound) out.push_back(swftest::DecodeStartSound(*t).value);
  }
  return out;
}

TEST_F(Sounds, SlideSoundsDefinedOnceAndStartedOnEverySlide) {
  Describe(Header({}), {"tone", "nothere", "tone"});
  ASSERT_EQ(Run(), 0) << root_.log();
  const MovieView view = ReadMovie(Movie());
  ASSERT_TRUE(view.error.empty()) << view.error;
  EXPECT_TRUE(view.checkError.empty()) << view.checkError;
  const auto defines = view.TagsOf(swftest::kTagDefineSound);
  ASSERT_EQ(defines.size(), 2u);
  const auto tone = swftest::DecodeDefineSound(*defines[0]).value;
  const auto bg = swftest::DecodeDefineSound(*defines[1]).value;
  EXPECT_EQ(defines[0]->body[2], 26);  // ADPCM, 22050 Hz, 16-bit, mono
  EXPECT_EQ(tone.sampleCount, 11000u + 22050u);
  EXPECT_EQ(bg.sampleCount, 11000u + 11024u);  // 11025 Hz doubled
  const int s1 = view.FrameOf("1.0"), s2 = view.FrameOf("2.0"), s3 = view.FrameOf("3.0");
  ASSERT_GE(s1, 0);
  // Each start is in the slide's frames before its label frame's successor slide.
  std::vector<std::pair<uint16_t, uint8_t>> starts;
  for (size_t f = 0; f < view.frames.size(); ++f) {
    for (const auto& s : StartsIn(view, static_cast<int>(f)))
      starts.push_back({s.soundId, s.info.flags});
  }
  EXPECT_EQ(starts, (std::vector<std::pair<uint16_t, uint8_t>>{
                        {tone.id, 0x10}, {bg.id, 0x10}, {tone.id, 0x00}}));
  EXPECT_LT(s1, s2);
  EXPECT_LT(s2, s3);
  if (swftest::SwfParserAvailable()) {
    const auto parsed = swftest::RunSwfParser(Movie());
    EXPECT_TRUE(parsed.ok) << parsed.problem;
  }
  EXPECT_EQ(root_.log().find("SLIDESOUND left out"), npos);
}

TEST_F(Sounds, Html5SoundTrackListsEverySoundInPlayOrder) {
  WriteAll(root_.work() + "vantrelwum.min.js", "//\n");
  WriteAll(root_.work() + "media.css", "/**/\n");
  Describe(Header({"HTML5:1"}), {"tone", "nothere", ""});
  ASSERT_EQ(Run(), 0) << root_.log();
  const std::string folder = root_ / "deck.html5.files/";
  const std::string config = ReadAll(folder + "config.xml");
  EXPECT_NE(config.find("<sound>1.wav</sound>"), npos) << config;
  const size_t first = config.find("<snd>1,");
  const size_t second = config.find("<snd>2,");
  ASSERT_NE(first, npos) << config;
  ASSERT_NE(second, npos) << config;
  EXPECT_LT(first, second);
  EXPECT_NE(config.find(",5.0,6.0</snd>"), npos) << config;
  EXPECT_NE(config.find(",11.0,11.5</snd>"), npos) << config;
  // Silence, 1 s, silence, 0.5 s (11025 Hz frames four times), silence, as 44100 Hz stereo.
  EXPECT_EQ(std::filesystem::file_size(folder + "1.wav"),
            46u + 44100u * 4 * 15 + 44100u * 4 + 5512u * 4 * 4);
}

// The HTML5 sound files that cannot be written fail the conversion, and the older package stays:
// the sound track cut by a file size limit, a sound that cannot be written into the work folder,
// and an M4A encoder that fails.
TEST_F(Sounds, Html5SoundWriteFailuresFailTheConversion) {
  const struct {
    const char* what;
    const char* failing;  // the path in the ERRORINFO line, below the root
  } cases[] = {{"track past the file size limit", "1.wav"},
               {"work copy cannot be written", "work/movie44s.wav"},
               {"encoder fails", "1.m4a"}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    Root root;
    Install(root);
    WriteAll(root.work() + "vantrelwum.min.js", "//\n");
    WriteAll(root.work() + "media.css", "/**/\n");
    Describe(root, Header(root, {"HTML5:1"}), {"tone", "nothere", ""});
    ASSERT_EQ(root.Run(root / "deck.swf"), 0) << root.log();
    const std::string older = ReadAll(root / "deck.html5.files/config.xml");
    std::filesystem::remove(root.logs() + "logfile.txt");
    // The first conversion cleaned its work folder.
    Install(root);
    Describe(root, Header(root, {"HTML5:1"}), {"tone", "nothere", ""});

    const std::string failing = std::string(t.failing) == "work/movie44s.wav"
                                    ? root.work() + "movie44s.wav"
                                    : root / ("deck.html5.files/" + std::string(t.failing));
    int32_t rc = 0;
    if (std::string(t.failing) == "1.wav") {
      // 1 MiB: the silence and the sounds fit, the joined track (2.8 MB) does not.
      rlimit saved{};
      ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
      const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
      rlimit small = saved;
      small.rlim_cur = 1 << 20;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
      rc = root.Run(root / "deck.swf");
      setrlimit(RLIMIT_FSIZE, &saved);
      std::signal(SIGXFSZ, savedHandler);
    } else {
      if (std::string(t.failing) == "1.m4a") {
        WriteAll(root.work() + "clipencoder", "#!/bin/sh\nexit 2\n");
        std::filesystem::permissions(root.work() + "clipencoder",
                                     std::filesystem::perms::owner_all);
      } else {
        std::filesystem::create_directory(failing);  // stands where the file would go
      }
      rc = root.Run(root / "deck.swf");
    }
    EXPECT_EQ(rc, 1) << root.log();
    EXPECT_NE(ErrorLineWith(root.log(), "cannot write "), "") << root.log();
    EXPECT_NE(root.log().find(std::string(t.failing)), npos) << root.log();
    EXPECT_EQ(ReadAll(root / "deck.html5.files/config.xml"), older);
  }
}

TEST_F(Sounds, RefusedSoundFilesLeaveNoTags) {
  const std::string files = root_.work() + kFiles + "/";
  const std::string tone = ReadAll(files + "tone.wav");
  WriteAll(files + "tone.wav", tone.substr(0, tone.size() / 2));  // truncated
  WriteAll(files + "bg.wav", std::string(400, 'G'));              // garbage
  WriteAll(files + "song.mp3", std::string(4000, '\x11'));        // no MP3
  Describe(Header({}), {"tone", "nothere", "song"});
  ASSERT_EQ(Run(), 0) << root_.log();
  const MovieView with = ReadMovie(Movie());
  ASSERT_TRUE(with.error.empty()) << with.error;
  EXPECT_TRUE(with.TagsOf(swftest::kTagDefineSound).empty());
  EXPECT_TRUE(with.TagsOf(swftest::kTagStartSound).empty());
  const std::string log = root_.log();
  EXPECT_EQ(testsupport::CountOf(log, "ERRORINFO:sound left out"), 3u) << log;

  Root plain;
  Install(plain);
  Describe(plain, Header(plain, {}), {"", "", ""});
  ASSERT_EQ(plain.Run(plain / "deck.swf"), 0) << plain.log();
  const MovieView without = ReadMovie(plain / "deck.swf");
  EXPECT_EQ(with.labels, without.labels);
  std::vector<uint16_t> a, b;
  for (const auto& t : with.movie.tags) a.push_back(t.code);
  for (const auto& t : without.movie.tags) b.push_back(t.code);
  EXPECT_EQ(a, b);
}

// A video output defines the slide sound again on every slide and lays it on its sound track.
TEST_F(Sounds, VideoOutputLaysSlideSoundsOnItsTrack) {
  auto c = entry_test::NewConversion(root_ / "show.avi");
  std::vector<std::string> lines = Header({"AVI:1"});
  for (int n = 1; n <= 3; ++n) {
    for (std::string line : Slide(n, n == 2 ? "" : "tone")) {
      ReplaceAll(line, "@BG" + std::to_string(n) + "@",
                 root_.work() + "bg" + std::to_string(n) + ".jpg");
      lines.push_back(line);
    }
  }
  entry_test::Feed(*c, lines);
  ASSERT_EQ(c->slides.videoSoundCount, 2u) << root_.log();
  for (size_t i = 0; i < 2; ++i) {
    const driver::VideoSoundEntry& e = c->slides.videoSounds[i];
    // As long as the copied file: the half second of silence in front of the DefineSound is not
    // in it.
    EXPECT_EQ(e.length, 22050u * 100 / 22050);
    EXPECT_EQ(e.repeatCount, 1);
    EXPECT_EQ(e.loops, 0);
    EXPECT_TRUE(Exists(c->slides.videoFrameFolder + (i == 0 ? "00000001.wav" : "00000002.wav")));
  }
  EXPECT_LT(c->slides.videoSounds[0].start, c->slides.videoSounds[1].start);
  EXPECT_EQ(root_.log().find("not laid"), npos);
}

// The sound of a slide entered by a transition starts on the video's track where the movie
// starts it: in the slide's first frame, after the transition's 12 frames.
TEST_F(Sounds, VideoSlideSoundStartsAfterTheTransition) {
  auto c = entry_test::NewConversion(root_ / "show.avi");
  std::vector<std::string> lines = Header({"AVI:1"});
  for (int n = 1; n <= 3; ++n) {
    for (std::string line : Slide(n, n == 3 ? "tone" : "")) {
      ReplaceAll(line, "@BG" + std::to_string(n) + "@",
                 root_.work() + "bg" + std::to_string(n) + ".jpg");
      lines.push_back(line);
      if (n == 3 && line == "SLIDECLICK") {
        lines.push_back("SLIDEEFFECT:Fade");
        lines.push_back("SLIDESPEED:Medium");
      }
    }
  }
  entry_test::Feed(*c, lines);
  ASSERT_EQ(c->slides.videoSoundCount, 1u) << root_.log();
  const uint32_t slideStart = c->slides.marks.slideStartFrame[2];
  EXPECT_EQ(c->slides.videoSounds[0].start, (slideStart + 12) * 100 / 12);
}

// The ActionScript 3 movie starts each slide sound in the frame the ActionScript 1 movie does, a
// slide entered by a transition too: a later start heard in the player is the player's.
TEST_F(Sounds, As3MovieStartsSlideSoundsInTheAs1MoviesFrames) {
  QOV_NEED_AS3_COMPILER(install);
  std::vector<int> starts[2];
  for (int as3 = 0; as3 < 2; ++as3) {
    SCOPED_TRACE(as3 != 0 ? "ActionScript 3" : "ActionScript 1");
    driver::ResetProgressForLoad();
    Root root;
    Install(root);
    std::vector<std::string> lines =
        Header(root, {"FLASHVERSION:1", std::string("ASVERSION:") + (as3 != 0 ? "1" : "0")});
    SetKey(lines, "INSTALLDIR", install);
    for (int n = 1; n <= 3; ++n) {
      for (std::string line : Slide(n, n == 2 ? "" : "tone")) {
        ReplaceAll(line, "@BG" + std::to_string(n) + "@",
                   root.work() + "bg" + std::to_string(n) + ".jpg");
        lines.push_back(line);
        if (n == 3 && line == "SLIDECLICK") {
          lines.push_back("SLIDEEFFECT:Fade");
          lines.push_back("SLIDESPEED:Medium");
        }
      }
    }
    root.Describe(lines);
    ASSERT_EQ(root.Run(root / "deck.swf"), 0) << root.log();
    const MovieView view = ReadMovie(root / "deck.swf");
    ASSERT_TRUE(view.error.empty()) << view.error;
    for (size_t f = 0; f < view.frames.size(); ++f) {
      if (!StartsIn(view, static_cast<int>(f)).empty()) starts[as3].push_back(static_cast<int>(f));
    }
  }
  EXPECT_EQ(starts[0].size(), 2u);
  EXPECT_EQ(starts[1], starts[0]);
}

// A shape's sound over two slides of a divided output lives in the main movie at depth 9800 as
// "s1", with clip actions; its click sound is a DefineSound.
TEST_F(Sounds, ShapeSoundClipOverTwoSlidesOfADividedOutput) {
  std::vector<std::string> lines = Header({}, 1);
  auto c = entry_test::NewConversion(Movie());
  entry_test::Feed(*c, lines);
  entry_test::Feed(*c, {"SLIDENUM:1", "SLIDECLICK", "BACKGROUND:" + root_.work() + "bg1.jpg"});
  driver::SwitchToSlideMovie(c->movies);
  driver::ShapeMediaKeys keys;
  keys.sound = "EMBEDED";
  keys.shapeId = 5;
  keys.clickSound = "tone";
  keys.soundStopAfter = 2;
  keys.soundPlayOnEntry = true;
  keys.width = 40;
  keys.height = 30;
  driver::ShapeMedia media;
  driver::PrepareShapeMedia(*c, keys, media);
  EXPECT_NE(media.clickSoundId, 0);
  EXPECT_TRUE(media.mainMovie);
  driver::SlideObject& record = c->slides.tables.objects[3];
  record.pieceCount = 1;
  driver::FinishShapeMedia(*c, keys, media, 0, true, record);
  EXPECT_NE(media.soundClip, 0);
  EXPECT_EQ(record.pieceCount, 0);
  EXPECT_EQ(c->slides.tables.mediaCount, 1);
  EXPECT_EQ(c->movies.current, driver::MovieKind::Slide);
  FinishAfterSlide1(*c);
  const MovieView main = ReadMovie(Movie());
  ASSERT_TRUE(main.error.empty()) << main.error;
  EXPECT_TRUE(main.checkError.empty()) << main.checkError;
  bool placed = false;
  for (const swftest::Tag* t : main.TagsOf(swftest::kTagPlaceObject2)) {
    const auto p = swftest::DecodePlaceObject2(*t, main.movie.header.version);
    if (!p.ok() || p.value.depth != 9800 || !p.value.hasCharacter) continue;
    placed = true;
    EXPECT_EQ(p.value.name, "s1");
    EXPECT_EQ(p.value.characterId, media.soundClip);
    EXPECT_EQ(p.value.allEvents, 3u);
  }
  EXPECT_TRUE(placed);
  bool stream = false;
  for (const swftest::Tag* t : main.TagsOf(swftest::kTagDefineSprite)) {
    const auto s = swftest::DecodeDefineSprite(*t);
    if (!s.ok() || s.value.id != media.soundClip) continue;
    EXPECT_GE(s.value.frameCount, 13);  // 12 blocks a second at 12 fps, and the first frame
    for (const auto& tag : s.value.tags) {
      if (tag.code == swftest::kTagSoundStreamHead) {
        stream = true;
        EXPECT_EQ(testsupport::ToHex(tag.body), "0A 1A 2D 07");
      }
      if (tag.code == swftest::kTagSoundStreamBlock) {
        EXPECT_LE(tag.length, 921u);
      }
    }
  }
  EXPECT_TRUE(stream);
  if (swftest::SwfParserAvailable()) {
    const auto parsed = swftest::RunSwfParser(Movie());
    EXPECT_TRUE(parsed.ok) << parsed.problem;
  }
}

// A media entry of a divided output with a movie and a sound holds the sound's clip: it is
// placed once, at its own depth, as the sound clip it is.
TEST_F(Sounds, DividedMediaEntryWithMovieAndSoundIsPlacedOnce) {
  auto c = entry_test::NewConversion(Movie());
  entry_test::Feed(*c, Header({}, 1));
  entry_test::Feed(*c, {"SLIDENUM:1", "SLIDECLICK", "BACKGROUND:" + root_.work() + "bg1.jpg"});
  driver::SwitchToSlideMovie(c->movies);
  driver::ShapeMediaKeys keys;
  keys.sound = "EMBEDED";
  keys.shapeId = 5;
  keys.soundStopAfter = 2;
  keys.width = 40;
  keys.height = 30;
  driver::ShapeMedia media;
  driver::PrepareShapeMedia(*c, keys, media);
  driver::SlideObject& record = c->slides.tables.objects[3];
  record.pieceCount = 1;
  driver::FinishShapeMedia(*c, keys, media, 0, true, record);
  ASSERT_EQ(c->slides.tables.mediaCount, 1);
  // The shape's movie went into the same entry.
  c->slides.tables.media[0].movieNumber = 1;
  FinishAfterSlide1(*c);
  const MovieView main = ReadMovie(Movie());
  ASSERT_TRUE(main.error.empty()) << main.error;
  std::vector<std::string> names;
  for (const swftest::Tag* t : main.TagsOf(swftest::kTagPlaceObject2)) {
    const auto p = swftest::DecodePlaceObject2(*t, main.movie.header.version);
    if (p.ok() && p.value.depth == 9800 && p.value.hasCharacter) {
      names.push_back(p.value.name);
      EXPECT_EQ(p.value.characterId, media.soundClip);
    }
  }
  EXPECT_EQ(names, std::vector<std::string>{"s1"});
}

// The HTML5 player plays a sound from the package's sound track: a sound first used as a
// mouse-over sound (which the player does not play) enters the package at its first use that a
// display line starts, on a later slide, by a shape's click, a text's click or the slide itself.
TEST(SoundsInThePackage, OverSoundFirstThenALaterUseEntersTheTrack) {
  const std::vector<std::string> invisible = {"SHAPE:INVISIBLE", "SHAPELEFT:100", "SHAPETOP:400",
                                              "SHAPEWIDTH:200", "SHAPEHEIGHT:100"};
  struct Case {
    const char* name;
    std::vector<std::string> slide2;  // added to slide 2; its sound line's id is checked
  };
  std::vector<std::string> click = invisible;
  click.insert(click.end(), {"SHAPECLICKSOUND:chime", "SHAPEZORDER:8", "SHAPEEND"});
  std::vector<std::string> text =
      shared_buttons_deck::Text(10, 100, 340, {{'A', "CHARCLICKSOUND:chime"}});
  const Case cases[] = {{"shape click", click}, {"text click", text}, {"slide sound", {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Root root;
    InstallExample(root, QOV_AS3_INSTALL, [&](std::vector<std::string>& lines) {
      lines.erase(std::remove(lines.begin(), lines.end(), std::string("SLIDESOUND:chime")),
                  lines.end());
      std::vector<std::string> over = invisible;
      over.insert(over.end(), {"SHAPEOVERSOUND:chime", "SHAPEZORDER:8", "SHAPEEND"});
      shared_buttons_deck::AddBeforeSlideEnd(lines, 1, over);
      if (k.slide2.empty()) {
        AddSlideLine(lines, 2, "SLIDESOUND:chime");
      } else {
        shared_buttons_deck::AddBeforeSlideEnd(lines, 2, k.slide2);
      }
    });
    WriteAll(root.work() + "convert.files/slide0002.htm",
             ReadAll(root.work() + "convert.files/slide0001.htm"));
    ASSERT_EQ(Convert(root, root / "deck.swf", 0, 0), 0) << root.log();
    EXPECT_EQ(root.log().find("ERRORINFO"), npos) << root.log();
    const std::string folder = root / "deck.html5.files/";
    const std::string data = ReadAll(folder + "0002.xml");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        data, m, std::regex(R"(<btn>\d+,\d+,sound,2,(\d+)</btn>|<act>startsound,(\d+),)")))
        << data;
    const std::string id = m[1].matched ? m[1].str() : m[2].str();
    char name[16];
    std::snprintf(name, sizeof name, "%08d.wav", std::stoi(id));
    EXPECT_TRUE(Exists(folder + name)) << name;
    EXPECT_TRUE(Exists(folder + "1.wav"));
    const std::string config = ReadAll(folder + "config.xml");
    EXPECT_NE(config.find("<sound>1.wav</sound>"), npos) << config;
    EXPECT_NE(config.find("<snd>2," + id + ","), npos) << config;
    // Once: the over sound of slide 1 added nothing.
    EXPECT_EQ(testsupport::CountOf(config, "<snd>"), 1u) << config;
  }
}

}  // namespace
}  // namespace conversion_test
