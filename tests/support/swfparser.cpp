#include "tests/support/swfparser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/process.h"
#include "tests/support/files.h"
#include "tests/support/swfdecode.h"

namespace swftest {

bool SwfParserAvailable() { return access(kSwfParserPath, X_OK) == 0; }

namespace {

// yaswfp 0.9.3 knows the language codes 1 to 5 only and fails a DefineFont2 whose code is 0
// ("none", as the font tag writes it). A movie with fonts is read as an uncompressed copy in
// which each font's code is 1, so every other byte of the fonts still goes through it. "" when
// the movie has no font (or does not decode: swfparser then reads it as it is).
std::string CopyWithLatinFonts(const std::string& path, const std::string& copy) {
  const Decoded<Movie> movie = ParseMovieFile(path);
  if (!movie.ok()) return "";
  Bytes bytes = movie.value.data;
  bool fonts = false;
  for (const Tag& tag : movie.value.tags) {
    if (tag.code != kTagDefineFont2 || tag.length < 4) continue;
    bytes.at(tag.offset + tag.headerSize + 3) = 1;
    fonts = true;
  }
  if (!fonts) return "";
  bytes.at(0) = 'F';
  testsupport::WriteBytes(copy, bytes);
  return copy;
}

}  // namespace

SwfParserResult RunSwfParser(const std::string& path) {
  static std::atomic<int> counter{0};
  SwfParserResult res;
  const std::string stem = ::testing::TempDir() + "swfparser-" + std::to_string(getpid()) + "-" +
                           std::to_string(counter++);
  const std::string out = stem + ".txt";
  const std::string latin = CopyWithLatinFonts(path, stem + ".swf");
  platform::process::Options options;
  options.stdoutFile = out;
  options.stderrFile = out;
  // It prints a line per field: with PYTHONUNBUFFERED set (as on some machines) each line is a
  // write of its own, a million and more for a large movie. Its output is a file: buffered.
  auto run = platform::process::Run(
      {"/usr/bin/env", "-u", "PYTHONUNBUFFERED", kSwfParserPath, "-e", latin.empty() ? path : latin},
      options, 300000);
  {
    std::ifstream in(out, std::ios::binary);
    res.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::error_code ec;
  std::filesystem::remove(out, ec);
  if (!latin.empty()) std::filesystem::remove(latin, ec);
  const std::string mark = " (FailingObject)";
  for (size_t at = res.output.find(mark); at != std::string::npos;
       at = res.output.find(mark, at + 1)) {
    size_t begin = res.output.rfind('\n', at);
    begin = begin == std::string::npos ? 0 : begin + 1;
    std::string name = res.output.substr(begin, at - begin);
    name.erase(0, name.find_first_not_of(" -"));
    res.failingTags.push_back(name);
  }
  res.ran = run.started && !run.timedOut;
  res.exitCode = run.exitCode;
  if (!run.started)
    res.problem = std::string("cannot start ") + kSwfParserPath;
  else if (run.timedOut)
    res.problem = "swfparser did not finish in time";
  else if (res.output.find("Traceback") != std::string::npos)
    res.problem = "swfparser raised an exception";
  else if (res.exitCode != 0)
    res.problem = "swfparser exited with " + std::to_string(res.exitCode);
  else if (res.output.find("(FailingObject)") != std::string::npos)
    res.problem = "swfparser could not parse a tag";
  res.ok = res.problem.empty();
  return res;
}

}  // namespace swftest
