// Automation by member names: the line protocol, and a client against the stand-in application
// and against programs that are no servers.
#include "platform/automation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/registry.h"
#include "tests/support/files.h"
#include "tests/support/scopedenv.h"

namespace {

namespace automation = platform::automation;
namespace registry = platform::registry;
using automation::Variant;

TEST(AutomationProtocol, FieldsEscapeEveryByteOutsidePrintableAscii) {
  const std::pair<std::string, std::string> cases[] = {
      {"CALLDECKREEL", "CALLDECKREEL"},
      {"a b%c", "a%20b%25c"},
      {std::string("\x83\x65\n\0", 4), "%83e%0A%00"},
      {"", ""},
  };
  for (const auto& [bytes, field] : cases) {
    EXPECT_EQ(automation::EscapeField(bytes), field);
    std::string back;
    ASSERT_TRUE(automation::UnescapeField(field, back)) << field;
    EXPECT_EQ(back, bytes);
  }
  std::string out;
  for (const char* bad : {"%", "%4", "%G0", "a b", "\x83"}) {
    EXPECT_FALSE(automation::UnescapeField(bad, out)) << bad;
  }
}

TEST(AutomationProtocol, RequestsRoundTripAndMalformedLinesAreRefused) {
  const Variant args[] = {Variant::Number(-2147483647 - 1), Variant::Text("C:\\a b"),
                          Variant::Number(2)};
  const std::string line = automation::FormatInvoke(3, automation::kPropertyPut, args);
  EXPECT_EQ(line, "invoke 3 4 i:-2147483648 s:C:\\a%20b i:2");
  automation::Request r;
  ASSERT_TRUE(automation::ParseRequest(line, r));
  EXPECT_EQ(r.kind, automation::Request::Kind::Invoke);
  EXPECT_EQ(r.id, 3);
  EXPECT_EQ(r.flags, automation::kPropertyPut);
  ASSERT_EQ(r.args.size(), 3u);
  EXPECT_EQ(r.args[0].number, -2147483647 - 1);
  EXPECT_EQ(r.args[1].text, "C:\\a b");
  ASSERT_TRUE(automation::ParseRequest("names Run", r));
  EXPECT_EQ(r.kind, automation::Request::Kind::Names);
  EXPECT_EQ(r.name, "Run");
  for (const char* bad : {"", "names", "names ", "names a b", "invoke 1", "invoke x 1",
                          "invoke 1 65536", "invoke 1 1 i:", "invoke 1 1 i:2147483648",
                          "invoke 1 1 x:1", "invoke 1 1 s:%", "invoke 1 1  i:1", "call 1 1"}) {
    EXPECT_FALSE(automation::ParseRequest(bad, r)) << bad;
  }
}

class AutomationServer : public ::testing::Test {
 protected:
  void Register(const std::string& program) {
    ASSERT_EQ(registry::WriteString(registry::Root::CurrentUser, automation::ClassKey("Test.App"),
                                    automation::kServerValue, program),
              registry::kOk);
  }
  testsupport::TempFolder dir_{"automation"};
  testsupport::ScopedEnv user_{"QOV_REGISTRY_USER", dir_ / "user"};
  testsupport::ScopedEnv machine_{"QOV_REGISTRY_MACHINE", dir_ / "machine"};
  testsupport::ScopedEnv log_{"QOV_FAKEAPP_LOG", dir_ / "fake.log"};
};

TEST_F(AutomationServer, MembersOfTheStandInApplication) {
  Register(std::string(QOV_BINARY_DIR) + "/fake_presentation_app");
  automation::Object app;
  ASSERT_EQ(automation::CreateLocalServer("Test.App", app), automation::kOk);
  int32_t id = 0;
  EXPECT_EQ(app.MemberId("NoSuchMember", id), automation::kUnknownName);
  ASSERT_EQ(app.MemberId("windowstate", id), automation::kOk);
  const Variant text = Variant::Text("x"), two = Variant::Number(2);
  EXPECT_EQ(app.Invoke(id, automation::kPropertyPut, {&text, 1}), automation::kTypeMismatch);
  EXPECT_EQ(app.Invoke(id, automation::kPropertyPut, {&two, 1}), automation::kOk);
  EXPECT_EQ(app.Invoke(99, automation::kMethod, {}), automation::kMemberNotFound);
  ASSERT_EQ(app.MemberId("Run", id), automation::kOk);
  EXPECT_EQ(app.Invoke(id, automation::kMethod, {&text, 1}), automation::kException);
  app.Release();
  EXPECT_FALSE(app.IsOpen());
  EXPECT_EQ(app.MemberId("Run", id), automation::kDisconnected);
  EXPECT_EQ(testsupport::ReadAll(dir_ / "fake.log"), "WindowState 2\nRun x\n");
}

TEST_F(AutomationServer, ProgramsThatAreNoServers) {
  automation::Object app;
  EXPECT_EQ(automation::CreateLocalServer("Test.App", app), automation::kClassNotRegistered);
  Register(dir_ / "missing");
  EXPECT_EQ(automation::CreateLocalServer("Test.App", app), automation::kServerExecFailure);
  // A program that ends at once, and one that answers with something else.
  int32_t id = 0;
  for (const char* program : {"/bin/true", "/bin/echo"}) {
    Register(program);
    ASSERT_EQ(automation::CreateLocalServer("Test.App", app), automation::kOk) << program;
    EXPECT_EQ(app.MemberId("Run", id), automation::kDisconnected) << program;
    app.Release();
  }
  // The machine's registration when the user has none.
  registry::DeleteValue(registry::Root::CurrentUser, automation::ClassKey("Test.App"),
                        automation::kServerValue);
  ASSERT_EQ(registry::WriteString(registry::Root::LocalMachine, automation::ClassKey("Test.App"),
                                  automation::kServerValue, "/bin/true"),
            registry::kOk);
  EXPECT_EQ(automation::ServerProgram("Test.App"), "/bin/true");
}

}  // namespace
