#include "platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <memory>
#include <thread>

#include "platform/asciicase.h"
#include "platform/codepage.h"

namespace platform::fs {
namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

// ANSI path -> native path; false for an empty or invalid path.
bool Native(std::string_view ansiPath, std::string& native) {
  native = ToNative(ansiPath);
  return !native.empty();
}

bool LStat(const std::string& native, struct stat& st) { return ::lstat(native.c_str(), &st) == 0; }

int OpenRetry(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The one way a file is opened, for reading or writing. The open never waits (a FIFO or a device
// standing where a file was expected would hold it for ever) and what was opened is then checked
// itself: only a regular file (or a new one) is read or written, never a folder, a device, a pipe
// or a socket (errno EINVAL).
int OpenRegular(const std::string& native, int flags) {
  const int fd = OpenRetry(native.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  // Reads and writes of a regular file wait as usual.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int OpenRegularForReading(const std::string& native) { return OpenRegular(native, O_RDONLY); }

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

size_t ReadAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  size_t total = 0;
  while (total < size) {
    ssize_t n = ::read(fd, p + total, size - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) break;
    total += static_cast<size_t>(n);
  }
  return total;
}

// Byte length of the valid UTF-8 sequence at s[i], or 0.
size_t Utf8SequenceAt(std::string_view s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  size_t len = c >= 0xC2 && c <= 0xDF   ? 2
               : c >= 0xE0 && c <= 0xEF ? 3
               : c >= 0xF0 && c <= 0xF4 ? 4
                                        : 0;
  if (len == 0 || s.size() - i < len) return 0;
  std::u16string unused;
  return codepage::Utf8ToUtf16(s.substr(i, len), unused) ? len : 0;
}

// Calls visit with each raw native name of a folder but "." and ".."; false when the folder
// cannot be read.
template <typename Visit>
bool ForEachName(const std::string& nativeFolder, Visit visit) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(nativeFolder.c_str()), ::closedir);
  if (!dir) return false;
  while (const dirent* e = ::readdir(dir.get())) {
    const std::string_view name(e->d_name);
    if (name != "." && name != "..") visit(name);
  }
  return true;
}

// Raw native names of a folder, sorted, without "." and "..".
bool ReadNames(const std::string& nativeFolder, std::vector<std::string>& names) {
  names.clear();
  if (!ForEachName(nativeFolder, [&](std::string_view name) { names.emplace_back(name); })) {
    return false;
  }
  std::sort(names.begin(), names.end());
  return true;
}

// The first name of a folder in sorted order that equals name but for ASCII case; false when
// none does. One pass without keeping the folder's names: a work folder holds every picture of
// the deck, and a file that is not there is looked up this way.
bool FirstNameIgnoringCase(const std::string& nativeFolder, const std::string& name,
                           std::string& out) {
  bool found = false;
  ForEachName(nativeFolder, [&](std::string_view entry) {
    if (!EqualsIgnoreAsciiCase(entry, name) || (found && entry >= out)) return;
    out = entry;
    found = true;
  });
  return found;
}

// Components of an ANSI path split at both separators (DBCS-aware), empty ones dropped.
std::vector<std::string> AnsiComponents(std::string_view path) {
  std::vector<std::string> parts;
  std::string cur;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (codepage::IsLeadByte(c) && i + 1 < path.size()) {
      cur.push_back(path[i]);
      cur.push_back(path[++i]);
    } else if (IsSep(path[i])) {
      if (!cur.empty()) parts.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.push_back(path[i]);
    }
  }
  if (!cur.empty()) parts.push_back(std::move(cur));
  return parts;
}

// Components of a native path, without empty ones and ".".
std::vector<std::string> NativeComponents(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    start = end + 1;
  }
  return parts;
}

bool MakeAbsolute(std::string& native) {
  if (!native.empty() && native[0] == '/') return true;
  char cwd[PATH_MAX];
  if (!::getcwd(cwd, sizeof cwd)) return false;
  native = std::string(cwd) + "/" + native;
  return true;
}

