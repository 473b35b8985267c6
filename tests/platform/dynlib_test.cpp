#include "platform/dynlib.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/files.h"

namespace dl = platform::dynlib;

namespace {

using VersionFn = const char* (*)();

TEST(Dynlib, FileNames) {
  const struct {
    const char* name;
    const char* file;
  } cases[] = {
      {"z", "libz.so"},
      {"picconv", "libpicconv.so"},
      {"picconv.dll", "libpicconv.so"},
      {"PICCONV.DLL", "libPICCONV.so"},
      {"libz.so.1", "libz.so.1"},
      {"dir/picconv.dll", "dir/libpicconv.so"},
      {"dir\\picconv", "dir\\libpicconv.so"},
      {"/opt/x/libfoo.so", "/opt/x/libfoo.so"},
  };
  for (const auto& c : cases) EXPECT_EQ(dl::FileNameFor(c.name), c.file) << c.name;
}

TEST(Dynlib, LoadsByNameAndLooksUpSymbols) {
  for (const char* name : {"z", "z.dll", "z.DLL"}) {
    dl::Library lib;
    ASSERT_TRUE(lib.Load(name)) << name;
    const auto version = lib.Function<VersionFn>("zlibVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::strncmp(version(), "1.", 2), 0);
    EXPECT_EQ(lib.Symbol("qovNoSuchSymbol"), nullptr);
    EXPECT_EQ(lib.Symbol(nullptr), nullptr);
  }
  dl::Library upper;
  EXPECT_FALSE(upper.Load("Z"));  // file names keep their case
}

TEST(Dynlib, LoadedModuleIsShared) {
  dl::Library a, b;
  ASSERT_TRUE(a.Load("z"));
  ASSERT_TRUE(b.Load("z.dll"));
  EXPECT_EQ(a.handle(), b.handle());
  const auto fn = b.Function<VersionFn>("zlibVersion");
  a.Free();
  EXPECT_FALSE(a.IsLoaded());
  EXPECT_NE(fn(), nullptr);  // still loaded through b
  dl::Library c(std::move(b));
  EXPECT_FALSE(b.IsLoaded());
  EXPECT_TRUE(c.IsLoaded());
}

TEST(Dynlib, MissingLibraryFailsCleanly) {
  dl::Library lib;
  EXPECT_FALSE(lib.Load("qov_no_such_library"));
  EXPECT_FALSE(lib.Load("qov_no_such_library.dll"));
  EXPECT_FALSE(lib.Load("/nonexistent/libz.so"));
  EXPECT_FALSE(lib.Load(""));
  EXPECT_FALSE(lib.Load("\x81"));
  EXPECT_FALSE(lib.IsLoaded());
  EXPECT_EQ(lib.Symbol("zlibVersion"), nullptr);
  lib.Free();  // harmless when nothing is loaded
}

TEST(Dynlib, LooksNextToTheLoaderFirst) {
  const testsupport::TempFolder tmp("qovdl");
  const std::string tmpl = tmp.path();
  ASSERT_FALSE(tmpl.empty());
  dl::Library probe;
  ASSERT_TRUE(probe.Load("z"));
  Dl_info info{};
  ASSERT_NE(dladdr(probe.Symbol("zlibVersion"), &info), 0);
  std::filesystem::copy_file(info.dli_fname, tmpl + "/libqovcopy.so");

  dl::Library lib;
  EXPECT_FALSE(lib.Load("qovcopy"));  // not next to us, not on the search path
  ASSERT_TRUE(lib.Load("qovcopy.dll", tmpl));
  EXPECT_NE(lib.Symbol("zlibVersion"), nullptr);
  lib.Free();
}

TEST(Dynlib, OwnFolder) {
  const std::string folder = dl::OwnFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder[0], '/');
#ifdef QOV_BINARY_DIR
  char real[PATH_MAX];
  ASSERT_NE(realpath(QOV_BINARY_DIR, real), nullptr);
  EXPECT_EQ(folder, real);
#endif
}

}  // namespace
