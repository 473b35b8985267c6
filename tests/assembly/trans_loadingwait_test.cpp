/*
 * Checks the two frames that hold a movie until it is fully loaded, in their AVM1 and ActionScript
 * 3 forms. The helpers at the top build the expected tags by hand, and the fixture's Write runs
 * the writer on a fresh movie pair, closes it and reads back the movie bytes and the display
 * lines. The tests then compare these with the expected bytes, or with the section files and flags
 * that carry the scripts in ActionScript 3. The settings must be in place before Write, because
 * they choose the form.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assembly/as3sections.h"
#include "engine/assembly/loadingwait.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/tempfiles.h"
#include "engine/swf/output.h"
#include "tests/support/files.h"
#include "tests/support/swfdecode.h"
#include "tests/support/workfolder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::ReadAll;

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The terminating zero is not copied, so the part after a name has to begin with it.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The loaded check whose jump goes to frame index `target`.
Bytes WaitLoadedDoAction(uint16_t target) {
  // The sizes must fit together: 68 counts all bytes after the six of the tag header, and 0x10 is
  // one type byte, the 14 letters of getBytesLoaded and its zero. The branch skips 6 bytes, the 5
  // of the frame jump and the 1 of play, so it ends on the closing zero.
  return Concat(
      {{0x3F, 0x03, 68, 0, 0, 0},
       {0x96, 0x05, 0x00, 0x07, 0, 0, 0, 0},
       {0x96, 0x10, 0x00, 0x00},
       Text("getBytesLoaded"),
       {0x00, 0x3D},
       {0x96, 0x05, 0x00, 0x07, 0, 0, 0, 0},
       {0x96, 0x0F, 0x00, 0x00},
       Text("getBytesTotal"),
       {0x00, 0x3D, 0x48},
       {0x9D, 0x02, 0x00, 0x06, 0x00},
       {0x81, 0x02, 0x00, static_cast<uint8_t>(target), static_cast<uint8_t>(target >> 8)},
       {0x06, 0x00}});
}

Bytes GotoPlayDoAction(uint16_t target) {
  // The body of 7 bytes fits the short tag header, where the check needs the long one. The target
  // is stored low byte first: 300 becomes 2C 01.
  return {
      0x07, 0x03, 0x81, 0x02, 0x00, static_cast<uint8_t>(target), static_cast<uint8_t>(target >> 8),
      0x06, 0x00};
}

const Bytes kShowFrame = {0x40, 0x00};

class LoadingWaitTest : public testsupport::WorkFolderTest {
 protected:
  LoadingWaitTest() : testsupport::WorkFolderTest("transwait") {}
  void ConfigureSettings() override {
    driver::Settings().SectionSuffix = ".ASSUB";
    // Needed for the display lines that the tests read from the .xml file.
    driver::Settings().DisplayListEnabled = 1;
  }
  void SetUp() override {
    testsupport::WorkFolderTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so it has to be asked for here
    // before going on.
    if (HasFatalFailure()) return;
    flags_ = std::make_unique<assembly::FrameScriptFlags>();
    // Starts from zero so that a 1 found later was set by the writer.
    flags_->fill(0);
  }

  // Writes the wait frames at frame index f into a fresh movie pair.
  void Write(uint16_t f) {
    const std::string path = folder_ + "slide.dat";
    {
      swf::MovieFilePair pair = swf::CreateMovieFilePair(path);
      // This leaves only Write, not the test that called it.
      ASSERT_TRUE(pair.MovieOpen());
      EXPECT_EQ(assembly::WriteLoadingWaitFrames(pair, folder_, f, flags_.get()), 0);
      // The pair is closed before the files are read back, so that everything written is in them.
      swf::CloseMovieFilePair(pair);
    }
    movie_ = Text(ReadAll(path));
    lines_ = ReadAll(path + ".xml");
  }
  std::string FrameScript(uint16_t frame) const {
    return ReadAll(assembly::SectionPath(folder_, assembly::FrameScriptName(frame)));
  }

  // Indexed by the frame index from 0, unlike the frame numbers inside the scripts.
  std::unique_ptr<assembly::FrameScriptFlags> flags_;
  Bytes movie_;
  std::string lines_;
};

// AVM1: frame f checks the loading state (when loaded: frame f + 2 and play), frame f + 1 jumps
// back to frame f.
TEST_F(LoadingWaitTest, ActionBytes) {
  driver::Settings().ScriptMode = 1;
  // Index 300 needs both bytes of the jump target, which index 1 would not show: 302 is stored as
  // 2E 01.
  for (uint16_t f : {uint16_t{1}, uint16_t{300}}) {
    SCOPED_TRACE(f);
    Write(f);
    EXPECT_EQ(movie_, Concat({WaitLoadedDoAction(static_cast<uint16_t>(f + 2)), kShowFrame,
                              GotoPlayDoAction(f), kShowFrame}));
    EXPECT_EQ(lines_, "<showframe/>\r\n<showframe/>\r\n");
    EXPECT_EQ(FrameScript(f), "");

    // The independent decoder reads the check: its branch lands on the End.
    Bytes stream = movie_;
    // The wait frames carry no End tag, and the appended one makes five tags: two scripts, two
    // frames and the End.
    stream.insert(stream.end(), {0, 0});
    const auto tags = swftest::ParseTags(stream);
    ASSERT_TRUE(tags.ok()) << tags.error;
    ASSERT_EQ(tags.value.size(), 5u);
    EXPECT_EQ(tags.value[0].length, 68u);
    const auto actions = swftest::DecodeDoAction(tags.value[0]);
    ASSERT_TRUE(actions.ok()) << actions.error;
    // The closing zero is not counted as an action, so the branch is at 7, the jump at 8 and play
    // at 9.
    ASSERT_EQ(actions.value.size(), 10u);
    EXPECT_EQ(actions.value[7].code, swftest::kActionIf);
    EXPECT_EQ(actions.value[8].code, swftest::kActionGotoFrame);
    EXPECT_EQ(actions.value[8].ints.at(0), f + 2);
  }
}

// ActionScript 3: the same loop as frame scripts (frames count from 1 there); the movie gets
// the two frames only.
TEST_F(LoadingWaitTest, FrameScripts) {
  driver::Settings().ScriptMode = 3;
  struct Case {
    uint16_t f;
    const char* check;
    const char* back;
  };
  // Index f is frame f + 1 in the script. For f = 1 the check goes on to index 3, written as 4,
  // and the way back to index 1 is written as 2.
  const Case cases[] = {
      {1,
       "if (root.loaderInfo.bytesLoaded==root.loaderInfo.bytesTotal)\r\n{root.gotoAndPlay(4);}\r\n",
       "root.gotoAndPlay(2);"},
      {300,
       "if (root.loaderInfo.bytesLoaded==root.loaderInfo.bytesTotal)\r\n"
       "{root.gotoAndPlay(303);}\r\n",
       "root.gotoAndPlay(301);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f);
    Write(c.f);
    EXPECT_EQ(movie_, Concat({kShowFrame, kShowFrame}));
    EXPECT_EQ(lines_, "<showframe/>\r\n<showframe/>\r\n");
    EXPECT_EQ(FrameScript(c.f), c.check);
    EXPECT_EQ(FrameScript(c.f + 1), c.back);
    // Both frames must be flagged as having a script, not just the one with the check.
    EXPECT_EQ((*flags_)[c.f], 1);
    EXPECT_EQ((*flags_)[c.f + 1], 1);
  }
}

// User actions replace the generated AVM1 scripts: only the frames remain.
TEST_F(LoadingWaitTest, UserActionsReplaceTheChecks) {
  driver::Settings().ScriptMode = 1;
  driver::Settings().AsOption = 1;
  Write(1);
  EXPECT_EQ(movie_, Concat({kShowFrame, kShowFrame}));
}

// The check itself: nothing for ScriptMode 3; written for any other mode.
TEST_F(LoadingWaitTest, WaitLoadedActionByMode) {
  struct Case {
    uint8_t scriptMode;
    uint16_t asOption;
    bool written;
  };
  // With ScriptMode 1 only AsOption 1 suppresses the check; 2 still writes it.
  const Case cases[] = {{1, 0, true}, {2, 0, true}, {3, 0, false}, {1, 1, false}, {1, 2, true}};
  for (const Case& c : cases) {
    // Both settings are set for each case, since a value left from the case before would change
    // the result.
    driver::Settings().ScriptMode = c.scriptMode;
    driver::Settings().AsOption = c.asOption;
    const std::string path = folder_ + "check.dat";
    {
      swf::MovieFilePair pair = swf::CreateMovieFilePair(path);
      // Writing nothing also counts as success and returns 0. Index 1 gives the jump target 3.
      EXPECT_EQ(assembly::WriteWaitLoadedAction(pair, 1), 0);
      swf::CloseMovieFilePair(pair);
    }
    EXPECT_EQ(Text(ReadAll(path)), c.written ? WaitLoadedDoAction(3) : Bytes{})
        << int{c.scriptMode} << " " << c.asOption;
  }
}

}  // namespace
