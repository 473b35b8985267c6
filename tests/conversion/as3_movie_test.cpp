// Whole conversions with the ActionScript 3 back end: the example presentation and the two-slide
// fixture compiled by the real compiler (the class spliced in after the first frame's tags, the
// frames and labels those of the AVM1 movie), and a conversion whose compiler cannot start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/driver/progress.h"
#include "platform/codepage.h"
#include "platform/ipc.h"
#include "platform/ui.h"
#include "tests/conversion/conversion_util.h"
#include "tests/support/as3compiler.h"
#include "tests/support/scopedenv.h"
#include "tests/support/swfdecode.h"
#include "tests/support/swfparser.h"

namespace conversion_test {
namespace {

using testsupport::CountOf;

class As3Movie : public entry_test::SettingsGuard {
 protected:
  void SetUp() override {
    SettingsGuard::SetUp();
    ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded()) << "libpicconv.so beside the engine";
    driver::ResetProgressForLoad();
  }
};

// The script mode asked for (FLASHVERSION 1 makes a version 9 movie in both).
LineEdit ScriptKeys(bool as3, const std::string& install) {
  return [=](std::vector<std::string>& lines) {
    SetKey(lines, "FLASHVERSION", "1");
    SetKey(lines, "ASVERSION", as3 ? "1" : "0");
    SetKey(lines, "INSTALLDIR", install);
  };
}

struct Converted {
  int32_t result = -1;
  std::string log;
  MovieView view;
};

// older: the bytes of a movie that stands at the output before the conversion ("" for none).
Converted ConvertExample(bool example, const LineEdit& edit, const std::string& install,
                         const swftest::Bytes& older = {}) {
  Root root;
  if (example) {
    InstallExample(root, install, edit);
  } else {
    InstallFixture(root, "single", edit);
  }
  if (!older.empty()) WriteAll(root / "deck.swf", std::string(older.begin(), older.end()));
  Converted c;
  c.result = Convert(root, root / "deck.swf", 0, 0);
  c.log = root.log();
  c.view = ReadMovie(root / "deck.swf");
  if (c.view.error.empty()) {
    const swftest::SwfParserResult parsed = swftest::RunSwfParser(root / "deck.swf");
    EXPECT_TRUE(parsed.ok) << parsed.problem << "\n" << parsed.output.substr(0, 4000);
    const bool scripted = !c.view.TagsOf(swftest::kTagDoAbc).empty();
    EXPECT_EQ(parsed.output.find("DoABC") != npos, scripted) << parsed.output.substr(0, 4000);
  }
  return c;
}

// Index of the first tag with the code, -1 when none.
int IndexOf(const swftest::Movie& m, uint16_t code) {
  for (size_t i = 0; i < m.tags.size(); ++i)
    if (m.tags[i].code == code) return static_cast<int>(i);
  return -1;
}

// Same frames and the same labels on them.
void ExpectSameTimeline(const MovieView& a, const MovieView& b) {
  ASSERT_EQ(a.frames.size(), b.frames.size());
  EXPECT_EQ(a.labels, b.labels);
  for (const std::string& label : a.labels) EXPECT_EQ(a.FrameOf(label), b.FrameOf(label)) << label;
}

TEST_F(As3Movie, RealCompilerClassSplicedAfterTheFirstFrame) {
  QOV_NEED_AS3_COMPILER(install);
  for (bool example : {true, false}) {
    SCOPED_TRACE(example ? "examples/deck" : "fixture single");
    const Converted as3 = ConvertExample(example, ScriptKeys(true, install), install);
    ASSERT_EQ(as3.result, 0) << as3.log;
    EXPECT_EQ(as3.log.find("ERRORINFO"), npos) << as3.log;
    ASSERT_TRUE(as3.view.error.empty()) << as3.view.error;
    EXPECT_EQ(as3.view.checkError, "");
    const swftest::Movie& m = as3.view.movie;
    EXPECT_EQ(m.header.version, 9);

    ASSERT_FALSE(m.tags.empty());
    ASSERT_EQ(m.tags[0].code, swftest::kTagFileAttributes);
    EXPECT_EQ(m.tags[0].body.at(0), 0x08);

    // One DoABC with the compiled class, in the first frame after its own tags, then the
    // SymbolClass that names the document class.
    ASSERT_EQ(as3.view.TagsOf(swftest::kTagDoAbc).size(), 1u);
    // (No button sounds: the first frame's stream is empty.)
    const int doAbc = IndexOf(m, swftest::kTagDoAbc);
    EXPECT_EQ(doAbc, 1);
    EXPECT_LT(doAbc, IndexOf(m, swftest::kTagShowFrame));
    const auto abc = swftest::DecodeDoAbc(m.tags[doAbc]);
    ASSERT_TRUE(abc.ok()) << abc.error;
    EXPECT_EQ(abc.value.flags, 1u);
    EXPECT_EQ(abc.value.name, "");
    const std::string code(abc.value.abc.begin(), abc.value.abc.end());
    EXPECT_EQ(code.substr(0, 4), std::string("\x10\x00\x2E\x00", 4));  // ABC 46.16
    EXPECT_NE(code.find("MainTimeline"), npos);
    ASSERT_EQ(m.tags[doAbc + 1].code, swftest::kTagSymbolClass);
    const auto symbols = swftest::DecodeSymbolClass(m.tags[doAbc + 1]);
    ASSERT_TRUE(symbols.ok()) << symbols.error;
    ASSERT_EQ(symbols.value.size(), 1u);
    EXPECT_EQ(symbols.value[0].id, 0);
    EXPECT_EQ(symbols.value[0].name.rfind("QOV_", 0), 0u) << symbols.value[0].name;
    EXPECT_EQ(symbols.value[0].name.substr(symbols.value[0].name.size() - 13), ".MainTimeline");

    const Converted avm1 = ConvertExample(example, ScriptKeys(false, install), install);
    ASSERT_EQ(avm1.result, 0) << avm1.log;
    ExpectSameTimeline(as3.view, avm1.view);
    EXPECT_EQ(avm1.view.TagsOf(swftest::kTagDoAbc).size(), 0u);
  }
}

// Without Java the failure is logged in every progress mode and the conversion's result is a
// failure (1); the older movie at the output stays as it was, and the log names no output.
TEST_F(As3Movie, WithoutJavaTheOlderMovieStaysAndTheFailureIsLogged) {
  testsupport::TempFolder empty("nojava");
  testsupport::ScopedEnv path("PATH", empty.path());
  const std::string install = empty.folder();
  const Converted avm1 = ConvertExample(false, ScriptKeys(false, install), install);
  ASSERT_EQ(avm1.result, 0) << avm1.log;
  const struct {
    int mode;
    std::string language, logged;
  } cases[] = {
      {0, "1", "ERRORINFO:Compiling AS3 failed."},
      {1, "1", "ERRORINFO:Compiling AS3 failed."},
      {2, "1", "ERRORINFO:Compiling AS3 failed."},
      {1, "0", platform::codepage::Ansi("ERRORINFO:AS3のコンパイルに失敗しました。")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("SILENTMODE " + std::to_string(c.mode) + ", LANGUAGE " + c.language);
    const LineEdit edit = [&](std::vector<std::string>& lines) {
      ScriptKeys(true, install)(lines);
      SetKey(lines, "SILENTMODE", std::to_string(c.mode));
      SetKey(lines, "LANGUAGE", c.language);
    };
    // The progress channel of the mode is open: the dialog (where the message box shows the
    // text too), or the shared memory and events of a caller in another process.
    testsupport::ScopedEnv scope("QOV_IPC_PREFIX", "as3movie" + std::to_string(getpid()) + "_");
    platform::ipc::Event posted, second, cancel;
    platform::ipc::SharedMemory view;
    if (c.mode == 0) CreateProgress(1);
    if (c.mode == 2) {
      ASSERT_TRUE(posted.Create("QOVEVENT1") && second.Create("QOVEVENT2") &&
                  cancel.Create("QOVEVENT3") && view.Create("QOVMAPFILE", 1024));
      ASSERT_EQ(CreateProgressExt(), 0);
    }
    platform::ui::MessageRecorder recorder;
    platform::ui::SetEchoToStandardError(false);
    const Converted failed = ConvertExample(false, edit, install, avm1.view.movie.data);
    platform::ui::SetEchoToStandardError(true);
    if (c.mode == 0) DestroyProgress();
    if (c.mode == 2) DestroyProgressExt();
    driver::ResetProgressForLoad();
    const auto shown = recorder.messages();
    ASSERT_EQ(shown.size(), c.mode == 0 ? 1u : 0u);
    if (c.mode == 0) {
      EXPECT_EQ(shown[0].text, "Compiling AS3 failed.");
    }
    EXPECT_EQ(failed.result, 1) << failed.log;
    EXPECT_EQ(CountOf(failed.log, c.logged), 1u) << failed.log;
    for (const std::string& named :
         {std::string("outputfile:"), platform::codepage::Ansi("出力ファイル:")}) {
      EXPECT_EQ(failed.log.find(named), npos) << failed.log;
    }
    ASSERT_TRUE(failed.view.error.empty()) << failed.view.error;
    EXPECT_TRUE(failed.view.movie.data == avm1.view.movie.data) << "the older movie was replaced";
  }
}

}  // namespace
}  // namespace conversion_test
