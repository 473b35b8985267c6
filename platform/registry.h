// A file-backed store in place of the Windows registry. Two roots: the per-user root (HKCU) and
// the machine root (HKLM), each a folder holding one store file. Keys are backslash-separated
// paths ("Software\Vantrel\QOV"); key and value names compare without ASCII case (DBCS-aware: a
// trail byte is never folded) and keep the case they were first written with. Names and values
// are ANSI bytes, stored unconverted.
//
// Folders: per-user $QOV_REGISTRY_USER, else $XDG_CONFIG_HOME/vantrel-qov/registry, else
// $HOME/.config/vantrel-qov/registry; machine $QOV_REGISTRY_MACHINE, else
// /etc/vantrel-qov/registry. The machine root is created 0755 with 0644 files (only its owner
// writes it); the per-user root 0700 with 0600 files. A write the caller may not make fails; it
// never goes elsewhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

enum class Root { CurrentUser, LocalMachine };

// Value types, numbered as the Windows registry numbers them.
enum Type : uint32_t {
  kString = 1,  // REG_SZ: the text's bytes, no terminating zero added
  kBinary = 3,  // REG_BINARY
  kDword = 4,   // REG_DWORD: 4 bytes, little-endian
  kMultiString = 7,  // REG_MULTI_SZ: zero-ended texts, then one more zero
};

// Results.
enum Status : int32_t {
  kOk = 0,
  kNotFound = 1,      // key or value missing
  kWrongType = 2,     // the value exists with another type
  kAccessDenied = 3,  // the root cannot be created, locked or written by this caller
  kBadName = 4,       // empty key component or unknown type
  kCorrupt = 5,       // the store file cannot be parsed; it is left untouched
  kIoError = 6,       // any other read or write failure
};

struct Value {
  uint32_t type = kString;
  std::string data;  // raw bytes
};

// Folder of a root (native path); empty when it cannot be determined.
std::string RootFolder(Root root);

int32_t ReadValue(Root root, std::string_view key, std::string_view name, Value& out);
int32_t ReadString(Root root, std::string_view key, std::string_view name, std::string& out);
int32_t ReadDword(Root root, std::string_view key, std::string_view name, uint32_t& out);

// Each creates the key (and the root folder) when missing.
int32_t WriteValue(Root root, std::string_view key, std::string_view name, const Value& value);
int32_t WriteString(Root root, std::string_view key, std::string_view name, std::string_view value);
int32_t WriteDword(Root root, std::string_view key, std::string_view name, uint32_t value);

int32_t DeleteValue(Root root, std::string_view key, std::string_view name);

// Opens or creates a key (the empty key is the root itself).
int32_t CreateKey(Root root, std::string_view key);
// kOk when the key was created or a key below it holds anything, else kNotFound.
int32_t KeyExists(Root root, std::string_view key);
// Value names of a key, as first written, in the order they were added.
int32_t ListValues(Root root, std::string_view key, std::vector<std::string>& names);

}  // namespace platform::registry
