/*
 * Calls the library's exported functions for the colour dialog, machine registry strings,
 * clipboard PNGs and the XTL to AVI conversion, and compares their return codes with what they
 * leave on disk or in the registry. Environment variables stand in for the machine: they point a
 * platform store at a fresh temporary folder or supply the dialog's answer. A ScopedEnv is
 * therefore declared before the call it is meant to steer, and the folder before the ScopedEnv
 * that names it.
 */
#include "engine/driver/exports.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/driver/progress.h"
#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "tests/support/files.h"
#include "tests/support/scopedenv.h"

namespace {

namespace reg = platform::registry;

struct TempFolder : testsupport::TempFolder {
  TempFolder() : testsupport::TempFolder("qovexports") {}
};

using testsupport::ScopedEnv;

TEST(ColorDialogTest, HeadlessAnswers) {
  // Clears both sources of an answer, so a value left by the surrounding process cannot decide the
  // first check.
  driver::SetColorDialogAnswer(std::nullopt);
  unsetenv("QOV_COLOR_ANSWER");
  EXPECT_EQ(ColorDialog(0xFFFFFF), -1);  // cancelled, even from white

  struct Case {
    const char* env;
    int32_t result;
  };
  // The text must be one whole number, hexadecimal or decimal. 0x1000000 needs 25 bits and 12 34
  // has more text after its number, so both come back as -1, the same as a cancel.
  const Case cases[] = {{"0x00FF00", 0xFF00}, {"255", 255}, {"0", 0},     {"-1", -1},
                        {"0x1000000", -1},    {"blue", -1}, {"12 34", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    ScopedEnv env("QOV_COLOR_ANSWER", c.env);
    EXPECT_EQ(ColorDialog(0x123456), c.result);
  }

  // A test's answer wins over the environment.
  ScopedEnv env("QOV_COLOR_ANSWER", "0x00FF00");
  driver::SetColorDialogAnswer(0x0000FFu);
  EXPECT_EQ(ColorDialog(0), 0xFF);
  driver::SetColorDialogAnswer(std::nullopt);
  EXPECT_EQ(ColorDialog(0), 0xFF00);
}

TEST(WriteRegStringHKLMTest, WritesIntoAWritableMachineStore) {
  TempFolder dir;
  ASSERT_FALSE(dir.path().empty());
  ScopedEnv machine("QOV_REGISTRY_MACHINE", dir.path() + "/machine");
  const std::string value = platform::codepage::Ansi("C:\\プログラム\\");
  EXPECT_EQ(WriteRegStringHKLM("InstallDir", value.c_str()), 0);
  std::string read;
  // Reads the name back in lower case to pin that value names match without regard to case, and
  // spells the key out to pin the path that was written.
  ASSERT_EQ(reg::ReadString(reg::Root::LocalMachine, "SOFTWARE\\VANTREL\\qov", "installdir", read),
            reg::kOk);
  EXPECT_EQ(read, value);
  EXPECT_EQ(WriteRegStringHKLM("InstallDir", nullptr), 1);
}

TEST(WriteRegStringHKLMTest, ReadOnlyMachineStoreGivesOneAndWritesNowhere) {
  TempFolder dir;
  ASSERT_FALSE(dir.path().empty());
  // A folder below a regular file cannot be made, not even by root.
  const std::string file = dir.path() + "/plain";
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  ScopedEnv machine("QOV_REGISTRY_MACHINE", file + "/machine");
  // Gives the user store an empty place, so that a fallback from the machine store would show up
  // there as a value or a folder.
  ScopedEnv user("QOV_REGISTRY_USER", dir.path() + "/user");
  EXPECT_EQ(WriteRegStringHKLM("InstallDir", "x"), 1);
  std::string read;
  EXPECT_NE(reg::ReadString(reg::Root::CurrentUser, driver::kMachineKey, "InstallDir", read),
            reg::kOk);
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/user"));
}

TEST(Clip2PngTest, WritesTheClipboardPngOrNothing) {
  TempFolder dir;
  ASSERT_FALSE(dir.path().empty());
  ScopedEnv store("QOV_CLIPBOARD_DIR", dir.path() + "/clip");
  // The length is given because NULs follow the eight-byte signature; without it the string would
  // stop at 8 bytes instead of 16.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  const std::string target = dir.path() + "/out.png";

  EXPECT_EQ(Clip2Png(target.c_str()), 0);  // no PNG on the clipboard
  EXPECT_FALSE(std::filesystem::exists(target));
  ASSERT_TRUE(platform::clipboard::SetData(platform::clipboard::kPngFormat, ""));
  EXPECT_EQ(Clip2Png(target.c_str()), 0);  // empty data
  EXPECT_FALSE(std::filesystem::exists(target));

  ASSERT_TRUE(platform::clipboard::SetData(platform::clipboard::kPngFormat, png));
  // The result is 0 here just as in the two calls above that wrote nothing, so only the file tells
  // the outcomes apart.
  EXPECT_EQ(Clip2Png(target.c_str()), 0);
  std::string written;
  std::FILE* f = std::fopen(target.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buf[64];
  written.append(buf, std::fread(buf, 1, sizeof buf, f));
  std::fclose(f);
  EXPECT_EQ(written, png);
  EXPECT_TRUE(platform::clipboard::HasData(platform::clipboard::kPngFormat));  // left in place
  EXPECT_EQ(Clip2Png((dir.path() + "/missing/out.png").c_str()), 0);  // unwritable: still 0
}

TEST(XtlToAviTest, FailsCleanlyWithoutAVideoRenderer) {
  TempFolder dir;
  ScopedEnv machine("QOV_REGISTRY_MACHINE", dir.path() + "/machine");
  ASSERT_EQ(reg::WriteDword(reg::Root::LocalMachine, driver::kMachineKey, "Language", 1), reg::kOk);
  const std::string avi = dir.path() + "/out.avi";
  const int32_t rc = XTLtoAVI((dir.path() + "/in.xtl").c_str(), avi.c_str(), "", 75);
  EXPECT_NE(rc, 0);
  EXPECT_NE(rc, 3);  // a failure, not a cancel
  EXPECT_FALSE(std::filesystem::exists(avi));
  // The video dialog was shown in the registry's language and closed again.
  const auto& d = driver::CurrentProgressDialog();
  // Closing clears created but leaves mode and caption, so the test can still read what was shown
  // after the call has returned.
  EXPECT_FALSE(d.created);
  EXPECT_EQ(d.mode, 1);
  EXPECT_EQ(d.caption, "Convert to AVI Status");
}

}  // namespace
