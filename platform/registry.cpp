#include "platform/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>

namespace platform::registry {
namespace {

// Store file layout, one record a line:
//   vantrel-qov registry 1
//   key :<name>
//   value :<name> sz|binary :<bytes>
//   value :<name> dword <decimal>
// Every named field starts with ':' (so an empty one is still a field) and writes bytes outside
// 0x21-0x7E and '%' as %XX; spaces and line ends therefore never occur inside a field.
constexpr std::string_view kHeader = "vantrel-qov registry 1";
constexpr const char* kStoreFile = "store.txt";
constexpr const char* kLockFile = "store.lock";
constexpr const char* kTempFile = "store.tmp";
constexpr size_t kMaxStoreBytes = 64u << 20;

struct StoredValue {
  std::string name;
  uint32_t type = kString;
  std::string data;
};

struct StoredKey {
  std::string path;  // components joined by '\', case as first written
  std::vector<StoredValue> values;
};

struct Store {
  std::vector<StoredKey> keys;
};

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// ASCII letters to lower case, leaving the trail bytes of double-byte characters alone.
std::string Fold(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (IsLead(c) && i + 1 < out.size()) {
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + ('a' - 'A'));
    }
  }
  return out;
}

// Splits a key path at '\' (never at a trail byte); false on an empty component.
bool SplitKey(std::string_view key, std::vector<std::string_view>& parts) {
  parts.clear();
  if (key.empty()) return true;
  size_t start = 0;
  for (size_t i = 0; i <= key.size(); ++i) {
    if (i < key.size()) {
      unsigned char c = static_cast<unsigned char>(key[i]);
      if (IsLead(c) && i + 1 < key.size()) {
        ++i;
        continue;
      }
      if (c != '\\') continue;
    }
    if (i == start) return false;
    parts.push_back(key.substr(start, i - start));
    start = i + 1;
  }
  return true;
}

bool NormalizeKey(std::string_view key, std::string& out) {
  std::vector<std::string_view> parts;
  if (!SplitKey(key, parts)) return false;
  out.clear();
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '\\';
    out += parts[i];
  }
  return true;
}

StoredKey* FindKey(Store& store, std::string_view path) {
  const std::string folded = Fold(path);
  for (auto& k : store.keys) {
    if (Fold(k.path) == folded) return &k;
  }
  return nullptr;
}

StoredValue* FindValue(StoredKey& key, std::string_view name) {
  const std::string folded = Fold(name);
  for (auto& v : key.values) {
    if (Fold(v.name) == folded) return &v;
  }
  return nullptr;
}

// True when the folded path equals the folded prefix or continues it with a separator.
bool HasFoldedPrefix(const std::string& foldedPath, const std::string& foldedPrefix) {
  const size_t n = foldedPrefix.size();
  if (foldedPath.compare(0, n, foldedPrefix) != 0) return false;
  if (foldedPath.size() == n) return true;
  // The byte after the prefix must be a separator of its own, not a trail byte.
  size_t i = 0;
  while (i < n) i += IsLead(static_cast<unsigned char>(foldedPath[i])) ? 2 : 1;
  return i == n && foldedPath[n] == '\\';
}

// A new key takes the spelling of the existing keys for the leading components it shares
// with them, as a new subkey does under an existing key.
StoredKey& AddKey(Store& store, const std::string& path) {
  const std::string folded = Fold(path);
  std::vector<std::string_view> parts;
  SplitKey(path, parts);
  std::string spelled = path;
  // Ends of the leading component runs, longest first.
  for (size_t n = parts.size(); n > 0; --n) {
    const size_t cut = static_cast<size_t>(parts[n - 1].data() + parts[n - 1].size() - path.data());
    const std::string prefix = folded.substr(0, cut);
    bool found = false;
    for (const auto& k : store.keys) {
      if (HasFoldedPrefix(Fold(k.path), prefix)) {
        spelled = k.path.substr(0, cut) + path.substr(cut);
        found = true;
        break;
      }
    }
    if (found) break;
  }
  store.keys.push_back(StoredKey{spelled, {}});
  return store.keys.back();
}

