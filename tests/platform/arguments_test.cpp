// The programs that hand their command-line names on in the ANSI code page, run as a user runs
// them, with a name CP932 cannot hold.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/scopedenv.h"

extern char** environ;

namespace {

using testsupport::ScopedEnv;

// Runs a program with its arguments as bytes (UTF-8, as a terminal gives them), its standard
// output and error into files; its exit code, or -1.
int RunAsUser(std::vector<std::string> argv, const std::string& out, const std::string& err) {
  std::vector<char*> words;
  for (std::string& w : argv) words.push_back(w.data());
  words.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, words[0], &actions, nullptr, words.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A name with a substitute form ("caf?") would stand for another file: each program refuses it,
// naming the argument, and never reports the file as missing or the work as failed.
TEST(ProgramArguments, NameWithoutAnsiFormIsRefusedByName) {
  testsupport::TempFolder dir("arguments");
  const ScopedEnv user("QOV_REGISTRY_USER", dir / "user");
  const ScopedEnv machine("QOV_REGISTRY_MACHINE", dir / "machine");
  const std::string folder = dir / "café";
  testsupport::WriteAll(folder + "/a.as", "trace(1);\n");
  testsupport::WriteAll(folder + "/a.xtl", "<timeline/>\n");
  testsupport::WriteAll(dir / "in.avi", "");
  const struct {
    const char* program;
    std::vector<std::string> args;
    std::string refused;
  } cases[] = {
      {"cuecomp", {folder + "/a.as"}, folder + "/a.as"},
      {"cuebridge", {"--browse", folder + "/a.as"}, folder + "/a.as"},
      {"reelrender", {folder + "/a.xtl", dir / "out.avi"}, folder + "/a.xtl"},
      {"clipencoder",
       {dir / "in.avi", dir / "mid.avi", folder + "/out.mp4", "320", "240", "0", ""},
       folder + "/out.mp4"},
      {"qov", {"CONVERT", folder}, folder},
      // The pipe host's client: as its work folder or as a field of its call.
      {"pipehost", {folder + "/", "CheckDES", "", "", "", "", "", "", "", "", "", ""}, folder + "/"},
      {"pipehost",
       {dir.folder(), "SetFileName", folder + "/a.as", "", "", "", "", "", "", "", "", ""},
       folder + "/a.as"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    std::vector<std::string> argv = {std::string(QOV_BINARY_DIR) + "/" + c.program};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(RunAsUser(argv, dir / "out.txt", dir / "err.txt"), 1);
    EXPECT_EQ(testsupport::ReadAll(dir / "err.txt"),
              std::string(c.program) + ": the argument \"" + c.refused +
                  "\" has no form in the ANSI code page (CP932): give a name that has one.\n");
    EXPECT_EQ(testsupport::ReadAll(dir / "out.txt"), "");
  }
}

}  // namespace
