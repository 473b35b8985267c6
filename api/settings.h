// The conversion settings in the per-user store, the cross-process lock that every write and
// conversion takes, and the setter table.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/ipc.h"

namespace deckdrive {

inline constexpr const char* kSettingsKey = "Software\\Vantrel\\QOV";
inline constexpr const char* kLockName = "QOVMUTEX";

// Result codes of every export.
enum Result : int32_t { kDone = 0, kRejected = 1, kFailed = 2, kBusy = 3 };

// Takes the lock without waiting: kDone (lock holds it), kFailed (cannot be created) or kBusy.
int32_t TakeLock(platform::ipc::Mutex& lock);

// A per-user value as four bytes whatever its type, as a fixed-size read returns them; false when
// it is missing or longer.
bool ReadFourBytes(std::string_view key, std::string_view name, uint32_t& out);

// The settings key's values. Reads give kFailed when the value cannot be read as four bytes.
int32_t ReadSettingDword(std::string_view name, uint32_t& out);
int32_t WriteSettingDword(std::string_view name, uint32_t value);
int32_t WriteSettingString(std::string_view name, std::string_view text);

// One setter: its export, the value it writes, its argument and what it accepts.
enum class Argument { kNumber, kText, kTextRequired };
struct Choice {
  uint32_t number;
  std::string_view text;  // stored as this text; empty: stored as the number
};
struct SetterRow {
  std::string_view exportName;
  std::string_view valueName;
  Argument argument;
  uint32_t low = 0;  // numbers accepted, compared unsigned (when choices is empty)
  uint32_t high = 0;
  std::span<const Choice> choices = {};
};

std::span<const SetterRow> SetterTable();
// Row of an export; nullptr when there is none.
const SetterRow* FindSetter(std::string_view exportName);

// Check, lock, write, release.
int32_t SetNumber(const SetterRow& row, int32_t value);
int32_t SetText(const SetterRow& row, const char* value);

}  // namespace deckdrive
