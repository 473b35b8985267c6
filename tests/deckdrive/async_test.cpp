// Asynchronous conversions: status, progress records, the lock, cancel.
#include <cstring>

#include "api/deckdrive.h"
#include "platform/ipc.h"
#include "tests/deckdrive/deckdrive_env.h"

namespace {

using namespace deckdrivetest;

std::string Status() {
  char text[32];
  std::memset(text, 'x', sizeof text);
  GETCONVERTSTATUSSTRING(text);
  return text;
}

bool Converting() {
  int16_t c = 0, a = 0, b = 0, d = 0, e = 0;
  GETCONVERTSTATUS(&c, &a, &b, &d, &e);
  return c != 0;
}

class AsyncTest : public DeckDriveTest {
 protected:
  void SetUp() override {
    DeckDriveTest::SetUp();
    ASSERT_EQ(SETOUTPUTDIRECTORY((dir_ / "out").c_str()), 0);
  }
  void TearDown() override {
    std::filesystem::remove(hold_);
    EXPECT_TRUE(WaitFor([] { return !Converting(); }));
  }
  // The stand-in stops before its engine call until Release.
  void Hold() {
    testsupport::WriteAll(hold_, "");
    SetEnv("QOV_FAKEAPP_HOLD", hold_);
  }
  bool Held() const {
    return WaitFor([&] {
      const auto log = FakeLog();
      return !log.empty() && log.back() == "Hold";
    });
  }
  void Release() { std::filesystem::remove(hold_); }

  const std::string hold_ = dir_ / "hold";
};

TEST_F(AsyncTest, NothingBeforeTheFirstConversion) {
  // Sevens show that zeros are really written and not just left over.
  int16_t v[5] = {7, 7, 7, 7, 7};
  GETCONVERTSTATUS(&v[0], &v[1], &v[2], &v[3], &v[4]);
  for (int16_t x : v) EXPECT_EQ(x, 0);
  EXPECT_EQ(Status(), "000    0    0");
  EXPECT_EQ(CANCELCONVERT(), 2);
  // A null pointer writes nothing.
  v[0] = 7;
  // One null among the five pointers is enough to leave the others untouched.
  GETCONVERTSTATUS(&v[0], &v[1], nullptr, &v[3], &v[4]);
  EXPECT_EQ(v[0], 7);
  GETCONVERTSTATUSSTRING(nullptr);
  // 1025 characters is one over the longest accepted list. The call is refused before the input
  // name is stored.
  EXPECT_EQ(CONVERT2X("deck", std::string(1025, '1').c_str()), 1);
  EXPECT_EQ(CONVERT2(nullptr), 1);
  EXPECT_EQ(Stored("inputfilename"), "");
}

TEST_F(AsyncTest, ConversionWithProgressAndLock) {
  // Starts at 1 so that both the change to 0 during the conversion and the return to 1 afterwards
  // can be seen.
  Store("AppMaximized", 1, kOptions15);
  Hold();
  ASSERT_EQ(CONVERT2(kDeck.c_str()), 0);
  // The running conversion holds the lock, so a second conversion and a change of settings both
  // give 3.
  EXPECT_EQ(CONVERT2(kDeck.c_str()), 3);
  EXPECT_EQ(Qov({"SET", "FPS", "120"}).first, 3);
  ASSERT_TRUE(Held());
  EXPECT_EQ(Stored("callback"), "dword:1");
  EXPECT_EQ(Stored("AppMaximized", kOptions15), "dword:0");
  EXPECT_EQ(Status(), "100    0    0");

  // A record posted on the engine's side shows within the bound.
  platform::ipc::Event posted;
  platform::ipc::SharedMemory view;
  ASSERT_TRUE(posted.Open("QOVEVENT1"));
  ASSERT_TRUE(view.Open("QOVMAPFILE"));
  // Four little-endian 16-bit values: 2, 2, 3 and 10. The status text puts the running flag before
  // them and pads the last two to five places, giving "122    3   10". The record is copied before
  // the event is set, so the reader finds it complete.
  const unsigned char record[8] = {2, 0, 2, 0, 3, 0, 10, 0};
  std::memcpy(view.data(), record, sizeof record);
  ASSERT_TRUE(posted.Set());
  EXPECT_TRUE(WaitFor([] { return Status() == "122    3   10"; }, 200)) << Status();
  // FF FF is -1 as a signed value but is printed as 65535: 1, 65535 and 2 run together as 1655352.
  const unsigned char negative[8] = {0xFF, 0xFF, 2, 0, 0, 0, 0, 0};
  std::memcpy(view.data(), negative, sizeof negative);
  ASSERT_TRUE(posted.Set());
  EXPECT_TRUE(WaitFor([] { return Status() == "1655352    0    0"; }, 200)) << Status();
  posted.Close();
  view.Close();

  Release();
  ASSERT_TRUE(WaitFor([] { return !Converting(); }));
  // The running flag is back to 0, while the last progress record stays readable.
  EXPECT_EQ(Status(), "022    4    4");
  EXPECT_EQ(Stored("Retcode"), "dword:0");
  EXPECT_TRUE(testsupport::Exists(dir_ / "out/deck.swf"));
  EXPECT_EQ(Stored("AppMaximized", kOptions15), "dword:1");
  EXPECT_EQ(SETFPS(120), 0);
  EXPECT_EQ(Qov({"SET", "FPS", "121"}).first, 0);
  EXPECT_EQ(CANCELCONVERT(), 2);
}

TEST_F(AsyncTest, CancelStopsTheEngine) {
  Hold();
  ASSERT_EQ(CONVERT2X(kDeck.c_str(), "1,2"), 0);
  ASSERT_TRUE(Held());
  EXPECT_EQ(CANCELCONVERT(), 0);
  Release();
  ASSERT_TRUE(WaitFor([] { return !Converting(); }));
  EXPECT_EQ(Stored("Retcode"), "dword:1");
  EXPECT_FALSE(testsupport::Exists(dir_ / "out/deck.swf"));
  EXPECT_EQ(SETFPS(120), 0);
}

TEST_F(AsyncTest, LongestSlideListAndNoApplication) {
  SetEnv("QOV_FAKEAPP_RETCODE", "0");
  SETCONVERTFLAG(1);
  ASSERT_EQ(CONVERT2X("deck", std::string(1024, '1').c_str()), 0);
  ASSERT_TRUE(WaitFor([] { return !Converting(); }));
  EXPECT_EQ(Stored("slidenumstr"), "sz:" + std::string(1024, '1'));
  EXPECT_EQ(FakeLog(), std::vector<std::string>{"Run CALLDECKREEL"});
  Unregister();
  // Starting still succeeds without a registered application. The conversion then ends by itself,
  // frees the lock and leaves the status at zeros.
  ASSERT_EQ(CONVERT2("deck"), 0);
  ASSERT_TRUE(WaitFor([] { return !Converting(); }));
  EXPECT_EQ(SETFPS(120), 0);
  EXPECT_EQ(Status(), "000    0    0");
}

}  // namespace
