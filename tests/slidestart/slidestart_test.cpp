// The slide start (SLIDENUM) and the main movie's first-slide set-up, driven line by line and
// read back with the independent decoder.
#include "engine/slides/slidestart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/assembly/clipcontrol.h"
#include "engine/core/engine.h"
#include "engine/core/utils.h"
#include "engine/driver/entry.h"
#include "engine/driver/progress.h"
#include "tests/entry/entry_util.h"
#include "tests/support/swfdecode.h"

namespace driver {
namespace {

using entry_test::Exists;
using entry_test::ReadAll;
using entry_test::Root;

constexpr size_t npos = std::string::npos;
constexpr size_t kPlaceholderHeaderSize = 22;

class SlideStart : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SettingsGuard::SetUp();
    ResetProgressForLoad();
  }
  void TearDown() override {
    ResetProgressForLoad();
    SettingsGuard::TearDown();
  }

  std::string Output() const { return *root / "out.swf"; }

  // A conversion past its header: the lines every conversion needs, the extra lines, then
  // DIVISION (which opens the main movie and reads what came before it).
  std::unique_ptr<Conversion> Start(const std::vector<std::string>& extra, uint32_t division = 0,
                                    uint32_t slideCount = 4, std::string output = {}) {
    auto c = entry_test::NewConversion(output.empty() ? Output() : output);
    entry_test::Feed(*c, root->ConversionHeader({"SILENTMODE:1"}, slideCount, extra, division));
    EXPECT_TRUE(c->movies.main.pair.MovieOpen()) << root->log();
    return c;
  }

  std::unique_ptr<Root> root = std::make_unique<Root>();
};

// ---- Reading movies ----

// The tags of a movie whose header is still the placeholder (a slide movie the slide end has not
// finished, or a main movie still open): everything after the header, closed with an End here.
std::vector<swftest::Tag> PlaceholderMovieTags(const std::string& path) {
  std::string bytes = ReadAll(path);
  EXPECT_GE(bytes.size(), kPlaceholderHeaderSize) << path;
  if (bytes.size() < kPlaceholderHeaderSize) return {};
  bytes.append(2, '\0');
  const swftest::Bytes body(bytes.begin() + kPlaceholderHeaderSize, bytes.end());
  auto tags = swftest::ParseTags(body, kPlaceholderHeaderSize);
  EXPECT_TRUE(tags.ok()) << tags.error;
  return tags.value;
}

swftest::Movie DecodeFinished(const std::string& path) {
  auto movie = swftest::ParseMovieFile(path);
  EXPECT_TRUE(movie.ok()) << movie.error;
  EXPECT_EQ(swftest::CheckMovie(movie.value), "");
  return movie.value;
}

// Frame labels by the 0-based frame they belong to.
std::multimap<std::string, int> LabelFrames(const std::vector<swftest::Tag>& tags) {
  std::multimap<std::string, int> labels;
  int frame = 0;
  for (const swftest::Tag& tag : tags) {
    if (tag.code == swftest::kTagShowFrame) ++frame;
    if (tag.code != swftest::kTagFrameLabel) continue;
    auto label = swftest::DecodeFrameLabel(tag);
    EXPECT_TRUE(label.ok()) << label.error;
    labels.emplace(label.value.name, frame);
  }
  return labels;
}

int FrameOf(const std::vector<swftest::Tag>& tags, const std::string& label) {
  const auto labels = LabelFrames(tags);
  const auto it = labels.find(label);
  return it == labels.end() ? -1 : it->second;
}

constexpr uint8_t kPlaceHasClipActions = 0x80;
constexpr uint8_t kPlaceHasName = 0x20;

// The placements without clip actions (the holders' clip actions are read by NamedHolderDepth).
std::vector<swftest::PlaceObject> Placements(const std::vector<swftest::Tag>& tags) {
  std::vector<swftest::PlaceObject> out;
  for (const swftest::Tag& tag : tags) {
    if (tag.code != swftest::kTagPlaceObject2) continue;
    if (!tag.body.empty() && (tag.body[0] & kPlaceHasClipActions) != 0) continue;
    auto place = swftest::DecodePlaceObject2(tag);
    EXPECT_TRUE(place.ok()) << place.error;
    out.push_back(place.value);
  }
  return out;
}

