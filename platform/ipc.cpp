/*
 * Builds locks, wake-up signals, mapped memory and stream sockets that the processes of one user
 * share by name. Handle opens, marks as present and removes the shared memory object that Mutex,
 * Event and SharedMemory each build on; a per-user guard lock makes its opening and closing take
 * turns between processes. The sockets use a private per-user folder instead, with a lock file
 * that decides which server owns a name. Failures come back as return values, and the socket
 * functions also leave the reason in errno.
 */
#include "platform/ipc.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform::ipc {
namespace {

// Bounds the whole object name, with the leading slash, user id and scope counted in.
constexpr size_t kMaxNameBytes = 200;
constexpr size_t kEventBytes = sizeof(uint32_t);

// Accepts an empty string, which suits an unset scope; callers that need a name test for emptiness
// themselves. Refusing '/' keeps a name a single path component.
bool ValidNamePart(std::string_view s) {
  for (char c : s) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// For user id 1000 this gives "/vantrel-qov.1000", so different users never compete for one name.
std::string UserTag() { return "/vantrel-qov." + std::to_string(geteuid()); }

// An object we may trust: a plain shared memory file of ours that nobody else can open.
bool IsOurs(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

// A signal can interrupt a blocking flock, so only EINTR is retried; on other failures errno stays
// as flock set it.
bool LockFd(int fd, int op) {
  while (flock(fd, op) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Serialises opening and closing of the user's objects, so that "am I the last holder"
// (an exclusive presence lock) and the removal of the name happen as one step.
class Guard {
 public:
  // Waits until other guards of this user are gone. The guard object is never unlinked here: with
  // a fresh file under the same name, two processes could each lock a different one and both go
  // ahead.
  Guard() {
    const std::string name = UserTag() + "+guard";  // '+' never occurs in object names
    fd_ = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0 && (!IsOurs(fd_) || !LockFd(fd_, LOCK_EX))) {
      close(fd_);
      fd_ = -1;
    }
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
  ~Guard() {
    // Closing the only descriptor of this open also drops its flock.
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Callers must pass op without FUTEX_PRIVATE_FLAG, since waiter and waker may sit in different
// processes. For FUTEX_WAIT the timeout is relative, and null means no limit.
long Futex(uint32_t* word, int op, uint32_t value, const timespec* timeout) {
  return syscall(SYS_futex, word, op, value, timeout, nullptr, 0);
}

// The monotonic clock keeps deadlines steady when the wall clock is changed.
int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void* MapFd(int fd, size_t size) {
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return p == MAP_FAILED ? nullptr : p;
}

// Gives 0 both for an empty object and for a failed fstat; callers treat either as unusable.
size_t ObjectSize(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
}

}  // namespace

std::string ObjectName(std::string_view name) {
  const char* scope = std::getenv("QOV_IPC_PREFIX");
  std::string_view s = scope ? scope : "";
  if (name.empty() || !ValidNamePart(name) || !ValidNamePart(s)) return {};
  std::string out = UserTag() + ".";
  out += s;
  out += name;
  return out.size() <= kMaxNameBytes ? out : std::string();
}

namespace detail {

Handle::Handle(Handle&& other) noexcept
    : fd_(other.fd_), created_(other.created_), name_(std::move(other.name_)) {
  // Without this the source's destructor would close the descriptor and might remove the name that
  // this handle now uses.
  other.fd_ = -1;
}

Handle& Handle::operator=(Handle&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    created_ = other.created_;
    name_ = std::move(other.name_);
    other.fd_ = -1;
  }
  return *this;
}

// Tries an exclusive create first, then falls back to the existing object, and uses the presence
// lock to tell a live object from an abandoned one. The size is applied only to a new or restarted
// object; a live one keeps its own.
bool Handle::Open(std::string_view name, bool create, size_t size) {
  // Must come before the guard below: Close takes a Guard of its own through another descriptor,
  // and flock would make it wait for ours forever.
  Close();
  const std::string full = ObjectName(name);
  if (full.empty()) return false;
  Guard guard;
  if (!guard.ok()) return false;

  bool created = false;
  int fd = -1;
  if (create) {
    // O_EXCL makes success mean that the object is new, which created() later reports.
    fd = shm_open(full.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      created = true;
    } else if (errno != EEXIST) {
      return false;
    }
  }
  if (fd < 0) {
    fd = shm_open(full.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) return false;
    if (!IsOurs(fd)) {  // planted by someone else, or opened up: never use it
      close(fd);
      errno = EACCES;
      return false;
    }
    // Every live handle holds a shared lock; getting an exclusive one means the object was
    // left by processes that died.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      if (!create) {
        shm_unlink(full.c_str());
        close(fd);
        errno = ENOENT;
        return false;
      }
      created = true;
      // Cutting to 0 and growing again below yields zero bytes, so an event left at 1 by dead
      // processes starts again at 0.
      if (ftruncate(fd, 0) != 0) {  // drop the old contents
        close(fd);
        return false;
      }
    } else if (errno != EWOULDBLOCK) {
      close(fd);
      return false;
    }
  }
  // For a restarted object LOCK_SH turns the exclusive lock into a shared one. That change is not
  // atomic in flock, but the guard keeps other openers and closers out meanwhile.
  if ((created && ftruncate(fd, static_cast<off_t>(size)) != 0) || !LockFd(fd, LOCK_SH)) {
    if (created) shm_unlink(full.c_str());
    close(fd);
    return false;
  }
  fd_ = fd;
  created_ = created;
  name_ = full;
  return true;
}

void Handle::Close() {
  if (fd_ < 0) return;
  {
    Guard guard;
    // The last holder removes the name. Without the guard the object stays, and the next
    // opener finds it unheld and treats it as gone.
    if (guard.ok() && flock(fd_, LOCK_EX | LOCK_NB) == 0) shm_unlink(name_.c_str());
    // Closed while the guard is still held, so the next opener never meets our exclusive lock and
    // mistakes it for a live holder.
    close(fd_);
  }
  fd_ = -1;
  created_ = false;
  name_.clear();
}

}  // namespace detail

// Mutex: an open-file-description lock on byte 0 of the object, which the kernel drops with
// the last descriptor of the handle (and so with the process).

bool Mutex::Create(std::string_view name) {
  // One byte is enough, as the object only carries the lock. The ownership lock (fcntl) and the
  // presence lock (flock) are separate kinds on Linux and do not block each other on this file.
  Close();
  return handle_.Open(name, true, 1);
}

bool Mutex::Open(std::string_view name) {
  Close();
  return handle_.Open(name, false, 1);
}

// Only the first level asks the kernel; nested calls just count. Ownership follows the open file
// description, so a second handle in the same process gets kBusy too.
int32_t Mutex::TryLock() {
  if (!IsOpen()) return kLockFailed;
  if (depth_ > 0) {
    ++depth_;
    return kLocked;
  }
  // Zeroing also sets l_pid to 0, which the F_OFD commands require.
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_len = 1;
  if (fcntl(handle_.fd(), F_OFD_SETLK, &fl) == 0) {
    depth_ = 1;
    return kLocked;
  }
  return errno == EAGAIN || errno == EACCES ? kBusy : kLockFailed;
}

// Nests like TryLock. A thread that locks a second handle on the same name while holding the first
// waits for itself.
bool Mutex::Lock() {
  if (!IsOpen()) return false;
  if (depth_ > 0) {
    ++depth_;
    return true;
  }
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_len = 1;
  while (fcntl(handle_.fd(), F_OFD_SETLKW, &fl) != 0) {
    if (errno != EINTR) return false;
  }
  depth_ = 1;
  return true;
}

bool Mutex::Unlock() {
  if (depth_ == 0) return false;
  // After three locks, the first two unlocks only lower the count to 2 and 1; the third frees the
  // lock for others.
  if (--depth_ > 0) return true;
  struct flock fl = {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_len = 1;
  return fcntl(handle_.fd(), F_OFD_SETLK, &fl) == 0;
}

void Mutex::Close() {
  if (depth_ > 0) {
    // Collapses any nesting so that a single Unlock really releases.
    depth_ = 1;
    Unlock();
  }
  handle_.Close();
}

// Event: one word in the object, waited on with a shared futex. Waiters take the signal by
// swapping 1 for 0, so exactly one of them gets each Set; nothing is held while waiting, so a
// waiter that dies leaves nothing behind.

Event::Event(Event&& other) noexcept : handle_(std::move(other.handle_)), state_(other.state_) {
  // Keeps the source's Close from unmapping the word this object now uses.
  other.state_ = nullptr;
}

Event& Event::operator=(Event&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::move(other.handle_);
    state_ = other.state_;
    other.state_ = nullptr;
  }
  return *this;
}

bool Event::Create(std::string_view name, bool initialState) {
  Close();
  if (!handle_.Open(name, true, kEventBytes)) return false;
  // An existing object of this name may be smaller, such as a mutex's single byte. Touching a
  // mapped page beyond the end of the object would raise SIGBUS.
  if (ObjectSize(handle_.fd()) < kEventBytes) {
    handle_.Close();
    return false;
  }
  state_ = static_cast<uint32_t*>(MapFd(handle_.fd(), kEventBytes));
  if (!state_) {
    handle_.Close();
    return false;
  }
  // Only a new or restarted event takes the initial state; opening a live one must not signal its
  // waiters.
  if (handle_.created() && initialState) Set();
  return true;
}

bool Event::Open(std::string_view name) {
  Close();
  if (!handle_.Open(name, false, kEventBytes)) return false;
  if (ObjectSize(handle_.fd()) < kEventBytes ||
      !(state_ = static_cast<uint32_t*>(MapFd(handle_.fd(), kEventBytes)))) {
    handle_.Close();
    return false;
  }
  return true;
}

bool Event::Set() {
  if (!state_) return false;
  // Stored before the wake, so a woken waiter finds the 1. Repeated Sets before a wait merge into
  // one signal.
  std::atomic_ref<uint32_t>(*state_).store(1);
  // Every waiter wakes and races for the signal; the losers go back to waiting.
  return Futex(state_, FUTEX_WAKE, INT_MAX, nullptr) >= 0;
}

bool Event::Reset() {
  if (!state_) return false;
  // No wake is needed, because waiters only look for a 1.
  std::atomic_ref<uint32_t>(*state_).store(0);
  return true;
}

int32_t Event::Wait(uint32_t timeoutMs) {
  if (!state_) return kWaitFailed;
  std::atomic_ref<uint32_t> word(*state_);
  // Fixed once, so that lost races and interruptions do not lengthen the wait. With timeoutMs 0
  // the loop still tries the swap once before it reports kTimedOut.
  const int64_t deadline = NowMs() + timeoutMs;
  while (true) {
    uint32_t expected = 1;
    if (word.compare_exchange_strong(expected, 0)) return kSignalled;
    timespec rel = {};
    const timespec* limit = nullptr;
    if (timeoutMs != kInfinite) {
      const int64_t left = deadline - NowMs();
      if (left <= 0) return kTimedOut;
      // With 1500 ms left this gives 1 s and 500000000 ns.
      rel.tv_sec = static_cast<time_t>(left / 1000);
      rel.tv_nsec = static_cast<long>(left % 1000) * 1000000;
      limit = &rel;
    }
    // The kernel sleeps only while the word is still 0, so a Set between the swap and this call
    // gives EAGAIN instead of a missed wake. A timeout also loops, for one last try at the signal.
    if (Futex(state_, FUTEX_WAIT, 0, limit) != 0 && errno != EAGAIN && errno != EINTR &&
        errno != ETIMEDOUT) {
      return kWaitFailed;
    }
  }
}

void Event::Close() {
  if (state_) munmap(state_, kEventBytes);
  state_ = nullptr;
  handle_.Close();
}

SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : handle_(std::move(other.handle_)), data_(other.data_), size_(other.size_) {
  other.data_ = nullptr;
  other.size_ = 0;
}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::move(other.handle_);
    data_ = other.data_;
    size_ = other.size_;
    other.data_ = nullptr;
    other.size_ = 0;
  }
  return *this;
}

// Takes the size from the object, not from the caller: if a live object has 1024 bytes, a Create
// asking for 4096 maps 1024. On failure the handle is closed too, so no presence lock stays
// behind.
bool SharedMemory::Map() {
  size_ = ObjectSize(handle_.fd());
  data_ = size_ ? MapFd(handle_.fd(), size_) : nullptr;
  if (!data_) {
    size_ = 0;
    handle_.Close();
    return false;
  }
  return true;
}

bool SharedMemory::Create(std::string_view name, size_t size) {
  Close();
  return size > 0 && handle_.Open(name, true, size) && Map();
}

bool SharedMemory::Open(std::string_view name) {
  Close();
  return handle_.Open(name, false, 0) && Map();
}

void SharedMemory::Close() {
  if (data_) munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
  handle_.Close();
}

bool RuntimeFolder(std::string& out) {
  std::string dir;
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  // A relative value is ignored, as it would depend on the current folder.
  if (xdg && xdg[0] == '/') {
    dir = std::string(xdg) + "/vantrel-qov";
  } else {
    dir = "/tmp/vantrel-qov-" + std::to_string(geteuid());
  }
  // An existing entry is accepted only for now; the checks below decide. Mode 0755 passes them,
  // 0775 does not.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  // lstat: a symlink planted in /tmp in place of the folder is refused.
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
      (st.st_mode & 022) != 0) {
    return false;
  }
  out = dir;
  return true;
}

