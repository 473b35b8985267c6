// The end of a conversion: a description file without slides becomes a complete movie (closing
// frames, real header, compression, pages), and the frame limit check.
#include "engine/driver/endconversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/driver/entry.h"
#include "engine/driver/progress.h"
#include "engine/swf/header.h"
#include "platform/codepage.h"
#include "tests/entry/entry_util.h"
#include "tests/support/swfdecode.h"
#include "tests/support/swfparser.h"

namespace driver {
namespace {

using entry_test::Exists;
using entry_test::ReadAll;
using entry_test::Root;

using entry_test::npos;
// Tag codes of the SWF format, matched against the codes that TagCodes collects; the closing End
// tag has code 0 and stands as a plain 0 in the expected list.
constexpr uint16_t kFrameLabel = 43;
constexpr uint16_t kDoAction = 12;
constexpr uint16_t kShowFrame = 1;

// Tests take one of two routes. Most write a description file and run the whole conversion through
// stagebuild; those that must disturb the files just before the end feed a Conversion by hand and
// call FinishConversion. Both change process-wide settings, which SettingsGuard puts back after
// each test.
class EndConversion : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    // Has to come first: the base class copies the settings here, and its TearDown restores that
    // copy, so a change made earlier would leak into later tests.
    SettingsGuard::SetUp();
    ASSERT_TRUE(PictureDlls().picconv.IsLoaded()) << "libpicconv.so beside the engine";
    ResetProgressForLoad();
  }
  // The header lines of a file without slides, silent, plus the extra lines.
  void Describe(const std::vector<std::string>& extra) {
    std::vector<std::string> lines = {"SILENTMODE:1"};
    for (const std::string& line : root.Header()) lines.push_back(line);
    // Header() ends with DIVISION:0, the line that opens the main movie, so settings have to be
    // read before it. With {"FPS:29.97"} the order becomes SLIDECOUNT:0, FPS:29.97, DIVISION:0.
    lines.insert(lines.end() - 1, extra.begin(), extra.end());  // DIVISION stays last
    root.Describe(lines);
  }
  int32_t Run(int32_t compress, int32_t hostPage, int32_t loop) {
    return stagebuild(root.description().c_str(), Output().c_str(), 80, 100, compress, hostPage,
                      loop, 0, 0);
  }
  std::string Output() const { return root / "out.swf"; }
  Root root;
};

// The decoded movie; the test fails when the decoder refuses it.
swftest::Movie Decode(const std::string& path) {
  auto movie = swftest::ParseMovieFile(path);
  // ASSERT_ macros work only in functions returning void, so a refused movie is recorded as a
  // failure here and the caller still goes on with movie.value.
  EXPECT_TRUE(movie.ok()) << movie.error;
  EXPECT_EQ(swftest::CheckMovie(movie.value), "");
  return movie.value;
}

std::vector<uint16_t> TagCodes(const swftest::Movie& movie) {
  std::vector<uint16_t> codes;
  for (const swftest::Tag& tag : movie.tags) codes.push_back(tag.code);
  return codes;
}

