// The effect generators through the whole conversion: a deck of one slide per effect converts, is
// read back frame by frame by the independent decoder and by Debian's swfparser, keeps its slide
// labels, defines every character before a frame places it, and defines the masks its effect
// counts. A text emphasised again by a restyle after an entrance still shows its copy.
#include "tests/conversion/effect_deck.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/support/as3compiler.h"
#include "tests/support/swfdecode.h"
#include "tests/support/swfparser.h"

namespace {

using conversion_test::MovieView;
using effect_deck::DefinedId;
using effect_deck::kEntrance;
using effect_deck::Object;
using effect_deck::Row;
using effect_deck::Rows;

// The first placement (frame index, id) of a character no earlier tag defined; none: id 0.
std::pair<int, uint16_t> PlacedBeforeDefined(const MovieView& view) {
  std::set<uint16_t> defined;
  for (size_t f = 0; f < view.frames.size(); ++f) {
    for (const swftest::Tag* tag : view.frames[f].tags) {
      uint16_t id = 0;
      if (DefinedId(*tag, id)) defined.insert(id);
      if (tag->code != swftest::kTagPlaceObject2) continue;
      const auto place = swftest::DecodePlaceObject2(*tag, view.movie.header.version);
      if (place.ok() && place.value.hasCharacter && defined.count(place.value.characterId) == 0) {
        return {static_cast<int>(f), place.value.characterId};
      }
    }
  }
  return {-1, 0};
}

// The frames of slide s: from its "s.0" frame to its "s.LAST" frame.
std::pair<int, int> SlideFrames(const MovieView& view, size_t s) {
  return {view.FrameOf(std::to_string(s) + ".0"), view.FrameOf(std::to_string(s) + ".LAST")};
}

// The labels of the frames first .. last.
std::vector<std::string> LabelsBetween(const MovieView& view, std::pair<int, int> range) {
  std::vector<std::string> out;
  for (int f = range.first; f >= 0 && f <= range.second; ++f) {
    for (const std::string& l : view.frames[static_cast<size_t>(f)].labels) out.push_back(l);
  }
  return out;
}

// The distinct characters placed as masks (with a clip depth) in the frames.
size_t MasksBetween(const MovieView& view, std::pair<int, int> range) {
  std::set<uint16_t> masks;
  for (int f = range.first; f >= 0 && f <= range.second; ++f) {
    for (const auto& place : conversion_test::Placements(view.frames[static_cast<size_t>(f)],
                                                         view.movie.header.version)) {
      if (place.hasClipDepth) masks.insert(place.characterId);
    }
  }
  return masks.size();
}

// The frames of the slide holding frame f: the index of the slide whose "s.0" .. "s.LAST" range
// holds it, 0 when none does.
size_t SlideOfFrame(const MovieView& view, size_t slides, int f) {
  for (size_t s = 1; s <= slides; ++s) {
    const auto [first, last] = SlideFrames(view, s);
    if (first >= 0 && first <= f && f <= last) return s;
  }
  return 0;
}

// Tags of a code (0: every tag) in the frames of a range, in order.
std::vector<const swftest::Tag*> TagsBetween(const MovieView& view, std::pair<int, int> range,
                                             uint16_t code) {
  std::vector<const swftest::Tag*> out;
  for (int f = range.first; f >= 0 && f <= range.second; ++f) {
    for (const swftest::Tag* tag : view.frames[static_cast<size_t>(f)].tags) {
      if (code == 0 || tag->code == code) out.push_back(tag);
    }
  }
  return out;
}

// Where each depth stands at the end of frame `last`, from the placements of frames first .. last.
std::map<uint16_t, std::pair<int32_t, int32_t>> PositionsAt(const MovieView& view, int first,
                                                            int last) {
  std::map<uint16_t, std::pair<int32_t, int32_t>> at;
  for (int f = first; f >= 0 && f <= last; ++f) {
    for (const swftest::Tag* tag : view.frames[static_cast<size_t>(f)].tags) {
      if (tag->code == swftest::kTagRemoveObject2) {
        at.erase(swftest::DecodeRemoveObject2(*tag).value.depth);
        continue;
      }
      if (tag->code != swftest::kTagPlaceObject2) continue;
      const auto place = swftest::DecodePlaceObject2(*tag, view.movie.header.version);
      if (place.ok() && place.value.hasMatrix) {
        at[place.value.depth] = {place.value.matrix.translateX / 20,
                                 place.value.matrix.translateY / 20};
      }
    }
  }
  return at;
}

// The movie plays as written: no placement refused at a taken depth, no empty depth moved, no id
// defined twice (the movie check's played rules).
void ExpectWholeDisplayList(const MovieView& view) {
  for (const std::string& fault : swftest::MovieFaults(view.movie, swftest::MovieRules::kPlayed))
    ADD_FAILURE() << fault;
}

class EffectDeck : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SettingsGuard::SetUp();
    driver::ResetProgressForLoad();
  }

  MovieView Convert(const std::vector<Row>& rows, const std::vector<std::string>& settings = {}) {
    effect_deck::WriteDeck(root_, rows, settings);
    const std::string movie = root_ / "deck.swf";
    EXPECT_EQ(conversion_test::Convert(root_, movie, 0, 0), 0) << root_.log();
    MovieView view = conversion_test::ReadMovie(movie);
    EXPECT_TRUE(view.error.empty()) << view.error;
    EXPECT_TRUE(view.checkError.empty()) << view.checkError;
    EXPECT_TRUE(swftest::SwfParserAvailable()) << "swfparser missing (python3-yaswfp)";
    const swftest::SwfParserResult parsed = swftest::RunSwfParser(movie);
    EXPECT_TRUE(parsed.ok) << parsed.problem;
    if (view.error.empty()) ExpectWholeDisplayList(view);
    return view;
  }

  conversion_test::Root root_;
};

