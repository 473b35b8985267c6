// The slide keys and the slide background: values kept for the slide end, the background picture
// converted, written once and reused, mirrored into the HTML5 package, made a click button, the
// transparent background, and the refusal of converted files outside the work folder. The
// conversion is driven line by line and the movie read back after it is closed.
#include "engine/slides/background.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assembly/as3sections.h"
#include "engine/assembly/picconvert.h"
#include "engine/core/engine.h"
#include "engine/core/objecttable.h"
#include "engine/driver/entry.h"
#include "engine/driver/progress.h"
#include "engine/slides/slidekeys.h"
#include "engine/swf/output.h"
#include "tests/entry/entry_util.h"
#include "tests/picconv/picconv_util.h"
#include "tests/support/pictures.h"
#include "tests/support/swfdecode.h"

namespace driver {
namespace {

using entry_test::Exists;
using entry_test::Feed;
using entry_test::ReadAll;
using entry_test::Root;
using entry_test::WriteAll;
using picconv_test::EncodeJpeg;
using picconv_test::Put;
using picconv_test::Solid;
using testsupport::WmfRecord;

constexpr size_t npos = std::string::npos;
constexpr int kWidth = 80;
constexpr int kHeight = 60;

// A 24-bit bottom-up BMP of one colour.
std::string Bmp24(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t size = stride * static_cast<uint32_t>(height);
  std::string out = "BM";
  Put(out, 54 + size, 4);
  Put(out, 0, 4);
  Put(out, 54, 4);
  Put(out, 40, 4);
  Put(out, static_cast<uint32_t>(width), 4);
  Put(out, static_cast<uint32_t>(height), 4);
  Put(out, 1, 2);
  Put(out, 24, 2);
  for (int i = 0; i < 6; ++i) Put(out, 0, 4);
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x)
      row += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
    row.resize(stride, '\0');
    out += row;
  }
  return out;
}

// A placeable metafile of 40 x 30 units at 96 per inch with one red rectangle.
std::string TinyWmf() {
  const std::string records = WmfRecord(0x02FC, {0, 0x00FF, 0x0000, 0}) +  // red brush
                              WmfRecord(0x012D, {0}) +                     // select it
                              WmfRecord(0x041B, {25, 30, 5, 10}) +         // rectangle
                              WmfRecord(0x0000, {});                       // end
  return testsupport::PlaceableWmf(40, 30, records, 1);
}

uint16_t BodyId(const swftest::Tag& tag) {
  return static_cast<uint16_t>(tag.body.at(0) | tag.body.at(1) << 8);
}

std::vector<const swftest::Tag*> TagsOf(const std::vector<swftest::Tag>& tags, uint16_t code) {
  std::vector<const swftest::Tag*> found;
  for (const swftest::Tag& tag : tags) {
    if (tag.code == code) found.push_back(&tag);
  }
  return found;
}

