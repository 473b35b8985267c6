// libpicconv3 and its converter program: the operations as argument vectors, the reply of the
// PNG operations, the results when the program is missing or fails, and the program's own work
// (the same JPEG bytes as picconv's bmp2jpg, the RGBA copy, the resize).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers/picconv/picconv.h"
#include "helpers/picconv3/picconv3.h"  // the entry types
#include "platform/dynlib.h"
#include "tests/support/files.h"
#include "tests/support/pictures.h"

namespace {

using testsupport::ReadAll;
using testsupport::WriteAll;

struct Library {
  platform::dynlib::Library lib;
  decltype(&::SetInstallDir) setInstallDir = nullptr;
  decltype(&::png2jpg) toJpeg = nullptr;
  decltype(&::png2png) copy = nullptr;
  decltype(&::pngresize) resize = nullptr;
  decltype(&::bmp2jpg) bmpToJpeg = nullptr;
  Library() {
    EXPECT_TRUE(lib.Load("picconv3")) << "libpicconv3.so beside the engine";
    setInstallDir = lib.Function<decltype(setInstallDir)>("SetInstallDir");
    toJpeg = lib.Function<decltype(toJpeg)>("png2jpg3");
    copy = lib.Function<decltype(copy)>("png2png");
    resize = lib.Function<decltype(resize)>("pngresize");
    bmpToJpeg = lib.Function<decltype(bmpToJpeg)>("bmp2jpg");
  }
};

// A stand-in program that records its arguments and answers with a fixed reply.
void WriteFakeProgram(const std::string& folder, const std::string& reply, int exitCode) {
  const std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                             folder + "args.txt\"\n" +
                             (reply.empty() ? std::string()
                                            : "eval last=\\${$#}\nprintf '" + reply +
                                                  "' > \"$last\"\n") +
                             "exit " + std::to_string(exitCode) + "\n";
  WriteAll(folder + "picconv3", script);
  std::filesystem::permissions(folder + "picconv3", std::filesystem::perms::owner_all);
}

TEST(Picconv3, ReplyGivesTheSizeAndIsDeleted) {
  Library l;
  ASSERT_NE(l.toJpeg, nullptr);
  testsupport::TempFolder dir{"pc3"};
  const std::string d = dir.path() + "/";
  WriteFakeProgram(d, "640\\n480\\n", 0);
  l.setInstallDir(dir.path().c_str());
  WriteAll(d + "p.png.txt", "1\n1\n");  // stale: never taken for this run's reply
  int32_t w = -1, h = -1;
  int16_t done = -1;
  EXPECT_EQ(l.toJpeg(&w, &h, (d + "p.png").c_str(), (d + "p.jpg").c_str(), "x", 65536 + 50,
                      &done, "y"),
            0);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(testsupport::Exists(d + "p.png.txt"));
  EXPECT_EQ(ReadAll(d + "args.txt"),
            "3\n" + d + "p.png\n" + d + "p.jpg\nx\n50\ny\n" + d + "p.png.txt\n");

  // A reply line that is no number counts as missing; a failing program gives 1.
  WriteFakeProgram(d, "640\\nabc\\n", 0);
  EXPECT_EQ(l.toJpeg(&w, &h, (d + "p.png").c_str(), (d + "p.jpg").c_str(), "x", 80, &done, "y"),
            1);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(done, 0);
  WriteFakeProgram(d, "", 3);
  // Each field is one argument, whatever it holds.
  EXPECT_EQ(l.copy((d + "a \"q\".png").c_str(), (d + "b.png").c_str()), 1);
  EXPECT_EQ(ReadAll(d + "args.txt"), "1\n" + d + "a \"q\".png\n" + d + "b.png\n");

  // No program: the PNG entries 1 and zeros, the others 2.
  l.setInstallDir((d + "none").c_str());
  EXPECT_EQ(l.toJpeg(&w, &h, (d + "p.png").c_str(), (d + "p.jpg").c_str(), "x", 80, &done, "y"),
            1);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(l.copy((d + "a.png").c_str(), (d + "b.png").c_str()), 2);
  EXPECT_EQ(l.resize((d + "a.png").c_str(), (d + "b.png").c_str(), 7500), 2);
  EXPECT_EQ(l.bmpToJpeg((d + "a.bmp").c_str(), (d + "b.jpg").c_str(), 8, 8, 80, 0), 2);
}

// A file the program cannot write (here: a target in a missing folder) is told apart from a source
// it cannot read: every entry gives kNotWritten for the one, 1 for the other.
TEST(Picconv3, FilesNotWrittenAreToldFromSourcesNotRead) {
  Library l;
  testsupport::TempFolder dir{"pc3"};
  const std::string d = dir.path() + "/";
  l.setInstallDir(QOV_BINARY_DIR);
  WriteAll(d + "p.png", testsupport::EncodeTestPng(
                            8, 8, [](int x, int) { return testsupport::Rgb{uint8_t(x), 9, 9}; },
                            [](int, int) { return uint8_t{255}; }));
  const std::string nowhere = d + "missing/";
  int32_t w = 0, h = 0;
  int16_t done = 0;
  EXPECT_EQ(l.toJpeg(&w, &h, (d + "p.png").c_str(), (nowhere + "p.jpg").c_str(),
                     (d + "p.alpha").c_str(), 80, &done, (d + "p.bms").c_str()),
            picconv3::kNotWritten);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(l.copy((d + "p.png").c_str(), (nowhere + "x.png").c_str()), picconv3::kNotWritten);
  EXPECT_EQ(l.resize((d + "p.png").c_str(), (nowhere + "r.png").c_str(), 5000),
            picconv3::kNotWritten);
  // A source that is not there.
  EXPECT_EQ(l.toJpeg(&w, &h, (d + "none.png").c_str(), (d + "n.jpg").c_str(),
                     (d + "n.alpha").c_str(), 80, &done, (d + "n.bms").c_str()),
            1);
  EXPECT_EQ(l.copy((d + "none.png").c_str(), (d + "x.png").c_str()), 1);
}

// The real program: a BMP background's JPEG is byte for byte picconv's; the HTML5 copy is an RGBA
// PNG; the resize scales by value / 10000.
TEST(Picconv3, ProgramConvertsAsPicconv) {
  Library l;
  testsupport::TempFolder dir{"pc3"};
  const std::string d = dir.path() + "/";
  l.setInstallDir(QOV_BINARY_DIR);
  std::string bmp = "BM";
  testsupport::PutLe(bmp, 54 + 16 * 8 * 3, 4);
  testsupport::PutLe(bmp, 0, 4);
  testsupport::PutLe(bmp, 54, 4);
  for (uint32_t v : {40u, 16u, 8u}) testsupport::PutLe(bmp, v, 4);
  testsupport::PutLe(bmp, 1, 2);
  testsupport::PutLe(bmp, 24, 2);
  for (int i = 0; i < 6; ++i) testsupport::PutLe(bmp, 0, 4);
  for (int i = 0; i < 16 * 8; ++i) bmp += std::string{char(i), char(i * 2), char(255 - i)};
  WriteAll(d + "s.bmp", bmp);
  ASSERT_EQ(l.bmpToJpeg((d + "s.bmp").c_str(), (d + "a.jpg").c_str(), 32, 16, 80, 1), 0);
  ASSERT_EQ(::bmp2jpg((d + "s.bmp").c_str(), (d + "b.jpg").c_str(), 32, 16, 80, 1), 0);
  EXPECT_EQ(ReadAll(d + "a.jpg"), ReadAll(d + "b.jpg"));

  WriteAll(d + "p.png", testsupport::EncodeTestPng(
                            40, 20, [](int x, int) { return testsupport::Rgb{uint8_t(x), 9, 9}; },
                            [](int, int y) { return uint8_t(y * 10); }));
  ASSERT_EQ(l.copy((d + "p.png").c_str(), (d + "x.png").c_str()), 0);
  ASSERT_EQ(l.resize((d + "p.png").c_str(), (d + "r.png").c_str(), 7500), 0);
  int32_t w = 0, h = 0;
  int16_t done = 0;
  ASSERT_EQ(l.toJpeg(&w, &h, (d + "r.png").c_str(), (d + "r.jpg").c_str(),
                      (d + "r.alpha").c_str(), 80, &done, (d + "r.bms").c_str()),
            0);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 15);
  EXPECT_EQ(ReadAll(d + "r.alpha").size(), 30u * 15u);
  const std::string copy = ReadAll(d + "x.png");
  ASSERT_GT(copy.size(), 26u);
  EXPECT_EQ(copy.substr(1, 3), "PNG");
  EXPECT_EQ(copy[24], 8);  // bit depth
  EXPECT_EQ(copy[25], 6);  // colour type RGBA
}

}  // namespace
