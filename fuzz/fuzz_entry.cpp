// Fuzzes the conversion entry with arbitrary description files. The folder keys (TEMPDIR, LOGDIR,
// INSTALLDIR) are pointed at this target's own folders, read with the entry's own framing, so a
// conversion never writes outside them; everything else of the input reaches the entry as it is.
// The input's length picks the output path's kind (swf, avi, xtl, or none of them).
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/assembly/picconvert.h"
#include "engine/driver/entry.h"
#include "engine/input/descriptionlines.h"
#include "fuzz/scratch.h"
#include "platform/ui.h"

namespace {

struct Folders {
  std::string root, work, logs, install;
};

const Folders& Dirs() {
  static const Folders folders = [] {
    const std::string pattern = fuzzsupport::MakeScratchFolder("fuzzent");
    Folders f{pattern + "/", pattern + "/work/", pattern + "/logs/", pattern + "/install/"};
    for (const std::string* dir : {&f.work, &f.logs, &f.install}) {
      std::filesystem::create_directory(*dir);
    }
    platform::ui::SetEchoToStandardError(false);
    if (!driver::PictureDlls().picconv.IsLoaded()) {
      std::fprintf(stderr, "fuzz_entry: libpicconv.so not found beside the engine\n");
    }
    return f;
  }();
  return folders;
}

// Everything a conversion left, the three folders emptied but kept.
void Clear(const Folders& d) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(d.root, ec)) {
    const std::string name = entry.path().filename().string();
    if (name == "work" || name == "logs" || name == "install") {
      for (const auto& inner : std::filesystem::directory_iterator(entry.path(), ec)) {
        std::filesystem::remove_all(inner.path(), ec);
      }
    } else {
      std::filesystem::remove_all(entry.path(), ec);
    }
  }
}

// The input with the values of its folder keys replaced, line for line as the entry reads it.
std::string Confine(std::string_view text, const Folders& d) {
  std::string out = "LOGDIR:" + d.logs + "\n";
  size_t at = 0;
  while (at < text.size()) {
    const size_t lf = text.find('\n', at);
    const size_t end =
        std::min(lf == std::string_view::npos ? text.size() : lf + 1, at + driver::kLineBytes);
    const std::string_view piece = text.substr(at, end - at);
    at = end;
    const std::string key = driver::SplitDescriptionLine(piece).key;
    if (key == "TEMPDIR") {
      out += "TEMPDIR:" + d.work + "\n";
    } else if (key == "LOGDIR") {
      out += "LOGDIR:" + d.logs + "\n";
    } else if (key == "INSTALLDIR") {
      out += "INSTALLDIR:" + d.install + "\n";
    } else {
      out.append(piece);
    }
  }
  return out;
}

}  // namespace

// fontconfig loses a few bytes while it parses its configuration files, once per process, when a
// conversion first asks whether a face is installed; nothing of ours holds or can free them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Folders& d = Dirs();
  static const char* const kOutputs[] = {"out.swf", "out.avi", "out.xtl", "out.mov"};
  const std::string description = d.work + "convert.txt";
  {
    const std::string text =
        Confine(std::string_view(reinterpret_cast<const char*>(data), size), d);
    std::ofstream out(description, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  const std::string output = d.root + kOutputs[size % 4];
  stagebuild(description.c_str(), output.c_str(), 80, 100, 0, 0, 0, 0, 0);
  Clear(d);
  return 0;
}
