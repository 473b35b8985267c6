#include "engine/core/tempfiles.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/core/utils.h"
#include "engine/core/writefailure.h"

namespace driver {
namespace {

using platform::fs::File;

bool IsSep(char c) { return c == '\\' || c == '/'; }

// folder + name, with a separator between them when the folder lacks its closing one.
std::string Join(const std::string& folder, std::string_view name) {
  std::string out = folder;
  if (!out.empty() && platform::fs::LastSeparator(out) != out.size() - 1) out += '/';
  out += name;
  return out;
}

std::string ListPath(const std::string& folder) { return Join(folder, kTempListName); }

// A path as the list stores it: up to its first zero byte.
std::string_view AsText(const std::string& path) {
  return std::string_view(path.c_str(), std::strlen(path.c_str()));
}

// True when the folder is the work folder or lies inside it without a symlink on the way.
bool IsFolderWithin(const std::string& workFolder, const std::string& folder) {
  // Asks about a name that does not exist in the folder: such a name is no symlink, so only the
  // folder's own position decides.
  std::string probe = Join(folder, "qov-probe");
  for (int i = 0; i < 16 && platform::fs::Exists(probe); ++i) probe += '_';
  return !platform::fs::Exists(probe) && platform::fs::IsInside(workFolder, probe);
}

// A listed path may be deleted when its last component is a plain name whose parent lies within
// the work folder. The last component itself may be a symlink: removing it removes only the link.
bool MayDelete(const std::string& workFolder, const std::string& path) {
  const size_t sep = platform::fs::LastSeparator(path);
  if (sep == std::string::npos) return false;  // a bare name would be taken from the current folder
  const std::string name = path.substr(sep + 1);
  if (name.empty() || name == "." || name == "..") return false;
  const std::string parent = sep == 0 ? path.substr(0, 1) : path.substr(0, sep);
  return IsFolderWithin(workFolder, parent);
}

// The records of the last list read, kept while the file is unchanged: a conversion asks about
// every work file it creates, and reading the whole list each time grows with the square of the
// slides. The file's identity, size and change times tell whether it changed; our own appends
// and truncations keep the copy current. (A rewrite by another program to the same size within
// one tick of the file system's clock would go unseen; nothing else writes these lists.)
struct ListState {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
};

struct ListCache {
  std::mutex lock;
  bool valid = false;
  std::string native;  // the list's path as opened
  ListState state;
  std::unordered_set<std::string> records;
};

ListCache& Cache() {
  static ListCache cache;
  return cache;
}

ListState StateOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool SameState(const ListState& a, const ListState& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         SameTime(a.modified, b.modified) && SameTime(a.changed, b.changed);
}

// The state of a regular file at the path; false for anything else.
bool StateAt(const std::string& native, ListState& out) {
  struct stat st;
  if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out = StateOf(st);
  return true;
}

bool StateOfOpen(const File& file, ListState& out) {
  struct stat st;
  if (::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out = StateOf(st);
  return true;
}

// Whether the cached records are those of the file now at the path. Call with the lock held.
bool CacheCurrent(const ListCache& cache, const std::string& native, const ListState& now) {
  return cache.valid && cache.native == native && SameState(cache.state, now);
}

}  // namespace

int32_t CreateTempFileList(const std::string& folder) {
  const std::string listPath = ListPath(folder);
  ListCache& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.lock);
  cache.valid = false;
  File list;
  if (!list.Open(listPath, File::Mode::Write)) return 1;
  // An emptied list: nothing listed until the next append.
  if (StateOfOpen(list, cache.state) && cache.state.size == 0) {
    cache.native = platform::fs::ToNative(listPath);
    cache.records.clear();
    cache.valid = true;
  }
  return 0;
}

int32_t KeepTempFileList(const std::string& folder) {
  if (platform::fs::IsRegularFile(ListPath(folder))) return 0;
  return CreateTempFileList(folder);
}

int32_t RegisterTempFile(const std::string& path, const std::string& folder) {
  const std::string_view text = AsText(path);
  if (text.size() >= kTempRecordSize) return 1;  // refused whole, never cut
  const std::string listPath = ListPath(folder);
  if (!platform::fs::IsRegularFile(listPath)) return 1;  // an existing list only
  const std::string native = platform::fs::ToNative(listPath);
  ListCache& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.lock);
  ListState before;
  const bool current = StateAt(native, before) && CacheCurrent(cache, native, before);
  if (cache.native == native) cache.valid = false;
  File list;
  if (!list.Open(listPath, File::Mode::Append)) return 1;
  std::array<char, kTempRecordSize> record{};
  std::memcpy(record.data(), text.data(), text.size());
  if (!list.Write(record.data(), record.size())) return 1;
  // Our record was the only change: the copy stays current.
  ListState after;
  if (current && StateOfOpen(list, after) && after.device == before.device &&
      after.inode == before.inode &&
      after.size == before.size + static_cast<off_t>(kTempRecordSize)) {
    cache.records.emplace(text);
    cache.state = after;
    cache.valid = true;
  }
  return 0;
}

int32_t RegisterWorkFiles(const std::string& folder,
                          std::initializer_list<std::string_view> names) {
  int32_t result = 0;
  for (std::string_view name : names) {
    if (RegisterTempFile(Join(folder, name), folder) != 0) result = 1;
  }
  return result;
}