std::string JoinNative(const std::vector<std::string>& parts, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += "/" + parts[i];
  return out.empty() ? "/" : out;
}

}  // namespace

std::string ToNative(std::string_view ansiPath) {
  // A zero byte would cut the path short at the system call.
  if (ansiPath.find('\0') != std::string_view::npos) return {};
  std::string out;
  if (!codepage::AnsiToUtf8(ansiPath, out)) return {};
  // In UTF-8 a 0x5C byte is always the backslash itself, never part of a wider character.
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string FromNative(std::string_view nativePath) {
  std::string out;
  std::string piece;
  size_t i = 0;
  while (i < nativePath.size()) {
    size_t start = i;
    size_t len;
    while (i < nativePath.size() && (len = Utf8SequenceAt(nativePath, i)) != 0) i += len;
    if (i > start) {
      codepage::Utf8ToAnsi(nativePath.substr(start, i - start), piece);
      out += piece;
    }
    if (i < nativePath.size()) {  // a byte that is not UTF-8
      out.push_back('?');
      ++i;
    }
  }
  return out;
}

size_t LastSeparator(std::string_view ansiPath) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < ansiPath.size(); ++i) {
    if (codepage::IsLeadByte(static_cast<unsigned char>(ansiPath[i])) && i + 1 < ansiPath.size()) {
      ++i;
    } else if (IsSep(ansiPath[i])) {
      last = i;
    }
  }
  return last;
}

std::string ReplaceFileExtension(std::string_view ansiPath, std::string_view extension) {
  const size_t sep = LastSeparator(ansiPath);
  const size_t nameStart = sep == std::string_view::npos ? 0 : sep + 1;
  // '.' is never a trail byte of CP932, so a plain search finds only real dots.
  const size_t dot = ansiPath.rfind('.');
  const size_t end = dot != std::string_view::npos && dot >= nameStart ? dot : ansiPath.size();
  return std::string(ansiPath.substr(0, end)) + "." + std::string(extension);
}

// ---- File ----

File::File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

File::~File() { Close(); }

bool File::Open(std::string_view ansiPath, Mode mode) {
  Close();
  std::string native;
  if (!Native(ansiPath, native)) return false;
  if (mode == Mode::Read) {
    fd_ = OpenRegularForReading(native);
    return fd_ >= 0;
  }
  int flags = 0;
  switch (mode) {
    case Mode::Read:
      break;
    case Mode::Write:
      flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW;
      break;
    case Mode::Append:
      flags = O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW;
      break;
    case Mode::ReadWrite:
      flags = O_RDWR | O_NOFOLLOW;
      break;
    case Mode::CreateNew:
      flags = O_WRONLY | O_CREAT | O_EXCL;  // O_EXCL never follows a symlink
      break;
  }
  fd_ = OpenRegular(native, flags);
  return fd_ >= 0;
}

void File::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

bool File::Write(const void* data, size_t size) { return fd_ >= 0 && WriteAll(fd_, data, size); }

size_t File::Read(void* data, size_t size) { return fd_ >= 0 ? ReadAll(fd_, data, size) : 0; }

bool File::Seek(int64_t offset, int whence) {
  return fd_ >= 0 && ::lseek(fd_, static_cast<off_t>(offset), whence) >= 0;
}

int64_t File::Tell() const { return fd_ >= 0 ? ::lseek(fd_, 0, SEEK_CUR) : -1; }

std::string File::OpenedPath() const {
  return fd_ >= 0 ? "/proc/self/fd/" + std::to_string(fd_) : std::string();
}

int64_t File::Size() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

// Writes go straight to the kernel; there is no buffer of ours to flush.
bool File::Flush() { return fd_ >= 0; }

// ---- FolderLock ----

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FolderLock::~FolderLock() { Release(); }

