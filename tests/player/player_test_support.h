// Shared pieces of the player page tests: a temporary folder, whole-file reads and writes, the
// engine settings and log put back after each test, and the XML well-formedness check.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/support/files.h"
#include "tests/support/xmlcheck.h"

namespace player::testing_support {

struct TestDir : testsupport::TempFolder {
  TestDir() : TempFolder("ply") {}
};

using testsupport::ReadAll;
using testsupport::WriteAll;

// Each test starts from the settings of a freshly loaded engine, English texts, and a log in
// its own folder; everything is put back afterwards.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver::ResetSettingsForLoad();
    driver::Settings().LANGUAGE = 1;
    driver::CurrentLog() = {1, dir.folder() + "log/"};
  }
  void TearDown() override {
    driver::ResetSettingsForLoad();
    driver::CurrentLog() = {};
  }
  std::string LogText() const { return ReadAll(dir / "log/logfile.txt"); }
  // The text of every log line, without its time stamp and CR LF.
  std::vector<std::string> LogMessages() const {
    std::vector<std::string> out;
    const std::string log = LogText();
    size_t start = 0;
    while (start < log.size()) {
      size_t end = log.find("\r\n", start);
      if (end == std::string::npos) end = log.size();
      out.push_back(log.substr(start + 20, end - start - 20));
      start = end + 2;
    }
    return out;
  }

  TestDir dir;
};

using testsupport::IsWellFormedXml;

}  // namespace player::testing_support
