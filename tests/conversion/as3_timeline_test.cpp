// ActionScript 3 timelines hold the player's rules whatever the deck combines: in every frame (of
// the movie and of its sprites) at most one placement per depth unless a removal comes between,
// a symbol class bound in a frame where its character is already defined, and a frame script that
// addresses only the instances standing in its frame. The example deck's combinations that once
// broke them, undivided and divided.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/driver/progress.h"
#include "platform/fs.h"
#include "tests/conversion/as3_rules_deck.h"
#include "tests/conversion/conversion_util.h"
#include "tests/support/as3compiler.h"
#include "tests/support/scopedenv.h"
#include "tests/support/swfdecode.h"

namespace conversion_test {
namespace {

bool DefinesCharacter(uint16_t code) {
  using namespace swftest;
  for (uint16_t c : {kTagDefineShape, kTagDefineBits, kTagDefineButton, kTagDefineFont,
                     kTagDefineText, kTagDefineSound, kTagDefineBitsLossless, kTagDefineBitsJpeg2,
                     kTagDefineShape2, kTagDefineShape3, kTagDefineText2, kTagDefineButton2,
                     kTagDefineBitsJpeg3, kTagDefineBitsLossless2, kTagDefineEditText,
                     kTagDefineSprite, kTagDefineMorphShape, kTagDefineFont2,
                     kTagDefineVideoStream, kTagDefineFont3, kTagDefineShape4,
                     kTagDefineMorphShape2}) {
    if (code == c) return true;
  }
  return false;
}

uint16_t DepthOf(const swftest::Tag& tag) {
  const size_t at = tag.code == swftest::kTagRemoveObject2   ? 0
                    : tag.code == swftest::kTagPlaceObject3 ? 2
                                                            : 1;
  return tag.body.size() >= at + 2 ? static_cast<uint16_t>(tag.body[at] | tag.body[at + 1] << 8)
                                   : 0;
}

// One timeline's complaints; names (when given) gets, per frame, the instance names standing at
// its end.
void CheckTimeline(const std::vector<swftest::Tag>& tags, const std::string& where,
                   std::vector<std::string>& out, std::vector<std::set<std::string>>* names) {
  std::map<uint16_t, bool> placed;  // depth -> placed in this frame since its last removal
  std::map<uint16_t, std::string> standing;
  std::map<uint16_t, size_t> defined;
  size_t frame = 0;
  for (const swftest::Tag& tag : tags) {
    const std::string at = where + " frame " + std::to_string(frame);
    if (DefinesCharacter(tag.code) && tag.body.size() >= 2) {
      defined.emplace(static_cast<uint16_t>(tag.body[0] | tag.body[1] << 8), frame);
    }
    if (tag.code == swftest::kTagDefineSprite) {
      const auto sprite = swftest::DecodeDefineSprite(tag);
      if (sprite.ok()) {
        CheckTimeline(sprite.value.tags, where + " sprite " + std::to_string(sprite.value.id), out,
                      nullptr);
      }
    }
    if (tag.code == swftest::kTagPlaceObject2 || tag.code == swftest::kTagPlaceObject3) {
      const uint16_t depth = DepthOf(tag);
      if (placed[depth]) out.push_back(at + ": depth " + std::to_string(depth) + " placed twice");
      placed[depth] = true;
      if (tag.code == swftest::kTagPlaceObject2) {
        const auto p = swftest::DecodePlaceObject2(tag);
        if (p.ok() && p.value.hasCharacter && !p.value.move) standing[depth] = p.value.name;
        if (p.ok() && p.value.hasName) standing[depth] = p.value.name;
      }
    }
    if (tag.code == swftest::kTagRemoveObject2) {
      placed[DepthOf(tag)] = false;
      standing.erase(DepthOf(tag));
    }
    if (tag.code == swftest::kTagSymbolClass) {
      const auto symbols = swftest::DecodeSymbolClass(tag);
      for (const swftest::SymbolEntry& e : symbols.ok() ? symbols.value
                                                         : std::vector<swftest::SymbolEntry>{}) {
        const auto d = defined.find(e.id);
        if (e.id != 0 && (d == defined.end() || d->second > frame)) {
          out.push_back(at + ": class " + e.name + " bound before its character");
        }
      }
    }
    if (tag.code == swftest::kTagShowFrame) {
      if (names != nullptr) {
        std::set<std::string> now;
        for (const auto& [depth, name] : standing) now.insert(name);
        names->push_back(std::move(now));
      }
      placed.clear();
      ++frame;
    }
  }
}

// The instances "Sddddd" a frame function of the class source addresses (a statement that starts
// with the name), by frame.
std::map<size_t, std::set<std::string>> FrameScriptInstances(const std::string& source) {
  std::map<size_t, std::set<std::string>> out;
  const std::string head = "public function frame";
  for (size_t at = source.find(head); at != npos; at = source.find(head, at + 1)) {
    const size_t frame = std::stoul(source.substr(at + head.size(), 5));
    const size_t end = source.find("public function", at + head.size());
    for (size_t line = source.find("\r\n", at); line != npos && line < end;
         line = source.find("\r\n", line + 2)) {
      const std::string text = source.substr(line + 2, 7);
      if (text.size() == 7 && text[0] == 'S' && text[6] == '.' &&
          text.find_first_not_of("0123456789", 1) == 6) {
        out[frame].insert(text.substr(0, 6));
      }
    }
  }
  return out;
}

// Every complaint about the ActionScript 3 movies below a folder; the main movie's class
// source (kept beside it) for the frame scripts.
std::vector<std::string> TimelineComplaints(const std::string& folder, const std::string& main) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().extension() != ".swf") continue;
    const std::string path = entry.path().string();
    const auto movie = swftest::ParseMovieFile(path);
    if (!movie.ok()) {
      out.push_back(path + ": " + movie.error);
      continue;
    }
    std::vector<std::set<std::string>> names;
    CheckTimeline(movie.value.tags, entry.path().filename().string(), out, &names);
    if (path != main) continue;
    const std::string source = ReadAll(main.substr(0, main.size() - 3) + "as");
    EXPECT_FALSE(source.empty()) << "no class source beside " << main;
    for (const auto& [frame, instances] : FrameScriptInstances(source)) {
      for (const std::string& name : instances) {
        if (frame >= names.size() || names[frame].count(name) == 0) {
          out.push_back("frame " + std::to_string(frame) + "'s script addresses " + name +
                        ", which is not placed there");
        }
      }
    }
  }
  return out;
}

