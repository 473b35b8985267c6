/*
 * Checks the fragment files in which parts of a movie are kept until they are put together. A
 * fragment is a file of movie bytes in the work folder and can have a twin, named after it plus
 * .xml, that holds its display lines while DisplayListEnabled is on. The Create calls make a
 * fragment and record its path in the file list, the Open calls add at its end, and the Append
 * calls copy it into a movie or another fragment. The setting has to be chosen before a pair is
 * made, and a pair closed before its file is read.
 */
#include <gtest/gtest.h>

#include "asm1_util.h"
#include "engine/assembly/fragments.h"

namespace {

using asm1::Exists;
using asm1::ReadAll;
using asm1::WriteAll;

class Asm1Fragments : public asm1::WorkFolderTest {
 protected:
  // A pair on folder + name (a movie stand-in) that the appends write into.
  swf::MovieFilePair Target(const std::string& name) {
    return swf::CreateMovieFilePair(folder_ + name);
  }
  // Byte i is (i * 7 + 3) mod 256, so the run starts 3, 10, 17. As 7 is odd, 256 consecutive bytes
  // all differ, and a lost or doubled byte shows up in the comparison.
  static std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return s;
  }
};

// The name is AN, four digits for the animation and five for the frame, with a dot put in at index
// 8. Animation 12 and frame 345 give AN001200345 and so AN001200.345: the frame's first two digits
// stand before the dot and the last three after it.
TEST(Asm1FragmentNames, FollowTheEightThreeLayout) {
  struct Case {
    uint16_t animation, frame;
    const char* name;
  } cases[] = {{0, 0, "AN000000.000"},
               {12, 345, "AN001200.345"},
               {9999, 65535, "AN999965.535"},
               {1, 7, "AN000100.007"},
               // Wider numbers still get the dot at index 8.
               {65535, 65535, "AN655356.5535"}};
  for (const auto& c : cases)
    EXPECT_EQ(assembly::AnimFrameFragmentName(c.animation, c.frame), c.name) << c.animation;
  EXPECT_EQ(assembly::AnimEndFragmentName(12), "ANIM0012.END");
  EXPECT_EQ(assembly::AnimSp1FragmentName(12), "ANIM0012.SP1");
  EXPECT_EQ(assembly::SlideEndFragmentName(3), "0003.END");
  EXPECT_STREQ(assembly::kFrame1Stream, "FRAME1.DAT");
}

TEST_F(Asm1Fragments, CreatedWithTwinOnlyWhileTheDisplayListIsOn) {
  // The setting decides about the twin when the pair is created, so it is set ahead of the call
  // and changed again for the second half.
  driver::Settings().DisplayListEnabled = 1;
  {
    swf::MovieFilePair p = assembly::CreateAnimFrameFragment(folder_, 12, 345);
    ASSERT_TRUE(p.MovieOpen());
    swf::CloseMovieFilePair(p);
  }
  EXPECT_TRUE(Exists(folder_ + "AN001200.345"));
  EXPECT_TRUE(Exists(folder_ + "AN001200.345.xml"));
  EXPECT_TRUE(IsListed(folder_ + "AN001200.345"));
  EXPECT_TRUE(IsListed(folder_ + "AN001200.345.xml"));

  // The names below differ from the one above, so a twin left from the first half cannot be
  // mistaken for one made now.
  driver::Settings().DisplayListEnabled = 0;
  {
    swf::MovieFilePair p = assembly::CreateAnimFrameFragment(folder_, 9999, 65535);
    swf::CloseMovieFilePair(p);
    swf::MovieFilePair e = assembly::CreateAnimEndFragment(folder_, 4);
    swf::CloseMovieFilePair(e);
    swf::MovieFilePair s = assembly::CreateAnimSp1Fragment(folder_, 4);
    swf::CloseMovieFilePair(s);
  }
  for (const char* name : {"AN999965.535", "ANIM0004.END", "ANIM0004.SP1"}) {
    EXPECT_TRUE(Exists(folder_ + name)) << name;
    EXPECT_TRUE(IsListed(folder_ + name)) << name;
    EXPECT_FALSE(Exists(folder_ + name + ".xml")) << name;
  }
  // Each path is recorded once, however often it is created.
  swf::MovieFilePair again = assembly::CreateAnimFrameFragment(folder_, 12, 345);
  swf::CloseMovieFilePair(again);
  size_t n = 0;
  // The comparison adds 1 for an entry equal to the path. The path has been created twice by now,
  // and the sum must still be 1.
  for (const auto& p : Listed()) n += p == folder_ + "AN001200.345";
  EXPECT_EQ(n, 1u);
}

