/*
 * Runs a conversion from start to finish for the blocking exports and supplies the steps that the
 * asynchronous ones reuse. Convert checks the arguments, takes the lock, stores the job under the
 * settings key, runs the macro through automation and reads the outcome back from Retcode. Results
 * travel through the registry, since nothing the macro returns is examined. In managed mode the
 * window options are changed before the application is started and put back after it has been
 * released.
 */
#include "api/conversion.h"

#include <cstring>

#include "api/deckdrive.h"
#include "api/settings.h"
#include "platform/registry.h"

namespace deckdrive {
namespace {

namespace automation = platform::automation;
namespace registry = platform::registry;

// The order matters: OptionsKey stops at the first key present, so with both 14.0 and 12.0 there,
// 14.0 is used.
constexpr const char* kOptionKeys[] = {
    "Software\\Microsoft\\Office\\15.0\\PowerPoint\\Options",
    "Software\\Microsoft\\Office\\14.0\\PowerPoint\\Options",
    "Software\\Microsoft\\Office\\12.0\\PowerPoint\\Options",
    "Software\\Microsoft\\Office\\11.0\\PowerPoint\\Options",
    "Software\\Microsoft\\Office\\10.0\\PowerPoint\\Options",
    "Software\\Microsoft\\Office\\9.0\\PowerPoint\\Options",
    "Software\\Microsoft\\Office\\8.0\\PowerPoint\\Options",
};

const char* OptionsKey() {
  for (const char* key : kOptionKeys) {
    if (registry::KeyExists(registry::Root::CurrentUser, key) == registry::kOk) return key;
  }
  return nullptr;
}

void PutNumber(automation::Object& app, const char* member, int32_t value) {
  const automation::Variant arg = automation::Variant::Number(value);
  InvokeDispatch(automation::kPropertyPut, &app, member, {&arg, 1});
}

}  // namespace

// The null tests come first because strlen needs a valid string. A list of 1024 bytes passes and
// 1025 fails; an empty list passes, which CONVERT relies on.
bool ConversionArgumentsValid(const char* fileName, const char* slideNumbers) {
  return fileName != nullptr && slideNumbers != nullptr &&
         std::strlen(slideNumbers) <= kMaxSlideList;
}

// Call with the lock held, as both conversion paths do: the job values are shared by all processes
// of the user.
void WriteJob(const char* fileName, uint32_t callback, const char* slideNumbers) {
  WriteSettingString("inputfilename", fileName);
  WriteSettingDword("callback", callback);
  WriteSettingString("slidenumstr", slideNumbers);
  // A value left by an earlier conversion must not pass for this one's result.
  registry::DeleteValue(registry::Root::CurrentUser, kSettingsKey, "Retcode");
}

bool ManagedMode() {
  uint32_t flag = 0;
  return ReadSettingDword("CONVERTFLAG", flag) != kDone || flag == 0;
}

// Replaces an existing value and never creates one, because the old number must be read before the
// new one is written.
int32_t SetPowerPointOption(std::string_view name, int32_t value) {
  const char* key = OptionsKey();
  uint32_t before = 0;
  if (key == nullptr || !ReadFourBytes(key, name, before)) return 1;
  if (registry::WriteDword(registry::Root::CurrentUser, key, name, static_cast<uint32_t>(value)) !=
      registry::kOk) {
    return 1;
  }
  return static_cast<int32_t>(before);
}

int32_t GetPowerPointOption(std::string_view name) {
  const char* key = OptionsKey();
  if (key == nullptr) return 1;
  uint32_t value = 0;
  return ReadFourBytes(key, name, value) ? static_cast<int32_t>(value) : -1;
}

WindowOptionsBackup SaveWindowOptions() {
  WindowOptionsBackup b;
  b.appMaximized = SetPowerPointOption("AppMaximized", 0);
  b.top = GetPowerPointOption("Top");
  b.left = GetPowerPointOption("Left");
  b.bottom = GetPowerPointOption("Bottom");
  b.right = GetPowerPointOption("Right");
  return b;
}

// Goes through SetPowerPointOption again, so an option that does not exist at this point is left
// absent.
void RestoreWindowOptions(const WindowOptionsBackup& b) {
  SetPowerPointOption("AppMaximized", b.appMaximized);
  SetPowerPointOption("Top", b.top);
  SetPowerPointOption("Bottom", b.bottom);
  SetPowerPointOption("Left", b.left);
  SetPowerPointOption("Right", b.right);
}

automation::HResult InvokeDispatch(uint16_t flags, automation::Object* object,
                                   std::string_view memberName,
                                   std::span<const automation::Variant> args) {
  if (object == nullptr) return automation::kOk;
  int32_t id = 0;
  // A name that cannot be resolved ends the call here with the lookup's own error, and nothing is
  // invoked.
  if (const automation::HResult rc = object->MemberId(memberName, id); automation::Failed(rc)) {
    return rc;
  }
  return object->Invoke(id, flags, args);
}

bool RunConversionMacro(bool managed) {
  automation::Object app;
  if (automation::CreateLocalServer(kApplicationClass, app) != automation::kOk) return false;
  // The results of the calls are not examined: the macro's Retcode tells.
  if (managed) {
    PutNumber(app, "WindowState", 2);
    PutNumber(app, "Visible", 1);
    PutNumber(app, "WindowState", 2);
  }
  const automation::Variant macro = automation::Variant::Text(kMacroName);
  InvokeDispatch(automation::kMethod, &app, "Run", {&macro, 1});
  if (managed) InvokeDispatch(automation::kMethod, &app, "Quit", {});
  // Waits until the application has ended rather than a fixed second.
  app.Release();
  // True says that the application was created, not that the macro succeeded; MacroResult answers
  // that.
  return true;
}

int32_t MacroResult() {
  uint32_t retcode = 0;
  if (ReadSettingDword("Retcode", retcode) != kDone) return kFailed;
  // A stored 0 or 3 counts as done. WriteJob deleted the old value, so a macro that wrote nothing
  // ends in the kFailed above.
  return retcode == 1 || retcode == 2 ? kFailed : kDone;
}

}  // namespace deckdrive

namespace {

int32_t Convert(const char* fileName, const char* slideNumbers) {
  using namespace deckdrive;
  if (!ConversionArgumentsValid(fileName, slideNumbers)) return kRejected;
  platform::ipc::Mutex lock;
  if (const int32_t rc = TakeLock(lock); rc != kDone) return rc;
  // Callback is 0 here and 1 for an asynchronous conversion.
  WriteJob(fileName, 0, slideNumbers);
  const bool managed = ManagedMode();
  WindowOptionsBackup backup;
  if (managed) backup = SaveWindowOptions();
  const bool created = RunConversionMacro(managed);
  // Runs even when the application could not be created, since the options were already changed.
  if (managed) RestoreWindowOptions(backup);
  return created ? MacroResult() : kRejected;
}

}  // namespace

extern "C" int32_t CONVERT(const char* fileName) { return Convert(fileName, ""); }

extern "C" int32_t CONVERTX(const char* fileName, const char* slideNumbers) {
  return Convert(fileName, slideNumbers);
}
