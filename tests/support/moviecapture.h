// A movie pair written into a temporary folder and read back (tag stream and display lines), bare
// tag streams split into tags, and the conversion log's ERRORINFO lines. Header only: it drives
// the engine's writer, which the decoder (swfdecode.h) must stay apart from.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/swf/output.h"
#include "tests/support/files.h"
#include "tests/support/hexbytes.h"
#include "tests/support/swfdecode.h"

namespace testsupport {

// What a writer put into a movie pair (a tag stream with a display-list twin).
struct Captured {
  int32_t result = -1;
  std::vector<uint8_t> movie;
  std::string displayList;
};

// Runs write on a fresh pair ("out.dat" and its twin), the display list on or off.
inline Captured Capture(const std::function<int32_t(swf::MovieFilePair&)>& write,
                        bool displayList = true) {
  TempFolder dir("cap");
  auto& settings = driver::Settings();
  const int32_t saved = settings.DisplayListEnabled;
  settings.DisplayListEnabled = displayList ? 1 : 0;
  Captured c;
  {
    swf::MovieFilePair pair = swf::CreateMovieFilePair(dir / "out.dat");
    EXPECT_TRUE(pair.MovieOpen());
    c.result = write(pair);
    swf::CloseMovieFilePair(pair);
  }
  settings.DisplayListEnabled = saved;
  c.movie = ReadBytes(dir / "out.dat");
  c.displayList = ReadAll(dir / "out.dat.xml");
  return c;
}

// The tags of a bare tag stream (an End tag is appended so the decoder's list rule holds).
inline std::vector<swftest::Tag> SplitTags(const std::vector<uint8_t>& stream) {
  std::vector<uint8_t> withEnd = stream;
  withEnd.push_back(0);
  withEnd.push_back(0);
  auto tags = swftest::ParseTags(withEnd);
  EXPECT_TRUE(tags.ok()) << tags.error << " in " << ToHex(stream);
  if (!tags.value.empty()) tags.value.pop_back();
  return tags.value;
}

// Turns the conversion log on into a folder of its own while alive.
class LogCapture {
 public:
  LogCapture() : saved_(driver::CurrentLog()) {
    driver::CurrentLog().enabled = 1;
    driver::CurrentLog().folder = dir_.folder();
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  ~LogCapture() { driver::CurrentLog() = saved_; }

  std::string Text() const { return ReadAll(dir_ / "logfile.txt"); }
  std::string Path() const { return dir_ / "logfile.txt"; }
  // How many ERRORINFO lines the log holds.
  int ErrorLines() const { return static_cast<int>(CountOf(Text(), "ERRORINFO:")); }

 private:
  TempFolder dir_{"log"};
  driver::LogConfig saved_;
};

}  // namespace testsupport