// The slide end has no twin even while the display list is on. Its create call returns a result
// code instead of a pair, so the caller has nothing to write into or to close. Appending the empty
// file is a success that leaves the movie empty.
TEST_F(Asm1Fragments, SlideEndFragmentHasNoTwinAndStaysEmpty) {
  driver::Settings().DisplayListEnabled = 1;
  EXPECT_EQ(assembly::CreateSlideEndFragment(folder_, 3), 0);
  EXPECT_TRUE(Exists(folder_ + "0003.END"));
  EXPECT_FALSE(Exists(folder_ + "0003.END.xml"));
  EXPECT_TRUE(IsListed(folder_ + "0003.END"));
  swf::MovieFilePair movie = Target("movie.bin");
  EXPECT_EQ(assembly::AppendSlideEndFragment(movie, folder_, 3), 0);
  swf::CloseMovieFilePair(movie);
  EXPECT_EQ(ReadAll(folder_ + "movie.bin"), "");
}

TEST_F(Asm1Fragments, AppendCopiesWholeFragmentsAndTwins) {
  driver::Settings().DisplayListEnabled = 1;
  // 2048 bytes: two full blocks, then a read of nothing ends the copy.
  for (size_t size : {size_t{2048}, size_t{1024}, size_t{1}, size_t{3000}}) {
    // 1024 fills one copy block exactly, 1 stays far below it, and 3000 is two blocks and a rest
    // of 952. The exact multiples matter because no short block marks the end of the file.
    SCOPED_TRACE(size);
    std::string body = Pattern(size);
    WriteAll(folder_ + "AN000700.002", body);
    WriteAll(folder_ + "AN000700.002.xml", "<po>1,2,3,4,,,0,255</po>\r\n");
    swf::MovieFilePair movie = Target("movie.bin");
    ASSERT_TRUE(movie.displayList.IsOpen());
    // Bytes written beforehand must stay in front of the copy, so HEAD shows that an append
    // neither truncates nor rewinds the movie.
    swf::WriteBytes(movie, "HEAD", 4);
    EXPECT_EQ(assembly::AppendAnimFrameFragment(movie, 7, 2, folder_), 0);
    swf::CloseMovieFilePair(movie);
    EXPECT_EQ(ReadAll(folder_ + "movie.bin"), "HEAD" + body);
    EXPECT_EQ(ReadAll(folder_ + "movie.bin.xml"), "<po>1,2,3,4,,,0,255</po>\r\n");
  }
}

TEST_F(Asm1Fragments, DefinitionsOnlyTakeTheDefiningTagsAndTheirLines) {
  driver::Settings().DisplayListEnabled = 1;
  // Tag headers: code << 6 | length, or the long form (length 63 and a u32).
  const auto shortTag = [](uint16_t code, const std::string& body) {
    // Tag 32 with 10 bytes gives 32 << 6 | 10 = 0x080A, stored as 0A 08. The six length bits hold
    // sizes up to 62, as 63 marks the long form, so a body passed here must stay below 63 bytes.
    const uint16_t head = static_cast<uint16_t>(code << 6 | body.size());
    return std::string{static_cast<char>(head & 0xFF), static_cast<char>(head >> 8)} + body;
  };
  const auto longTag = [](uint16_t code, const std::string& body) {
    // For font this is 48 << 6 | 63 = 0x0C3F, then the length 300 = 0x012C as 2C 01 00 00. The
    // copy has to read the long length correctly to find the next tag at its right place.
    const uint16_t head = static_cast<uint16_t>(code << 6 | 0x3F);
    std::string out{static_cast<char>(head & 0xFF), static_cast<char>(head >> 8)};
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(body.size() >> (8 * i) & 0xFF));
    return out + body;
  };
  const std::string shape = shortTag(32, Pattern(10));             // DefineShape3
  const std::string place = shortTag(26, Pattern(6));              // PlaceObject2
  const std::string remove = shortTag(28, Pattern(2));             // RemoveObject2
  const std::string font = longTag(48, Pattern(300));              // DefineFont2
  const std::string text = shortTag(33, Pattern(20));              // DefineText2
  // The head promises 40 bytes, but 30 bytes in all leave 24 after the 6-byte head. Its code is
  // one that is copied when whole, so the tag is dropped for being incomplete.
  const std::string cut = longTag(33, Pattern(40)).substr(0, 30);  // a truncated last tag
  WriteAll(folder_ + "AN000300.000", shape + place + font + remove + text + cut);
  // Of the display lines, clip and cha stay while po, poc and ro are left out. The cha entry spans
  // two lines, so the second one, which starts with gly, has to be kept as well.
  WriteAll(folder_ + "AN000300.000.xml",
           "<clip>5,1</clip>\r\n<po>2,5,0,0,,,0,255</po>\r\n<cha><val>65</val>\r\n"
           "<gly>g</gly></cha>\r\n<poc>2,5,0,0,3</poc>\r\n<ro>4</ro>\r\n");
  swf::MovieFilePair movie = Target("movie.bin");
  EXPECT_EQ(assembly::AppendAnimFrameDefinitions(movie, 3, 0, folder_), 0);
  EXPECT_EQ(assembly::AppendAnimFrameDefinitions(movie, 3, 1, folder_), 0);  // none: nothing
  swf::CloseMovieFilePair(movie);
  // The definitions keep their order and their bytes, the long header of font included, and close
  // up over the tags left out between them.
  EXPECT_EQ(ReadAll(folder_ + "movie.bin"), shape + font + text);
  EXPECT_EQ(ReadAll(folder_ + "movie.bin.xml"),
            "<clip>5,1</clip>\r\n<cha><val>65</val>\r\n<gly>g</gly></cha>\r\n");
}