// One conversion in its own root folder, driven line by line.
class Slides {
 public:
  // The header read (movie 80 x 60, two slides, DIVISION last).
  explicit Slides(const std::vector<std::string>& extra, const std::string& division = "0") {
    c = entry_test::NewConversion(Output());
    std::vector<std::string> lines = {
        "SILENTMODE:1",           "LANGUAGE:1",   "LOGFILE:1",     "LOGDIR:" + root.logs(),
        "TEMPDIR:" + root.work(), "SIZEWIDTH:80", "SIZEHEIGHT:60", "SLIDECOUNT:2"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    lines.push_back("DIVISION:" + division);
    Feed(*c, lines);
    EXPECT_TRUE(c->movies.main.pair.MovieOpen());
  }

  // What the slide start leaves for the slide's keys: the slide number, fresh tables and slide
  // settings, and with HTML5 the slide's data file as the display list of the slide's movie.
  void BeginSlide() {
    ++c->slideCounter;
    StartSlideTables(c->slides.tables);
    ResetSlideSettings(c->slides.settings);
    if (Settings().DisplayListEnabled != 0) {
      MovieContext& movie = c->header.division != 0 ? c->movies.slide : c->movies.main;
      movie.pair.displayList = swf::CreateHtml5DataFile(Settings().Html5FilesFolder,
                                                        static_cast<int32_t>(c->slideCounter));
    }
  }

  void Lines(const std::vector<std::string>& lines) { Feed(*c, lines); }

  // Ends the conversion and decodes the movie. These slides were not started by SLIDENUM, so
  // they left no frame marks or placeholders for the end of the conversion to patch.
  swftest::Movie Finish() {
    c->slideCounter = 0;
    EXPECT_EQ(FinishConversion(*c), 0) << root.log();
    auto movie = swftest::ParseMovieFile(Output());
    EXPECT_TRUE(movie.ok()) << movie.error;
    // The slides placed nothing of what the movie's end moves: the tags only.
    EXPECT_EQ(swftest::CheckMovie(movie.value, swftest::MovieRules::kTags), "");
    return movie.value;
  }

  // The tags written so far into a movie that has only its placeholder header (the main movie
  // without the first slide's set-up): the file is closed and read as a tag list.
  std::vector<swftest::Tag> RawMainTags() {
    c->movies.main.pair.movie.file.Close();
    return RawTags(Output(), true);
  }
  static std::vector<swftest::Tag> RawTags(const std::string& path, bool header) {
    std::string bytes = ReadAll(path);
    if (header) {
      const auto rect = swftest::DecodeRect(
          swftest::ByteView(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())
              .subspan(8));
      EXPECT_TRUE(rect.ok()) << rect.error;
      bytes = bytes.substr(8 + rect.consumed + 4);
    }
    bytes += std::string(2, '\0');  // End
    auto tags = swftest::ParseTags(
        swftest::ByteView(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_TRUE(tags.ok()) << tags.error;
    return tags.value;
  }

  std::string Output() const { return root / "out.swf"; }
  std::string Work(const std::string& name) const { return root.work() + name; }
  std::string Html5Folder() const { return root / "out.html5.files/"; }
  std::string DataFile(int slide) const { return Html5Folder() + swf::Format("%04d.xml", slide); }
  const SlideObject& Record0() const { return c->slides.tables.objects[0]; }
  MovieContext& Main() { return c->movies.main; }

  Root root;
  std::unique_ptr<Conversion> c;
};

class SlideBackground : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SettingsGuard::SetUp();
    ASSERT_TRUE(PictureDlls().picconv.IsLoaded()) << "libpicconv.so beside the engine";
    ASSERT_EQ(BindPictureConverter(), 0);
    ResetProgressForLoad();
    Settings().Html5JpgList.clear();
  }
};

TEST_F(SlideBackground, SlideKeysAreOfferedInTheirOrder) {
  std::vector<std::string> keys;
  for (const KeyHandler& h : SlideKeyHandlers()) keys.emplace_back(h.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"BACKGROUNDCOLOR", "HYPERLINKCOLOR", "SLIDECLICK",
                                            "SLIDETIME", "SLIDEEFFECT", "SLIDESPEED", "SLIDESOUND",
                                            "SLIDESOUNDLOOP", "BACKGROUND2", "BACKGROUND"}));
}

TEST_F(SlideBackground, SlideKeysKeepTheirValuesUntilTheNextSlideStart) {
  Slides run({});
  run.BeginSlide();
  const SlideSettings& s = run.c->slides.settings;
  EXPECT_EQ(s.speedCode, 0);
  run.Lines({"HYPERLINKCOLOR:0x00FF00", "SLIDECLICK", "SLIDETIME:2.5", "SLIDEEFFECT:Fade",
             "SLIDESPEED:Medium", "SLIDESOUND:C:\\w\\a.WAV", "SLIDESOUNDLOOP:3.9",
             "BACKGROUND2:b.bmp"});
  EXPECT_EQ(s.hyperlinkColor, 0x00FF00u);
  EXPECT_EQ(s.click, 1);
  EXPECT_EQ(s.slideTime, 2.5);
  EXPECT_EQ(s.timeGiven, 1);
  EXPECT_EQ(s.transition, "Fade");
  EXPECT_EQ(s.speedCode, 2);
  EXPECT_EQ(s.sound, "C:\\w\\a.WAV");
  EXPECT_EQ(s.soundLoop, 3);
  EXPECT_EQ(s.background2, "b.bmp");

  // Speeds: the exact words only; anything else keeps the code.
  const struct {
    std::string value;
    int32_t code;
  } speeds[] = {{"Fast", 1}, {"fast", 1}, {"Slow", 3}, {"SLOW", 3}, {"", 3}, {"Medium", 2}};
  for (const auto& t : speeds) {
    run.Lines({"SLIDESPEED:" + t.value});
    EXPECT_EQ(s.speedCode, t.code) << t.value;
  }
  // Sounds: a name without a dot, or .wav, .mp3, .wma in any case.
  const struct {
    std::string value;
    std::string kept;
  } sounds[] = {
      {"a.mp3", "a.mp3"}, {"a.txt", ""}, {"noext", "noext"}, {"a.Wma", "a.Wma"}, {"", ""}};
  for (const auto& t : sounds) {
    run.Lines({"SLIDESOUND:" + t.value});
    EXPECT_EQ(s.sound, t.kept) << t.value;
  }
  const struct {
    std::string value;
    int32_t loop;
  } loops[] = {{"-2.7", -2}, {"0.99", 0}, {"99999999999", INT32_MAX}, {"x", 0}};
  for (const auto& t : loops) {
    run.Lines({"SLIDESOUNDLOOP:" + t.value});
    EXPECT_EQ(s.soundLoop, t.loop) << t.value;
  }

  // The next slide starts from the defaults; the speed code carries over.
  run.BeginSlide();
  EXPECT_EQ(s.hyperlinkColor, 0u);
  EXPECT_EQ(s.click, 0);
  EXPECT_EQ(s.slideTime, 0.0);
  EXPECT_EQ(s.timeGiven, 0);
  EXPECT_EQ(s.transition, "None");
  EXPECT_EQ(s.speedCode, 2);
  EXPECT_EQ(s.sound, "");
  EXPECT_EQ(s.soundLoop, 0);
  EXPECT_EQ(s.background2, "");
  run.Finish();
}

