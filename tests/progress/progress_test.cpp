/*
 * Tests the two ways the engine reports progress and hears about a cancel: a dialog whose state is
 * read through CurrentProgressDialog, and a shared-memory channel to another process. For the
 * dialog, setters store the file name, pass and slide, and a later SetProgress or
 * SetProgressMessage builds the text from them. On the channel, the engine opens named events and
 * a mapping that the other side must have created first, writes an eight-byte record and signals
 * it; a cancel travels back through an event of its own. Both checks answer 1 to go on, and 0 on a
 * cancel or when nothing is open.
 */
#include "engine/driver/progress.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/stagebuild.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/ipc.h"
#include "tests/platform/ipc_child.h"
#include "tests/support/files.h"

namespace {

using driver::CurrentProgressDialog;
using platform::codepage::Ansi;
namespace ipc = platform::ipc;

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keeps this run's named objects apart from any other.
    const std::string scope = "progtest" + std::to_string(getpid()) + "_" +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_";
    // Has to be set before a named object is created or opened, because the two sides find each
    // other through the prefixed name.
    setenv("QOV_IPC_PREFIX", scope.c_str(), 1);
    driver::ResetProgressForLoad();
    // SetProgressExt overwrites these two settings and SetProgressExt2 copies them into its
    // record, so they start from known values.
    driver::Settings().OutputKind = 2;
    driver::Settings().SLIDECOUNT = 0;
  }
  void TearDown() override {
    // Also runs after tests that never opened the channel, so closing must accept a closed one.
    DestroyProgressExt();
    driver::ResetProgressForLoad();
    unsetenv("QOV_IPC_PREFIX");
  }
};

// ---- Dialog ----

