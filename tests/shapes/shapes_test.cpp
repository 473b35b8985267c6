// Shape blocks: the keys' values, the picture routes through recording converter entries, and
// decks through the whole conversion (native shapes, PNG, WMF and EMF pictures through our
// converters and the picconv3 program, hit areas, link and jump buttons, divided output), read
// back with the independent decoder and Debian's swfparser.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/core/engine.h"
#include "engine/slides/shapekeys.h"
#include "engine/slides/shapepictures.h"
#include "tests/conversion/conversion_util.h"
#include "tests/support/files.h"
#include "tests/support/pictures.h"
#include "tests/support/swfdecode.h"
#include "tests/support/swfparser.h"
#include "tests/support/testmovies.h"

namespace conversion_test {
namespace {

using entry_test::Feed;
using entry_test::NewConversion;
using testsupport::Rgb;

class Shapes : public entry_test::SettingsGuard {};

// Formats one int into a 128-byte buffer; longer text would be cut by snprintf. The format must
// hold exactly one int conversion: "S%05d" with 7 gives "S00007".
std::string Fmt(const char* format, int value) {
  char text[128];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// ---- Keys ----

TEST_F(Shapes, KeyValuesAsTheBlockReadsThem) {
  Root root;
  WriteAll(root.work() + "beside.wav", "RIFF");
  auto c = NewConversion(root / "out.swf");
  Feed(*c, {"TEMPDIR:" + root.work(), "ORIGINALFILENAME:" + root.work() + "deck.pptx",
            "SLIDECOUNT:10", "SHAPETOP:12"});
  // Slide 9 of 10 leaves two slides to play on, 10 - 9 + 1 = 2. That is why a stop after 5 slides
  // is expected to come back as 2 below, while a stop after 1 stays 1.
  c->slideCounter = 9;
  // Each row holds the lines fed after a SHAPE line and a check of the values read. Rows share one
  // conversion, so their order counts: the empty row after LINEWEIGHT:2.9 shows that a new block
  // sets the weight back to 0, while the top of 12 fed at the start carries over. Out-of-range
  // colours and transparencies fall back to 0; 16777216 is one past 0xFFFFFF. A transparency of
  // 0.5 gives (1 - 0.5) * 255 = 127.5, cut to 127.
  struct Case {
    std::vector<std::string> lines;
    std::function<void(const driver::ShapeValues&)> check;
  } cases[] = {
      {{"SHAPECOLOR:-1"}, [](auto& s) { EXPECT_EQ(s.color, 0u); }},
      {{"SHAPECOLOR:16777216"}, [](auto& s) { EXPECT_EQ(s.color, 0u); }},
      {{"SHAPECOLOR:0xFF00"}, [](auto& s) { EXPECT_EQ(s.color, 0xFF00u); }},
      {{"SHAPETRANSPARENCY:1.5"}, [](auto& s) { EXPECT_EQ(s.transparency, 0.0); }},
      {{"SHAPETRANSPARENCY:0.5"},
       [](auto& s) { EXPECT_EQ(static_cast<int>(std::trunc((1 - s.transparency) * 255)), 127); }},
      {{"LINEWEIGHT:0.4"}, [](auto& s) { EXPECT_EQ(s.lineWeight, 1.0); }},
      {{"LINEWEIGHT:2.9"}, [](auto& s) { EXPECT_EQ(s.lineWeight, 2.0); }},
      {{}, [](auto& s) { EXPECT_EQ(s.lineWeight, 0.0); }},
      {{"SHAPEMOVIESTOPAFTER:5"}, [](auto& s) { EXPECT_EQ(s.movieStopAfter, 2u); }},
      {{"SHAPESOUNDSTOPAFTER:1"}, [](auto& s) { EXPECT_EQ(s.soundStopAfter, 1u); }},
      {{"SHAPECLICKSOUND:Applause"}, [](auto& s) { EXPECT_EQ(s.clickSound, "Applause"); }},
      {{"SHAPEOVERSOUND:a.ogg"}, [](auto& s) { EXPECT_EQ(s.overSound, ""); }},
      {{"SHAPESOUND:nowhere.wav"}, [](auto& s) { EXPECT_EQ(s.sound, "EMBEDED"); }},
      {{"SHAPESOUND:" + root.work() + "gone/beside.wav"},
       [&](auto& s) { EXPECT_EQ(s.sound, root.work() + "beside.wav"); }},
      {{"SHAPETHREED:true"}, [](auto& s) { EXPECT_EQ(s.threeD, 0); }},
      {{"SHAPEHORIZONTALFLIP:TRUE", "SHAPEVERTICALFLIP:TRUE"}, [](auto& s) { EXPECT_EQ(s.flip, 3); }},
      {{}, [](auto& s) { EXPECT_EQ(s.top, 12.0); }},  // kept from block to block
      {{}, [](auto& s) { EXPECT_EQ(s.glowColor, driver::kShapeNoGlow); }},
  };
  // No SHAPEEND is fed, so the check sees the values as the keys left them, before the block is
  // finished.
  for (const Case& k : cases) {
    std::vector<std::string> lines = {"SHAPE:INVISIBLE"};
    lines.insert(lines.end(), k.lines.begin(), k.lines.end());
    Feed(*c, lines);
    k.check(c->slides.shape);
  }
  EXPECT_EQ(driver::StopAfterSlides(3, 12, 10), 1u);  // a slide past the count never wraps
  EXPECT_EQ(driver::StopAfterSlides(0, 9, 10), 0u);

  // Box from doubles; a negative or non-finite size is 0.
  const driver::ShapeBox box = driver::ShapeBoxOf(100.6, 50.2, 200.5, 80.1);
  // The position is cut to whole pixels, 100.6 to 100 and 50.2 to 50. The size is not simply cut:
  // a width of 200.5 comes out as 201, a height of 80.1 as 80.
  EXPECT_EQ(box.x, 100);
  EXPECT_EQ(box.y, 50);
  EXPECT_EQ(box.w, 201u);
  EXPECT_EQ(box.h, 80u);
  EXPECT_EQ(driver::ShapeBoxOf(10, 10, -5, NAN).w, 0u);
  EXPECT_EQ(driver::ShapeBoxOf(10, 10, -5, NAN).h, 0u);
}

// ---- Routes through recording converter entries ----

std::vector<std::string>& Calls() {
  // The fakes are plain function pointers and cannot capture a test's variables, so they record
  // their names in this static list. It outlives a case and must be cleared before the next one.
  static std::vector<std::string> calls;
  return calls;
}
std::string& Failing() {  // names of the entries that fail, separated by spaces
  static std::string failing;
  return failing;
}
// The width that the fake converters report for a picture; the test sets it before feeding the
// shape.
int32_t& ConvertedWidth() {
  static int32_t width = 0;
  return width;
}

// The name is a template argument, so each entry gets a function of its own with the plain
// signature the table needs, and still knows which name to record. A failing call is recorded too,
// and returns before it writes a width or height.
template <const char* Name>
int32_t FakeMetafile(int32_t* w, int32_t* h, const char*, const char*, const char*, uint32_t,
                     int32_t, const char*, int32_t) {
  Calls().push_back(Name);
  // The trailing space keeps one name from matching the start of another: without it, "emf2jpg"
  // would also be found in "emf2jpg2 ". Each name in a failing list therefore needs a space after
  // it, the last one included.
  if (Failing().find(std::string(Name) + " ") != std::string::npos) return 1;
  *w = ConvertedWidth();
  *h = 10;
  return 0;
}
template <const char* Name>
int32_t FakePng(int32_t* w, int32_t* h, const char*, const char*, const char*, int32_t,
                int16_t* flag, const char*) {
  Calls().push_back(Name);
  // The 7 comes back in the expected log line "Error rc=7", which shows that the converter's own
  // return code is logged. The metafile lines carry no code.
  if (Failing().find(std::string(Name) + " ") != std::string::npos) return 7;
  *w = ConvertedWidth();
  *h = 10;
  *flag = 1;
  return 0;
}
// Records the call and reports success without writing a file, so these cases check which copy
// entry is chosen and not the copied PNG.
template <const char* Name>
int32_t FakePngCopy(const char*, const char*) {
  Calls().push_back(Name);
  return 0;
}
// Named arrays, because a string literal cannot be a template argument. Their texts are also the
// words used in the expected calls and failing lists, so the spellings must agree.
constexpr char kWmf[] = "wmf2jpg", kEmf[] = "emf2jpg", kEmf2[] = "emf2jpg2", kPng[] = "png2jpg",
               kPng2[] = "png2jpg2", kPng3[] = "png2jpg3", kCopy[] = "png2png",
               kCopy3[] = "png2png3";

// Each row gives the version, shape type, fill and picture name, then the converters expected in
// order. Version 140 and 150 rows with an EMF name try a PNG converter first, and a copy entry
// follows when it succeeds. When it fails, the metafile converters take over and no copy is made:
// for a 150 TABLE, png2jpg3 fails, emf2jpg fails, and emf2jpg2 ends the chain. The version 90 row
// and the WMF row go straight to a metafile converter.
TEST_F(Shapes, ConversionRoutesByVersionTypeAndFailure) {
  struct Case {
    uint32_t version;
    std::string type, fill, picture, failing;
    std::vector<std::string> calls;
    std::vector<std::string> logLines;
  } cases[] = {
      {150, "TABLE", "SOLID", "p.emf", "", {"png2jpg3", "png2png3"}, {}},
      {150, "TABLE", "SOLID", "p.emf", "png2jpg3 emf2jpg ", {"png2jpg3", "emf2jpg", "emf2jpg2"},
       {"ERRORINFO:png2jpg3 Error rc=7", "ERRORINFO:emf2jpg Error"}},
      {140, "AUTOSHAPE", "SOLID", "p.emf", "png2jpg ", {"png2jpg", "emf2jpg2"},
       {"ERRORINFO:png2jpg Error rc=7"}},
      {140, "GROUP", "", "p.emf", "", {"png2jpg", "png2png"}, {}},
      {140, "PICTURE", "", "p.emf", "png2jpg2 emf2jpg emf2jpg2 ",
       {"png2jpg2", "emf2jpg", "emf2jpg2"},
       {"ERRORINFO:png2jpg2 Error rc=7", "ERRORINFO:emf2jpg Error", "ERRORINFO:emf2jpg2 Error"}},
      {140, "PICTURE", "", "p.wmf", "", {"wmf2jpg"}, {}},
      {90, "AUTOSHAPE", "GRADIENT", "p.emf", "", {"emf2jpg"}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.type + " " + k.failing);
    Root root;
    WriteAll(root.work() + "bg.jpg", testsupport::EncodeTestJpeg(
                                          8, 8, [](int, int) { return Rgb{1, 2, 3}; }));
    auto c = NewConversion(root / "out.swf");
    Feed(*c, {"LOGFILE:1", "LOGDIR:" + root.logs(), "TEMPDIR:" + root.work(), "SIZEWIDTH:320",
              "SIZEHEIGHT:240", "SLIDECOUNT:1", "PPTVERSION:" + std::to_string(k.version),
              "DIVISION:0"});
    // The entry table is shared by the process, so a copy is kept and put back after the feed.
    // Don't use an ASSERT between here and the restore: a fatal failure returns from the test and
    // would leave the fakes in place for later ones.
    driver::HelperDllEntries& e = driver::PictureDlls().entries;
    const driver::HelperDllEntries saved = e;
    e.wmf2jpg = &FakeMetafile<kWmf>;
    e.emf2jpg = &FakeMetafile<kEmf>;
    e.emf2jpg2 = &FakeMetafile<kEmf2>;
    e.png2jpg = &FakePng<kPng>;
    e.png2jpg2 = &FakePng<kPng2>;
    e.png2jpg3 = &FakePng<kPng3>;
    e.png2png = &FakePngCopy<kCopy>;
    e.png2png3 = &FakePngCopy<kCopy3>;
    e.pngresize = nullptr;
    Calls().clear();
    Failing() = k.failing;
    ConvertedWidth() = 6;
    // The picture files named here are not created; the fakes ignore their paths. The zero width
    // makes the conversion take the width from the converter, which the position check below
    // relies on.
    Feed(*c, {"SLIDENUM:1", "SHAPE:" + root.work() + k.picture, "SHAPETYPE:" + k.type,
              "FILLFORMAT:" + k.fill, "SHAPELEFT:100", "SHAPETOP:20", "SHAPEWIDTH:0",
              "SHAPEHEIGHT:10", "SHAPEZORDER:2", "SHAPEEND"});
    e = saved;
    EXPECT_EQ(Calls(), k.calls);
    const std::string log = root.log();
    for (const std::string& line : k.logLines) EXPECT_NE(log.find(line + "\r\n"), npos) << log;
    // Position and width are checked just for the rows without a planned failure, where the first
    // converter supplies the width.
    if (k.failing.empty()) {
      // A zero-width line of converted width 6 at x 100 stands at x 97.
      EXPECT_EQ(c->slides.tables.objects[2].startX, 97);
      EXPECT_EQ(c->slides.tables.objects[2].width, 6);
    }
  }
}

// With both links given, the block ends with the click link and the click sound emptied and the
// mouse-over link kept. The key test above shows that the same click sound is stored when no
// mouse-over link is present.
TEST_F(Shapes, MouseOverLinkBeatsClickLink) {
  Root root;
  auto c = NewConversion(root / "out.swf");
  Feed(*c, {"TEMPDIR:" + root.work(), "SIZEWIDTH:320", "SIZEHEIGHT:240", "SLIDECOUNT:1",
            "DIVISION:0", "SLIDENUM:1", "SHAPE:INVISIBLE", "SHAPECLICKLINK1:http://a.example/",
            "SHAPEOVERLINK1:http://b.example/", "SHAPECLICKSOUND:Applause", "SHAPEZORDER:2",
            "SHAPEEND"});
  EXPECT_EQ(c->slides.shape.clickLink1, "");
  EXPECT_EQ(c->slides.shape.clickSound, "");
  EXPECT_EQ(c->slides.shape.overLink1, "http://b.example/");
}

// ActionScript 3: the shape becomes a sprite whose click handler sets the next label.
TEST_F(Shapes, ScriptModeThreeMakesSpriteAndHandler) {
  Root root;
  auto c = NewConversion(root / "out.swf");
  Feed(*c, {"TEMPDIR:" + root.work(), "INSTALLDIR:" + root.work(), "FLASHVERSION:1",
            "ASVERSION:1", "SIZEWIDTH:320", "SIZEHEIGHT:240", "SLIDECOUNT:2", "DIVISION:0",
            "SLIDENUM:1", "SHAPE:" + root.work() + "t.emf", "SHAPETYPE:TEXTBOX",
            "FILLFORMAT:SOLID", "SHAPELEFT:10", "SHAPETOP:10", "SHAPEWIDTH:40",
            "SHAPEHEIGHT:20", "SHAPEZORDER:2", "SHAPECLICKACTION:FirstSlide", "SHAPEEND"});
  // The checks below hold for script mode 3 alone, which the FLASHVERSION and ASVERSION lines must
  // have selected, so the test stops here if they did not.
  ASSERT_EQ(driver::Settings().ScriptMode, 3);
  const driver::SlideObject& r = c->slides.tables.objects[2];
  EXPECT_EQ(r.kind, driver::kObjectScriptedSprite);
  // The script text is looked for in the joined contents of the work folder, so the test does not
  // depend on file names. The directory order is unspecified, which is why the checks search for
  // pieces and don't compare the whole.
  std::string sections;
  for (const auto& entry : std::filesystem::directory_iterator(root.work())) {
    sections += ReadAll(entry.path().string());
  }
  EXPECT_NE(sections.find(Fmt("S%05d", r.characterId)), npos);
  EXPECT_NE(sections.find("nextlabel=\"1.0\";"), npos) << sections;
}

// ---- Decks through the whole conversion ----

struct Deck {
  // Must stay before install: members are initialised in the order of their declaration, and
  // install's path is built from root.
  Root root;
  std::string install = root / "install/";

  Deck() {
    std::filesystem::create_directories(install);
    // The picture converter program of libpicconv3 runs from the install folder.
    std::filesystem::copy_file(std::string(QOV_BINARY_DIR) + "/picconv3", install + "picconv3");
    WriteAll(install + "vantrelwum.min.js", "// player\n");
    WriteAll(install + "media.css", "/* style */\n");
    WriteAll(root.work() + "bg1.jpg",
             testsupport::EncodeTestJpeg(320, 240, [](int, int) { return Rgb{200, 220, 240}; }));
    // A half-transparent RGBA picture and its exported twin.
    WriteAll(root.work() + "pic.png",
             testsupport::EncodeTestPng(
                 40, 30, [](int x, int) { return Rgb{static_cast<uint8_t>(x * 6), 0, 200}; },
                 [](int, int) { return uint8_t{128}; }));
    // A WMF with a filled ellipse and an EMF with a filled rectangle (no PNG twin).
    const std::string ellipse =
        testsupport::WmfRecord(0x02FC, {0, 0x00FF, 0x0000, 0}) + testsupport::WmfRecord(0x012D, {0}) +
        testsupport::WmfRecord(0x0418, {40, 60, 0, 0}) + testsupport::WmfRecord(0x0000, {});
    // The picture is 60 x 40, the size its shape has in Describe. The deck test indexes the alpha
    // bytes with a row length of 60, so change the three together.
    WriteAll(root.work() + "oval.wmf", testsupport::PlaceableWmf(60, 40, ellipse, 1));
    // The rectangle's far corner is 49, 29, the last column and row of a 50 x 30 picture, so the
    // centre pixel tested later lies well inside the fill.
    const std::string rect = testsupport::EmfRecord(39, {1, 0, 0x00FF00, 0}) +
                             testsupport::EmfRecord(37, {1}) +
                             testsupport::EmfRecord(43, {0, 0, 49, 29});
    WriteAll(root.work() + "box.emf", testsupport::TestEmf(50, 30, rect, 2));
    // A PNG signature followed by text: the file exists but cannot be decoded. There is no bad.emf
    // to fall back on either, so its shape ends up without a picture.
    WriteAll(root.work() + "bad.png", "\x89PNG\r\n\x1a\n broken");
    // A valid picture one level above the work folder, so that its location is the reason for it
    // to be refused and not its contents.
    WriteAll(root / "outside.png", testsupport::EncodeTestPng(
                                       4, 4, [](int, int) { return Rgb{}; },
                                       [](int, int) { return uint8_t{255}; }));
  }

  // Closes a shape's keys with the SHAPEEND line that finishes the block.
  static std::vector<std::string> Block(const std::vector<std::string>& keys) {
    std::vector<std::string> lines = keys;
    lines.push_back("SHAPEEND");
    return lines;
  }

  // Writes a three-slide description: native shapes with and without outlines, then a shadowed
  // rectangle and the converted pictures, then buttons and shapes that end as hit areas. The tests
  // index the decoded shapes and bitmaps by position, so a block added or moved here shifts those
  // indexes. With pictures false, the three picture shapes of slide 2 are left out.
  void Describe(uint32_t division, uint32_t imageType, bool html5, bool pictures = true) {
    const std::string w = root.work();
    std::vector<std::string> lines = {
        "LANGUAGE:1", "SILENTMODE:1", "LOGFILE:1", "LOGDIR:" + root.logs(),
        "INSTALLDIR:" + install, "TEMPDIR:" + w, "PPTVERSION:140", "FPS:12", "SIZESCALE:10000",
        "SIZEWIDTH:320", "SIZEHEIGHT:240", "IMAGETYPE:" + std::to_string(imageType),
        std::string("HTML5:") + (html5 ? "1" : "0"), "SLIDECOUNT:3", "SLIDELISTINDEX:1",
        "SLIDELISTID:256", "SLIDELISTINDEX:2", "SLIDELISTID:259", "SLIDELISTINDEX:3",
        "SLIDELISTID:262", "DEBUG:0", "DIVISION:" + std::to_string(division)};
    auto add = [&](const std::vector<std::string>& more) {
      lines.insert(lines.end(), more.begin(), more.end());
    };
    const std::vector<std::string> rectLine = {"SHAPETYPE:AUTOSHAPE", "FILLFORMAT:SOLID",
                                               "LINESTYLE:SINGLE", "LINEDASHSTYLE:SOLID"};
    add({"SLIDENUM:1", "SLIDETIME:1", "BACKGROUND:" + w + "bg1.jpg"});
    std::vector<std::string> rect = {"SHAPE:" + w + "r.emf", "SHAPEAUTOSHAPETYPE:RECTANGLE",
                                     "LINEWEIGHT:2", "SHAPELEFT:100", "SHAPETOP:50",
                                     "SHAPEWIDTH:200", "SHAPEHEIGHT:80", "SHAPECOLOR:255",
                                     "SHAPEZORDER:2", "SHAPECLICKLINK1:http://example.com/"};
    // The shared keys go in after the first line because SHAPE opens the block; put before it,
    // they would not belong to this shape.
    rect.insert(rect.begin() + 1, rectLine.begin(), rectLine.end());
    add(Block(rect));
    std::vector<std::string> diamond = {"SHAPE:" + w + "d.emf", "SHAPEAUTOSHAPETYPE:DIAMOND",
                                        "LINEWEIGHT:1", "SHAPELEFT:100", "SHAPETOP:150",
                                        "SHAPEWIDTH:60", "SHAPEHEIGHT:40", "SHAPEZORDER:4"};
    diamond.insert(diamond.begin() + 1, rectLine.begin(), rectLine.end());
    add(Block(diamond));
    // No line keys are given, so the oval has no outline. The colour 65280 is 0x00FF00, expected
    // as 0,255,0 in the HTML5 line; the rectangle's 255 comes out as 255,0,0, so red is the low
    // byte.
    add(Block({"SHAPE:" + w + "o.emf", "SHAPETYPE:AUTOSHAPE", "SHAPEAUTOSHAPETYPE:OVAL",
               "FILLFORMAT:SOLID", "SHAPELEFT:200", "SHAPETOP:130", "SHAPEWIDTH:100",
               "SHAPEHEIGHT:100", "SHAPECOLOR:65280", "SHAPEZORDER:6"}));
    add({"SLIDEEND", "SLIDENUM:2", "SLIDETIME:1", "BACKGROUND:" + w + "bg1.jpg"});
    add(Block({"SHAPE:" + w + "s.emf", "SHAPETYPE:AUTOSHAPE", "SHAPEAUTOSHAPETYPE:RECTANGLE",
               "FILLFORMAT:SOLID", "SHAPESHADOW:TRUE", "SHAPESHADOWTYPE:1", "SHAPESHADOWX:5",
               "SHAPESHADOWY:5", "SHAPELEFT:10", "SHAPETOP:10", "SHAPEWIDTH:200",
               "SHAPEHEIGHT:100", "SHAPEZORDER:2"}));
    if (pictures) {
      // Three routes to a bitmap: pic.emf does not exist but pic.png beside it does, oval.wmf is
      // converted directly, and box.emf has no PNG twin and must fall back to the metafile itself.
      add(Block({"SHAPE:" + w + "pic.emf", "SHAPETYPE:PICTURE", "SHAPELEFT:220", "SHAPETOP:20",
                 "SHAPEWIDTH:40", "SHAPEHEIGHT:30", "SHAPEZORDER:4"}));
      add(Block({"SHAPE:" + w + "oval.wmf", "SHAPETYPE:PICTURE", "SHAPELEFT:10", "SHAPETOP:150",
                 "SHAPEWIDTH:60", "SHAPEHEIGHT:40", "SHAPEZORDER:6"}));
      add(Block({"SHAPE:" + w + "box.emf", "SHAPETYPE:PICTURE", "SHAPELEFT:100", "SHAPETOP:150",
                 "SHAPEWIDTH:50", "SHAPEHEIGHT:30", "SHAPEZORDER:8"}));
    }
    add({"SLIDEEND", "SLIDENUM:3", "SLIDETIME:1", "BACKGROUND:" + w + "bg1.jpg"});
    add(Block({"SHAPE:" + w + "j.emf", "SHAPETYPE:TEXTBOX", "FILLFORMAT:SOLID", "SHAPELEFT:10",
               "SHAPETOP:10", "SHAPEWIDTH:50", "SHAPEHEIGHT:50", "SHAPECOLOR:255",
               "SHAPEZORDER:2", "SHAPECLICKACTION:FirstSlide"}));
    add(Block({"SHAPE:" + w + "k.emf", "SHAPETYPE:TEXTBOX", "FILLFORMAT:SOLID", "SHAPELEFT:70",
               "SHAPETOP:10", "SHAPEWIDTH:50", "SHAPEHEIGHT:50", "SHAPEZORDER:4",
               "SHAPECLICKLINK2:259,2,Title"}));
    // This block and the next two give the three hit areas: one is invisible by request, one has a
    // broken picture, and one names a file outside the work folder.
    add(Block({"SHAPE:INVISIBLE", "SHAPELEFT:130", "SHAPETOP:10", "SHAPEWIDTH:30",
               "SHAPEHEIGHT:20", "SHAPEZORDER:6"}));
    add(Block({"SHAPE:" + w + "bad.emf", "SHAPETYPE:PICTURE", "SHAPELEFT:170", "SHAPETOP:10",
               "SHAPEWIDTH:31", "SHAPEHEIGHT:21", "SHAPEZORDER:8"}));
    add(Block({"SHAPE:" + root.path() + "/outside.png", "SHAPETYPE:PICTURE", "SHAPELEFT:200",
               "SHAPETOP:10", "SHAPEWIDTH:32", "SHAPEHEIGHT:22", "SHAPEZORDER:10"}));
    add({"SLIDEEND"});
    root.Describe(lines);
  }

  int32_t Run(const std::string& movie) const {
    return stagebuild(root.description().c_str(), movie.c_str(), 80, 100, 0, 0, 0, 0, 0);
  }
};

// Returns the buttons in file order, which the label check relies on. One that cannot be decoded
// fails the test but is skipped, so the others can still be checked.
std::vector<swftest::Button> ButtonsOf(const MovieView& view) {
  std::vector<swftest::Button> out;
  for (const swftest::Tag* tag : view.TagsOf(swftest::kTagDefineButton)) {
    auto b = swftest::DecodeDefineButton(*tag);
    EXPECT_TRUE(b.ok()) << b.error;
    if (b.ok()) out.push_back(b.value);
  }
  return out;
}

TEST_F(Shapes, DeckOfNativeShapesPicturesHitAreasAndButtons) {
  Deck deck;
  deck.Describe(0, 0, true);
  const std::string movie = deck.root / "deck.swf";
  ASSERT_EQ(deck.Run(movie), 0) << deck.root.log();
  const MovieView view = ReadMovie(movie);
  ASSERT_TRUE(view.error.empty()) << view.error;
  EXPECT_TRUE(view.checkError.empty()) << view.checkError;
  ASSERT_TRUE(swftest::SwfParserAvailable());
  EXPECT_TRUE(swftest::RunSwfParser(movie).ok);
  const std::string log = deck.root.log();

  // Native shapes: the rectangle (46 bytes) widened by its outline, the diamond, the oval.
  std::vector<swftest::DefineShape> shapes;
  std::vector<size_t> lengths;
  // Shapes and tag lengths are filled side by side in file order: 0 is the rectangle, 1 the
  // diamond, 2 the oval and 3 the shadowed rectangle. The ASSERT on the count below guards these
  // indexes.
  for (const swftest::Tag* tag : view.TagsOf(swftest::kTagDefineShape3)) {
    auto s = swftest::DecodeDefineShape(*tag);
    ASSERT_TRUE(s.ok()) << s.error;
    shapes.push_back(s.value);
    lengths.push_back(tag->body.size());
  }
  ASSERT_GE(shapes.size(), 4u);
  EXPECT_EQ(lengths[0], 46u);
  const auto buttons = ButtonsOf(view);
  // The rectangle's link button shows it and opens the address in "_blank".
  bool link = false;
  for (const auto& b : buttons) {
    for (const auto& a : b.actions) {
      if (a.code == swftest::kActionGetUrl && a.strings.size() == 2 &&
          a.strings[0] == "http://example.com/" && a.strings[1] == "_blank") {
        link = true;
        ASSERT_EQ(b.records.size(), 1u);
        EXPECT_EQ(b.records[0].characterId, shapes[0].id);
        // The outline lies half outside the box, so the button stands at 100 - 2 / 2 = 99 and 50 -
        // 2 / 2 = 49. The diamond's line of 1 also gives 99, as 99.5 is cut.
        EXPECT_TRUE(PlacedAt(view, b.id, 99, 49));
      }
    }
  }
  EXPECT_TRUE(link);
  EXPECT_TRUE(PlacedAt(view, shapes[1].id, 99, 149));  // the diamond, lw 1
  // Coordinates are twips, 20 to a pixel, so the 100-pixel circle has a radius of 1000 and starts
  // at its left middle, 0, 1000. The first curve covers 45 degrees: its control point is at 1000 -
  // 414.2, cut to 585, a step of -415. Its end is at 1000 - 707.1, cut to 292 in both directions,
  // a step of 292 across and 292 - 585 = -293 down.
  const auto& oval = shapes[2].shape.records;
  ASSERT_GE(oval.size(), 3u);
  EXPECT_EQ(oval[0].moveX, 0);
  EXPECT_EQ(oval[0].moveY, 1000);
  EXPECT_EQ(oval[1].controlX, 0);
  EXPECT_EQ(oval[1].controlY, -415);
  EXPECT_EQ(oval[1].anchorX, 292);
  EXPECT_EQ(oval[1].anchorY, -293);
  // The shadowed rectangle: 71 bytes, box 205 x 105.
  EXPECT_EQ(lengths[3], 71u);
  // The shadow offset of 5 widens the 200 x 100 box to 205 x 105 pixels, which is 4100 x 2100
  // twips.
  EXPECT_EQ(shapes[3].bounds.xMax - shapes[3].bounds.xMin, 205 * 20);
  EXPECT_EQ(shapes[3].bounds.yMax - shapes[3].bounds.yMin, 105 * 20);

  // The RGBA PNG, the WMF and the EMF: JPEG3 bitmaps (the PNG's half alpha kept) with shapes.
  const auto jpeg3 = view.TagsOf(swftest::kTagDefineBitsJpeg3);
  ASSERT_EQ(jpeg3.size(), 3u) << log;
  auto png = swftest::DecodeDefineBitsJpeg3(*jpeg3[0]);
  ASSERT_TRUE(png.ok());
  ASSERT_EQ(png.value.alpha.size(), 40u * 30u);
  // Alpha is stored row by row, so byte 600 is row 15, column 0 of the 40-pixel-wide picture. The
  // source alpha is 128 everywhere; a difference of 1 is allowed.
  EXPECT_NEAR(png.value.alpha[600], 128, 1);
  // A bitmap is placed through a shape that has the next character id, hence the + 1 here and in
  // the HTML5 names below.
  EXPECT_TRUE(PlacedAt(view, static_cast<uint16_t>(png.value.id + 1), 220, 20));
  auto wmf = swftest::DecodeDefineBitsJpeg3(*jpeg3[1]);
  ASSERT_TRUE(wmf.ok());
  ASSERT_EQ(wmf.value.alpha.size(), 60u * 40u);
  EXPECT_EQ(wmf.value.alpha[20 * 60 + 30], 255) << "the ellipse is filled";
  EXPECT_EQ(wmf.value.alpha[1 * 60 + 1], 0) << "outside the ellipse";
  auto emf = swftest::DecodeDefineBitsJpeg3(*jpeg3[2]);
  ASSERT_TRUE(emf.ok());
  ASSERT_EQ(emf.value.alpha.size(), 50u * 30u);
  EXPECT_EQ(emf.value.alpha[15 * 50 + 25], 255);
  // A PICTURE in version 140 tries png2jpg2 first. It has nothing usable for box.emf, which has no
  // PNG, or for bad.emf, whose PNG is broken, and the failed attempt must be logged.
  EXPECT_NE(log.find("ERRORINFO:png2jpg2 Error rc=1\r\n"), npos) << log;

  // Slide 3: the jump to "1.0", the slide link "259,2,Title" to "2.0", and three hit areas.
  std::vector<std::string> labels;
  // A jump button pushes the name "nextlabel" and then the label to go to. The http link of slide
  // 1 pushes no such pair and so adds nothing to the list.
  for (const auto& b : buttons) {
    const auto pushed = PushedStrings(b.actions);
    if (pushed.size() >= 2 && pushed[0] == "nextlabel") labels.push_back(pushed[1]);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"1.0", "2.0"}));
  // A hit area is recognised by a single fill of alpha 0 and no line, which sets it apart from the
  // visible shapes.
  int hitAreas = 0;
  for (const auto& s : shapes) {
    if (s.shape.fills.size() == 1 && s.shape.fills[0].color.a == 0 &&
        s.shape.lines.empty()) {
      ++hitAreas;
    }
  }
  EXPECT_EQ(hitAreas, 3) << log;
  EXPECT_NE(log.find("outside the work folder"), npos) << log;