TEST_F(SlideBackground, BackgroundColorOnlyInAMonochromeMovie) {
  const struct {
    std::vector<std::string> header;
    bool written;
  } cases[] = {
      {{}, false}, {{"BACKGROUNDMONOCHROME:0"}, false}, {{"BACKGROUNDMONOCHROME:1"}, true}};
  for (const auto& t : cases) {
    Slides run(t.header);
    run.BeginSlide();
    const int64_t before = run.Main().pair.movie.file.Tell();
    run.Lines({"BACKGROUNDCOLOR:0x00336699"});
    EXPECT_EQ(run.Main().pair.movie.file.Tell() != before, t.written);
    const swftest::Movie movie = run.Finish();
    const auto colours = TagsOf(movie.tags, swftest::kTagSetBackgroundColor);
    if (!t.written) {
      EXPECT_TRUE(colours.empty());
      continue;
    }
    ASSERT_EQ(colours.size(), 1u);
    const auto rgb = swftest::DecodeSetBackgroundColor(*colours[0]);
    ASSERT_TRUE(rgb.ok()) << rgb.error;
    EXPECT_EQ(rgb.value.r, 0x99);  // 0x00BBGGRR: red in the low byte
    EXPECT_EQ(rgb.value.g, 0x66);
    EXPECT_EQ(rgb.value.b, 0x33);
  }
}

