// The engine's binding of its helper libraries (picconv's eleven entries, the optional libraries
// of PPTVERSION), the wrappers, the message pump and the clipboard store with clipboard2wmf.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/core/engine.h"
#include "helpers/picconv/picconv.h"
#include "platform/clipboard.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "tests/picconv/picconv_util.h"

namespace {

using namespace picconv_test;

TEST(PicconvBinding, BindsTheElevenEntriesOfOurPicconv) {
  driver::LoadPictureConverter();
  ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded()) << "libpicconv.so beside the engine";
  driver::HelperDllEntries& e = driver::PictureDlls().entries;
  e.png2png = +[](const char*, const char*) -> int32_t { return 0; };  // an earlier binding
  e.png2png3 = e.png2png;
  ASSERT_EQ(driver::BindPictureConverter(), 0);
  EXPECT_NE(e.wmf2jpg, nullptr);
  EXPECT_NE(e.emf2jpg, nullptr);
  EXPECT_NE(e.emf2jpg2, nullptr);
  EXPECT_NE(e.png2jpg, nullptr);
  EXPECT_NE(e.png2jpg2, nullptr);
  EXPECT_NE(e.png2jpg3, nullptr);
  EXPECT_NE(e.doevent, nullptr);
  EXPECT_NE(e.bmp2jpg, nullptr);
  EXPECT_EQ(e.picconvBmp2jpg, e.bmp2jpg);
  EXPECT_NE(e.jpegresize, nullptr);
  EXPECT_NE(e.bmpresize, nullptr);
  EXPECT_NE(e.bmp24bit, nullptr);
  EXPECT_EQ(e.png2png, nullptr);
  EXPECT_EQ(e.png2png3, nullptr);
  EXPECT_FALSE(driver::Png2PngBound());
}

TEST(PicconvBinding, MissingLibraryOrEntryGivesOne) {
  driver::HelperDllEntries entries;
  platform::dynlib::Library none;
  EXPECT_EQ(driver::BindPictureConverterEntries(none, entries), 1);

  // A library that loads but is no picture converter: nothing of it is bound.
  platform::dynlib::Library zlib;
  ASSERT_TRUE(zlib.Load("z"));
  EXPECT_EQ(driver::BindPictureConverterEntries(zlib, entries), 1);
  EXPECT_EQ(entries.wmf2jpg, nullptr);
  EXPECT_EQ(entries.bmp2jpg, nullptr);

  // Without picconv loaded, its entries answer 1; the next conversion start looks for the
  // library again and binds it.
  driver::FreeHelperDlls();
  int32_t w = 0, h = 0;
  EXPECT_EQ(driver::Wmf2Jpg(w, h, "a.wmf", "a.jpg", "a.bmp", 0, 80, "a.bms", 1), 1);
  EXPECT_EQ(driver::DoEvent(), 0);
  EXPECT_EQ(driver::ClipboardToWmf("x.wmf"), 1);
  EXPECT_EQ(driver::BindPictureConverter(), 0);
}

// The optional libraries, with the machine facts set for the test.
class OptionalDlls : public ::testing::Test {
 protected:
  void SetUp() override {
    driver::FreeHelperDlls();
    driver::LoadPictureConverter();
    ASSERT_EQ(driver::BindPictureConverter(), 0);
  }
  void TearDown() override {
    platform::system::SetWindowsVersionClass(-1);
    platform::system::SetDotNet2Installed(-1);
    driver::Settings().GdiPlusStartFailed = 0;
    driver::FreeHelperDlls();
    driver::LoadPictureConverter();
  }
  static driver::OptionalDllNames Absent() {
    return {"qov-none-glyphmap", "qov-none-picconv3", "qov-none-picconv2", "qov-none-clipdec"};
  }
};

