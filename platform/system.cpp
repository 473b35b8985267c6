#include "platform/system.h"

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace platform::system {
namespace {

constexpr int32_t kWindowsVersionClass = 3;

std::atomic<int32_t> g_versionOverride{-1};
std::atomic<int32_t> g_dotNetOverride{-1};
std::atomic<uint32_t> g_randomState{1};

// A whole non-negative decimal number from the environment, or -1.
int32_t EnvNumber(const char* name) {
  const char* text = std::getenv(name);
  if (!text || *text < '0' || *text > '9') return -1;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || value > INT32_MAX) return -1;
  return static_cast<int32_t>(value);
}

}  // namespace

int32_t GetWindowsVersionClass() {
  if (const int32_t v = g_versionOverride.load(); v >= 0) return v;
  if (const int32_t v = EnvNumber("QOV_WINDOWS_CLASS"); v >= 0) return v;
  return kWindowsVersionClass;
}

void SetWindowsVersionClass(int32_t versionClass) {
  g_versionOverride.store(versionClass < 0 ? -1 : versionClass);
}

bool IsDotNet2Installed() {
  if (const int32_t v = g_dotNetOverride.load(); v >= 0) return v != 0;
  if (const int32_t v = EnvNumber("QOV_DOTNET"); v >= 0) return v != 0;
  return true;
}

void SetDotNet2Installed(int32_t installed) {
  g_dotNetOverride.store(installed < 0 ? -1 : (installed != 0 ? 1 : 0));
}

void SeedRandom(uint32_t seed) { g_randomState.store(seed); }

int32_t Random() {
  uint32_t state = g_randomState.load();
  uint32_t next;
  do {
    next = state * 214013u + 2531011u;
  } while (!g_randomState.compare_exchange_weak(state, next));
  return static_cast<int32_t>((next >> 16) & 0x7FFF);
}

uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

void KeepLargeBuffers() {
  // A conversion allocates and frees several megabytes per picture; mapping them fresh and
  // trimming the heap after each costs page faults and TLB flushes on every slide.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace platform::system