// Two slides whose exported backgrounds are numbers 3 and 7: byte-identical pictures are written
// once and the second slide shows the first one's character; different ones are both written.
TEST_F(SlideBackground, IdenticalBackgroundIsWrittenOnce) {
  for (const bool identical : {true, false}) {
    SCOPED_TRACE(identical ? "identical" : "different");
    Settings().Html5JpgList.clear();
    Slides run({"HTML5:1"});
    const std::string first = run.Work("slide00000003.jpg");
    const std::string second = run.Work("slide00000007.jpg");
    WriteAll(first, EncodeJpeg(Solid(40, 30, 200, 30, 30)));
    WriteAll(second, EncodeJpeg(Solid(40, 30, 200, 30, identical ? 30 : 200)));

    run.BeginSlide();
    run.Lines({"BACKGROUND:" + first});
    const uint16_t face = run.Record0().characterId;
    EXPECT_EQ(run.Record0().pieceCount, 1);
    EXPECT_EQ(run.Record0().kind, kObjectPlain);
    EXPECT_EQ(run.c->slides.backgroundFace, face);
    EXPECT_EQ(run.c->slides.pictureTable[2], face);
    EXPECT_TRUE(Exists(run.Work("slide00000003.jpe")));
    EXPECT_TRUE(Exists(run.Html5Folder() + swf::Format("%08d.jpg", face)));

    run.BeginSlide();
    EXPECT_EQ(run.Record0().pieceCount, 0);
    run.Lines({"BACKGROUND:" + second});
    const uint16_t face2 = run.Record0().characterId;
    EXPECT_EQ(run.Record0().pieceCount, 1);
    if (identical) {
      EXPECT_EQ(face2, face);
      EXPECT_EQ(run.c->slides.pictureTable[6], 0);
      EXPECT_EQ(Settings().Html5JpgList, std::to_string(face) + "," + std::to_string(face));
    } else {
      EXPECT_EQ(face2, face + 2);
      EXPECT_EQ(run.c->slides.pictureTable[6], face2);
    }

    const swftest::Movie movie = run.Finish();
    const auto bitmaps = TagsOf(movie.tags, swftest::kTagDefineBitsJpeg2);
    ASSERT_EQ(bitmaps.size(), identical ? 1u : 2u);
    EXPECT_EQ(BodyId(*bitmaps[0]), face - 1);
    // The picture was resized to the movie.
    const auto jpeg = swftest::DecodeDefineBitsJpeg2(*bitmaps[0]);
    ASSERT_TRUE(jpeg.ok()) << jpeg.error;
    const auto picture =
        picconv_test::DecodeJpeg(std::string(jpeg.value.image.begin(), jpeg.value.image.end()));
    EXPECT_EQ(picture.width, kWidth);
    EXPECT_EQ(picture.height, kHeight);
    const auto shapes = TagsOf(movie.tags, swftest::kTagDefineShape);
    ASSERT_FALSE(shapes.empty());
    EXPECT_EQ(BodyId(*shapes[0]), face);

    EXPECT_NE(ReadAll(run.DataFile(1)).find(swf::Format("<jpg>%d,80,60</jpg>\r\n", face)), npos);
    EXPECT_NE(ReadAll(run.DataFile(2)).find(swf::Format("<jpg>%d,80,60</jpg>\r\n", face2)), npos);
    // The exported pictures and their resized copies are work files.
    for (const char* name : {"slide00000003.jpg", "slide00000003.jpe", "slide00000007.jpe"}) {
      EXPECT_FALSE(Exists(run.Work(name))) << name;
    }
  }
}

// Divided output: the background goes into the slide movie, is never reused across slide movies,
// and its HTML5 copy carries the slide number.
TEST_F(SlideBackground, DividedOutputWritesIntoTheSlideMovie) {
  Slides run({"HTML5:1"}, "1");
  const std::string picture = EncodeJpeg(Solid(40, 30, 10, 200, 10));
  for (int slide = 1; slide <= 2; ++slide) {
    SCOPED_TRACE(slide);
    const std::string path = run.Work(swf::Format("slide%08d.jpg", slide == 1 ? 3 : 7));
    WriteAll(path, picture);
    const std::string movie = run.Work(swf::Format("part%d.swf", slide));
    MovieContext& slideMovie = run.c->movies.slide;
    slideMovie = MovieContext{};
    slideMovie.path = movie;
    slideMovie.pair = swf::CreateMovieFilePair(movie);
    slideMovie.nextCharacterId = 2;
    run.BeginSlide();
    const uint16_t mainNext = run.Main().nextCharacterId;
    run.Lines({"SLIDECLICK", "BACKGROUND:" + path});
    EXPECT_EQ(run.c->movies.current, MovieKind::Main);
    EXPECT_EQ(Settings().SectionSuffix, ".AS");
    EXPECT_EQ(run.Main().nextCharacterId, mainNext);
    EXPECT_EQ(slideMovie.nextCharacterId, 5);  // bitmap 2, shape 3, button 4
    EXPECT_EQ(run.Record0().characterId, 4);
    EXPECT_EQ(run.Record0().kind, kObjectBackgroundButton);
    EXPECT_TRUE(Exists(run.Html5Folder() + swf::Format("%04d%08d.jpg", slide, 3)));
    slideMovie.pair.movie.file.Close();
    slideMovie.pair.displayList.file.Close();

    const std::vector<swftest::Tag> tags = Slides::RawTags(movie, false);
    EXPECT_EQ(TagsOf(tags, swftest::kTagDefineBitsJpeg2).size(), 1u);
    const auto buttons = TagsOf(tags, swftest::kTagDefineButton);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(BodyId(*buttons[0]), 4);
    const std::string lines = ReadAll(run.DataFile(slide));
    EXPECT_NE(lines.find("<jpg>3,80,60</jpg>"), npos) << lines;
    // DIVISION 1 keeps the button's behaviour line with the next slide (0 on the last).
    EXPECT_NE(lines.find(swf::Format("<btn>4,3,slide,%d</btn>", slide == 2 ? 0 : 2)), npos)
        << lines;
  }
  run.Finish();
}

