#include "engine/driver/exports.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/assembly/picconvert.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/utils.h"
#include "engine/driver/progress.h"
#include "engine/media/xtlrender.h"
#include "helpers/fontprobe/fontprobe.h"
#include "platform/clipboard.h"
#include "platform/fonts.h"
#include "platform/fs.h"
#include "platform/registry.h"

namespace driver {
namespace {

std::optional<uint32_t>& ColorAnswer() {
  static std::optional<uint32_t> answer;
  return answer;
}

constexpr uint32_t kColourMask = 0x00FFFFFF;

std::optional<uint32_t> ColorAnswerFromEnvironment() {
  const char* text = std::getenv("QOV_COLOR_ANSWER");
  if (text == nullptr || *text == '\0') return std::nullopt;
  const std::string_view value(text);
  size_t consumed = 0;
  const uint32_t colour = StrToUl(value, 0, &consumed);
  if (consumed != value.size() || colour > kColourMask) return std::nullopt;
  return colour;
}

// Face names the callers keep in LOGFONT-sized buffers: at most 31 bytes.
constexpr size_t kFaceNameMax = 31;

// The engine application object: its life is the library's.
struct EngineApp {
  EngineApp() { InitInstance(); }
  ~EngineApp() { ExitInstance(); }
  EngineApp(const EngineApp&) = delete;
  EngineApp& operator=(const EngineApp&) = delete;
};
EngineApp theApp;

}  // namespace

void InitInstance() {
  ResetSettingsForLoad();
  LoadPictureConverter();
}

void ExitInstance() { FreeHelperDlls(); }

void SetColorDialogAnswer(std::optional<uint32_t> colour) { ColorAnswer() = colour; }

}  // namespace driver

extern "C" int32_t Clip2Wmf(const char* path) { return driver::ClipboardToWmf(path); }

extern "C" int32_t Clip2Png(const char* path) {
  // Failures leave no file (or an empty one) and are not reported.
  std::string data;
  if (path == nullptr || !platform::clipboard::GetData(platform::clipboard::kPngFormat, data) ||
      data.empty()) {
    return 0;
  }
  platform::fs::File file;
  if (file.Open(path, platform::fs::File::Mode::Write)) file.Write(data);
  return 0;
}

extern "C" int32_t ColorDialog(int32_t initialColour) {
  std::optional<uint32_t> answer = driver::ColorAnswer();
  if (!answer) answer = driver::ColorAnswerFromEnvironment();
  if (!answer) return -1;
  return static_cast<int32_t>(*answer & driver::kColourMask);
}

extern "C" int32_t GetCharAttr(char* out) { return GetCharacterAttribute(out); }

extern "C" int32_t GetFontName(char* out, int32_t index) {
  if (index == 0 || out == nullptr) return 1;
  int32_t counted = 0;
  std::string previous;
  for (const std::string& name : platform::fonts::TrueTypeFamilies()) {
    // Vertical families, a repeat of the name just counted and names longer than a face name
    // can be are not counted.
    if (name.empty() || name.front() == '@' || name == previous ||
        name.size() > driver::kFaceNameMax) {
      continue;
    }
    previous = name;
    if (++counted == index) {
      std::memcpy(out, name.c_str(), name.size() + 1);
      return 0;
    }
  }
  out[0] = '\0';
  return 2;
}

extern "C" int32_t WriteRegStringHKLM(const char* valueName, const char* value) {
  if (value == nullptr) return 1;
  const int32_t rc =
      platform::registry::WriteString(platform::registry::Root::LocalMachine, driver::kMachineKey,
                                      valueName != nullptr ? valueName : "", value);
  return rc == platform::registry::kOk ? 0 : 1;
}

extern "C" int32_t XTLtoAVI(const char* xtlPath, const char* aviPath, const char* compressorName,
                            int32_t quality) {
  if (xtlPath == nullptr || aviPath == nullptr || compressorName == nullptr) return 2;
  const double scaled = static_cast<uint16_t>(quality) / 100.0;
  driver::CreateAviProgress(static_cast<int32_t>(driver::ReadRegistryLanguage()));
  // The log goes beside the AVI (a fixed drive folder has no meaning here).
  const int32_t rc = media::RenderXtlToAvi(driver::GetFolderPart(aviPath), xtlPath, aviPath,
                                           compressorName, scaled, 0, 1);
  DestroyProgress();
  return rc;
}
