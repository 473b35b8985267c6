// Helpers of the effect tests: a fixture (from tests/fixtures/effects or written by the test) run
// in this process or through the effect_harness program into a fresh work folder, and the
// fragments it leaves described tag by tag through the independent decoder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/effectfixture.h"
#include "tests/support/files.h"
#include "tests/support/framegrabcheck.h"
#include "tests/transitions/trans_util.h"

namespace effecttest {

struct HarnessRun {
  testsupport::TempFolder work{"eff"};
  int32_t exitCode = -1;
  std::string output;  // the harness's record lines

  bool Has(const std::string& name) const { return std::filesystem::exists(work / name); }
  // The tags of a fragment as short texts ("Move depth x,y ...", "Place ...", "Remove depth").
  std::vector<std::string> Tags(const std::string& name) const {
    return transtest::Describe(testsupport::SplitTags(testsupport::ReadBytes(work / name)));
  }
  std::string Bytes(const std::string& name) const { return testsupport::ReadAll(work / name); }
};

// The file of frame f of the harness's animation.
inline std::string Frame(int f) {
  char name[16];
  std::snprintf(name, sizeof name, "AN000000.%03d", f);
  return name;
}

// Runs the fixture (one setting a line) in this process, as the harness program does.
inline void RunHarness(HarnessRun& run, const std::string& fixture) {
  std::istringstream in(fixture);
  run.exitCode = effectfixture::RunFixture(in, run.work.folder(), run.output) ? 0 : 2;
}

// Runs the effect_harness program on the fixture text.
inline void RunHarnessProgram(HarnessRun& run, const std::string& fixture) {
  testsupport::TempFolder fixtures("fix");
  testsupport::WriteAll(fixtures / "request.txt", fixture);
  run.exitCode = testsupport::framegrabcheck::RunProgram(
      std::string(QOV_BINARY_DIR) + "/effect_harness",
      {fixtures / "request.txt", run.work.folder()}, fixtures / "out.txt");
  run.output = testsupport::ReadAll(fixtures / "out.txt");
}

// A fixture file of tests/fixtures/effects.
inline std::string Fixture(const std::string& name) {
  return testsupport::ReadAll(std::string(QOV_SOURCE_DIR) + "/tests/fixtures/effects/" + name);
}

}  // namespace effecttest
