// Helpers of the media tests: fixture media made by Debian's ffmpeg (test sources, no downloads),
// ffprobe's view of a file, and UTF-16LE timelines read back as ANSI lines.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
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

// Every frame ffmpeg decodes from each movie's first video stream, in order (none repeated or
// left out for a frame rate), each scaled to width x height grey levels by area averages: one
// list per movie, empty for a movie that cannot be decoded. One ffmpeg decodes them all.
inline std::vector<std::vector<std::vector<uint8_t>>> GreyFrames(
    const std::vector<std::string>& movies, int width, int height, const std::string& scratch) {
  std::vector<std::string> args;
  // One decoding thread each: the movies are short, and threads cost more than they save.
  for (const std::string& movie : movies) args.insert(args.end(), {"-threads", "1", "-i", movie});
  for (size_t i = 0; i < movies.size(); ++i) {
    args.insert(args.end(),
                {"-map", std::to_string(i) + ":v:0", "-fps_mode", "passthrough", "-vf",
                 "scale=" + std::to_string(width) + ":" + std::to_string(height) + ":flags=area",
                 "-f", "rawvideo", "-pix_fmt", "gray", scratch + std::to_string(i)});
  }
  const bool decoded = Ffmpeg(args);
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<std::vector<std::vector<uint8_t>>> all(movies.size());
  for (size_t i = 0; decoded && size > 0 && i < movies.size(); ++i) {
    const std::string bytes = testsupport::ReadAll(scratch + std::to_string(i));
    for (size_t at = 0; at + size <= bytes.size(); at += size) {
      all[i].emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                          bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    }
  }
  return all;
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
