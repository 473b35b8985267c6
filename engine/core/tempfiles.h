// The work folder's list of temporary files ("filelist.dat") and the clean-ups built on it.
//
// The list is a sequence of 260-byte records, each one ANSI path padded with zero bytes; a path
// ending in a separator names a folder. Every operation takes the work folder (ending in a
// separator) that holds the list, and returns 0 for success unless said otherwise.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/fs.h"

namespace driver {

inline constexpr size_t kTempRecordSize = 260;  // paths of this many bytes or more are refused
inline constexpr const char* kTempListName = "filelist.dat";

// Creates the folder's "filelist.dat", emptying an existing one; 1 when it cannot be created.
int32_t CreateTempFileList(const std::string& folder);
// Keeps the folder's "filelist.dat" as a stopped conversion left it (its records are still to be
// deleted), or creates it; 1 when it cannot be created.
int32_t KeepTempFileList(const std::string& folder);
// Appends one record to an existing list; 1 when the list cannot be opened, the path has 260
// bytes or more, or the write fails.
int32_t RegisterTempFile(const std::string& path, const std::string& folder);
// RegisterTempFile of folder + each name (the fixed work files of a conversion); 1 when any failed.
int32_t RegisterWorkFiles(const std::string& folder, std::initializer_list<std::string_view> names);
// 1 when the path has 260 bytes or more, no record equals it, or a record cannot be read whole;
// 0 when a record equals it or when the list cannot be opened.
int32_t IsTempFileUnlisted(const std::string& path, const std::string& folder);
// Deletes every listed path in record order: a file (a symlink itself, never its target), or a
// folder when it is empty. Paths outside the work folder are skipped and logged. 1 when a record
// cannot be read whole (the rest stays), else 0, also when the list is missing.
int32_t DeleteListedTempFiles(const std::string& folder);
// Deletes the folder's "filelist.dat".
int32_t DeleteTempFileList(const std::string& folder);
// Records the whole tree below folderToClear (files first, then each folder with a closing
// separator); the folder itself is not recorded and symlinks are recorded as files, never entered.
// 1 when a path could not be recorded.
int32_t RegisterFolderTree(const std::string& folderToClear, const std::string& workFolder);
// Removes a folder inside the work folder when it is empty; 1 when it is outside or still there.
int32_t RemoveEmptyWorkFolder(const std::string& workFolder, const std::string& path);

// Opens the file as asked. A write-only open (Write, Append, CreateNew) records the path in the
// work folder's list unless it is listed already, also when the open failed.
platform::fs::File CreateTrackedFile(const std::string& path, platform::fs::File::Mode mode,
                                     const std::string& workFolder);

// Divided output of kind 1: the main movie when the selection names it, then each selected
// "<movie path without its last 4 characters>%04d.swf" for n = 1 .. slideCount.
void DeleteDividedMovies(const std::string& moviePath, uint32_t slideCount,
                         const std::string& selection);
// Divided output of kind 2: each selected "<movie path without its last 4 characters>/%d.swf";
// the main movie and the folder stay.
void DeleteFolderMovies(const std::string& moviePath, uint32_t slideCount,
                        const std::string& selection);
// After the video path: the intermediate movie, the frame folder "avi" and, for divided outputs,
// the slide movies.
void CleanUpVideoWorkFiles(const std::string& workFolder, const std::string& moviePath,
                           uint32_t slideCount, int32_t division);

}  // namespace driver