// Depth of the named placement (with or without clip actions), read from the tag's leading
// fields; -1 when there is none.
int NamedPlacementDepth(const std::vector<swftest::Tag>& tags, const std::string& name) {
  const std::string zeroEnded = name + std::string(1, '\0');
  for (const swftest::Tag& tag : tags) {
    if (tag.code != swftest::kTagPlaceObject2 || tag.body.size() < 3) continue;
    if ((tag.body[0] & kPlaceHasName) == 0) continue;
    const std::string body(tag.body.begin(), tag.body.end());
    if (body.find(zeroEnded) == npos) continue;
    return tag.body[1] | tag.body[2] << 8;
  }
  return -1;
}

// The texts the movie's DoAction tags carry (texts strings, targets, labels, addresses), in
// order.
std::vector<std::string> ActionTexts(const std::vector<swftest::Tag>& tags) {
  std::vector<std::string> out;
  for (const swftest::Tag& tag : tags) {
    if (tag.code != swftest::kTagDoAction) continue;
    auto actions = swftest::DecodeDoAction(tag);
    EXPECT_TRUE(actions.ok()) << actions.error;
    for (const swftest::Action& a : actions.value) {
      for (const swftest::PushValue& v : a.values) {
        if (v.type == swftest::PushValue::kString) out.push_back(v.text);
      }
      out.insert(out.end(), a.strings.begin(), a.strings.end());
    }
  }
  return out;
}

const swftest::Tag* TagAt(const std::vector<swftest::Tag>& tags, size_t offset) {
  for (const swftest::Tag& tag : tags) {
    if (tag.offset == offset) return &tag;
  }
  return nullptr;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// ---- Numbering, first frame and the recorded offsets ----

TEST_F(SlideStart, FirstSlideLineMakesSlideOneOnTheSecondFrame) {
  auto c = Start({"STATUSBAR:1", "STATUSBARHEIGHT:30"});
  entry_test::Feed(*c, {"SLIDENUM:7"});
  ASSERT_FALSE(c->Stopped()) << root->log();
  EXPECT_EQ(c->slideCounter, 1u);
  EXPECT_EQ(c->slides.marks.slideStartFrame[0], 1);
  EXPECT_EQ(c->movies.main.slideStartFrame, 1);
  const int64_t rangeOffset = c->slides.frameRangeOffsets[0];
  const int64_t stopCountOffset = c->slides.stopCountOffset;
  ASSERT_EQ(FinishConversion(*c), 0) << root->log();

  const swftest::Movie movie = DecodeFinished(Output());
  EXPECT_EQ(FrameOf(movie.tags, "1.0"), 1);
  EXPECT_EQ(FrameOf(movie.tags, "7.0"), -1);

  // Frame 0: the stage clip (status bar included) over every depth.
  ASSERT_GE(movie.tags.size(), 3u);
  auto clip = swftest::DecodeDefineShape(movie.tags[0]);
  ASSERT_TRUE(clip.ok()) << clip.error;
  EXPECT_EQ(clip.value.id, c->slides.maskId);
  EXPECT_EQ(clip.value.bounds.xMax, 800 * 20);
  EXPECT_EQ(clip.value.bounds.yMax, 630 * 20);
  auto mask = swftest::DecodePlaceObject2(movie.tags[1]);
  ASSERT_TRUE(mask.ok()) << mask.error;
  EXPECT_EQ(mask.value.characterId, c->slides.maskId);
  EXPECT_EQ(mask.value.depth, 1);
  EXPECT_EQ(mask.value.clipDepth, 10000);
  EXPECT_EQ(movie.tags[2].code, swftest::kTagShowFrame);

  // The patch points are the placeholders themselves.
  const swftest::Tag* range = TagAt(movie.tags, static_cast<size_t>(rangeOffset));
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->code, swftest::kTagDoAction);
  EXPECT_EQ(range->headerSize + range->length, assembly::kFrameRangeTagSize);
  EXPECT_EQ(ActionTexts({*range}), (std::vector<std::string>{"framestart", "frameend"}));
  const swftest::Tag* stopCount = TagAt(movie.tags, static_cast<size_t>(stopCountOffset));
  ASSERT_NE(stopCount, nullptr);
  EXPECT_EQ(stopCount->headerSize + stopCount->length, assembly::kStopCountTagSize);
  EXPECT_EQ(ActionTexts({*stopCount}), (std::vector<std::string>{"stopcount"}));

  const std::vector<std::string> texts = ActionTexts(movie.tags);
  for (const char* text : {"lastslide", "4.0", "qovversion", "pause", "slidewidth", "nextslide",
                           "2.0", "prevslide", "1.0", "nowslide", "1.END"}) {
    EXPECT_TRUE(Contains(texts, text)) << text;
  }
  // The jump function over the labels of all four slides, defined once.
  for (const char* text : {"_global", "qovgoto", "END", "4.END"}) {
    EXPECT_TRUE(Contains(texts, text)) << text;
  }
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "_global"), 1);
  // The background record's sprite stands at depths 3 and 6.
  int backgroundPlacements = 0;
  for (const swftest::PlaceObject& p : Placements(movie.tags)) {
    if (p.characterId == c->slides.backgroundSpriteId && (p.depth == 3 || p.depth == 6)) {
      ++backgroundPlacements;
    }
  }
  EXPECT_EQ(backgroundPlacements, 2);
  EXPECT_EQ(root->log().find("ERRORINFO"), npos) << root->log();
}