  // The HTML5 display lines and the PNG copy.
  std::string lists;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(deck.root.path())) {
    if (entry.path().extension() == ".xml") lists += ReadAll(entry.path().string());
  }
  // The numbers are the id, the box of 200 x 80 without its outline, the fill colour with alpha,
  // the line weight and the line colour with alpha. The oval's line below ends in zeros because it
  // has no outline.
  EXPECT_NE(lists.find(Fmt("<squ>%d,200,80,255,0,0,255,2.00,0,0,0,255</squ>", shapes[0].id)),
            npos)
      << lists;
  EXPECT_NE(lists.find(Fmt("<dia>%d,60,40,0,0,0,255,1.00,0,0,0,255</dia>", shapes[1].id)), npos);
  EXPECT_NE(lists.find(Fmt("<ova>%d,100,100,0,255,0,255,0,0,0,0,0</ova>", shapes[2].id)), npos);
  EXPECT_NE(lists.find(Fmt("<png>%d,40,30</png>", png.value.id + 1)), npos);
  EXPECT_TRUE(Exists(deck.root / Fmt("deck.html5.files/%08d.png", png.value.id + 1)));
}

TEST_F(Shapes, LosslessPictureAndDividedMovies) {
  Deck deck;
  deck.Describe(0, 1, false);
  const std::string movie = deck.root / "deck.swf";
  ASSERT_EQ(deck.Run(movie), 0) << deck.root.log();
  const MovieView lossless = ReadMovie(movie);
  const auto bits = lossless.TagsOf(swftest::kTagDefineBitsLossless2);
  ASSERT_FALSE(bits.empty());
  auto first = swftest::DecodeDefineBitsLossless(*bits[0]);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first.value.width, 40);  // sized by the colour bitmap
  EXPECT_EQ(first.value.height, 30);

  // DIVISION 1: the shapes go into the slide movies; DIVISION 2: jumps load the slide movie.
  for (uint32_t division : {1u, 2u}) {
    // A new deck for each division keeps the movies of one run from being found by the other.
    Deck divided;
    divided.Describe(division, 0, false, false);
    const std::string main = divided.root / "deck.swf";
    ASSERT_EQ(divided.Run(main), 0) << divided.root.log();
    const MovieView view = ReadMovie(main);
    EXPECT_TRUE(view.TagsOf(swftest::kTagDefineShape3).empty());
    const MovieView slide3 =
        ReadMovie(divided.root / (division == 1 ? "deck0003.swf" : "deck/3.swf"));
    ASSERT_TRUE(slide3.error.empty()) << slide3.error << divided.root.log();
    // Slide 3 has two text boxes and three hit areas, so at least five shapes must be in its own
    // movie.
    EXPECT_GE(slide3.TagsOf(swftest::kTagDefineShape3).size(), 5u);
    bool loads = false;
    // With division 2, the FirstSlide jump must load "1.swf" into the same window, since each
    // slide is a movie of its own in one folder. Division 1 must have no such action.
    for (const auto& b : ButtonsOf(slide3)) {
      for (const auto& a : b.actions) {
        loads = loads || (a.code == swftest::kActionGetUrl && a.strings.size() == 2 &&
                          a.strings[0] == "1.swf" && a.strings[1] == "_self");
      }
    }
    EXPECT_EQ(loads, division == 2);
  }
}

