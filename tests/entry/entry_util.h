// Helpers of the entry tests: a temporary root with a work folder, description files written as
// the add-in writes them (CP932, CRLF), and a conversion driven line by line.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/driver/entry.h"
#include "platform/codepage.h"
#include "tests/support/files.h"

namespace entry_test {

constexpr size_t npos = std::string::npos;

using testsupport::Exists;
using testsupport::ReadAll;
using testsupport::WriteAll;

// Lines joined with CR LF, each UTF-8 literal turned into CP932.
inline std::string Crlf(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& line : lines) out += platform::codepage::Ansi(line) + "\r\n";
  return out;
}

// A root folder with "work/" (the work folder) and "logs/"; removed afterwards. Every HTML5
// package a test leaves below it must pass the package check (TempFolder): a package that places
// a character it never defines, or starts a sound its sound track lacks, fails the test.
class Root {
 public:
  Root() {
    std::filesystem::create_directory(dir_ / "work");
    std::filesystem::create_directory(dir_ / "logs");
  }
  Root(const Root&) = delete;
  Root& operator=(const Root&) = delete;

  const std::string& path() const { return dir_.path(); }
  std::string operator/(const std::string& name) const { return dir_ / name; }
  std::string work() const { return dir_ / "work/"; }
  std::string logs() const { return dir_ / "logs/"; }
  std::string description() const { return work() + "convert.txt"; }
  std::string log() const { return ReadAll(logs() + "logfile.txt"); }

  // The header lines every conversion needs, logging into logs/.
  std::vector<std::string> Header() const {
    return {"LOGFILE:1",      "LOGDIR:" + logs(), "TEMPDIR:" + work(), "SIZEWIDTH:800",
            "SIZEHEIGHT:600", "SLIDECOUNT:0",     "DIVISION:0"};
  }
  // The header of a conversion logging into logs/ with work/ as its work folder and a movie of
  // 800 x 600: the first lines, the common ones with SLIDECOUNT, the extra lines, and DIVISION
  // last (which opens the main movie).
  std::vector<std::string> ConversionHeader(const std::vector<std::string>& first,
                                            uint32_t slideCount,
                                            const std::vector<std::string>& extra,
                                            uint32_t division) const {
    std::vector<std::string> lines = first;
    const std::vector<std::string> common = {
        "LOGFILE:1",     "LOGDIR:" + logs(), "TEMPDIR:" + work(),
        "SIZEWIDTH:800", "SIZEHEIGHT:600",   "SLIDECOUNT:" + std::to_string(slideCount)};
    lines.insert(lines.end(), common.begin(), common.end());
    lines.insert(lines.end(), extra.begin(), extra.end());
    lines.push_back("DIVISION:" + std::to_string(division));
    return lines;
  }
  void Describe(const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& line : lines) text += platform::codepage::Ansi(line) + "\r\n";
    WriteAll(description(), text);
  }
  int32_t Run(const std::string& output) const {
    return stagebuild(description().c_str(), output.c_str(), 80, 100, 0, 0, 0, 0, 0);
  }

 private:
  testsupport::TempFolder dir_{"ent"};
};

// Keeps the engine settings and the log switch of the process as they were.
class SettingsGuard : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = driver::Settings(); }
  void TearDown() override {
    driver::Settings() = saved_;
    driver::CurrentLog() = driver::LogConfig{};
  }

 private:
  driver::EngineSettings saved_;
};

// A conversion set up as the entry sets it up, fed line by line.
inline std::unique_ptr<driver::Conversion> NewConversion(const std::string& output) {
  auto c = std::make_unique<driver::Conversion>();
  driver::StartConversion(
      *c, driver::CheckEntryArguments("convert.txt", output.c_str(), 80, 100, 0, 0, 0));
  return c;
}

inline void Feed(driver::Conversion& c, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) driver::OfferLine(c, platform::codepage::Ansi(line));
}

}  // namespace entry_test
