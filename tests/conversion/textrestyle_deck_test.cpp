// Text restyles through the whole conversion: three texts, each restyled after another animation
// of its own (so the restyle's first frame is not the one the slide's first frame joins) and
// animated again after it. Every character the movie places is defined before it, the copies take
// consecutive id blocks, and a text whose copy stays ends placed as its copy.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/support/swfdecode.h"
#include "tests/support/swfparser.h"

namespace conversion_test {
namespace {

class TextRestyleDeck : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SettingsGuard::SetUp();
    driver::ResetProgressForLoad();
  }
};

// The fixture's three animations replaced by these blocks.
const std::vector<std::vector<std::string>> kAnimations = {
    // Text 1 (depth 4): Appear, then BoldReveal by character for an indefinite duration (taken
    // as 0: the copy stays).
    {"ANIMATIONZORDER:1", "ANIMATIONSHAPEID:2", "ANIMATIONEFFECT:Appear", "ANIMATIONBTYPE:8",
     "ANIMATIONDURATION:0.5", "ANIMATIONTRIGGER:OnPageClick", "ANIMATIONTO:1"},
    {"ANIMATIONZORDER:1", "ANIMATIONSHAPEID:2", "ANIMATIONEFFECT:BoldReveal", "ANIMATIONBTYPE:5",
     "ANIMATIONDURATION:3.402823E+38", "ANIMATIONTEXTUNIT:Character",
     "ANIMATIONTRIGGER:OnPageClick"},
    // Text 2 (depth 8): Appear, BrushOnUnderline, then a Fade out after it.
    {"ANIMATIONZORDER:3", "ANIMATIONSHAPEID:3", "ANIMATIONEFFECT:Appear", "ANIMATIONBTYPE:8",
     "ANIMATIONDURATION:0.5", "ANIMATIONTRIGGER:WithPrevious", "ANIMATIONTO:1"},
    {"ANIMATIONZORDER:3", "ANIMATIONSHAPEID:3", "ANIMATIONEFFECT:BrushOnUnderline",
     "ANIMATIONBTYPE:5", "ANIMATIONDURATION:0.5", "ANIMATIONTRIGGER:OnPageClick"},
    {"ANIMATIONZORDER:3", "ANIMATIONSHAPEID:3", "ANIMATIONEFFECT:Fade", "ANIMATIONBTYPE:5",
     "ANIMATIONDURATION:0.5", "ANIMATIONTRIGGER:AfterPrevious"},
    // Text 3 (depth 12): Appear, ChangeFont, then ChangeFontStyle (italic) on the next click.
    {"ANIMATIONZORDER:5", "ANIMATIONSHAPEID:4", "ANIMATIONEFFECT:Appear", "ANIMATIONBTYPE:8",
     "ANIMATIONDURATION:0.5", "ANIMATIONTRIGGER:WithPrevious", "ANIMATIONTO:1"},
    {"ANIMATIONZORDER:5", "ANIMATIONSHAPEID:4", "ANIMATIONEFFECT:ChangeFont", "ANIMATIONBTYPE:5",
     "ANIMATIONDURATION:0.5", "ANIMATIONTRIGGER:OnPageClick", "ANIMATIONTO:DejaVu Serif"},
    {"ANIMATIONZORDER:5", "ANIMATIONSHAPEID:4", "ANIMATIONEFFECT:ChangeFontStyle",
     "ANIMATIONBTYPE:5", "ANIMATIONDURATION:0.5", "ANIMATIONITALIC:ON",
     "ANIMATIONTRIGGER:OnPageClick"},
};

void ReplaceAnimations(std::vector<std::string>& lines) {
  size_t first = 0;
  while (first < lines.size() && lines[first].rfind("ANIMATION:", 0) != 0) ++first;
  size_t end = first;
  while (end < lines.size() && lines[end] != "ANIMATIONALLEND") ++end;
  std::vector<std::string> blocks;
  for (size_t k = 0; k < kAnimations.size(); ++k) {
    blocks.push_back("ANIMATION:" + std::to_string(k + 1));
    blocks.insert(blocks.end(), kAnimations[k].begin(), kAnimations[k].end());
    blocks.push_back("ANIMATIONEND");
  }
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first),
              lines.begin() + static_cast<std::ptrdiff_t>(end));
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first), blocks.begin(), blocks.end());
}

bool Defines(uint16_t code) {
  return code == swftest::kTagDefineShape || code == swftest::kTagDefineText2 ||
         code == swftest::kTagDefineFont2 || code == 2 || code == 22 || code == 32 ||
         code == 83 || code == 6 || code == 21 || code == 35 || code == 36 || code == 20 ||
         code == 39 || code == 7 || code == 34 || code == 14 || code == 37 || code == 10 ||
         code == 11;
}

TEST_F(TextRestyleDeck, CopiesAreDefinedBeforeTheyArePlacedAndKeptCopiesStay) {
  Root root;
  InstallFixture(root, "restyles", ReplaceAnimations);
  const std::string movie = root / "out.swf";
  ASSERT_EQ(Convert(root, movie, 0, 0), 0) << root.log();
  const MovieView view = ReadMovie(movie);
  ASSERT_TRUE(view.error.empty()) << view.error;
  EXPECT_TRUE(view.checkError.empty()) << view.checkError;
  ASSERT_TRUE(swftest::SwfParserAvailable()) << "swfparser missing (python3-yaswfp)";
  const swftest::SwfParserResult parsed = swftest::RunSwfParser(movie);
  EXPECT_TRUE(parsed.ok) << parsed.problem;

  std::set<uint16_t> defined;
  std::vector<uint16_t> fonts;
  std::vector<uint16_t> lastAt(16, 0);  // last character placed at depths 0 .. 15
  for (const swftest::Tag& tag : view.movie.tags) {
    if (Defines(tag.code) && tag.body.size() >= 2) {
      const uint16_t id = static_cast<uint16_t>(tag.body[0] | tag.body[1] << 8);
      EXPECT_TRUE(defined.insert(id).second) << "defined twice: " << id;
      if (tag.code == swftest::kTagDefineFont2) fonts.push_back(id);
    }
    if (tag.code != swftest::kTagPlaceObject2) continue;
    const swftest::PlaceObject p = swftest::DecodePlaceObject2(tag).value;
    if (!p.hasCharacter) continue;
    EXPECT_TRUE(defined.count(p.characterId)) << "placed before defined: " << p.characterId;
    if (p.depth < lastAt.size()) lastAt[p.depth] = p.characterId;
  }
  // Three texts and four copies of two characters each: blocks of four ids.
  ASSERT_EQ(fonts.size(), 7u);
  const uint16_t c = fonts[3];
  EXPECT_EQ(std::vector<uint16_t>(fonts.begin() + 3, fonts.end()),
            (std::vector<uint16_t>{c, static_cast<uint16_t>(c + 4), static_cast<uint16_t>(c + 8),
                                   static_cast<uint16_t>(c + 12)}));
  // The bold copy stays on text 1, the underlined one on text 2 through its fade; text 3 ends
  // with its own characters again.
  EXPECT_EQ(lastAt[4], c + 1);
  EXPECT_EQ(lastAt[8], c + 5);
  EXPECT_LT(lastAt[12], fonts[3]);
}

}  // namespace
}  // namespace conversion_test