// SLIDECLICK makes the background a button that jumps to the slide's last state; its display
// line names the next slide, 0 on the last one. DISABLEBACKGROUNDCLICK keeps the plain picture.
TEST_F(SlideBackground, ClickButtonOverTheBackground) {
  for (const bool disabled : {false, true}) {
    SCOPED_TRACE(disabled ? "disabled" : "button");
    Slides run({"HTML5:1", disabled ? "DISABLEBACKGROUNDCLICK:1" : "DISABLEBACKGROUNDCLICK:0"});
    std::vector<uint16_t> faces, buttons;
    for (int slide = 1; slide <= 2; ++slide) {
      const std::string path = run.Work(swf::Format("slide%08d.jpg", slide));
      WriteAll(path, EncodeJpeg(Solid(40, 30, static_cast<uint8_t>(100 * slide), 0, 0)));
      run.BeginSlide();
      const uint16_t id = run.Main().nextCharacterId;
      run.Lines({"SLIDECLICK", "BACKGROUND:" + path});
      faces.push_back(static_cast<uint16_t>(id + 1));
      EXPECT_EQ(run.c->slides.backgroundFace, id + 1);
      EXPECT_EQ(run.Record0().pieceCount, 1);
      if (disabled) {
        EXPECT_EQ(run.Record0().characterId, id + 1);
        EXPECT_EQ(run.Record0().kind, kObjectPlain);
        EXPECT_EQ(run.Main().nextCharacterId, id + 2);
      } else {
        buttons.push_back(static_cast<uint16_t>(id + 2));
        EXPECT_EQ(run.Record0().characterId, id + 2);
        EXPECT_EQ(run.Record0().kind, kObjectBackgroundButton);
        EXPECT_EQ(run.Main().nextCharacterId, id + 3);
      }
    }
    const swftest::Movie movie = run.Finish();
    const auto tags = TagsOf(movie.tags, swftest::kTagDefineButton);
    ASSERT_EQ(tags.size(), buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
      const auto button = swftest::DecodeDefineButton(*tags[i]);
      ASSERT_TRUE(button.ok()) << button.error;
      EXPECT_EQ(button.value.id, buttons[i]);
      ASSERT_EQ(button.value.records.size(), 1u);
      EXPECT_EQ(button.value.records[0].characterId, faces[i]);
      EXPECT_EQ(button.value.records[0].states, 0x0F);
      ASSERT_EQ(button.value.actions.size(), 2u);
      EXPECT_EQ(button.value.actions[0].code, swftest::kActionGotoLabel);
      EXPECT_EQ(button.value.actions[0].strings.at(0), swf::Format("%zu.LAST", i + 1));
      EXPECT_EQ(button.value.actions[1].code, swftest::kActionPlay);
      const std::string line =
          swf::Format("<btn>%d,%d,slide,%d</btn>", buttons[i], faces[i], i == 0 ? 2 : 0);
      EXPECT_NE(ReadAll(run.DataFile(static_cast<int>(i) + 1)).find(line), npos) << line;
    }
    EXPECT_EQ(TagsOf(movie.tags, swftest::kTagDefineBitsJpeg2).size(), 2u);
  }
}

// ActionScript 3: the button is the instance "S%05d" that the slide's first frame places at depth
// 2; its scripts (the click handler, the hand cursor off and, over a transparent background, the
// hit area) wait for that frame in the before-animation section. Nothing is placed when the
// background is read: the transition into the slide takes depth 2 for its masks before then.
TEST_F(SlideBackground, ScriptModeThreeNamesTheButtonInstance) {
  for (const bool transparent : {false, true}) {
    SCOPED_TRACE(transparent ? "transparent" : "picture");
    Slides run({transparent ? "BACKGROUNDTRANSPARENT:1" : "BACKGROUNDTRANSPARENT:0"});
    Settings().ScriptMode = 3;
    const std::string path = run.Work("slide00000001.jpg");
    WriteAll(path, EncodeJpeg(Solid(40, 30, 0, 0, 200)));
    run.BeginSlide();
    ASSERT_EQ(assembly::CreateBeforeAnimSection(run.root.work()), 0);
    run.c->slides.transparentBackgroundId = 11;
    run.c->slides.maskId = 1;
    run.Main().nextCharacterId = transparent ? 12 : 10;
    const uint16_t frame = run.Main().frameCounter;
    run.Lines({"SLIDECLICK", "BACKGROUND:" + path});
    EXPECT_EQ(run.Record0().characterId, 12);
    EXPECT_EQ(run.Record0().kind, kObjectBackgroundButton);
    EXPECT_EQ(run.Main().nextCharacterId, 13);
    const std::string script = ReadAll(assembly::SectionPath(run.root.work(), "BEFOREANIM"));
    std::string expected = "S00012.useHandCursor=false;\r\n";
    if (transparent) expected += "S00012.hitArea=BGHITAREA;\r\n";
    EXPECT_NE(script.find("S00012.addEventListener(MouseEvent.CLICK,"), npos) << script;
    EXPECT_NE(script.find(expected), npos) << script;
    EXPECT_EQ(ReadAll(assembly::SectionPath(run.root.work(), assembly::FrameScriptName(frame)))
                  .find("S00012"),
              npos);
    Settings().ScriptMode = 1;

    const std::vector<swftest::Tag> tags = run.RawMainTags();
    EXPECT_EQ(TagsOf(tags, swftest::kTagPlaceObject2).size(), 0u);
    EXPECT_EQ(TagsOf(tags, swftest::kTagDefineSprite).size(), 1u);
    EXPECT_EQ(TagsOf(tags, swftest::kTagDefineBitsJpeg2).size(), transparent ? 0u : 1u);
  }
}

