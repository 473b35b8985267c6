// STAND-IN FOR TESTS AND DEMONSTRATION, NOT PART OF THE PRODUCT.
//
// A fake presentation application with its add-in, served over the automation line protocol
// (platform/automation.h), so that the conversion API can be run end to end without the real
// application. It knows the members WindowState, Visible (property puts), Run and Quit. Run with
// the macro "CALLDECKREEL" plays the add-in: the job value inputfilename names a template folder
// laid out like examples/deck (work/ with the @WORK@ and @INSTALL@ placeholders in convert.txt,
// install/). It copies work/ (every file and folder) and install/ into a fresh folder, adds to
// that install folder the programs picconv3 and clipencoder built beside it, fills in the paths,
// sets SILENTMODE (2 with the progress channel when the job value callback is 1, else 1) and
// SLIDENUMSTR (from slidenumstr), writes the stored settings that are description keys
// (DIVISION, NAVI, FPS, ...) into the header, loads libstagebuild.so by name, converts into
// "<OutputDirectory>/<template name>.swf" (Compress, HTML and LOOP from the settings) and writes
// the engine's result as Retcode.
//
//   fake_presentation_app --register     registers this program for the current user
//   fake_presentation_app --unregister   removes that registration
//   fake_presentation_app -Embedding     serves one client (started by the conversion API)
//
// Environment: QOV_FAKEAPP_LOG a file that gets one line per call (else standard error);
// QOV_FAKEAPP_RETCODE a number written as Retcode in place of a conversion ("none": none is
// written); QOV_FAKEAPP_HOLD a file: before the engine call the fake logs "Hold" and waits while
// the file exists.
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/automation.h"
#include "platform/dynlib.h"
#include "platform/fs.h"
#include "platform/registry.h"

namespace {

namespace automation = platform::automation;
namespace fs = platform::fs;
namespace registry = platform::registry;

constexpr const char* kClass = "PowerPoint.Application";
constexpr const char* kSettingsKey = "Software\\Vantrel\\QOV";

enum Member : int32_t { kWindowState = 1, kVisible = 2, kRun = 3, kQuit = 4 };
constexpr struct {
  const char* name;
  Member id;
} kMembers[] = {
    {"WindowState", kWindowState}, {"Visible", kVisible}, {"Run", kRun}, {"Quit", kQuit}};

void Log(const std::string& line) {
  const char* path = std::getenv("QOV_FAKEAPP_LOG");
  FILE* f = path != nullptr && *path != '\0' ? std::fopen(path, "a") : nullptr;
  std::fprintf(f != nullptr ? f : stderr, "%s\n", line.c_str());
  if (f != nullptr) std::fclose(f);
}

std::string Setting(const char* name) {
  std::string s;
  registry::ReadString(registry::Root::CurrentUser, kSettingsKey, name, s);
  return s;
}

uint32_t SettingNumber(const char* name) {
  uint32_t n = 0;
  registry::ReadDword(registry::Root::CurrentUser, kSettingsKey, name, n);
  return n;
}

std::string CurrentFolder() {
  std::error_code ec;
  return fs::FromNative(std::filesystem::current_path(ec).string());
}

// An absolute ANSI path without closing separators.
std::string Absolute(std::string path) {
  if (path.empty() || (path[0] != '/' && path[0] != '\\')) path = CurrentFolder() + "/" + path;
  while (path.size() > 1 && fs::LastSeparator(path) == path.size() - 1) path.pop_back();
  return path;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// Sets a header key's value: in place when the line exists, else as the header's last line
// (before the first slide).
void SetKey(std::string& text, const std::string& key, const std::string& value) {
  const std::string line = key + ":" + value;
  size_t at = 0;
  size_t firstSlide = std::string::npos;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, key.size() + 1, key + ":") == 0) {
      text.replace(at, end - at, line);
      return;
    }
    if (firstSlide == std::string::npos && text.compare(at, 9, "SLIDENUM:") == 0) firstSlide = at;
    at = end + 2;
  }
  text.insert(firstSlide == std::string::npos ? 0 : firstSlide, line + "\r\n");
}