TEST_F(SlideStart, AddStopPutsAStopFrameAndItsLabelBeforeTheFirstSlide) {
  auto c = Start({"ADDSTOP:1"});
  entry_test::Feed(*c, {"SLIDENUM:1"});
  EXPECT_EQ(c->slides.stopCount, 1u);
  ASSERT_EQ(FinishConversion(*c), 0) << root->log();
  const swftest::Movie movie = DecodeFinished(Output());
  EXPECT_EQ(FrameOf(movie.tags, "S1"), 2);
  EXPECT_EQ(FrameOf(movie.tags, "1.0"), 3);
  // Frame 1 holds the stop.
  int frame = 0;
  bool stopInFrame1 = false;
  for (const swftest::Tag& tag : movie.tags) {
    if (tag.code == swftest::kTagShowFrame) ++frame;
    if (frame != 1 || tag.code != swftest::kTagDoAction) continue;
    auto actions = swftest::DecodeDoAction(tag);
    ASSERT_TRUE(actions.ok()) << actions.error;
    for (const swftest::Action& a : actions.value) stopInFrame1 |= a.code == swftest::kActionStop;
  }
  EXPECT_TRUE(stopInFrame1);
}

TEST_F(SlideStart, SlideCountZeroStillStartsASlide) {
  Settings().SILENTMODE = 0;
  CreateProgress(1);
  auto c = Start({}, 0, 0);
  Settings().SILENTMODE = 0;
  entry_test::Feed(*c, {"SLIDENUM:1", "SLIDENUM:2"});
  EXPECT_EQ(CurrentProgressDialog().position, 0);
  EXPECT_EQ(c->slideCounter, 2u);
  Settings().SILENTMODE = 1;
  ASSERT_EQ(FinishConversion(*c), 0) << root->log();
  const swftest::Movie movie = DecodeFinished(Output());
  EXPECT_TRUE(Contains(ActionTexts(movie.tags), "0.0"));
}

TEST_F(SlideStart, ProgressShowsEachSlideAtItsShareOfTheCount) {
  CreateProgress(1);
  auto c = Start({"SILENTMODE:0"}, 0, 4);
  std::vector<int32_t> positions;
  for (int slide = 1; slide <= 4; ++slide) {
    entry_test::Feed(*c, {"SLIDENUM:" + std::to_string(slide)});
    const ProgressDialog& d = CurrentProgressDialog();
    positions.push_back(d.position);
    EXPECT_EQ(d.slide, slide);
    EXPECT_NE(d.text.find("START"), npos) << d.text;
  }
  EXPECT_EQ(positions, (std::vector<int32_t>{0, 25, 50, 75}));
}

// ---- Divided output ----

