#include "hosts/pipehost/pipehost.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hosts/pipehost/channel.h"
#include "hosts/pipehost/dispatch.h"
#include "platform/codepage.h"
#include "platform/dynlib.h"
#include "platform/fs.h"
#include "platform/ipc.h"
#include "platform/system.h"
#include "platform/ui.h"

namespace pipehost {
namespace {

constexpr int32_t kConnectAttempts = 20;
constexpr int32_t kPauseMs = 50;
constexpr size_t kReplyFileFillerBytes = 10 * 10;  // ten "********\r\n"
constexpr int32_t kDefaultRequestLimitMs = 5000;

// How long a client may take to send its whole request: QOV_PIPEHOST_REQUEST_MS (milliseconds,
// at least 1), else the default. A client that stalls is dropped so that the next one is served.
int32_t RequestLimitMs() {
  const char* text = std::getenv("QOV_PIPEHOST_REQUEST_MS");
  int32_t value = 0;
  if (text == nullptr) return kDefaultRequestLimitMs;
  const char* end = text + std::strlen(text);
  const auto [at, ec] = std::from_chars(text, end, value);
  return ec == std::errc() && at == end && value > 0 ? value : kDefaultRequestLimitMs;
}

// Prints a failure text and, when there is a work folder, saves it as the reply.
void Fail(const std::string& text, const std::string* workFolder) {
  Print(text);
  if (workFolder != nullptr) SaveReplyFile(*workFolder, text);
}

// Steps shared by the client and the shutdown client: connect, send, receive. False after a
// failure was reported.
bool Exchange(const std::string& request, const std::string* workFolder,
              platform::ipc::LocalConnection& connection, std::string& reply) {
  if (!connection.Connect(kChannelName, kConnectAttempts, kPauseMs)) {
    Fail("CreateFile:IN error(Client mode)\r\n" + FormatLastError() + "\r\n", workFolder);
    // What it means, for the user at the terminal (not part of the reply).
    Print("pipehost: no pipehost server of this user is running: start one first "
          "(pipehost FOLDER INIT x x x x x x x x x x &)\r\n");
    return false;
  }
  if (request.size() >= kBlockSize) {
    errno = EMSGSIZE;
    Fail("WriteFile:IN error(Client mode)\r\n" + FormatLastError() + "\r\n", workFolder);
    return false;
  }
  if (!SendBlock(connection, request)) {
    Fail("WriteFile:IN error(Client mode)\r\n" + FormatLastError() + "\r\n", workFolder);
    return false;
  }
  // A server that ends or refuses us closes without a reply: that is a failure, not an answer.
  if (!ReceiveBlock(connection, reply)) {
    Fail("ReadFile:OUT error(Client mode)\r\n" + FormatLastError() + "\r\n", workFolder);
    return false;
  }
  return true;
}

int32_t RunClient(const std::vector<std::string>& args) {
  const std::string& workFolder = args[1];
  std::string request;
  for (size_t i = 2; i < args.size(); ++i) {
    if (i > 2) request += ',';
    request += args[i];
  }
  platform::ipc::LocalConnection connection;
  std::string reply;
  if (!Exchange(request, &workFolder, connection, reply)) return 1;
  Print("CALLSTAGEBUILDDLL ret:" + reply + "\r\n");
  SaveReplyFile(workFolder, reply);
  if (!connection.Close()) {
    Fail("CloseHandle IN error(Client mode)\r\n" + FormatLastError() + "\r\n", &workFolder);
    return 1;
  }
  return 0;
}

int32_t RunShutdownClient() {
  platform::ipc::LocalConnection connection;
  std::string reply;
  if (!Exchange("SHUTDOWN,,,,,,,,,,", nullptr, connection, reply)) return 1;
  Print("CALLSTAGEBUILDDLL ret:" + reply + "\r\n");
  if (!connection.Close()) {
    Print("CloseHandle IN error(Client mode)\r\n" + FormatLastError() + "\r\n");
    return 1;
  }
  return 0;
}

// Waits for the next client of our own user; false when the loop is to end.
bool NextClient(platform::ipc::LocalServer& listener, platform::ipc::LocalConnection& connection) {
  for (;;) {
    platform::ui::PumpMessages();
    Print("PipeIN connect start....\r\n");
    int32_t ready = listener.WaitForClient(0);
    if (ready == platform::ipc::kTimedOut) {
      Print("PipeIN connect wait....\r\n");
      while ((ready = listener.WaitForClient(kPauseMs)) == platform::ipc::kTimedOut) {
        platform::ui::PumpMessages();
      }
    }
    if (ready == platform::ipc::kWaitFailed) {
      Print("PipeIN WaitForSingleObject failed\r\n" + FormatLastError() + "\r\n");
      return false;
    }
    int64_t uid = -1;
    const int32_t accepted = listener.Accept(connection, uid);
    if (accepted == platform::ipc::LocalServer::kAccepted) break;
    if (accepted == platform::ipc::LocalServer::kAcceptFailed) {
      Print("PipeIN connect failed\r\n" + FormatLastError() + "\r\n");
      return false;
    }
    // Only the user who started the server may call the engine in its process.
    Print("PipeIN peer refused: uid " + std::to_string(uid) + "\r\n");
  }
  Print("PipeIN connected....\r\n");
  Print("PipeOUT connected....\r\n");
  return true;
}

int32_t RunServer(const std::string& workFolder) {
  // The server's process exists for conversions.
  platform::system::KeepLargeBuffers();
  platform::dynlib::Library engine;
  if (!engine.Load("stagebuild.dll")) {
    Fail("LoadLibrary error\r\n", &workFolder);
    return 1;
  }
  EngineExports exports;
  std::string missing;
  if (!BindExports(engine, exports, missing)) {
    engine.Free();
    Print("GetProcAddress:" + missing + " error\r\n");
    SaveReplyFile(workFolder, "GetProcAddress error\r\n");
    return 1;
  }
  platform::ipc::LocalServer listener;
  if (!listener.Create(kChannelName)) {
    const std::string reason = FormatLastError();
    Print("CreateNamedPipe:IN error\r\n");
    SaveReplyFile(workFolder, "CreateNamedPipe:IN error\r\n" + reason);
    return 1;
  }

  const int32_t requestLimitMs = RequestLimitMs();
  for (;;) {
    platform::ipc::LocalConnection connection;
    if (!NextClient(listener, connection)) break;
    connection.SetReceiveLimit(requestLimitMs);
    std::string request;
    if (!ReceiveBlock(connection, request)) {
      // A client that went away or stalled before its request is no request; the next one is
      // served.
      if (errno == ETIMEDOUT) {
        Print("PipeIN request not complete within " + std::to_string(requestLimitMs) +
              " ms, connection dropped\r\n");
      } else if (errno == ECONNABORTED) {
        Print("PipeIN request cut short by the client, connection dropped\r\n");
      } else {
        Print("PipeIN read failed\r\n" + FormatLastError() + "\r\n");
      }
      continue;
    }
    Print("Receive Data from pipe:" + request + "\r\n");
    std::string reply;
    const bool goOn = DispatchEngineCall(exports, request, reply);
    if (!SendBlock(connection, reply)) {
      Print("PipeOUT write failed\r\n" + FormatLastError() + "\r\n");
    }
    if (!goOn) break;
    if (!connection.Close()) {
      Print("PipeIN disconnect failed\r\n" + FormatLastError() + "\r\n");
      break;
    }
  }
  listener.Close();
  return 0;  // the engine is released as the process ends
}

}  // namespace

void Print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::string FormatLastError() { return std::string(std::strerror(errno)) + "\r\n"; }

void SaveReplyFile(std::string_view workFolder, std::string_view text) {
  // The reply file is read as one 65536-byte block.
  const size_t room = kBlockSize - kReplyFileFillerBytes;
  if (text.size() > room) {
    Print("ERRORINFO:EXEOUT.DAT text of " + std::to_string(text.size()) + " bytes cut to " +
          std::to_string(room) + "\r\n");
    text = text.substr(0, room);
  }
  std::string content(text);
  for (int i = 0; i < 10; ++i) content += "********\r\n";
  platform::fs::File file;
  if (!file.Open(std::string(workFolder) + "EXEOUT.DAT", platform::fs::File::Mode::Write)) {
    Print("EXEOUT.DAT open error\r\n");
    return;
  }
  file.Write(content);
  file.Close();
}

int32_t RunPipeHost(int argc, char** argv) {
  // The command line comes in the system's UTF-8; the engine takes ANSI texts. A word without an
  // ANSI form is refused by name: a substitute would name another folder or file.
  std::vector<std::string> args;
  if (!platform::codepage::ArgumentsToAnsi(argc, argv, "pipehost", args)) return 1;
  args.insert(args.begin(), argc > 0 ? std::string(argv[0]) : std::string("pipehost"));
  if (args.size() == 2 && args[1] == "SHUTDOWN") return RunShutdownClient();
  const std::string workFolder = args.size() > 1 ? args[1] : "";
  Print("tempdir=" + workFolder + "\r\n");
  if (args.size() != 13) {
    std::string text = "argument error argcount=" + std::to_string(args.size()) + "\r\n";
    for (size_t i = 0; i < args.size(); ++i) {
      text += "argv[" + std::to_string(i) + "]=" + args[i] + "\r\n";
    }
    Print(text);
    SaveReplyFile(workFolder, text);
    return 1;
  }
  if (args[2] == "INIT") return RunServer(workFolder);
  return RunClient(args);
}

}  // namespace pipehost