TEST_F(Asm1Fragments, MissingOrEmptyFragmentsAppendNothing) {
  driver::Settings().DisplayListEnabled = 1;
  swf::MovieFilePair movie = Target("movie.bin");
  // A fragment that does not exist counts as an empty one and gives 0, so a caller need not know
  // which frames or animations left something behind.
  EXPECT_EQ(assembly::AppendAnimFrameFragment(movie, 1, 1, folder_), 0);
  EXPECT_EQ(assembly::AppendAnimEndFragment(movie, 1, folder_), 0);
  EXPECT_EQ(assembly::AppendAnimSp1Fragment(movie, 1, folder_), 0);
  EXPECT_EQ(assembly::AppendAnimAllEndFragment(movie, folder_), 0);
  WriteAll(folder_ + "ANIM0002.END", "");
  EXPECT_EQ(assembly::AppendAnimEndFragment(movie, 2, folder_), 0);
  // A fragment whose twin is missing still gives its bytes.
  WriteAll(folder_ + "ANIM0003.SP1", std::string("\x40\x00", 2));
  EXPECT_EQ(assembly::AppendAnimSp1Fragment(movie, 3, folder_), 0);
  swf::CloseMovieFilePair(movie);
  // Six appends went into this one movie, and the two bytes of ANIM0003.SP1, a ShowFrame tag, are
  // all that arrived.
  EXPECT_EQ(ReadAll(folder_ + "movie.bin"), std::string("\x40\x00", 2));
  EXPECT_EQ(ReadAll(folder_ + "movie.bin.xml"), "");
}

TEST_F(Asm1Fragments, DisplayListOffTouchesNoTwin) {
  driver::Settings().DisplayListEnabled = 0;
  WriteAll(folder_ + "AN000100.000", "abc");
  WriteAll(folder_ + "AN000100.000.xml", "<line/>\r\n");
  WriteAll(folder_ + "other.xml", "x");
  // The .xml files are on disk before the pair is made. With the setting off they must be neither
  // read nor extended, although they exist.
  swf::MovieFilePair movie = Target("movie.bin");
  EXPECT_FALSE(movie.displayList.IsOpen());
  EXPECT_EQ(assembly::AppendAnimFrameFragment(movie, 1, 0, folder_), 0);
  swf::CloseMovieFilePair(movie);
  EXPECT_EQ(ReadAll(folder_ + "movie.bin"), "abc");
  // A missing source is an error here, unlike a missing fragment appended to a movie, which gives
  // 0. The fragment keeps its bytes, and the next append finds abc still in place.
  EXPECT_EQ(assembly::AppendFileToAnimFrameFragment(folder_, 1, 0, "other"), 1);  // no "other"
  WriteAll(folder_ + "other", "def");
  EXPECT_EQ(assembly::AppendFileToAnimFrameFragment(folder_, 1, 0, "other"), 0);
  EXPECT_EQ(ReadAll(folder_ + "AN000100.000"), "abcdef");
  EXPECT_EQ(ReadAll(folder_ + "AN000100.000.xml"), "<line/>\r\n");
  // The copy goes to a named file in the same folder and takes the original bytes together with
  // the appended ones.
  EXPECT_EQ(assembly::CopyAnimFrameFragment(folder_, 1, 0, "animback.dat"), 0);
  EXPECT_EQ(ReadAll(folder_ + "animback.dat"), "abcdef");
  EXPECT_FALSE(Exists(folder_ + "animback.dat.xml"));
}

