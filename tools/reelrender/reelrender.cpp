/*
 * Renders a timeline to AVI from the command line through a Dialog value that stands for the
 * window's state. Run fills it with OpenDialog, lets the options override it, sets the paths with
 * ChooseXtl and passes it to Generate. Generate writes quality and compressor back to the per-user
 * registry key, where the next OpenDialog finds them. Its result then selects the printed message
 * and the exit code.
 */
#include "tools/reelrender/reelrender.h"

#include <cstdio>
#include <cstdlib>

#include "engine/stagebuild.h"
#include "platform/asciicase.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/registry.h"

namespace reelrender {
namespace {

namespace reg = platform::registry;
using platform::codepage::Ansi;

constexpr size_t kNameBuffer = 256;

uint32_t MachineLanguage() {
  uint32_t language = 0;
  if (reg::ReadDword(reg::Root::LocalMachine, kSettingsKey, "Language", language) != reg::kOk) {
    // 0 selects the Japanese texts, as MessageText takes any other value for English.
    return 0;
  }
  return language;
}

void Print(const std::string& ansi) {
  std::string text;
  if (!platform::codepage::AnsiToUtf8(ansi, text)) text = ansi;
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

bool EndsWithXtl(const std::string& path) { return platform::EndsWithIgnoreAsciiCase(path, ".xtl"); }

}  // namespace

std::string MessageText(Message message, uint32_t language) {
  const bool english = language != 0;
  switch (message) {
    case Message::Success:
      return english ? "AVI generation success" : Ansi("AVI生成終了");
    case Message::Cancelled:
      return english ? "Cancel of generation"
                     : Ansi("キャンセルがクリックされたので、処理を中止します");
    case Message::Overwrite:
      return english ? "File overwrite?" : Ansi("ファイルを上書きしますか？");
    case Message::Failed:
      break;
  }
  return english ? "AVI generation error" : Ansi("AVI生成エラー");
}

// The uncompressed entry comes first, so the list is never empty; the library's compressors follow
// from index 1 until GetCompressorName returns nonzero.
Dialog OpenDialog() {
  Dialog d;
  d.compressors.push_back(kUncompressed);
  for (int32_t index = 1;; ++index) {
    char name[kNameBuffer] = {};
    if (GetCompressorName(name, index) != 0) break;
    d.compressors.emplace_back(name);
  }
  uint32_t quality = 100;
  if (reg::ReadDword(reg::Root::CurrentUser, kSettingsKey, "AVIQuality", quality) == reg::kOk) {
    d.quality = static_cast<int32_t>(quality);
  }
  std::string stored = kUncompressed;
  std::string value;
  // A stored name above 256 bytes is ignored and the uncompressed entry is looked up instead.
  if (reg::ReadString(reg::Root::CurrentUser, kSettingsKey, "AVIComp", value) == reg::kOk &&
      value.size() <= kNameBuffer) {
    stored = value;
  }
  for (size_t i = 0; i < d.compressors.size(); ++i) {
    // Compares only the stored name's length, so a stored beginning of a name is enough and the
    // first such entry wins. Without a match, selected keeps its default.
    if (d.compressors[i].compare(0, stored.size(), stored) == 0) {
      d.selected = i;
      break;
    }
  }
  return d;
}

void ChooseXtl(Dialog& d, const std::string& path) {
  d.xtlPath = path;
  // The ending matches in either case: show.XTL gives show.AVI. For another ending aviPath keeps
  // what it held.
  if (EndsWithXtl(path)) d.aviPath = path.substr(0, path.size() - 4) + ".AVI";
}

// Needs the whole name, unlike the prefix match in OpenDialog; an unknown name leaves the
// selection unchanged.
bool SelectCompressor(Dialog& d, const std::string& name) {
  for (size_t i = 0; i < d.compressors.size(); ++i) {
    if (d.compressors[i] == name) {
      d.selected = i;
      return true;
    }
  }
  return false;
}

// Returns -1 for a missing or too long text and -2 for an existing target without overwrite, both
// before anything is rendered or stored; otherwise the result of XTLtoAVI.
int32_t Generate(const Dialog& d, bool overwrite) {
  const std::string& compressor = d.compressors.at(d.selected);
  if (d.xtlPath.empty() || d.aviPath.empty() || d.xtlPath.size() >= kXtlPathLimit ||
      d.aviPath.size() >= kAviPathLimit || compressor.size() >= kAviPathLimit) {
    return -1;
  }
  if (platform::fs::Exists(d.aviPath) && !overwrite) return -2;
  const int32_t rc = XTLtoAVI(d.xtlPath.c_str(), d.aviPath.c_str(), compressor.c_str(),
                              static_cast<int16_t>(d.quality));
  // Stored whatever rc is, so a failed or cancelled run also remembers its settings.
  reg::WriteDword(reg::Root::CurrentUser, kSettingsKey, "AVIQuality",
                  static_cast<uint32_t>(d.quality));
  reg::WriteString(reg::Root::CurrentUser, kSettingsKey, "AVIComp", compressor);
  return rc;
}

int Run(const std::vector<std::string>& args) {
  Dialog d = OpenDialog();
  bool overwrite = false;
  std::vector<std::string> paths;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--overwrite") {
      // Options may stand before, between or after the paths. One that needs a value but comes
      // last fails its i + 1 test and is taken as a path.
      overwrite = true;
    } else if (args[i] == "--compressor" && i + 1 < args.size()) {
      if (!SelectCompressor(d, args[++i])) {
        std::fprintf(stderr, "reelrender: no compressor named %s\n", args[i].c_str());
        return 1;
      }
    } else if (args[i] == "--quality" && i + 1 < args.size()) {
      d.quality = std::atoi(args[++i].c_str());
    } else {
      paths.push_back(args[i]);
    }
  }
  if (paths.empty() || paths.size() > 2) {
    std::fprintf(stderr,
                 "usage: reelrender [--overwrite] [--compressor NAME] [--quality N] XTL [AVI]\n");
    return 1;
  }
  ChooseXtl(d, paths[0]);
  // Must follow ChooseXtl, which would otherwise replace the given AVI path with the derived one.
  if (paths.size() == 2) d.aviPath = paths[1];
  const uint32_t language = MachineLanguage();
  const int32_t rc = Generate(d, overwrite);
  if (rc == -1) {
    std::fprintf(stderr, "reelrender: a path or the compressor name is too long or missing\n");
    return 1;
  }
  if (rc == -2) {
    // The question, answered No: nothing is generated or stored.
    Print(MessageText(Message::Overwrite, language) + " No");
    return 1;
  }
  Print(MessageText(rc == 0   ? Message::Success
                    : rc == 3 ? Message::Cancelled
                              : Message::Failed,
                    language));
  // A cancelled run keeps 3 and other render failures become 2, which leaves 1 for runs refused
  // before rendering.
  return rc == 0 ? 0 : rc == 3 ? 3 : 2;
}

}  // namespace reelrender
