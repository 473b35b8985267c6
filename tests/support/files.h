// Temporary folders and whole-file reads and writes shared by the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder under the test temporary folder ("<prefix>XXXXXX"), removed with everything in
// it afterwards. A folder that cannot be made is a test failure, and so is an HTML5 package left
// in it that fails the package check (html5check.h).
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "tmp");
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  // The folder without a closing separator, and with one (as work folders are given).
  const std::string& path() const { return path_; }
  std::string folder() const { return path_ + "/"; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Names of the entries in the folder, sorted.
  std::vector<std::string> Names() const;

 private:
  std::string path_;
};

// Names of the entries in a folder, sorted (empty when it cannot be read).
std::vector<std::string> NamesIn(const std::string& folder);

// The whole file; empty when it cannot be read.
std::string ReadAll(const std::string& path);
std::vector<uint8_t> ReadBytes(const std::string& path);

// Replaces the file with bytes, making its missing parent folders first.
void WriteAll(const std::string& path, const std::string& bytes);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// How many times needle stands in text (counted from every position, so overlaps count).
size_t CountOf(const std::string& text, const std::string& needle);

// Something stands at path (a link counts, even a dangling one).
bool Exists(const std::string& path);

}  // namespace testsupport
