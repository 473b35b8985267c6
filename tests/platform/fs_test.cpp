#include "platform/fs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"

namespace fs = platform::fs;

namespace {

const std::string kHyou = "\x95\x5C";  // "表": its trail byte is the backslash

TEST(FsPath, LastSeparator) {
  const struct {
    std::string path;
    size_t index;
  } cases[] = {
      {"", std::string::npos},
      {"name", std::string::npos},
      {"a\\b", 1},
      {"a/b", 1},
      {"a\\b/c", 3},
      {"a/b\\c", 3},
      {kHyou, std::string::npos},
      {"dir\\" + kHyou + ".txt", 3},
      {kHyou + "\\x", 2},
      {"a\\\x95", 1},  // a lead byte cut short at the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fs::LastSeparator(c.path), c.index) << testing::PrintToString(c.path);
  }
}

// The work files of the script compilers lie beside the source under its name.
TEST(FsPath, ReplaceFileExtensionOfTheFileNameOnly) {
  const struct {
    std::string path, replaced;
  } cases[] = {
      {"C:\\w\\a.as", "C:\\w\\a.log"},
      {"C:\\my.dir\\file", "C:\\my.dir\\file.log"},  // not "C:\my.log"
      {"/w/my.dir/a.b.as", "/w/my.dir/a.b.log"},
      {"/w/.as", "/w/.log"},
      {"a.as", "a.log"},
      {"noext", "noext.log"},
      {"x.y\\" + kHyou, "x.y\\" + kHyou + ".log"},  // a 0x5C trail byte is no separator
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fs::ReplaceFileExtension(c.path, "log"), c.replaced) << c.path;
  }
}

TEST(FsPath, ToNativeAndBack) {
  const struct {
    std::string ansi;
    std::string native;
  } cases[] = {
      {"a\\b/c", "a/b/c"},
      {"/tmp\\x", "/tmp/x"},
      {kHyou, "表"},
      {kHyou + "\\x", "表/x"},
      {"\\\x93\xFA\x96\x7B\\" + kHyou + "\\", "/日本/表/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fs::ToNative(c.ansi), c.native);
    std::string back = c.ansi;
    for (size_t i = 0; i < back.size(); ++i) {  // FromNative gives '/' separators
      if (static_cast<unsigned char>(back[i]) == 0x95)
        ++i;
      else if (back[i] == '\\')
        back[i] = '/';
    }
    EXPECT_EQ(fs::FromNative(c.native), back);
  }
  EXPECT_EQ(fs::ToNative("\x81"), "");
  EXPECT_EQ(fs::ToNative(std::string("a\0b", 3)), "");  // would be cut short by the system
  EXPECT_EQ(fs::FromNative("caf\xC3\xA9"), "caf?");     // no ANSI form
  EXPECT_EQ(fs::FromNative("a\xFF"
                           "b"),
            "a?b");  // not UTF-8
}

class FsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    dir_ = tmp_.path();
  }

  std::string P(const std::string& rel) const { return dir_ + "/" + rel; }
  static std::string Slurp(const std::string& path) {
    std::string s;
    EXPECT_TRUE(fs::ReadFile(path, s)) << path;
    return s;
  }
  void Link(const std::string& target, const std::string& rel) {
    ASSERT_EQ(symlink(target.c_str(), P(rel).c_str()), 0);
  }

  testsupport::TempFolder tmp_{"qovfs"};
  std::string dir_;
};

TEST_F(FsTest, DoubleByteTrailBackslashIsNotASeparator) {
  const std::string ansiDir = dir_ + "\\" + kHyou;
  ASSERT_TRUE(fs::MakeDirs(ansiDir + "\\sub"));
  ASSERT_TRUE(fs::WriteFile(ansiDir + "\\sub\\" + kHyou + ".txt", "x"));
  EXPECT_TRUE(std::filesystem::is_regular_file(P("表/sub/表.txt")));
  EXPECT_FALSE(std::filesystem::exists(P("\x95")));
  EXPECT_EQ(fs::ListDir(dir_), std::vector<std::string>{kHyou});
  EXPECT_EQ(fs::ListDir(ansiDir + "/sub"), std::vector<std::string>{kHyou + ".txt"});
  EXPECT_EQ(Slurp(ansiDir + "/sub/" + kHyou + ".txt"), "x");
}