TEST_F(ProgressTest, DialogTextsPerLanguageAndMode) {
  struct Case {
    int32_t mode;
    int32_t language;
    const char* caption;  // UTF-8
    const char* button;   // UTF-8
  };
  // Language 2 is the odd one: its AVI row expects the SWF caption, while languages 0 and 1 follow
  // the mode. The button text depends on the language alone.
  const Case cases[] = {
      {0, 0, "SWF変換状況", "ｷｬﾝｾﾙ"},
      {0, 1, "Convert to SWF Status", "Cancel"},
      {0, 2, "SWF変換状況", "ｷｬﾝｾﾙ"},
      {1, 0, "AVI変換状況", "ｷｬﾝｾﾙ"},
      {1, 1, "Convert to AVI Status", "Cancel"},
      {1, 2, "SWF変換状況", "ｷｬﾝｾﾙ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.language));
    // In the first round no dialog exists yet, so this must accept having nothing to close.
    DestroyProgress();
    if (c.mode == 0) {
      EXPECT_EQ(CreateProgress(c.language), 0);
    } else {
      driver::CreateAviProgress(c.language);
    }
    const auto& d = CurrentProgressDialog();
    EXPECT_TRUE(d.created);
    EXPECT_EQ(d.topmost, c.mode == 0);
    EXPECT_EQ(d.caption, Ansi(c.caption));
    EXPECT_EQ(d.buttonText, Ansi(c.button));
    EXPECT_EQ(d.rangeMin, 0);
    EXPECT_EQ(d.rangeMax, 100);
    EXPECT_EQ(CheckProgress(), 1);
  }
}

TEST_F(ProgressTest, SlideAndPassTexts) {
  CreateProgress(0);
  SetFileName("deck.ppt");
  SetPass(2);
  SetSlide(3);
  SetSlideAll(10);
  // Setting the members alone does not redraw.
  EXPECT_EQ(CurrentProgressDialog().text, "");

  // 70000 is 0x11170; its low 16 bits are 0x1170, which is 4464. The 0x18000 below leaves 0x8000,
  // which reads as -32768 when signed.
  EXPECT_EQ(SetProgress("START", 70000), 0);
  EXPECT_EQ(CurrentProgressDialog().text, "deck.ppt\nPASS 2\nSLIDE 3/10\nSTART");
  EXPECT_EQ(CurrentProgressDialog().position, 4464);  // low 16 bits, signed
  SetProgress("", 0x18000);
  EXPECT_EQ(CurrentProgressDialog().position, -32768);

  const std::string japanese = Ansi("変換中");
  SetProgressMessage(japanese.c_str());
  EXPECT_EQ(CurrentProgressDialog().text, "deck.ppt\nPASS 2\nSLIDE 3/10\n" + japanese);
  EXPECT_EQ(CurrentProgressDialog().position, -32768);  // a message leaves the bar

  // The pass text takes the place of the slide line as well as the message. The stored slide
  // numbers are untouched and come back in the last check.
  driver::SetProgressPassText("grab");
  EXPECT_EQ(CurrentProgressDialog().text, "deck.ppt\nPASS 2\ngrab");
  driver::SetProgressPosition(55);
  EXPECT_EQ(CurrentProgressDialog().position, 55);

  // The members outlive the window.
  DestroyProgress();
  CreateProgress(1);
  // A null message counts as empty: the text ends with the line break after the slide line.
  SetProgressMessage(nullptr);
  EXPECT_EQ(CurrentProgressDialog().text, "deck.ppt\nPASS 2\nSLIDE 3/10\n");
}

TEST_F(ProgressTest, CancelButtonAndCheckProgress) {
  EXPECT_EQ(CheckProgress(), 0);  // no dialog yet
  CreateProgress(0);
  EXPECT_EQ(CheckProgress(), 1);
  driver::PressProgressCancel();
  EXPECT_EQ(CheckProgress(), 0);
  EXPECT_TRUE(CurrentProgressDialog().created);  // Cancel leaves the dialog open
  DestroyProgress();
  EXPECT_FALSE(CurrentProgressDialog().created);
  EXPECT_EQ(CheckProgress(), 0);
  // A new dialog does not inherit the earlier press, so the check goes back to 1.
  CreateProgress(0);
  EXPECT_EQ(CheckProgress(), 1);
}

TEST_F(ProgressTest, UpdateStartedDuringAnUpdateIsDropped) {
  CreateProgress(1);
  SetFileName("f");
  std::vector<std::string> seen;
  // The observer runs inside the outer update. If its two calls were let through, the first would
  // redraw and call the observer again, and the dialog could end with inner and 99 instead of
  // outer and 10.
  driver::SetProgressObserver([&](const driver::ProgressDialog& d) {
    seen.push_back(d.text);
    SetProgressMessage("inner");  // as a decoder callback would, while the text is being set
    driver::SetProgressPosition(99);
  });
  SetProgress("outer", 10);
  // Removed before seen goes out of scope, as the lambda holds a reference to it.
  driver::SetProgressObserver(nullptr);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(CurrentProgressDialog().text, "f\nPASS 0\nSLIDE 0/0\nouter");
  EXPECT_EQ(CurrentProgressDialog().position, 10);
  EXPECT_EQ(CurrentProgressDialog().busy, 0);
  SetProgressMessage("next");  // the guard is free again
  EXPECT_EQ(CurrentProgressDialog().text, "f\nPASS 0\nSLIDE 0/0\nnext");
}

// ---- Shared-memory channel ----

TEST_F(ProgressTest, MonitorProcessSeesRecordsAndCancelReachesEngine) {
  EXPECT_EQ(CheckProgressExt(), 0);  // closed channel reads as cancel
  qovtest::Child monitor;
  ASSERT_TRUE(monitor.Start("progress_monitor", {"2"}));
  // The engine only opens the named objects and does not create them, so the test waits until the
  // monitor is ready; an earlier CreateProgressExt could fail with 2.
  ASSERT_EQ(monitor.ReadLine(), "ready");

  ASSERT_EQ(CreateProgressExt(), 0);
  EXPECT_TRUE(driver::ProgressChannelOpen());
  EXPECT_EQ(CheckProgressExt(), 1);

  EXPECT_EQ(SetProgressExt(2, 4, 3, 12), 0);
  EXPECT_EQ(driver::Settings().OutputKind, 4);
  EXPECT_EQ(driver::Settings().SLIDECOUNT, 12);
  // The record is four little-endian 16-bit fields in argument order: 2, 4, 3 and 12 become 0200,
  // 0400, 0300 and 0c00.
  EXPECT_EQ(monitor.ReadLine(), "record 0200040003000c00");

  // The second form keeps the phase count and total; positions are cut to 16 bits.
  EXPECT_EQ(SetProgressExt2(4, 70000), 0);
  // Here 4 and 12 come from the settings stored by the first call, and 70000 is cut to 0x1170,
  // whose bytes in memory are 70 11.
  EXPECT_EQ(monitor.ReadLine(),
            "record 040004007011"
            "0c00");

  EXPECT_EQ(monitor.ReadLine(), "cancel");
  // Once the monitor has ended, its cancel is already signalled, so the conversion below finds it
  // when it polls. The channel stays open on the engine's side.
  EXPECT_EQ(monitor.Wait(), 0);

  // A conversion polling the channel stops at once: result 1 and no movie left behind.
  {
    const testsupport::TempFolder folder("qov-cancel-");
    const std::string root = folder.path();
    ASSERT_FALSE(root.empty());
    ASSERT_TRUE(platform::fs::MakeDir(root + "/work"));
    const std::string description = root + "/work/convert.txt";
    ASSERT_TRUE(platform::fs::WriteFile(
        description, "SILENTMODE:2\r\nTEMPDIR:" + root + "/work/\r\nSIZEWIDTH:800\r\n"
                     "SIZEHEIGHT:600\r\nSLIDECOUNT:1\r\nDIVISION:0\r\nSLIDENUM:1\r\n"));
    const std::string movie = root + "/out.swf";
    // The conversion runs in this process on the same global settings and log, so the settings are
    // copied first and put back, and the log is reset afterwards.
    const driver::EngineSettings saved = driver::Settings();
    EXPECT_EQ(stagebuild(description.c_str(), movie.c_str(), 80, 100, 0, 0, 0, 0, 0), 1);
    driver::Settings() = saved;
    driver::CurrentLog() = driver::LogConfig{};
    EXPECT_FALSE(platform::fs::Exists(movie));
  }
  EXPECT_EQ(CheckProgressExt(), 1);  // the auto-reset event was taken by the conversion's poll

  EXPECT_EQ(DestroyProgressExt(), 0);
  EXPECT_FALSE(driver::ProgressChannelOpen());
  EXPECT_EQ(CheckProgressExt(), 0);
}

TEST_F(ProgressTest, RecordKeepsKindAndCountLeftByTheConversion) {
  ipc::Event posted, second, cancel;
  ipc::SharedMemory view;
  // The test plays the other side itself. These locals own the objects, which must stay alive
  // while the channel is in use.
  ASSERT_TRUE(posted.Create("QOVEVENT1") && second.Create("QOVEVENT2") &&
              cancel.Create("QOVEVENT3") && view.Create("QOVMAPFILE", 1024));
  ASSERT_EQ(CreateProgressExt(), 0);
  driver::Settings().OutputKind = 3;
  driver::Settings().SLIDECOUNT = 7;
  SetProgressExt2(3, -1);
  // Kind 3 and count 7 were set after the channel was opened, so they must be read at the time of
  // the call. Position -1 is stored as FF FF, and decoding has to extend the sign to give -1 and
  // not 65535.
  const unsigned char expected[8] = {3, 0, 3, 0, 0xFF, 0xFF, 7, 0};
  EXPECT_EQ(std::memcmp(view.data(), expected, 8), 0);
  EXPECT_EQ(posted.Wait(0), ipc::kSignalled);
  const auto record = driver::DecodeProgressRecord(static_cast<unsigned char*>(view.data()));
  EXPECT_EQ(record.position, -1);
}

TEST_F(ProgressTest, OpenFailsAndClosesEverythingWhenAnObjectIsMissing) {
  enum class Missing { Mapping, TinyMapping, SecondEvent };
  for (Missing missing : {Missing::Mapping, Missing::TinyMapping, Missing::SecondEvent}) {
    SCOPED_TRACE(static_cast<int>(missing));
    ipc::Event posted, second, cancel;
    ipc::SharedMemory view;
    ASSERT_TRUE(posted.Create("QOVEVENT1") && cancel.Create("QOVEVENT3"));
    if (missing != Missing::SecondEvent) {
      ASSERT_TRUE(second.Create("QOVEVENT2"));
    }
    // Four bytes cannot hold the eight-byte record, so opening must fail although the name exists.
    if (missing == Missing::TinyMapping) {
      ASSERT_TRUE(view.Create("QOVMAPFILE", 4));
    }
    if (missing == Missing::SecondEvent) {
      ASSERT_TRUE(view.Create("QOVMAPFILE", 1024));
    }

    EXPECT_EQ(CreateProgressExt(), 2);
    EXPECT_FALSE(driver::ProgressChannelOpen());
    SetProgressExt(2, 2, 1, 5);
    EXPECT_EQ(posted.Wait(0), ipc::kTimedOut);  // nothing posted
    // Nothing signals the cancel event in this test, so a 1 here would mean the channel is still
    // open.
    EXPECT_EQ(CheckProgressExt(), 0);           // the cancel event was closed again
    // The Mapping round has no view to look at. In the others the first byte would be 2 if the
    // record had been written.
    if (view.IsOpen()) {
      EXPECT_EQ(static_cast<unsigned char*>(view.data())[0], 0);
    }
  }
}

}  // namespace
