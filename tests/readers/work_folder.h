// A temporary work folder for the reader tests, optionally filled with the export fixture.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/files.h"

namespace readers_test {

class WorkFolder {
 public:
  WorkFolder() { std::filesystem::create_directory(dir_ / "work"); }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  // The folder above the work folder (for files that must stay out of reach).
  const std::string& root() const { return dir_.path(); }
  // The work folder as the description file gives it: with a closing separator.
  std::string folder() const { return dir_ / "work/"; }
  std::string operator/(const std::string& name) const { return folder() + name; }

  // Copies the hand-written export (convert.htm, convert2.htm, deck_files) into the work folder.
  void CopyExportFixture() const {
    std::filesystem::copy(std::string(QOV_SOURCE_DIR) + "/tests/fixtures/export", dir_ / "work",
                          std::filesystem::copy_options::recursive);
  }

 private:
  testsupport::TempFolder dir_{"rdr"};
};

using testsupport::Exists;
using testsupport::ReadAll;
using testsupport::WriteAll;

}  // namespace readers_test
