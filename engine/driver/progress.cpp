#include "engine/driver/progress.h"

#include <cstdio>
#include <cstring>

#include "engine/core/engine.h"
#include "platform/codepage.h"
#include "platform/ipc.h"

namespace driver {
namespace {

struct ProgressState {
  ProgressDialog dialog;
  std::function<void(const ProgressDialog&)> observer;
  // The shared-memory channel that the conversion API created.
  platform::ipc::Event posted;     // "QOVEVENT1"
  platform::ipc::Event second;     // "QOVEVENT2"
  platform::ipc::Event cancelled;  // "QOVEVENT3"
  platform::ipc::SharedMemory view;

  void CloseChannel() {
    view.Close();
    posted.Close();
    second.Close();
    cancelled.Close();
  }
};

ProgressState& State() {
  static ProgressState state;
  return state;
}

std::string Text(const char* s) { return s != nullptr ? std::string(s) : std::string(); }

// Window creation from the dialog resource, then the set-up for a language and a mode.
void CreateDialog(int32_t language, int32_t mode) {
  ProgressDialog& d = State().dialog;
  d.created = true;
  d.mode = mode;
  d.topmost = mode == 0;
  d.caption = platform::codepage::Ansi("SWF変換状況");
  d.buttonText = platform::codepage::Ansi("ｷｬﾝｾﾙ");
  d.position = 0;
  if (mode == 0) {
    if (language == 1) {
      d.caption = "Convert to SWF Status";
      d.buttonText = "Cancel";
    }
  } else if (language == 0) {
    d.caption = platform::codepage::Ansi("AVI変換状況");
  } else if (language == 1) {
    d.caption = "Convert to AVI Status";
    d.buttonText = "Cancel";
  }
  d.rangeMin = 0;
  d.rangeMax = 100;
  d.running = 1;
}

// Runs one update unless another one is running on this thread.
template <typename F>
void Guarded(F update) {
  ProgressState& s = State();
  if (s.dialog.busy == 1) return;
  s.dialog.busy = 1;
  update(s.dialog);
  if (s.observer) s.observer(s.dialog);
  s.dialog.busy = 0;
}

void SlideText(ProgressDialog& d, const char* message) {
  char head[64];
  std::snprintf(head, sizeof head, "\nPASS %d\nSLIDE %d/%d\n", d.pass, d.slide, d.slideTotal);
  d.text = d.fileName + head + Text(message);
}

void PassText(ProgressDialog& d, const char* message) {
  char head[32];
  std::snprintf(head, sizeof head, "\nPASS %d\n", d.pass);
  d.text = d.fileName + head + Text(message);
}

}  // namespace

const ProgressDialog& CurrentProgressDialog() { return State().dialog; }

void PressProgressCancel() { State().dialog.running = 0; }

void SetProgressObserver(std::function<void(const ProgressDialog&)> observer) {
  State().observer = std::move(observer);
}

void ResetProgressForLoad() {
  ProgressState& s = State();
  s.dialog = ProgressDialog{};
  s.observer = nullptr;
  s.CloseChannel();
}

void CreateAviProgress(int32_t language) { CreateDialog(language, 1); }

void SetProgressText(const char* message) {
  Guarded([&](ProgressDialog& d) { SlideText(d, message); });
}

void SetProgressPassText(const char* message) {
  Guarded([&](ProgressDialog& d) { PassText(d, message); });
}

void SetProgressPosition(int32_t position) {
  Guarded([&](ProgressDialog& d) { d.position = position; });
}

void EncodeProgressRecord(const ProgressRecord& record, unsigned char* out) {
  const int16_t values[4] = {record.phase, record.phaseCount, record.position, record.total};
  for (int i = 0; i < 4; ++i) {
    const auto v = static_cast<uint16_t>(values[i]);
    out[2 * i] = static_cast<unsigned char>(v & 0xFF);
    out[2 * i + 1] = static_cast<unsigned char>(v >> 8);
  }
}

ProgressRecord DecodeProgressRecord(const unsigned char* bytes) {
  auto at = [&](int i) { return static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
  return ProgressRecord{at(0), at(1), at(2), at(3)};
}

void PostProgressRecord(int32_t phase, int32_t position) {
  ProgressState& s = State();
  if (s.view.IsOpen()) {
    const EngineSettings& settings = Settings();
    ProgressRecord record;
    record.phase = static_cast<int16_t>(phase);
    record.phaseCount = static_cast<int16_t>(settings.OutputKind);
    record.position = static_cast<int16_t>(position);
    record.total = static_cast<int16_t>(settings.SLIDECOUNT);
    unsigned char bytes[kProgressRecordSize];
    EncodeProgressRecord(record, bytes);
    // Written without a lock, value by value, before the event tells the watcher.
    auto* view = static_cast<volatile unsigned char*>(s.view.data());
    for (size_t i = 0; i < kProgressRecordSize; ++i) view[i] = bytes[i];
  }
  if (s.posted.IsOpen() && s.second.IsOpen()) s.posted.Set();
}

bool ProgressChannelOpen() {
  const ProgressState& s = State();
  return s.view.IsOpen() && s.posted.IsOpen() && s.second.IsOpen() && s.cancelled.IsOpen();
}

}  // namespace driver

using driver::State;

extern "C" int32_t CreateProgress(int32_t language) {
  driver::CreateDialog(language, 0);
  return 0;
}

extern "C" int32_t SetFileName(const char* name) {
  State().dialog.fileName = driver::Text(name);
  return 0;
}

extern "C" int32_t SetPass(int32_t pass) {
  State().dialog.pass = pass;
  return 0;
}

extern "C" int32_t SetSlide(int32_t slide) {
  State().dialog.slide = slide;
  return 0;
}

extern "C" int32_t SetSlideAll(int32_t count) {
  State().dialog.slideTotal = count;
  return 0;
}

extern "C" int32_t SetProgress(const char* message, int32_t position) {
  driver::Guarded([&](driver::ProgressDialog& d) {
    d.position = static_cast<int16_t>(position);
    driver::SlideText(d, message);
  });
  return 0;
}

extern "C" int32_t SetProgressMessage(const char* message) {
  driver::SetProgressText(message);
  return 0;
}

extern "C" int32_t CheckProgress() { return State().dialog.running == 1 ? 1 : 0; }

extern "C" int32_t DestroyProgress() {
  State().dialog.created = false;
  return 0;
}

extern "C" int32_t CreateProgressExt() {
  driver::ProgressState& s = State();
  s.CloseChannel();
  // The conversion API made these objects; the engine only opens them. A mapping too small for
  // the record counts as missing.
  if (!s.posted.Open("QOVEVENT1") || !s.second.Open("QOVEVENT2") ||
      !s.cancelled.Open("QOVEVENT3") || !s.view.Open("QOVMAPFILE") ||
      s.view.size() < driver::kProgressRecordSize) {
    s.CloseChannel();
    return 2;
  }
  return 0;
}

extern "C" int32_t SetProgressExt(int32_t phase, int32_t phaseCount, int32_t position,
                                  int32_t total) {
  driver::EngineSettings& settings = driver::Settings();
  settings.OutputKind = static_cast<uint16_t>(phaseCount);
  settings.SLIDECOUNT = static_cast<uint16_t>(total);
  driver::PostProgressRecord(phase, position);
  return 0;
}

extern "C" int32_t SetProgressExt2(int32_t phase, int32_t position) {
  driver::PostProgressRecord(phase, position);
  return 0;
}

extern "C" int32_t CheckProgressExt() {
  platform::ipc::Event& cancelled = State().cancelled;
  if (!cancelled.IsOpen()) return 0;
  return cancelled.Wait(0) == platform::ipc::kTimedOut ? 1 : 0;
}

extern "C" int32_t DestroyProgressExt() {
  State().CloseChannel();
  return 0;
}
