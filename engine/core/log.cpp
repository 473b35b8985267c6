#include "engine/core/log.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/core/engine.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/ui.h"

namespace driver {
namespace {

// The folder text without its closing separator, as the folder's own path.
std::string FolderPath(const std::string& folder) {
  const size_t sep = platform::fs::LastSeparator(folder);
  if (sep != std::string::npos && sep + 1 == folder.size() && sep > 0) {
    return folder.substr(0, sep);
  }
  return folder;
}

// Shows the text of the current language; other languages show nothing.
void ShowFixedMessage(const char* japaneseUtf8, const char* english) {
  const int32_t language = Settings().LANGUAGE;
  if (language == 0) {
    ShowConversionMessage(platform::codepage::Ansi(japaneseUtf8));
  } else if (language == 1) {
    ShowConversionMessage(english);
  }
}

}  // namespace

void WriteLog(int32_t enabled, const std::string& folder, const std::string& message) {
  if (enabled == 0) return;
  // The folder is made when missing (one level only: a missing parent loses the line).
  if (!folder.empty()) {
    const std::string dir = FolderPath(folder);
    if (!platform::fs::Exists(dir)) platform::fs::MakeDir(dir);
  }

  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return;
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "%4d/%02d/%02d %02d:%02d:%02d ", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);

  // The message counts up to its first zero byte, like any ANSI text; long ones are kept whole.
  std::string line = prefix;
  line.append(message.c_str(), std::strlen(message.c_str()));
  line += "\r\n";

  platform::fs::File file;
  const std::string path = folder + "logfile.txt";
  // A line the log cannot take goes to standard error: a failure must show somewhere. The first
  // of a run of such lines says why they are there. The log is no output of the conversion:
  // losing it does not fail the conversion.
  static std::string refusedLog;
  if (!file.Open(path, platform::fs::File::Mode::Append) || !file.Write(line)) {
    if (refusedLog != path) {
      refusedLog = path;
      const std::string why = prefix + ("ERRORINFO:cannot write " + path) + "\r\n";
      std::fwrite(why.data(), 1, why.size(), stderr);
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
  } else {
    refusedLog.clear();
  }
}

void WriteLogRc(int32_t enabled, const std::string& folder, const std::string& message,
                int32_t rc) {
  WriteLog(enabled, folder, message + " rc=" + std::to_string(rc));
}

LogConfig& CurrentLog() {
  static LogConfig config;
  return config;
}

void Log(const std::string& message) {
  const LogConfig& config = CurrentLog();
  WriteLog(config.enabled, config.folder, message);
}

void LogError(std::string_view what) { Log("ERRORINFO:" + std::string(what)); }

bool LogIfNotRegularFile(const std::string& path) {
  if (!platform::fs::Exists(path) || platform::fs::IsRegularFile(path)) return false;
  LogError("not a regular file, not read: " + path);
  return true;
}

bool LogIfTooLarge(const std::string& path, int64_t maxBytes, std::string_view what) {
  if (platform::fs::FileSize(path) <= maxBytes) return false;
  LogError(std::string(what) + " larger than " + std::to_string(maxBytes) +
           " bytes, not read: " + path);
  return true;
}

void ShowConversionMessage(const std::string& message) {
  if (Settings().SILENTMODE != 0) return;
  const std::string caption = Settings().LANGUAGE == 0 ? platform::codepage::Ansi("変換状況")
                                                       : std::string("Conversion Status");
  platform::ui::ShowMessage(caption, message);
}

void ShowAsoInvalidMessage() {
  if (Settings().SILENTMODE != 0) return;
  ShowFixedMessage("ASOファイルが正しくありません。ASOファイルを作成しなおしてください。",
                   "The aso file is not valid. Please regenerate aso file.");
}

void ShowAs3CompileFailedMessage() {
  // Logged in every progress mode: a movie left without its scripts must say why.
  LogError(Settings().LANGUAGE == 0 ? platform::codepage::Ansi("AS3のコンパイルに失敗しました。")
                                    : std::string("Compiling AS3 failed."));
  if (Settings().SILENTMODE != 0) return;
  ShowFixedMessage("AS3のコンパイルに失敗しました。", "Compiling AS3 failed.");
}

void ShowFrameLimitMessage() {
  // The caller tests the progress mode; the message box itself still needs SILENTMODE 0.
  ShowFixedMessage(
      "16000フレームを超えました。ファイル分割するか、フレームレートを低くしてください。",
      "The output swf file has over 16000 frames. Please select file division option or "
      "decrease framerate.");
}

void ShowCancelMessage() {
  if (Settings().SILENTMODE != 0) return;
  ShowFixedMessage("キャンセルがクリックされたので、処理を中止します", "Cancel of conversion");
}

}  // namespace driver
