// The real ActionScript 3 compiler for the tests that need it: the install folder the build
// assembles (QOV_AS3_INSTALL, given to every test executable) with Java on the search path.
// Without it such a test reports "skipped: no AS3 compiler", or fails when QOV_REQUIRE_AS3 is
// set (as CI sets it). Header only.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/as3compiler.h"

namespace testsupport {

// The compiler's Java options as a fake "java" that prints its arguments one a line shows them.
inline std::string JavaOptionLines() {
  std::string lines;
  for (const char* option : platform::as3::kJavaOptions) lines += std::string(option) + "\n";
  return lines;
}

inline bool OnSearchPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  size_t at = 0;
  while (at <= dirs.size()) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > at ? dirs.substr(at, end - at) : ".";
    if (::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

// The install folder (ending in "/") when the compiler can run, else "".
inline std::string As3InstallFolder() {
  const std::string folder = QOV_AS3_INSTALL;
  for (const char* name : {"asc.jar", "builtin.abc", "flashglobal.abc"})
    if (::access((folder + name).c_str(), R_OK) != 0) return {};
  return OnSearchPath("java") ? folder : std::string();
}

inline bool As3CompilerRequired() {
  const char* v = std::getenv("QOV_REQUIRE_AS3");
  return v != nullptr && *v != '\0' && std::string(v) != "0";
}

}  // namespace testsupport

// Ends the test when `folder` (the compiler's install folder) is empty: skipped, or failed when
// the compiler is required.
#define QOV_END_WITHOUT_AS3_COMPILER(folder)                                                 \
  if ((folder).empty()) {                                                                    \
    if (testsupport::As3CompilerRequired()) FAIL() << "no AS3 compiler in " QOV_AS3_INSTALL; \
    GTEST_SKIP() << "skipped: no AS3 compiler";                                              \
  }

// Declares `folder` as the compiler's install folder, or ends the test as above.
#define QOV_NEED_AS3_COMPILER(folder)                         \
  const std::string folder = testsupport::As3InstallFolder(); \
  QOV_END_WITHOUT_AS3_COMPILER(folder)