TEST_F(EffectDeck, EverySlideConvertsWithItsLabelsDefinitionsAndMasks) {
  const MovieView view = Convert(Rows());
  ASSERT_TRUE(view.error.empty());
  const auto [frame, id] = PlacedBeforeDefined(view);
  EXPECT_EQ(id, 0) << "character " << id << " placed in frame " << frame << " before defined";
  for (size_t s = 1; s <= Rows().size(); ++s) {
    const Row& row = Rows()[s - 1];
    const std::string n = std::to_string(s);
    const auto range = SlideFrames(view, s);
    const std::vector<std::string> labels = LabelsBetween(view, range);
    ASSERT_EQ(labels.size(), 6u) << row.effect;
    EXPECT_EQ(labels[0], n + ".0") << row.effect;
    EXPECT_EQ(labels[1][0], 'S') << row.effect;
    EXPECT_EQ(labels[2], n + ".1") << row.effect;
    EXPECT_EQ(labels[3], n + ".2") << row.effect;
    EXPECT_EQ(labels[4][0], 'S') << row.effect;
    EXPECT_EQ(labels[5], n + ".LAST") << row.effect;
    EXPECT_EQ(MasksBetween(view, range), static_cast<size_t>(row.masks)) << row.effect;
    // An effect's sound is defined and started on its slide.
    EXPECT_EQ(TagsBetween(view, range, swftest::kTagStartSound).empty(), !row.sound) << row.effect;
  }
  // Underlined by character until the end of the slide: the copy's font (the text's own comes
  // before the slide's first label) and its whole text, placed in the slide's frames.
  const size_t underline = Rows().size() - 2;
  ASSERT_EQ(std::string(Rows()[underline - 1].effect), "BrushOnUnderline");
  const auto range = SlideFrames(view, underline);
  const auto fonts = TagsBetween(view, range, swftest::kTagDefineFont2);
  ASSERT_EQ(fonts.size(), 1u);
  const uint16_t copy = static_cast<uint16_t>(swftest::DecodeDefineFont2(*fonts[0]).value.id + 1);
  bool placed = false;
  for (int f = range.first; f <= range.second; ++f) {
    for (const auto& place : conversion_test::Placements(view.frames[static_cast<size_t>(f)],
                                                         view.movie.header.version)) {
      placed |= place.characterId == copy;
    }
  }
  EXPECT_TRUE(placed) << "underlined copy " << copy;
}