// Reads the credentials the kernel recorded for the connection, not anything the peer sent.
bool PeerUid(int socketFd, uid_t& uid) {
  ucred cred = {};
  socklen_t len = sizeof cred;
  if (getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) {
    return false;
  }
  uid = cred.uid;
  return true;
}

bool PeerIsCurrentUser(int socketFd) {
  uid_t uid = 0;
  return PeerUid(socketFd, uid) && uid == geteuid();
}

namespace {

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
  addr = {};
  addr.sun_family = AF_UNIX;
  // The path and its terminating NUL must both fit; a cut path would name a different socket.
  if (path.size() >= sizeof addr.sun_path) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

void PauseMs(int32_t ms) {
  timespec left = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  // nanosleep writes the unslept rest back into left, so an interrupted pause resumes rather than
  // restarts.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// Closes fd keeping errno as it was.
void CloseKeepingErrno(int& fd) {
  if (fd < 0) return;
  const int saved = errno;
  ::close(fd);
  fd = -1;
  errno = saved;
}

}  // namespace

bool LocalSocketPath(std::string_view name, std::string& path) {
  // "." and ".." consist of allowed characters but would name folders.
  if (name.empty() || !ValidNamePart(name) || name == "." || name == "..") {
    errno = EINVAL;
    return false;
  }
  std::string folder;
  if (!RuntimeFolder(folder)) {
    // A refused folder can leave errno at 0, or at EEXIST from mkdir, neither of which would tell
    // the caller why.
    if (errno == 0 || errno == EEXIST) errno = EACCES;
    return false;
  }
  path = folder + "/" + std::string(name);
  return true;
}

// ---- LocalConnection ----

LocalConnection::LocalConnection(LocalConnection&& other) noexcept
    : fd_(other.fd_), receiveLimitMs_(other.receiveLimitMs_) {
  other.fd_ = -1;
}

LocalConnection& LocalConnection::operator=(LocalConnection&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    receiveLimitMs_ = other.receiveLimitMs_;
    other.fd_ = -1;
  }
  return *this;
}

