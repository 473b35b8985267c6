// A divided conversion (DIVISION 1) through the public entry: the main movie that loads one movie
// per slide, all compressed, each read back with the independent decoder and with swfparser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/core/engine.h"
#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/support/swfdecode.h"
#include "tests/support/swfparser.h"

namespace conversion_test {
namespace {

class DividedMovie : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SettingsGuard::SetUp();
    ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded()) << "libpicconv.so beside the engine";
    driver::ResetProgressForLoad();
  }
};

std::string SlideMovieName(int slide) {
  char name[32];
  std::snprintf(name, sizeof name, "deck%04d.swf", slide);
  return name;
}

// True when one frame in [from, to) loads url.
bool LoadedBetween(const MovieView& view, int from, int to, const std::string& url) {
  for (int f = std::max(from, 0); f < to && f < static_cast<int>(view.frames.size()); ++f) {
    if (LoadsMovie(view.frames[f].actions, url)) return true;
  }
  return false;
}

// The decoded compressed movie: CWS on disk, and its inflated header length is the real size.
MovieView ReadCompressed(const std::string& path) {
  const std::string bytes = ReadAll(path);
  EXPECT_EQ(bytes.substr(0, 3), "CWS") << path;
  MovieView view = ReadMovie(path);
  EXPECT_TRUE(view.error.empty()) << path << ": " << view.error;
  EXPECT_EQ(view.checkError, "") << path;
  EXPECT_EQ(view.movie.header.signature, "CWS");
  EXPECT_EQ(view.movie.header.fileLength, view.movie.data.size()) << path;
  EXPECT_EQ(view.movie.header.frameCount, view.frames.size()) << path;
  EXPECT_EQ(view.movie.header.frame.xMax, 320 * 20) << path;
  EXPECT_EQ(view.movie.header.frame.yMax, 240 * 20) << path;
  if (swftest::SwfParserAvailable()) {
    const swftest::SwfParserResult parsed = swftest::RunSwfParser(path);
    EXPECT_TRUE(parsed.ok) << path << ": " << parsed.problem << "\n"
                           << parsed.output.substr(0, 4000);
  } else {
    ADD_FAILURE() << "swfparser missing (python3-yaswfp)";
  }
  return view;
}

TEST_F(DividedMovie, MainMovieLoadsOneCompressedMoviePerSlide) {
  Root root;
  InstallFixture(root, "divided");
  const std::string output = root / "deck.swf";
  ASSERT_EQ(Convert(root, output, 1, 0), 0) << root.log();
  EXPECT_EQ(root.log().find("ERRORINFO"), npos) << root.log();

  const MovieView main = ReadCompressed(output);
  ASSERT_TRUE(main.error.empty());
  EXPECT_EQ(Joined(main.labels), "1.0 2.0 L1 1.END L2 2.END END");
  // The slide pictures live in the slide movies.
  EXPECT_TRUE(main.TagsOf(swftest::kTagDefineBitsJpeg2).empty());

  for (int slide = 1; slide <= 2; ++slide) {
    SCOPED_TRACE("slide " + std::to_string(slide));
    const std::string n = std::to_string(slide);
    const std::string name = SlideMovieName(slide);
    ASSERT_TRUE(Exists(root / name));

    // The main movie loads the slide's movie in the slide's loader frames, and again in its
    // end sequence.
    const int start = main.FrameOf(n + ".0");
    const int next = slide == 1 ? main.FrameOf("2.0") : main.FrameOf("L1");
    ASSERT_GE(start, 0);
    EXPECT_TRUE(LoadedBetween(main, start, next, name)) << name;
    const int end = main.FrameOf(n + ".END");
    const int after = slide == 1 ? main.FrameOf("L2") : main.FrameOf("END");
    EXPECT_TRUE(LoadedBetween(main, end, after, name)) << name;
    // No other slide's movie is loaded there.
    EXPECT_FALSE(LoadedBetween(main, start, next, SlideMovieName(3 - slide)));

    const MovieView sub = ReadCompressed(root / name);
    ASSERT_TRUE(sub.error.empty());
    EXPECT_EQ(Joined(sub.labels),
              Joined({"START", "READY", "S" + n, n + ".LAST", "LAST", n + ".END", "SUBEND"}));
    // The slide movie stops before its "S" label until its background is clicked.
    const int stop = sub.FrameOf("S" + n);
    ASSERT_GT(stop, 0);
    EXPECT_TRUE(HasAction(sub.frames[stop - 1].actions, swftest::kActionStop));
    bool clickToLast = false;
    for (const swftest::Tag* tag : sub.TagsOf(swftest::kTagDefineButton)) {
      const auto button = swftest::DecodeDefineButton(*tag);
      ASSERT_TRUE(button.ok()) << button.error;
      if (JumpsToLabelAndPlays(button.value.actions, n + ".LAST")) clickToLast = true;
    }
    EXPECT_TRUE(clickToLast);
    // Each slide movie carries its own background.
    const auto jpegs = sub.TagsOf(swftest::kTagDefineBitsJpeg2);
    ASSERT_EQ(jpegs.size(), 1u);
    const auto jpeg = swftest::DecodeDefineBitsJpeg2(*jpegs[0]);
    ASSERT_TRUE(jpeg.ok()) << jpeg.error;
    EXPECT_EQ(ReadJpegSize(jpeg.value.image), (JpegSize{320, 240}));
    // "SUBEND" closes the movie.
    EXPECT_EQ(sub.FrameOf("SUBEND"), static_cast<int>(sub.frames.size()) - 1);
  }
  EXPECT_FALSE(Exists(root / SlideMovieName(3)));
}

