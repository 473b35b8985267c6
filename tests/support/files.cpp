/*
 * Gives tests a scratch folder and whole-file helpers built on std::filesystem and the standard
 * streams. The folder's destructor checks what the test left there before deleting it, so a bad
 * package fails the test that owns the folder. Byte-vector reads and writes go through the string
 * versions.
 */
#include "tests/support/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/html5check.h"

namespace testsupport {

TempFolder::TempFolder(const std::string& prefix) {
  std::string pattern = ::testing::TempDir() + prefix + "XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real name only once it succeeds. On
  // failure path_ stays empty, which tells the destructor there is nothing to check or remove.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed for " << pattern;
    return;
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  // Every HTML5 package a test leaves must be one its player can read.
  for (const std::string& complaint : CheckHtml5PackagesBelow(path_))
    ADD_FAILURE() << "HTML5 package check: " << complaint;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> TempFolder::Names() const { return NamesIn(path_); }

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened yields the end iterator, so the loop is skipped. Directory
  // order is unspecified, hence the sort below.
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  const std::string text = ReadAll(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

void WriteAll(const std::string& path, const std::string& bytes) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::error_code ec;
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteAll(path, std::string(bytes.begin(), bytes.end()));
}

size_t CountOf(const std::string& text, const std::string& needle) {
  size_t count = 0;
  // Stepping by one finds overlaps: "aa" in "aaa" matches at 0 and 1, giving 2.
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  // symlink_status looks at the link itself, not its target.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace testsupport

// libemf2svg keeps a few bytes of every conversion it never frees; nothing of ours can free them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libemf2svg.so\n"; }