// A Box exit in a direction without a mask, after a slide whose animation took the same number
// (a Bounce): the object still leaves, and nothing of the Bounce is joined again.
TEST_F(EffectDeck, BoxWithoutAMaskDirectionLeavesAndReplaysNothing) {
  const MovieView view = Convert(
      {effect_deck::RowOf("Bounce"), {"Box", Object::Rect, 5, {"ANIMATIONDIR:Horizontal"}, 0}});
  ASSERT_TRUE(view.error.empty());
  const auto range = SlideFrames(view, 2);
  EXPECT_EQ(MasksBetween(view, range), 0u);
  const auto at = PositionsAt(view, range.first, range.second);
  bool hidden = false;
  for (const auto& [depth, xy] : at) {
    hidden |=
        xy == std::pair<int32_t, int32_t>{-effect_deck::kObjectWidth, -effect_deck::kObjectHeight};
  }
  EXPECT_TRUE(hidden) << "no object at the hidden position at the end of the exit";
}

// Decks of one effect per slide whose restyled texts and masks must stay on their own slide:
// every character defined once, before it is placed, and a text's characters (its own and its
// restyled copies) placed on its slide only.
TEST_F(EffectDeck, DefinitionsOfOneSlideStayOnIt) {
  const Row styled{"ChangeFontStyle", Object::Text, 5, {"ANIMATIONITALIC:ON"}, 0};
  const Row refaced{"ChangeFont", Object::Text, 5, {"ANIMATIONTO:DejaVu Serif"}, 0};
  const Row bold{"BoldReveal", Object::Text, 5, {}, 0};
  const Row underlined{"BrushOnUnderline", Object::Text, 5, {}, 0};
  const Row easeIn{"EaseIn", Object::Rect, kEntrance, {}, 1};
  const std::vector<std::string> decks = {
      // The generators Split .. Wheel in the order of their families.
      "Split Plus RandomBars Pinwheel RiseUp Sling Spin Shimmer Spinner Spiral "
      "Swivel Stretch Stretchy ThinLine Unfold Swish Teeter Strips VerticalGrow "
      "Transparency StyleEmphasis Wave PathRight Zoom Whip Zip Wedge Wipe Wheel",
      // The generators Fade .. Dissolve in the order of their families (EaseIn entering).
      "Fade Ascend Descend Expand Fold Glide FadedZoom FadedSwivel Flip GrowAndTurn "
      "LightSpeed ChangeFillColor ChangeLineColor ChangeFontColor BrushOnColor "
      "ColorWave ColorBlend Flicker ColorReveal Blast GrowWithColor "
      "ComplementaryColor ContrastingColor Darken Lighten Desaturate BoldReveal "
      "BrushOnUnderline ChangeFont ChangeFontStyle Blink BoldFlash ChangeFontSize "
      "GrowShrink FlashBulb FlashOnce Fly Crawl ArcUp Credits CenterRevolve Float "
      "Boomerang Blinds Box Checkerboard Circle Diamond Bounce EaseIn Dissolve",
      // Each restyle or mask followed by a slide of another effect.
      "StyleEmphasis PathRight ChangeFontStyle Blink BoldReveal Zoom EaseIn Dissolve "
      "Spin",
  };
  for (const std::string& deck : decks) {
    SCOPED_TRACE(deck);
    std::istringstream words(deck);
    std::vector<std::string> names{std::istream_iterator<std::string>(words), {}};
    std::vector<Row> rows;
    for (const std::string& name : names) {
      Row row{nullptr, Object::Rect, kEntrance, {}, 0};
      for (const Row& r : Rows()) {
        if (row.effect == nullptr && name == r.effect) row = r;
      }
      for (const Row& own : {styled, refaced, bold, underlined, easeIn}) {
        if (name == own.effect) row = own;
      }
      if (row.effect == nullptr) row.effect = name.c_str();  // a plain rectangle entrance
      rows.push_back(row);
    }
    const MovieView view = Convert(rows);
    ASSERT_TRUE(view.error.empty());
    const auto [frame, id] = PlacedBeforeDefined(view);
    EXPECT_EQ(id, 0) << "character " << id << " placed in frame " << frame << " before defined";
    std::map<uint16_t, size_t> textSlide;  // text characters and the slide defining them
    for (size_t f = 0; f < view.frames.size(); ++f) {
      const size_t slide = SlideOfFrame(view, rows.size(), static_cast<int>(f));
      for (const swftest::Tag* tag : view.frames[f].tags) {
        if (tag->code == swftest::kTagDefineText2) {
          textSlide[swftest::DecodeDefineText2(*tag).value.id] = slide;
        }
      }
      for (const auto& place :
           conversion_test::Placements(view.frames[f], view.movie.header.version)) {
        const auto it = textSlide.find(place.characterId);
        if (it != textSlide.end()) {
          EXPECT_EQ(slide, it->second) << "text " << place.characterId << " of slide " << it->second
                                       << " placed in frame " << f;
        }
      }
    }
  }
}

