#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>

#include "platform/codepage.h"
#include "platform/fs.h"

extern char** environ;

namespace platform::process {
namespace {

using Clock = std::chrono::steady_clock;

// A descriptor that becomes readable when the child ends; -1 where the kernel lacks pidfd_open.
int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) {
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
  }
#endif
  return -1;
}

// RAII for the spawn attribute objects.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// The open never waits: a FIFO at the name would hold the child before it starts.
bool AddOutput(SpawnSetup& s, int fd, const std::string& ansiPath) {
  const std::string native = fs::ToNative(ansiPath);
  if (native.empty()) return false;
  return posix_spawn_file_actions_addopen(&s.actions, fd, native.c_str(),
                                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK,
                                          0666) == 0;
}

// The program a name runs: a path as it is, a bare name looked up on PATH; empty when there is
// no such program to run.
std::string FindProgram(const std::string& name) {
  const auto runs = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
  };
  if (name.find('/') != std::string::npos) return runs(name) ? name : "";
  const char* path = ::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
  while (true) {
    const size_t colon = rest.find(':');
    std::string folder(rest.substr(0, colon));
    if (folder.empty()) folder = ".";
    if (runs(folder + "/" + name)) return folder + "/" + name;
    if (colon == std::string_view::npos) return "";
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace

Child::Child(Child&& other) noexcept
    : pid_(other.pid_), pidfd_(other.pidfd_), exitCode_(other.exitCode_) {
  other.pid_ = -1;
  other.pidfd_ = -1;
}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    Kill();
    pid_ = other.pid_;
    pidfd_ = other.pidfd_;
    exitCode_ = other.exitCode_;
    other.pid_ = -1;
    other.pidfd_ = -1;
  }
  return *this;
}

Child::~Child() { Kill(); }

void Child::Reaped(int status) {
  if (WIFEXITED(status)) {
    exitCode_ = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    exitCode_ = kSignalBase + WTERMSIG(status);
  }
  pid_ = -1;
  if (pidfd_ >= 0) ::close(pidfd_);
  pidfd_ = -1;
}

bool Child::Wait(int32_t timeoutMs) {
  if (pid_ <= 0) return false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  auto sleepStep = std::chrono::milliseconds(1);
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, timeoutMs < 0 ? 0 : WNOHANG);
    if (r == pid_) {
      Reaped(status);
      return true;
    }
    if (r < 0 && errno != EINTR) {  // not our child any more (SIGCHLD ignored by the host)
      Reaped(0);
      exitCode_ = -1;
      return false;
    }
    if (r < 0) continue;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    if (pidfd_ >= 0) {
      pollfd p{pidfd_, POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(left.count()));
    } else {
      const auto step = std::min(sleepStep, left);
      const timespec ts{0, static_cast<long>(step.count()) * 1000000L};
      ::nanosleep(&ts, nullptr);
      sleepStep = std::min(sleepStep * 2, std::chrono::milliseconds(50));
    }
  }
}

void Child::Kill() {
  if (pid_ <= 0) return;
  // The group id is the child's pid, which stays reserved until we reap it.
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  Wait(-1);
}