// BACKGROUNDTRANSPARENT 1 shows the movie's transparent rectangle (a button with the clip
// rectangle as its hit area on a click slide); 2 makes no background at all.
TEST_F(SlideBackground, TransparentBackground) {
  const struct {
    std::string transparent;
    bool click;
    uint16_t character;  // of record 0; 0 = not placed
    uint16_t buttons;
  } cases[] = {{"1", false, 21, 0}, {"1", true, 30, 1}, {"2", false, 0, 0}, {"2", true, 0, 0}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.transparent + (t.click ? " click" : ""));
    Slides run({"BACKGROUNDTRANSPARENT:" + t.transparent});
    const std::string path = run.Work("slide00000001.jpg");
    WriteAll(path, EncodeJpeg(Solid(40, 30, 0, 0, 200)));
    run.BeginSlide();
    run.c->slides.transparentBackgroundId = 21;
    run.c->slides.maskId = 20;
    run.Main().nextCharacterId = 30;
    if (t.click) run.Lines({"SLIDECLICK"});
    run.Lines({"BACKGROUND:" + path});
    EXPECT_EQ(run.Record0().characterId, t.character);
    EXPECT_EQ(run.Record0().pieceCount, t.character != 0 ? 1 : 0);
    EXPECT_EQ(run.c->slides.backgroundFace, t.character != 0 ? 21 : 0);
    EXPECT_EQ(run.Main().nextCharacterId, 30 + t.buttons);
    EXPECT_FALSE(Exists(run.Work("slide00000001.jpe")));  // the value is not used

    const std::vector<swftest::Tag> tags = run.RawMainTags();
    ASSERT_EQ(tags.size(), 1u + t.buttons);  // and End
    if (t.buttons == 0) continue;
    const auto button = swftest::DecodeDefineButton(tags[0]);
    ASSERT_TRUE(button.ok()) << button.error;
    EXPECT_EQ(button.value.id, 30);
    ASSERT_EQ(button.value.records.size(), 2u);
    EXPECT_EQ(button.value.records[0].states, 0x07);
    EXPECT_EQ(button.value.records[0].characterId, 21);
    EXPECT_EQ(button.value.records[1].states, 0x08);
    EXPECT_EQ(button.value.records[1].characterId, 20);
  }
}

