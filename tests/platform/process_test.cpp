#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "tests/support/files.h"

namespace proc = platform::process;

namespace {

class ProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    char real[PATH_MAX];
    ASSERT_NE(realpath(tmp_.path().c_str(), real), nullptr);
    dir_ = real;
  }

  std::string Output(const std::string& name) {
    std::string s;
    EXPECT_TRUE(platform::fs::ReadFile(dir_ + "/" + name, s));
    return s;
  }
  static bool Gone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

  testsupport::TempFolder tmp_{"qovproc"};
  std::string dir_;
};

TEST_F(ProcessTest, ExitCodes) {
  const struct {
    std::vector<std::string> argv;
    int32_t code;
  } cases[] = {
      {{"true"}, 0},
      {{"false"}, 1},
      {{"sh", "-c", "exit 3"}, 3},
      {{"sh", "-c", "exit 255"}, 255},
      {{"/bin/sh", "-c", "kill -TERM $$"}, proc::kSignalBase + SIGTERM},
  };
  for (const auto& c : cases) {
    const auto r = proc::Run(c.argv);
    EXPECT_TRUE(r.started) << c.argv.back();
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, c.code) << c.argv.back();
  }
}

TEST_F(ProcessTest, ProgramsThatCannotStart) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {""},
      {"qov-no-such-program"},
      {dir_ + "/missing"},
      {dir_},            // a folder
      {"true", "\x81"},  // not CP932
  };
  for (const auto& argv : cases) {
    const auto r = proc::Run(argv);
    EXPECT_FALSE(r.started) << testing::PrintToString(argv);
    EXPECT_EQ(r.exitCode, -1);
  }
  proc::Options bad;
  bad.workingFolder = dir_ + "/missing";
  EXPECT_FALSE(proc::Run({"true"}, bad).started);
  // Started to end with us, a program is still looked for first.
  proc::Options ending;
  ending.endWithStarter = true;
  for (const auto& argv : cases) EXPECT_FALSE(proc::Run(argv, ending).started);
  const auto r = proc::Run({"sh", "-c", "exit 4"}, ending);
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 4);
}

TEST_F(ProcessTest, ArgumentsArePassedVerbatim) {
  const std::vector<std::string> args = {
      "a b", "\"quoted\"", "'single'",   "$(touch injected)", "`touch injected`",
      "*",   "",           "semi;colon", "back\\slash",       "\x93\xFA\x96\x7B",
  };
  std::vector<std::string> argv = {"printf", "[%s]\\n"};
  argv.insert(argv.end(), args.begin(), args.end());
  proc::Options o;
  o.workingFolder = dir_;
  o.stdoutFile = dir_ + "/out.txt";
  const auto r = proc::Run(argv, o);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 0);
  std::string expected;
  for (const auto& a : args) expected += "[" + (a == args.back() ? std::string("日本") : a) + "]\n";
  EXPECT_EQ(Output("out.txt"), expected);
  EXPECT_FALSE(platform::fs::Exists(dir_ + "/injected"));
}

TEST_F(ProcessTest, WorkingFolderAndOutputFiles) {
  platform::fs::MakeDir(dir_ + "/sub");
  proc::Options o;
  o.workingFolder = dir_ + "\\sub";
  o.stdoutFile = dir_ + "/both.txt";
  o.stderrFile = o.stdoutFile;
  auto r = proc::Run({"sh", "-c", "pwd; echo err >&2"}, o);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(Output("both.txt"), dir_ + "/sub\nerr\n");

  o.stderrFile = dir_ + "/err.txt";
  r = proc::Run({"sh", "-c", "echo out; echo err >&2"}, o);
  EXPECT_EQ(Output("both.txt"), "out\n");
  EXPECT_EQ(Output("err.txt"), "err\n");

  // An output file that is a symlink is not written through.
  ASSERT_EQ(symlink("both.txt", (dir_ + "/link.txt").c_str()), 0);
  o.stdoutFile = dir_ + "/link.txt";
  EXPECT_FALSE(proc::Run({"sh", "-c", "echo out"}, o).started);
  EXPECT_EQ(Output("both.txt"), "out\n");

  // Standard input read from a file; a missing one cannot start the program.
  ASSERT_TRUE(platform::fs::WriteFile(dir_ + "/in.txt", "line\n"));
  o.stdoutFile = dir_ + "/cat.txt";
  o.stdinFile = dir_ + "/in.txt";
  r = proc::Run({"cat"}, o);
  EXPECT_EQ(Output("cat.txt"), "line\n");
  o.stdinFile = dir_ + "/none.txt";
  EXPECT_FALSE(proc::Run({"cat"}, o).started);
}

