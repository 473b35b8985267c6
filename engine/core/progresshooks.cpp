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

}  // namespace driver
