// Buttons that share their resources, through the whole conversion in both script modes: two
// shapes and two runs of a text with one click sound (one DefineSound, in ActionScript 3 one
// sound class bound once), two texts linking to one address, and a jump that leads nowhere
// (no button, nothing placed, in the movie and in the HTML5 data alike).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/conversion/shared_buttons_deck.h"
#include "tests/support/as3compiler.h"
#include "tests/support/files.h"
#include "tests/support/swfdecode.h"

namespace conversion_test {
namespace {

using testsupport::CountOf;

class SharedButtons : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SettingsGuard::SetUp();
    ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded()) << "libpicconv.so beside the engine";
    driver::ResetProgressForLoad();
  }
};

// Placements at the hot-spot depths (9900 and up) over the whole movie.
std::vector<swftest::PlaceObject> HotspotPlacements(const MovieView& view) {
  std::vector<swftest::PlaceObject> out;
  for (const Frame& frame : view.frames) {
    for (const swftest::PlaceObject& p : Placements(frame, view.movie.header.version)) {
      if (p.depth >= 9900 && p.depth < 10000) out.push_back(p);
    }
  }
  return out;
}

// Lines of an HTML5 data file that place at a hot-spot depth.
size_t HotspotLines(const std::string& data) { return CountOf(data, "<po>99"); }

void CheckSharedButtons(bool as3, const std::string& install) {
  SCOPED_TRACE(as3 ? "ActionScript 3" : "AVM1");
  Root root;
  InstallExample(root, install, [&](std::vector<std::string>& lines) {
    SetKey(lines, "FLASHVERSION", "1");
    SetKey(lines, "ASVERSION", as3 ? "1" : "0");
    shared_buttons_deck::Edit(lines, false);
  });
  ASSERT_EQ(Convert(root, root / "deck.swf", 0, 0), 0) << root.log();
  const std::string log = root.log();
  EXPECT_EQ(log.find("ERRORINFO"), npos) << log;
  // The compiler said nothing but that it wrote the class: no error, no warning.
  EXPECT_EQ(CountOf(log, "AS3 compiler:"), as3 ? 1u : 0u) << log;
  EXPECT_EQ(CountOf(log, "AS3 compiler:"), CountOf(log, " bytes written in ")) << log;
  const MovieView view = ReadMovie(root / "deck.swf");
  ASSERT_TRUE(view.error.empty()) << view.error;
  EXPECT_EQ(view.checkError, "");

  // The slide sound and the four click sounds share one DefineSound.
  const auto sounds = view.TagsOf(swftest::kTagDefineSound);
  ASSERT_EQ(sounds.size(), 1u);
  const uint16_t soundId = swftest::DecodeDefineSound(*sounds[0]).value.id;
  if (as3) {
    ASSERT_EQ(view.TagsOf(swftest::kTagDoAbc).size(), 1u);
    const auto symbolTags = view.TagsOf(swftest::kTagSymbolClass);
    ASSERT_EQ(symbolTags.size(), 1u);
    const auto symbols = swftest::DecodeSymbolClass(*symbolTags[0]);
    ASSERT_TRUE(symbols.ok()) << symbols.error;
    ASSERT_EQ(symbols.value.size(), 2u);
    EXPECT_EQ(symbols.value[0].id, 0);
    EXPECT_EQ(symbols.value[1].id, soundId);
    char name[16];
    std::snprintf(name, sizeof name, "SND%05u", static_cast<unsigned>(soundId));
    EXPECT_EQ(symbols.value[1].name, name);
    // One class of that name in the compiled code.
    const auto abc = swftest::DecodeDoAbc(*view.TagsOf(swftest::kTagDoAbc)[0]);
    ASSERT_TRUE(abc.ok()) << abc.error;
    EXPECT_NE(std::string(abc.value.abc.begin(), abc.value.abc.end()).find(name), npos);
  } else {
    // Two shapes and two runs: four button sounds, each with the one sound on a click.
    const auto buttonSounds = view.TagsOf(swftest::kTagDefineButtonSound);
    ASSERT_EQ(buttonSounds.size(), 4u);
    for (const swftest::Tag* tag : buttonSounds) {
      ASSERT_GE(tag->body.size(), 8u);
      EXPECT_EQ(tag->body[6] | tag->body[7] << 8, soundId);  // OverUpToOverDown
    }
  }

  // Hot-spots: the two sound runs and the two links on slide 1; the jump of slide 4 has no
  // button and is placed nowhere.
  EXPECT_EQ(HotspotPlacements(view).size(), 4u);
  const std::string folder = root / "deck.html5.files/";
  EXPECT_EQ(HotspotLines(ReadAll(folder + "0001.xml")), 4u);
  const std::string last = ReadAll(folder + "0004.xml");
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(HotspotLines(last), 0u) << last;
}

TEST_F(SharedButtons, Avm1) { CheckSharedButtons(false, QOV_AS3_INSTALL); }

TEST_F(SharedButtons, ActionScript3WithTheRealCompiler) {
  QOV_NEED_AS3_COMPILER(install);
  CheckSharedButtons(true, install);
}

}  // namespace
}  // namespace conversion_test