TEST_F(SlideStart, DividedOutputOpensTheSlideMovie) {
  const struct {
    uint32_t division;
    std::string movie;  // below the root
    std::string fileName;
  } cases[] = {
      {1, "out0001.swf", "out0001.swf"},
      {2, "out/1.swf", "1.swf"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.division);
    root = std::make_unique<Root>();
    auto c = Start({}, t.division);
    entry_test::Feed(*c, {"SLIDENUM:5"});
    ASSERT_FALSE(c->Stopped()) << root->log();
    const std::string path = *root / t.movie;
    EXPECT_EQ(c->slides.slideMoviePath, path);
    EXPECT_EQ(c->movies.slide.path, path);
    EXPECT_EQ(c->slides.slideMovieFileName, t.fileName);
    EXPECT_EQ(c->slides.previousSlideMovieFileName, "");
    EXPECT_EQ(c->movies.current, MovieKind::Main);
    // Clip frame, two loading-wait frames, the start script's frame; the slide starts on frame 4.
    EXPECT_EQ(c->movies.slide.frameCounter, 4);
    EXPECT_EQ(c->slides.marks.slideStartFrame[0], 4);
    EXPECT_EQ(c->movies.slide.slideStartFrame, 4);
    EXPECT_EQ(c->slides.marks.mainStartFrame[0], c->movies.main.frameCounter);
    EXPECT_EQ(c->movies.slide.nextCharacterId, 2);

    // The placeholder header: "FWS", version, and zeros where the real values go at the end.
    const std::string bytes = ReadAll(path);
    ASSERT_GE(bytes.size(), kPlaceholderHeaderSize);
    EXPECT_EQ(bytes.substr(0, 3), "FWS");
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0'));
    EXPECT_EQ(bytes.substr(18, 4), std::string(4, '\0'));

    const std::vector<swftest::Tag> tags = PlaceholderMovieTags(path);
    std::vector<uint16_t> codes;
    for (const swftest::Tag& tag : tags) codes.push_back(tag.code);
    using namespace swftest;
    EXPECT_EQ(codes,
              (std::vector<uint16_t>{kTagDefineShape, kTagPlaceObject2, kTagShowFrame, kTagDoAction,
                                     kTagShowFrame, kTagDoAction, kTagShowFrame, kTagDoAction,
                                     kTagShowFrame, kTagFrameLabel, kTagDoAction, kTagEnd}));
    EXPECT_EQ(FrameOf(tags, "START"), 4);
    const std::vector<PlaceObject> places = Placements(tags);
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0].characterId, 1);
    EXPECT_EQ(places[0].clipDepth, 10000);
    EXPECT_TRUE(Contains(ActionTexts(tags), "qovversion"));

    // The main movie holds the two holders the slide movies are loaded into.
    const std::vector<swftest::Tag> mainTags = PlaceholderMovieTags(Output());
    EXPECT_EQ(NamedPlacementDepth(mainTags, "slide3"), 3);
    EXPECT_EQ(NamedPlacementDepth(mainTags, "slide6"), 6);
    EXPECT_EQ(FrameOf(mainTags, "1.0"), 1);
  }
}

TEST_F(SlideStart, Html5DataFilesFollowTheSlideNumber) {
  for (const uint32_t division : {0u, 1u}) {
    SCOPED_TRACE(division);
    root = std::make_unique<Root>();
    auto c = Start({"HTML5:1"}, division);
    entry_test::Feed(*c, {"SLIDENUM:9"});
    ASSERT_FALSE(c->Stopped()) << root->log();
    const std::string folder = *root / "out.html5.files/";
    ASSERT_EQ(Settings().Html5FilesFolder, folder);
    const std::string slideData = ReadAll(folder + "0001.xml");
    // The stage clip of the movie that the slide's data file mirrors.
    EXPECT_NE(slideData.find("<clip id=\"1\">squ,0,0,800,600</clip>"), npos) << slideData;
    if (division == 0) {
      EXPECT_NE(slideData.find("<lbl>1.0</lbl>"), npos) << slideData;
    } else {
      // The slide movie's loading frames stay out of its page.
      EXPECT_EQ(slideData.find("<showframe/>"), npos) << slideData;
      EXPECT_NE(ReadAll(folder + "0001main.xml").find("<lbl>1.0</lbl>"), npos);
    }
    EXPECT_FALSE(Exists(folder + "0009.xml"));
    EXPECT_EQ(Settings().DisplayListEnabled, 1);
  }
}

