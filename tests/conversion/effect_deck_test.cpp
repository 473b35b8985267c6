// The effect generators through the whole conversion: a deck of one slide per effect converts, is
// read back frame by frame by the independent decoder and by Debian's swfparser, keeps its slide
// labels, defines every character before a frame places it, and defines the masks its effect
// counts. A text emphasised again by a restyle after an entrance still shows its copy.
#include "tests/conversion/effect_deck.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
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
  const int first = view.FrameOf("1.0") + 1;
  std::set<uint16_t> copyTexts;
  bool copyFont = false;
  for (const swftest::Tag* tag : view.frames[static_cast<size_t>(first)].tags) {
    uint16_t defined = 0;
    if (!DefinedId(*tag, defined)) continue;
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
