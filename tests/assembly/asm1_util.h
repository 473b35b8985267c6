// Helpers of the movie-assembly tests: a work folder with its temporary-file list, engine
// settings and log restored after each test, file reading and writing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/driver/engine.h"
#include "engine/driver/log.h"
#include "engine/driver/tempfiles.h"
#include "tests/support/files.h"

namespace asm1 {

using testsupport::ReadAll;
using testsupport::WriteAll;

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

inline std::string Fixture(const std::string& name) {
  return std::string(QOV_SOURCE_DIR) + "/tests/fixtures/assembly/" + name;
}

// A fresh work folder (ending in "/") with an empty "filelist.dat"; settings, the log switch
// and PATH are put back afterwards.
class WorkFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSettings_ = driver::Settings();
    savedLog_ = driver::CurrentLog();
    if (const char* p = std::getenv("PATH")) savedPath_ = p;
    ASSERT_FALSE(dir_.path().empty());
    root_ = dir_.path();
    folder_ = root_ + "/";
    ASSERT_EQ(driver::CreateTempFileList(folder_), 0);
    driver::ResetSettingsForConversion();
    driver::Settings().SILENTMODE = 1;
    driver::CurrentLog().enabled = 1;
    driver::CurrentLog().folder = folder_;
  }
  void TearDown() override {
    driver::Settings() = savedSettings_;
    driver::CurrentLog() = savedLog_;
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

  std::string root_;
  std::string folder_;

 private:
  testsupport::TempFolder dir_{"asm1_"};
  driver::EngineSettings savedSettings_;
  driver::LogConfig savedLog_;
  std::string savedPath_;
};

}  // namespace asm1