// A child learns who started it (a helper ends with its starter through it), in place of what
// our own starter told us; the rest of the environment passes as it is.
TEST_F(ProcessTest, ChildLearnsItsStarter) {
  ASSERT_EQ(setenv(proc::kParentVariable, "1", 1), 0);
  ASSERT_EQ(setenv("QOV_PROCESS_TEST", "kept", 1), 0);
  proc::Options o;
  o.stdoutFile = dir_ + "/env.txt";
  ASSERT_TRUE(
      proc::Run(
          {"sh", "-c", "env | grep -c '^QOV_PARENT_PID='; echo $QOV_PARENT_PID $QOV_PROCESS_TEST"},
          o)
          .started);
  EXPECT_EQ(Output("env.txt"), "1\n" + std::to_string(getpid()) + " kept\n");
  unsetenv(proc::kParentVariable);
  unsetenv("QOV_PROCESS_TEST");
}

// Standard streams over pipes, and passed descriptors at 3, 4, ...: nothing else reaches the child.
TEST_F(ProcessTest, PipesAndPassedDescriptorsOnly) {
  int in[2], out[2], a[2], b[2], unrelated[2];
  for (int* p : {in, out, a, b}) ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
  ASSERT_EQ(pipe(unrelated), 0);  // inheritable, yet not passed
  proc::Options o;
  o.stdinFd = in[0];
  o.stdoutFd = out[1];
  o.passFds = {b[1], a[0]};  // in an order other than their numbers
  const std::string script =
      "read line; echo \"got $line\"; echo to-b >&3; cat <&4; "
      "for fd in 5 6 7 " +
      std::to_string(unrelated[0]) + " " + std::to_string(unrelated[1]) +
      "; do [ -e /proc/self/fd/$fd ] && echo \"open $fd\"; done; true";
  proc::Child child;
  ASSERT_TRUE(proc::Start({"sh", "-c", script}, o, child));
  for (int fd : {in[0], out[1], a[0], b[1], unrelated[0], unrelated[1]}) close(fd);
  ASSERT_EQ(write(in[1], "hello\n", 6), 6);
  close(in[1]);
  ASSERT_EQ(write(a[1], "from-a\n", 7), 7);
  close(a[1]);
  ASSERT_TRUE(child.Wait(20000));
  EXPECT_EQ(child.exitCode(), 0);
  std::string got, fromB;
  char buf[256];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  for (ssize_t n; (n = read(b[0], buf, sizeof buf)) > 0;) fromB.append(buf, static_cast<size_t>(n));
  EXPECT_EQ(got, "got hello\nfrom-a\n");
  EXPECT_EQ(fromB, "to-b\n");
  close(out[0]);
  close(b[0]);
}

TEST_F(ProcessTest, TimeOutKills) {
  const auto r = proc::Run({"sleep", "30"}, {}, 50);
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.exitCode, proc::kSignalBase + SIGKILL);

  const auto quick = proc::Run({"true"}, {}, 10000);
  EXPECT_FALSE(quick.timedOut);
  EXPECT_EQ(quick.exitCode, 0);
}

