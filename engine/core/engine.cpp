/*
 * Holds the one settings object of the process and its two resets. Settings creates it on first
 * use and returns a reference, so a change is seen at the next read anywhere. The load reset
 * replaces the whole object, while the conversion reset assigns single members, so a member not
 * assigned there carries over.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "platform/codepage.h"

namespace driver {

EngineSettings& Settings() {
  static EngineSettings settings;
  return settings;
}

void ResetSettingsForLoad() { Settings() = EngineSettings{}; }

void SetDefaultFontName(const std::string& name) {
  auto& s = Settings();
  std::memset(s.DefaultFontName, 0, sizeof s.DefaultFontName);
  // Cut at 79 bytes, never inside a double-byte character.
  size_t length = 0;
  while (length < name.size()) {
    const size_t step =
        platform::codepage::IsLeadByte(static_cast<unsigned char>(name[length])) ? 2 : 1;
    // After 78 single bytes, a double-byte character would make 80, so the name ends at 78.
    if (length + step > sizeof s.DefaultFontName - 1) break;
    length += step;
  }
  // A lead byte at the very end counts as two, which puts length one past the text; min keeps the
  // copy inside it.
  std::memcpy(s.DefaultFontName, name.data(), std::min(length, name.size()));
}

void ResetSettingsForConversion() {
  auto& s = Settings();
  // Kept: LANGUAGE, SLIDECOUNT, Html5FilesFolder, Html5JpgList, Html5PngList,
  // Html5VideoEntry, GdiPlusStartFailed, DotNetMissing and the bound helper entries.
  s.SILENTMODE = 1;
  s.OutputKind = 2;
  s.DisplayListEnabled = 0;
  s.HTML5 = 0;
  s.ScriptMode = 1;
  s.SwfVersion = 6;
  s.AsOption = 0;
  s.IMAGEOPTION = 0;
  s.QOVVERSION = "1.00";
  SetDefaultFontName("Times New Roman");
  s.SectionSuffix = ".AS";
  s.Html5PlayList.clear();
  s.Html5SoundList.clear();
  CurrentLog() = LogConfig{};
}

void DisableDisplayList() { Settings().DisplayListEnabled = 0; }
void RestoreDisplayList() { Settings().DisplayListEnabled = Settings().HTML5; }

}  // namespace driver