TEST_F(OptionalDlls, LibrariesThatCannotBeLoadedAreSkipped) {
  platform::system::SetWindowsVersionClass(3);
  for (int dotNet : {0, 1}) {
    platform::system::SetDotNet2Installed(dotNet);
    EXPECT_EQ(driver::BindOptionalDlls("/opt/qov/", Absent()), 0);
    EXPECT_EQ(driver::Settings().DotNetMissing, dotNet ? 0 : 1);
    const driver::HelperDllEntries& e = driver::PictureDlls().entries;
    EXPECT_EQ(e.GetGlyphIndicesX, nullptr);
    EXPECT_EQ(e.pngresize, nullptr);
    EXPECT_EQ(e.GDIPLUSEnd, nullptr);
    EXPECT_EQ(e.Video2BmpMF, nullptr);
    EXPECT_NE(e.png2jpg, nullptr);  // picconv's stays
  }
}

TEST_F(OptionalDlls, LoadedLibraryLackingAnEntryGivesOne) {
  // Each role in turn is played by a library that loads but has none of the entries.
  const struct {
    const char* role;
    int32_t windowsClass;
    int dotNet;
  } cases[] = {{"glyphmap", 1, 0}, {"picconv3", 0, 1}, {"picconv2", 2, 0}, {"clipdecoder", 3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.role);
    driver::FreeHelperDlls();
    driver::LoadPictureConverter();
    ASSERT_EQ(driver::BindPictureConverter(), 0);
    const auto picconvPng = driver::PictureDlls().entries.png2jpg;
    platform::system::SetWindowsVersionClass(c.windowsClass);
    platform::system::SetDotNet2Installed(c.dotNet);
    driver::OptionalDllNames names = Absent();
    std::string& slot = std::string(c.role) == "glyphmap"   ? names.glyphmap
                        : std::string(c.role) == "picconv3" ? names.picconv3
                        : std::string(c.role) == "picconv2" ? names.picconv2
                                                            : names.clipdecoder;
    slot = "z";
    EXPECT_EQ(driver::BindOptionalDlls("/opt/qov/", names), 1);
    EXPECT_EQ(driver::PictureDlls().entries.png2jpg, picconvPng);
    EXPECT_EQ(driver::PictureDlls().entries.GDIPLUSEnd, nullptr);
    // Below the class that asks for it, the same library is not even loaded.
    if (c.windowsClass > 0) {
      platform::system::SetWindowsVersionClass(c.windowsClass - 1);
      driver::FreeHelperDlls();
      driver::LoadPictureConverter();
      EXPECT_EQ(driver::BindOptionalDlls("/opt/qov/", names), 0);
    }
  }
}

TEST_F(OptionalDlls, Picconv2IsNotStartedAgainAfterAFailedStart) {
  platform::system::SetWindowsVersionClass(2);
  platform::system::SetDotNet2Installed(0);
  driver::Settings().GdiPlusStartFailed = 1;
  driver::OptionalDllNames names = Absent();
  names.picconv2 = "z";  // would lack GDIPLUSStart, but is never asked
  EXPECT_EQ(driver::BindOptionalDlls("", names), 0);
}

TEST(PicconvWrappers, GoThroughTheBoundEntries) {
  BoundPicconv();
  TestDir dir;
  WritePng(dir / "in.png", Solid(6, 4, 0, 128, 255, 255));
  int32_t w = 0, h = 0;
  int16_t flag = 0;
  ASSERT_EQ(driver::Png2Jpg2(w, h, dir / "in.png", dir / "in.jpg", dir / "in.bmp", 75, flag,
                             dir / "in.bms"),
            0);
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(driver::Bmp24Bit(dir / "in.bms", dir / "in.b24", 12, 8, 1), 0);
  EXPECT_EQ(Read24BitBmp(ReadAll(dir / "in.b24")).width, 12);
  ASSERT_EQ(driver::JpegResize(dir / "in.jpg", dir / "in.jpe", 3, 2, 75, 1), 0);
  EXPECT_EQ(DecodeJpeg(ReadAll(dir / "in.jpe")).height, 2);
  // Entries no library supplied fail without calling anything.
  EXPECT_EQ(driver::Png2Png(dir / "in.png", dir / "x.png"), 1);
  EXPECT_EQ(driver::PngResize(dir / "in.png", dir / "x.png", 10), 1);
}

