#include "platform/dynlib.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include "platform/asciicase.h"
#include "platform/fs.h"

namespace platform::dynlib {
namespace {

void* Open(const std::string& native) { return ::dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL); }

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string FileNameFor(std::string_view name) {
  const size_t sep = fs::LastSeparator(name);
  const size_t start = sep == std::string_view::npos ? 0 : sep + 1;
  std::string_view base = name.substr(start);
  if (base.empty() || base.find(".so") != std::string_view::npos) return std::string(name);
  if (EndsWithIgnoreAsciiCase(base, ".dll")) base.remove_suffix(4);
  return std::string(name.substr(0, start)) + "lib" + std::string(base) + ".so";
}

std::string OwnFolder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&OwnFolder), &info) != 0 && info.dli_fname &&
      std::string_view(info.dli_fname).find('/') != std::string_view::npos) {
    char real[PATH_MAX];
    if (::realpath(info.dli_fname, real)) return Folder(real);
  }
  // The main program reports its name only; ask the kernel where it is.
  char real[PATH_MAX];
  if (::realpath("/proc/self/exe", real)) return Folder(real);
  return ".";
}

Library::Library(Library&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }

Library& Library::operator=(Library&& other) noexcept {
  if (this != &other) {
    Free();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

Library::~Library() { Free(); }

bool Library::Load(std::string_view name) { return LoadFrom(name, OwnFolder()); }

bool Library::Load(std::string_view name, std::string_view firstFolder) {
  const std::string folder = fs::ToNative(firstFolder);
  return !folder.empty() && LoadFrom(name, folder);
}

bool Library::LoadFrom(std::string_view name, const std::string& nativeFolder) {
  Free();
  const std::string file = fs::ToNative(FileNameFor(name));
  if (file.empty()) return false;
  if (file.find('/') == std::string::npos) handle_ = Open(nativeFolder + "/" + file);
  if (!handle_) handle_ = Open(file);
  return handle_ != nullptr;
}

void* Library::Symbol(const char* name) const {
  if (!handle_ || !name) return nullptr;
  return ::dlsym(handle_, name);
}

void Library::Free() {
  if (handle_) ::dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace platform::dynlib
