// Shared helpers of the SWF writer tests: a temporary folder, settings scopes, hex bytes and a
// runner for tables of (writer call, expected bytes, expected display line).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/swf/output.h"
#include "tests/support/files.h"
#include "tests/support/hexbytes.h"
#include "tests/support/swfdecode.h"

namespace swfa {

// A fresh folder (path ends with '/'), removed with its content.
class TempDir {
 public:
  TempDir() : path_(dir_.path().empty() ? std::string() : dir_.folder()) {}
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  testsupport::TempFolder dir_{"swfa_"};
  std::string path_;
};

// Conversion-start settings with the display list switched as asked; restored afterwards.
class SettingsScope {
 public:
  explicit SettingsScope(bool displayList = false, uint8_t scriptMode = 1)
      : saved_(driver::Settings()), savedLog_(driver::CurrentLog()) {
    driver::ResetSettingsForConversion();
    driver::Settings().DisplayListEnabled = displayList ? 1 : 0;
    driver::Settings().HTML5 = displayList ? 1 : 0;
    driver::Settings().ScriptMode = scriptMode;
  }
  ~SettingsScope() {
    driver::Settings() = saved_;
    driver::CurrentLog() = savedLog_;
  }

 private:
  driver::EngineSettings saved_;
  driver::LogConfig savedLog_;
};

inline bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

using testsupport::Hex;
using testsupport::ReadAll;
using testsupport::ReadBytes;
using testsupport::ToHex;
using testsupport::WriteBytes;

inline swftest::ByteView View(const swf::Bytes& b) { return swftest::ByteView(b.data(), b.size()); }

// One row of a writer table: the call, the exact bytes (hex) and the display line ("" = none).
struct WriterCase {
  std::string name;
  std::function<int32_t(swf::MovieFilePair&)> write;
  std::string hex;
  std::string line;
};

// What one writer call left in a ".dat" movie and its twin.
struct WriterResult {
  int32_t rc = -1;
  swf::Bytes bytes;
  bool twinExists = false;
  std::string twin;
};

inline WriterResult RunWriter(const TempDir& dir,
                              const std::function<int32_t(swf::MovieFilePair&)>& write) {
  const std::string movie = dir / "case.dat";
  WriterResult r;
  {
    swf::MovieFilePair pair = swf::CreateMovieFilePair(movie);
    r.rc = write(pair);
    swf::CloseMovieFilePair(pair);
  }
  r.bytes = ReadBytes(movie);
  r.twinExists = FileExists(movie + ".xml");
  if (r.twinExists) r.twin = ReadAll(movie + ".xml");
  std::filesystem::remove(movie);
  std::filesystem::remove(movie + ".xml");
  return r;
}

// Runs every row with the display list off and on: the bytes are the same both times, the line
// appears exactly when the list is on.
inline void RunWriterTable(const std::vector<WriterCase>& table, uint8_t scriptMode = 1) {
  TempDir dir;
  for (const auto& c : table) {
    for (bool on : {false, true}) {
      SCOPED_TRACE(c.name + (on ? " (display list on)" : " (display list off)"));
      SettingsScope settings(on, scriptMode);
      WriterResult r = RunWriter(dir, c.write);
      EXPECT_EQ(r.rc, 0);
      EXPECT_EQ(ToHex(r.bytes), ToHex(Hex(c.hex)));
      if (on) {
        EXPECT_TRUE(r.twinExists);
        EXPECT_EQ(r.twin, c.line.empty() ? std::string() : c.line + "\r\n");
      } else {
        EXPECT_FALSE(r.twinExists);
      }
    }
  }
}

// The tags in bytes (a tag stream without End), decoded independently.
inline swftest::Decoded<std::vector<swftest::Tag>> DecodeTagStream(swf::Bytes bytes) {
  bytes.push_back(0);
  bytes.push_back(0);
  return swftest::ParseTags(View(bytes));
}

// The PlaceObject2 a tag holds, decoded independently.
inline swftest::PlaceObject Place(const swftest::Tag& tag) {
  EXPECT_EQ(tag.code, swf::kTagPlaceObject2);
  auto p = swftest::DecodePlaceObject2(tag);
  EXPECT_TRUE(p.ok()) << p.error;
  return p.value;
}

}  // namespace swfa

namespace swfa {

// Log lines of the conversion go to dir's "logfile.txt" while this lives.
class LogScope {
 public:
  explicit LogScope(const TempDir& dir) : saved_(driver::CurrentLog()), dir_(dir.path()) {
    driver::CurrentLog().enabled = 1;
    driver::CurrentLog().folder = dir_;
  }
  ~LogScope() { driver::CurrentLog() = saved_; }
  std::string Text() const { return ReadAll(dir_ + "logfile.txt"); }

 private:
  driver::LogConfig saved_;
  std::string dir_;
};

}  // namespace swfa