LocalConnection::~LocalConnection() { Close(); }

bool LocalConnection::Connect(std::string_view name, int32_t attempts, int32_t pauseMs) {
  Close();
  std::string path;
  sockaddr_un addr;
  if (!LocalSocketPath(name, path) || !MakeAddress(path, addr)) return false;
  // With attempts 3 and pauseMs 100 there are three tries and two pauses, none after the last.
  // Zero or fewer attempts still make one try.
  for (int32_t attempt = 0;; ++attempt) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int rc;
    do {
      rc = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
      fd_ = fd;
      return true;
    }
    CloseKeepingErrno(fd);
    if (attempt + 1 >= attempts) return false;
    const int saved = errno;
    if (pauseMs > 0) PauseMs(pauseMs);
    errno = saved;
  }
}

bool LocalConnection::Send(std::string_view bytes) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take only part of the data, so the loop continues from what was sent.
    const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool LocalConnection::Receive(size_t size, std::string& out) {
  out.clear();
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  out.resize(size);
  size_t got = 0;
  // One deadline covers the whole call: with a limit of 500 ms, data arriving after 300 leaves 200
  // for the rest.
  const int64_t deadline = receiveLimitMs_ >= 0 ? NowMs() + receiveLimitMs_ : -1;
  while (got < size) {
    if (deadline >= 0) {
      pollfd p = {fd_, POLLIN, 0};
      // Held at 0 because poll reads a negative timeout as no limit; at 0 it still picks up bytes
      // already waiting.
      const int64_t left = std::max<int64_t>(deadline - NowMs(), 0);
      const int rc = poll(&p, 1, static_cast<int>(left));
      if (rc < 0 && errno == EINTR) continue;
      if (rc <= 0) {
        if (rc == 0) errno = ETIMEDOUT;
        // Bytes read so far are dropped, and they have already left the socket, so the caller
        // cannot resume the same message.
        out.clear();
        return false;
      }
    }
    const ssize_t n = recv(fd_, out.data() + got, size - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      out.clear();
      return false;
    }
    // The peer ended early: if 4 of 10 bytes came, the call returns true with 4 in out, so callers
    // must check its size.
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  if (got == 0 && size > 0) {
    errno = ECONNRESET;  // the peer ended without a word
    return false;
  }
  return true;
}

bool LocalConnection::Close() {
  if (fd_ < 0) return true;
  const int fd = fd_;
  // Cleared first, so a failed close is never repeated on a number that may by then belong to
  // another file.
  fd_ = -1;
  return ::close(fd) == 0;
}

// ---- LocalServer ----

LocalServer::~LocalServer() { Close(); }

// The order matters: take the lock, remove the stale socket file, bind, restrict the mode, then
// listen.
bool LocalServer::Create(std::string_view name, int32_t backlog) {
  Close();
  std::string path;
  sockaddr_un addr;
  if (!LocalSocketPath(name, path) || !MakeAddress(path, addr)) return false;
  const std::string lockPath = path + ".lock";
  lockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd_ < 0) return false;
  if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    const int saved = errno;
    // path_ is still empty here, so Close leaves the running server's socket file alone.
    Close();
    errno = saved == EWOULDBLOCK ? EADDRINUSE : saved;
    return false;
  }
  // Holding the lock, any socket file there was left by a server that is gone.
  unlink(path.c_str());
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0 || bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    const int saved = errno;
    Close();
    errno = saved;
    return false;
  }
  // Set only after bind succeeded; from here on Close removes the socket file.
  path_ = path;
  // Clients cannot connect before listen, so the mode is already narrowed when the first one can.
  if (chmod(path.c_str(), 0600) != 0 || listen(fd_, backlog) != 0) {
    const int saved = errno;
    Close();
    errno = saved;
    return false;
  }
  return true;
}