void Escape(std::string_view bytes, std::string& out) {
  static const char kHex[] = "0123456789ABCDEF";
  out += ':';
  for (unsigned char c : bytes) {
    if (c > 0x20 && c < 0x7F && c != '%') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unescape(std::string_view field, std::string& out) {
  if (field.empty() || field[0] != ':') return false;
  out.clear();
  for (size_t i = 1; i < field.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(field[i]);
    if (c == '%') {
      if (i + 2 >= field.size()) return false;
      int hi = HexDigit(field[i + 1]);
      int lo = HexDigit(field[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (c > 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      return false;
    }
  }
  return true;
}

std::string TypeName(uint32_t type) {
  switch (type) {
    case kString:
      return "sz";
    case kBinary:
      return "binary";
    case kMultiString:
      return "multi_sz";
    default:
      return "dword";
  }
}

uint32_t DwordOf(const std::string& data) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && i < data.size(); ++i) {
    v |= static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << (8 * i);
  }
  return v;
}

std::string DwordBytes(uint32_t v) {
  std::string out(4, '\0');
  for (size_t i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

std::string Serialize(const Store& store) {
  std::string out(kHeader);
  out += '\n';
  for (const auto& k : store.keys) {
    out += "key ";
    Escape(k.path, out);
    out += '\n';
    for (const auto& v : k.values) {
      out += "value ";
      Escape(v.name, out);
      out += ' ';
      out += TypeName(v.type);
      out += ' ';
      if (v.type == kDword) {
        out += std::to_string(DwordOf(v.data));
      } else {
        Escape(v.data, out);
      }
      out += '\n';
    }
  }
  return out;
}

std::vector<std::string_view> SplitSpaces(std::string_view line) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == ' ') {
      out.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

bool ParseDword(std::string_view text, uint32_t& out) {
  if (text.empty() || text.size() > 10) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > 0xFFFFFFFFull) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

bool Parse(std::string_view text, Store& store) {
  store.keys.clear();
  size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (first) {
      if (line != kHeader) return false;
      first = false;
      continue;
    }
    if (line.empty()) continue;
    auto fields = SplitSpaces(line);
    if (fields[0] == "key" && fields.size() == 2) {
      std::string path, normal;
      if (!Unescape(fields[1], path) || !NormalizeKey(path, normal) || normal != path) {
        return false;
      }
      if (FindKey(store, path)) return false;
      store.keys.push_back(StoredKey{path, {}});
    } else if (fields[0] == "value" && fields.size() == 4 && !store.keys.empty()) {
      StoredValue v;
      if (!Unescape(fields[1], v.name)) return false;
      if (fields[2] == "dword") {
        uint32_t d = 0;
        if (!ParseDword(fields[3], d)) return false;
        v.type = kDword;
        v.data = DwordBytes(d);
      } else if (fields[2] == "sz" || fields[2] == "binary" || fields[2] == "multi_sz") {
        v.type = fields[2] == "sz" ? kString : fields[2] == "binary" ? kBinary : kMultiString;
        if (!Unescape(fields[3], v.data)) return false;
      } else {
        return false;
      }
      if (FindValue(store.keys.back(), v.name)) return false;
      store.keys.back().values.push_back(std::move(v));
    } else {
      return false;
    }
  }
  return !first || text.empty();
}

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

int32_t WriteErrno(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOTDIR:
    case ENOENT:
    case ELOOP:
      return kAccessDenied;
    default:
      return kIoError;
  }
}

// Reads and parses the store of a folder; a missing store is an empty one.
int32_t Load(const std::string& folder, Store& store) {
  store.keys.clear();
  if (folder.empty()) return kOk;
  Fd f(open((folder + "/" + kStoreFile).c_str(), O_RDONLY | O_CLOEXEC));
  if (f.fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return kOk;
    return errno == EACCES ? kAccessDenied : kIoError;
  }
  std::string text;
  char buf[65536];
  while (true) {
    ssize_t n = read(f.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return kIoError;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    if (text.size() > kMaxStoreBytes) return kIoError;
  }
  return Parse(text, store) ? kOk : kCorrupt;
}

// mkdir -p with a mode for the folders it creates.
bool MakeFolders(const std::string& folder, mode_t mode) {
  struct stat st;
  if (stat(folder.c_str(), &st) == 0) {
    errno = ENOTDIR;
    return S_ISDIR(st.st_mode);
  }
  if (errno != ENOENT) return false;
  size_t slash = folder.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    if (!MakeFolders(folder.substr(0, slash), mode)) return false;
  }
  if (mkdir(folder.c_str(), mode) == 0) return true;
  if (errno == EEXIST && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  return false;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Locks the root, loads its store, lets change edit it and, when change returns kOk and says
// it changed something, replaces the store file atomically (temporary file, fsync, rename).
int32_t Update(Root root, const std::function<int32_t(Store&, bool&)>& change) {
  const std::string folder = RootFolder(root);
  if (folder.empty()) return kAccessDenied;
  const bool machine = root == Root::LocalMachine;
  const mode_t folderMode = machine ? 0755 : 0700;
  const mode_t fileMode = machine ? 0644 : 0600;
  if (!MakeFolders(folder, folderMode)) return WriteErrno(errno);

  Fd lock(open((folder + "/" + kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
               fileMode));
  if (lock.fd < 0) return WriteErrno(errno);
  while (flock(lock.fd, LOCK_EX) != 0) {
    if (errno != EINTR) return kIoError;
  }

  Store store;
  if (int32_t rc = Load(folder, store); rc != kOk) return rc;
  bool changed = false;
  if (int32_t rc = change(store, changed); rc != kOk || !changed) return rc;

  const std::string temp = folder + "/" + kTempFile;
  const std::string target = folder + "/" + kStoreFile;
  unlink(temp.c_str());  // left by a writer that died; we hold the lock
  {
    Fd out(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, fileMode));
    if (out.fd < 0) return WriteErrno(errno);
    // The umask may have narrowed the mode; readers of the machine root rely on 0644.
    if (fchmod(out.fd, fileMode) != 0 || !WriteAll(out.fd, Serialize(store)) ||
        fsync(out.fd) != 0) {
      int err = errno;
      unlink(temp.c_str());
      return WriteErrno(err);
    }
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    int err = errno;
    unlink(temp.c_str());
    return WriteErrno(err);
  }
  Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd >= 0) fsync(dir.fd);
  return kOk;
}

int32_t LookUp(Root root, std::string_view key, std::string_view name, Value& out) {
  std::string path;
  if (!NormalizeKey(key, path)) return kBadName;
  Store store;
  if (int32_t rc = Load(RootFolder(root), store); rc != kOk) return rc;
  StoredKey* k = FindKey(store, path);
  if (!k) return kNotFound;
  StoredValue* v = FindValue(*k, name);
  if (!v) return kNotFound;
  out.type = v->type;
  out.data = v->data;
  return kOk;
}

std::string EnvFolder(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] == '/' ? std::string(v) : std::string();
}

}  // namespace

std::string RootFolder(Root root) {
  if (root == Root::LocalMachine) {
    if (const char* v = std::getenv("QOV_REGISTRY_MACHINE"); v && *v) return v;
    return "/etc/vantrel-qov/registry";
  }
  if (const char* v = std::getenv("QOV_REGISTRY_USER"); v && *v) return v;
  std::string base = EnvFolder("XDG_CONFIG_HOME");
  if (base.empty()) {
    std::string home = EnvFolder("HOME");
    if (home.empty()) {
      if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
        home = pw->pw_dir;
      }
    }
    if (home.empty()) return {};
    base = home + "/.config";
  }
  return base + "/vantrel-qov/registry";
}

int32_t ReadValue(Root root, std::string_view key, std::string_view name, Value& out) {
  return LookUp(root, key, name, out);
}

int32_t ReadString(Root root, std::string_view key, std::string_view name, std::string& out) {
  Value v;
  if (int32_t rc = LookUp(root, key, name, v); rc != kOk) return rc;
  if (v.type != kString) return kWrongType;
  out = std::move(v.data);
  return kOk;
}

int32_t ReadDword(Root root, std::string_view key, std::string_view name, uint32_t& out) {
  Value v;
  if (int32_t rc = LookUp(root, key, name, v); rc != kOk) return rc;
  if (v.type != kDword) return kWrongType;
  out = DwordOf(v.data);
  return kOk;
}

int32_t WriteValue(Root root, std::string_view key, std::string_view name, const Value& value) {
  std::string path;
  if (!NormalizeKey(key, path)) return kBadName;
  if (value.type != kString && value.type != kBinary && value.type != kDword &&
      value.type != kMultiString) {
    return kBadName;
  }
  if (value.type == kDword && value.data.size() != 4) return kBadName;
  return Update(root, [&](Store& store, bool& changed) {
    StoredKey* k = FindKey(store, path);
    if (!k) k = &AddKey(store, path);
    if (StoredValue* v = FindValue(*k, name)) {
      v->type = value.type;
      v->data = value.data;
    } else {
      k->values.push_back(StoredValue{std::string(name), value.type, value.data});
    }
    changed = true;
    return static_cast<int32_t>(kOk);
  });
}

int32_t WriteString(Root root, std::string_view key, std::string_view name,
                    std::string_view value) {
  return WriteValue(root, key, name, Value{kString, std::string(value)});
}

int32_t WriteDword(Root root, std::string_view key, std::string_view name, uint32_t value) {
  return WriteValue(root, key, name, Value{kDword, DwordBytes(value)});
}

int32_t DeleteValue(Root root, std::string_view key, std::string_view name) {
  std::string path;
  if (!NormalizeKey(key, path)) return kBadName;
  {
    // Nothing to delete: answer without taking the write lock.
    Value v;
    if (int32_t rc = LookUp(root, key, name, v); rc != kOk) return rc;
  }
  return Update(root, [&](Store& store, bool& changed) {
    StoredKey* k = FindKey(store, path);
    StoredValue* v = k ? FindValue(*k, name) : nullptr;
    if (!v) return static_cast<int32_t>(kNotFound);
    k->values.erase(k->values.begin() + (v - k->values.data()));
    changed = true;
    return static_cast<int32_t>(kOk);
  });
}

int32_t CreateKey(Root root, std::string_view key) {
  std::string path;
  if (!NormalizeKey(key, path)) return kBadName;
  if (KeyExists(root, path) == kOk) return kOk;
  return Update(root, [&](Store& store, bool& changed) {
    if (!path.empty() && !FindKey(store, path)) {
      AddKey(store, path);
      changed = true;
    }
    return static_cast<int32_t>(kOk);
  });
}

int32_t KeyExists(Root root, std::string_view key) {
  std::string path;
  if (!NormalizeKey(key, path)) return kBadName;
  if (path.empty()) return kOk;
  Store store;
  if (int32_t rc = Load(RootFolder(root), store); rc != kOk) return rc;
  const std::string folded = Fold(path);
  for (const auto& k : store.keys) {
    if (HasFoldedPrefix(Fold(k.path), folded)) return kOk;
  }
  return kNotFound;
}

int32_t ListValues(Root root, std::string_view key, std::vector<std::string>& names) {
  names.clear();
  std::string path;
  if (!NormalizeKey(key, path)) return kBadName;
  Store store;
  if (int32_t rc = Load(RootFolder(root), store); rc != kOk) return rc;
  StoredKey* k = FindKey(store, path);
  if (!k) return path.empty() ? kOk : KeyExists(root, path);
  for (const auto& v : k->values) names.push_back(v.name);
  return kOk;
}

}  // namespace platform::registry