TEST_F(ProcessTest, ChildWaitKillAndCleanUp) {
  proc::Child child;
  EXPECT_FALSE(child.Wait(0));  // nothing started
  ASSERT_TRUE(proc::Start({"sleep", "30"}, {}, child));
  const pid_t pid = child.pid();
  EXPECT_TRUE(child.Running());
  EXPECT_FALSE(child.Wait(0));
  EXPECT_FALSE(child.Wait(20));
  EXPECT_TRUE(child.Running());
  child.Kill();
  EXPECT_FALSE(child.Running());
  EXPECT_EQ(child.exitCode(), proc::kSignalBase + SIGKILL);
  EXPECT_TRUE(Gone(pid));

  pid_t scoped;
  {
    proc::Child c;
    ASSERT_TRUE(proc::Start({"sleep", "30"}, {}, c));
    scoped = c.pid();
    proc::Child moved(std::move(c));
    EXPECT_FALSE(c.Running());
    EXPECT_TRUE(moved.Running());
  }
  EXPECT_TRUE(Gone(scoped));  // killed and reaped, not left a zombie

  ASSERT_TRUE(proc::Start({"sh", "-c", "exit 7"}, {}, child));
  EXPECT_TRUE(child.Wait());
  EXPECT_EQ(child.exitCode(), 7);
  EXPECT_FALSE(child.Running());
}

TEST_F(ProcessTest, KillEndsTheWholeGroup) {
  proc::Options o;
  o.workingFolder = dir_;
  proc::Child child;
  ASSERT_TRUE(proc::Start({"sh", "-c", "sleep 30 & echo $! > pid.txt; wait"}, o, child));
  std::string text;
  while (text.empty() || text.back() != '\n') {  // the shell writes it right away
    ASSERT_TRUE(child.Running());
    EXPECT_FALSE(child.Wait(10));
    platform::fs::ReadFile(dir_ + "/pid.txt", text);
  }
  const pid_t grandchild = std::atoi(text.c_str());
  ASSERT_GT(grandchild, 0);
  child.Kill();
  // The grandchild belonged to the killed group; once its new parent reaps it, it is gone.
  // Until then it may linger as a zombie, so check its state rather than its existence.
  bool ended = false;
  for (int i = 0; i < 500 && !ended; ++i) {
    std::string stat;
    ended = !platform::fs::ReadFile("/proc/" + std::to_string(grandchild) + "/stat", stat) ||
            stat.find(") Z ") != std::string::npos;
    if (!ended) usleep(10000);
  }
  EXPECT_TRUE(ended);
}

// A program started to end with its starter is killed when the starter is (as the engine's
// compiler when a conversion is killed); one started plainly runs on in its own group.
TEST_F(ProcessTest, EndsWithAKilledStarterWhenAsked) {
  for (const bool ending : {true, false}) {
    SCOPED_TRACE(ending ? "ending with the starter" : "started plainly");
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t starter = fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
      proc::Options o;
      o.endWithStarter = ending;
      proc::Child child;
      pid_t pid = proc::Start({"sleep", "30"}, o, child) ? child.pid() : 0;
      if (write(pipeFds[1], &pid, sizeof pid) != sizeof pid) _exit(2);
      pause();
      _exit(0);
    }
    close(pipeFds[1]);
    pid_t sleeper = 0;
    ASSERT_EQ(read(pipeFds[0], &sleeper, sizeof sleeper), static_cast<ssize_t>(sizeof sleeper));
    close(pipeFds[0]);
    ASSERT_GT(sleeper, 0);
    // Once it runs the program, the kernel holds the request.
    std::string comm;
    for (int i = 0; i < 300 && comm != "sleep\n"; ++i) {
      platform::fs::ReadFile("/proc/" + std::to_string(sleeper) + "/comm", comm);
      if (comm != "sleep\n") usleep(10000);
    }
    kill(starter, SIGKILL);
    ASSERT_EQ(waitpid(starter, nullptr, 0), starter);
    bool ended = false;
    for (int i = 0; i < 300 && !ended; ++i) {
      std::string stat;
      ended = !platform::fs::ReadFile("/proc/" + std::to_string(sleeper) + "/stat", stat) ||
              stat.find(") Z ") != std::string::npos;
      if (!ended) usleep(10000);
    }
    EXPECT_EQ(ended, ending);
    kill(sleeper, SIGKILL);
  }
}

}  // namespace
