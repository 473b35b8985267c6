// The scratch folder of a fuzz target's process: made once under the temporary folder, removed
// with everything in it when the process exits.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzsupport {

// Makes the folder "<temp>/<prefix>XXXXXX" and returns its path (no trailing "/"); call once.
inline std::string MakeScratchFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) abort();
  static std::string removeAtExit = pattern;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(removeAtExit, ec);
  });
  return pattern;
}

}  // namespace fuzzsupport
