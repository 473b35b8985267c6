// Conversions through the presentation application: the job values, its window options, calls
// by member name, and the automation sequence that runs the add-in's conversion macro.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/automation.h"

namespace deckdrive {

inline constexpr const char* kApplicationClass = "PowerPoint.Application";
inline constexpr const char* kMacroName = "CALLDECKREEL";
inline constexpr size_t kMaxSlideList = 1024;

// The arguments of a conversion export; false when a pointer is null or the slide list is too
// long (the export then gives 1).
bool ConversionArgumentsValid(const char* fileName, const char* slideNumbers);

// Writes inputfilename, callback and slidenumstr, and deletes the Retcode of an earlier
// conversion. Failed writes are ignored.
void WriteJob(const char* fileName, uint32_t callback, const char* slideNumbers);
// CONVERTFLAG 0, missing or unreadable.
bool ManagedMode();

// The application's window options under the first Office version key that exists.
// SetPowerPointOption: the number held before, or 1 when the value does not exist or cannot be
// written. GetPowerPointOption: the number, -1 when the value does not exist, 1 without a key.
int32_t SetPowerPointOption(std::string_view name, int32_t value);
int32_t GetPowerPointOption(std::string_view name);

struct WindowOptionsBackup {
  int32_t appMaximized = 0;
  int32_t top = 0;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;
};
// Forces AppMaximized to 0 and notes the four positions.
WindowOptionsBackup SaveWindowOptions();
void RestoreWindowOptions(const WindowOptionsBackup& backup);

// Looks a member up by name and calls it. 0 when object is null.
platform::automation::HResult InvokeDispatch(uint16_t flags, platform::automation::Object* object,
                                             std::string_view memberName,
                                             std::span<const platform::automation::Variant> args);

// Starts the application, runs the macro (managed: shows the window minimised first and quits
// afterwards) and releases it once it has ended. False when it cannot be created.
bool RunConversionMacro(bool managed);

// The macro's Retcode as the export's result: 2 for 1, 2, or no readable value; else 0.
int32_t MacroResult();

}  // namespace deckdrive