TEST_F(EndConversion, FileWithoutSlidesBecomesACompleteMovie) {
  const struct {
    int32_t loop;
    // Only the tail of the action tag is compared. The lengths are explicit because the bytes
    // contain zeros, and the literal is split so that the "1" is not read as part of the hex
    // escape before it. The looping case has 3 bytes of code and length, 4 of label with its zero,
    // then Play and End: 9.
    std::string lastAction;  // the final frame's action bytes
  } cases[] = {
      {0, std::string("\x07\x00", 2)},                                       // Stop, End
      {1, std::string("\x8C\x04\x00" "1.0\x00" "\x06\x00", 9)},  // GoToLabel "1.0", Play, End
  };
  for (const auto& t : cases) {
    // A root for each case keeps the log and the movie of one run out of the checks of the next.
    Root r;
    std::vector<std::string> lines = {"SILENTMODE:1", "LANGUAGE:1"};
    for (const std::string& line : r.Header()) lines.push_back(line);
    r.Describe(lines);
    const std::string output = r / "out.swf";
    ASSERT_EQ(stagebuild(r.description().c_str(), output.c_str(), 80, 100, 0, 0, t.loop, 0, 0), 0)
        << r.log();
    const swftest::Movie movie = Decode(output);
    const swftest::Header& h = movie.header;
    EXPECT_EQ(h.signature, "FWS");
    EXPECT_EQ(h.fileLength, std::filesystem::file_size(output));
    // The frame rectangle is in twips, 20 to the pixel, so 800 pixels give 16000.
    EXPECT_EQ(h.frame.xMax, 800 * 20);
    EXPECT_EQ(h.frame.yMax, 600 * 20);
    // The rate is 8.8 fixed point: without an FPS line it is 12 frames a second, stored as 3072.
    EXPECT_EQ(h.frameRate, 12 * 256);
    EXPECT_EQ(h.frameCount, 2);
    // "END" + ShowFrame, the final action + ShowFrame, End.
    ASSERT_EQ(TagCodes(movie),
              (std::vector<uint16_t>{kFrameLabel, kShowFrame, kDoAction, kShowFrame, 0}));
    EXPECT_EQ(std::string(movie.tags[0].body.begin(), movie.tags[0].body.end()),
              std::string("END\0", 4));
    const std::string action(movie.tags[2].body.begin(), movie.tags[2].body.end());
    // Guards the subtraction below, which is unsigned and would wrap for an action shorter than
    // the expected tail.
    ASSERT_GE(action.size(), t.lastAction.size());
    EXPECT_EQ(action.substr(action.size() - t.lastAction.size()), t.lastAction);
    const std::string log = r.log();
    EXPECT_NE(log.find("outputfile:" + output + "\r\n"), npos) << log;
    EXPECT_EQ(log.find("ERRORINFO"), npos) << log;
    // The frame limit message contains this number in both languages that have one, so its absence
    // shows that the limit was not reported.
    EXPECT_EQ(log.find("16000"), npos) << log;

    // An extra check by a second parser, skipped where that parser is not available.
    if (swftest::SwfParserAvailable()) {
      const swftest::SwfParserResult parsed = swftest::RunSwfParser(output);
      EXPECT_TRUE(parsed.ok) << parsed.problem << "\n" << parsed.output;
      EXPECT_NE(parsed.output.find("END"), npos) << parsed.output;
    }
  }
}

TEST_F(EndConversion, HeaderCarriesTheFixedPointFrameRateAndTheStatusBar) {
  Describe({"FPS:29.97", "STATUSBAR:1", "STATUSBARHEIGHT:30"});
  ASSERT_EQ(Run(0, 0, 0), 0) << root.log();
  const std::string bytes = ReadAll(Output());
  ASSERT_GE(bytes.size(), 22u);
  // The rate follows 8 leading bytes and a 10-byte frame rectangle, low byte first: 7672 is
  // 0x1DF8, hence F8 1D. The 22 bytes required above also cover the 2-byte frame count.
  EXPECT_EQ(bytes.substr(18, 2), "\xF8\x1D");  // 29.97 x 256 = 7672
  const swftest::Movie movie = Decode(Output());
  EXPECT_EQ(movie.header.frame.yMax, (600 + 30) * 20);
  EXPECT_EQ(movie.header.frameCount, 2);
}

TEST_F(EndConversion, CompressedMovieInflatesToTheSameFrames) {
  Describe({"LANGUAGE:1"});
  ASSERT_EQ(Run(1, 0, 0), 0) << root.log();
  const std::string bytes = ReadAll(Output());
  EXPECT_EQ(bytes.substr(0, 3), "CWS");
  const swftest::Movie movie = Decode(Output());
  EXPECT_EQ(movie.header.signature, "CWS");
  // A compressed movie's header states the length before compression, so it is compared with the
  // decoded data and not with the size on disk.
  EXPECT_EQ(movie.header.fileLength, movie.data.size());
  EXPECT_EQ(movie.header.frameCount, 2);
  EXPECT_EQ(TagCodes(movie).size(), 5u);
  EXPECT_FALSE(Exists(swf::CompressTempPath(Output())));
  EXPECT_EQ(root.log().find("ERRORINFO"), npos) << root.log();
}

TEST_F(EndConversion, SelectionWithoutTheMainMovieIsNotCompressed) {
  Describe({"SLIDENUMSTR:0001", "DEBUG:1"});
  // Compression is requested here, so the FWS signature below shows that the selection overrides
  // the argument.
  ASSERT_EQ(Run(1, 0, 0), 0) << root.log();
  // The main movie goes to the work folder, finished but not compressed.
  EXPECT_FALSE(Exists(Output()));
  const swftest::Movie movie = Decode(root.work() + "convert.swf");
  EXPECT_EQ(movie.header.signature, "FWS");
  EXPECT_EQ(movie.header.frameCount, 2);
  EXPECT_NE(root.log().find("SLIDENUMSTR:0001"), npos) << root.log();
}

