/*
 * Tests a registry store that keeps string, dword and binary values under a user root and a
 * machine root, each a folder with a text file in it. The fixture points both roots into a fresh
 * temporary folder through environment variables. The helper program registry_tool runs with the
 * same roots, so two processes can share one store. Tests write by one route and read by another:
 * the API, the helper or the raw store.txt. Besides round trips they cover name matching, error
 * codes, file modes, concurrent writers and damaged stores.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/platform/ipc_child.h"
#include "tests/support/files.h"

namespace reg = platform::registry;
using reg::Root;

namespace {

// Reads the file in binary so that comparisons are byte for byte. A file that can't be opened
// gives an empty string, not an error.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The word registry_tool takes as its first argument to choose the root.
const char* RootArg(Root r) { return r == Root::LocalMachine ? "machine" : "user"; }

// Gives each test two empty roots of its own. The variables are process-wide, so they are set
// before each test and removed after it, and no later test is left pointing at a deleted folder.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With an empty path the roots would become "/user" and "/machine", outside the temporary
    // folder, so the test stops here.
    ASSERT_FALSE(tmp_.path().empty());
    dir_ = tmp_.path();
    // Only the paths are formed here. The folders don't exist until something is written, and some
    // tests rely on that.
    user_ = dir_ + "/user";
    machine_ = dir_ + "/machine";
    setenv("QOV_REGISTRY_USER", user_.c_str(), 1);
    setenv("QOV_REGISTRY_MACHINE", machine_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QOV_REGISTRY_USER");
    unsetenv("QOV_REGISTRY_MACHINE");
  }
  testsupport::TempFolder tmp_{"registry_"};
  std::string dir_, user_, machine_;
};

TEST_F(RegistryTest, ValueWrittenByOneProcessReadsBackInAnotherWithAnyCase) {
  // The read spelling differs from the written one only in letter case. The string value ends in a
  // double-byte character whose second byte equals a backslash, and 4294967295 is 2^32 - 1, the
  // largest dword.
  struct Case {
    Root root;
    const char* type;  // the writer's command
    const char *key, *name, *value;
    const char *readKey, *readName;
    const char* printed;  // what a reading process prints
  } cases[] = {
      {Root::CurrentUser, "write-sz", "Software\\Vantrel\\QOV", "LastFolder", "C:\\Work\\\x83\x5C",
       "SOFTWARE\\vantrel\\qov", "LASTFOLDER", "sz C:\\Work\\\x83\x5C"},
      {Root::LocalMachine, "write-dword", "SOFTWARE\\Vantrel\\QOV", "Language", "1",
       "software\\VANTREL\\Qov", "language", "dword 1"},
      {Root::LocalMachine, "write-dword",
       "Software\\Microsoft\\NET Framework Setup\\NDP\\v2.0.50727", "Install", "4294967295",
       "software\\microsoft\\net framework setup\\ndp\\V2.0.50727", "INSTALL", "dword 4294967295"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The helper's exit code is the first of the pair and its printed text the second.
    auto w = qovtest::Run("registry_tool", {RootArg(c.root), c.type, c.key, c.name, c.value});
    ASSERT_EQ(w.first, 0);

    reg::Value v;
    ASSERT_EQ(reg::ReadValue(c.root, c.readKey, c.readName, v), reg::kOk);
    if (std::string(c.type) == "write-sz") {
      EXPECT_EQ(v.type, reg::kString);
      EXPECT_EQ(v.data, c.value);
      uint32_t d;
      // Typed reads don't convert: a string read as a dword, or a dword read as a string, is
      // reported as the wrong type.
      EXPECT_EQ(reg::ReadDword(c.root, c.readKey, c.readName, d), reg::kWrongType);
    } else {
      uint32_t d = 0;
      EXPECT_EQ(v.type, reg::kDword);
      ASSERT_EQ(reg::ReadDword(c.root, c.readKey, c.readName, d), reg::kOk);
      // The table holds the number as decimal text, as the helper takes it, so it is compared as
      // text.
      EXPECT_EQ(std::to_string(d), c.value);
      std::string s;
      EXPECT_EQ(reg::ReadString(c.root, c.readKey, c.readName, s), reg::kWrongType);
    }
    // Another process reads it under the other spelling too.
    auto r = qovtest::Run("registry_tool", {RootArg(c.root), "read", c.readKey, c.readName});
    EXPECT_EQ(r.first, 0);
    EXPECT_EQ(r.second, c.printed);
    // The other root holds nothing.
    Root other = c.root == Root::LocalMachine ? Root::CurrentUser : Root::LocalMachine;
    EXPECT_EQ(reg::ReadValue(other, c.readKey, c.readName, v), reg::kNotFound);
  }
}

// Matching ignores case, but the store keeps the spelling that came first, for keys and values
// alike. A rewrite changes only the data.
TEST_F(RegistryTest, NamesKeepTheCaseTheyWereFirstWrittenWith) {
  ASSERT_EQ(reg::WriteDword(Root::CurrentUser, "Software\\Vantrel\\QOV", "Language", 0), reg::kOk);
  // Rewritten under other spellings: one value, one key, first spelling kept.
  ASSERT_EQ(reg::WriteDword(Root::CurrentUser, "SOFTWARE\\VANTREL\\QOV", "LANGUAGE", 1), reg::kOk);
  ASSERT_EQ(reg::WriteString(Root::CurrentUser, "software\\vantrel\\qov\\Recent", "x", "y"),
            reg::kOk);
  std::vector<std::string> names;
  ASSERT_EQ(reg::ListValues(Root::CurrentUser, "software\\vantrel\\QOV", names), reg::kOk);
  EXPECT_EQ(names, std::vector<std::string>{"Language"});
  uint32_t d = 0;
  ASSERT_EQ(reg::ReadDword(Root::CurrentUser, "Software\\Vantrel\\QOV", "Language", d), reg::kOk);
  // The second write replaced the data of the one value, so the old spelling now reads 1 and not
  // 0.
  EXPECT_EQ(d, 1u);
  const std::string store = Slurp(user_ + "/store.txt");
  // The newline in the search text ends the record, so the longer line of the Recent subkey can't
  // satisfy it.
  EXPECT_NE(store.find("key :Software\\Vantrel\\QOV\n"), std::string::npos) << store;
  // The new subkey is spelled under the existing key's spelling.
  EXPECT_NE(store.find("key :Software\\Vantrel\\QOV\\Recent\n"), std::string::npos) << store;
  // The capital spelling was used for a write but must not have reached the file.
  EXPECT_EQ(store.find("SOFTWARE"), std::string::npos) << store;
}

TEST_F(RegistryTest, DoubleByteNamesAreNeitherFoldedNorSplit) {
  const std::string key = "App\\\x83\x5C";  // trail byte 0x5C is not a separator
  // "ア" (83 41) and "ヂ" (83 61) differ only in a trail byte that looks like 'A'/'a'.
  ASSERT_EQ(reg::WriteString(Root::CurrentUser, key, "\x83\x41", "first"), reg::kOk);
  // If the second byte were folded like an ASCII letter, this write would replace "first".
  ASSERT_EQ(reg::WriteString(Root::CurrentUser, key, "\x83\x61", "second"), reg::kOk);
  std::string s;
  // The ASCII part of the key still folds, so "APP" finds "App", while the double-byte character
  // after it is compared as it is.
  ASSERT_EQ(reg::ReadString(Root::CurrentUser, "APP\\\x83\x5C", "\x83\x41", s), reg::kOk);
  EXPECT_EQ(s, "first");
  ASSERT_EQ(reg::ReadString(Root::CurrentUser, key, "\x83\x61", s), reg::kOk);
  EXPECT_EQ(s, "second");
  // Splitting at the 0x5C byte would have left a key ending in the lone byte 0x83. The parent
  // "App" does exist, although only the key below it was ever written.
  EXPECT_EQ(reg::KeyExists(Root::CurrentUser, "App\\\x83"), reg::kNotFound);
  EXPECT_EQ(reg::KeyExists(Root::CurrentUser, "app"), reg::kOk);
}

TEST_F(RegistryTest, AnyBytesRoundTripThroughTheStoreFile) {
  // These clash with the store's own syntax: a space parts the fields, a colon opens a name or
  // text, a percent sign starts an escape and a newline ends a record. Two of them look like whole
  // records. The one with a zero byte needs its length given, or it would end at once.
  const std::string cases[] = {
      "",
      " ",
      "%",
      "%41",
      ":",
      "a b\tc",
      "line\nx",
      "\r\n",
      std::string("\0z", 2),
      "\x7F\x80\xFF",
      "key :X",
      "\x83\x5C\x82\xA0",
      "value :a sz :b",
  };
  const std::string key = "Software\\Odd Key %20";
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The number keeps the names distinct, and it keeps the empty case from having an empty name,
    // which is used for the default value below.
    const std::string name = cases[i] + "#" + std::to_string(i);
    ASSERT_EQ(reg::WriteString(Root::CurrentUser, key, name, cases[i]), reg::kOk);
    // The same bytes are stored again as binary under another name, so the type must survive along
    // with the data.
    ASSERT_EQ(reg::WriteValue(Root::CurrentUser, key, "bin" + name, {reg::kBinary, cases[i]}),
              reg::kOk);
  }
  ASSERT_EQ(reg::WriteString(Root::CurrentUser, key, "", "default"), reg::kOk);
  // Reading starts only after all the writes, so a write that spoiled an earlier record would
  // show.
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const std::string name = cases[i] + "#" + std::to_string(i);
    std::string s;
    ASSERT_EQ(reg::ReadString(Root::CurrentUser, key, name, s), reg::kOk);
    EXPECT_EQ(s, cases[i]);
    reg::Value v;
    ASSERT_EQ(reg::ReadValue(Root::CurrentUser, key, "bin" + name, v), reg::kOk);
    EXPECT_EQ(v.type, reg::kBinary);
    EXPECT_EQ(v.data, cases[i]);
  }
  std::string s;
  ASSERT_EQ(reg::ReadString(Root::CurrentUser, key, "", s), reg::kOk);
  EXPECT_EQ(s, "default");
  // One line per record: header, key, two values per case, the default value.
  const std::string store = Slurp(user_ + "/store.txt");
  // With 13 cases this is 2 + 26 + 1 = 29 lines. A newline left raw in a name or value would raise
  // the count, and the parent key "Software" has no line of its own.
  EXPECT_EQ(std::count(store.begin(), store.end(), '\n'), 2 + 2 * std::ssize(cases) + 1);
}

TEST_F(RegistryTest, MissingValuesWrongTypesAndBadNames) {
  std::string s;
  uint32_t d;
  // Nothing written yet: no root folder at all.
  EXPECT_EQ(reg::ReadString(Root::LocalMachine, "Software\\Vantrel\\QOV", "Language", s),
            reg::kNotFound);
  EXPECT_EQ(reg::KeyExists(Root::LocalMachine, "Software"), reg::kNotFound);
  // The failed reads above must not have created the root folder as a side effect.
  EXPECT_FALSE(std::filesystem::exists(machine_));

  ASSERT_EQ(reg::WriteString(Root::CurrentUser, "A\\B", "s", "text"), reg::kOk);
  ASSERT_EQ(reg::CreateKey(Root::CurrentUser, "A\\Empty"), reg::kOk);
  struct Case {
    const char *key, *name;
    int32_t string, dword;
  } cases[] = {
      {"A\\B", "s", reg::kOk, reg::kWrongType},
      {"A\\B", "missing", reg::kNotFound, reg::kNotFound},
      {"A\\Empty", "s", reg::kNotFound, reg::kNotFound},
      {"A\\C", "s", reg::kNotFound, reg::kNotFound},
      {"A", "s", reg::kNotFound, reg::kNotFound},
      {"A\\\\B", "s", reg::kBadName, reg::kBadName},
      {"\\A\\B", "s", reg::kBadName, reg::kBadName},
      {"A\\B\\", "s", reg::kBadName, reg::kBadName},
  };
  // A missing value, a key without values and a missing key all give kNotFound. A doubled, leading
  // or trailing backslash makes an empty name part, which is kBadName instead. "A" holds no value
  // itself and exists only as a parent.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.name);
    EXPECT_EQ(reg::ReadString(Root::CurrentUser, c.key, c.name, s), c.string);
    EXPECT_EQ(reg::ReadDword(Root::CurrentUser, c.key, c.name, d), c.dword);
  }
  EXPECT_EQ(reg::KeyExists(Root::CurrentUser, "a\\empty"), reg::kOk);
  EXPECT_EQ(reg::WriteString(Root::CurrentUser, "A\\\\B", "s", "x"), reg::kBadName);

  EXPECT_EQ(reg::DeleteValue(Root::CurrentUser, "A\\B", "missing"), reg::kNotFound);
  // Deletion matches names without regard to case too, and the key outlives its last value.
  EXPECT_EQ(reg::DeleteValue(Root::CurrentUser, "a\\b", "S"), reg::kOk);
  EXPECT_EQ(reg::ReadString(Root::CurrentUser, "A\\B", "s", s), reg::kNotFound);
  EXPECT_EQ(reg::KeyExists(Root::CurrentUser, "A\\B"), reg::kOk);
}

// The machine root is made unwritable by placing it under a regular file: creating a folder
// there fails with ENOTDIR whatever the caller's privileges, so the test holds as root too
// (permission bits would not stop root, and a read-only mount needs privileges to set up).
TEST_F(RegistryTest, WriteToAnUnwritableMachineRootFailsAndWritesNothingElsewhere) {
  const std::string blocker = dir_ + "/blocker";
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // tests below use it.
  std::ofstream(blocker) << "not a folder";
  machine_ = blocker + "/registry";
  // The new root takes effect in the middle of the test because the variable is set again, not
  // just the member.
  setenv("QOV_REGISTRY_MACHINE", machine_.c_str(), 1);

  EXPECT_EQ(reg::WriteString(Root::LocalMachine, "Software\\Vantrel\\QOV", "Install", "x"),
            reg::kAccessDenied);
  EXPECT_EQ(reg::WriteDword(Root::LocalMachine, "Software\\Vantrel\\QOV", "Language", 1),
            reg::kAccessDenied);
  EXPECT_EQ(reg::CreateKey(Root::LocalMachine, "Software\\Microsoft"), reg::kAccessDenied);
  // From another process too.
  EXPECT_EQ(qovtest::Run("registry_tool", {"machine", "write-sz", "K", "N", "V"}).first,
            reg::kAccessDenied);

  std::string s;
  // Reading from a root that can't exist is simply not found, unlike writing to it. The user root
  // is asked as well, since a refused machine write must not fall back to it.
  EXPECT_EQ(reg::ReadString(Root::LocalMachine, "Software\\Vantrel\\QOV", "Install", s),
            reg::kNotFound);
  EXPECT_EQ(reg::ReadString(Root::CurrentUser, "Software\\Vantrel\\QOV", "Install", s),
            reg::kNotFound);
  // Nothing new anywhere under the test folder, the blocker untouched.
  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir_)) {
    entries.push_back(e.path().string());
  }
  // The blocker is the only entry, so not even an empty user folder was created on the way.
  EXPECT_EQ(entries, std::vector<std::string>{blocker});
  EXPECT_EQ(Slurp(blocker), "not a folder");
}

TEST_F(RegistryTest, RootsAreCreatedClosedToOthers) {
  // With the mask cleared, the modes seen below are those the store asks for and not what the
  // caller's umask left of them. The old mask returns before the checks.
  const mode_t old = umask(0);
  ASSERT_EQ(reg::WriteDword(Root::LocalMachine, "K", "v", 1), reg::kOk);
  ASSERT_EQ(reg::WriteDword(Root::CurrentUser, "K", "v", 1), reg::kOk);
  umask(old);
  struct Case {
    std::string folder;
    mode_t folderMode, fileMode;
  } cases[] = {{machine_, 0755, 0644}, {user_, 0700, 0600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    struct stat st;
    ASSERT_EQ(stat(c.folder.c_str(), &st), 0);
    // The mask 07777 drops the file type bits and keeps the permissions with the setuid, setgid
    // and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, c.folderMode);
    for (const char* f : {"/store.txt", "/store.lock"}) {
      ASSERT_EQ(stat((c.folder + f).c_str(), &st), 0) << f;
      EXPECT_EQ(st.st_mode & 07777, c.fileMode) << f;
    }
    // A finished write leaves no temporary file behind.
    EXPECT_FALSE(std::filesystem::exists(c.folder + "/store.tmp"));
  }
}

// With the fixture's variables gone, the roots are the real default ones. The test therefore only
// asks for their paths and neither reads nor writes a value.
TEST_F(RegistryTest, DefaultFolders) {
  unsetenv("QOV_REGISTRY_USER");
  unsetenv("QOV_REGISTRY_MACHINE");
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // The old settings are copied into strings because a later setenv may invalidate the pointers
  // that getenv returned.
  const std::string savedXdg = xdg ? xdg : "";
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", "/home/someone", 1);
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(reg::RootFolder(Root::CurrentUser), "/cfg/vantrel-qov/registry");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
  EXPECT_EQ(reg::RootFolder(Root::CurrentUser), "/home/someone/.config/vantrel-qov/registry");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(reg::RootFolder(Root::CurrentUser), "/home/someone/.config/vantrel-qov/registry");
  EXPECT_EQ(reg::RootFolder(Root::LocalMachine), "/etc/vantrel-qov/registry");
  // If the variable was not set at the start, it stays unset, as it was left above.
  if (xdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  setenv("HOME", savedHome.c_str(), 1);
}

// Two helpers and this process each add 60 values to one key, spelled differently by each. A
// writer that saved over another's change would lose values, so 180 must be there at the end.
TEST_F(RegistryTest, ConcurrentWritersFromTwoProcessesLoseNoValue) {
  constexpr int kEach = 60;
  qovtest::Child a, b;
  ASSERT_TRUE(
      a.Start("registry_tool", {"user", "fill", "Shared\\Key", "a", std::to_string(kEach)}));
  ASSERT_TRUE(
      b.Start("registry_tool", {"user", "fill", "SHARED\\key", "b", std::to_string(kEach)}));
  // This process writes alongside them.
  for (int i = 0; i < kEach; ++i) {
    ASSERT_EQ(reg::WriteDword(Root::CurrentUser, "shared\\KEY", "c" + std::to_string(i), i),
              reg::kOk);
  }
  // Both helpers must have finished before the key is listed, or their last values could be
  // missing.
  EXPECT_EQ(a.Wait(), 0);
  EXPECT_EQ(b.Wait(), 0);
  std::vector<std::string> names;
  ASSERT_EQ(reg::ListValues(Root::CurrentUser, "Shared\\Key", names), reg::kOk);
  EXPECT_EQ(names.size(), 3u * kEach);
  // The count alone could hide a wrong value, so each name is read back and must hold its own
  // number.
  for (const char* prefix : {"a", "b", "c"}) {
    for (int i = 0; i < kEach; ++i) {
      uint32_t d = 0;
      const std::string name = prefix + std::to_string(i);
      ASSERT_EQ(reg::ReadDword(Root::CurrentUser, "Shared\\Key", name, d), reg::kOk) << name;
      EXPECT_EQ(d, static_cast<uint32_t>(i));
    }
  }
}

TEST_F(RegistryTest, UnreadableStoreIsReportedAndLeftAlone) {
  // A good write first creates the folder and the file, which the cases then overwrite.
  ASSERT_EQ(reg::WriteDword(Root::CurrentUser, "K", "v", 1), reg::kOk);
  const std::string store = user_ + "/store.txt";
  // After the first, each text has a valid header and a single flaw. 4294967296 is 2^32, one more
  // than a dword can hold, and the keys K and k are the same name once case is ignored.
  const std::string cases[] = {
      "garbage\n",
      "vantrel-qov registry 1\nvalue :v dword 1\n",  // value outside a key
      "vantrel-qov registry 1\nkey :K\nvalue :v dword 4294967296\n",
      "vantrel-qov registry 1\nkey :K\nvalue :v sz :%4\n",   // cut escape
      "vantrel-qov registry 1\nkey :K\nvalue :v sz :a b\n",  // raw space
      "vantrel-qov registry 1\nkey :K\nkey :k\n",            // one key twice
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    std::ofstream(store, std::ios::binary | std::ios::trunc) << text;
    uint32_t d;
    EXPECT_EQ(reg::ReadDword(Root::CurrentUser, "K", "v", d), reg::kCorrupt);
    // A write to a damaged store is refused too, not answered with a fresh store, and the file
    // must keep its bytes exactly.
    EXPECT_EQ(reg::WriteDword(Root::CurrentUser, "K", "w", 2), reg::kCorrupt);
    EXPECT_EQ(Slurp(store), text);
  }
}

}  // namespace