// A bitmap background becomes a JPEG, a 24-bit copy and raw pixels; IMAGETYPE picks the bitmap
// tag. All of them are work files deleted at the end.
TEST_F(SlideBackground, BitmapBackgroundThroughTheConverter) {
  const struct {
    std::string imageType;
    uint16_t tag;
  } cases[] = {{"0", swftest::kTagDefineBitsJpeg2},
               {"1", swftest::kTagDefineBitsLossless},
               {"2", swftest::kTagDefineBitsLossless}};  // one colour packs smaller than a JPEG
  for (const auto& t : cases) {
    SCOPED_TRACE("IMAGETYPE " + t.imageType);
    Slides run({"IMAGETYPE:" + t.imageType});
    const std::string path = run.Work("slide00000001.bmp");
    WriteAll(path, Bmp24(20, 10, 250, 120, 0));
    run.BeginSlide();
    const uint16_t id = run.Main().nextCharacterId;
    run.Lines({"BACKGROUND:" + path});
    EXPECT_EQ(run.Record0().characterId, id + 1);
    EXPECT_EQ(run.Record0().pieceCount, 1);
    for (const char* ending : {"jpg", "b24", "bmd"}) {
      EXPECT_TRUE(Exists(run.Work("slide00000001.") + ending)) << ending;
    }
    const swftest::Movie movie = run.Finish();
    const auto bitmaps = TagsOf(movie.tags, t.tag);
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(BodyId(*bitmaps[0]), id);
    if (t.tag == swftest::kTagDefineBitsLossless) {
      const auto bits = swftest::DecodeDefineBitsLossless(*bitmaps[0]);
      ASSERT_TRUE(bits.ok()) << bits.error;
      EXPECT_EQ(bits.value.width, kWidth);
      EXPECT_EQ(bits.value.height, kHeight);
      ASSERT_GE(bits.value.data.size(), 4u);
      EXPECT_EQ(bits.value.data[1], 250);  // x, R, G, B
      EXPECT_EQ(bits.value.data[2], 120);
      EXPECT_EQ(bits.value.data[3], 0);
    }
    for (const char* ending : {"bmp", "jpg", "b24", "bmd"}) {
      EXPECT_FALSE(Exists(run.Work("slide00000001.") + ending)) << ending;
    }
  }
}

// Only a bitmap background has raw pixels: a JPEG background stays a JPEG whatever IMAGETYPE
// says, and an IMAGETYPE that names no bitmap form leaves the slide without a background instead
// of placing a character the movie does not hold.
TEST_F(SlideBackground, ImageTypeWithoutAPictureForm) {
  const struct {
    std::string imageType;
    std::string name;
    size_t jpegs;
    bool placed;
  } cases[] = {{"1", "slide00000001.jpg", 1, true},
               {"2", "slide00000001.jpg", 1, true},
               {"3", "slide00000001.bmp", 0, false}};
  for (const auto& t : cases) {
    SCOPED_TRACE("IMAGETYPE " + t.imageType + " " + t.name);
    Slides run({"IMAGETYPE:" + t.imageType});
    const std::string path = run.Work(t.name);
    WriteAll(path,
             t.name.ends_with("jpg") ? EncodeJpeg(Solid(40, 30, 9, 9, 9)) : Bmp24(20, 10, 9, 9, 9));
    run.BeginSlide();
    run.Lines({"BACKGROUND:" + path});
    EXPECT_EQ(run.Record0().pieceCount, t.placed ? 1 : 0);
    EXPECT_EQ(run.c->slides.pictureTable[0] != 0, t.placed);
    const swftest::Movie movie = run.Finish();
    EXPECT_EQ(TagsOf(movie.tags, swftest::kTagDefineBitsJpeg2).size(), t.jpegs);
    EXPECT_TRUE(TagsOf(movie.tags, swftest::kTagDefineBitsLossless).empty());
    EXPECT_EQ(run.root.log().find("ERRORINFO:IMAGETYPE 3") != npos, !t.placed) << run.root.log();
  }
}

// Newer exports resize BACKGROUND2 into the bitmap first; without it the slide has no background
// and nothing is logged.
TEST_F(SlideBackground, BitmapOfNewerExportsComesFromBackground2) {
  for (const bool given : {true, false}) {
    SCOPED_TRACE(given ? "BACKGROUND2" : "none");
    Slides run({"IMAGETYPE:1"});
    run.c->header.pptVersion = 120;
    const std::string path = run.Work("slide00000001.bmp");
    WriteAll(path, Bmp24(20, 10, 0, 0, 255));
    WriteAll(run.Work("big.bmp"), Bmp24(160, 120, 0, 255, 0));
    run.BeginSlide();
    if (given) run.Lines({"BACKGROUND2:big.bmp"});
    run.Lines({"BACKGROUND:" + path});
    EXPECT_EQ(run.Record0().pieceCount, given ? 1 : 0);
    const swftest::Movie movie = run.Finish();
    const auto bitmaps = TagsOf(movie.tags, swftest::kTagDefineBitsLossless);
    ASSERT_EQ(bitmaps.size(), given ? 1u : 0u);
    EXPECT_EQ(run.root.log().find("ERRORINFO"), npos) << run.root.log();
    if (!given) continue;
    const auto bits = swftest::DecodeDefineBitsLossless(*bitmaps[0]);
    ASSERT_TRUE(bits.ok()) << bits.error;
    ASSERT_GE(bits.value.data.size(), 4u);
    EXPECT_EQ(bits.value.data[2], 255);  // the green of BACKGROUND2
    EXPECT_FALSE(Exists(run.Work("tmp.bmp")));
  }
}

