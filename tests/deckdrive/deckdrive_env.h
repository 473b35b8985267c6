// The surroundings of a conversion API test: its own per-user and machine stores, named objects
// and log of the stand-in application, which is registered as the presentation application.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/automation.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "tests/support/files.h"
#include "tests/support/scopedenv.h"

extern char** environ;

namespace deckdrivetest {

namespace registry = platform::registry;
using testsupport::ScopedEnv;

inline constexpr const char* kKey = "Software\\Vantrel\\QOV";
inline constexpr const char* kOptions15 = "Software\\Microsoft\\Office\\15.0\\PowerPoint\\Options";
inline const std::string kFake = std::string(QOV_BINARY_DIR) + "/fake_presentation_app";
inline const std::string kQov = std::string(QOV_BINARY_DIR) + "/qov";
inline const std::string kDeck = std::string(QOV_SOURCE_DIR) + "/examples/deck";

class DeckDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    env_.push_back(std::make_unique<ScopedEnv>("QOV_REGISTRY_USER", dir_ / "user"));
    env_.push_back(std::make_unique<ScopedEnv>("QOV_REGISTRY_MACHINE", dir_ / "machine"));
    env_.push_back(std::make_unique<ScopedEnv>("QOV_IPC_PREFIX",
                                               "deckdrive" + std::to_string(getpid()) + "."));
    env_.push_back(std::make_unique<ScopedEnv>("QOV_FAKEAPP_LOG", dir_ / "fake.log"));
    env_.push_back(std::make_unique<ScopedEnv>("TMPDIR", dir_.path()));
    // The leak checker's tracer fails in children started from a test (see the pipe host's).
    const char* asan = std::getenv("ASAN_OPTIONS");
    env_.push_back(std::make_unique<ScopedEnv>(
        "ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":detect_leaks=0"));
    Register(registry::Root::CurrentUser, kFake);
  }

  static void Register(registry::Root root, const std::string& program) {
    ASSERT_EQ(registry::WriteString(root, platform::automation::ClassKey("PowerPoint.Application"),
                                    platform::automation::kServerValue, program),
              registry::kOk);
  }
  static void Unregister() {
    registry::DeleteValue(registry::Root::CurrentUser,
                          platform::automation::ClassKey("PowerPoint.Application"),
                          platform::automation::kServerValue);
  }
  // Sets an environment variable for the rest of the test (before any conversion starts).
  void SetEnv(const std::string& name, const std::string& value) {
    env_.push_back(std::make_unique<ScopedEnv>(name, value));
  }

  // A value as "sz:<text>", "dword:<n>", or "" when missing.
  static std::string Stored(const std::string& name, const char* key = kKey) {
    registry::Value v;
    if (registry::ReadValue(registry::Root::CurrentUser, key, name, v) != registry::kOk) return "";
    if (v.type == registry::kDword) {
      uint32_t n = 0;
      registry::ReadDword(registry::Root::CurrentUser, key, name, n);
      return "dword:" + std::to_string(n);
    }
    return "sz:" + v.data;
  }
  static void Store(const std::string& name, uint32_t value, const char* key = kKey) {
    ASSERT_EQ(registry::WriteDword(registry::Root::CurrentUser, key, name, value), registry::kOk);
  }

  // The stand-in's calls, one a line.
  std::vector<std::string> FakeLog() const {
    std::vector<std::string> lines;
    const std::string text = testsupport::ReadAll(dir_ / "fake.log");
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return lines;
  }

  // qov run in the test folder with its arguments as bytes (UTF-8, as a terminal gives them):
  // its exit code and standard output.
  std::pair<int, std::string> Qov(const std::vector<std::string>& args) const {
    std::vector<std::string> words = {kQov};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string out = dir_ / "qov.out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir_.path().c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, kQov.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return {-1, ""};
    return {WEXITSTATUS(status), testsupport::ReadAll(out)};
  }

  // Waits (bounded) until done() holds; false when it never did.
  template <typename F>
  static bool WaitFor(F done, int ms = 60000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  testsupport::TempFolder dir_{"deckdrive"};
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

}  // namespace deckdrivetest