namespace {
// True when the path still names the folder open as fd: a lock taken on a folder that was removed
// or replaced after it was opened holds nothing anyone else looks at.
bool StillNamed(int fd, const std::string& native) {
  struct stat held, named;
  return ::fstat(fd, &held) == 0 && LStat(native, named) && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}
}  // namespace

bool FolderLock::TryLock(std::string_view ansiFolder) {
  Release();
  std::string native;
  if (!Native(ansiFolder, native)) return false;
  const int fd = OpenRetry(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillNamed(fd, native)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool FolderLock::WaitLock(std::string_view ansiFolder, int32_t timeoutMs) {
  Release();
  std::string native;
  if (!Native(ansiFolder, native)) return false;
  const int fd = OpenRetry(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!StillNamed(fd, native)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void FolderLock::Release() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

// ---- Queries and changes ----

bool Exists(std::string_view ansiPath) {
  std::string native;
  struct stat st;
  return Native(ansiPath, native) && LStat(native, st);
}

bool IsDirectory(std::string_view ansiPath) {
  std::string native;
  struct stat st;
  return Native(ansiPath, native) && LStat(native, st) && S_ISDIR(st.st_mode);
}

bool IsRegularFile(std::string_view ansiPath) {
  std::string native;
  struct stat st;
  return Native(ansiPath, native) && LStat(native, st) && S_ISREG(st.st_mode);
}

bool IsSymlink(std::string_view ansiPath) {
  std::string native;
  struct stat st;
  return Native(ansiPath, native) && LStat(native, st) && S_ISLNK(st.st_mode);
}

int64_t FileSize(std::string_view ansiPath) {
  std::string native;
  struct stat st;
  if (!Native(ansiPath, native) || ::stat(native.c_str(), &st) != 0) return -1;
  return st.st_size;
}

FileStamp StampOf(std::string_view ansiPath) {
  std::string native;
  struct stat st;
  FileStamp stamp;
  if (!Native(ansiPath, native) || ::stat(native.c_str(), &st) != 0) return stamp;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.modifiedNs = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  stamp.changedNs = int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec;
  return stamp;
}

namespace {
// The path without closing separators: "name/" would be taken through a symlink at name.
std::string WithoutClosingSlash(std::string native) {
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return native;
}

bool MakeNativeDir(const std::string& native) {
  if (::mkdir(native.c_str(), 0777) == 0) return true;
  struct stat st;
  return errno == EEXIST && LStat(WithoutClosingSlash(native), st) && S_ISDIR(st.st_mode);
}

// Removes every entry of the folder open as fd, never following a symlink; closes fd.
bool EmptyFolderAt(int fd) {
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return false;
  }
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name(e->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  bool ok = true;
  for (const std::string& name : names) {
    struct stat st;
    if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = false;
    } else if (S_ISDIR(st.st_mode)) {
      const int below =
          ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (below < 0 || !EmptyFolderAt(below)) ok = false;
      if (::unlinkat(::dirfd(dir), name.c_str(), AT_REMOVEDIR) != 0) ok = false;
    } else if (::unlinkat(::dirfd(dir), name.c_str(), 0) != 0) {
      ok = false;
    }
  }
  ::closedir(dir);
  return ok;
}
}  // namespace

bool MakeDir(std::string_view ansiPath) {
  std::string native;
  return Native(ansiPath, native) && MakeNativeDir(native);
}

bool MakeNewDir(std::string_view ansiPath) {
  std::string native;
  return Native(ansiPath, native) && ::mkdir(native.c_str(), 0777) == 0;
}

bool RemoveTree(std::string_view ansiFolder) {
  std::string native;
  if (!Native(ansiFolder, native)) return false;
  native = WithoutClosingSlash(native);
  const int fd = OpenRetry(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool emptied = EmptyFolderAt(fd);
  return ::rmdir(native.c_str()) == 0 && emptied;
}

bool MakeDirs(std::string_view ansiPath) {
  std::string native;
  if (!Native(ansiPath, native)) return false;
  for (size_t pos = native.find('/', 1); pos != std::string::npos;
       pos = native.find('/', pos + 1)) {
    if (native[pos - 1] == '/') continue;
    MakeNativeDir(native.substr(0, pos));  // the last one decides
  }
  return MakeNativeDir(native);
}

bool RemoveFile(std::string_view ansiPath) {
  std::string native;
  return Native(ansiPath, native) && ::unlink(native.c_str()) == 0;
}

bool RemoveDir(std::string_view ansiPath) {
  std::string native;
  return Native(ansiPath, native) && ::rmdir(native.c_str()) == 0;
}

namespace {
// A new file of mode beside native (in its folder), for a copy that replaces native only once
// it is whole; -1 when none can be made.
int CreateBeside(const std::string& native, mode_t mode, std::string& temp) {
  static std::atomic<uint32_t> counter{0};
  const size_t slash = native.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : native.substr(0, slash);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = folder + "/.copy-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = OpenRetry(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The bytes of in from its offset on appended to out: in the kernel (copy_file_range, which may
// share the blocks) where the file systems allow it, else through a buffer.
bool CopyBytes(int in, int out) {
  for (bool copied = false;;) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0);
    // Nothing at all: some files (those of /proc) report no bytes to this call; the buffer
    // then reads whatever they hold.
    if (n == 0 && copied) return true;
    if (n == 0) break;
    if (n > 0) {
      copied = true;
      continue;
    }
    if (errno == EINTR) continue;
    // Not offered between these files: the offsets stand where the kernel left them.
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP &&
        errno != EPERM && errno != EBADF) {
      return false;
    }
    break;
  }
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    if (!WriteAll(out, buf, static_cast<size_t>(n))) return false;
  }
}
}  // namespace

bool CopyFile(std::string_view from, std::string_view to, bool overwrite) {
  std::string src, dst;
  if (!Native(from, src) || !Native(to, dst)) return false;
  const int in = OpenRegularForReading(src);
  if (in < 0) return false;
  struct stat sst, dst_st;
  // The destination may be missing or a regular file other than the source (copying a file
  // onto itself is refused); a symlink there is never written through.
  bool ok = ::fstat(in, &sst) == 0;
  if (ok && LStat(dst, dst_st)) {
    ok = overwrite && S_ISREG(dst_st.st_mode) &&
         !(dst_st.st_dev == sst.st_dev && dst_st.st_ino == sst.st_ino);
  }
  // The copy goes to a temporary file that replaces the destination only when it is whole, so
  // a failed copy leaves the destination as it was.
  std::string temp;
  const int out = ok ? CreateBeside(dst, sst.st_mode & 0777, temp) : -1;
  if (out < 0) {
    ::close(in);
    return false;
  }
  ok = CopyBytes(in, out);
  ::close(in);
  if (::close(out) != 0) ok = false;
  // Without overwrite, link() refuses a destination that appeared meanwhile.
  if (ok)
    ok = overwrite ? ::rename(temp.c_str(), dst.c_str()) == 0
                   : ::link(temp.c_str(), dst.c_str()) == 0;
  if (!ok || !overwrite) ::unlink(temp.c_str());
  return ok;
}

bool Rename(std::string_view from, std::string_view to) {
  std::string src, dst;
  return Native(from, src) && Native(to, dst) && ::rename(src.c_str(), dst.c_str()) == 0;
}

bool RenameNew(std::string_view from, std::string_view to) {
  std::string src, dst;
  if (!Native(from, src) || !Native(to, dst)) return false;
  if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: the name is looked at first.
  struct stat st;
  return !LStat(WithoutClosingSlash(dst), st) && ::rename(src.c_str(), dst.c_str()) == 0;
}

std::vector<std::string> ListDir(std::string_view ansiFolder) {
  std::string native;
  std::vector<std::string> names;
  if (!Native(ansiFolder, native) || !ReadNames(native, names)) return {};
  for (auto& name : names) name = FromNative(name);
  std::sort(names.begin(), names.end());
  return names;
}

std::string FindCaseInsensitive(std::string_view ansiPath) {
  std::string native;
  struct stat st;
  if (!Native(ansiPath, native)) return {};
  if (LStat(native, st)) return std::string(ansiPath);

  const bool absolute = IsSep(ansiPath[0]);
  std::string ansiOut = absolute ? "/" : "";
  std::string nativeDir = absolute ? "/" : "";
  for (const auto& part : AnsiComponents(ansiPath)) {
    if (part == ".") continue;
    std::string nativePart;
    if (!codepage::AnsiToUtf8(part, nativePart)) return {};
    std::string chosenAnsi = part;
    std::string chosenNative = nativePart;
    if (part != ".." && !LStat(nativeDir + nativePart, st)) {
      if (!FirstNameIgnoringCase(nativeDir.empty() ? "." : nativeDir, nativePart, chosenNative)) {
        return {};
      }
      chosenAnsi = FromNative(chosenNative);
    }
    nativeDir += chosenNative + "/";
    ansiOut += chosenAnsi + "/";
  }
  if (ansiOut.size() > 1 && ansiOut.back() == '/') ansiOut.pop_back();
  return ansiOut;
}

bool ReadFile(std::string_view ansiPath, std::string& out, size_t maxBytes) {
  out.clear();
  File f;
  if (!f.Open(ansiPath, File::Mode::Read)) return false;
  if (static_cast<uint64_t>(f.Size()) > maxBytes) return false;
  char buf[65536];
  for (;;) {
    size_t n = f.Read(buf, sizeof buf);
    if (n == 0) break;
    if (out.size() + n > maxBytes) {
      out.clear();
      return false;
    }
    out.append(buf, n);
  }
  return true;
}

bool ReadFile(std::string_view ansiPath, std::vector<uint8_t>& out, size_t maxBytes) {
  std::string bytes;
  const bool ok = ReadFile(ansiPath, bytes, maxBytes);
  out.assign(bytes.begin(), bytes.end());
  return ok;
}

bool WriteFile(std::string_view ansiPath, std::string_view bytes) {
  std::string native;
  if (!Native(ansiPath, native)) return false;
  const int fd = OpenRegular(native, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, bytes.data(), bytes.size());
  return ::close(fd) == 0 && ok;
}

bool IsInside(std::string_view ansiFolder, std::string_view ansiPath) {
  std::string folder, path;
  if (!Native(ansiFolder, folder) || !Native(ansiPath, path)) return false;
  if (!MakeAbsolute(folder) || !MakeAbsolute(path)) return false;

  // The folder itself is trusted: resolve its ".." lexically.
  std::vector<std::string> base;
  for (auto& part : NativeComponents(folder)) {
    if (part == "..") {
      if (!base.empty()) base.pop_back();
    } else {
      base.push_back(std::move(part));
    }
  }

  // Walk the path as the kernel would. Once inside the folder, no ".." may climb out of it and no
  // component may be a symlink, so the lexical walk and the real one agree.
  std::vector<std::string> stack;
  bool reached = base.empty();
  struct stat st;
  for (auto& part : NativeComponents(path)) {
    if (part == "..") {
      if (reached && stack.size() <= base.size()) return false;
      if (!stack.empty()) stack.pop_back();
      continue;
    }
    stack.push_back(std::move(part));
    if (!reached && stack == base) reached = true;
    if (reached && stack.size() > base.size()) {
      if (LStat(JoinNative(stack, stack.size()), st) && S_ISLNK(st.st_mode)) return false;
    }
  }
  return reached && stack.size() > base.size() &&
         std::equal(base.begin(), base.end(), stack.begin());
}

}  // namespace platform::fs
