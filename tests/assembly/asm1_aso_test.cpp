/*
 * Checks how an ASO action file is indexed and how its action bytes become DoAction tags, one per
 * movie frame. ReadAsoIndex turns the file into parallel arrays (body offset, length, movie,
 * frame, slide and flag of a record) and returns the record count; InsertAsoActions takes that
 * count and those arrays to pick and copy the bodies that fit a frame. The index therefore has to
 * be read before an insert, and the tests share it through index_. Corrupt input, failed reads,
 * header forms and the text lines of the listing are covered too.
 */
#include <gtest/gtest.h>

#include <memory>

#include "asm1_util.h"
#include "engine/assembly/aso.h"
#include "tests/support/swfdecode.h"

namespace {

using asm1::ReadAll;
using asm1::WriteAll;

class Asm1Aso : public asm1::WorkFolderTest {
 protected:
  // The base set-up comes first because it prepares the folder and the settings; ScriptMode is set
  // after it so that a settings reset cannot take the 1 back. The inserts write tags in this mode,
  // while in mode 3 they return 0 and write nothing.
  void SetUp() override {
    WorkFolderTest::SetUp();
    driver::Settings().ScriptMode = 1;
    index_ = std::make_unique<assembly::AsoIndexArrays>();
  }

  // Writes the frames of one movie (DoAction + ShowFrame each) and returns the action lists,
  // decoded independently, one per frame.
  std::vector<std::vector<swftest::Action>> Frames(const std::string& aso, int32_t count,
                                                   uint16_t slide, uint8_t main, uint16_t frames,
                                                   uint16_t first, uint16_t end) {
    platform::fs::File actions;
    EXPECT_TRUE(actions.Open(aso, platform::fs::File::Mode::Read));
    std::string out = folder_ + "frames.bin";
    swf::MovieFilePair pair = swf::CreateMovieFilePair(out);
    for (uint16_t f = 0; f < frames; ++f) {
      // index_ must already describe this same file, since its offsets and lengths say where the
      // bodies lie. f counts the movie's frames from 0, while first and end stay the same for the
      // whole movie.
      EXPECT_EQ(assembly::InsertAsoActions(aso, static_cast<uint32_t>(count), pair, actions, slide,
                                           main, f, first, end, *index_),
                0);
      // ShowFrame has tag code 1 and no body, so its header word is 1 << 6 = 0x0040, stored low
      // byte first. The two zero bytes after the loop are the End tag.
      swf::WriteBytes(pair, "\x40\x00", 2);
    }
    swf::WriteBytes(pair, "\x00\x00", 2);
    swf::CloseMovieFilePair(pair);
    std::string bytes = ReadAll(out);
    auto tags = swftest::ParseTags(
        swftest::ByteView(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_TRUE(tags.ok()) << tags.error;
    std::vector<std::vector<swftest::Action>> result;
    for (const auto& t : tags.value) {
      // ShowFrame and End are skipped, so a position in the result equals the frame number only as
      // long as each frame got its DoAction. That is why the tests check the size before they
      // index into it.
      if (t.code != swftest::kTagDoAction) continue;
      auto acts = swftest::DecodeDoAction(t);
      EXPECT_TRUE(acts.ok()) << acts.error;
      result.push_back(acts.value);
    }
    return result;
  }

  static std::vector<uint8_t> Codes(const std::vector<swftest::Action>& actions) {
    std::vector<uint8_t> codes;
    for (const auto& a : actions) codes.push_back(a.code);
    return codes;
  }

  // Shared by the read and insert calls of a test. Some tests change entries in place to make a
  // record that the file does not contain.
  std::unique_ptr<assembly::AsoIndexArrays> index_;
};

TEST_F(Asm1Aso, IndexOfTheFixture) {
  int32_t n = assembly::ReadAsoIndex(asm1::Fixture("actions.aso"), *index_);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(index_->length[0], 5u);
  EXPECT_EQ(index_->offset[0], 16u);  // 4 signature bytes + 12 header bytes
  EXPECT_EQ(index_->movie[1], 0xFFFD);
  EXPECT_EQ(index_->frame[1], 2);
  EXPECT_EQ(index_->slide[1], 3);
  EXPECT_EQ(index_->flag[1], 1);
  // Body 0 is 5 bytes long, so record 0 takes 12 + 5 = 17 bytes, and the next three take 12 + 1 =
  // 13 each. Record 4 thus starts at 4 + 17 + 39 = 60, and its body, which is what an offset
  // points at, at 72.
  EXPECT_EQ(index_->offset[4], 4u + 17 + 13 + 13 + 13 + 12);
  // Push of the string ab has a 3-byte action header, a type byte and 3 bytes of text with the
  // terminator, and Pop adds one: 3 + 1 + 3 + 1 = 8.
  EXPECT_EQ(index_->length[4], 8u);
}

// The arguments of Frames after the count are slide, main flag, number of frames, first frame and
// end frame. Records that match the same frame are joined in a single DoAction, with the
// every-frame action in front.
TEST_F(Asm1Aso, OneDoActionPerFrameBySelectors) {
  const std::string aso = asm1::Fixture("actions.aso");
  int32_t n = assembly::ReadAsoIndex(aso, *index_);
  ASSERT_EQ(n, 5);
  using V = std::vector<uint8_t>;
  using namespace swftest;
  // Main movie: the every-frame GotoFrame, plus Play in its first frame.
  auto main = Frames(aso, n, 1, 1, 4, 0, 0);
  ASSERT_EQ(main.size(), 4u);
  EXPECT_EQ(Codes(main[0]), (V{kActionGotoFrame, kActionPlay}));
  ASSERT_EQ(main[0][0].ints.size(), 1u);
  EXPECT_EQ(main[0][0].ints[0], 3);
  for (int f = 1; f < 4; ++f) EXPECT_EQ(Codes(main[f]), (V{kActionGotoFrame})) << f;

  // Slide movie of slide 3 (its frames start at 0, its end frame is 3): Stop in the third frame
  // of the slide, Push/Pop one frame after the end frame.
  auto s3 = Frames(aso, n, 3, 0, 6, 0, 3);
  ASSERT_EQ(s3.size(), 6u);
  EXPECT_EQ(Codes(s3[0]), (V{kActionGotoFrame}));
  EXPECT_EQ(Codes(s3[1]), (V{kActionGotoFrame}));
  EXPECT_EQ(Codes(s3[2]), (V{kActionGotoFrame, kActionStop}));
  EXPECT_EQ(Codes(s3[3]), (V{kActionGotoFrame}));
  // End frame 3 plus one gives frame 4. Frames 3 and 5 get the every-frame action alone, so the
  // record matches a single frame and not the rest of the movie.
  EXPECT_EQ(Codes(s3[4]), (V{kActionGotoFrame, kActionPush, kActionPop}));
  ASSERT_EQ(s3[4][1].values.size(), 1u);
  EXPECT_EQ(s3[4][1].values[0].text, "ab");
  EXPECT_EQ(Codes(s3[5]), (V{kActionGotoFrame}));

  // Counting from the end frame needs an end frame after the first: none here, no Push/Pop.
  auto noEnd = Frames(aso, n, 3, 0, 3, 0, 0);
  ASSERT_EQ(noEnd.size(), 3u);
  // With first and end both 0, frame 1 would be one after the end frame, yet it gets GotoFrame
  // alone. Stop in frame 2 does not depend on the end frame and stays.
  EXPECT_EQ(Codes(noEnd[1]), (V{kActionGotoFrame}));
  EXPECT_EQ(Codes(noEnd[2]), (V{kActionGotoFrame, kActionStop}));

  // Slide movie of slide 2: only the every-frame record.
  for (const auto& f : Frames(aso, n, 2, 0, 5, 0, 3)) EXPECT_EQ(Codes(f), (V{kActionGotoFrame}));
}

TEST_F(Asm1Aso, DoActionLengthsAndNoMatch) {
  // One record for every frame of every movie, 5 action bytes: length 6, short header.
  std::string aso = std::string("ASO\x01", 4) +
                    std::string("\x05\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 12) +
                    std::string("\x81\x02\x00\x01\x00", 5) + std::string(12, '\0');
  WriteAll(folder_ + "one.aso", aso);
  ASSERT_EQ(assembly::ReadAsoIndex(folder_ + "one.aso", *index_), 1);
  platform::fs::File actions;
  ASSERT_TRUE(actions.Open(folder_ + "one.aso", platform::fs::File::Mode::Read));
  swf::MovieFilePair pair = swf::CreateMovieFilePair(folder_ + "out.bin");
  // Frame 40 lies past the end frame 35, yet the record for all frames still applies. The tag
  // header is 12 << 6 | 6 = 0x0306, written as 06 03; the sixth byte is the End action that closes
  // the list.
  EXPECT_EQ(
      assembly::InsertAsoActions(folder_ + "one.aso", 1, pair, actions, 9, 0, 40, 30, 35, *index_),
      0);
  // A record that names no movie never matches: the frame still gets an End-only DoAction.
  index_->movie[0] = 0;
  EXPECT_EQ(
      assembly::InsertAsoActions(folder_ + "one.aso", 1, pair, actions, 9, 1, 0, 0, 0, *index_), 0);
  swf::CloseMovieFilePair(pair);
  // The second tag has length 1 for the End action alone: 12 << 6 | 1 = 0x0301, written as 01 03.
  // A frame without a match still takes three bytes, unlike a count of 0, which writes nothing.
  EXPECT_EQ(ReadAll(folder_ + "out.bin"),
            std::string("\x06\x03\x81\x02\x00\x01\x00\x00", 8) + std::string("\x01\x03\x00", 3));
}

TEST_F(Asm1Aso, LongBodiesTakeTheLongHeader) {
  // 70 one-byte actions and End make 71, too much for the short header, which holds lengths below
  // 63. The header becomes 12 << 6 | 63 = 0x033F, followed by the length in four bytes, 0x47 = 71.
  std::string actions(70, '\x07');  // 70 Stop actions
  std::string aso = std::string("ASO\x01", 4) +
                    std::string("\x46\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 12) + actions +
                    std::string(12, '\0');
  WriteAll(folder_ + "long.aso", aso);
  ASSERT_EQ(assembly::ReadAsoIndex(folder_ + "long.aso", *index_), 1);
  platform::fs::File f;
  ASSERT_TRUE(f.Open(folder_ + "long.aso", platform::fs::File::Mode::Read));
  swf::MovieFilePair pair = swf::CreateMovieFilePair(folder_ + "out.bin");
  EXPECT_EQ(assembly::InsertAsoActions(folder_ + "long.aso", 1, pair, f, 1, 1, 0, 0, 0, *index_),
            0);
  swf::CloseMovieFilePair(pair);
  EXPECT_EQ(ReadAll(folder_ + "out.bin"),
            std::string("\x3F\x03\x47\x00\x00\x00", 6) + actions + std::string(1, '\0'));
}

TEST_F(Asm1Aso, CorruptFilesInsertNothingAndAreLogged) {
  // result tells two kinds of failure apart: -1 where the signature does not hold, 0 where it
  // holds but the records behind it are bad. In the second case the whole index is given up, even
  // when the first record is complete, as rec5 is.
  struct Case {
    const char* what;
    std::string bytes;
    int32_t result;
  };
  std::string rec5 = std::string("\x05\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 12) +
                     std::string("\x81\x02\x00\x01\x00", 5);
  std::string many = "ASO\x01";
  many.resize(4);
  many[3] = 1;
  // 1001 records of 13 bytes, one Stop action each, are closed by a proper end marker, so their
  // number is the one reason for the result 0.
  for (int i = 0; i < 1001; ++i)
    many += std::string("\x01\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 12) + "\x07";
  many += std::string(12, '\0');
  std::vector<Case> cases = {
      {"other version", std::string("ASO\x02", 4) + rec5 + std::string(12, '\0'), -1},
      {"wrong signature", std::string("ASX\x01", 4) + rec5 + std::string(12, '\0'), -1},
      {"empty", "", -1},
      {"no end marker", std::string("ASO\x01", 4) + rec5, 0},
      // A cut head with a nonzero length is truncated (a zero length would end the file).
      {"header cut short", std::string("ASO\x01", 4) + rec5 + std::string("\x03\x00\x00\x00\x00", 5), 0},
      {"length past the end", ReadAll(asm1::Fixture("corrupt_length.aso")), 0},
      {"more than 1000 records", many, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteAll(folder_ + "bad.aso", c.bytes);
    // The log is removed before each case, so an ERRORINFO found below was written for this case
    // and not left by an earlier one.
    std::remove((folder_ + "logfile.txt").c_str());
    int32_t n = assembly::ReadAsoIndex(folder_ + "bad.aso", *index_);
    EXPECT_EQ(n, c.result);
    EXPECT_NE(LogText().find("ERRORINFO:"), std::string::npos);
    // The driver inserts with the count it got: nothing at all for 0 (or -1, refused before).
    if (n >= 0) {
      platform::fs::File f;
      ASSERT_TRUE(f.Open(folder_ + "bad.aso", platform::fs::File::Mode::Read));
      swf::MovieFilePair pair = swf::CreateMovieFilePair(folder_ + "out.bin");
      EXPECT_EQ(assembly::InsertAsoActions(folder_ + "bad.aso", static_cast<uint32_t>(n), pair, f,
                                           1, 1, 0, 0, 0, *index_),
                0);
      swf::CloseMovieFilePair(pair);
      EXPECT_EQ(ReadAll(folder_ + "out.bin"), "");
    }
  }
  EXPECT_EQ(assembly::ReadAsoIndex(folder_ + "missing.aso", *index_), -1);
}

// The compiler ends its files with two zero words: a zero length ends the index even when fewer
// than 12 bytes follow it.
TEST_F(Asm1Aso, ZeroLengthEndsTheFileBeforeAWholeHead) {
  const std::string rec5 = std::string("\x05\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 12) +
                           std::string("\x81\x02\x00\x01\x00", 5);
  // The length word is the first four bytes of a head, so 4, 8 or 11 zero bytes are enough to end
  // the index and keep the record before them. 12 is a whole head.
  for (size_t zeros : {4u, 8u, 11u, 12u}) {
    SCOPED_TRACE(zeros);
    WriteAll(folder_ + "end.aso", std::string("ASO\x01", 4) + rec5 + std::string(zeros, '\0'));
    EXPECT_EQ(assembly::ReadAsoIndex(folder_ + "end.aso", *index_), 1);
    EXPECT_EQ(index_->length[0], 5u);
  }
  // Three bytes are too few even for the length word. The result is 0 records and not -1, because
  // the signature is right.
  WriteAll(folder_ + "end.aso", std::string("ASO\x01", 4) + std::string(3, '\0'));
  EXPECT_EQ(assembly::ReadAsoIndex(folder_ + "end.aso", *index_), 0);
}

TEST_F(Asm1Aso, ReadFailuresAndBadCountsWriteNoTag) {
  const std::string aso = asm1::Fixture("actions.aso");
  ASSERT_EQ(assembly::ReadAsoIndex(aso, *index_), 5);
  platform::fs::File f;
  ASSERT_TRUE(f.Open(aso, platform::fs::File::Mode::Read));
  swf::MovieFilePair pair = swf::CreateMovieFilePair(folder_ + "out.bin");
  // An index that promises bytes the file does not hold.
  index_->length[0] = 500;
  // 500 bytes from offset 16 run past the end of the file. The call returns 1, and the empty
  // out.bin checked below shows that no tag header is written ahead of the failed read.
  EXPECT_EQ(assembly::InsertAsoActions(aso, 5, pair, f, 1, 1, 0, 0, 0, *index_), 1);
  index_->length[0] = 5;
  // length[0] is back at 5, so the count is the one thing wrong here: 1001 is one above the 1000
  // records an index may have.
  EXPECT_EQ(assembly::InsertAsoActions(aso, 1001, pair, f, 1, 1, 0, 0, 0, *index_), 1);
  // Not in ScriptMode 1, without a path or without records: nothing.
  EXPECT_EQ(assembly::InsertAsoActions("", 5, pair, f, 1, 1, 0, 0, 0, *index_), 0);
  EXPECT_EQ(assembly::InsertAsoActions(aso, 0, pair, f, 1, 1, 0, 0, 0, *index_), 0);
  driver::Settings().ScriptMode = 3;
  EXPECT_EQ(assembly::InsertAsoActions(aso, 5, pair, f, 1, 1, 0, 0, 0, *index_), 0);
  swf::CloseMovieFilePair(pair);
  EXPECT_EQ(ReadAll(folder_ + "out.bin"), "");
  EXPECT_NE(LogText().find("ERRORINFO:"), std::string::npos);
}

TEST_F(Asm1Aso, ListingLines) {
  std::string path = folder_ + "deck.lst";
  platform::fs::File listing;
  ASSERT_TRUE(listing.Open(path, platform::fs::File::Mode::Write));
  std::vector<std::string> texts = {"first", "second", "third"};
  // Id 4 occurs twice, and the lookup must give its last entry, third, and not first. Id 9 is not
  // in the table and gives empty quotes.
  std::vector<int16_t> ids = {4, 6, 4};
  EXPECT_EQ(assembly::WriteListingSlideStart(2, &listing, 3), 0);
  EXPECT_EQ(assembly::WriteListingLine(2, &listing, "SHAPE S00004"), 0);
  EXPECT_EQ(assembly::WriteListingTextLine(2, &listing, "TEXT T00005", texts, ids, 3, 4), 0);
  EXPECT_EQ(assembly::WriteListingTextLine(2, &listing, "TEXT T00007", texts, ids, 3, 9), 0);
  // A text count of 0 drops the line altogether, whereas an unknown id keeps it with empty quotes.
  // T00008 is therefore absent from the expected file.
  EXPECT_EQ(assembly::WriteListingTextLine(2, &listing, "TEXT T00008", texts, ids, 0, 4), 0);
  // A count beyond the tables given is clamped to them.
  EXPECT_EQ(assembly::WriteListingTextLine(2, &listing, "TEXT T00009", texts, ids, 900, 6), 0);
  EXPECT_EQ(assembly::WriteListingFrameEnd(2, &listing, 7, 0, 0), 0);
  // Numbers take five columns: 7 becomes four blanks and a digit, while 12345 fills the field and
  // touches the word frame. In the call before, main and one blank take the place of the slide
  // number.
  EXPECT_EQ(assembly::WriteListingFrameEnd(2, &listing, 12345, 3, 1), 0);
  // Other modes write nothing.
  EXPECT_EQ(assembly::WriteListingSlideStart(1, &listing, 4), 0);
  EXPECT_EQ(assembly::WriteListingLine(0, &listing, "SHAPE S00001"), 0);
  EXPECT_EQ(assembly::WriteListingFrameEnd(1, &listing, 8, 0, 0), 0);
  // A null listing is accepted and gives 0, so a caller needs no check of its own when no listing
  // is open.
  EXPECT_EQ(assembly::WriteListingLine(2, nullptr, "no listing open"), 0);
  listing.Close();
  EXPECT_EQ(ReadAll(path),
            "********** slide    3 START **********\r\n"
            "SHAPE S00004\r\n"
            "TEXT T00005 \"third\"\r\n"
            "TEXT T00007 \"\"\r\n"
            "TEXT T00009 \"second\"\r\n"
            "---------- slidemain  frame    7 END ----------\r\n"
            "---------- slide    3 frame12345 END ----------\r\n");
}

}  // namespace