// The stored settings that the add-in writes into the description file's header, each as the
// key of its name in upper case (FPS, stored in tenths, as a decimal fraction). The others
// steer the call itself (OutputDirectory; Compress, HTML and LOOP as the entry's arguments) or
// are not handed on here (Size, SizeScale, Overwrite, VideoSpeed, ...).
constexpr const char* kHeaderSettings[] = {
    "LogFile", "HQJpeg", "ImageType", "Emf2jpeg", "AddStop", "FPS", "SamplingRate",
    "Division", "DivisionOption", "Loading", "LoadingFontSize", "LoadingBackColor",
    "LoadingFontColor", "LoadingCustom", "LoadingMsgType", "LoadingMsgPosType", "LoadingMsgX",
    "LoadingMsgY", "LoadingIMG1", "LoadingIMG1Type", "LoadingIMG1X", "LoadingIMG1Y", "LoadingIMG2",
    "LoadingIMG2Type", "LoadingIMG2X", "LoadingIMG2Y", "LoadingIMG3", "LoadingIMG3Type",
    "LoadingIMG3X", "LoadingIMG3Y", "LoadingIMG4", "LoadingIMG4Type", "LoadingIMG4X",
    "LoadingIMG4Y", "LoadingIMG5", "LoadingIMG5Type", "LoadingIMG5X", "LoadingIMG5Y", "Navi",
    "NaviSize", "NaviFontColor", "NaviBtnColor", "NaviBackColor", "NaviWindowColor", "NaviIndex",
    "NaviIndexSlideNumber", "NaviCustom", "NaviCustomSlider", "Protect", "ALTFONT",
    "BackgroundTransparent", "BackgroundMonochrome", "DisableBackgroundClick", "Async",
    "Extraconv", "MenuOff", "VideoClick", "HTMLNoMargin", "HTML100Percent", "HTMLFixedSize", "AVI",
    "AVISize", "AVIComp", "AVIImageType", "AVIQuality", "StatusBar", "StatusBarHeight",
    "ASOFileName", "ItemInfo", "ASOption", "FlashVersion", "ASVersion", "ASOutput", "HTML5"};

// Each stored header setting into the description file, as the add-in hands them on.
void HandOnSettings(std::string& text) {
  for (const char* name : kHeaderSettings) {
    registry::Value value;
    if (registry::ReadValue(registry::Root::CurrentUser, kSettingsKey, name, value) !=
        registry::kOk) {
      continue;
    }
    std::string key(name);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    uint32_t number = 0;
    if (value.type == registry::kDword && value.data.size() == 4) {
      std::memcpy(&number, value.data.data(), 4);
      std::string decimal = std::to_string(number);
      if (key == "FPS") {
        decimal = std::to_string(number / 10);
        if (number % 10 != 0) decimal += "." + std::to_string(number % 10);
      }
      SetKey(text, key, decimal);
    } else if (value.type == registry::kString) {
      SetKey(text, key, value.data.substr(0, value.data.find('\0')));
    }
  }
}

