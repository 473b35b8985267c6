// The definitions of a frame fragment taken alone: defining tags (short and long headers) and
// their display lines go to the movie, placements, removals and a cut tail stay behind.
#include <gtest/gtest.h>

#include <string>

#include "asm1_util.h"
#include "engine/assembly/fragments.h"
#include "engine/swf/displaylist.h"

namespace {

class FrameDefinitions : public asm1::WorkFolderTest {};

// A tag with a body of n bytes, its id first.
void Tag(swf::MovieFilePair& pair, uint16_t code, uint16_t id, size_t n) {
  std::string body(n, 'x');
  body[0] = static_cast<char>(id & 0xFF);
  body[1] = static_cast<char>(id >> 8);
  swf::WriteTagHeader(pair, code, static_cast<uint32_t>(n));
  swf::WriteRaw(pair.movie, body.data(), body.size());
}

TEST_F(FrameDefinitions, OnlyDefiningTagsAndLinesAreAppended) {
  driver::Settings().DisplayListEnabled = 1;
  {
    swf::MovieFilePair f = assembly::CreateAnimFrameFragment(folder_, 3, 0);
    Tag(f, 48, 500, 10);   // DefineFont2, short header
    Tag(f, 33, 501, 80);   // DefineText2, long header
    swf::WriteDisplayLine(f, "<cha><val>65,DejaVu Sans,20,0,16,0,0,0,bold ,0</val>");
    swf::WriteDisplayLine(f, "<gly>M 0 0 L 1 1</gly></cha>");
    swf::WriteRemoveObject2(f, 4);
    swf::WritePlaceObject2(f, 501, 4, 10, 20, 0, 255);
    Tag(f, 32, 502, 12);  // DefineShape3 (a mask)
    swf::WriteDisplayLine(f, "<clip id=\"502\">squ,0,0,10,10</clip>");
    swf::WriteRaw(f.movie, "\xff\x0b\x01", 3);  // a cut tail
    swf::CloseMovieFilePair(f);
  }
  swf::MovieFilePair movie = swf::CreateMovieFilePair(folder_ + "movie.dat");
  EXPECT_EQ(assembly::AppendAnimFrameDefinitions(movie, 3, 0, folder_), 0);
  EXPECT_EQ(assembly::AppendAnimFrameDefinitions(movie, 3, 1, folder_), 0);  // missing
  swf::CloseMovieFilePair(movie);

  const std::string out = asm1::ReadAll(folder_ + "movie.dat");
  ASSERT_EQ(out.size(), (2 + 10) + (6 + 80) + (2 + 12));
  EXPECT_EQ(out.substr(0, 4), std::string("\x0a\x0c\xf4\x01", 4));  // code 48, length 10, id 500
  EXPECT_EQ(out.substr(12, 8), std::string("\x7f\x08\x50\x00\x00\x00\xf5\x01", 8));
  EXPECT_EQ(out.substr(98, 4), std::string("\x0c\x08\xf6\x01", 4));
  EXPECT_EQ(asm1::ReadAll(folder_ + "movie.dat.xml"),
            "<cha><val>65,DejaVu Sans,20,0,16,0,0,0,bold ,0</val>\r\n"
            "<gly>M 0 0 L 1 1</gly></cha>\r\n"
            "<clip id=\"502\">squ,0,0,10,10</clip>\r\n");
  driver::Settings().DisplayListEnabled = 0;
}

}  // namespace
