// Named kernel objects shared between processes of one user, in place of Windows' named mutexes,
// auto-reset events and file mappings ("QOVMUTEX", "QOVEVENT1".."QOVEVENT3", "QOVMAPFILE"),
// and the per-user folder and peer check for the Unix-domain sockets of the pipe host.
//
// Objects live in POSIX shared memory as "/vantrel-qov.<uid>.<scope><name>", mode 0600; the
// scope is $QOV_IPC_PREFIX (empty normally; tests set it to keep runs apart). An object found
// with another owner or open to others is refused. As with Windows objects, an object lasts
// while a handle to it is open: the last handle to close removes it, and one whose holders all
// died is taken as gone (Create starts it afresh, Open fails).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::ipc {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;

enum WaitResult : int32_t { kSignalled = 0, kTimedOut = 1, kWaitFailed = 2 };
enum LockResult : int32_t { kLocked = 0, kBusy = 1, kLockFailed = 2 };

// Kernel name of a short object name; empty when the name or scope holds characters other
// than letters, digits, '_', '-' and '.'.
std::string ObjectName(std::string_view name);

namespace detail {
// One open handle to a named object: the descriptor and its presence in the object.
class Handle {
 public:
  Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept;
  Handle& operator=(Handle&& other) noexcept;
  ~Handle() { Close(); }

  // create: open or create (size bytes, zero-filled, when new); else open an existing one.
  bool Open(std::string_view name, bool create, size_t size);
  void Close();
  int fd() const { return fd_; }
  bool created() const { return created_; }
  const std::string& name() const { return name_; }

 private:
  int fd_ = -1;
  bool created_ = false;
  std::string name_;
};
}  // namespace detail

// Named mutex. Ownership belongs to the handle; the kernel releases it when the holding
// process dies. Lock on a handle that holds it nests (as a Windows mutex does for its thread).
class Mutex {
 public:
  bool Create(std::string_view name);  // opens or creates
  bool Open(std::string_view name);    // existing only
  bool IsOpen() const { return handle_.fd() >= 0; }
  bool AlreadyExisted() const { return IsOpen() && !handle_.created(); }
  int32_t TryLock();  // kLocked, kBusy (held by another handle) or kLockFailed
  bool Lock();        // waits as long as needed
  bool Unlock();      // false when this handle does not hold it
  void Close();       // releases a held lock first

 private:
  detail::Handle handle_;
  int depth_ = 0;
};

// Named auto-reset event: Set wakes one waiter, whose wait resets it; a Set with no waiter
// stays until the next wait takes it.
class Event {
 public:
  bool Create(std::string_view name, bool initialState = false);  // opens or creates
  bool Open(std::string_view name);
  bool IsOpen() const { return state_ != nullptr; }
  bool AlreadyExisted() const { return IsOpen() && !handle_.created(); }
  bool Set();
  bool Reset();
  int32_t Wait(uint32_t timeoutMs);  // kInfinite waits as long as needed
  void Close();
  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  Event(Event&& other) noexcept;
  Event& operator=(Event&& other) noexcept;
  ~Event() { Close(); }

 private:
  detail::Handle handle_;
  uint32_t* state_ = nullptr;  // mapped word: 1 signalled, 0 not
};

// Named shared memory mapping, zero-filled when created.
class SharedMemory {
 public:
  static constexpr size_t kDefaultSize = 1024;
  bool Create(std::string_view name, size_t size = kDefaultSize);  // opens or creates
  bool Open(std::string_view name);                                // maps the whole existing object
  bool IsOpen() const { return data_ != nullptr; }
  bool AlreadyExisted() const { return IsOpen() && !handle_.created(); }
  void* data() const { return data_; }
  size_t size() const { return size_; }
  void Close();
  SharedMemory() = default;
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;
  SharedMemory(SharedMemory&& other) noexcept;
  SharedMemory& operator=(SharedMemory&& other) noexcept;
  ~SharedMemory() { Close(); }

 private:
  bool Map();
  detail::Handle handle_;
  void* data_ = nullptr;
  size_t size_ = 0;
};

// Per-user folder for sockets: $XDG_RUNTIME_DIR/vantrel-qov, else /tmp/vantrel-qov-<uid>;
// created 0700. False when it is not a real folder owned by us, or is group or world writable.
bool RuntimeFolder(std::string& out);

// User id of the peer of a connected Unix-domain socket.
bool PeerUid(int socketFd, uid_t& uid);
// True when the peer runs as our effective user.
bool PeerIsCurrentUser(int socketFd);

// Local stream sockets of one user, in place of named pipes: the socket "<RuntimeFolder>/<name>"
// (mode 0600) and, beside it, "<name>.lock", whose lock the server holds while it lives. Names
// take letters, digits, '_', '-' and '.'.

// Socket path of a name; false (errno set) when the name or the runtime folder is not usable.
bool LocalSocketPath(std::string_view name, std::string& path);

// One connection (RAII).
class LocalConnection {
 public:
  LocalConnection() = default;
  LocalConnection(const LocalConnection&) = delete;
  LocalConnection& operator=(const LocalConnection&) = delete;
  LocalConnection(LocalConnection&& other) noexcept;
  LocalConnection& operator=(LocalConnection&& other) noexcept;
  ~LocalConnection();

  // Up to attempts tries to reach the server, pauseMs apart; false with errno set.
  bool Connect(std::string_view name, int32_t attempts = 1, int32_t pauseMs = 0);
  bool IsOpen() const { return fd_ >= 0; }
  // Writes all of bytes; false with errno set (a peer that is gone gives EPIPE, no signal).
  bool Send(std::string_view bytes);
  // Reads until size bytes arrived or the peer ended; out holds what came. False (errno set)
  // when nothing came or reading failed, and (ETIMEDOUT) when the receive limit passed first.
  bool Receive(size_t size, std::string& out);
  // A bound on each later Receive as a whole, so that a peer that stalls cannot hold the reader
  // (< 0: none, as at the start).
  void SetReceiveLimit(int32_t limitMs) { receiveLimitMs_ = limitMs; }
  bool Close();  // false with errno set when closing failed

 private:
  friend class LocalServer;
  int fd_ = -1;
  int32_t receiveLimitMs_ = -1;
};

// The server's end. A second server of the same name is refused while this one lives; a
// socket file left by a server that died is replaced.
class LocalServer {
 public:
  LocalServer() = default;
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;
  ~LocalServer();

  // False with errno set (EADDRINUSE: another server holds the name).
  bool Create(std::string_view name, int32_t backlog = 16);
  bool IsOpen() const { return fd_ >= 0; }
  // kSignalled when a client waits to be accepted; an interrupted wait counts as kTimedOut.
  int32_t WaitForClient(int32_t timeoutMs);
  enum AcceptResult : int32_t { kAccepted = 0, kRefused = 1, kAcceptFailed = 2 };
  // Takes the next client. A client of another user is closed and kRefused; peerUid is the
  // client's user id (-1 when unknown). kAcceptFailed with errno set.
  int32_t Accept(LocalConnection& out, int64_t& peerUid);
  void Close();  // removes the socket file and releases the lock

 private:
  int fd_ = -1;
  int lockFd_ = -1;
  std::string path_;
};

}  // namespace platform::ipc
