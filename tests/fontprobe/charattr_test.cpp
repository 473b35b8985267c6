#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/driver/exports.h"
#include "helpers/fontprobe/fontprobe.h"
#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "tests/support/files.h"

namespace {

namespace clip = platform::clipboard;

class CharAttrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    dir_ = tmp_.path();
    setenv("QOV_CLIPBOARD_DIR", (dir_ + "/clip").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QOV_CLIPBOARD_DIR");
  }
  testsupport::TempFolder tmp_{"qovclip"};
  std::string dir_;
};

TEST_F(CharAttrTest, FamilyOfTheClipboardHtmlAndTheClipboardEmptied) {
  const std::string html =
      "Version:0.9\r\nStartHTML:0000000105\r\n<html><body><span style='font-family:\"ＭＳ "
      "明朝\";mso-ascii-font-family:Century'>テキスト</span></body></html>";
  ASSERT_TRUE(clip::SetData(clip::kHtmlFormat, html));
  ASSERT_TRUE(clip::SetData("Rich Text Format", "{\\rtf1}"));
  char out[256];
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(GetCharacterAttribute(out), 0);
  EXPECT_STREQ(out, platform::codepage::Ansi("ＭＳ 明朝").c_str());
  EXPECT_TRUE(clip::Formats().empty());

  // The engine's export hands the buffer straight on.
  ASSERT_TRUE(clip::SetData(clip::kHtmlFormat, "<p style='font-family:Arial'>"));
  EXPECT_EQ(GetCharAttr(out), 0);
  EXPECT_STREQ(out, "Arial");
}

TEST_F(CharAttrTest, NoFamilyLeavesTheBufferAndStillEmptiesTheClipboard) {
  char out[256] = "before";
  ASSERT_TRUE(clip::SetData(clip::kHtmlFormat, "<p style='color:red'>Arial</p>"));
  EXPECT_EQ(GetCharAttr(out), 1);
  EXPECT_STREQ(out, "before");
  EXPECT_TRUE(clip::Formats().empty());

  ASSERT_TRUE(clip::SetData("CF_TEXT", "style='font-family:Arial'"));  // not HTML
  EXPECT_EQ(GetCharacterAttribute(out), 1);
  EXPECT_STREQ(out, "before");
  EXPECT_TRUE(clip::Formats().empty());
  EXPECT_EQ(GetCharacterAttribute(out), 1);  // nothing on the clipboard at all
}

}  // namespace
