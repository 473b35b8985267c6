// The player's parts that need no browser: the facts read from a movie, the controller movie
// (read back with the independent decoder and swfparser), targets, URLs and the double.
#include "platform/player/player.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/player/controller.h"
#include "tests/support/files.h"
#include "tests/support/swfdecode.h"
#include "tests/support/swfparser.h"
#include "tests/support/testmovies.h"

namespace player = platform::player;

namespace {

// The same movie is stored twice, plain and zlib-compressed, and both files must yield the same
// facts. Files that can't be read as a movie must make ReadMovieFacts return false.
TEST(PlayerController, MovieFactsOfPlainAndCompressedMovies) {
  testsupport::TempFolder dir("facts");
  testsupport::TestMovie m = testsupport::ColourFrames(320, 200, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  // The rate is 8.8 fixed point: the high byte 0x0F is 15 whole frames and the low byte 0x80 is
  // 128/256, so one half.
  m.frameRate = 0x0F80;  // 15.5
  m.background = {10, 20, 30};
  // Frames count from 0 and frame 0 gets no label, so exactly two labels are expected below, at
  // frames 1 and 2.
  m.frames[1].label = "1.0";
  m.frames[2].label = "1.LAST";
  const std::string plain = testsupport::BuildTestMovie(m);
  testsupport::WriteAll(dir / "plain.swf", plain);
  // The same compressed, as the engine writes it.
  std::string compressed = "CWS" + plain.substr(3, 5);
  // The first 8 bytes of a movie stay uncompressed: the signature, then the version byte and the
  // four length bytes, copied above. Only the rest goes through zlib. compressBound gives the
  // worst-case size for the buffer.
  uLongf size = compressBound(static_cast<uLong>(plain.size() - 8));
  std::string body(size, '\0');
  ASSERT_EQ(compress(reinterpret_cast<Bytef*>(body.data()), &size,
                     reinterpret_cast<const Bytef*>(plain.data() + 8), plain.size() - 8),
            Z_OK);
  // compress has replaced size with the length it really wrote, so the unused tail of the buffer
  // is cut off here.
  compressed += body.substr(0, size);
  testsupport::WriteAll(dir / "packed.swf", compressed);

  for (const char* name : {"plain.swf", "packed.swf"}) {
    SCOPED_TRACE(name);
    player::MovieFacts f;
    ASSERT_TRUE(player::ReadMovieFacts(dir / name, f));
    EXPECT_EQ(f.width, 320);
    EXPECT_EQ(f.height, 200);
    EXPECT_EQ(f.frameRate, 0x0F80);
    EXPECT_EQ(std::vector<int>({f.red, f.green, f.blue}), std::vector<int>({10, 20, 30}));
    EXPECT_EQ(f.labels, (std::vector<std::pair<std::string, int32_t>>{{"1.0", 1}, {"1.LAST", 2}}));
    const struct {
      const char* label;
      int32_t frame;
    } labels[] = {{"1.0", 1}, {"1.last", 2}, {"1.LAST", 2}, {"2.0", -1}, {"", -1}};
    // Lookup ignores letter case, so "1.last" finds frame 2, though the label list keeps the
    // movie's own spelling. An unknown or empty label gives -1.
    for (const auto& l : labels) EXPECT_EQ(player::LabelFrame(f, l.label), l.frame) << l.label;
  }

  // Not movies, or cut short before the frame rate.
  testsupport::WriteAll(dir / "text.swf", "hello, world");
  // Ten bytes hold the 8-byte header and only two bytes of the frame rectangle.
  testsupport::WriteAll(dir / "short.swf", plain.substr(0, 10));
  // Only the signature differs from plain.swf, which reads well, so the refusal comes from the
  // signature.
  testsupport::WriteAll(dir / "lzma.swf", "ZWS" + plain.substr(3));
  for (const char* name : {"text.swf", "short.swf", "lzma.swf", "missing.swf"}) {
    player::MovieFacts f;
    EXPECT_FALSE(player::ReadMovieFacts(dir / name, f)) << name;
  }
}

TEST(PlayerController, ControllerMovieReadsBack) {
  player::MovieFacts f;
  f.width = 640;
  f.height = 480;
  f.frameRate = 12 << 8;
  f.red = 1, f.green = 2, f.blue = 3;
  // The URL is handed over already escaped and must come out of the movie unchanged, not escaped a
  // second time.
  const std::vector<uint8_t> bytes = player::ControllerMovie(f, "my%20movie.swf");
  auto movie = swftest::ParseMovie(bytes);
  ASSERT_TRUE(movie.ok()) << movie.error;
  EXPECT_EQ(movie.value.header.version, 8);
  // The frame rectangle is in twips, 20 to a pixel, so 640 pixels become 12800.
  EXPECT_EQ(movie.value.header.frame.xMax, 640 * 20);
  EXPECT_EQ(movie.value.header.frame.yMax, 480 * 20);
  EXPECT_EQ(movie.value.header.frameRate, 12 << 8);
  EXPECT_EQ(movie.value.header.frameCount, 1);
  EXPECT_EQ(swftest::CheckMovie(movie.value), "");
  ASSERT_EQ(movie.value.tags.size(), 4u);  // background, actions, frame, end
  auto background = swftest::DecodeSetBackgroundColor(movie.value.tags[0]);
  ASSERT_TRUE(background.ok());
  EXPECT_EQ(background.value, (swftest::Rgba{1, 2, 3, 255}));
  auto actions = swftest::DecodeDoAction(movie.value.tags[1]);
  ASSERT_TRUE(actions.ok()) << actions.error;
  std::vector<std::string> functions, pushed, urls;
  for (const auto& a : actions.value) {
    if (a.code == swftest::kActionDefineFunction) {
      std::string signature;
      // The function's name comes first and its parameters follow, each closed by a comma. A
      // nameless function without parameters therefore gives ",", and a nameless one taking t and
      // p gives ",t,p,".
      for (const auto& s : a.strings) signature += s + ",";
      functions.push_back(signature);
    }
    if (a.code == swftest::kActionGetUrl) urls.push_back(a.strings.at(0) + " " + a.strings.at(1));
    for (const auto& v : a.values) pushed.push_back(v.text);
  }
  // The tick counter on enterFrame, then qget(t, p) and qcall(t, m, a), then the movie.
  EXPECT_EQ(functions, (std::vector<std::string>{",", ",t,p,", ",t,m,a,"}));
  EXPECT_EQ(urls, (std::vector<std::string>{"my%20movie.swf _level1"}));
  // The functions are nameless, so their names can only show up as pushed strings. Only their
  // presence is checked, not their order.
  for (const char* name : {"qget", "qcall", "addCallback", "ExternalInterface", "onEnterFrame",
                           "qticks", "qplaying"}) {
    EXPECT_NE(std::find(pushed.begin(), pushed.end(), name), pushed.end()) << name;
  }
  EXPECT_EQ(actions.value.back().code, swftest::kActionStop);  // after the load; End ends the list

  testsupport::TempFolder dir("ctl");
  testsupport::WriteAll(dir / "control.swf", std::string(bytes.begin(), bytes.end()));
  // This second opinion runs only where the external parser is installed; elsewhere the checks
  // above stand alone.
  if (swftest::SwfParserAvailable()) {
    const auto parsed = swftest::RunSwfParser(dir / "control.swf");
    EXPECT_TRUE(parsed.ok) << parsed.problem;
  }
}

TEST(PlayerController, UrlSegmentsAndTargets) {
  const struct {
    const char* in;
    const char* out;
  } urls[] = {{"a.swf", "a.swf"},
              {"my movie.swf", "my%20movie.swf"},
              {"a/b?c#d%", "a%2Fb%3Fc%23d%25"},
              {"\xE3\x81\x82.swf", "%E3%81%82.swf"},
              {"-._~", "-._~"}};
  // Letters, digits and "-._~" stay, and other bytes become % and two capital hex digits. A slash
  // is escaped too, since the input is one segment and not a path. The three-byte character shows
  // that escaping goes byte by byte.
  for (const auto& u : urls) EXPECT_EQ(player::EncodeUrlSegment(u.in), u.out) << u.in;

  const struct {
    const char* target;
    bool ok;
  } targets[] = {{".", true},          {"slide6", true}, {"/slide6", true}, {"a.b_c/d9", true},
                 {"", false},          {"a b", false},   {"a\"b", false},   {"a;b", false},
                 {"_level1\tx", false}};
  // Dots, slashes, underscores and digits pass. An empty target, a space, a quote, a semicolon and
  // a tab are refused; in the last case it is the tab that fails, not the underscore.
  for (const auto& t : targets) EXPECT_EQ(player::ValidTarget(t.target), t.ok) << t.target;
}

TEST(PlayerDouble, PlaysStopsAndPaintsItsList) {
  std::vector<player::Bitmap> frames(4);
  // Each bitmap is a single pixel whose red byte is its own index, so a painted bitmap tells which
  // frame it came from.
  for (int i = 0; i < 4; ++i) frames[i] = {1, 1, {static_cast<uint8_t>(i), 0, 0}};
  player::ListPlayer p(frames, {2});
  player::Bitmap b;
  // Before a load there is nothing to paint and no current frame, yet the failed paint is still
  // recorded in the call list checked at the end.
  EXPECT_FALSE(p.Paint(b));
  EXPECT_EQ(p.CurrentFrame(), -1);
  ASSERT_TRUE(p.Load("movie.swf"));
  EXPECT_EQ(p.IsPlaying(), 1);
  // Playing: each look at the frame moves one on, up to the stop at frame 2.
  EXPECT_EQ(p.CurrentFrame(), 0);
  // A look returns the frame and then advances. This one returns 1 and moves to the stop at 2,
  // which is why playing has already ended before any look returns 2.
  EXPECT_EQ(p.CurrentFrame(), 1);
  EXPECT_EQ(p.IsPlaying(), 0);
  EXPECT_EQ(p.CurrentFrame(), 2);
  EXPECT_EQ(p.CurrentFrame(), 2);
  ASSERT_TRUE(p.GotoFrame(9));  // past the end: the last frame
  ASSERT_TRUE(p.Paint(b));
  EXPECT_EQ(b.rgb[0], 3);
  // From here on, arriving at frame 1 moves on to frame 0, so the target reports 0 although it was
  // sent to 1.
  p.MoveOnArrival(1, 0);
  ASSERT_TRUE(p.TGotoFrame("slide6", 1));
  EXPECT_EQ(p.TCurrentFrame("slide6"), 0);
  // Loads, paints and gotos are recorded with the frame asked for, hence "goto 9" and not 3. Looks
  // at the frame or the playing state leave no entry.
  EXPECT_EQ(p.Calls(), (std::vector<std::string>{"paint", "load", "goto 9", "paint",
                                                 "tgoto slide6 1"}));
}

}  // namespace