int32_t IsTempFileUnlisted(const std::string& path, const std::string& folder) {
  const std::string_view text = AsText(path);
  if (text.size() >= kTempRecordSize) return 1;
  const std::string listPath = ListPath(folder);
  const std::string native = platform::fs::ToNative(listPath);
  ListCache& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.lock);
  ListState now;
  const bool regular = StateAt(native, now);
  if (regular && CacheCurrent(cache, native, now)) {
    return cache.records.count(std::string(text)) != 0 ? 0 : 1;
  }
  File list;
  if (!list.Open(listPath, File::Mode::Read)) return 0;
  // Every whole record; a cut last one matches nothing.
  std::unordered_set<std::string> records;
  std::array<char, kTempRecordSize> record{};
  while (list.Read(record.data(), record.size()) == record.size()) {
    records.emplace(record.data(), strnlen(record.data(), record.size()));
  }
  const int32_t result = records.count(std::string(text)) != 0 ? 0 : 1;
  ListState after;
  if (regular && StateOfOpen(list, after) && SameState(now, after)) {
    cache.native = native;
    cache.state = after;
    cache.records = std::move(records);
    cache.valid = true;
  }
  return result;
}

int32_t DeleteListedTempFiles(const std::string& folder) {
  File list;
  if (!list.Open(ListPath(folder), File::Mode::Read)) return 0;
  const int64_t size = list.Size();
  if (size < 0) return 1;
  std::array<char, kTempRecordSize> record{};
  for (int64_t offset = 0; offset < size; offset += kTempRecordSize) {
    if (list.Read(record.data(), record.size()) != record.size()) return 1;
    std::string_view text(record.data(), strnlen(record.data(), record.size()));
    text = TrimSpace(text);
    if (text.empty()) continue;
    std::string path(text);
    const bool isFolder = platform::fs::LastSeparator(path) == path.size() - 1;
    if (isFolder) {
      while (!path.empty() && platform::fs::LastSeparator(path) == path.size() - 1) {
        path.pop_back();
      }
    }
    if (!MayDelete(folder, path)) {
      LogError("temporary file outside the work folder skipped: " + std::string(text));
      continue;
    }
    if (isFolder && !platform::fs::IsSymlink(path)) {
      platform::fs::RemoveDir(path);  // only an empty folder goes
    } else {
      platform::fs::RemoveFile(path);
    }
  }
  return 0;
}

int32_t DeleteTempFileList(const std::string& folder) {
  const std::string listPath = ListPath(folder);
  ListCache& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.lock);
  if (cache.native == platform::fs::ToNative(listPath)) cache.valid = false;
  return platform::fs::RemoveFile(listPath) ? 0 : 1;
}

int32_t RegisterFolderTree(const std::string& folderToClear, const std::string& workFolder) {
  // Nothing below a folder of 260 bytes or more could be recorded.
  if (AsText(folderToClear).size() >= kTempRecordSize) return 1;
  int32_t result = 0;
  for (const std::string& name : platform::fs::ListDir(folderToClear)) {
    const std::string path = Join(folderToClear, name);
    if (platform::fs::IsDirectory(path)) {  // a real folder: symlinks are never entered
      if (RegisterFolderTree(path, workFolder) != 0) result = 1;
      if (RegisterTempFile(path + "/", workFolder) != 0) result = 1;
    } else if (RegisterTempFile(path, workFolder) != 0) {
      result = 1;
    }
  }
  return result;
}

int32_t RemoveEmptyWorkFolder(const std::string& workFolder, const std::string& path) {
  std::string folder = path;
  while (!folder.empty() && IsSep(folder.back()) &&
         platform::fs::LastSeparator(folder) == folder.size() - 1) {
    folder.pop_back();
  }
  if (!MayDelete(workFolder, folder) || platform::fs::IsSymlink(folder)) return 1;
  return platform::fs::RemoveDir(folder) ? 0 : 1;
}

File CreateTrackedFile(const std::string& path, File::Mode mode, const std::string& workFolder) {
  File file;
  const bool opened = file.Open(path, mode);
  const bool writeOnly =
      mode == File::Mode::Write || mode == File::Mode::Append || mode == File::Mode::CreateNew;
  if (!opened && writeOnly) NoteWriteFailure(path);
  if (writeOnly && IsTempFileUnlisted(path, workFolder) != 0) {
    RegisterTempFile(path, workFolder);
  }
  return file;
}

void DeleteDividedMovies(const std::string& moviePath, uint32_t slideCount,
                         const std::string& selection) {
  if (IsMainMovieSelected(selection)) platform::fs::RemoveFile(moviePath);
  const std::string base = moviePath.substr(0, moviePath.size() >= 4 ? moviePath.size() - 4 : 0);
  for (uint32_t n = 1; n <= slideCount; ++n) {
    if (!IsSlideSelected(n, selection)) continue;
    char number[16];
    std::snprintf(number, sizeof number, "%04u.swf", n);
    platform::fs::RemoveFile(base + number);
  }
}

void DeleteFolderMovies(const std::string& moviePath, uint32_t slideCount,
                        const std::string& selection) {
  const std::string base = moviePath.substr(0, moviePath.size() >= 4 ? moviePath.size() - 4 : 0);
  for (uint32_t n = 1; n <= slideCount; ++n) {
    if (!IsSlideSelected(n, selection)) continue;
    platform::fs::RemoveFile(base + "/" + std::to_string(n) + ".swf");
  }
}

void CleanUpVideoWorkFiles(const std::string& workFolder, const std::string& moviePath,
                           uint32_t slideCount, int32_t division) {
  CreateTempFileList(workFolder);
  RegisterTempFile(moviePath, workFolder);
  // One spelling of the frame folder everywhere: "avi".
  const std::string frames = Join(workFolder, "avi");
  RegisterFolderTree(frames, workFolder);
  DeleteListedTempFiles(workFolder);
  RemoveEmptyWorkFolder(workFolder, frames);
  DeleteTempFileList(workFolder);
  if (division == 1) {
    DeleteDividedMovies(moviePath, slideCount, "");
  } else if (division == 2) {
    DeleteFolderMovies(moviePath, slideCount, "");
  }
}

}  // namespace driver
