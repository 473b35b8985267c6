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
#include "tests/support/swfdecode.h"
#include "tests/support/swfparser.h"

namespace {

using conversion_test::MovieView;
using effect_deck::kEntrance;
using effect_deck::Object;
using effect_deck::Row;
using effect_deck::Rows;

// The id a defining tag gives its character (its body's first two bytes).
bool DefinedId(const swftest::Tag& tag, uint16_t& id) {
  static const std::set<uint16_t> kDefining = {
      swftest::kTagDefineShape,        swftest::kTagDefineBits,
      swftest::kTagDefineButton,       swftest::kTagDefineFont,
      swftest::kTagDefineText,         swftest::kTagDefineSound,
      swftest::kTagDefineBitsLossless, swftest::kTagDefineBitsJpeg2,
      swftest::kTagDefineShape2,       swftest::kTagDefineShape3,
      swftest::kTagDefineText2,        swftest::kTagDefineButton2,
      swftest::kTagDefineBitsJpeg3,    swftest::kTagDefineBitsLossless2,
      swftest::kTagDefineEditText,     swftest::kTagDefineSprite,
      swftest::kTagDefineMorphShape,   swftest::kTagDefineFont2,
      swftest::kTagDefineShape4,       swftest::kTagDefineBitsJpeg4};
  if (kDefining.count(tag.code) == 0 || tag.body.size() < 2) return false;
  id = static_cast<uint16_t>(tag.body[0] | tag.body[1] << 8);
  return true;
}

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

// Tags of a code in the frames of a range.
std::vector<const swftest::Tag*> TagsBetween(const MovieView& view, std::pair<int, int> range,
                                             uint16_t code) {
  std::vector<const swftest::Tag*> out;
  for (int f = range.first; f >= 0 && f <= range.second; ++f) {
    for (const swftest::Tag* tag : view.frames[static_cast<size_t>(f)].tags) {
      if (tag->code == code) out.push_back(tag);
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

class EffectDeck : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SettingsGuard::SetUp();
    driver::ResetProgressForLoad();
  }

  MovieView Convert(const std::vector<Row>& rows) {
    effect_deck::WriteDeck(root_, rows);
    const std::string movie = root_ / "deck.swf";
    EXPECT_EQ(conversion_test::Convert(root_, movie, 0, 0), 0) << root_.log();
    MovieView view = conversion_test::ReadMovie(movie);
    EXPECT_TRUE(view.error.empty()) << view.error;
    EXPECT_TRUE(view.checkError.empty()) << view.checkError;
    EXPECT_TRUE(swftest::SwfParserAvailable()) << "swfparser missing (python3-yaswfp)";
    const swftest::SwfParserResult parsed = swftest::RunSwfParser(movie);
    EXPECT_TRUE(parsed.ok) << parsed.problem;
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

}  // namespace
