// Fuzzes the package readers: the input is unpacked as the package copy, then serves as a slide
// part and its relationships for the XML text readers.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/input/effectinterval.h"
#include "engine/input/package.h"
#include "fuzz/scratch.h"

namespace {

const std::string& WorkFolder() {
  static const std::string folder = [] {
    const std::string pattern = fuzzsupport::MakeScratchFolder("fuzzpkg");
    return pattern + "/";
  }();
  return folder;
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Clear(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::filesystem::remove_all(entry.path(), ec);
  }
}

void ReadAll(const std::string& w, int32_t n, const std::string& name) {
  using namespace driver;
  ReadPackageVideoFile(w, 1, name);
  ReadPackageShapeAudio(w, 1, n, PackageShapeKey::Marker);
  ReadPackageShapeAudio(w, 1, n, PackageShapeKey::Id);
  ReadPackagePictureFile(w, 1, n);
  ReadPackageAnimationSound(w, 1, name);
  for (int32_t animation = 1; animation <= 3; ++animation) {
    ReadEffectIterateInterval(w, "convert.files", 1, 1, n, 1, "Wipe", 2, 1, 150, 1, animation);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace driver;
  static const bool limited = (SetUnpackLimit(1 << 20), true);
  (void)limited;
  const std::string& w = WorkFolder();
  const int32_t n = size > 0 ? data[0] % 16 : 1;
  const std::string name = size > 1 ? std::string(1, static_cast<char>(data[1])) : "a";

  Clear(w);
  Write(w + "convert.pptx", data, size);
  UnpackPresentationPackage(w);
  ReadAll(w, n, name);

  Clear(w);
  Write(w + "zipdata/ppt/slides/slide1.xml", data, size);
  Write(w + "zipdata/ppt/slides/_rels/slide1.xml.rels", data, size);
  ReadAll(w, n, name);
  return 0;
}