// The text effects with HTML5 on: the letters, words and bold copies their frames place are
// defined in the package (the root's package check), as the whole texts are.
TEST_F(EffectDeck, Html5PackageDefinesTheTextPiecesItPlaces) {
  std::vector<Row> rows;
  for (const Row& row : Rows()) {
    if (row.object == Object::Text) rows.push_back(row);
  }
  ASSERT_GE(rows.size(), 10u);
  const MovieView view = Convert(rows, {"HTML5:1"});
  ASSERT_TRUE(view.error.empty());
  EXPECT_TRUE(conversion_test::Exists(root_ / "deck.html5.files/0001.xml"));
}

TEST_F(EffectDeck, RestyleAfterAnEntranceBringsItsCopyInTheSlidesFirstFrame) {
  Row row{"Appear", Object::Text, kEntrance, {}, 0};
  row.second = "StyleEmphasis";
  const MovieView view = Convert({row});
  ASSERT_TRUE(view.error.empty());
  const auto [frame, id] = PlacedBeforeDefined(view);
  EXPECT_EQ(id, 0) << "character " << id << " placed in frame " << frame << " before defined";
  // The copy (its font, whole text and two letters) is defined in the slide's first frame, and
  // the second click's frames place its whole text.
  // A first slide without a transition has no old slide to cut from: its label's frame is its
  // first, after the slide-start picture and the removal of the old slide's depths.
  const int first = view.FrameOf("1.0");
  std::set<uint16_t> copyTexts;
  bool copyFont = false;
  bool slideFrame = false;
  for (const swftest::Tag* tag : view.frames[static_cast<size_t>(first)].tags) {
    if (tag->code == swftest::kTagRemoveObject2 && !tag->body.empty() && tag->body[0] == 3) {
      slideFrame = true;
    }
    uint16_t defined = 0;
    if (!slideFrame || !DefinedId(*tag, defined)) continue;
    copyFont |= tag->code == swftest::kTagDefineFont2;
    if (tag->code == swftest::kTagDefineText2) copyTexts.insert(defined);
  }
  EXPECT_TRUE(copyFont);
  EXPECT_EQ(copyTexts.size(), 3u);
  const int second = view.FrameOf("1.2");
  ASSERT_GT(second, first);
  bool placed = false;
  for (int f = second; f < view.FrameOf("1.LAST"); ++f) {
    for (const auto& place : conversion_test::Placements(view.frames[static_cast<size_t>(f)],
                                                         view.movie.header.version)) {
      placed |= copyTexts.count(place.characterId) != 0;
    }
  }
  EXPECT_TRUE(placed);
}

// ---- Effect sequences: a paragraph, a second effect of one text, two texts side by side ----

// A paragraph animation's keys: its number, its effect and its length, on a click.
std::vector<std::string> ParagraphKeys(int paragraph, const std::string& effect,
                                       const std::string& duration, int buildType = kEntrance) {
  return {"ANIMATIONPARAGRAPH:" + std::to_string(paragraph),
          "ANIMATIONEFFECT:" + effect,
          "ANIMATIONTEXTUNIT:Paragraph",
          "ANIMATIONBTYPE:" + std::to_string(buildType),
          "ANIMATIONDURATION:" + duration,
          "ANIMATIONTRIGGER:OnPageClick"};
}

// A Bounce entrance lands at full height: its last step is not left squashed.
TEST_F(EffectDeck, BounceEntranceLandsAtFullHeight) {
  const MovieView view = Convert({effect_deck::RowOf("Bounce")});
  ASSERT_TRUE(view.error.empty());
  const auto [first, last] = SlideFrames(view, 1);
  swftest::PlaceObject landed;
  for (int f = first; f <= last; ++f) {
    for (const swftest::Tag* tag : view.frames[static_cast<size_t>(f)].tags) {
      if (tag->code != swftest::kTagPlaceObject2) continue;
      const auto place = swftest::DecodePlaceObject2(*tag, view.movie.header.version).value;
      if (place.hasMatrix && place.matrix.hasScale) landed = place;
    }
  }
  EXPECT_EQ(landed.matrix.translateY, effect_deck::kTop * 20);
  EXPECT_EQ(landed.matrix.scaleY, 65536) << "the object ends squashed";
}

