#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/ipc.h"
#include "tests/support/files.h"

namespace ipc = platform::ipc;

namespace {

// Each test gets its own runtime folder, so runs and other tests never meet.
class LocalSocketTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    base_ = tmp_.path();
    if (const char* saved = std::getenv("XDG_RUNTIME_DIR")) {
      hadSaved_ = true;
      saved_ = saved;
    }
    setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
    ASSERT_TRUE(ipc::RuntimeFolder(folder_));
  }
  void TearDown() override {
    if (hadSaved_) {
      setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }
  std::string SocketPath(const char* name) const { return folder_ + "/" + name; }

  testsupport::TempFolder tmp_{"sock_"};
  std::string base_;
  std::string folder_;
  std::string saved_;
  bool hadSaved_ = false;
};

// Accepts one client of our user.
void AcceptOne(ipc::LocalServer& server, ipc::LocalConnection& connection) {
  ASSERT_EQ(server.WaitForClient(10000), ipc::kSignalled);
  int64_t uid = -2;
  ASSERT_EQ(server.Accept(connection, uid), ipc::LocalServer::kAccepted);
  EXPECT_EQ(uid, static_cast<int64_t>(geteuid()));
}

TEST_F(LocalSocketTest, WholeMessagesTravelBothWays) {
  ipc::LocalServer server;
  ASSERT_TRUE(server.Create("chan"));
  struct stat st;
  ASSERT_EQ(lstat(SocketPath("chan").c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(server.WaitForClient(0), ipc::kTimedOut);

  // Larger than the socket buffers, so both ends must loop over partial transfers.
  std::string request(3 << 20, '\0');
  for (size_t i = 0; i < request.size(); ++i) request[i] = static_cast<char>(i * 7 + i / 251);
  std::string reply;
  bool clientOk = false;
  std::thread client([&] {
    ipc::LocalConnection c;
    clientOk = c.Connect("chan", 20, 50) && c.Send(request) && c.Receive(100, reply);
  });
  ipc::LocalConnection connection;
  AcceptOne(server, connection);
  std::string got;
  EXPECT_TRUE(connection.Receive(request.size(), got));
  EXPECT_TRUE(got == request);
  // The peer ending early gives what came.
  EXPECT_TRUE(connection.Send("short"));
  EXPECT_TRUE(connection.Close());
  client.join();
  EXPECT_TRUE(clientOk);
  EXPECT_EQ(reply, "short");

  server.Close();
  EXPECT_NE(lstat(SocketPath("chan").c_str(), &st), 0);  // the socket file goes with the server
}

TEST_F(LocalSocketTest, NothingReceivedAndClosedEndsFail) {
  ipc::LocalServer server;
  ASSERT_TRUE(server.Create("chan"));
  ipc::LocalConnection client;
  ASSERT_TRUE(client.Connect("chan"));
  ipc::LocalConnection connection;
  AcceptOne(server, connection);
  ASSERT_TRUE(client.Close());
  std::string got = "old";
  errno = 0;
  EXPECT_FALSE(connection.Receive(16, got));  // the peer ended without a word
  EXPECT_EQ(errno, ECONNRESET);
  EXPECT_TRUE(got.empty());
  // Writing to a peer that is gone fails instead of killing the process.
  std::string big(1 << 20, 'x');
  EXPECT_FALSE(connection.Send(big));
  ASSERT_TRUE(connection.Close());
  errno = 0;
  EXPECT_FALSE(connection.Send("x"));
  EXPECT_EQ(errno, EBADF);
  EXPECT_FALSE(connection.Receive(1, got));
}

TEST_F(LocalSocketTest, ConnectWithoutServerOrWithBadNameFails) {
  ipc::LocalConnection c;
  errno = 0;
  EXPECT_FALSE(c.Connect("absent", 3, 1));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(c.IsOpen());
  for (const char* bad : {"", "a/b", "..", "../up", "sp ace"}) {
    errno = 0;
    EXPECT_FALSE(c.Connect(bad)) << bad;
    EXPECT_EQ(errno, EINVAL) << bad;
    ipc::LocalServer s;
    EXPECT_FALSE(s.Create(bad)) << bad;
  }
  std::string path;
  ASSERT_TRUE(ipc::LocalSocketPath("chan", path));
  EXPECT_EQ(path, SocketPath("chan"));
}

TEST_F(LocalSocketTest, SecondServerIsRefusedUntilTheFirstEnds) {
  ipc::LocalServer first;
  ASSERT_TRUE(first.Create("chan"));
  ipc::LocalServer second;
  errno = 0;
  EXPECT_FALSE(second.Create("chan"));
  EXPECT_EQ(errno, EADDRINUSE);
  EXPECT_FALSE(second.IsOpen());
  // The refused server left the first one's socket alone.
  ipc::LocalConnection c;
  ASSERT_TRUE(c.Connect("chan"));
  ipc::LocalConnection connection;
  AcceptOne(first, connection);
  c.Close();
  connection.Close();

  // Another process is refused too.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ipc::LocalServer other;
    _exit(!other.Create("chan") && errno == EADDRINUSE ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // Another name is a server of its own.
  ipc::LocalServer elsewhere;
  EXPECT_TRUE(elsewhere.Create("chan2"));

  first.Close();
  ASSERT_TRUE(second.Create("chan"));
  ASSERT_TRUE(c.Connect("chan"));
  AcceptOne(second, connection);
}

TEST_F(LocalSocketTest, SocketLeftByADeadServerIsReplaced) {
  // A server that died: its socket file is there, nobody listens, its lock is gone with it.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ipc::LocalServer dying;
    if (!dying.Create("chan")) _exit(1);
    _exit(0);  // no destructor runs: the socket file stays
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  struct stat st;
  ASSERT_EQ(lstat(SocketPath("chan").c_str(), &st), 0);
  ipc::LocalConnection c;
  EXPECT_FALSE(c.Connect("chan"));
  EXPECT_EQ(errno, ECONNREFUSED);

  ipc::LocalServer server;
  ASSERT_TRUE(server.Create("chan"));
  ASSERT_TRUE(c.Connect("chan"));
  ipc::LocalConnection connection;
  AcceptOne(server, connection);
  EXPECT_TRUE(c.Send("hi"));
  std::string got;
  ASSERT_TRUE(c.Close());
  EXPECT_TRUE(connection.Receive(8, got));
  EXPECT_EQ(got, "hi");
}

TEST_F(LocalSocketTest, ClientOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  ipc::LocalServer server;
  ASSERT_TRUE(server.Create("chan"));
  // Let the other user reach the socket, so that only the server's own check stands in the way.
  for (std::string p = folder_; p.size() >= base_.size(); p = p.substr(0, p.rfind('/'))) {
    chmod(p.c_str(), 0755);
  }
  const std::string path = SocketPath("chan");
  ASSERT_EQ(chmod(path.c_str(), 0777), 0);
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    if (s < 0 || connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) _exit(2);
    (void)!send(s, "hello", 5, MSG_NOSIGNAL);
    char c;
    const ssize_t n = recv(s, &c, 1, 0);
    _exit(n > 0 ? 3 : 0);  // 3: the server answered
  }
  ASSERT_EQ(server.WaitForClient(10000), ipc::kSignalled);
  ipc::LocalConnection connection;
  int64_t uid = -2;
  EXPECT_EQ(server.Accept(connection, uid), ipc::LocalServer::kRefused);
  EXPECT_EQ(uid, 65534);
  EXPECT_FALSE(connection.IsOpen());
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // The server still serves its own user.
  ipc::LocalConnection own;
  ASSERT_TRUE(own.Connect("chan"));
  AcceptOne(server, connection);
}

}  // namespace