bool Start(const std::vector<std::string>& argv, const Options& options, Child& child) {
  child.Kill();
  child.exitCode_ = -1;
  if (argv.empty() || argv[0].empty()) return false;

  std::vector<std::string> args;
  args.reserve(argv.size());
  for (size_t i = 0; i < argv.size(); ++i) {
    std::string arg;
    if (i == 0) {
      arg = fs::ToNative(argv[0]);
      if (arg.empty()) return false;
    } else if (!codepage::AnsiToUtf8(argv[i], arg) || arg.find('\0') != std::string::npos) {
      return false;
    }
    args.push_back(std::move(arg));
  }
  if (options.endWithStarter) {
    // setpriv asks the kernel for the signal and runs the program in its place; the program is
    // looked up first, so that a missing one still cannot start.
    args[0] = FindProgram(args[0]);
    if (args[0].empty()) return false;
    args.insert(args.begin(), {"setpriv", "--pdeathsig", "KILL", "--"});
  }
  std::vector<char*> cargs;
  for (auto& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);

  SpawnSetup s;
  if (!options.workingFolder.empty()) {
    const std::string folder = fs::ToNative(options.workingFolder);
    if (folder.empty() || posix_spawn_file_actions_addchdir_np(&s.actions, folder.c_str()) != 0) {
      return false;
    }
  }
  if (!options.stdinFile.empty()) {
    const std::string native = fs::ToNative(options.stdinFile);
    if (native.empty() || posix_spawn_file_actions_addopen(&s.actions, STDIN_FILENO, native.c_str(),
                                                           O_RDONLY, 0) != 0) {
      return false;
    }
  }
  if (!options.stdoutFile.empty() && !AddOutput(s, STDOUT_FILENO, options.stdoutFile)) return false;
  if (options.stdinFd >= 0 && options.stdinFd != STDIN_FILENO &&
      posix_spawn_file_actions_adddup2(&s.actions, options.stdinFd, STDIN_FILENO) != 0) {
    return false;
  }
  if (options.stdoutFd >= 0 && options.stdoutFd != STDOUT_FILENO &&
      posix_spawn_file_actions_adddup2(&s.actions, options.stdoutFd, STDOUT_FILENO) != 0) {
    return false;
  }
  if (!options.stderrFile.empty()) {
    const bool same = options.stderrFile == options.stdoutFile;
    if (same ? posix_spawn_file_actions_adddup2(&s.actions, STDOUT_FILENO, STDERR_FILENO) != 0
             : !AddOutput(s, STDERR_FILENO, options.stderrFile)) {
      return false;
    }
  }
  // Passed descriptors move above every source first, so that placing one at 3, 4, ... never
  // overwrites another still to be placed; everything from the first free number up is closed.
  const int first = STDERR_FILENO + 1;
  const int passed = static_cast<int>(options.passFds.size());
  int high = first + passed;
  for (int fd : options.passFds) {
    if (fd < 0) return false;
    high = std::max(high, fd + 1);
  }
  for (int i = 0; i < passed; ++i) {
    if (posix_spawn_file_actions_adddup2(&s.actions, options.passFds[i], high + i) != 0)
      return false;
  }
  for (int i = 0; i < passed; ++i) {
    if (posix_spawn_file_actions_adddup2(&s.actions, high + i, first + i) != 0) return false;
  }
  if (posix_spawn_file_actions_addclosefrom_np(&s.actions, first + passed) != 0) return false;
  // Its own process group, default signal handling and an empty signal mask.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, sig);
  posix_spawnattr_setpgroup(&s.attr, 0);
  posix_spawnattr_setsigmask(&s.attr, &none);
  posix_spawnattr_setsigdefault(&s.attr, &defaults);
  posix_spawnattr_setflags(&s.attr,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // Our environment, the starter's process id in place of any inherited one.
  const std::string parentPrefix = std::string(kParentVariable) + "=";
  const std::string parent = parentPrefix + std::to_string(::getpid());
  std::vector<char*> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    if (std::string_view(*e).rfind(parentPrefix, 0) != 0) env.push_back(*e);
  }
  env.push_back(const_cast<char*>(parent.c_str()));
  env.push_back(nullptr);

  pid_t pid = -1;
  if (posix_spawnp(&pid, cargs[0], &s.actions, &s.attr, cargs.data(), env.data()) != 0) {
    return false;
  }
  child.pid_ = pid;
  child.pidfd_ = OpenPidFd(pid);
  return true;
}

void EndWithParent() {
  const char* text = ::getenv(kParentVariable);
  if (text == nullptr || text[0] < '1' || text[0] > '9') return;
  const pid_t starter = static_cast<pid_t>(std::strtol(text, nullptr, 10));
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A starter gone before the request took hold sends nothing: we were handed to another
  // parent. (Started through a program in between, such as a shell, we end with that one.)
  if (::getppid() != starter && ::kill(starter, 0) != 0 && errno == ESRCH) ::raise(SIGKILL);
}

Result Run(const std::vector<std::string>& argv, const Options& options, int32_t timeoutMs) {
  Result result;
  Child child;
  if (!Start(argv, options, child)) return result;
  result.started = true;
  if (!child.Wait(timeoutMs)) {
    result.timedOut = child.Running();
    child.Kill();
  }
  result.exitCode = child.exitCode();
  return result;
}

bool MakePipe(int ends[2]) { return ::pipe2(ends, O_CLOEXEC) == 0; }

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

int AdoptInheritedPipe(const std::string& number, bool forRead) {
  if (number.empty() || number.size() > 9 ||
      number.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  const int fd = std::stoi(number);
  struct stat st {};
  if (fd <= STDERR_FILENO || ::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return -1;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) != (forRead ? O_RDONLY : O_WRONLY)) return -1;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

size_t ReadPipeNow(int fd, void* data, size_t max) {
  pollfd p{fd, POLLIN, 0};
  if (fd < 0 || ::poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) return 0;
  const ssize_t n = ::read(fd, data, max);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

bool WritePipe(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WritePipeNow(int fd, const void* data, size_t size) {
  if (fd < 0) return false;
  // SIGPIPE stays blocked on this thread for the write; one it raised is taken off again.
  sigset_t pipeSignal;
  sigset_t previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  ssize_t n;
  do {
    n = ::write(fd, data, size);
  } while (n < 0 && errno == EINTR);
  const int writeErrno = errno;
  if (n < 0 && writeErrno == EPIPE) {
    const timespec none{0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &none) == SIGPIPE) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return n == static_cast<ssize_t>(size);
}

}  // namespace platform::process