TEST_F(FsTest, BothSeparatorsWork) {
  ASSERT_TRUE(fs::MakeDirs(dir_ + "\\a/b\\c"));
  EXPECT_TRUE(std::filesystem::is_directory(P("a/b/c")));
  ASSERT_TRUE(fs::WriteFile(dir_ + "\\a\\b/c\\f.txt", "data"));
  EXPECT_EQ(Slurp(dir_ + "/a/b/c/f.txt"), "data");
  EXPECT_EQ(fs::FileSize(dir_ + "\\a\\b\\c\\f.txt"), 4);
  EXPECT_TRUE(fs::RemoveFile(dir_ + "\\a\\b\\c\\f.txt"));
  EXPECT_TRUE(fs::RemoveDir(dir_ + "\\a\\b\\c"));
  EXPECT_FALSE(std::filesystem::exists(P("a/b/c")));
}

TEST_F(FsTest, Kinds) {
  ASSERT_TRUE(fs::MakeDir(P("d")));
  ASSERT_TRUE(fs::WriteFile(P("f"), "12345"));
  Link("f", "lf");
  Link("d", "ld");
  Link("missing", "dangling");
  const struct {
    const char* name;
    bool exists, dir, file, link;
    int64_t size;
  } cases[] = {
      {"d", true, true, false, false, -2},        {"f", true, false, true, false, 5},
      {"lf", true, false, false, true, 5},        {"ld", true, false, false, true, -2},
      {"dangling", true, false, false, true, -1}, {"none", false, false, false, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::Exists(P(c.name)), c.exists);
    EXPECT_EQ(fs::IsDirectory(P(c.name)), c.dir);
    EXPECT_EQ(fs::IsRegularFile(P(c.name)), c.file);
    EXPECT_EQ(fs::IsSymlink(P(c.name)), c.link);
    if (c.size != -2) {
      EXPECT_EQ(fs::FileSize(P(c.name)), c.size);
    }
  }
  EXPECT_TRUE(fs::MakeDir(P("d")));   // already a folder
  EXPECT_FALSE(fs::MakeDir(P("f")));  // a file is in the way
  EXPECT_FALSE(fs::MakeDirs(P("f/sub")));
  EXPECT_FALSE(fs::MakeDir(P("ld")));  // a symlinked folder is not one
  EXPECT_FALSE(fs::MakeDir(P("ld/")));
  EXPECT_FALSE(fs::MakeDirs(P("ld")));
  for (const char* taken : {"d", "f", "ld", "dangling"}) EXPECT_FALSE(fs::MakeNewDir(P(taken)));
  EXPECT_FALSE(fs::Exists(P("missing")));
  EXPECT_EQ(fs::ListDir(dir_), (std::vector<std::string>{"d", "dangling", "f", "ld", "lf"}));
  EXPECT_TRUE(fs::ListDir(P("none")).empty());
}

TEST_F(FsTest, FileModes) {
  fs::File f;
  ASSERT_TRUE(f.Open(P("a.bin"), fs::File::Mode::Write));
  EXPECT_TRUE(fcntl(f.fd(), F_GETFD) & FD_CLOEXEC);
  EXPECT_TRUE(f.Write("hello world"));
  EXPECT_EQ(f.Tell(), 11);
  EXPECT_TRUE(f.Seek(0, SEEK_SET));
  EXPECT_TRUE(f.Write("J"));
  EXPECT_EQ(f.Size(), 11);
  fs::File moved(std::move(f));
  EXPECT_FALSE(f.IsOpen());
  moved.Close();
  EXPECT_FALSE(moved.IsOpen());
  EXPECT_FALSE(moved.Write("x"));

  ASSERT_TRUE(f.Open(P("a.bin"), fs::File::Mode::Append));
  EXPECT_TRUE(f.Write("!"));
  f.Close();
  EXPECT_EQ(Slurp(P("a.bin")), "Jello world!");

  ASSERT_TRUE(f.Open(P("a.bin"), fs::File::Mode::ReadWrite));
  EXPECT_TRUE(f.Seek(-6, SEEK_END));
  char buf[16] = {};
  EXPECT_EQ(f.Read(buf, sizeof buf), 6u);
  EXPECT_STREQ(buf, "world!");
  EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
  f.Close();

  EXPECT_FALSE(f.Open(P("a.bin"), fs::File::Mode::CreateNew));
  EXPECT_TRUE(f.Open(P("b.bin"), fs::File::Mode::CreateNew));
  EXPECT_FALSE(f.Open(P("none"), fs::File::Mode::Read));
  EXPECT_FALSE(f.Open(P("none"), fs::File::Mode::ReadWrite));
  EXPECT_FALSE(f.Open("", fs::File::Mode::Write));

  std::string s;
  EXPECT_FALSE(fs::ReadFile(P("a.bin"), s, 11));  // larger than the limit
  EXPECT_TRUE(fs::ReadFile(P("a.bin"), s, 12));
  EXPECT_FALSE(fs::ReadFile(dir_, s));
}

