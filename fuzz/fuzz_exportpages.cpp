// Fuzzes the web-page export readers: the input serves as the frame page, the file list and the
// slide pages of a work folder, and every reader runs over it.
#include <stdlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/input/effectinterval.h"
#include "engine/input/exportpages.h"
#include "fuzz/scratch.h"

namespace {

// The folder is made on the first call and kept for the whole process. The subfolder has to exist
// before Write runs, because an ofstream creates no directories, and the trailing slash lets paths
// be joined by plain concatenation.
const std::string& WorkFolder() {
  static const std::string folder = [] {
    const std::string pattern = fuzzsupport::MakeScratchFolder("fuzzpages");
    std::filesystem::create_directories(pattern + "/deck_files");
    return pattern + "/";
  }();
  return folder;
}

// Truncating drops the bytes of the previous input, and the stream closes on return, so the
// readers find the complete file.
void Write(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

// The readers' results are not checked: a run fails only if a reader crashes or a sanitizer stops
// it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace driver;
  const std::string& w = WorkFolder();
  for (const char* name : {"convert.htm", "deck_files/filelist.xml", "deck_files/slide0001.htm",
                           "deck_files/slide0001.xml"}) {
    Write(w + name, data, size);
  }
  // The first two bytes also serve as arguments while staying part of the pages. A first byte of
  // 17 gives n = 1, the same as empty input.
  const int32_t n = size > 0 ? data[0] % 16 : 1;
  const std::string name = size > 1 ? std::string(1, static_cast<char>(data[1])) : "a";

  std::string folder = ReadExportFilesFolder(w, "convert.htm");
  ReadSlidePageNumber(w, folder, n);
  // The folder name read above depends on the input, so the fixed name makes sure a call aims at
  // the folder just written.
  ReadSlidePageNumber(w, "deck_files", n);
  std::array<double, 500> timings{};
  ReadAnimationTimings(w, "deck_files", 1, timings);
  FindSlideBackgroundSound(w, "deck_files", 1);
  ReadNamedSoundFile(w, "deck_files", 1, name);
  ReadShapeAudioSource(w, "deck_files", 1, n);
  ReadShapeSoundLink(w, "deck_files", 1, n);
  ReadPictureShapeSoundLink(w, "deck_files", 1, n);
  ReadVideoBySourceRef(w, "deck_files", 1, name);
  uint16_t volume = 0;
  ReadAudioPlayOptions(w, "deck_files", 1, volume, n);
  ReadVideoPlayOptions(w, "deck_files", 1, volume, n);
  ReadImgPictureFile(w, "deck_files", 1, n);
  int16_t left = 0, top = 0;
  ReadImgPosition(w, "deck_files", 1, 720, 540, left, top, n, 110);
  ReadImgShapeNumber(w, "deck_files", 1, n);
  ReadTextBoxRotation(w, "deck_files", 1, n);
  ReadAnimationSoundFile(w, "deck_files", 1, n, name, 110);
  int32_t keyFound = 0;
  uint32_t key = 0;
  ReadPictureSourceFile(w, "deck_files", 1, n, keyFound, key, 110);
  // The sixth argument stays within 1 to 3; n = 5 gives 3.
  ReadEffectIterateInterval(w, "deck_files", 1, 1, n, 1 + n % 3, "Wipe", 2, 1, 110, 1, 1);
  return 0;
}
