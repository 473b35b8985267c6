#include "platform/automation.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/registry.h"

namespace platform::automation {
namespace {

constexpr size_t kMaxLine = 1u << 20;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Sends the whole line; a peer that is gone gives false, never SIGPIPE.
bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The next line without its end; false at the end of input or on an over-long line.
bool ReadLine(int fd, std::string& pending, std::string& line) {
  for (;;) {
    const size_t end = pending.find('\n');
    if (end != std::string::npos) {
      line.assign(pending, 0, end);
      pending.erase(0, end + 1);
      return true;
    }
    if (pending.size() > kMaxLine) return false;
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    pending.append(buf, static_cast<size_t>(n));
  }
}

// A decimal 32-bit number, the whole field.
bool ParseInt(std::string_view text, int32_t& out) {
  if (text.empty() || text.size() > 12) return false;
  const std::string s(text);
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || end != s.c_str() + s.size() || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

bool ParseCode(std::string_view text, HResult& out) {
  if (text.size() != 8) return false;
  uint32_t v = 0;
  for (char c : text) {
    const int d = HexValue(c);
    if (d < 0) return false;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  out = static_cast<HResult>(v);
  return true;
}

std::string FormatCode(HResult code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", static_cast<uint32_t>(code));
  return buf;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start <= line.size()) {
    const size_t space = line.find(' ', start);
    const size_t end = space == std::string_view::npos ? line.size() : space;
    out.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

std::string EscapeField(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x21 && c <= 0x7E && c != '%') {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

bool UnescapeField(std::string_view field, std::string& out) {
  out.clear();
  for (size_t i = 0; i < field.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(field[i]);
    if (c != '%') {
      if (c < 0x21 || c > 0x7E) return false;
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (i + 2 >= field.size()) return false;
    const int hi = HexValue(field[i + 1]), lo = HexValue(field[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return true;
}

std::string FormatInvoke(int32_t id, uint16_t flags, std::span<const Variant> args) {
  std::string line = "invoke " + std::to_string(id) + " " + std::to_string(flags);
  for (const Variant& v : args) {
    line += v.type == Variant::Type::Number ? " i:" + std::to_string(v.number)
                                            : " s:" + EscapeField(v.text);
  }
  return line;
}

bool ParseRequest(std::string_view line, Request& out) {
  out = Request{};
  const std::vector<std::string_view> f = Fields(line);
  if (f.size() == 2 && f[0] == "names") {
    out.kind = Request::Kind::Names;
    return UnescapeField(f[1], out.name) && !out.name.empty();
  }
  if (f.size() < 3 || f[0] != "invoke") return false;
  out.kind = Request::Kind::Invoke;
  int32_t flags = 0;
  if (!ParseInt(f[1], out.id) || !ParseInt(f[2], flags) || flags < 0 || flags > 0xFFFF) {
    return false;
  }
  out.flags = static_cast<uint16_t>(flags);
  for (size_t i = 3; i < f.size(); ++i) {
    const std::string_view a = f[i];
    if (a.size() < 2 || a[1] != ':') return false;
    if (a[0] == 'i') {
      int32_t n = 0;
      if (!ParseInt(a.substr(2), n)) return false;
      out.args.push_back(Variant::Number(n));
    } else if (a[0] == 's') {
      std::string text;
      if (!UnescapeField(a.substr(2), text)) return false;
      out.args.push_back(Variant::Text(text));
    } else {
      return false;
    }
  }
  return true;
}

std::string ClassKey(std::string_view className) {
  return "Software\\Classes\\" + std::string(className);
}

std::string ServerProgram(std::string_view className) {
  if (className.empty()) return {};
  const std::string key = ClassKey(className);
  for (registry::Root root : {registry::Root::CurrentUser, registry::Root::LocalMachine}) {
    std::string program;
    if (registry::ReadString(root, key, kServerValue, program) == registry::kOk &&
        !program.empty()) {
      return program;
    }
  }
  return {};
}

HResult CreateLocalServer(std::string_view className, Object& out) {
  out.Release();
  const std::string program = ServerProgram(className);
  if (program.empty()) return kClassNotRegistered;
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return kServerExecFailure;
  process::Options options;
  options.stdinFd = sv[1];
  options.stdoutFd = sv[1];
  const bool started = process::Start({program, kServerArgument}, options, out.child_);
  ::close(sv[1]);
  if (!started) {
    ::close(sv[0]);
    return kServerExecFailure;
  }
  out.fd_ = sv[0];
  return kOk;
}

HResult Object::Exchange(const std::string& request, std::string& reply) {
  if (fd_ < 0) return kDisconnected;
  if (!SendAll(fd_, request + "\n") || !ReadLine(fd_, pending_, reply)) return kDisconnected;
  return kOk;
}

HResult Object::MemberId(std::string_view name, int32_t& id) {
  std::string reply;
  if (HResult rc = Exchange("names " + EscapeField(name), reply); rc != kOk) return rc;
  const std::vector<std::string_view> f = Fields(reply);
  HResult code = kOk;
  if (f.empty() || !ParseCode(f[0], code)) return kDisconnected;
  if (Failed(code)) return code;
  if (f.size() != 2 || !ParseInt(f[1], id)) return kDisconnected;
  return code;
}

HResult Object::Invoke(int32_t id, uint16_t flags, std::span<const Variant> args) {
  std::string reply;
  if (HResult rc = Exchange(FormatInvoke(id, flags, args), reply); rc != kOk) return rc;
  HResult code = kOk;
  return ParseCode(reply, code) ? code : kDisconnected;
}

void Object::Release(int32_t timeoutMs) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  pending_.clear();
  if (child_.Running() && !child_.Wait(timeoutMs)) child_.Kill();
}

// ---- The server's end ----

ServerChannel::~ServerChannel() {
  if (in_ >= 0) ::close(in_);
  if (out_ >= 0) ::close(out_);
}

bool ServerChannel::Open() {
  in_ = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  out_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (in_ < 0 || out_ < 0) return false;
  const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null < 0 || ::dup2(null, STDIN_FILENO) < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    if (null >= 0) ::close(null);
    return false;
  }
  ::close(null);
  return true;
}

bool ServerChannel::Next(Request& request) {
  std::string line;
  while (ReadLine(in_, pending_, line)) {
    if (ParseRequest(line, request)) return true;
    if (!Reply(kInvalidArgument)) return false;
  }
  return false;
}

bool ServerChannel::WriteLine(const std::string& line) { return SendAll(out_, line + "\n"); }

bool ServerChannel::ReplyMemberId(HResult code, int32_t id) {
  return WriteLine(FormatCode(code) + " " + std::to_string(id));
}

bool ServerChannel::Reply(HResult code) { return WriteLine(FormatCode(code)); }

}  // namespace platform::automation