class As3Timeline : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SettingsGuard::SetUp();
    ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded()) << "libpicconv.so beside the engine";
    driver::ResetProgressForLoad();
  }
};

// The example with one combination each, and divided (the main movie and its slide movies) with
// all of them; the class source is kept beside the main movie.
TEST_F(As3Timeline, ExampleCombinationsKeepThePlayersRules) {
  QOV_NEED_AS3_COMPILER(install);
  namespace deck = as3_rules_deck;
  const struct {
    const char* what;
    int division;
    std::function<void(std::vector<std::string>&)> edit;
  } cases[] = {
      {"slide sound clicked again by a shape", 0, [](auto& l) { deck::AddClickSound(l, false); }},
      {"slide sound clicked again by a text run", 0,
       [](auto& l) { deck::AddClickSound(l, true); }},
      {"circle into an animated button", 0,
       [](auto& l) { deck::MaskedIntoAnimatedOval(l, "CircleOut"); }},
      // The comb leads to a slide before the last, whose background button shares depth 2 with
      // the comb's first mask.
      {"comb into an animated button", 0,
       [](auto& l) { deck::MaskedIntoAnimatedOval(l, "CombVertical"); }},
      {"an entrance after the slide's start", 0, [](auto& l) { deck::FadeInRectangle(l); }},
      {"all of them, divided", 1, [](auto& l) { deck::Edit(l); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Root root;
    InstallExample(root, install, [&](std::vector<std::string>& lines) {
      SetKey(lines, "FLASHVERSION", "1");
      SetKey(lines, "ASVERSION", "1");
      SetKey(lines, "ASOUTPUT", "1");
      SetKey(lines, "HTML5", "0");
      SetKey(lines, "DIVISION", std::to_string(c.division));
      deck::WriteSlide2Page(root.work());
      c.edit(lines);
    });
    ASSERT_EQ(Convert(root, root / "deck.swf", 0, 0), 0) << root.log();
    EXPECT_EQ(root.log().find("ERRORINFO"), npos) << root.log();
    EXPECT_EQ(Joined(TimelineComplaints(root.path(), root / "deck.swf")), "");
  }
}

}  // namespace
}  // namespace conversion_test