TEST_F(EndConversion, SlideMovieFolderDropsTheMainMovieAndIsNotCompressed) {
  std::vector<std::string> lines = {"SILENTMODE:1", "LANGUAGE:1", "DEBUG:1"};
  for (const std::string& line : root.Header()) lines.push_back(line);
  // Replaces the DIVISION:0 that ends Header(); Describe would keep that line, so this test builds
  // its own list.
  lines.back() = "DIVISION:2";
  root.Describe(lines);
  ASSERT_EQ(Run(1, 0, 0), 0) << root.log();
  EXPECT_FALSE(Exists(Output()));
  EXPECT_FALSE(Exists(swf::CompressTempPath(Output())));
  EXPECT_EQ(root.log().find("ERRORINFO"), npos) << root.log();
}

TEST_F(EndConversion, FailedCompressionKeepsTheCompleteMovie) {
  // Driven by hand because the blocking folder must exist before FinishConversion runs, and its
  // name is derived from the path held in the conversion.
  auto c = entry_test::NewConversion(Output());
  entry_test::Feed(*c, {"LOGFILE:1", "LOGDIR:" + root.logs(), "LANGUAGE:1", "SILENTMODE:1",
                        "TEMPDIR:" + root.work(), "SIZEWIDTH:800", "SIZEHEIGHT:600",
                        "SLIDECOUNT:0", "DIVISION:0"});
  c->args.compress = 1;
  // The compression's temporary file cannot be created where a folder stands, beside the movie
  // being written.
  std::filesystem::create_directory(swf::CompressTempPath(c->movies.main.path));
  // A failed compression is only logged: the result stays 0 and the uncompressed movie is
  // delivered.
  ASSERT_EQ(FinishConversion(*c), 0) << root.log();
  const swftest::Movie movie = Decode(Output());
  EXPECT_EQ(movie.header.signature, "FWS");
  EXPECT_EQ(movie.header.fileLength, std::filesystem::file_size(Output()));
  EXPECT_EQ(movie.header.frameCount, 2);
  EXPECT_NE(root.log().find("ERRORINFO:"), npos) << root.log();
}

TEST_F(EndConversion, FailedHeaderRewriteGivesOne) {
  auto c = entry_test::NewConversion(Output());
  entry_test::Feed(*c, {"LOGFILE:1", "LOGDIR:" + root.logs(), "LANGUAGE:1", "SILENTMODE:1",
                        "TEMPDIR:" + root.work(), "SIZEWIDTH:800", "SIZEHEIGHT:600",
                        "SLIDECOUNT:0", "DIVISION:0"});
  // The test depends on the movie being open already; otherwise removing its name below would not
  // exercise the header rewrite.
  ASSERT_TRUE(c->movies.main.pair.MovieOpen());
  // Compression and host pages are both requested, so the missing page at the end comes from the
  // failure and not from an option left off.
  c->args.compress = 1;
  c->args.hostPage = 1;
  // The open movie keeps being written; its name now belongs to a folder.
  std::filesystem::remove(Output());
  std::filesystem::create_directory(Output());
  // Unlike a failed compression, a header that cannot be rewritten fails the whole conversion.
  EXPECT_EQ(FinishConversion(*c), 1);
  EXPECT_NE(root.log().find("ERRORINFO:"), npos) << root.log();
  // No pages for a movie that is not finished.
  EXPECT_FALSE(Exists(root / "out.html"));
}

TEST_F(EndConversion, HostPagesNameTheFinishedMovie) {
  Describe({"LANGUAGE:1", "TITLE:Deck", "HTMLFIXEDSIZE:1"});
  ASSERT_EQ(Run(0, 1, 0), 0) << root.log();
  EXPECT_TRUE(Exists(root / "out.html"));
  EXPECT_TRUE(Exists(root / "out.js"));
  // The page names are built from the output's stem: out.swf gives out.html, out.js and
  // out-call.htm.
  EXPECT_NE(ReadAll(root / "out-call.htm").find("out.swf"), npos);
  EXPECT_EQ(Decode(Output()).header.frameCount, 2);
}

