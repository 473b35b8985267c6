// Files and folders. Paths are ANSI (CP932) byte strings, converted to the file system's UTF-8
// once here; both '\' and '/' separate (DBCS-aware: a 0x5C trail byte is not a separator).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fs {

// ANSI path -> native UTF-8 path with '/' separators; empty when the text is not valid CP932.
std::string ToNative(std::string_view ansiPath);
// Native UTF-8 path -> ANSI path (characters without an ANSI form become '?').
std::string FromNative(std::string_view nativePath);

// Index of the last separator ('\' or '/', DBCS-aware), or npos.
size_t LastSeparator(std::string_view ansiPath);
// The path with the extension of its file name replaced ("a/b.as" -> "a/b.log"); a file name
// without a "." gets one appended. Dots in folder names are never taken for an extension.
std::string ReplaceFileExtension(std::string_view ansiPath, std::string_view extension);

// An open file (RAII), in place of a Win32 file handle.
class File {
 public:
  enum class Mode {
    Read,       // existing file, read only
    Write,      // create or truncate, write only
    Append,     // open or create, write only, positioned at the end
    ReadWrite,  // existing file, read and write
    CreateNew,  // must not exist yet (O_EXCL), write only
  };
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File();

  // Never follows a final symlink for writes. Every mode opens only a regular file (or makes a
  // new one), without ever waiting in the open (a FIFO or a device in its place is refused, as
  // is a folder): every reader and writer of files goes through it.
  bool Open(std::string_view ansiPath, Mode mode);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();
  bool Write(const void* data, size_t size);  // true only when every byte was written
  bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
  size_t Read(void* data, size_t size);   // bytes read (0 at end or on error)
  bool Seek(int64_t offset, int whence);  // SEEK_SET, SEEK_CUR, SEEK_END
  int64_t Tell() const;
  int64_t Size() const;
  bool Flush();
  int fd() const { return fd_; }
  // A native path naming this very file while it stays open, for a library that opens files by
  // name: it reads what was opened and checked here, not whatever the name leads to later.
  std::string OpenedPath() const;

 private:
  int fd_ = -1;
};

// An exclusive hold on a folder (a lock on the folder itself, never through a symlink) while
// the object lives; the system lets it go when the process ends, however it ends.
class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  ~FolderLock();
  // False when the folder cannot be opened, another holder has it, or the path no longer names
  // the folder once it is held (it was removed or replaced meanwhile).
  bool TryLock(std::string_view ansiFolder);
  // Waits up to timeoutMs for another holder to let go; false as TryLock, or when the time ran out.
  bool WaitLock(std::string_view ansiFolder, int32_t timeoutMs);
  void Release();

 private:
  int fd_ = -1;
};

bool Exists(std::string_view ansiPath);       // anything, symlinks not followed
bool IsDirectory(std::string_view ansiPath);  // a real folder (not a symlink to one)
bool IsRegularFile(std::string_view ansiPath);
bool IsSymlink(std::string_view ansiPath);
int64_t FileSize(std::string_view ansiPath);  // -1 when missing
// What tells one state of a file from another: a file replaced or written since has another.
struct FileStamp {
  uint64_t device = 0, inode = 0;
  int64_t size = -1, modifiedNs = 0, changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(std::string_view ansiPath);  // size -1 when missing
// One level; true when it exists as a real folder (a symlink to a folder is refused: what is
// written below it would land elsewhere).
bool MakeDir(std::string_view ansiPath);
bool MakeDirs(std::string_view ansiPath);    // with parents; the last one decides as MakeDir
bool MakeNewDir(std::string_view ansiPath);  // one level, made now: false when the name is taken
bool RemoveFile(std::string_view ansiPath);  // unlinks; a symlink is removed, never its target
bool RemoveDir(std::string_view ansiPath);   // an empty folder
// Removes a real folder and everything below it without following a symlink: a symlink below is
// removed itself, never entered. A path that is itself a symlink (or not a folder) is left alone.
// False when something stayed.
bool RemoveTree(std::string_view ansiFolder);
// Copies into a new file beside `to` that then replaces it, so a failed copy leaves `to` as it
// was. Refused: a source that is not a regular file (opened as File::Mode::Read does), and at `to`
// a symlink, anything but a regular file, the source itself, or (without overwrite) anything at
// all.
bool CopyFile(std::string_view from, std::string_view to, bool overwrite);
bool Rename(std::string_view from, std::string_view to);  // replaces an existing target
// Renames only when nothing has the new name (a symlink there included).
bool RenameNew(std::string_view from, std::string_view to);

// Names (ANSI) in a folder, without "." and "..", sorted; empty when it cannot be read.
std::vector<std::string> ListDir(std::string_view ansiFolder);

// Files from outside: the exact path when it exists, else the first case-insensitive match of each
// component (ASCII letters); empty when nothing matches.
std::string FindCaseInsensitive(std::string_view ansiPath);

// Whole file into out; false when missing, unreadable, not a regular file or larger than maxBytes.
bool ReadFile(std::string_view ansiPath, std::string& out, size_t maxBytes = SIZE_MAX);
bool ReadFile(std::string_view ansiPath, std::vector<uint8_t>& out, size_t maxBytes = SIZE_MAX);
bool WriteFile(std::string_view ansiPath, std::string_view bytes);

// True when ansiPath, made absolute and normalised, lies inside ansiFolder and no component
// under the folder is a symlink. The folder itself is not inside; a ".." that climbs out of the
// folder is refused even when a later component leads back in. Relative paths are taken from
// the current folder, so join a name from input to the folder first.
bool IsInside(std::string_view ansiFolder, std::string_view ansiPath);

}  // namespace platform::fs