// SHAPEFLASH: a bare name lies beside the presentation; a path in either separator is taken as
// it is; a file that cannot be found is logged and the shape placed without its holder.
TEST_F(Shapes, FlashMovieByPathOrBesideThePresentation) {
  struct Case {
    std::string value;  // "@ROOT@" the root folder
    bool found;
  } cases[] = {
      {"@ROOT@/elsewhere/clip.swf", true},
      {"clip2.swf", true},
      {"@ROOT@/elsewhere/missing.swf", false},
  };
  // Each case gets a new root, so a movie or log line left by one cannot satisfy the next.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value);
    Root root;
    testsupport::TestMovie clip;
    clip.frames.resize(1);
    WriteAll(root / "elsewhere/clip.swf", testsupport::BuildTestMovie(clip));
    // Lies in docs, the folder of the presentation named by ORIGINALFILENAME. Its name differs
    // from the one in elsewhere, so the bare name can be met by this file alone.
    WriteAll(root / "docs/clip2.swf", testsupport::BuildTestMovie(clip));
    const std::string w = root.work();
    ASSERT_TRUE(WriteJpeg(w + "bg.jpg", 320, 240, 200, 200, 200));
    std::string value = k.value;
    // The root's path is known only once the folder exists, so the table carries a marker that is
    // replaced here. The bare name has no marker and stays as it is.
    ReplaceAll(value, "@ROOT@", root.path());
    root.Describe({"LANGUAGE:1",
                   "SILENTMODE:1",
                   "LOGFILE:1",
                   "LOGDIR:" + root.logs(),
                   "TEMPDIR:" + w,
                   "ORIGINALFILENAME:" + root.path() + "/docs/show.pptx",
                   "PPTVERSION:140",
                   "SIZEWIDTH:320",
                   "SIZEHEIGHT:240",
                   "SLIDECOUNT:1",
                   "DIVISION:0",
                   "SLIDENUM:1",
                   "BACKGROUND:" + w + "bg.jpg",
                   "SHAPE:INVISIBLE",
                   "SHAPELEFT:20",
                   "SHAPETOP:20",
                   "SHAPEWIDTH:144",
                   "SHAPEHEIGHT:108",
                   "SHAPEZORDER:2",
                   "SHAPEFLASH:" + value,
                   "SHAPEEND",
                   "SLIDEEND"});
    // The run must succeed for the missing movie as well: that costs the shape its holder, not the
    // conversion.
    ASSERT_EQ(root.Run(root / "deck.swf"), 0) << root.log();
    const MovieView view = ReadMovie(root / "deck.swf");
    ASSERT_TRUE(view.error.empty()) << view.error;
    // The holder is recognised by the instance name "f001" on a placement in any frame.
    bool holder = false;
    for (const Frame& frame : view.frames) {
      for (const swftest::PlaceObject& p : Placements(frame, view.movie.header.version)) {
        holder = holder || p.name == "f001";
      }
    }
    EXPECT_EQ(holder, k.found);
    // The log must name a missing movie in exactly the cases where no holder is expected, so a
    // false report for a found movie fails too.
    EXPECT_EQ(root.log().find("ERRORINFO:flash movie not found") != npos, !k.found) << root.log();
  }
}

}  // namespace
}  // namespace conversion_test
