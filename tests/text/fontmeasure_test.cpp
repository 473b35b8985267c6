/*
 * Checks the font helpers: vertical writing classes, name lists, installed faces, text widths,
 * font links and glyph lookup. The expected widths and names depend on the fonts of the machine
 * that runs the tests, so a different font set can fail them without a code change. The font link
 * test redirects the machine registry store to a temporary folder and fills it step by step, and
 * the glyph test loads a built shared library at run time and calls it through its exported name.
 */
#include "engine/text/fontmeasure.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/utils.h"
#include "platform/registry.h"
#include "tests/support/files.h"
#include "tests/support/scopedenv.h"

namespace {

TEST(FontMeasure, VerticalClassesOfCharacters) {
  struct ClassCase {
    uint32_t code;
    bool verticalFace, mirrored, upright;
  };
  // No row sets more than one flag, and brackets such as 0x300A set none. The code 0x3012 lies
  // between the brackets 0x3011 and 0x3014 yet takes the vertical face, so one unbroken range for
  // the brackets would fail here.
  const ClassCase cases[] = {
      {0x3001, false, false, true},  {0x3002, false, false, true},  {0xFF61, false, false, true},
      {0xFF64, false, false, true},  {0x30FC, false, true, false},   {0xFF5E, false, true, false},
      {0x300A, false, false, false}, {0x3010, false, false, false}, {0x3011, false, false, false},
      {0x3012, true, false, false},  {0x3014, false, false, false}, {0xFF08, false, false, false},
      {0xFF60, true, false, false},  {0x6F22, true, false, false},  {'A', true, false, false},
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(text::UsesVerticalFont(c.code), c.verticalFace);
    EXPECT_EQ(text::IsMirroredVerticalChar(c.code), c.mirrored);
    EXPECT_EQ(text::IsUprightVerticalPunct(c.code), c.upright);
  }
}

TEST(FontMeasure, NamesInAListCompareTrimmedAndExact) {
  // The padding around Arial sits in the list itself, so both the entry and the name asked for
  // have to be trimmed. Case still counts, and a prefix such as Taho is no match.
  const std::vector<std::string> list = {"MS UI Gothic", " Arial\t", "Tahoma"};
  struct NameCase {
    const char* name;
    bool in;
  };
  const NameCase cases[] = {{" MS UI Gothic ", true}, {"Arial", true}, {"arial", false},
                            {"Tahoma ", true},        {"Taho", false}, {"", false}};
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(driver::IsNameInList(c.name, list), c.in);
  }
}

TEST(FontMeasure, FacesInstalledAndTheirActualNames) {
  EXPECT_FALSE(text::IsFontInstalled(""));
  EXPECT_TRUE(text::IsFontInstalled("Arial"));
  EXPECT_TRUE(text::IsFontInstalled("@Arial"));
  EXPECT_TRUE(text::IsFontInstalled("Wingdings"));
  EXPECT_FALSE(text::IsFontInstalled("No Such Face 123"));
  // The lookup ignores case and returns the face's own spelling; a face that is not installed
  // gives an empty string.
  EXPECT_EQ(text::GetActualFaceName("liberation sans"), "Liberation Sans");
  EXPECT_EQ(text::GetActualFaceName("Arial"), "Arial");
  EXPECT_EQ(text::GetActualFaceName("No Such Face 123"), "");
  EXPECT_EQ(text::GetActualFaceName(""), "");
}

TEST(FontMeasure, WidthsOfTextsAndCharacters) {
  // The fallback check below needs a known default face: with Arial set, the missing face must
  // give the same 17 as Arial itself.
  driver::SetDefaultFontName("Arial");
  EXPECT_EQ(text::MeasureTextWidth("Hello", "Arial", 18), 53);
  EXPECT_EQ(text::MeasureTextWidth("\t", "Arial", 18), text::MeasureTextWidth(" ", "Arial", 18));
  EXPECT_EQ(text::MeasureCharWidth('\t', 18, "Arial"), text::MeasureCharWidth(' ', 18, "Arial"));
  EXPECT_EQ(text::MeasureCharWidth('H', 18, "Arial"), 17);
  // A face not installed is measured in the default face; a code without an ANSI form is the
  // size itself.
  EXPECT_EQ(text::MeasureCharWidth('H', 18, "No Such Face 123"), 17);
  EXPECT_EQ(text::MeasureCharWidth(0, 18, "Arial"), 18);
  EXPECT_EQ(text::PointFontPixels(400), 53);
}

TEST(FontMeasure, FontLinksComeFromMultiStringValuesOfTheMachineStore) {
  testsupport::TempFolder machine("fontlinks");
  // Must be in place before the first registry call, so that reads and writes go to the empty
  // folder. It is declared after the folder and therefore destroyed before it.
  testsupport::ScopedEnv env("QOV_REGISTRY_MACHINE", machine.path());
  namespace reg = platform::registry;
  const char* key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink";
  EXPECT_TRUE(text::ListFontLinkFonts().empty());  // no key
  // The length is given because the text contains a null. The 25 visible characters, the written
  // null and the literal's own terminator make 27 bytes, which gives the double null that ends a
  // multi-string.
  const std::string links("MSGOTHIC.TTC,MS UI Gothic\0", 27);
  ASSERT_EQ(reg::WriteValue(reg::Root::LocalMachine, key, "Arial", {reg::kMultiString, links}),
            reg::kOk);
  // A plain string value, there to show that the value's type matters and not just its name.
  ASSERT_EQ(reg::WriteString(reg::Root::LocalMachine, key, "Tahoma", "x"), reg::kOk);
  ASSERT_EQ(reg::WriteValue(reg::Root::LocalMachine, key, "No Such Face 123",
                            {reg::kMultiString, links}),
            reg::kOk);
  ASSERT_EQ(reg::WriteValue(reg::Root::LocalMachine, key, "liberation serif",
                            {reg::kMultiString, links}),
            reg::kOk);
  // Order counts in this comparison. The uninstalled face is left out, and the name written in
  // lower case comes back in the face's own spelling.
  EXPECT_EQ(text::ListFontLinkFonts(), (std::vector<std::string>{"Arial", "Liberation Serif"}));
}

TEST(FontMeasure, GlyphMapTellsWhetherAFaceHasAGlyph) {
  void* library = dlopen((std::string(QOV_BINARY_DIR) + "/libglyphmap.so").c_str(), RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  // The symbol is found by its plain name and the cast is unchecked, so this signature has to be
  // kept in step with the library's by hand.
  auto query = reinterpret_cast<int32_t (*)(const char*, uint32_t)>(dlsym(library, "GetGlyphIndicesX"));
  ASSERT_NE(query, nullptr);
  // The result reads backwards from the test's name: 1 means the face lacks the glyph and 0 means
  // it has it.
  EXPECT_EQ(query("Arial", 0x3042), 1);
  EXPECT_EQ(query("Arial", 'A'), 0);
  EXPECT_EQ(query("IPAPGothic", 0x3042), 0);
  dlclose(library);
}

}  // namespace
