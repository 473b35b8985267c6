/*
 * Passes progress reports to functions held in one shared table, built on first use so it can be
 * filled while the engine loads. Each report copies its pointer once, tests it and calls it; while
 * the pointer is null, the report is dropped.
 */
#include "engine/core/progresshooks.h"

namespace driver {

ProgressHooks& ProgressReport() {
  static ProgressHooks hooks;
  return hooks;
}

void ReportProgressText(const char* message) {
  if (auto hook = ProgressReport().text) hook(message);
}

void ReportPassText(const char* message) {
  if (auto hook = ProgressReport().passText) hook(message);
}

void ReportSlideStarted(uint32_t slide) {
  if (auto hook = ProgressReport().slideStarted) hook(slide);
}

void ReportVideoPass(int32_t phase) {
  if (auto hook = ProgressReport().videoPass) hook(phase);
}

void ReportVideoProgress(int32_t phase, const char* text, int32_t percent) {
  if (auto hook = ProgressReport().videoProgress) hook(phase, text, percent);
}

bool VideoCancelRequested() {
  auto hook = ProgressReport().videoCancelled;
  return hook != nullptr && hook();
}

}  // namespace driver
