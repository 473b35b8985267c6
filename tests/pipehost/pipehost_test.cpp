// The pipe host as its callers run it: the real program as server and clients, one runtime folder,
// work folder and machine registry per test.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/driver/progress.h"
#include "engine/media/compressors.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/ipc.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "tests/support/files.h"
#include "tests/support/scopedenv.h"

namespace {

namespace process = platform::process;

const std::string kProgram = std::string(QOV_BINARY_DIR) + "/pipehost";
const std::string kFiller = "********\r\n";

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string ReadAll(const std::string& path) {
  std::string out;
  platform::fs::ReadFile(path, out);
  return out;
}

using testsupport::ScopedEnv;

// A temporary root with the runtime folder, the work folder and the machine registry under it.
class PipeHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    root_ = dir_.path();
    work_ = root_ + "/work/";
    std::filesystem::create_directories(work_);
    std::filesystem::create_directories(root_ + "/run");
    std::filesystem::create_directories(root_ + "/machine");
    runtime_ = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", root_ + "/run");
    registry_ = std::make_unique<ScopedEnv>("QOV_REGISTRY_MACHINE", root_ + "/machine");
    scope_ =
        std::make_unique<ScopedEnv>("QOV_IPC_PREFIX", "pipetest" + std::to_string(getpid()) + ".");
    // In the sanitizer build the leak checker's tracer crashes when it stops a server started
    // from this test, which turns a clean exit into 1; the leak check is off for these children.
    const char* asan = std::getenv("ASAN_OPTIONS");
    asan_ = std::make_unique<ScopedEnv>(
        "ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":detect_leaks=0");
  }
  void TearDown() override {
    if (server_.Running()) server_.Kill();
  }

  std::string ServerLogPath() const { return root_ + "/server.log"; }
  std::string ServerLog() const { return ReadAll(ServerLogPath()); }
  std::string Reply() const { return ReadAll(work_ + "EXEOUT.DAT"); }

  void StartServer() {
    std::vector<std::string> argv = {kProgram, work_, "INIT"};
    for (int i = 0; i < 10; ++i) argv.push_back("x");
    process::Options options;
    options.stdoutFile = ServerLogPath();
    ASSERT_TRUE(process::Start(argv, options, server_));
    // Clients try for about a second; on a busy machine the engine may take longer to load, so
    // the calls start once the server listens.
    for (int i = 0; i < 6000; ++i) {
      if (ServerLog().find("PipeIN connect start....") != std::string::npos) return;
      ASSERT_FALSE(server_.Wait(10)) << "server ended before it listened:\n" << ServerLog();
    }
    FAIL() << "server did not start listening";
  }

  // One client call: name and ten fields; the exit code.
  int32_t Call(const std::string& name, std::vector<std::string> fields = {}) {
    fields.resize(10);
    std::vector<std::string> argv = {kProgram, work_, name};
    argv.insert(argv.end(), fields.begin(), fields.end());
    return RunProgram(argv);
  }

  int32_t RunProgram(const std::vector<std::string>& argv) {
    process::Options options;
    options.stdoutFile = root_ + "/client.log";
    const process::Result r = process::Run(argv, options, 60000);
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    return r.exitCode;
  }
  std::string ClientOutput() const { return ReadAll(root_ + "/client.log"); }

  // Ends the server through the shutdown client; the server's exit code.
  int32_t Shutdown() {
    EXPECT_EQ(RunProgram({kProgram, "SHUTDOWN"}), 0);
    EXPECT_TRUE(server_.Wait(60000));
    return server_.exitCode();
  }

  testsupport::TempFolder dir_{"qovpipe"};
  std::string root_, work_;
  std::unique_ptr<ScopedEnv> runtime_, registry_, scope_, asan_;
  process::Child server_;
};