TEST_F(SlideStart, ActionScript3SlideMovieGetsItsOwnSections) {
  const struct {
    uint32_t division;
    uint16_t frames;  // the start script's frame is left out of a folder's slide movies
    std::string fileName;
  } cases[] = {{1, 4, "out0001"}, {2, 3, "1"}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.division);
    root = std::make_unique<Root>();
    auto c = Start({"FLASHVERSION:1", "ASVERSION:1"}, t.division);
    entry_test::Feed(*c, {"SLIDENUM:1"});
    ASSERT_FALSE(c->Stopped()) << root->log();
    EXPECT_EQ(Settings().SectionSuffix, ".AS");
    EXPECT_EQ(c->movies.slide.frameCounter, t.frames);
    // After the placeholder header and FileAttributes.
    EXPECT_EQ(c->slides.slideAs3SplicePoint, static_cast<int64_t>(kPlaceholderHeaderSize + 6));
    EXPECT_TRUE(c->slides.slideFrame1Stream.MovieOpen());
    const std::string& w = root->work();
    EXPECT_NE(ReadAll(w + "VAR.ASSUB").find("mc_parent"), npos);
    EXPECT_NE(ReadAll(w + "PACKAGE.ASSUB").find("package " + MakePackageName(t.fileName)), npos);
    const std::string symbols = ReadAll(w + "SYMBOL.ASSUB");
    EXPECT_EQ(symbols, std::string(2, '\0') + MakePackageName(t.fileName) + ".MainTimeline" +
                           std::string(1, '\0'));
    // The holders are named after their sprites, and the slide's navigation is a frame script;
    // a divided movie, loading each slide while the one before plays, writes it with the load.
    EXPECT_EQ(c->slides.holderNames[0].substr(0, 1), "S");
    EXPECT_EQ(c->slides.holderNames[0].size(), 6u);
    EXPECT_NE(ReadAll(w + "VAR.AS").find("public var " + c->slides.holderNames[3] + ";"), npos);
    EXPECT_EQ(ReadAll(w + "F00001.AS").find("nextslide=\"2.0\";") != npos, t.division == 2);
  }
}

TEST_F(SlideStart, FolderOutputWithBackgroundPerSlideMovie) {
  auto c = Start({"DIVISIONOPTION:1"}, 2);
  entry_test::Feed(*c, {"SLIDENUM:1"});
  ASSERT_FALSE(c->Stopped()) << root->log();
  // Ids 2 and 3 of the slide movie: the clear rectangle and the sprite of the background record.
  EXPECT_EQ(c->slides.transparentBackgroundId, 2);
  EXPECT_EQ(c->slides.scratchBackground.characterId, 2);
  EXPECT_EQ(c->movies.slide.nextCharacterId, 4);
  const std::vector<swftest::Tag> tags = PlaceholderMovieTags(*root / "out/1.swf");
  bool clearRect = false;
  for (const swftest::Tag& tag : tags) {
    if (tag.code == swftest::kTagDefineShape3) {
      auto shape = swftest::DecodeDefineShape(tag);
      ASSERT_TRUE(shape.ok()) << shape.error;
      clearRect |= shape.value.id == 2 && shape.value.bounds.xMax == 800 * 20;
    }
  }
  EXPECT_TRUE(clearRect);
  std::vector<int> depths;
  for (const swftest::PlaceObject& p : Placements(tags)) {
    if (p.characterId == 3) depths.push_back(p.depth);
  }
  EXPECT_EQ(depths, (std::vector<int>{3, 6}));
}

TEST_F(SlideStart, UnselectedSlideGoesToTheWorkFolder) {
  auto c = Start({"SLIDENUMSTR:00000002"}, 1);
  entry_test::Feed(*c, {"SLIDENUM:1"});
  EXPECT_EQ(c->slides.slideMoviePath, root->work() + "convertsub.swf");
  EXPECT_EQ(c->slides.slideMovieFileName, "out0001.swf");
  entry_test::Feed(*c, {"SLIDENUM:2"});
  ASSERT_FALSE(c->Stopped()) << root->log();
  EXPECT_EQ(c->slides.slideMoviePath, *root / "out0002.swf");
  EXPECT_EQ(c->slides.previousSlideMovieFileName, "out0001.swf");
  EXPECT_FALSE(Exists(*root / "out0001.swf"));
  EXPECT_EQ(FrameOf(PlaceholderMovieTags(root->work() + "convertsub.swf"), "START"), 4);
  EXPECT_EQ(FrameOf(PlaceholderMovieTags(*root / "out0002.swf"), "START"), 4);
}