int32_t LocalServer::WaitForClient(int32_t timeoutMs) {
  if (fd_ < 0) {
    errno = EBADF;
    return kWaitFailed;
  }
  pollfd p = {fd_, POLLIN, 0};
  const int rc = poll(&p, 1, timeoutMs);
  if (rc < 0) return errno == EINTR ? kTimedOut : kWaitFailed;
  if (rc == 0) return kTimedOut;
  if ((p.revents & (POLLERR | POLLNVAL)) != 0) {
    // poll reports these conditions in revents without setting errno.
    errno = EIO;
    return kWaitFailed;
  }
  return kSignalled;
}

// Blocks when no client is waiting. peerUid is filled in even on refusal: a client of user 1001 at
// a server of user 1000 gives kRefused and 1001. The receive limit already set on out stays in
// force.
int32_t LocalServer::Accept(LocalConnection& out, int64_t& peerUid) {
  out.Close();
  peerUid = -1;
  if (fd_ < 0) {
    errno = EBADF;
    return kAcceptFailed;
  }
  int fd;
  for (;;) {
    fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) break;
    // ECONNABORTED means that one client gave up before it was accepted; the next may be fine.
    if (errno != EINTR && errno != ECONNABORTED) return kAcceptFailed;
  }
  uid_t uid = 0;
  if (PeerUid(fd, uid)) peerUid = static_cast<int64_t>(uid);
  // Only our own user may talk to the server's process.
  if (peerUid < 0 || static_cast<uid_t>(peerUid) != geteuid()) {
    ::close(fd);
    return kRefused;
  }
  out.fd_ = fd;
  return kAccepted;
}

void LocalServer::Close() {
  CloseKeepingErrno(fd_);
  // The file goes while the lock is still held; released earlier, a new server could bind its own
  // socket here and lose it to this unlink. The lock file itself stays.
  if (!path_.empty()) {
    unlink(path_.c_str());
    path_.clear();
  }
  CloseKeepingErrno(lockFd_);  // releases the lock
}

}  // namespace platform::ipc