// Paragraph 1 with the "until the end" duration (no frames) still exchanges the text for its
// paragraphs, so that paragraph 2's Fade moves its own character; and the split a slide before
// (a Wipe by paragraph) is not joined again.
TEST_F(EffectDeck, ParagraphWithoutFramesStillSplitsItsText) {
  Row wipe{"Wipe",
           Object::Paragraphs,
           kEntrance,
           {"ANIMATIONPARAGRAPH:1", "ANIMATIONTEXTUNIT:Paragraph"},
           0};
  wipe.more = {ParagraphKeys(2, "Wipe", "0.5")};
  Row endless{"Fade",    Object::Paragraphs,
              kEntrance, {"ANIMATIONPARAGRAPH:1", "ANIMATIONTEXTUNIT:Paragraph"},
              0,         "3.402823E+38"};
  endless.more = {ParagraphKeys(2, "Fade", "0.5")};
  const MovieView view = Convert({wipe, endless});
  ASSERT_TRUE(view.error.empty());
  EXPECT_EQ(root_.log().find("cannot copy"), std::string::npos) << root_.log();
  // Slide 2's first frame holds the paragraphs: two characters placed after a removal.
  const int start = view.FrameOf("2.0");
  ASSERT_GE(start, 0);
  std::set<uint16_t> placed;
  for (const auto& place : conversion_test::Placements(view.frames[static_cast<size_t>(start + 1)],
                                                       view.movie.header.version)) {
    placed.insert(place.characterId);
  }
  EXPECT_GE(placed.size(), 4u) << "background, text and two paragraphs";
}

// The depths of the object showing on the stage at frame `frame`, played from the movie's start:
// a character placed there that stands inside the slide (not at the hidden position), is not a
// mask and is neither transparent nor scaled to nothing.
std::set<uint16_t> ShownDepths(const MovieView& view, int frame) {
  std::map<uint16_t, swftest::PlaceObject> stage;
  for (int f = 0; f >= 0 && f <= frame && f < static_cast<int>(view.frames.size()); ++f) {
    for (const swftest::Tag* tag : view.frames[static_cast<size_t>(f)].tags) {
      if (tag->code == swftest::kTagRemoveObject2) {
        stage.erase(swftest::DecodeRemoveObject2(*tag).value.depth);
        continue;
      }
      if (tag->code != swftest::kTagPlaceObject2) continue;
      const auto place = swftest::DecodePlaceObject2(*tag, view.movie.header.version).value;
      const auto it = stage.find(place.depth);
      if (it == stage.end() || !place.move) {
        if (it == stage.end()) stage[place.depth] = place;  // a taken depth refuses a placement
        continue;
      }
      swftest::PlaceObject& at = it->second;
      if (place.hasCharacter) at.characterId = place.characterId;
      if (place.hasMatrix) at.matrix = place.matrix;
      if (place.hasCxform) at.cxform = place.cxform;
    }
  }
  std::set<uint16_t> shown;
  for (const auto& [depth, at] : stage) {
    // The object's depths: above the background (2) and its mask depth (3), below the links.
    if (depth < 4 || depth >= 9800 || at.hasClipDepth) continue;
    const int32_t x = at.matrix.translateX / 20, y = at.matrix.translateY / 20;
    if (x < 0 || y < 0 || x >= effect_deck::kWidth || y >= effect_deck::kHeight) continue;
    if (at.cxform.alphaMult <= 0 || at.matrix.scaleX == 0 || at.matrix.scaleY == 0) continue;
    shown.insert(depth);
  }
  return shown;
}