// "holder._currentframe < frame" (pushes of holder and 4, GetProperty, a push of frame, Less): the
// main movie reads whether a slide's copy has come to its send.
bool ReadsCopyBefore(const std::vector<swftest::Action>& actions, const std::string& holder,
                     uint32_t frame) {
  const auto pushes = [&](size_t i, auto matches) {
    return actions[i].code == swftest::kActionPush && actions[i].values.size() == 1 &&
           matches(actions[i].values[0]);
  };
  const auto integer = [](uint32_t n) {
    return [n](const swftest::PushValue& v) {
      return v.type == swftest::PushValue::kInteger && v.value == n;
    };
  };
  for (size_t i = 0; i + 4 < actions.size(); ++i) {
    if (pushes(i,
               [&](const swftest::PushValue& v) {
                 return v.type == swftest::PushValue::kString && v.text == holder;
               }) &&
        pushes(i + 1, integer(4)) && actions[i + 2].code == swftest::kActionGetProperty &&
        pushes(i + 3, integer(frame)) && actions[i + 4].code == 0x0F) {
      return true;
    }
  }
  return false;
}

// A slide's end is read where the main movie rests: the slide movie's send frame lets the main
// movie on by a flag alone (a jump of the main movie from there could land in its wait loop and
// be undone by the loop's own jump), and the rest frame reads whether the copy at 6 has come to
// that frame, to wait for the end or to go on, the last slide's to "END".
TEST_F(DividedMovie, RestFrameReadsTheSlideEndAtTheSlideMoviesSendFrame) {
  Root root;
  InstallFixture(root, "divided");
  const std::string output = root / "deck.swf";
  ASSERT_EQ(Convert(root, output, 1, 0), 0) << root.log();
  const MovieView main = ReadCompressed(output);
  ASSERT_TRUE(main.error.empty());
  for (int slide = 1; slide <= 2; ++slide) {
    SCOPED_TRACE("slide " + std::to_string(slide));
    const bool last = slide == 2;
    const MovieView sub = ReadCompressed(root / SlideMovieName(slide));
    int send = -1;
    for (int f = sub.FrameOf("LAST"); f >= 0 && f < static_cast<int>(sub.frames.size()); ++f) {
      const auto& actions = sub.frames[static_cast<size_t>(f)].actions;
      const std::vector<std::string> pushed = PushedStrings(actions);
      if (last ? JumpsToLabelAndPlays(actions, "END")
               : std::find(pushed.begin(), pushed.end(), "endwait") != pushed.end()) {
        send = f;
        break;
      }
    }
    ASSERT_GT(send, 0);
    if (!last) {
      EXPECT_FALSE(
          HasAction(sub.frames[static_cast<size_t>(send)].actions, swftest::kActionGotoLabel))
          << "the send jumps the main movie";
    }
    const int from = main.FrameOf(std::to_string(slide) + ".0");
    const int to = main.FrameOf(last ? "L1" : "2.0");
    int rest = -1;
    for (int f = from; f >= 0 && f < to && rest < 0; ++f) {
      if (ReadsCopyBefore(main.frames[static_cast<size_t>(f)].actions, "slide6",
                          static_cast<uint32_t>(send + 1))) {
        rest = f;
      }
    }
    ASSERT_GT(rest, from) << "no read of the send frame " << send + 1;
    const auto& actions = main.frames[static_cast<size_t>(rest)].actions;
    if (last) {
      EXPECT_TRUE(JumpsToLabelAndPlays(actions, "END"));
      EXPECT_TRUE(HasAction(actions, swftest::kActionStop));
    } else {
      // The copies stand (copyslide) as the main movie comes to rest; after the last-state
      // copy's click block, the read and the wait.
      const std::vector<std::string> pushed = PushedStrings(actions);
      ASSERT_GE(pushed.size(), 4U);
      EXPECT_NE(std::find(pushed.begin(), pushed.end(), "copyslide"), pushed.end());
      EXPECT_EQ(std::vector<std::string>(pushed.end() - 3, pushed.end()),
                (std::vector<std::string>{"", "slide6", "endwait"}));
      EXPECT_FALSE(HasAction(actions, swftest::kActionStop));
    }
  }
}

// The log names every file of the output, the slide movies of a divided movie among them (of a
// slide selection only the selected ones).
TEST_F(DividedMovie, LogNamesEachSlideMovie) {
  const struct {
    const char* division;
    const char* selection;
    std::vector<std::string> written;  // after the main movie, in the root
  } cases[] = {
      {"1", "", {"deck0001.swf", "deck0002.swf"}},
      {"1", "0002", {"deck0002.swf"}},
      {"2", "", {"deck/1.swf", "deck/2.swf"}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(std::string("DIVISION ") + t.division + ", SLIDENUMSTR " + t.selection);
    Root root;
    InstallFixture(root, "divided", [&](std::vector<std::string>& lines) {
      SetKey(lines, "DIVISION", t.division);
      SetKey(lines, "SLIDENUMSTR", t.selection);
    });
    const std::string output = root / "deck.swf";
    ASSERT_EQ(Convert(root, output, 1, 0), 0) << root.log();
    std::vector<std::string> expected = {output};
    for (const std::string& name : t.written) {
      ASSERT_TRUE(Exists(root / name)) << name;
      expected.push_back(root / name);
    }
    std::vector<std::string> logged;
    const std::string log = root.log();
    for (size_t at = log.find("outputfile:"); at != npos; at = log.find("outputfile:", at + 1)) {
      const size_t from = at + std::string("outputfile:").size();
      logged.push_back(log.substr(from, log.find("\r\n", from) - from));
    }
    EXPECT_EQ(logged, expected) << log;
  }
}

}  // namespace
}  // namespace conversion_test
