// Automation of another application by member names, in place of COM local servers and
// IDispatch. A class name ("PowerPoint.Application") is registered in the registry store: the
// REG_SZ value "LocalServer" of "Software\Classes\<class name>", per-user first, then machine,
// names the server program. The client starts it with an argument vector (the program and
// "-Embedding") and speaks a line protocol on the server's standard input and output:
//
//   client: "names <member>"                       server: "<code> <member id>"
//   client: "invoke <member id> <flags>[ <arg>]*"   server: "<code>"
//
// A code is an HRESULT as 8 hexadecimal digits ("00000000" success). An argument is "i:<decimal
// 32-bit number>" or "s:<text>"; member names and texts write the bytes outside 0x21-0x7E and '%'
// as %XX. Closing the client's end releases the object: the server ends.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace platform::automation {

using HResult = int32_t;
constexpr HResult kOk = 0;
constexpr HResult kUnknownName = static_cast<HResult>(0x80020006u);         // DISP_E_UNKNOWNNAME
constexpr HResult kMemberNotFound = static_cast<HResult>(0x80020003u);      // DISP_E_MEMBERNOTFOUND
constexpr HResult kBadParamCount = static_cast<HResult>(0x8002000Eu);       // DISP_E_BADPARAMCOUNT
constexpr HResult kTypeMismatch = static_cast<HResult>(0x80020005u);        // DISP_E_TYPEMISMATCH
constexpr HResult kException = static_cast<HResult>(0x80020009u);           // DISP_E_EXCEPTION
constexpr HResult kClassNotRegistered = static_cast<HResult>(0x80040154u);  // REGDB_E_CLASSNOTREG
constexpr HResult kServerExecFailure =
    static_cast<HResult>(0x80080005u);                                   // CO_E_SERVER_EXEC_FAILURE
constexpr HResult kDisconnected = static_cast<HResult>(0x80010108u);     // RPC_E_DISCONNECTED
constexpr HResult kInvalidArgument = static_cast<HResult>(0x80070057u);  // E_INVALIDARG

inline bool Failed(HResult code) { return code < 0; }

// Invoke flags, numbered as DISPATCH_METHOD and DISPATCH_PROPERTYPUT.
enum Flags : uint16_t { kMethod = 1, kPropertyPut = 4 };

// An argument: a 32-bit number (VT_I4) or a text (VT_BSTR, ANSI bytes here).
struct Variant {
  enum class Type { Number, Text };
  Type type = Type::Number;
  int32_t number = 0;
  std::string text;
  static Variant Number(int32_t n) { return {Type::Number, n, {}}; }
  static Variant Text(std::string_view s) { return {Type::Text, 0, std::string(s)}; }
};

inline constexpr const char* kServerValue = "LocalServer";
inline constexpr const char* kServerArgument = "-Embedding";

// Key of a class registration ("Software\Classes\<class name>").
std::string ClassKey(std::string_view className);
// The registered server program (ANSI path); empty when the class is not registered.
std::string ServerProgram(std::string_view className);

// The client's reference to a running server (RAII): released when this goes away.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object() { Release(); }

  bool IsOpen() const { return fd_ >= 0; }
  // Member id of a name (GetIDsOfNames).
  HResult MemberId(std::string_view name, int32_t& id);
  // Calls a member (Invoke); blocks until the server answers.
  HResult Invoke(int32_t id, uint16_t flags, std::span<const Variant> args);
  // Closes the channel and waits until the server has ended (killed after timeoutMs).
  void Release(int32_t timeoutMs = 10000);

 private:
  friend HResult CreateLocalServer(std::string_view, Object&);
  HResult Exchange(const std::string& request, std::string& reply);
  process::Child child_;
  int fd_ = -1;
  std::string pending_;  // bytes read past the last reply line
};

// Starts the registered server of a class (CoCreateInstance of a local server).
// kClassNotRegistered, or kServerExecFailure when the program cannot be started.
HResult CreateLocalServer(std::string_view className, Object& out);

// ---- The server's end ----

struct Request {
  enum class Kind { Names, Invoke };
  Kind kind = Kind::Names;
  std::string name;  // Names
  int32_t id = 0;    // Invoke
  uint16_t flags = 0;
  std::vector<Variant> args;
};

// The server's channel on its standard input and output. Open moves them to descriptors of its
// own and points standard output at standard error, so that nothing else the server prints can
// reach the client.
class ServerChannel {
 public:
  ServerChannel() = default;
  ServerChannel(const ServerChannel&) = delete;
  ServerChannel& operator=(const ServerChannel&) = delete;
  ~ServerChannel();

  bool Open();
  // The next request; false when the client has released the object. A line that is no
  // request is answered with kInvalidArgument and skipped.
  bool Next(Request& request);
  bool ReplyMemberId(HResult code, int32_t id);
  bool Reply(HResult code);

 private:
  bool WriteLine(const std::string& line);
  int in_ = -1;
  int out_ = -1;
  std::string pending_;
};

// The protocol's text form (exposed for tests): escaping, requests, parsing.
std::string EscapeField(std::string_view bytes);
bool UnescapeField(std::string_view field, std::string& out);
std::string FormatInvoke(int32_t id, uint16_t flags, std::span<const Variant> args);
bool ParseRequest(std::string_view line, Request& out);

}  // namespace platform::automation
