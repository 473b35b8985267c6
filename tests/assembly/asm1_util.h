// Helpers of the movie-assembly tests: a work folder with its temporary-file list, engine
// settings and log restored after each test, file reading and writing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/tempfiles.h"
#include "tests/support/files.h"
#include "tests/support/workfolder.h"

namespace asm1 {

using testsupport::ReadAll;
using testsupport::WriteAll;

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

inline std::string Fixture(const std::string& name) {
  return std::string(QOV_SOURCE_DIR) + "/tests/fixtures/assembly/" + name;
}

// A fresh work folder (ending in "/") with an empty "filelist.dat"; settings, the log switch
// and PATH are put back afterwards.
class WorkFolderTest : public testsupport::WorkFolderTest {
 protected:
  WorkFolderTest() : testsupport::WorkFolderTest("asm1_") {}
  void SetUp() override {
    if (const char* p = std::getenv("PATH")) savedPath_ = p;
    testsupport::WorkFolderTest::SetUp();
  }
  void ConfigureSettings() override {
    driver::ResetSettingsForConversion();
    driver::Settings().SILENTMODE = 1;
  }
  void TearDown() override {
    testsupport::WorkFolderTest::TearDown();
    setenv("PATH", savedPath_.c_str(), 1);
  }

  // The paths recorded in the work folder's "filelist.dat", in order.
  std::vector<std::string> Listed() const {
    std::string list = ReadAll(folder_ + driver::kTempListName);
    std::vector<std::string> paths;
    for (size_t at = 0; at + driver::kTempRecordSize <= list.size(); at += driver::kTempRecordSize)
      paths.emplace_back(list.c_str() + at);
    return paths;
  }
  bool IsListed(const std::string& path) const {
    for (const auto& p : Listed())
      if (p == path) return true;
    return false;
  }
  std::string LogText() const { return ReadAll(folder_ + "logfile.txt"); }

 private:
  std::string savedPath_;
};

}  // namespace asm1
