// Helpers of the movie-assembly writer tests: a work folder with its temporary-file list and the
// ActionScript 3 sections, settings restored afterwards, a movie pair whose bytes and display
// lines are read back, hex bytes, and decoding through the independent test decoder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assembly/as3compile.h"
#include "engine/assembly/as3sections.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/tempfiles.h"
#include "engine/swf/output.h"
#include "tests/support/files.h"
#include "tests/support/hexbytes.h"
#include "tests/support/moviecapture.h"
#include "tests/support/swfdecode.h"
#include "tests/support/workfolder.h"

namespace asm2 {

using testsupport::Hex;
using testsupport::ReadAll;
using testsupport::SplitTags;
using testsupport::ToHex;
using testsupport::WriteAll;

inline swf::Bytes ToBytes(const std::string& s) { return swf::Bytes(s.begin(), s.end()); }

// A fresh work folder (ending in "/") with "filelist.dat" and the section files of a main movie
// (suffix ".AS"); settings and the log switch are put back afterwards.
class WorkFolderTest : public testsupport::WorkFolderTest {
 protected:
  WorkFolderTest() : testsupport::WorkFolderTest("asm2_") {}
  void ConfigureSettings() override {
    driver::ResetSettingsForConversion();
    driver::Settings().SILENTMODE = 1;
    driver::Settings().SectionSuffix = ".AS";
    driver::Settings().ScriptMode = 1;
    driver::Settings().SwfVersion = 10;
  }
  void SetUp() override {
    testsupport::WorkFolderTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(assembly::CreateOtherClassSection(folder_), 0);
    ASSERT_EQ(assembly::CreateClassSection(folder_), 0);
    ASSERT_EQ(assembly::CreateMainVarSection(folder_), 0);
    ASSERT_EQ(assembly::CreateFunctionSection(folder_), 0);
    ASSERT_EQ(assembly::CreateBeforeAnimSection(folder_), 0);
    ASSERT_EQ(assembly::CreateSymbolClassList(folder_), 0);
    flags_ = std::make_unique<assembly::FrameScriptFlags>();
    flags_->fill(0);
  }

  void SetMode(uint8_t scriptMode, uint16_t asOption = 0, bool displayList = false) {
    auto& s = driver::Settings();
    s.ScriptMode = scriptMode;
    s.AsOption = asOption;
    s.DisplayListEnabled = displayList ? 1 : 0;
    s.HTML5 = displayList ? 1 : 0;
  }

  // Runs write on a fresh pair "<name>" (twin "<name>.xml" while the display list is on) and
  // keeps what reached the movie and the display list.
  int32_t Capture(const std::function<int32_t(swf::MovieFilePair&)>& write,
                  const std::string& name = "movie.dat") {
    const std::string path = folder_ + name;
    int32_t rc;
    {
      swf::MovieFilePair pair = swf::CreateMovieFilePair(path);
      EXPECT_TRUE(pair.MovieOpen());
      rc = write(pair);
      swf::CloseMovieFilePair(pair);
    }
    movie_ = ToBytes(ReadAll(path));
    lines_ = ReadAll(path + ".xml");
    return rc;
  }

  std::string FrameScript(uint16_t frame) const {
    return ReadAll(assembly::SectionPath(folder_, assembly::FrameScriptName(frame)));
  }
  std::string AnimScript(uint16_t animation, uint16_t offset) const {
    return ReadAll(
        assembly::SectionPath(folder_, assembly::FrameAnimScriptName(animation, offset)));
  }
  std::string Section(const char* name) const {
    return ReadAll(assembly::SectionPath(folder_, name));
  }
  std::string LogText() const { return ReadAll(folder_ + "logfile.txt"); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(folder_ + name); }

  std::unique_ptr<assembly::FrameScriptFlags> flags_;
  swf::Bytes movie_;
  std::string lines_;
};

}  // namespace asm2
