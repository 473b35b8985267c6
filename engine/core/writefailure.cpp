#include "engine/core/writefailure.h"

#include <atomic>
#include <string>

#include "engine/core/log.h"

namespace driver {
namespace {

// Picture workers write beside the slide flow.
std::atomic<bool>& Noted() {
  static std::atomic<bool> noted{false};
  return noted;
}

}  // namespace

void NoteWriteFailure(std::string_view path) {
  LogError("cannot write " + std::string(path));
  Noted() = true;
}

bool WriteFailureNoted() { return Noted(); }

void ForgetWriteFailures() { Noted() = false; }

}  // namespace driver