TEST_F(EndConversion, OutputLineFollowsTheLanguage) {
  const struct {
    const char* language;
    std::string line;  // "" none
  } cases[] = {
      {"LANGUAGE:0", platform::codepage::Ansi("出力ファイル:")},
      {"LANGUAGE:1", "outputfile:"},
      {"LANGUAGE:2", ""},
  };
  for (const auto& t : cases) {
    Root r;
    std::vector<std::string> lines = {"SILENTMODE:1", t.language};
    for (const std::string& line : r.Header()) lines.push_back(line);
    r.Describe(lines);
    const std::string output = r / "out.swf";
    ASSERT_EQ(stagebuild(r.description().c_str(), output.c_str(), 80, 100, 0, 0, 0, 0, 0), 0);
    const std::string log = r.log();
    if (t.line.empty()) {
      // An empty expected text would be found in every log, so the output path itself is searched
      // for instead.
      EXPECT_EQ(log.find(output), npos) << log;
    } else {
      EXPECT_NE(log.find(t.line + output + "\r\n"), npos) << t.language << "\n" << log;
    }
  }
}

TEST_F(EndConversion, ActionScript3MovieGetsItsClassNumbersAndIsNoOutputWithoutACompiler) {
  // The install folder has no compiler, so the compilation fails: the conversion's result is a
  // failure, the movie without its scripts is not written out nor named as an output.
  Describe({"LANGUAGE:1", "FLASHVERSION:1", "ASVERSION:1", "INSTALLDIR:" + root.logs(),
            "DEBUG:1"});
  ASSERT_EQ(Run(0, 0, 0), 1) << root.log();
  // The settings outlive the conversion, so the script mode chosen from the description lines can
  // still be read here.
  ASSERT_EQ(Settings().ScriptMode, 3);
  EXPECT_FALSE(std::filesystem::exists(Output()));
  EXPECT_EQ(root.log().find("outputfile:"), npos) << root.log();
  EXPECT_NE(root.log().find("ERRORINFO:Compiling AS3 failed."), npos) << root.log();
  // The generated class source remains in the work folder after the failed compilation; its slide
  // size comes from SIZEWIDTH and SIZEHEIGHT.
  const std::string source = ReadAll(root.work() + "MainTimeline.as");
  EXPECT_NE(source.find("stopcount=0;\r\n"), npos) << source;
  EXPECT_NE(source.find("slidewidth=800;\r\n"), npos) << source;
  EXPECT_NE(source.find("slideheight=600;\r\n"), npos) << source;
  EXPECT_NE(source.find("stop();"), npos) << source;
}

TEST_F(EndConversion, FrameLimitIsCheckedInThirtyTwoBits) {
  // No conversion runs in this test, so the settings and the log that description lines would set
  // up are assigned directly.
  Settings().SILENTMODE = 1;
  CurrentLog() = LogConfig{1, root.logs()};
  const struct {
    int32_t language;
    // 16000 itself is still allowed. 65536 + 5 would be 5 if cut to sixteen bits and would pass
    // the limit unnoticed.
    uint32_t frames;
    // Enough by itself to report the excess, even with 0 frames in the count.
    bool slideMovieOver;
    int32_t over;
    std::string line;  // "" none
  } cases[] = {
      {1, 16000, false, 0, ""},
      {1, 16001, false, 1, "The output swf file has over 16000 frames.\r\n"},
      {1, 65536 + 5, false, 1, "The output swf file has over 16000 frames.\r\n"},
      {1, 0, true, 1, "The output swf file has over 16000 frames.\r\n"},
      {0, 16001, false, 1, platform::codepage::Ansi("16000フレームを超えました") + "\r\n"},
      {2, 16001, false, 1, ""},
  };
  for (const auto& t : cases) {
    // Each case must see only its own message; removing a log that does not exist yet is no error.
    std::filesystem::remove(root.logs() + "logfile.txt");
    Settings().LANGUAGE = t.language;
    // The result does not depend on the language: language 2 returns 1 for 16001 frames but writes
    // nothing to the log.
    EXPECT_EQ(CheckFrameLimit(t.frames, t.slideMovieOver), t.over) << t.frames;
    const std::string log = root.log();
    if (t.line.empty()) {
      EXPECT_EQ(log, "") << t.frames;
    } else {
      EXPECT_NE(log.find(t.line), npos) << t.frames << "\n" << log;
    }
  }
}

}  // namespace
}  // namespace driver
