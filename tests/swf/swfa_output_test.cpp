// Output file pair, bit writer, byte/text writers, readers and numeric helpers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/swf/output.h"
#include "tests/swf/swfa_testutil.h"

namespace {

using swfa::Hex;
using swfa::ToHex;

// ---- File pair and the display-list twin ----

TEST(SwfaOutputPair, TwinRuleByExtensionAndSwitch) {
  struct Row {
    const char* name;
    bool twinWhenOn;
  };
  const Row rows[] = {{"movie.swf", false}, {"sprite.dat", true}, {"MOVIE.SWF", true},
                      {"noext", true},      {"a.swf.dat", true},  {"x.swfx", true}};
  swfa::TempDir dir;
  for (const Row& row : rows) {
    for (bool on : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (on ? " on" : " off"));
      swfa::SettingsScope settings(on);
      const std::string movie = dir / row.name;
      swf::MovieFilePair pair = swf::CreateMovieFilePair(movie);
      EXPECT_TRUE(pair.MovieOpen());
      const bool twin = on && row.twinWhenOn;
      EXPECT_EQ(pair.displayList.IsOpen(), twin);
      EXPECT_EQ(swf::WriteDisplayLine(pair, "<showframe/>"), 0);
      swf::CloseMovieFilePair(pair);
      EXPECT_FALSE(pair.MovieOpen());
      EXPECT_FALSE(pair.displayList.IsOpen());
      // The twin keeps the movie's own extension and adds ".xml".
      EXPECT_EQ(swfa::FileExists(movie + ".xml"), twin);
      if (twin) {
        EXPECT_EQ(swfa::ReadAll(movie + ".xml"), "<showframe/>\r\n");
      }
      std::filesystem::remove(movie);
      std::filesystem::remove(movie + ".xml");
    }
  }
}

TEST(SwfaOutputPair, OpenersTruncateKeepOrRequireTheFile) {
  swfa::TempDir dir;
  swfa::SettingsScope settings(true);
  const std::string movie = dir / "body.dat";
  swfa::WriteBytes(movie, Hex("01 02 03 04"));

  {  // Keeps the content, positioned at the start, no append mode: a write overwrites.
    swf::MovieFilePair pair = swf::OpenOrCreateMovieFilePair(movie);
    ASSERT_TRUE(pair.MovieOpen());
    EXPECT_TRUE(pair.displayList.IsOpen());  // created when missing
    EXPECT_EQ(pair.movie.file.Tell(), 0);
    EXPECT_EQ(swf::WriteU8(pair, 0xAA), 0);
    swf::CloseMovieFilePair(pair);
  }
  EXPECT_EQ(ToHex(swfa::ReadBytes(movie)), "AA 02 03 04");

  {  // Existing only, not truncated.
    swf::MovieFilePair pair = swf::OpenExistingMovieFilePair(movie);
    ASSERT_TRUE(pair.MovieOpen());
    ASSERT_TRUE(pair.movie.file.Seek(0, SEEK_END));
    EXPECT_EQ(swf::WriteU8(pair, 0x05), 0);
    swf::CloseMovieFilePair(pair);
  }
  EXPECT_EQ(ToHex(swfa::ReadBytes(movie)), "AA 02 03 04 05");

  swf::MovieFilePair missing = swf::OpenExistingMovieFilePair(dir / "missing.dat");
  EXPECT_FALSE(missing.MovieOpen());
  EXPECT_EQ(swf::WriteU8(missing, 1), 1);
  EXPECT_FALSE(swfa::FileExists(dir / "missing.dat"));

  {  // Create truncates.
    swf::MovieFilePair pair = swf::CreateMovieFilePair(movie);
    swf::CloseMovieFilePair(pair);
  }
  EXPECT_TRUE(swfa::ReadBytes(movie).empty());
  EXPECT_TRUE(swfa::ReadAll(movie + ".xml").empty());
}

TEST(SwfaOutputPair, Html5DataFileNames) {
  swfa::TempDir dir;
  swf::OutputFile a = swf::CreateHtml5DataFile(dir / "movie", 7);
  swf::OutputFile b = swf::CreateHtml5MainDataFile(dir / "movie", 12345);
  EXPECT_TRUE(a.IsOpen());
  EXPECT_TRUE(b.IsOpen());
  EXPECT_EQ(swf::WriteTextLine(a, "<code>"), 0);
  a.file.Close();
  EXPECT_EQ(swfa::ReadAll(dir / "movie0007.xml"), "<code>\r\n");
  EXPECT_TRUE(swfa::FileExists(dir / "movie12345main.xml"));
}

