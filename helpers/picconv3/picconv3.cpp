/*
 * Runs each picture conversion in a separate program and offers the operations as C functions. An
 * exported call turns its arguments into strings, and RunConverter puts the program path and
 * operation number in front and waits for an exit code. The png2jpg family also reads the
 * picture's size back from a text file, while the other conversions translate the exit code alone.
 * The install folder is the only state kept between calls, so SetInstallDir has to come before the
 * first conversion.
 */
#include "helpers/picconv3/picconv3.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/fs.h"
#include "platform/process.h"

namespace picconv3 {
namespace {

// A function-local static is built on first use, so the lock is ready even for a call made during
// another file's static initialisation.
std::mutex& FolderLock() {
  static std::mutex lock;
  return lock;
}
std::string& Folder() {
  static std::string folder;
  return folder;
}

// A null pointer becomes an empty string, so the field still holds its place in the argument list.
std::string Text(const char* text) { return text != nullptr ? text : ""; }

// Keeps only the low 16 bits, read as unsigned: 80 stays 80, 65616 also gives 80, and -1 gives
// 65535. No clamping to a quality range happens here.
std::string Quality(int32_t quality) {
  return std::to_string(static_cast<uint16_t>(static_cast<uint32_t>(quality) & 0xFFFF));
}

// The program's exit code; -1 when it cannot be started.
int32_t RunConverter(int32_t op, const std::vector<std::string>& fields) {
  std::string folder;
  {
    // The folder is copied under the lock and the lock released before the program runs, so a long
    // conversion does not hold up other threads.
    std::lock_guard<std::mutex> hold(FolderLock());
    folder = Folder();
  }
  const platform::process::Result r =
      platform::process::Run(OperationArguments(folder, op, fields));
  return r.started ? r.exitCode : -1;
}

// The program's exit code 2: a file of the operation could not be written.
constexpr int32_t kProgramNotWritten = 2;

// The negative test must come first: RunConverter's -1 would otherwise fall through to kFailed.
int32_t PlainResult(int32_t exitCode) {
  if (exitCode < 0) return kNotStarted;
  if (exitCode == kProgramNotWritten) return kNotWritten;
  return exitCode == 0 ? kStarted : kFailed;
}

// A whole line of decimal digits (an optional sign and trailing white space allowed).
bool ReadNumber(std::string_view line, int32_t& value) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  // Eleven characters fit the longest int32_t, -2147483648.
  if (line.empty() || line.size() > 11) return false;
  const std::string text(line);
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(text.c_str(), &end, 10);
  // The range test matters where long is 64 bits: 2147483648 parses without errno there but does
  // not fit value, which is left untouched on failure.
  if (end == text.c_str() || *end != '\0' || errno != 0 || n < INT32_MIN || n > INT32_MAX) {
    return false;
  }
  value = static_cast<int32_t>(n);
  return true;
}

// Success is judged by the reply, not the exit code: two readable lines, width then height, set
// done to 1 and return 0. Otherwise exit code 2 gives kNotWritten and anything else, a failed
// start included, gives 1.
int32_t ConvertPng(int32_t op, int32_t* width, int32_t* height, const char* png, const char* jpeg,
                   const char* firstExtra, int32_t quality, int16_t* done,
                   const char* secondExtra) {
  int32_t w = 0, h = 0;
  int16_t flag = 0;
  const std::string reply = Text(png) + ".txt";
  // A reply of an earlier run must never pass for this one's.
  platform::fs::RemoveFile(reply);
  const int32_t exitCode = RunConverter(
      op, {Text(png), Text(jpeg), Text(firstExtra), Quality(quality), Text(secondExtra), reply});
  std::string bytes;
  if (platform::fs::IsRegularFile(reply) && platform::fs::ReadFile(reply, bytes, 4096)) {
    const size_t firstEnd = bytes.find('\n');
    const std::string_view first = std::string_view(bytes).substr(0, firstEnd);
    // The width is kept even if the height is missing: "640" alone reports 640, 0 and done 0,
    // while "640\n480" succeeds without a final newline.
    if (ReadNumber(first, w) && firstEnd != std::string::npos) {
      const std::string_view rest = std::string_view(bytes).substr(firstEnd + 1);
      if (ReadNumber(rest.substr(0, rest.find('\n')), h)) flag = 1;
    }
  }
  platform::fs::RemoveFile(reply);
  if (flag == 0) h = 0;
  // Each output pointer may be null, and those given are written on failure too.
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  if (done != nullptr) *done = flag;
  if (flag == 1) return 0;
  return exitCode == kProgramNotWritten ? kNotWritten : 1;
}

}  // namespace

std::vector<std::string> OperationArguments(const std::string& installDir, int32_t op,
                                            const std::vector<std::string>& fields) {
  // Fields follow the operation number by position, one argument each, so spaces in a path need no
  // quoting here.
  std::vector<std::string> argv{installDir + "/picconv3", std::to_string(op)};
  argv.insert(argv.end(), fields.begin(), fields.end());
  return argv;
}

}  // namespace picconv3

using namespace picconv3;

extern "C" int32_t SetInstallDir(const char* folder) {
  std::lock_guard<std::mutex> hold(FolderLock());
  Folder() = Text(folder);
  return 0;
}

extern "C" int32_t GDIPLUSStart(void) { return 0; }
extern "C" int32_t GDIPLUSEnd(void) { return 0; }

extern "C" int32_t png2jpg(int32_t* width, int32_t* height, const char* png, const char* jpeg,
                           const char* firstExtra, int32_t quality, int16_t* done,
                           const char* secondExtra) {
  return ConvertPng(0, width, height, png, jpeg, firstExtra, quality, done, secondExtra);
}
extern "C" int32_t png2jpg2(int32_t* width, int32_t* height, const char* png, const char* jpeg,
                            const char* firstExtra, int32_t quality, int16_t* done,
                            const char* secondExtra) {
  return ConvertPng(2, width, height, png, jpeg, firstExtra, quality, done, secondExtra);
}
extern "C" int32_t png2jpg3(int32_t* width, int32_t* height, const char* png, const char* jpeg,
                            const char* firstExtra, int32_t quality, int16_t* done,
                            const char* secondExtra) {
  return ConvertPng(3, width, height, png, jpeg, firstExtra, quality, done, secondExtra);
}
extern "C" int32_t png2png(const char* source, const char* target) {
  return PlainResult(RunConverter(1, {Text(source), Text(target)}));
}
extern "C" int32_t png2png3(const char* source, const char* target) {
  return PlainResult(RunConverter(4, {Text(source), Text(target)}));
}
extern "C" int32_t pngresize(const char* source, const char* target, int32_t size) {
  return PlainResult(RunConverter(5, {Text(source), Text(target), std::to_string(size)}));
}
// The last parameter is accepted but ignored.
extern "C" int32_t bmp2jpg(const char* bmp, const char* jpeg, int32_t width, int32_t height,
                           int32_t quality, int32_t) {
  return PlainResult(RunConverter(
      6, {Text(bmp), Text(jpeg), std::to_string(width), std::to_string(height), Quality(quality)}));
}
