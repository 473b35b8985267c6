/*
 * Checks the engine's global settings: the values after a load reset and after a conversion reset,
 * the display list switch, and the length limit of the default font name. Everything works on the
 * one state behind the reference that Settings() returns, so a value set through it is what the
 * reset functions see. The fixture saves that state before a test and puts it back afterwards,
 * because the tests overwrite it freely. The reset tests first fill members with other values and
 * then read them back.
 */
#include "engine/core/engine.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/log.h"

namespace driver {
namespace {

// Provides a non-null address for GetGlyphIndicesX to hold; the tests compare the pointer and do
// not call it.
int32_t NoGlyphs(const char*, uint32_t) { return 0; }

class EngineSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = Settings(); }
  void TearDown() override {
    Settings() = saved_;
    // The log configuration is set to its defaults, not restored. Without this, the "logs/" folder
    // switched on by the conversion test would stay in force if that test stopped early.
    CurrentLog() = LogConfig{};
  }
  EngineSettings saved_;
};

TEST_F(EngineSettingsTest, LoadValuesAreAllEmpty) {
  // Three members of different types are filled first, so that these checks cannot pass merely
  // because nothing had been set before.
  Settings().LANGUAGE = 1;
  Settings().QOVVERSION = "x";
  Settings().GetGlyphIndicesX = &NoGlyphs;
  ResetSettingsForLoad();
  const EngineSettings& s = Settings();
  EXPECT_EQ(s.LANGUAGE, 0);
  EXPECT_EQ(s.SILENTMODE, 0);
  EXPECT_EQ(s.OutputKind, 0);
  EXPECT_EQ(s.DisplayListEnabled, 0);
  EXPECT_EQ(s.HTML5, 0);
  EXPECT_EQ(s.ScriptMode, 0);
  EXPECT_EQ(s.SwfVersion, 0);
  EXPECT_EQ(s.AsOption, 0);
  EXPECT_EQ(s.IMAGEOPTION, 0);
  EXPECT_EQ(s.QOVVERSION, "");
  EXPECT_EQ(s.DefaultFontName[0], '\0');
  EXPECT_EQ(s.SectionSuffix, "");
  EXPECT_EQ(s.SLIDECOUNT, 0);
  EXPECT_EQ(s.Html5FilesFolder, "");
  EXPECT_TRUE(s.Html5PlayList.empty());
  EXPECT_EQ(s.Html5SoundList, "");
  EXPECT_EQ(s.Html5JpgList, "");
  EXPECT_EQ(s.Html5PngList, "");
  EXPECT_EQ(s.Html5VideoEntry, "");
  EXPECT_EQ(s.GdiPlusStartFailed, 0);
  EXPECT_EQ(s.DotNetMissing, 0);
  EXPECT_EQ(s.GetGlyphIndicesX, nullptr);
}

TEST_F(EngineSettingsTest, ConversionStartResetsAllButTheKeptMembers) {
  ResetSettingsForLoad();
  EngineSettings& s = Settings();
  // What a previous conversion may have left.
  s.LANGUAGE = 1;
  // The reset value is 1, so the earlier value has to be 0. Each member that the reset must change
  // gets a value unlike the expected one; otherwise an untouched member would go unnoticed.
  s.SILENTMODE = 0;
  s.OutputKind = 4;
  s.DisplayListEnabled = 1;
  s.HTML5 = 1;
  s.ScriptMode = 3;
  s.SwfVersion = 9;
  s.AsOption = 1;
  s.IMAGEOPTION = 2;
  s.QOVVERSION = "2.50";
  SetDefaultFontName("Arial");
  s.SectionSuffix = ".ASSUB";
  s.SLIDECOUNT = 12;
  s.Html5FilesFolder = "out.html5.files/";
  s.Html5PlayList = {driver::Html5PlayItem{}};
  s.Html5SoundList = "sound";
  s.Html5JpgList = "1,2";
  s.Html5PngList = "3";
  s.Html5VideoEntry = "video";
  s.GdiPlusStartFailed = 1;
  s.DotNetMissing = 1;
  s.GetGlyphIndicesX = &NoGlyphs;
  CurrentLog() = LogConfig{1, "logs/"};

  ResetSettingsForConversion();

  EXPECT_EQ(s.SILENTMODE, 1);
  EXPECT_EQ(s.OutputKind, 2);
  EXPECT_EQ(s.DisplayListEnabled, 0);  // HTML5 of the last conversion writes no display list now
  EXPECT_EQ(s.HTML5, 0);
  EXPECT_EQ(s.ScriptMode, 1);
  EXPECT_EQ(s.SwfVersion, 6);
  EXPECT_EQ(s.AsOption, 0);
  EXPECT_EQ(s.IMAGEOPTION, 0);
  EXPECT_EQ(s.QOVVERSION, "1.00");
  EXPECT_STREQ(s.DefaultFontName, "Times New Roman");
  EXPECT_EQ(s.SectionSuffix, ".AS");
  EXPECT_TRUE(s.Html5PlayList.empty());
  EXPECT_EQ(s.Html5SoundList, "");
  EXPECT_EQ(CurrentLog().enabled, 0);
  EXPECT_EQ(CurrentLog().folder, "");
  // Kept from one conversion to the next.
  EXPECT_EQ(s.LANGUAGE, 1);
  EXPECT_EQ(s.SLIDECOUNT, 12);
  EXPECT_EQ(s.Html5FilesFolder, "out.html5.files/");
  EXPECT_EQ(s.Html5JpgList, "1,2");
  EXPECT_EQ(s.Html5PngList, "3");
  EXPECT_EQ(s.Html5VideoEntry, "video");
  EXPECT_EQ(s.GdiPlusStartFailed, 1);
  EXPECT_EQ(s.DotNetMissing, 1);
  EXPECT_EQ(s.GetGlyphIndicesX, &NoGlyphs);
}

TEST_F(EngineSettingsTest, DisplayListIsDisabledAndRestoredToTheHtml5Switch) {
  ResetSettingsForConversion();
  EngineSettings& s = Settings();
  s.HTML5 = 1;
  s.DisplayListEnabled = 1;
  DisableDisplayList();
  EXPECT_EQ(s.DisplayListEnabled, 0);
  RestoreDisplayList();
  EXPECT_EQ(s.DisplayListEnabled, 1);
  s.HTML5 = 0;
  // The flag is 1 while HTML5 is 0, so the restore has to copy the switch and not just turn the
  // list on.
  s.DisplayListEnabled = 1;
  RestoreDisplayList();
  EXPECT_EQ(s.DisplayListEnabled, 0);
}

TEST_F(EngineSettingsTest, DefaultFontNameHoldsAtMost79Bytes) {
  SetDefaultFontName(std::string(100, 'n'));
  EXPECT_EQ(std::strlen(Settings().DefaultFontName), 79u);
  // Writing a short name over 79 bytes of 'n' shows that the new name gets its own closing zero
  // and no old tail remains.
  SetDefaultFontName("Short");
  EXPECT_STREQ(Settings().DefaultFontName, "Short");
}

}  // namespace
}  // namespace driver