TEST_F(FsTest, WritesNeverFollowAFinalSymlink) {
  ASSERT_TRUE(fs::WriteFile(P("target"), "keep"));
  Link("target", "link");
  Link("missing", "dangling");
  fs::File f;
  for (auto mode : {fs::File::Mode::Write, fs::File::Mode::Append, fs::File::Mode::ReadWrite,
                    fs::File::Mode::CreateNew}) {
    EXPECT_FALSE(f.Open(P("link"), mode));
    EXPECT_FALSE(f.Open(P("dangling"), mode));
  }
  EXPECT_FALSE(fs::WriteFile(P("link"), "lost"));
  EXPECT_FALSE(fs::CopyFile(P("target"), P("link"), true));
  EXPECT_FALSE(fs::CopyFile(P("target"), P("dangling"), true));
  EXPECT_FALSE(std::filesystem::exists(P("missing")));
  EXPECT_EQ(Slurp(P("target")), "keep");
  ASSERT_TRUE(f.Open(P("link"), fs::File::Mode::Read));  // reading through a link is fine
}

// Writes take only a regular file: a FIFO (here with a reader, so an open would not wait), a
// device and a folder are refused, and nothing reaches the FIFO's reader.
TEST_F(FsTest, WritesTakeOnlyRegularFiles) {
  ASSERT_EQ(::mkfifo(P("fifo").c_str(), 0600), 0);
  const int reader = ::open(P("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  fs::File f;
  for (const std::string& path : {P("fifo"), std::string("/dev/null"), dir_}) {
    SCOPED_TRACE(path);
    for (auto mode : {fs::File::Mode::Write, fs::File::Mode::Append, fs::File::Mode::ReadWrite}) {
      EXPECT_FALSE(f.Open(path, mode));
    }
    EXPECT_FALSE(fs::WriteFile(path, "lost"));
  }
  char byte = 0;
  EXPECT_LE(::read(reader, &byte, 1), 0);
  ::close(reader);
}

TEST_F(FsTest, RemoveFileRemovesTheLinkNotTheTarget) {
  ASSERT_TRUE(fs::WriteFile(P("target"), "keep"));
  ASSERT_TRUE(fs::MakeDir(P("tdir")));
  ASSERT_TRUE(fs::WriteFile(P("tdir/inner"), "keep"));
  Link("target", "link");
  Link("tdir", "dlink");
  EXPECT_TRUE(fs::RemoveFile(P("link")));
  EXPECT_TRUE(fs::RemoveFile(P("dlink")));
  EXPECT_FALSE(fs::Exists(P("link")));
  EXPECT_FALSE(fs::Exists(P("dlink")));
  EXPECT_EQ(Slurp(P("target")), "keep");
  EXPECT_EQ(Slurp(P("tdir/inner")), "keep");
  EXPECT_FALSE(fs::RemoveFile(P("tdir")));  // folders go through RemoveDir
  EXPECT_FALSE(fs::RemoveDir(P("tdir")));   // not empty
  EXPECT_FALSE(fs::RemoveFile(P("none")));
}

// A tree is removed without entering a symlink anywhere in it; a symlink handed in (with or
// without a closing separator) is refused, its target kept.
TEST_F(FsTest, RemoveTreeNeverFollowsASymlink) {
  ASSERT_TRUE(fs::MakeDirs(P("outside/sub")));
  ASSERT_TRUE(fs::WriteFile(P("outside/keep"), "keep"));
  ASSERT_TRUE(fs::WriteFile(P("outside/sub/keep"), "keep"));
  ASSERT_TRUE(fs::MakeDirs(P("tree/a/b")));
  ASSERT_TRUE(fs::WriteFile(P("tree/a/b/file"), "x"));
  Link(P("outside"), "tree/a/into");
  Link(P("outside/keep"), "tree/file-link");
  Link(P("outside"), "link");
  EXPECT_FALSE(fs::RemoveTree(P("link/")));
  EXPECT_FALSE(fs::RemoveTree(P("link")));
  EXPECT_TRUE(fs::IsSymlink(P("link")));
  EXPECT_TRUE(fs::RemoveTree(P("tree/")));
  EXPECT_FALSE(fs::Exists(P("tree")));
  EXPECT_EQ(Slurp(P("outside/keep")), "keep");
  EXPECT_EQ(Slurp(P("outside/sub/keep")), "keep");
  EXPECT_FALSE(fs::RemoveTree(P("none")));
}

TEST_F(FsTest, RenameNewNeverReplaces) {
  ASSERT_TRUE(fs::MakeDir(P("d")));
  ASSERT_TRUE(fs::MakeDir(P("empty")));
  ASSERT_TRUE(fs::WriteFile(P("f"), "f"));
  Link(P("empty"), "ld");
  Link("missing", "dangling");
  for (const char* taken : {"empty", "f", "ld", "dangling"}) {
    EXPECT_FALSE(fs::RenameNew(P("d"), P(taken))) << taken;
  }
  EXPECT_TRUE(fs::IsDirectory(P("empty")));
  EXPECT_TRUE(fs::RenameNew(P("d"), P("e")));
  EXPECT_TRUE(fs::IsDirectory(P("e")));
}

// A folder's lock taken by name holds only while the name still names the folder: one waited
// for while the folder was moved away and another made in its place is not taken.
TEST_F(FsTest, FolderLockOfAReplacedFolderIsNotTaken) {
  ASSERT_TRUE(fs::MakeDir(P("held")));
  fs::FolderLock first, second;
  ASSERT_TRUE(first.TryLock(P("held")));
  EXPECT_FALSE(second.TryLock(P("held")));
  bool taken = true;
  std::thread waiter([&] { taken = second.WaitLock(P("held"), 5000); });
  // The folder is replaced only once the waiter holds it open (a second descriptor on it): on a
  // busy machine the waiter may start late, and would then rightly take the new folder.
  const auto openOnHeld = [&] {
    const std::string held = std::filesystem::canonical(P("held")).string();
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      if (std::filesystem::read_symlink(entry.path(), error).string() == held) ++count;
    }
    return count;
  };
  for (int i = 0; i < 500 && openOnHeld() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(fs::Rename(P("held"), P("moved")));
  ASSERT_TRUE(fs::MakeDir(P("held")));
  first.Release();
  waiter.join();
  EXPECT_FALSE(taken);
  EXPECT_TRUE(second.TryLock(P("held")));
}

TEST_F(FsTest, CopyAndRename) {
  ASSERT_TRUE(fs::WriteFile(P("a"), "AAA"));
  ASSERT_TRUE(fs::WriteFile(P("b"), "B"));
  EXPECT_FALSE(fs::CopyFile(P("a"), P("b"), false));
  EXPECT_EQ(Slurp(P("b")), "B");
  EXPECT_TRUE(fs::CopyFile(P("a"), P("b"), true));
  EXPECT_EQ(Slurp(P("b")), "AAA");
  EXPECT_TRUE(fs::CopyFile(P("a"), P("c"), false));
  EXPECT_EQ(Slurp(P("c")), "AAA");
  EXPECT_FALSE(fs::CopyFile(P("a"), P("a"), true));  // onto itself: refused, not emptied
  EXPECT_FALSE(fs::CopyFile(P("a"), P("./a"), true));
  EXPECT_EQ(Slurp(P("a")), "AAA");
  EXPECT_FALSE(fs::CopyFile(P("none"), P("d"), true));
  EXPECT_FALSE(fs::Exists(P("d")));

  EXPECT_TRUE(fs::Rename(P("a"), P("b")));
  EXPECT_FALSE(fs::Exists(P("a")));
  EXPECT_EQ(Slurp(P("b")), "AAA");
  EXPECT_FALSE(fs::Rename(P("none"), P("b")));
}

TEST_F(FsTest, FailedCopyKeepsTheDestination) {
  // Copies that fail after they started: a source whose reading fails, and a file size limit
  // reached halfway through the writing (a full disk without root).
  ASSERT_TRUE(fs::WriteFile(P("big"), std::string(200000, 'b')));
  const struct {
    const char* name;
    std::string source;
    rlim_t sizeLimit;
  } cases[] = {
      {"unreadable source", "/proc/self/mem", RLIM_INFINITY},
      {"size limit reached", P("big"), 100000},
  };
  std::signal(SIGXFSZ, SIG_IGN);  // an over-long write fails with EFBIG instead
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(fs::WriteFile(P("movie"), "the good movie"));
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    limited.rlim_cur = std::min(c.sizeLimit, old.rlim_max);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool copied = fs::CopyFile(c.source, P("movie"), true);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_FALSE(copied);
    EXPECT_EQ(Slurp(P("movie")), "the good movie");
    EXPECT_EQ(fs::ListDir(dir_), (std::vector<std::string>{"big", "movie"}));
  }
  // A copy that succeeds leaves no temporary file either.
  EXPECT_TRUE(fs::CopyFile(P("big"), P("movie"), true));
  EXPECT_EQ(fs::FileSize(P("movie")), 200000);
  EXPECT_EQ(fs::ListDir(dir_), (std::vector<std::string>{"big", "movie"}));
}

// The copy is whole whichever way the kernel makes it: a file of several chunks, an empty one,
// and a /proc file, which reports no bytes to an in-kernel copy.
TEST_F(FsTest, CopyIsWholeFromEveryKindOfSource) {
  std::string varied;
  for (int i = 0; i < 300000; ++i) varied += static_cast<char>(i * 7 + i / 251);
  ASSERT_TRUE(fs::WriteFile(P("varied"), varied));
  ASSERT_TRUE(fs::WriteFile(P("empty"), ""));
  EXPECT_TRUE(fs::CopyFile(P("varied"), P("v2"), true));
  EXPECT_EQ(Slurp(P("v2")), varied);
  EXPECT_TRUE(fs::CopyFile(P("empty"), P("v2"), true));
  EXPECT_EQ(Slurp(P("v2")), "");
  EXPECT_TRUE(fs::CopyFile("/proc/self/cmdline", P("v2"), true));
  EXPECT_GT(fs::FileSize(P("v2")), 0);
}

TEST_F(FsTest, FindCaseInsensitive) {
  ASSERT_TRUE(fs::MakeDirs(P("Export_Files/Sub")));
  ASSERT_TRUE(fs::WriteFile(P("Export_Files/Sub/Slide0001.HTM"), "x"));
  ASSERT_TRUE(fs::WriteFile(P("Export_Files/\x83\x41.txt"), "x"));  // "ア": trail byte 'A'
  const struct {
    std::string query;
    std::string found;
  } cases[] = {
      {P("Export_Files/Sub/Slide0001.HTM"), P("Export_Files/Sub/Slide0001.HTM")},  // exact
      {dir_ + "\\Export_Files\\Sub", dir_ + "\\Export_Files\\Sub"},  // exact, as given
      {P("export_files/SUB/slide0001.htm"), P("Export_Files/Sub/Slide0001.HTM")},
      {dir_ + "\\EXPORT_FILES\\sub\\SLIDE0001.htm", P("Export_Files/Sub/Slide0001.HTM")},
      {P("export_files//./sub/"), P("Export_Files/Sub")},
      {P("EXPORT_FILES/\x83\x41.TXT"), P("Export_Files/\x83\x41.txt")},
      {P("export_files/\x83\x61.txt"), ""},  // a different character, not another case
      {P("export_files/missing.htm"), ""},
      {P("missing/Slide0001.htm"), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fs::FindCaseInsensitive(c.query), c.found) << c.query;
  }
}

TEST_F(FsTest, IsInside) {
  ASSERT_TRUE(fs::MakeDirs(P("work/sub")));
  ASSERT_TRUE(fs::MakeDirs(P("workx")));
  ASSERT_TRUE(fs::MakeDirs(P("outside")));
  Link("../outside", "work/out");
  Link("sub", "work/in");
  Link("../outside/f", "work/file");
  const std::string w = P("work");
  const struct {
    std::string path;
    bool inside;
  } cases[] = {
      {w + "/a.png", true},
      {w + "\\sub\\a.png", true},
      {w + "/sub/../a.png", true},
      {w + "/new/deeper/a.png", true},  // need not exist yet
      {w + "//./sub/", true},
      {w, false},  // the folder itself
      {w + "/", false},
      {w + "/sub/..", false},
      {w + "/../outside/a", false},
      {w + "/../work/a.png", false},  // climbed out, even if it comes back
      {w + "/sub/../../work/a", false},
      {w + "x/a", false},  // a sibling sharing the prefix
      {"/etc/passwd", false},
      {w + "/out", false},  // symlinked components
      {w + "/out/a", false},
      {w + "/in/a", false},
      {w + "/sub/../in", false},
      {w + "/file", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fs::IsInside(w, c.path), c.inside) << c.path;
  }
  EXPECT_TRUE(fs::IsInside(w + "/./", w + "/a"));
  EXPECT_TRUE(fs::IsInside(w + "/sub/..", w + "/a"));
  EXPECT_TRUE(fs::IsInside("/", "/a"));

  // Relative paths start from the current folder.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(w.c_str()), 0);
  EXPECT_TRUE(fs::IsInside(w, "sub/a"));
  EXPECT_TRUE(fs::IsInside(".", "a"));
  EXPECT_FALSE(fs::IsInside(w, "../a"));
  EXPECT_FALSE(fs::IsInside(w, "out/a"));
  ASSERT_EQ(chdir(cwd), 0);
}

}  // namespace