TEST_F(PipeHostTest, CallsReachOneServerAndRepliesFillTwentyOneLines) {
  StartServer();
  // Before any progress dialog, CheckProgress says cancelled/not running.
  ASSERT_EQ(Call("CheckProgress"), 0);
  EXPECT_EQ(Reply(), "0\r\n" + Repeat(kFiller, 20));
  EXPECT_NE(ClientOutput().find("CALLSTAGEBUILDDLL ret:0\r\n" + kFiller), std::string::npos);

  // The dialog created by one call is seen by the next: both reach the same server process.
  ASSERT_EQ(Call("CreateProgress", {"1"}), 0);
  EXPECT_EQ(Reply(), "0\r\n" + Repeat(kFiller, 20));
  ASSERT_EQ(Call("CheckProgress"), 0);
  const std::string reply = Reply();
  EXPECT_EQ(reply, "1\r\n" + Repeat(kFiller, 20));
  size_t lines = 0;
  for (size_t at = reply.find("\r\n"); at != std::string::npos; at = reply.find("\r\n", at + 2)) {
    ++lines;
  }
  EXPECT_EQ(lines, 21u);

  ASSERT_EQ(Call("CheckDES"), 0);
  EXPECT_EQ(Reply(), "0\r\n" + Repeat(kFiller, 20));  // the timeline renderer is there

  // A name no export has is answered, and the server goes on; "init" is such a name.
  ASSERT_EQ(Call("init"), 0);
  EXPECT_EQ(Reply(), "-1\r\n" + Repeat(kFiller, 20));

  // SHUTDOWN answers 0 and ten lines, saves nothing, and ends the server with 0.
  std::filesystem::remove(work_ + "EXEOUT.DAT");
  EXPECT_EQ(Shutdown(), 0);
  EXPECT_EQ(ClientOutput(), "CALLSTAGEBUILDDLL ret:0\r\n" + Repeat(kFiller, 10) + "\r\n");
  EXPECT_FALSE(std::filesystem::exists(work_ + "EXEOUT.DAT"));
  const std::string log = ServerLog();
  EXPECT_NE(log.find("CALLFUNC:CheckProgress,,,,,,,,,,\r\n"), std::string::npos);
  EXPECT_NE(log.find("CALLFUNC unknown function:init\r\n"), std::string::npos);
  EXPECT_NE(log.find("CALLSTAGEBUILDDLL SHUTDOWN\r\n"), std::string::npos);
}

TEST_F(PipeHostTest, WrongArgumentCountIsSavedAndFails) {
  std::vector<std::string> argv = {kProgram, work_, "CheckDES"};
  for (int i = 0; i < 9; ++i) argv.push_back(std::to_string(i));
  EXPECT_EQ(RunProgram(argv), 1);
  std::string expected = "argument error argcount=12\r\n";
  for (size_t i = 0; i < argv.size(); ++i) {
    expected += "argv[" + std::to_string(i) + "]=" + argv[i] + "\r\n";
  }
  EXPECT_EQ(Reply(), expected + Repeat(kFiller, 10));
  EXPECT_EQ(ClientOutput(), "tempdir=" + work_ + "\r\n" + expected);

  // The folder text is joined as it is: without its separator the file lands beside it.
  const std::string bare = root_ + "/work";
  EXPECT_EQ(RunProgram({kProgram, bare, "CheckDES"}), 1);
  EXPECT_EQ(ReadAll(bare + "EXEOUT.DAT").rfind("argument error argcount=3\r\n", 0), 0u);
}

TEST_F(PipeHostTest, RequestOfWrongFieldCountIsAnsweredOneAndEndsServer) {
  StartServer();
  // A comma inside a field makes twelve pieces.
  ASSERT_EQ(Call("CheckDES", {"a,b"}), 0);
  EXPECT_EQ(Reply(), "1" + Repeat(kFiller, 10));
  ASSERT_TRUE(server_.Wait(60000));
  EXPECT_EQ(server_.exitCode(), 0);
  EXPECT_NE(ServerLog().find("CALLFUNC argument error argcount=12\r\n"), std::string::npos);
}

TEST_F(PipeHostTest, ClientWithoutServerFails) {
  EXPECT_EQ(Call("CheckDES"), 1);
  EXPECT_EQ(Reply().rfind("CreateFile:IN error(Client mode)\r\n", 0), 0u);
  EXPECT_EQ(RunProgram({kProgram, "SHUTDOWN"}), 1);
}

