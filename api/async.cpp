// Asynchronous conversions: a conversion thread runs the automation sequence while a progress
// thread copies the engine's progress records from the shared channel.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <latch>
#include <memory>
#include <system_error>
#include <thread>

#include "api/conversion.h"
#include "api/deckdrive.h"
#include "api/settings.h"
#include "platform/ipc.h"

namespace deckdrive {
namespace {

namespace ipc = platform::ipc;

// Shared without a lock: each field is read and written whole; a reader may still see values
// of two successive records.
struct AsyncConversionState {
  std::atomic<int16_t> converting{0};
  std::atomic<int16_t> phase{0};
  std::atomic<int16_t> phaseCount{0};
  std::atomic<int16_t> position{0};
  std::atomic<int16_t> total{0};
  std::atomic<uint32_t> stopProgress{0};
};

constinit AsyncConversionState gState;

constexpr size_t kRecordBytes = 8;
constexpr uint32_t kProgressWaitMs = 100;

void CopyRecord(const ipc::SharedMemory& view) {
  const auto* bytes = static_cast<const volatile unsigned char*>(view.data());
  auto at = [&](int i) { return static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
  gState.phase = at(0);
  gState.phaseCount = at(1);
  gState.position = at(2);
  gState.total = at(3);
}

// One asynchronous conversion: the lock CONVERT2 took, the progress thread, and whether that
// thread has created its objects or given up.
struct Job {
  ipc::Mutex lock;
  std::thread progress;
  std::latch ready{1};
};

// Creates the channel's objects, tells `ready` (also when it gives up), then copies each record
// the engine posts until it is told to stop.
void ProgressThread(std::latch* ready) {
  ipc::Event posted, copied;
  ipc::SharedMemory view;
  const bool open = posted.Create("QOVEVENT1") && copied.Create("QOVEVENT2") &&
                    view.Create("QOVMAPFILE", ipc::SharedMemory::kDefaultSize) &&
                    view.size() >= kRecordBytes;
  ready->count_down();
  if (!open) return;
  auto copyPosted = [&](uint32_t waitMs) {
    if (posted.Wait(waitMs) != ipc::kSignalled) return;
    CopyRecord(view);
    copied.Set();
  };
  while (gState.stopProgress == 0) copyPosted(kProgressWaitMs);
  // A record posted just before the stop is still copied.
  copyPosted(0);
}

// Ends a conversion: the progress thread, then the lock, then the flag.
void EndJob(Job& job) {
  gState.stopProgress = 1;
  if (job.progress.joinable()) job.progress.join();
  job.lock.Close();
  // Last: once this reads 0 the lock is free and nothing of the conversion is left.
  gState.converting = 0;
}

void ConversionThread(std::shared_ptr<Job> job) {
  ipc::Event cancel;
  if (cancel.Create("QOVEVENT3")) {
    const bool managed = ManagedMode();
    WindowOptionsBackup backup;
    if (managed) backup = SaveWindowOptions();
    // The engine finds the progress channel only once its objects exist.
    job->ready.wait();
    RunConversionMacro(managed);
    if (managed) RestoreWindowOptions(backup);
  }
  cancel.Close();
  EndJob(*job);
}

int32_t StartConversion(const char* fileName, const char* slideNumbers) {
  if (!ConversionArgumentsValid(fileName, slideNumbers)) return kRejected;
  auto job = std::make_shared<Job>();
  if (const int32_t rc = TakeLock(job->lock); rc != kDone) return rc;
  // The thread of an earlier conversion may still be between its release of the lock and the
  // end of its flag.
  while (gState.converting != 0) std::this_thread::yield();
  WriteJob(fileName, 1, slideNumbers);
  gState.phase = 0;
  gState.phaseCount = 0;
  gState.position = 0;
  gState.total = 0;
  gState.stopProgress = 0;
  gState.converting = 1;
  try {
    job->progress = std::thread(ProgressThread, &job->ready);
    std::thread(ConversionThread, job).detach();
  } catch (const std::system_error&) {
    EndJob(*job);
    return kFailed;
  }
  return kDone;
}

}  // namespace
}  // namespace deckdrive

using deckdrive::gState;

extern "C" int32_t CONVERT2(const char* fileName) {
  return deckdrive::StartConversion(fileName, "");
}

extern "C" int32_t CONVERT2X(const char* fileName, const char* slideNumbers) {
  return deckdrive::StartConversion(fileName, slideNumbers);
}

extern "C" void GETCONVERTSTATUS(int16_t* converting, int16_t* phase, int16_t* phaseCount,
                                 int16_t* position, int16_t* total) {
  if (converting == nullptr || phase == nullptr || phaseCount == nullptr || position == nullptr ||
      total == nullptr) {
    return;
  }
  *converting = gState.converting;
  *phase = gState.phase;
  *phaseCount = gState.phaseCount;
  *position = gState.position;
  *total = gState.total;
}

extern "C" void GETCONVERTSTATUSSTRING(char* out) {
  if (out == nullptr) return;
  auto u = [](const std::atomic<int16_t>& v) {
    return static_cast<unsigned>(static_cast<uint16_t>(v));
  };
  char text[32];
  std::snprintf(text, sizeof text, "%1u%1u%1u%5u%5u", u(gState.converting), u(gState.phase),
                u(gState.phaseCount), u(gState.position), u(gState.total));
  std::memcpy(out, text, std::strlen(text) + 1);
}

extern "C" int32_t CANCELCONVERT() {
  if (gState.converting == 0) return deckdrive::kFailed;
  platform::ipc::Event cancel;
  if (!cancel.Open("QOVEVENT3") || !cancel.Set()) return deckdrive::kFailed;
  return deckdrive::kDone;
}