void Hold() {
  const char* hold = std::getenv("QOV_FAKEAPP_HOLD");
  if (hold == nullptr || *hold == '\0') return;
  Log("Hold");
  // Bounded, so that a test that fails to let go cannot leave the fake behind.
  for (int i = 0; i < 12000 && fs::Exists(hold); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A folder with every file and folder below it, as the add-in leaves its export.
bool CopyTree(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::create_directories(fs::ToNative(to), ec);
  std::filesystem::copy(fs::ToNative(from), fs::ToNative(to),
                        std::filesystem::copy_options::recursive, ec);
  return !ec;
}

// The install folder holds the programs the engine starts, as the product's installer puts them
// there: the ones built beside this program.
bool CopyPrograms(const std::string& install) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return false;
  for (const char* program : {"picconv3", "clipencoder"}) {
    std::filesystem::copy_file(self.parent_path() / program, fs::ToNative(install) + "/" + program,
                               ec);
    if (ec) return false;
  }
  return true;
}

// The add-in's conversion: the engine's result, or 2 when it cannot be set up.
int32_t Convert() {
  using Entry = int32_t (*)(const char*, const char*, uint32_t, uint32_t, int32_t, int32_t, int32_t,
                            int32_t, int32_t);
  using Call = int32_t (*)();
  const std::string templ = Absolute(Setting("inputfilename"));
  const std::string name = templ.substr(fs::LastSeparator(templ) + 1);
  std::string text;
  if (name.empty() || !fs::ReadFile(templ + "/work/convert.txt", text)) {
    std::fprintf(stderr, "No template at %s\n", templ.c_str());
    return 2;
  }
  platform::dynlib::Library engine;
  if (!engine.Load("stagebuild")) {
    std::fprintf(stderr, "The engine cannot be loaded\n");
    return 2;
  }
  const auto stagebuild = engine.Function<Entry>("stagebuild");
  const auto createChannel = engine.Function<Call>("CreateProgressExt");
  const auto destroyChannel = engine.Function<Call>("DestroyProgressExt");
  if (stagebuild == nullptr || createChannel == nullptr || destroyChannel == nullptr) return 2;

  const char* tmp = std::getenv("TMPDIR");
  std::string runNative =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/qov-fakeapp.XXXXXX";
  if (mkdtemp(runNative.data()) == nullptr) return 2;
  const std::string run = fs::FromNative(runNative);
  const std::string work = run + "/work/";
  const std::string install = run + "/install/";
  if (!CopyTree(templ + "/work", work) || !CopyTree(templ + "/install", install) ||
      !CopyPrograms(install)) {
    std::fprintf(stderr, "The template %s cannot be copied\n", templ.c_str());
    std::error_code ec;
    std::filesystem::remove_all(runNative, ec);
    return 2;
  }
  ReplaceAll(text, "@WORK@", work);
  ReplaceAll(text, "@INSTALL@", install);
  HandOnSettings(text);
  const bool channel = SettingNumber("callback") == 1 && createChannel() == 0;
  SetKey(text, "SILENTMODE", channel ? "2" : "1");
  const std::string slides = Setting("slidenumstr");
  if (!slides.empty()) SetKey(text, "SLIDENUMSTR", slides);
  int32_t rc = 2;
  std::string outFolder = Setting("OutputDirectory");
  outFolder = Absolute(outFolder.empty() ? CurrentFolder() : outFolder);
  if (fs::WriteFile(work + "convert.txt", text) && fs::MakeDirs(outFolder)) {
    Hold();
    rc = stagebuild((work + "convert.txt").c_str(), (outFolder + "/" + name + ".swf").c_str(), 80,
                    100, static_cast<int32_t>(SettingNumber("Compress")),
                    static_cast<int32_t>(SettingNumber("HTML")),
                    static_cast<int32_t>(SettingNumber("LOOP")), 0, 0);
  }
  if (channel) destroyChannel();
  fs::CopyFile(work + "logfile.txt", outFolder + "/logfile.txt", true);
  std::error_code ec;
  std::filesystem::remove_all(runNative, ec);
  return rc;
}

void RunAddIn() {
  if (const char* fixed = std::getenv("QOV_FAKEAPP_RETCODE")) {
    if (std::strcmp(fixed, "none") != 0) {
      registry::WriteDword(registry::Root::CurrentUser, kSettingsKey, "Retcode",
                           static_cast<uint32_t>(std::strtoul(fixed, nullptr, 10)));
    }
    return;
  }
  const int32_t rc = Convert();
  registry::WriteDword(registry::Root::CurrentUser, kSettingsKey, "Retcode",
                       static_cast<uint32_t>(rc));
}

// Answers one call; false after Quit.
bool Serve(automation::ServerChannel& channel, const automation::Request& r) {
  if (r.kind == automation::Request::Kind::Names) {
    for (const auto& m : kMembers) {
      if (strcasecmp(m.name, r.name.c_str()) == 0)
        return channel.ReplyMemberId(automation::kOk, m.id);
    }
    return channel.ReplyMemberId(automation::kUnknownName, 0);
  }
  const bool put = (r.flags & automation::kPropertyPut) != 0;
  const bool number = r.args.size() == 1 && r.args[0].type == automation::Variant::Type::Number;
  const bool text = !r.args.empty() && r.args[0].type == automation::Variant::Type::Text;
  switch (r.id) {
    case kWindowState:
    case kVisible:
      if (!put || !number) return channel.Reply(automation::kTypeMismatch);
      Log(std::string(r.id == kWindowState ? "WindowState " : "Visible ") +
          std::to_string(r.args[0].number));
      return channel.Reply(automation::kOk);
    case kRun:
      if (put || !text) return channel.Reply(automation::kBadParamCount);
      Log("Run " + r.args[0].text);
      if (r.args[0].text != "CALLDECKREEL") return channel.Reply(automation::kException);
      RunAddIn();
      return channel.Reply(automation::kOk);
    case kQuit:
      Log("Quit");
      channel.Reply(automation::kOk);
      return false;
    default:
      return channel.Reply(automation::kMemberNotFound);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const std::string key = automation::ClassKey(kClass);
  if (mode == "--register") {
    std::error_code ec;
    const std::string self =
        fs::FromNative(std::filesystem::read_symlink("/proc/self/exe", ec).string());
    if (ec || registry::WriteString(registry::Root::CurrentUser, key, automation::kServerValue,
                                    self) != registry::kOk) {
      std::fprintf(stderr, "The registration cannot be written.\n");
      return 1;
    }
    std::printf("%s now runs as %s for this user (stand-in for tests).\n", self.c_str(), kClass);
    return 0;
  }
  if (mode == "--unregister") {
    return registry::DeleteValue(registry::Root::CurrentUser, key, automation::kServerValue) ==
                   registry::kOk
               ? 0
               : 1;
  }
  if (mode != automation::kServerArgument) {
    std::fprintf(stderr, "usage: fake_presentation_app --register | --unregister | -Embedding\n");
    return 2;
  }
  automation::ServerChannel channel;
  if (!channel.Open()) return 1;
  automation::Request request;
  while (channel.Next(request)) {
    if (!Serve(channel, request)) break;
  }
  return 0;
}