TEST_F(PipeHostTest, SecondServerIsRefusedWhileFirstServes) {
  StartServer();
  ASSERT_EQ(Call("CheckDES"), 0);  // the first one is up
  const std::string other = root_ + "/other/";
  std::filesystem::create_directories(other);
  std::vector<std::string> argv = {kProgram, other, "INIT"};
  for (int i = 0; i < 10; ++i) argv.push_back("");
  EXPECT_EQ(RunProgram(argv), 1);
  EXPECT_EQ(ReadAll(other + "EXEOUT.DAT").rfind("CreateNamedPipe:IN error\r\n", 0), 0u);
  ASSERT_EQ(Call("CheckDES"), 0);  // the first one still serves
  EXPECT_EQ(Shutdown(), 0);
}

TEST_F(PipeHostTest, StalledClientsAreDroppedWhileTheNextIsServed) {
  const ScopedEnv limit("QOV_PIPEHOST_REQUEST_MS", "200");
  StartServer();
  // Two clients of our own user that never finish their request: one sends nothing, one part
  // of a block. The server takes them in turn before the call behind them.
  platform::ipc::LocalConnection silent, partial;
  ASSERT_TRUE(silent.Connect("VANTRELQOV"));
  ASSERT_TRUE(partial.Connect("VANTRELQOV"));
  ASSERT_TRUE(partial.Send("CheckDES,,,"));
  ASSERT_EQ(Call("CheckDES"), 0);
  EXPECT_EQ(Reply(), "0\r\n" + Repeat(kFiller, 20));
  for (auto* stalled : {&silent, &partial}) {
    std::string reply;
    EXPECT_FALSE(stalled->Receive(1, reply));  // dropped without a reply
  }
  const std::string dropped = "PipeIN request not complete within 200 ms, connection dropped\r\n";
  EXPECT_EQ(testsupport::CountOf(ServerLog(), dropped), 2u) << ServerLog();
  EXPECT_EQ(Shutdown(), 0);
}

// A client that ends while its block is still short (cut off, not stalled) is dropped as well:
// its part of a request is never dispatched, and the server goes on serving.
TEST_F(PipeHostTest, ClientThatEndsMidRequestIsDropped) {
  StartServer();
  for (const char* part : {"stagebuild,/x,/y,80", "CheckDES,,,,,,,,,,"}) {
    platform::ipc::LocalConnection cut;
    ASSERT_TRUE(cut.Connect("VANTRELQOV"));
    ASSERT_TRUE(cut.Send(part));
    ASSERT_TRUE(cut.Close());
  }
  ASSERT_EQ(Call("CheckDES"), 0) << ServerLog();
  EXPECT_EQ(Reply(), "0\r\n" + Repeat(kFiller, 20));
  const std::string dropped = "PipeIN request cut short by the client, connection dropped\r\n";
  EXPECT_EQ(testsupport::CountOf(ServerLog(), dropped), 2u) << ServerLog();
  EXPECT_EQ(ServerLog().find("Receive Data from pipe:stagebuild"), std::string::npos);
  EXPECT_EQ(Shutdown(), 0);
}

TEST_F(PipeHostTest, EngineThatCannotBeLoadedOrBoundIsReported) {
  // A copy of the program in a folder without the engine.
  const std::string alone = root_ + "/alone";
  std::filesystem::create_directories(alone);
  std::filesystem::copy_file(kProgram, alone + "/pipehost");
  std::vector<std::string> argv = {alone + "/pipehost", work_, "INIT"};
  for (int i = 0; i < 10; ++i) argv.push_back("");
  EXPECT_EQ(RunProgram(argv), 1);
  EXPECT_EQ(Reply(), "LoadLibrary error\r\n" + Repeat(kFiller, 10));

  // A library of that name without the engine's exports.
  std::filesystem::copy_file(std::string(QOV_BINARY_DIR) + "/libpicconv.so",
                             alone + "/libstagebuild.so");
  EXPECT_EQ(RunProgram(argv), 1);
  EXPECT_EQ(Reply(), "GetProcAddress error\r\n" + Repeat(kFiller, 10));
  EXPECT_NE(ClientOutput().find("GetProcAddress:stagebuild error\r\n"), std::string::npos);
}