// Effects lasting "until the end" ("3.402823E+38"): an entrance hides its object until its click
// and shows it from then on, an exit the other way round, for a paragraph, a whole object and a
// text by letter or by word, in both script forms. The depths shown at each click stop of
// the slide and at its last state: the object (or the whole text, or paragraph 1) at 4, the
// letters at 4 and 6, paragraph 2 at 8.
TEST_F(EffectDeck, EndlessEffectsShowTheirObjectFromTheirClickOn) {
  constexpr int kExitType = effect_deck::kExit;
  struct Case {
    Row row;
    std::vector<std::set<uint16_t>> shown;  // at each click stop, then at the last state
  };
  const char* const endless = "3.402823E+38";
  const auto paragraphs = [&](const char* effect, int buildType) {
    Row row{effect,    Object::Paragraphs,
            buildType, {"ANIMATIONPARAGRAPH:1", "ANIMATIONTEXTUNIT:Paragraph"},
            0,         endless};
    row.more = {ParagraphKeys(2, effect, "0.5", buildType)};
    return row;
  };
  const std::vector<Case> cases = {
      {paragraphs("Fade", kEntrance), {{}, {4}, {4, 8}}},
      {paragraphs("Zoom", kEntrance), {{}, {4}, {4, 8}}},
      {paragraphs("Fade", kExitType), {{4, 8}, {8}, {}}},
      {{"Fade", Object::Rect, kEntrance, {}, 0, endless}, {{}, {4}}},
      {{"Zoom", Object::Rect, kEntrance, {"ANIMATIONDIR:In"}, 0, endless}, {{}, {4}}},
      {{"Fly", Object::Rect, kExitType, {"ANIMATIONDIR:Left"}, 0, endless}, {{4}, {}}},
      {{"Fade", Object::Text, kEntrance, {"ANIMATIONTEXTUNIT:Character"}, 0, endless}, {{}, {4}}},
      {{"Fade", Object::Text, kExitType, {"ANIMATIONTEXTUNIT:Word"}, 0, endless}, {{4, 6}, {}}},
  };
  std::vector<Row> rows;
  for (const Case& c : cases) rows.push_back(c.row);
  const auto check = [&](const MovieView& view) {
    for (size_t s = 1; s <= cases.size(); ++s) {
      const Case& c = cases[s - 1];
      SCOPED_TRACE(std::string(c.row.effect) + " on slide " + std::to_string(s));
      const auto [first, last] = SlideFrames(view, s);
      ASSERT_GE(first, 0);
      // The click stops come before the label after the last step.
      const int stepsDone = view.FrameOf(std::to_string(s) + "." + std::to_string(c.shown.size()));
      std::vector<int> points;
      for (int f = first; f <= last; ++f) {
        for (const std::string& l : view.frames[static_cast<size_t>(f)].labels) {
          if (l[0] == 'S' && f < stepsDone) points.push_back(f);
        }
      }
      points.push_back(last);
      ASSERT_EQ(points.size(), c.shown.size());
      for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(ShownDepths(view, points[i]), c.shown[i]) << "at frame " << points[i];
      }
    }
  };
  {
    SCOPED_TRACE("AVM1");
    check(Convert(rows));
  }
  QOV_NEED_AS3_COMPILER(install);
  SCOPED_TRACE("AS3");
  check(Convert(rows, {"FLASHVERSION:1", "ASVERSION:1", "INSTALLDIR:" + install}));
}

// A by-word or by-letter effect after a whole-object one of the same text starts from the text's
// letters: the letters are placed where it starts, and its steps move them.
TEST_F(EffectDeck, LetterOrWordEffectAfterAWholeOneStartsFromTheLetters) {
  Row checker{"Fade", Object::Text, kEntrance, {}, 0};
  checker.more = {{"ANIMATIONEFFECT:Checkerboard", "ANIMATIONBTYPE:5", "ANIMATIONDIR:Across",
                   "ANIMATIONTEXTUNIT:Word", "ANIMATIONDURATION:0.5",
                   "ANIMATIONTRIGGER:AfterPrevious"}};
  Row wave{"Fade", Object::Text, kEntrance, {}, 0};
  wave.more = {{"ANIMATIONEFFECT:Wave", "ANIMATIONBTYPE:5", "ANIMATIONTEXTUNIT:Character",
                "ANIMATIONDURATION:1", "ANIMATIONTRIGGER:AfterPrevious"}};
  const MovieView view = Convert({checker, wave});
  ASSERT_TRUE(view.error.empty());
  // The letters (the text's own id + 1 and + 2) are placed after the Fade's step began.
  for (size_t s = 1; s <= 2; ++s) {
    SCOPED_TRACE(s);
    const auto [first, last] = SlideFrames(view, s);
    uint16_t text = 0;
    std::set<uint16_t> letters;
    for (int f = first; f <= last; ++f) {
      for (const auto& place : conversion_test::Placements(view.frames[static_cast<size_t>(f)],
                                                           view.movie.header.version)) {
        // The text stands at depth 4 (the background at 2, the mask depth 3 below the text).
        // The first slide comes in its label's frame (no old slide to cut from), the others
        // in the frame after it.
        if (f == first + (s == 1 ? 0 : 1) && place.depth == 4) text = place.characterId;
        if (f > view.FrameOf(std::to_string(s) + ".1")) letters.insert(place.characterId);
      }
    }
    ASSERT_NE(text, 0);
    EXPECT_EQ(letters.count(static_cast<uint16_t>(text + 1)), 1u);
    EXPECT_EQ(letters.count(static_cast<uint16_t>(text + 2)), 1u);
  }
}

