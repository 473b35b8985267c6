// Log lines and user messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace driver {

// Appends "YYYY/MM/DD hh:mm:ss " + message + CRLF to folder + "logfile.txt" when enabled.
void WriteLog(int32_t enabled, const std::string& folder, const std::string& message);
void WriteLogRc(int32_t enabled, const std::string& folder, const std::string& message, int32_t rc);

// The conversion's log switch and folder (keys LOGFILE and LOGDIR).
struct LogConfig {
  int32_t enabled = 0;
  std::string folder;
};
LogConfig& CurrentLog();
// WriteLog with the conversion's log switch and folder.
void Log(const std::string& message);
// "ERRORINFO:" + what, through Log.
void LogError(std::string_view what);
// Logs an input that stands at path but is no regular file (a FIFO, a device, a folder, a
// socket, a symlink), which no reader opens; true when it logged.
bool LogIfNotRegularFile(const std::string& path);
// Inputs larger than these are refused before they are read (pictures are copied, embedded and
// decoded whole; a page is scanned in chunks that may reach its whole size).
inline constexpr int64_t kMaxPictureBytes = int64_t{256} << 20;
inline constexpr int64_t kMaxPageBytes = int64_t{64} << 20;
// Logs "ERRORINFO:<what> larger than <limit> bytes, not read: <path>" for a file above maxBytes;
// true when it logged.
bool LogIfTooLarge(const std::string& path, int64_t maxBytes, std::string_view what);

void ShowConversionMessage(const std::string& message);
void ShowAsoInvalidMessage();
// Also logged (as an ERRORINFO line in the conversion's language) in every progress mode.
void ShowAs3CompileFailedMessage();
void ShowFrameLimitMessage();
void ShowCancelMessage();

}  // namespace driver