TEST_F(PipeHostTest, NumberFieldsReadWithAutomaticBase) {
  namespace ipc = platform::ipc;
  // The progress channel the conversion API would have made; the engine writes the record.
  ipc::Event posted, second, cancelled;
  ipc::SharedMemory view;
  ASSERT_TRUE(posted.Create("QOVEVENT1"));
  ASSERT_TRUE(second.Create("QOVEVENT2"));
  ASSERT_TRUE(cancelled.Create("QOVEVENT3"));
  ASSERT_TRUE(view.Create("QOVMAPFILE"));
  StartServer();
  ASSERT_EQ(Call("CreateProgressExt"), 0);
  ASSERT_EQ(Reply().rfind("0\r\n", 0), 0u);

  struct Case {
    const char* text;
    uint32_t value;  // as the unsigned conversion gives it
  };
  const Case cases[] = {
      {"0x10", 16},
      {"010", 8},
      {"-5", 4294967291u},
      {"  +7", 7},
      {"0X1f", 31},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"08", 0},
      {"0x", 0},
      {"-0x10", 0xFFFFFFF0u},
      {"0x12345", 0x12345},
      {"4294967295", 0xFFFFFFFFu},
      {"4294967296", 0xFFFFFFFFu},
      {"-4294967297", 0xFFFFFFFFu},
      {"99999999999", 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Four fields carry the same text; the record keeps their low 16 bits.
    ASSERT_EQ(Call("SetProgressExt", {c.text, c.text, c.text, c.text}), 0);
    const driver::ProgressRecord r =
        driver::DecodeProgressRecord(static_cast<const unsigned char*>(view.data()));
    const auto low = static_cast<int16_t>(c.value & 0xFFFF);
    EXPECT_EQ(r.phase, low);
    EXPECT_EQ(r.phaseCount, low);
    EXPECT_EQ(r.position, low);
    EXPECT_EQ(r.total, low);
    EXPECT_EQ(posted.Wait(0), ipc::kSignalled);
  }

  // The second field of SetProgress is the one read signed; the server's log shows the values
  // handed over.
  const struct {
    const char* text;
    const char* signedValue;
    const char* unsignedValue;
  } bounds[] = {
      {"-5", "-5", "4294967291"},
      {"3000000000", "2147483647", "3000000000"},
      {"-3000000000", "-2147483648", "1294967296"},
      {"0x7fffffff", "2147483647", "2147483647"},
      {"-2147483648", "-2147483648", "2147483648"},
  };
  for (const auto& b : bounds) {
    SCOPED_TRACE(b.text);
    ASSERT_EQ(Call("SetProgress", {"m", b.text}), 0);
    ASSERT_EQ(Call("SetPass", {b.text}), 0);
    const std::string log = ServerLog();
    EXPECT_NE(log.find("CALL SetProgress(\"m\"," + std::string(b.signedValue) + ")\r\n"),
              std::string::npos);
    EXPECT_NE(log.find("CALL SetPass(" + std::string(b.unsignedValue) + ")\r\n"),
              std::string::npos);
  }
  EXPECT_EQ(Shutdown(), 0);
}

