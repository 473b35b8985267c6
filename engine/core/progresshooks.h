// The progress display belongs to the driver, the top layer; the layers below it report to it
// through these hooks, which the driver fills in when the engine loads. An empty hook does nothing.
#pragma once

#include <cstdint>

#include "engine/core/internal.h"

namespace driver {

struct ProgressHooks {
  void (*text)(const char* message) = nullptr;      // the status text
  void (*passText)(const char* message) = nullptr;  // the pass line
  void (*slideStarted)(uint32_t slide) = nullptr;   // a slide's number, bar position or record
  // The video path's phases (3 frame capture, 4 AVI encoding): a phase starts at 0 of 100, shows
  // its text and percent, and asks whether a cancel was requested.
  void (*videoPass)(int32_t phase) = nullptr;
  void (*videoProgress)(int32_t phase, const char* text, int32_t percent) = nullptr;
  bool (*videoCancelled)() = nullptr;
};

ENGINE_INTERNAL ProgressHooks& ProgressReport();

ENGINE_INTERNAL void ReportProgressText(const char* message);
ENGINE_INTERNAL void ReportPassText(const char* message);
ENGINE_INTERNAL void ReportSlideStarted(uint32_t slide);
ENGINE_INTERNAL void ReportVideoPass(int32_t phase);
ENGINE_INTERNAL void ReportVideoProgress(int32_t phase, const char* text, int32_t percent);
// false without a hook.
ENGINE_INTERNAL bool VideoCancelRequested();

}  // namespace driver
