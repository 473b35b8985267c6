// The public header must declare exactly what the engine defines: any drift between it and the
// internal declarations is a compile error here, and every entry must be exported by name.
#include "engine/stagebuild.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/driver/entry.h"
#include "engine/driver/exports.h"
#include "engine/driver/progress.h"
#include "engine/media/compressors.h"
#include "platform/process.h"
#include "tests/support/files.h"

namespace {

// The engine's C entry points, as engine/stagebuild.h declares them.
const std::vector<std::string> kEntries = {
    "stagebuild",       "deltemp",         "CreateProgress",     "SetFileName",
    "SetPass",          "SetSlide",        "SetSlideAll",        "SetProgress",
    "SetProgressMessage", "CheckProgress", "DestroyProgress",    "CreateProgressExt",
    "SetProgressExt",   "SetProgressExt2", "CheckProgressExt",   "DestroyProgressExt",
    "Clip2Wmf",         "Clip2Png",        "ColorDialog",        "GetCharAttr",
    "GetFontName",      "WriteRegStringHKLM", "XTLtoAVI",        "GetCompressorName",
    "CheckDES"};

// The names a library's dynamic symbol table defines, sorted; the version nodes its version script
// names are no functions and are left out.
std::vector<std::string> DynamicSymbols(const std::string& library) {
  testsupport::TempFolder temp("exports");
  platform::process::Options options;
  options.stdoutFile = temp / "symbols.txt";
  const auto result = platform::process::Run(
      {"nm", "-D", "--defined-only", "--format=posix", library}, options, 60000);
  EXPECT_TRUE(result.started && result.exitCode == 0) << "nm failed on " << library;
  std::vector<std::string> exported;
  std::istringstream lines(testsupport::ReadAll(temp / "symbols.txt"));
  for (std::string line; std::getline(lines, line);) {
    const std::string name = line.substr(0, line.find(' '));
    if (!name.empty() && line.find(" A ") == std::string::npos) exported.push_back(name);
  }
  std::sort(exported.begin(), exported.end());
  return exported;
}

}  // namespace

TEST(PublicHeader, EveryEntryIsExportedByName) {
  void* engine = dlopen(QOV_BINARY_DIR "/libstagebuild.so", RTLD_NOW | RTLD_NOLOAD);
  if (engine == nullptr) engine = dlopen(QOV_BINARY_DIR "/libstagebuild.so", RTLD_NOW);
  ASSERT_NE(engine, nullptr) << dlerror();
  for (const std::string& name : kEntries) {
    EXPECT_NE(dlsym(engine, name.c_str()), nullptr) << name;
  }
  dlclose(engine);
}

// Hosts dlclose the engine and then exit: it must stay mapped, or what it left registered for
// the exit calls into unmapped memory (the hosts died of SIGSEGV at exit).
TEST(PublicHeader, TheLibraryIsNeverUnloaded) {
  testsupport::TempFolder temp("nodelete");
  platform::process::Options options;
  options.stdoutFile = temp / "dynamic.txt";
  const auto result = platform::process::Run(
      {"readelf", "-d", QOV_BINARY_DIR "/libstagebuild.so"}, options, 60000);
  ASSERT_TRUE(result.started && result.exitCode == 0) << "readelf failed";
  EXPECT_NE(testsupport::ReadAll(temp / "dynamic.txt").find("NODELETE"), std::string::npos);
}

// The library's dynamic symbol table holds the entry points and nothing else: the engine's C++
// internals stay inside it.
TEST(PublicHeader, TheLibraryExportsTheEntriesOnly) {
  std::vector<std::string> expected = kEntries;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(DynamicSymbols(QOV_BINARY_DIR "/libstagebuild.so"), expected);
}

// So do the helper libraries: each exports the entries of its header and nothing of the code it
// is built from.
TEST(PublicHeader, HelperLibrariesExportTheirEntriesOnly) {
  const struct {
    const char* library;
    std::vector<std::string> entries;  // sorted
  } helpers[] = {
      {"libclipdecoder.so", {"Video2BmpMF", "Video2WavMF"}},
      {"libfontprobe.so", {"GetCharacterAttribute", "GetGlyphIndex"}},
      {"libglyphmap.so", {"GetGlyphIndicesX"}},
      {"libpicconv3.so",
       {"GDIPLUSEnd", "GDIPLUSStart", "SetInstallDir", "bmp2jpg", "png2jpg", "png2jpg2", "png2jpg3",
        "png2png", "png2png3", "pngresize"}},
  };
  for (const auto& h : helpers) {
    EXPECT_EQ(DynamicSymbols(std::string(QOV_BINARY_DIR "/") + h.library), h.entries) << h.library;
  }
}

// The header is C: a C99 program that calls through it compiles without a warning, links
// against the library and runs.
TEST(PublicHeader, ACProgramCompilesLinksAndRuns) {
  testsupport::TempFolder temp("cheader");
  testsupport::WriteAll(temp / "main.c",
                        "#include \"engine/stagebuild.h\"\n"
                        "#include <stdio.h>\n"
                        "int main(void) {\n"
                        "  char name[256] = \"\";\n"
                        "  if (GetCompressorName(name, 1) != 0) return 1;\n"
                        "  printf(\"%s\\n\", name);\n"
                        "  return name[0] != 0 && CheckProgress() == 0 ? 0 : 1;\n"
                        "}\n");
  std::vector<std::string> gcc = {"gcc", "-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror",
                                  "-I", QOV_SOURCE_DIR, temp / "main.c", "-o", temp / "main",
                                  "-L", QOV_BINARY_DIR, "-lstagebuild", "-Wl,-rpath," QOV_BINARY_DIR};
#ifdef QOV_SANITIZE_BUILD
  // A sanitized library needs its runtime first in the program that loads it.
  gcc.push_back("-fsanitize=address,undefined");
#endif
  const auto compiled = platform::process::Run(gcc, {}, 120000);
  ASSERT_TRUE(compiled.started && compiled.exitCode == 0) << "gcc failed on engine/stagebuild.h";
  const auto ran = platform::process::Run({temp / "main"}, {}, 60000);
  EXPECT_TRUE(ran.started && ran.exitCode == 0);
}
