// Movie contexts and the end of a frame.
#include <gtest/gtest.h>

#include <string>

#include "engine/driver/entry.h"
#include "engine/swf/output.h"
#include "tests/entry/entry_util.h"

namespace driver {
namespace {

using entry_test::Feed;
using entry_test::NewConversion;
using entry_test::ReadAll;
using entry_test::Root;

class MovieContextTest : public entry_test::SettingsGuard {
 protected:
  Root root;
};

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

TEST_F(MovieContextTest, SwitchingSetsTheSectionSuffix) {
  MovieContexts contexts;
  SwitchToSlideMovie(contexts);
  EXPECT_EQ(&contexts.Current(), &contexts.slide);
  EXPECT_EQ(Settings().SectionSuffix, ".ASSUB");
  SwitchToMainMovie(contexts);
  EXPECT_EQ(&contexts.Current(), &contexts.main);
  EXPECT_EQ(Settings().SectionSuffix, ".AS");
}

TEST_F(MovieContextTest, CloseFrameShowsTheFrameCountsAndListsIt) {
  auto c = NewConversion(root / "out.swf");
  Feed(*c, {"TEMPDIR:" + root.work(), "SIZEWIDTH:800", "SIZEHEIGHT:600", "SLIDECOUNT:0",
            "EXTRACONV:2", "DIVISION:1"});
  c->slideCounter = 3;

  EXPECT_EQ(CloseFrame(*c, 1), 0);
  EXPECT_EQ(c->movies.main.frameCounter, 1);

  c->movies.slide.path = root / "out0003.swf";
  c->movies.slide.pair = swf::CreateMovieFilePair(c->movies.slide.path);
  SwitchToSlideMovie(c->movies);
  EXPECT_EQ(CloseFrame(*c, 0), 0);
  EXPECT_EQ(CloseFrame(*c, 0), 0);
  EXPECT_EQ(c->movies.slide.frameCounter, 2);
  EXPECT_EQ(c->movies.main.frameCounter, 1);
  SwitchToMainMovie(c->movies);
  EXPECT_EQ(FinishConversion(*c), 0);

  const std::string movie = ReadAll(root / "out.swf");
  // The frame, then the two closing frames ("END" + ShowFrame, Stop + ShowFrame, End).
  ASSERT_EQ(movie.size(), 22u + 2 + 16);
  EXPECT_EQ(movie.substr(22, 2), Bytes({0x40, 0x00}));
  EXPECT_EQ(ReadAll(root / "out0003.swf"), Bytes({0x40, 0x00, 0x40, 0x00}));
  EXPECT_EQ(ReadAll(root / "out.lst"),
            "---------- slidemain  frame    1 END ----------\r\n"
            "---------- slide    3 frame    1 END ----------\r\n"
            "---------- slide    3 frame    2 END ----------\r\n"
            "---------- slidemain  frame    2 END ----------\r\n"
            "---------- slidemain  frame    3 END ----------\r\n");
}

TEST_F(MovieContextTest, CloseFrameInsertsTheActionsOfItsFrame) {
  // One action record for frame 0 of the main movie: a Stop.
  const std::string aso = std::string("ASO\x01", 4) +
                          Bytes({1, 0, 0, 0, 0xFE, 0xFF, 1, 0, 0, 0, 0, 0}) + Bytes({0x07}) +
                          std::string(12, '\0');
  entry_test::WriteAll(root / "user.aso", aso);
  auto c = NewConversion(root / "out.swf");
  Feed(*c, {"TEMPDIR:" + root.work(), "SIZEWIDTH:800", "SIZEHEIGHT:600", "SLIDECOUNT:3",
            "ASOFILENAME:" + (root / "user.aso"), "DIVISION:0"});
  ASSERT_EQ(c->header.asoCount, 1);
  EXPECT_EQ(CloseFrame(*c, 1), 0);
  EXPECT_EQ(FinishConversion(*c), 0);
  // DoAction (Stop, End), then ShowFrame.
  EXPECT_EQ(ReadAll(root / "out.swf").substr(22, 6), Bytes({0x02, 0x03, 0x07, 0x00, 0x40, 0x00}));
}

}  // namespace
}  // namespace driver
