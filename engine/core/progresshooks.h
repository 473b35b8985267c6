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
};

ENGINE_INTERNAL ProgressHooks& ProgressReport();

ENGINE_INTERNAL void ReportProgressText(const char* message);
ENGINE_INTERNAL void ReportPassText(const char* message);
ENGINE_INTERNAL void ReportSlideStarted(uint32_t slide);

}  // namespace driver