TEST_F(SlideBackground, MetafileBackground) {
  for (const bool valid : {true, false}) {
    SCOPED_TRACE(valid ? "valid" : "broken");
    Slides run({});
    const std::string path = run.Work("slide00000001.wmf");
    WriteAll(path, valid ? TinyWmf() : std::string("not a metafile"));
    run.BeginSlide();
    run.Lines({"BACKGROUND:" + path});
    // A picture the movie cannot hold is not placed.
    EXPECT_EQ(run.Record0().pieceCount, valid ? 1 : 0);
    EXPECT_EQ(run.c->slides.pictureTable[0], valid ? run.Record0().characterId : 0);
    const swftest::Movie movie = run.Finish();
    EXPECT_EQ(TagsOf(movie.tags, swftest::kTagDefineBitsJpeg2).size(), valid ? 1u : 0u);
    const std::string log = run.root.log();
    EXPECT_EQ(log.find("ERRORINFO:wmf2jpg Error\r\n") != npos, !valid) << log;
    for (const char* ending : {"wmf", "jpg", "bmp", "bms"}) {
      EXPECT_FALSE(Exists(run.Work("slide00000001.") + ending)) << ending;
    }
  }
}

// Converted copies are written beside the exported picture only inside the work folder: one from
// elsewhere is refused (logged) and the slide has no background. A relative name is taken from
// the work folder.
TEST_F(SlideBackground, ConvertedFilesStayInsideTheWorkFolder) {
  Slides run({});
  const Root& root = run.root;
  const std::string picture = EncodeJpeg(Solid(40, 30, 0, 0, 200));
  WriteAll(root / "elsewhere/slide00000001.jpg", picture);
  WriteAll(root / "elsewhere/slide00000002.bmp", Bmp24(8, 8, 1, 2, 3));
  std::filesystem::create_symlink(root / "elsewhere", run.Work("link"));
  WriteAll(run.Work("slide00000003.jpg"), picture);

  const struct {
    std::string value;
    bool placed;
  } cases[] = {
      {root / "elsewhere/slide00000001.jpg", false},
      {root / "elsewhere/slide00000002.bmp", false},
      {run.Work("link/slide00000001.jpg"), false},
      {run.Work("../elsewhere/slide00000001.jpg"), false},
      {"slide00000003.jpg", true},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.value);
    run.BeginSlide();
    run.Lines({"BACKGROUND:" + t.value});
    EXPECT_EQ(run.Record0().pieceCount, t.placed ? 1 : 0);
  }
  EXPECT_NE(root.log().find("ERRORINFO:background picture outside the work folder"), npos);
  for (const char* name :
       {"slide00000001.jpe", "slide00000002.jpg", "slide00000002.b24", "slide00000002.bmd"}) {
    EXPECT_FALSE(Exists(root / "elsewhere/" + name)) << name;
  }
  EXPECT_TRUE(Exists(run.Work("slide00000003.jpe")));
  const swftest::Movie movie = run.Finish();
  EXPECT_EQ(TagsOf(movie.tags, swftest::kTagDefineBitsJpeg2).size(), 1u);
  EXPECT_TRUE(Exists(root / "elsewhere/slide00000001.jpg"));
}

// Pictures numbered 0 or above 1000 have no table entry: written every time, never recorded.
TEST_F(SlideBackground, PictureNumbersOutsideTheTableAreNotReused) {
  Slides run({});
  const std::string picture = EncodeJpeg(Solid(40, 30, 0, 90, 0));
  for (const char* name : {"slide00001001.jpg", "slide00001002.jpg", "slide00000000.jpg"}) {
    WriteAll(run.Work(name), picture);
    run.BeginSlide();
    run.Lines({"BACKGROUND:" + run.Work(name)});
    EXPECT_EQ(run.Record0().pieceCount, 1) << name;
  }
  EXPECT_TRUE(std::all_of(run.c->slides.pictureTable.begin(), run.c->slides.pictureTable.end(),
                          [](int32_t v) { return v == 0; }));
  const swftest::Movie movie = run.Finish();
  EXPECT_EQ(TagsOf(movie.tags, swftest::kTagDefineBitsJpeg2).size(), 3u);
}

}  // namespace
}  // namespace driver