// A failed write marks the file; every later write is refused, so the file never continues past
// a gap and the failure can be reported.
TEST(SwfaOutputPair, WriteFailureIsSticky) {
  swfa::TempDir dir;
  swfa::SettingsScope settings(false);
  swfa::LogScope log(dir);
  {
    // A file that takes no byte: the movie's file turned into the device that refuses every
    // write (the device itself is no file a movie is opened on).
    swf::MovieFilePair full = swf::CreateMovieFilePair(dir / "full.dat");
    ASSERT_TRUE(full.MovieOpen());
    const int device = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(device, 0);
    ASSERT_GE(::dup2(device, full.movie.file.fd()), 0);
    ::close(device);
    EXPECT_FALSE(full.Failed());
    EXPECT_EQ(swf::WriteU16(full, 0x0040), 1);
    EXPECT_TRUE(full.Failed());
    EXPECT_EQ(swf::WriteU8(full, 0), 1);
    swf::CloseMovieFilePair(full);
  }
  EXPECT_NE(log.Text().find("ERRORINFO:"), std::string::npos);

  const std::string movie = dir / "m.dat";
  swf::MovieFilePair pair = swf::CreateMovieFilePair(movie);
  EXPECT_EQ(swf::WriteU8(pair, 1), 0);
  pair.movie.failed = true;  // as after a failed write
  EXPECT_EQ(swf::WriteU8(pair, 2), 1);
  EXPECT_EQ(swf::WriteBytes(pair, Hex("03 04")), 1);
  EXPECT_EQ(swf::PutFileU8(pair.movie, 5), 0);
  swf::CloseMovieFilePair(pair);
  EXPECT_EQ(ToHex(swfa::ReadBytes(movie)), "01");
}

// ---- Bit writer ----

