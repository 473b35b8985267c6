// A test with a fresh work folder (ending in "/") that holds an empty temporary-file list and
// the conversion log; the engine settings and the log switch are put back afterwards. Header
// only: it drives the engine, which the decoder (swfdecode.h) must stay apart from.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/tempfiles.h"
#include "tests/support/files.h"

namespace testsupport {

class WorkFolderTest : public ::testing::Test {
 protected:
  explicit WorkFolderTest(const std::string& prefix = "work") : dir_(prefix) {}

  // Derived set-ups call this first and stop when it failed (HasFatalFailure()).
  void SetUp() override {
    savedSettings_ = driver::Settings();
    savedLog_ = driver::CurrentLog();
    ASSERT_FALSE(dir_.path().empty());
    root_ = dir_.path();
    folder_ = root_ + "/";
    ASSERT_EQ(driver::CreateTempFileList(folder_), 0);
    ConfigureSettings();
    driver::CurrentLog().enabled = 1;
    driver::CurrentLog().folder = folder_;
  }
  // The test's engine settings, made before the log is switched on (a settings reset for a
  // conversion switches the log off).
  virtual void ConfigureSettings() {}
  // The folder's HTML5 packages are checked when it goes (TempFolder).
  void TearDown() override {
    driver::Settings() = savedSettings_;
    driver::CurrentLog() = savedLog_;
  }

  std::string root_;    // the folder without a closing separator
  std::string folder_;  // with one, as work folders are given

 private:
  TempFolder dir_;
  driver::EngineSettings savedSettings_;
  driver::LogConfig savedLog_;
};

}  // namespace testsupport
