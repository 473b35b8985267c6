// The setters: accepted and rejected edges, stored names and types, the lock.
#include "api/settings.h"

#include <dlfcn.h>

#include <set>

#include "api/deckdrive.h"
#include "tests/deckdrive/deckdrive_env.h"
#include "tests/platform/ipc_child.h"

namespace {

using namespace deckdrivetest;

using SettingsTest = DeckDriveTest;

struct NumberCase {
  int32_t (*setter)(int32_t);
  const char* value;  // value name
  int32_t argument;
  int32_t result;
  const char* stored;  // "" when nothing may be written
};

TEST_F(SettingsTest, NumberEdgesAndWhatIsStored) {
  const NumberCase cases[] = {
      {SETFPS, "FPS", 59, 1, ""},
      {SETFPS, "FPS", 2551, 1, ""},
      {SETFPS, "FPS", -1, 1, ""},
      {SETFPS, "FPS", 60, 0, "dword:60"},
      {SETFPS, "FPS", 2550, 0, "dword:2550"},
      {SETSAMPLINGRATE, "SamplingRate", 48, 1, ""},
      {SETSAMPLINGRATE, "SamplingRate", 22, 0, "sz:22"},
      {SETNAVISIZE, "NaviSize", 3, 1, ""},
      {SETNAVISIZE, "NaviSize", 16, 1, ""},
      {SETNAVISIZE, "NaviSize", 17, 1, ""},
      {SETNAVISIZE, "NaviSize", 0, 0, "sz:600x320"},
      {SETNAVISIZE, "NaviSize", 2, 0, "sz:960x600"},
      {SETVIDEOSPEED, "VideoSpeed", 50, 1, ""},
      {SETVIDEOSPEED, "VideoSpeed", 55, 0, "dword:55"},
      {SETWIDTH, "Size_X", 0, 1, ""},
      {SETWIDTH, "Size_X", -5, 0, "dword:4294967291"},
      {SETHEIGHT, "Size_Y", 1, 0, "dword:1"},
      {SETNAVI, "Navi", 2, 1, ""},
      {SETSIZESCALE, "SizeScale", 0, 1, ""},
      {SETSIZESCALE, "SizeScale", 1001, 1, ""},
      {SETHQJPEG, "HQJpeg", 10, 0, "dword:10"},
      {SETHQJPEG, "HQJpeg", 11, 1, ""},
      {SETAVIQUALITY, "AVIQuality", 0, 0, "dword:0"},
      {SETVIDEOQUALITY, "VideoQuality", 0, 1, ""},
      {SETLOADINGIMG3TYPE, "LoadingIMG3Type", 8, 1, ""},
      {SETLOADINGBACKCOLOR, "LoadingBackColor", -1, 0, "dword:4294967295"},
  };
  for (const NumberCase& c : cases) {
    registry::DeleteValue(registry::Root::CurrentUser, kKey, c.value);
    SCOPED_TRACE(std::string(c.value) + " " + std::to_string(c.argument));
    EXPECT_EQ(c.setter(c.argument), c.result);
    EXPECT_EQ(Stored(c.value), c.stored);
  }
}

TEST_F(SettingsTest, TextsAndNullPointers) {
  EXPECT_EQ(SETOUTPUTDIRECTORY(nullptr), 1);
  EXPECT_EQ(SETAVICOMP(nullptr), 1);
  EXPECT_EQ(Stored("OutputDirectory"), "");
  EXPECT_EQ(Stored("AVIComp"), "");
  EXPECT_EQ(SETLOGDIRECTORY(nullptr), 0);
  EXPECT_EQ(Stored("LogDirectory"), "sz:");
  EXPECT_EQ(SETOUTPUTDIRECTORY("C:\\out \x83\x65"), 0);
  EXPECT_EQ(Stored("OutputDirectory"), "sz:C:\\out \x83\x65");
  EXPECT_EQ(SETASOFILENAME("a.aso"), 0);
  EXPECT_EQ(Stored("ASOFileName"), "sz:a.aso");
}

// Every row of the table is an export of that name that stores an accepted value under its
// value name with its type, and rejects what it must.
TEST_F(SettingsTest, EveryExportFollowsItsRow) {
  void* lib = dlopen(QOV_BINARY_DIR "/libdeckdrive.so", RTLD_NOW);
  ASSERT_NE(lib, nullptr) << dlerror();
  const auto rows = deckdrive::SetterTable();
  ASSERT_EQ(rows.size(), 93u);
  std::set<std::string_view> exports, values;
  for (const deckdrive::SetterRow& row : rows) {
    SCOPED_TRACE(std::string(row.exportName));
    EXPECT_TRUE(exports.insert(row.exportName).second);
    EXPECT_TRUE(values.insert(row.valueName).second);
    const std::string name(row.exportName);
    void* entry = dlsym(lib, name.c_str());
    ASSERT_NE(entry, nullptr);
    const std::string value(row.valueName);
    if (row.argument != deckdrive::Argument::kNumber) {
      auto set = reinterpret_cast<int32_t (*)(const char*)>(entry);
      EXPECT_EQ(set(nullptr), row.argument == deckdrive::Argument::kText ? 0 : 1);
      EXPECT_EQ(set("x"), 0);
      EXPECT_EQ(Stored(value), "sz:x");
      continue;
    }
    auto set = reinterpret_cast<int32_t (*)(int32_t)>(entry);
    if (!row.choices.empty()) {
      const deckdrive::Choice& last = row.choices.back();
      EXPECT_EQ(set(static_cast<int32_t>(last.number) + 1), 1);
      EXPECT_EQ(set(static_cast<int32_t>(last.number)), 0);
      EXPECT_EQ(Stored(value), last.text.empty() ? "dword:" + std::to_string(last.number)
                                                 : "sz:" + std::string(last.text));
      continue;
    }
    EXPECT_EQ(set(static_cast<int32_t>(row.high)), 0);
    EXPECT_EQ(Stored(value), "dword:" + std::to_string(row.high));
    if (row.high != 0xFFFFFFFFu) {
      EXPECT_EQ(set(static_cast<int32_t>(row.high + 1)), 1);
    }
    if (row.low > 0) {
      EXPECT_EQ(set(static_cast<int32_t>(row.low - 1)), 1);
    }
  }
  for (const char* name : {"CONVERT", "CONVERTX", "CONVERT2", "CONVERT2X", "GETCONVERTSTATUS",
                           "GETCONVERTSTATUSSTRING", "CANCELCONVERT"}) {
    EXPECT_NE(dlsym(lib, name), nullptr) << name;
  }
  // Nothing of the library's inside is exported.
  EXPECT_EQ(dlsym(lib, "_ZN9deckdrive8TakeLockERN8platform3ipc5MutexE"), nullptr);
  dlclose(lib);
}

TEST_F(SettingsTest, LockHeldInAnotherProcess) {
  Store("FPS", 100);
  qovtest::Child holder;
  ASSERT_TRUE(holder.Start("ipc_tool", {"hold-mutex", "QOVMUTEX"}));
  ASSERT_EQ(holder.ReadLine(), "locked");
  EXPECT_EQ(SETFPS(120), 3);
  EXPECT_EQ(SETOUTPUTDIRECTORY("x"), 3);
  EXPECT_EQ(Stored("FPS"), "dword:100");
  EXPECT_EQ(Stored("OutputDirectory"), "");
  // A rejected value never reaches the lock.
  EXPECT_EQ(SETFPS(59), 1);
  EXPECT_EQ(SETNAVISIZE(5), 1);
  holder.Kill();
  holder.Wait();
  EXPECT_EQ(SETFPS(120), 0);
  EXPECT_EQ(Stored("FPS"), "dword:120");
}

TEST_F(SettingsTest, UnwritableStoreGivesTwoAndFreesTheLock) {
  // The per-user root is a file: nothing can be written there.
  testsupport::WriteAll(dir_ / "blocked", "x");
  SetEnv("QOV_REGISTRY_USER", dir_ / "blocked");
  EXPECT_EQ(SETFPS(120), 2);
  platform::ipc::Mutex probe;
  ASSERT_TRUE(probe.Create("QOVMUTEX"));
  EXPECT_EQ(probe.TryLock(), platform::ipc::kLocked);
}

}  // namespace