TEST_F(SlideStart, SlideMovieThatCannotBeCreatedFailsTheConversion) {
  auto c = Start({}, 1);
  std::filesystem::create_directory(*root / "out0001.swf");
  entry_test::Feed(*c, {"SLIDENUM:1", "SLIDENUM:2"});
  EXPECT_TRUE(c->failed);
  EXPECT_EQ(c->slideCounter, 1u);
  EXPECT_NE(root->log().find("ERRORINFO:"), npos) << root->log();
  EXPECT_EQ(FinishConversion(*c), 1);
}

// ---- Background ----

TEST_F(SlideStart, TransparentBackgroundGetsAHitAreaOnlyInActionScript3) {
  for (const bool as3 : {false, true}) {
    SCOPED_TRACE(as3);
    root = std::make_unique<Root>();
    std::vector<std::string> extra = {"BACKGROUNDTRANSPARENT:1"};
    if (as3) extra.insert(extra.begin(), {"FLASHVERSION:1", "ASVERSION:1"});
    auto c = Start(extra);
    ASSERT_EQ(Settings().ScriptMode, as3 ? 3 : 1);
    // The slide's frames closed: an ActionScript 3 frame writes its placements at its end.
    entry_test::Feed(*c, {"SLIDENUM:1", "SLIDEEND"});
    ASSERT_FALSE(c->Stopped()) << root->log();

    const std::vector<swftest::Tag> tags = PlaceholderMovieTags(Output());
    bool clearBackground = false;
    for (const swftest::Tag& tag : tags) {
      if (tag.code != swftest::kTagDefineShape3) continue;
      auto shape = swftest::DecodeDefineShape(tag);
      ASSERT_TRUE(shape.ok()) << shape.error;
      clearBackground |= shape.value.id == c->slides.transparentBackgroundId;
    }
    EXPECT_TRUE(clearBackground);
    EXPECT_EQ(c->slides.scratchBackground.characterId, c->slides.transparentBackgroundId);

    int hitAreas = 0;
    for (const swftest::PlaceObject& p : Placements(tags)) {
      if (p.name == "BGHITAREA") {
        ++hitAreas;
        EXPECT_EQ(p.depth, 10001);
      }
    }
    EXPECT_EQ(hitAreas, as3 ? 1 : 0);
    const std::string vars = ReadAll(root->work() + "VAR.AS");
    EXPECT_EQ(vars.find("public var BGHITAREA;\r\n") != npos, as3) << vars;
    if (as3) {
      EXPECT_NE(ReadAll(root->work() + "F00001.AS").find("BGHITAREA.visible = false\r\n"), npos);
    }
  }
}

// ---- Slide tables and timings ----

TEST_F(SlideStart, TimedShowReadsTheClickTimesOfTheSlidesPage) {
  entry_test::WriteAll(root->work() + "convert.files/slide0007.htm",
                       "<html>\r\n<script>\r\nvar g_animEffectTimings = new Array(\"1.5\", "
                       "\"2.5\");\r\n</script>\r\n");
  auto c = Start({"SLIDESHOWADVANCEMODE:2"});
  c->slides.clickTimes = {9.0};
  c->slides.steps.resize(3);
  entry_test::Feed(*c, {"SLIDENUM:7"});
  EXPECT_EQ(c->slides.pageNumber, 7);
  EXPECT_EQ(c->slides.advanceTime, 2.0);
  EXPECT_EQ(c->slides.clickTimes, (std::vector<double>{1.5, 4.0}));
  EXPECT_TRUE(c->slides.steps.empty());
  // A page without timings leaves the slide untimed.
  entry_test::Feed(*c, {"SLIDENUM:8"});
  EXPECT_EQ(c->slides.advanceTime, -1.0);
  EXPECT_TRUE(c->slides.clickTimes.empty());
}

TEST_F(SlideStart, SlidesPastTheTablesAreNotRecorded) {
  auto c = Start({});
  entry_test::Feed(*c, {"SLIDENUM:1"});
  c->slideCounter = kSlideTableSize;
  entry_test::Feed(*c, {"SLIDENUM:1001", "SLIDENUM:1002"});
  ASSERT_FALSE(c->Stopped()) << root->log();
  EXPECT_EQ(c->slideCounter, kSlideTableSize + 2);
  EXPECT_EQ(c->slides.frameRangeOffsets.size(), kSlideTableSize);
  EXPECT_EQ(c->slides.marks.slideStartFrame.size(), kSlideTableSize);
  const std::string log = root->log();
  const size_t first = log.find("ERRORINFO:");
  ASSERT_NE(first, npos) << log;
  EXPECT_EQ(log.find("ERRORINFO:", first + 1), npos) << log;  // said once
  EXPECT_EQ(FrameOf(PlaceholderMovieTags(Output()), "1002.0"), 1);
}