TEST(PicconvPump, DoeventRunsTheMessagePump) {
  BoundPicconv();
  int pumped = 0;
  platform::ui::SetPumpHook([&pumped] { ++pumped; });
  EXPECT_EQ(driver::DoEvent(), 0);
  EXPECT_EQ(driver::DoEvent(), 0);
  platform::ui::SetPumpHook(nullptr);
  EXPECT_EQ(pumped, 2);
}

// ---- Clipboard ----

class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = getenv("QOV_CLIPBOARD_DIR")) saved_ = old, hadOld_ = true;
    setenv("QOV_CLIPBOARD_DIR", (dir_ / "clip").c_str(), 1);
  }
  void TearDown() override {
    if (hadOld_) {
      setenv("QOV_CLIPBOARD_DIR", saved_.c_str(), 1);
    } else {
      unsetenv("QOV_CLIPBOARD_DIR");
    }
  }
  TestDir dir_;
  std::string saved_;
  bool hadOld_ = false;
};

TEST_F(Clipboard, FormatsByNameKeptInTheUsersFolder) {
  namespace cb = platform::clipboard;
  EXPECT_EQ(cb::StoreFolder(), dir_ / "clip");
  std::string out;
  EXPECT_FALSE(cb::GetData("PNG", out));
  EXPECT_TRUE(cb::Formats().empty());
  const std::string binary("\x89PNG\r\n\x1A\n\0\xFF", 10);
  ASSERT_TRUE(cb::SetData("PNG", binary));
  ASSERT_TRUE(cb::SetData("HTML Format", "<b>x</b>"));
  ASSERT_TRUE(cb::SetData("../../escape", "z"));
  ASSERT_TRUE(cb::SetData("PNG", binary + "2"));  // replaced
  EXPECT_FALSE(cb::SetData("", "x"));
  ASSERT_TRUE(cb::GetData("PNG", out));
  EXPECT_EQ(out, binary + "2");
  EXPECT_FALSE(cb::HasData("png"));  // names are exact
  EXPECT_EQ(cb::Formats(), (std::vector<std::string>{"../../escape", "HTML Format", "PNG"}));
  // Every format stays inside the store; nothing else is left in it.
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"clip"});
  EXPECT_EQ(std::filesystem::status(dir_ / "clip").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  ASSERT_TRUE(cb::Empty());
  EXPECT_TRUE(cb::Formats().empty());
}

TEST_F(Clipboard, Clipboard2WmfSavesTheMetafileOrFails) {
  namespace cb = platform::clipboard;
  BoundPicconv();
  const std::string target = dir_ / "clip.wmf";
  // No metafile on the clipboard.
  ASSERT_TRUE(cb::SetData(cb::kPngFormat, "png bytes"));
  EXPECT_EQ(driver::ClipboardToWmf(target.c_str()), picconv::kBadInput);
  EXPECT_FALSE(std::filesystem::exists(target));
  // Bytes that are no metafile.
  ASSERT_TRUE(cb::SetData(cb::kMetafileFormat, "hello"));
  EXPECT_EQ(driver::ClipboardToWmf(target.c_str()), picconv::kBadInput);
  EXPECT_FALSE(std::filesystem::exists(target));
  // A metafile: saved byte for byte.
  std::string wmf;
  Put(wmf, 1, 2), Put(wmf, 9, 2), Put(wmf, 0x300, 2), Put(wmf, 12, 4), Put(wmf, 0, 2),
      Put(wmf, 3, 4), Put(wmf, 0, 2);
  Put(wmf, 3, 4), Put(wmf, 0, 2);  // end-of-file record
  ASSERT_TRUE(cb::SetData(cb::kMetafileFormat, wmf));
  EXPECT_EQ(driver::ClipboardToWmf(target.c_str()), 0);
  EXPECT_EQ(ReadAll(target), wmf);
  EXPECT_EQ(driver::ClipboardToWmf((dir_ / "no/such/folder.wmf").c_str()), picconv::kWriteFailed);
}

}  // namespace