TEST_F(Asm1Fragments, OpenedFragmentsGrowAtTheirEnd) {
  driver::Settings().DisplayListEnabled = 1;
  {
    swf::MovieFilePair p = assembly::CreateAnimFrameFragment(folder_, 5, 1);
    swf::WriteBytes(p, "one", 3);
    swf::WriteDisplayLine(p, "<a/>");
    swf::CloseMovieFilePair(p);
  }
  {
    // Opening puts both files of the pair at their end, so a fragment can be filled in several
    // goes. If it started them anew, the first part would be lost.
    swf::MovieFilePair p = assembly::OpenAnimFrameFragment(folder_, 5, 1);
    swf::WriteBytes(p, "two", 3);
    swf::WriteDisplayLine(p, "<b/>");
    swf::CloseMovieFilePair(p);
  }
  EXPECT_EQ(ReadAll(folder_ + "AN000500.001"), "onetwo");
  EXPECT_EQ(ReadAll(folder_ + "AN000500.001.xml"), "<a/>\r\n<b/>\r\n");
  // Opening one that never existed creates it, unregistered.
  {
    swf::MovieFilePair p = assembly::OpenAnimEndFragment(folder_, 8);
    swf::WriteBytes(p, "x", 1);
    swf::CloseMovieFilePair(p);
  }
  EXPECT_EQ(ReadAll(folder_ + "ANIM0008.END"), "x");
  EXPECT_FALSE(IsListed(folder_ + "ANIM0008.END"));

  // The text background copy: saved from one frame, added to a later one, with twins.
  EXPECT_EQ(assembly::CopyAnimFrameFragment(folder_, 5, 1, "animback.dat"), 0);
  EXPECT_EQ(ReadAll(folder_ + "animback.dat.xml"), "<a/>\r\n<b/>\r\n");
  {
    // Frame 9 begins with Z and an empty twin. The result shows that the copy goes behind existing
    // bytes and that its display lines come along even when the target had none.
    swf::MovieFilePair p = assembly::CreateAnimFrameFragment(folder_, 5, 9);
    swf::WriteBytes(p, "Z", 1);
    swf::CloseMovieFilePair(p);
  }
  EXPECT_EQ(assembly::AppendFileToAnimFrameFragment(folder_, 5, 9, "animback.dat"), 0);
  EXPECT_EQ(ReadAll(folder_ + "AN000500.009"), "Zonetwo");
  EXPECT_EQ(ReadAll(folder_ + "AN000500.009.xml"), "<a/>\r\n<b/>\r\n");
}

TEST_F(Asm1Fragments, AnimAllEndIsEmptiedAtEverySlide) {
  driver::Settings().DisplayListEnabled = 1;
  EXPECT_EQ(assembly::CreateAnimAllEndFragment(folder_), 0);
  {
    swf::MovieFilePair p = assembly::OpenAnimAllEndFragment(folder_);
    swf::WriteBytes(p, "part", 4);
    swf::WriteDisplayLine(p, "<ro>3</ro>");
    swf::CloseMovieFilePair(p);
  }
  EXPECT_EQ(ReadAll(folder_ + "ANIMALL.END"), "part");
  swf::MovieFilePair movie = Target("movie.bin");
  EXPECT_EQ(assembly::AppendAnimAllEndFragment(movie, folder_), 0);
  swf::CloseMovieFilePair(movie);
  EXPECT_EQ(ReadAll(folder_ + "movie.bin"), "part");
  EXPECT_EQ(ReadAll(folder_ + "movie.bin.xml"), "<ro>3</ro>\r\n");
  // The second create call finds a filled pair and has to cut both files to nothing. If old bytes
  // stayed, the part of one slide would be appended again for the next.
  EXPECT_EQ(assembly::CreateAnimAllEndFragment(folder_), 0);
  EXPECT_EQ(ReadAll(folder_ + "ANIMALL.END"), "");
  EXPECT_EQ(ReadAll(folder_ + "ANIMALL.END.xml"), "");
}

}  // namespace