// ---- Video route ----

TEST_F(SlideStart, VideoRouteLoadsThePreviousSlideMovieAndMovesSpanningMedia) {
  const std::string output = *root / "out.avi";
  auto c = Start({"AVI:1", "LOADING:1"}, 1, 4, output);
  entry_test::Feed(*c, {"SLIDENUM:1"});
  ASSERT_FALSE(c->Stopped()) << root->log();
  EXPECT_EQ(c->player.loading, 0u);
  EXPECT_EQ(c->args.compress, 1);
  EXPECT_TRUE(std::filesystem::is_directory(root->work() + "avi"));
  EXPECT_EQ(c->slides.videoFrameFolder, root->work() + "avi/");
  // No loading-wait frames in a captured slide movie: clip frame and start script only.
  EXPECT_EQ(c->movies.slide.frameCounter, 2);

  // A movie clip that plays over slides 1 to 1 and a sound over slides 1 to 3.
  SlideObjectTables& tables = c->slides.tables;
  tables.media[0].firstSlide = 1;
  tables.media[0].lastSlide = 1;
  tables.media[0].movieNumber = 4;
  tables.media[0].x = 10;
  tables.media[0].y = 20;
  tables.media[1].firstSlide = 1;
  tables.media[1].lastSlide = 3;
  tables.media[1].soundNumber = 6;
  // A count past the table reads no record beyond it.
  tables.mediaCount = kMediaTableSize + 50;
  const uint16_t mainFramesBefore = c->movies.main.frameCounter;
  entry_test::Feed(*c, {"SLIDENUM:2"});
  ASSERT_FALSE(c->Stopped()) << root->log();
  // Two loading passes of three frames and the closing frame.
  EXPECT_EQ(c->movies.main.frameCounter, mainFramesBefore + 7);
  EXPECT_EQ(c->slides.loaderCount, 2);

  const std::vector<swftest::Tag> tags = PlaceholderMovieTags(root->work() + "convert.swf");
  const std::vector<std::string> texts = ActionTexts(tags);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "convert0001.swf"), 2);
  EXPECT_TRUE(Contains(texts, "slide6"));
  EXPECT_TRUE(Contains(texts, "slide3"));
  EXPECT_TRUE(Contains(texts, "startlabel6"));
  EXPECT_TRUE(Contains(texts, "m4"));
  EXPECT_FALSE(Contains(texts, "s6"));
  bool movedBack = false;
  for (const swftest::PlaceObject& p : Placements(tags)) {
    if (p.depth == 9800 && p.move) {
      movedBack |= p.matrix.translateX == -10 * 20 && p.matrix.translateY == -20 * 20;
    }
  }
  EXPECT_TRUE(movedBack);
  // Video output turns the loading screen off before it would be left out.
  EXPECT_EQ(root->log().find("loading screen"), npos) << root->log();
}

// The default loading screen (message and position type 0 whatever the keys said) takes the
// first five frames: the first slide's label lies on the sixth.
TEST_F(SlideStart, DefaultLoadingScreenOpensTheMovie) {
  auto c = Start({"LOADING:1", "LOADINGMSGTYPE:2", "LOADINGMSGPOSTYPE:1"});
  entry_test::Feed(*c, {"SLIDENUM:1", "SLIDENUM:2"});
  EXPECT_EQ(c->player.loadingMsgType, 0u);
  EXPECT_EQ(c->player.loadingMsgPosType, 0u);
  EXPECT_EQ(root->log().find("left out"), npos) << root->log();
  ASSERT_EQ(FinishConversion(*c), 0) << root->log();
  EXPECT_EQ(FrameOf(DecodeFinished(Output()).tags, "1.0"), 5);
}

TEST(SlideMoviePathTest, NamesByDivision) {
  EXPECT_EQ(SlideMoviePath("/o/deck.swf", 1, 12), "/o/deck0012.swf");
  EXPECT_EQ(SlideMoviePath("/o/deck.swf", 2, 12), "/o/deck/12.swf");
  EXPECT_EQ(SlideMoviePath("/o/deck.swf", 0, 12), "");
}

}  // namespace
}  // namespace driver
