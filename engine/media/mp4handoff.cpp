/*
 * Turns a slide's movie into a numbered MP4 in the HTML5 files folder and records it for the page.
 * PrepareHtml5Video sorts the movie by its name ending, copies it or has RunClipEncoder run the
 * external encoder, and then looks for the target file to decide whether that worked. The entry
 * string in the engine settings and the process-wide counter are the shared state, and both change
 * only at the end of a successful run.
 */
#include "engine/media/mp4handoff.h"

#include <cstdio>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/progresshooks.h"
#include "engine/core/tempfiles.h"
#include "engine/core/utils.h"
#include "engine/core/writefailure.h"
#include "platform/fs.h"
#include "platform/media/video.h"
#include "platform/process.h"

namespace media {
bool IsMp4FileName(const std::string& path) {
  return driver::EndsWithAnyCase(path, ".mp4") || driver::EndsWithAnyCase(path, ".m4v");
}

bool IsOtherMovieFileName(const std::string& path) {
  for (const char* s : {".avi", ".mpg", ".mov", ".asf", ".mpeg"}) {
    if (driver::EndsWithAnyCase(path, s)) return true;
  }
  return false;
}

bool IsWmvFileName(const std::string& path) { return driver::EndsWithAnyCase(path, ".wmv"); }

// Handed out by reference so that PrepareHtml5Video can both read and advance it. It starts at 0,
// which makes the first file 00000001.mp4.
uint32_t& Html5VideoCounter() {
  static uint32_t counter = 0;
  return counter;
}

int32_t RunClipEncoder(const std::string& installFolder, const std::string& input,
                       const std::string& intermediate, const std::string& output, int32_t width,
                       int32_t height, int32_t mode, const std::string& silence) {
  const bool showing = driver::Settings().SILENTMODE == 0;
  if (showing) driver::ReportPassText("MP4 convert");
  // The encoder gets its fields by position, so an unused one still needs a filler. The sizes go
  // out as 16 bits: 70000 would arrive as 4464.
  const std::vector<std::string> argv{installFolder + "clipencoder",
                                      input,
                                      intermediate,
                                      output,
                                      std::to_string(static_cast<uint16_t>(width)),
                                      std::to_string(static_cast<uint16_t>(height)),
                                      std::to_string(static_cast<uint16_t>(mode)),
                                      silence};
  const platform::process::Result r = platform::process::Run(argv);
  // Cleared before the result is looked at, so the text goes away on the failure returns too.
  if (showing) driver::ReportPassText("");
  if (!r.started) {
    driver::LogError("cannot start " + argv[0]);
    return 2;
  }
  if (r.exitCode != 0) {
    driver::LogError(argv[0] + " failed on " + input + " (exit " + std::to_string(r.exitCode) + ")");
    return 1;
  }
  return 0;
}

void PrepareHtml5Video(const std::string& installFolder, const std::string& workFolder,
                       const std::string& moviePath, const std::string& html5Folder, int32_t width,
                       int32_t height, int16_t left, int16_t top, const std::string& silencePath) {
  driver::EngineSettings& s = driver::Settings();
  // Html5VideoEntry must be emptied before another movie can be taken; until then later calls do
  // nothing.
  if (driver::GetWindowsVersionClass() != 3 || !s.Html5VideoEntry.empty()) return;
  const bool mp4 = IsMp4FileName(moviePath);
  const bool other = IsOtherMovieFileName(moviePath);
  const bool wmv = IsWmvFileName(moviePath);
  if ((!mp4 && !other && !wmv) || driver::FileExists(moviePath) == 0) return;
  const uint32_t n = Html5VideoCounter() + 1;
  char name[32];
  std::snprintf(name, sizeof name, "%08u.mp4", n);
  const std::string target = html5Folder + name;
  if (mp4) {
    // Only a movie that decodes is handed on as it is.
    platform::media::VideoReader probe;
    if (!probe.Open(moviePath)) {
      driver::LogError("no MP4 for the HTML5 output: cannot decode " + moviePath + ": " +
                       probe.error());
      return;
    }
    if (!platform::fs::CopyFile(moviePath, target, true)) driver::NoteWriteFailure(target);
  } else if (other) {
    const std::string wmvPath = workFolder + "00000001.wmv";
    // The return code is not needed here: the FileExists test on target below decides for both
    // encoder routes.
    RunClipEncoder(installFolder, moviePath, wmvPath, target, width, height, 1, silencePath);
    driver::RegisterTempFile(wmvPath, workFolder);
  } else {
    RunClipEncoder(installFolder, moviePath, "dummy", target, width, height, 0, "");
  }
  if (driver::FileExists(target) == 0) {
    driver::LogError("no MP4 for the HTML5 output made from " + moviePath);
    return;
  }
  char entry[96];
  std::snprintf(entry, sizeof entry, "%08u.mp4,%d,%d,%d,%d", n, width, height, left, top);
  s.Html5VideoEntry = entry;
  // Advanced last, so a failed movie uses up no number and the next one tries the same name.
  Html5VideoCounter() = n;
}

}  // namespace media