// BoldFlash's copies stay within their own text's depths: the next text's letter masks (a Wipe by
// character) are placed where they belong.
TEST_F(EffectDeck, BoldFlashCopiesLeaveTheNextTextsDepths) {
  Row bold{"BoldFlash", Object::TwoTexts, kEntrance, {}, 0};
  bold.more = {{"ANIMATIONZORDER:3", "ANIMATIONEFFECT:Wipe", "ANIMATIONBTYPE:8",
                "ANIMATIONDIR:Left", "ANIMATIONTEXTUNIT:Character", "ANIMATIONDURATION:0.5",
                "ANIMATIONTRIGGER:OnPageClick"}};
  const MovieView view = Convert({bold});
  ASSERT_TRUE(view.error.empty());
}

// The restyle effects by paragraph read the paragraph's records from its text's glyph table and
// show the copy: no complaint in the log, the copy defined and placed.
TEST_F(EffectDeck, RestyleByParagraphMakesTheParagraphsCopy) {
  const std::vector<std::pair<const char*, std::string>> effects = {
      {"StyleEmphasis", ""},
      {"BoldReveal", ""},
      {"ChangeFont", "ANIMATIONTO:DejaVu Serif"},
      {"ChangeFontStyle", "ANIMATIONITALIC:ON"},
      {"BrushOnUnderline", ""}};
  std::vector<Row> rows;
  for (const auto& [effect, extra] : effects) {
    Row row{effect,
            Object::Paragraphs,
            kEntrance,
            {"ANIMATIONPARAGRAPH:2", "ANIMATIONTEXTUNIT:Paragraph"},
            0};
    if (!extra.empty()) row.keys.push_back(extra);
    rows.push_back(row);
  }
  const MovieView view = Convert(rows);
  ASSERT_TRUE(view.error.empty());
  EXPECT_EQ(root_.log().find("glyph table of text"), std::string::npos) << root_.log();
  // The copy's font comes with the animation's first frame, after the slide's own definitions
  // (which come before the old slide leaves depth 3; the first slide has them in the same frame),
  // and its whole text (the font's id + 1) takes the paragraph's place.
  for (size_t s = 1; s <= rows.size(); ++s) {
    SCOPED_TRACE(rows[s - 1].effect);
    const auto [first, last] = SlideFrames(view, s);
    std::vector<const swftest::Tag*> fonts;
    bool oldSlideGone = false;
    for (const swftest::Tag* tag : TagsBetween(view, {first, last}, 0)) {
      oldSlideGone |= tag->code == swftest::kTagRemoveObject2 &&
                      swftest::DecodeRemoveObject2(*tag).value.depth == 3;
      if (oldSlideGone && tag->code == swftest::kTagDefineFont2) fonts.push_back(tag);
    }
    ASSERT_TRUE(oldSlideGone);
    ASSERT_EQ(fonts.size(), 1u);
    const uint16_t copy = static_cast<uint16_t>(swftest::DecodeDefineFont2(*fonts[0]).value.id + 1);
    bool placed = false;
    for (int f = first; f <= last; ++f) {
      for (const auto& place : conversion_test::Placements(view.frames[static_cast<size_t>(f)],
                                                           view.movie.header.version)) {
        placed |= place.characterId == copy;
      }
    }
    EXPECT_TRUE(placed) << "copy " << copy;
  }
}

}  // namespace