TEST(SwfaOutputBits, WriteBitsTable) {
  struct Row {
    const char* name;
    int32_t count, pending;  // state before
    int32_t n;
    uint32_t value;
    const char* bytes;  // written
    int32_t countAfter, pendingAfter;
  };
  const Row rows[] = {
      {"fits in the pending byte", 0, 0, 5, 17, "", 5, 0x88},
      {"one bit after 7 pending", 7, 0xFE, 1, 1, "FF", 0, 0},
      {"one zero bit after 7 pending", 7, 0xFE, 1, 0, "FE", 0, 0},
      {"32 bits after 7 pending", 7, 0xFE, 32, 0x12345678, "FE 24 68 AC", 7, 0xF0},
      {"exactly a byte", 0, 0, 8, 0xA5, "A5", 0, 0},
      {"17 bits from empty", 0, 0, 17, 0x1FFEC, "FF F6", 1, 0x00},
      // Bits above n are masked off: they must not spill into the pending bits.
      {"value wider than n", 3, 0xA0, 4, 0xFF, "", 7, 0xBE},
      {"negative value, 10 bits", 6, 0x68, 10, 0xFFFFFFFFu, "6B FF", 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    swf::Bytes out;
    swf::BitWriterState s{r.count, r.pending};
    EXPECT_EQ(swf::WriteBits(out, r.n, r.value, &s), 0);
    EXPECT_EQ(ToHex(out), ToHex(Hex(r.bytes)));
    EXPECT_EQ(s.count, r.countAfter);
    EXPECT_EQ(s.pending, r.pendingAfter);
  }
}

TEST(SwfaOutputBits, FileFormWritesWholeBytesAndFlushes) {
  swfa::TempDir dir;
  swfa::SettingsScope settings;
  const std::string movie = dir / "bits.dat";
  swf::MovieFilePair pair = swf::CreateMovieFilePair(movie);
  swf::BitWriterState s;
  EXPECT_EQ(swf::FlushBits(pair, &s), 0);  // nothing pending: nothing written
  EXPECT_EQ(swf::WriteBits(pair, 5, 17, &s), 0);
  EXPECT_EQ(swf::WriteBits(pair, 17, 0, &s), 0);
  EXPECT_EQ(swf::WriteBits(pair, 17, 720 * 20, &s), 0);
  EXPECT_EQ(swf::FlushBits(pair, &s), 0);
  EXPECT_EQ(s.count, 0);
  EXPECT_EQ(s.pending, 0);
  swf::CloseMovieFilePair(pair);
  EXPECT_EQ(ToHex(swfa::ReadBytes(movie)), "88 00 00 70 80");
}

// ---- Byte writers, tag headers ----

TEST(SwfaOutputBytes, IntegersAreLittleEndianAndTagHeadersChooseTheirForm) {
  swf::Bytes out;
  swf::WriteU8(out, 0x12);
  swf::WriteU16(out, 0x3456);
  swf::WriteU32(out, 0x789ABCDE);
  EXPECT_EQ(ToHex(out), "12 56 34 DE BC 9A 78");

  struct Row {
    uint16_t code;
    uint32_t length;
    const char* hex;
  };
  const Row rows[] = {{1, 0, "40 00"},
                      {26, 17, "91 06"},
                      {26, 62, "BE 06"},
                      {26, 63, "BF 06 3F 00 00 00"},
                      {39, 70000, "FF 09 70 11 01 00"}};
  for (const Row& r : rows) {
    swf::Bytes h;
    swf::WriteTagHeader(h, r.code, r.length);
    EXPECT_EQ(ToHex(h), r.hex) << r.code << "/" << r.length;
  }
  swf::Bytes longForm;
  swf::WriteTagHeaderLong(longForm, 21, 10);
  EXPECT_EQ(ToHex(longForm), "7F 05 0A 00 00 00");

  // The header of WriteTag always matches the body it is given.
  for (size_t size : {0u, 62u, 63u, 300u}) {
    swf::Bytes tag;
    swf::WriteTag(tag, 12, swf::Bytes(size, 0x07));
    auto decoded = swfa::DecodeTagStream(tag);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(decoded.value[0].code, 12);
    EXPECT_EQ(decoded.value[0].length, size);
    EXPECT_EQ(decoded.value[0].headerSize, size < 63 ? 2 : 6);
  }
}

// ---- Text writers ----

TEST(SwfaOutputText, DisplayLinesAndTextLines) {
  swfa::TempDir dir;
  swfa::SettingsScope settings(true);
  {  // No twin: nothing written, result 0.
    swf::MovieFilePair pair = swf::CreateMovieFilePair(dir / "m.swf");
    EXPECT_EQ(swf::WriteDisplayLine(pair, "<ro>3</ro>"), 0);
    EXPECT_EQ(swf::WriteDisplayLineUtf8(pair, "<cha>x</cha>"), 0);
    swf::CloseMovieFilePair(pair);
  }
  const std::string movie = dir / "m.dat";
  {
    swf::MovieFilePair pair = swf::CreateMovieFilePair(movie);
    EXPECT_EQ(swf::WriteDisplayLine(pair, "<lbl>\x82\xa0</lbl>"), 0);      // ANSI as it is
    EXPECT_EQ(swf::WriteDisplayLineUtf8(pair, "<cha>\x82\xa0</cha>"), 0);  // to UTF-8
    // The converted line with CR LF and its zero must fit 4096 bytes.
    EXPECT_EQ(swf::WriteDisplayLineUtf8(pair, std::string(4093, 'a')), 0);
    EXPECT_EQ(swf::WriteDisplayLineUtf8(pair, std::string(4094, 'b')), 1);
    swf::CloseMovieFilePair(pair);
  }
  EXPECT_EQ(swfa::ReadAll(movie + ".xml"),
            "<lbl>\x82\xa0</lbl>\r\n<cha>\xe3\x81\x82</cha>\r\n" + std::string(4093, 'a') + "\r\n");
  EXPECT_TRUE(swfa::ReadBytes(movie).empty());

  swf::OutputFile file;
  EXPECT_EQ(swf::WriteText(file, "x"), 0);  // no file: nothing, 0
  EXPECT_EQ(swf::WriteTextLine(file, "x"), 0);
  EXPECT_EQ(swf::WriteTextLineUtf8(file, "x"), 0);
  ASSERT_TRUE(file.file.Open(dir / "t.txt", platform::fs::File::Mode::Write));
  EXPECT_EQ(swf::WriteText(file, "<?xml"), 0);
  EXPECT_EQ(swf::WriteTextLine(file, "?>"), 0);
  EXPECT_EQ(swf::WriteTextLineUtf8(file, "\x82\xa0"), 0);
  file.file.Close();
  EXPECT_EQ(swfa::ReadAll(dir / "t.txt"), "<?xml?>\r\n\xe3\x81\x82\r\n");
}

// ---- Readers and single-file writers ----

TEST(SwfaOutputBuffers, BoundedReadersAndStore) {
  const uint8_t buf[] = {0x01, 0x02, 0x03, 0x04, 0x05};
  uint32_t pos = 3;
  EXPECT_EQ(swf::ReadBufU16(buf, &pos, 5), 0x0504);  // limit - 2: the last two bytes
  EXPECT_EQ(pos, 5u);
  pos = 4;
  EXPECT_EQ(swf::ReadBufU16(buf, &pos, 5), 0);  // limit - 1
  EXPECT_EQ(pos, 4u);
  EXPECT_EQ(swf::ReadBufU8(buf, &pos, 5), 0x05);
  EXPECT_EQ(swf::ReadBufU8(buf, &pos, 5), 0);
  EXPECT_EQ(pos, 5u);
  pos = 1;
  EXPECT_EQ(swf::ReadBufU32(buf, &pos, 5), 0x05040302u);
  pos = 2;
  EXPECT_EQ(swf::ReadBufU32(buf, &pos, 5), 0u);
  EXPECT_EQ(pos, 2u);

  uint8_t store[2] = {0, 0};
  pos = 1;
  EXPECT_EQ(swf::StoreBufU8(store, 0xAB, &pos, 2), 0);
  EXPECT_EQ(swf::StoreBufU8(store, 0xCD, &pos, 2), 0);  // past the limit: dropped
  EXPECT_EQ(pos, 2u);
  EXPECT_EQ(store[1], 0xAB);

  swfa::TempDir dir;
  swf::OutputFile closed;
  EXPECT_EQ(swf::PutFileU8(closed, 1), 0);  // not open: the write fails (0)
  swf::OutputFile f;
  ASSERT_TRUE(f.file.Open(dir / "w.bin", platform::fs::File::Mode::Write));
  EXPECT_NE(swf::PutFileU8(f, 0x11), 0);
  EXPECT_NE(swf::PutFileU16(f, 0x2233), 0);
  EXPECT_NE(swf::PutFileU32(f, 0x44556677), 0);
  f.file.Close();
  EXPECT_EQ(ToHex(swfa::ReadBytes(dir / "w.bin")), "11 33 22 77 66 55 44");
}

// ---- Numbers and files ----

TEST(SwfaOutputNumbers, DeltasBoundsAndSizes) {
  swfa::TempDir dir;
  swfa::LogScope log(dir);
  EXPECT_EQ(swf::EncodeDelta17(-20, 0), 0x1FFECu);
  EXPECT_EQ(swf::EncodeDelta17(5, 3), 2u);
  EXPECT_EQ(swf::EncodeDelta17(65535, 0), 0xFFFFu);
  EXPECT_EQ(swf::EncodeDelta17(-65536, 0), 0x10000u);
  EXPECT_EQ(swf::EncodeDelta16(3, 5), 0xFFFEu);
  EXPECT_EQ(swf::EncodeDelta16(65535, 0), 0xFFFFu);  // an unsigned sample keeps its bits
  EXPECT_TRUE(log.Text().empty());

  // A difference beyond the 17-bit field is clamped, never spilling into the next field.
  EXPECT_EQ(swf::EncodeDelta17(70000, 0), 0xFFFFu);
  EXPECT_EQ(swf::EncodeDelta17(0, 70000), 0x10000u);
  EXPECT_NE(log.Text().find("ERRORINFO:"), std::string::npos);

  EXPECT_EQ(swf::CompressBound(0), 12u);
  EXPECT_EQ(swf::CompressBound(1), 14u);
  EXPECT_EQ(swf::CompressBound(100), 113u);

  swfa::WriteBytes(dir / "f.bin", swf::Bytes(1234, 1));
  EXPECT_EQ(swf::GetFileSizeOrZero(dir / "f.bin"), 1234u);
  EXPECT_EQ(swf::GetFileSizeByName(dir / "f.bin"), 1234u);
  EXPECT_EQ(swf::GetFileSizeOrZero(dir / "none.bin"), 0u);
}

}  // namespace
