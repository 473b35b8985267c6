// Helpers of the media tests: fixture media made by Debian's ffmpeg (test sources, no downloads),
// ffprobe's view of a file, and UTF-16LE timelines read back as ANSI lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/support/files.h"

namespace media_test {

// ffmpeg -v error -y <args>; true when it made its output.
inline bool Ffmpeg(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"ffmpeg", "-v", "error", "-nostdin", "-y"};
  argv.insert(argv.end(), args.begin(), args.end());
  return platform::process::Run(argv, {}, 60000).exitCode == 0;
}

// ffprobe's compact lines of the entries (e.g. "stream=codec_name,width").
inline std::string Probe(const std::string& path, const std::string& entries,
                         const std::string& scratch) {
  platform::process::Options o;
  o.stdoutFile = scratch;
  platform::process::Run(
      {"ffprobe", "-v", "error", "-show_entries", entries, "-of", "compact=nokey=0", path}, o,
      60000);
  return testsupport::ReadAll(scratch);
}

// The lines of a UTF-16LE file with its mark (ASCII only), CR LF taken off; a missing mark gives
// one line "no mark".
inline std::vector<std::string> ReadUtf16Lines(const std::string& path) {
  const std::string bytes = testsupport::ReadAll(path);
  if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return {"no mark"};
  std::string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(bytes[i]);
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

}  // namespace media_test