TEST_F(PipeHostTest, TextFieldsTravelInTwoHundredFiftySixByteBuffers) {
  namespace reg = platform::registry;
  StartServer();
  const std::string exact(255, 'e');
  ASSERT_EQ(Call("WriteRegStringHKLM", {"Exact", exact}), 0);
  ASSERT_EQ(Call("WriteRegStringHKLM", {"Long", std::string(300, 'l')}), 0);
  // 254 bytes, then a double-byte character that would end past the buffer.
  const std::string dbcs = std::string(254, 'd') + "\x82\xa0" + "tail";
  ASSERT_EQ(Call("WriteRegStringHKLM", {"Wide", dbcs}), 0);
  EXPECT_EQ(Reply(), "0\r\n" + Repeat(kFiller, 20));
  EXPECT_EQ(Shutdown(), 0);

  std::string value;
  ASSERT_EQ(reg::ReadString(reg::Root::LocalMachine, "Software\\Vantrel\\QOV", "Exact", value),
            reg::kOk);
  EXPECT_EQ(value, exact);
  ASSERT_EQ(reg::ReadString(reg::Root::LocalMachine, "Software\\Vantrel\\QOV", "Long", value),
            reg::kOk);
  EXPECT_EQ(value, std::string(255, 'l'));
  ASSERT_EQ(reg::ReadString(reg::Root::LocalMachine, "Software\\Vantrel\\QOV", "Wide", value),
            reg::kOk);
  EXPECT_EQ(value, std::string(254, 'd'));
  const std::string log = ServerLog();
  EXPECT_NE(log.find("ERRORINFO:CALLFUNC field 2 of 300 bytes cut to 255\r\n"), std::string::npos);
  EXPECT_NE(log.find("ERRORINFO:CALLFUNC field 2 of 260 bytes cut to 254\r\n"), std::string::npos);
  EXPECT_EQ(testsupport::CountOf(log, "cut to"), 2u);  // the 255-byte text went whole
}

TEST_F(PipeHostTest, CompressorNamesOneByOneAndAsList) {
  std::vector<std::string> names;
  char buffer[256];
  for (int32_t i = 1; GetCompressorName(buffer, i) == 0; ++i) names.push_back(buffer);
  ASSERT_GE(names.size(), 2u) << "FFmpeg offers no AVI video encoders";
  std::string joined;
  for (const std::string& n : names) joined += (joined.empty() ? "" : ";") + n;

  StartServer();
  ASSERT_EQ(Call("GetCompressorName", {"", "0"}), 0);
  EXPECT_EQ(Reply(), "0\r\n" + joined + "\r\n" + Repeat(kFiller, 19));
  ASSERT_EQ(Call("GetCompressorName", {"", "0x2"}), 0);
  EXPECT_EQ(Reply(), "0\r\n" + names[1] + "\r\n" + Repeat(kFiller, 19));
  // Past the end: 2, and the buffer keeps the caller's text.
  ASSERT_EQ(Call("GetCompressorName", {"keep", std::to_string(names.size() + 1)}), 0);
  EXPECT_EQ(Reply(), "2\r\nkeep\r\n" + Repeat(kFiller, 19));
  EXPECT_EQ(Shutdown(), 0);
}

TEST_F(PipeHostTest, PeerOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  StartServer();
  ASSERT_EQ(Call("CheckDES"), 0);
  // Let the other user reach the socket, so that only the server's own check stands in the way.
  std::string folder;
  ASSERT_TRUE(platform::ipc::RuntimeFolder(folder));
  for (std::string p = folder; p.size() >= root_.size(); p = p.substr(0, p.rfind('/'))) {
    chmod(p.c_str(), 0755);
  }
  const std::string path = folder + "/VANTRELQOV";
  ASSERT_EQ(chmod(path.c_str(), 0777), 0);
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  std::string block(65536, '\0');
  std::memcpy(block.data(), "SHUTDOWN,,,,,,,,,,", 18);

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    if (s < 0 || connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) _exit(2);
    (void)!send(s, block.data(), block.size(), MSG_NOSIGNAL);
    char c;
    const ssize_t n = recv(s, &c, 1, 0);
    _exit(n > 0 ? 3 : 0);  // 3: the server answered
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // The request was not served: the server is still there for its own user.
  ASSERT_EQ(Call("CheckDES"), 0);
  EXPECT_EQ(Reply(), "0\r\n" + Repeat(kFiller, 20));
  EXPECT_NE(ServerLog().find("PipeIN peer refused: uid 65534\r\n"), std::string::npos);
  EXPECT_EQ(Shutdown(), 0);
}

}  // namespace
