// Child processes, in place of CreateProcess (hidden) and WaitForSingleObject. A program is run
// with an argument vector through posix_spawnp (never a shell) and the search path, as its own
// process group so that a time-out or a kill also ends what it started. A child inherits its
// standard streams and the descriptors passed to it by name, nothing else, and learns who
// started it (kParentVariable), so that a helper can end with the program that started it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::process {

struct Options {
  std::string workingFolder;  // ANSI path; empty keeps ours
  std::string stdinFile;      // ANSI path read from; empty inherits ours
  std::string stdoutFile;     // ANSI path; empty inherits ours (created or truncated, no symlink)
  std::string stderrFile;     // ANSI path; empty inherits ours; may equal stdoutFile
  int stdinFd = -1;           // becomes its standard input (e.g. a pipe's read end); -1 ours
  int stdoutFd = -1;          // becomes its standard output; -1 ours (or stdoutFile)
  std::vector<int> passFds;   // become its descriptors 3, 4, ... in this order
  // Killed when the starting thread ends, for a program that is no helper of ours and cannot
  // end with us by itself (a compiler left running would write into a cleaned work folder).
  bool endWithStarter = false;
};

// Exit code of a child ended by a signal: 128 + the signal number, as a shell reports it.
constexpr int32_t kSignalBase = 128;

// A started child (RAII): a child still running when this goes away is killed and reaped.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  ~Child();

  bool Running() const { return pid_ > 0; }  // started and not yet reaped
  pid_t pid() const { return pid_; }
  // Waits for the end, at most timeoutMs (< 0: no limit). True when it ended: exitCode() is set.
  // False after the time-out (it keeps running) or when there is nothing to wait for.
  bool Wait(int32_t timeoutMs = -1);
  // Kills the child and its process group, then reaps it.
  void Kill();
  int32_t exitCode() const { return exitCode_; }

 private:
  friend bool Start(const std::vector<std::string>&, const Options&, Child&);
  void Reaped(int status);

  pid_t pid_ = -1;
  int pidfd_ = -1;
  int32_t exitCode_ = -1;
};

// The environment variable that tells a started child the process id of the program that started
// it (decimal).
constexpr const char* kParentVariable = "QOV_PARENT_PID";

// For a helper program started by Start: it is killed when the program that started it ends, and
// ends at once when that program is gone already; nothing for a program started otherwise (no
// kParentVariable). A helper left running would go on writing into a work folder that its
// starter's clean-up has emptied. (The kernel's signal follows the thread that started the
// helper: the starter waits for it on that thread.)
void EndWithParent();

// argv[0] is the program: a name looked up on PATH, or a path. Arguments are ANSI text and are
// passed as UTF-8, each verbatim. False when the program cannot be started.
bool Start(const std::vector<std::string>& argv, const Options& options, Child& child);

struct Result {
  bool started = false;   // the program could be started
  bool timedOut = false;  // killed after the time-out
  int32_t exitCode = -1;  // its exit status, or kSignalBase + signal
};

// Starts and waits at most timeoutMs (< 0: no limit); a child still running then is killed.
Result Run(const std::vector<std::string>& argv, const Options& options = {},
           int32_t timeoutMs = -1);

// ---- Anonymous pipes between a parent and a child ----

// A pipe whose two ends (read, write) no child inherits unless passed by name; false on failure.
bool MakePipe(int ends[2]);
void CloseFd(int& fd);  // closes and sets -1; nothing for -1
// A descriptor number this process was given (decimal text): the number when it is an open pipe
// other than 0-2 whose end reads (forRead) or writes, now kept from our own children; else -1.
int AdoptInheritedPipe(const std::string& number, bool forRead);
// What the pipe holds now, up to max bytes, without waiting: the count (0 when nothing waits
// or the writer is gone).
size_t ReadPipeNow(int fd, void* data, size_t max);
// Writes every byte, waiting while the pipe is full; false when the reader is gone.
bool WritePipe(int fd, const void* data, size_t size);
// Writes what fits now, never waiting and never raising SIGPIPE in this process (a reader that is
// gone gives false); true when every byte went in.
bool WritePipeNow(int fd, const void* data, size_t size);

}  // namespace platform::process
