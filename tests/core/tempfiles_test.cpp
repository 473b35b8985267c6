/*
 * Checks the list of temporary files, filelist.dat in the work folder, and the clean-up that works
 * from it. The list has to be created first; after that paths are registered one by one, by folder
 * tree or through CreateTrackedFile, and each takes a zero-padded record of fixed size.
 * DeleteListedTempFiles goes through the records in order, which is why folders are listed after
 * their contents, and it skips paths that lead out of the work folder. Further tests cover the
 * removal of empty folders, divided movies and video work files, which are found by name and not
 * through the list. Most functions return 0 for success and 1 for failure.
 */
#include "engine/core/tempfiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "test_dir.h"

namespace driver {
namespace {

using platform::fs::File;
using testing_support::ReadAll;
using testing_support::TestDir;
using testing_support::WriteAll;
namespace fs = std::filesystem;

// The list's records as texts (zero padding dropped).
std::vector<std::string> Records(const std::string& folder) {
  const std::string bytes = ReadAll(folder + "filelist.dat");
  std::vector<std::string> out;
  // Takes whole records only; an incomplete one at the end is left out.
  for (size_t i = 0; i + kTempRecordSize <= bytes.size(); i += kTempRecordSize) {
    // The text ends at the first zero byte of the record, which is there because registered paths
    // have at most 259 bytes.
    out.emplace_back(bytes.c_str() + i);
  }
  return out;
}

// A path of exactly `size` bytes inside the folder.
std::string PathOfSize(const std::string& folder, size_t size) {
  // The size must not be below the folder's length, or the unsigned subtraction wraps around.
  return folder + std::string(size - folder.size(), 'p');
}

TEST(TempFileList, RecordsAreZeroPaddedAnd260BytePathsAreRefused) {
  TestDir dir;
  const std::string work = dir.folder();
  ASSERT_EQ(CreateTempFileList(work), 0);
  // 259 bytes and one closing zero fill a record of 260 exactly; one byte more leaves no room for
  // the zero.
  const std::string fits = PathOfSize(work, 259);
  const std::string tooLong = PathOfSize(work, 260);

  EXPECT_EQ(RegisterTempFile(fits, work), 0);
  EXPECT_EQ(RegisterTempFile(tooLong, work), 1);
  EXPECT_EQ(RegisterTempFile(work + "short.txt", work), 0);

  const std::string bytes = ReadAll(work + "filelist.dat");
  // Two records for three calls: the refused path left no gap, so "short.txt" starts right at byte
  // 260.
  ASSERT_EQ(bytes.size(), 2 * kTempRecordSize);
  EXPECT_EQ(bytes.substr(0, 259), fits);
  EXPECT_EQ(bytes[259], '\0');
  EXPECT_EQ(bytes.substr(260, 9 + work.size()), work + "short.txt");
  // The rest of the second record must be zeros: 260 bytes less the folder and the 9 bytes of
  // "short.txt".
  EXPECT_EQ(bytes.substr(260 + work.size() + 9), std::string(260 - work.size() - 9, '\0'));

  EXPECT_EQ(IsTempFileUnlisted(fits, work), 0);
  EXPECT_EQ(IsTempFileUnlisted(tooLong, work), 1);
  EXPECT_EQ(IsTempFileUnlisted(work + "SHORT.TXT", work), 1);  // exact comparison

  // Creating the list again empties it.
  ASSERT_EQ(CreateTempFileList(work), 0);
  EXPECT_EQ(fs::file_size(work + "filelist.dat"), 0u);
}

// The list's bytes for these paths, as RegisterTempFile writes them.
std::string ListBytes(const std::vector<std::string>& paths) {
  std::string out;
  // Paths longer than a record must not be passed, since the padding length would wrap around.
  for (const std::string& p : paths) out += p + std::string(kTempRecordSize - p.size(), '\0');
  return out;
}

// The answers must follow the file as it is now, whoever wrote it. Queries are therefore placed
// between the changes, so that an answer held over from an earlier state of the list would be
// caught.
TEST(TempFileList, ListedAnswersFollowEveryChangeOfTheList) {
  TestDir dir;
  const std::string work = dir.folder();
  const std::string a = work + "a.bin", b = work + "b.bin", c = work + "c.bin";
  ASSERT_EQ(CreateTempFileList(work), 0);
  EXPECT_EQ(IsTempFileUnlisted(a, work), 1);
  // Registering one by one, as the tracked files do: each is listed right after.
  for (int i = 0; i < 50; ++i) {
    const std::string p = work + "S" + std::to_string(i) + ".TBL";
    // Asking before the registration makes sure that a "not listed" answer does not linger after
    // the path has been added.
    EXPECT_EQ(IsTempFileUnlisted(p, work), 1);
    ASSERT_EQ(RegisterTempFile(p, work), 0);
    EXPECT_EQ(IsTempFileUnlisted(p, work), 0);
  }
  ASSERT_EQ(RegisterTempFile(a, work), 0);
  EXPECT_EQ(IsTempFileUnlisted(a, work), 0);
  EXPECT_EQ(IsTempFileUnlisted(b, work), 1);
  // The same list through another spelling of the folder.
  EXPECT_EQ(IsTempFileUnlisted(a, dir.path() + "\\"), 0);

  // Written by someone else: a list of another length.
  WriteAll(work + "filelist.dat", ListBytes({b}));
  EXPECT_EQ(IsTempFileUnlisted(a, work), 1);
  EXPECT_EQ(IsTempFileUnlisted(b, work), 0);
  // Replaced by another file of the same length.
  WriteAll(work + "new.dat", ListBytes({c}));
  // Both lists are one record of 260 bytes, so their length cannot tell them apart; the change
  // still has to be noticed.
  fs::rename(work + "new.dat", work + "filelist.dat");
  EXPECT_EQ(IsTempFileUnlisted(b, work), 1);
  EXPECT_EQ(IsTempFileUnlisted(c, work), 0);
  // Appended to by someone else, then by us.
  WriteAll(work + "filelist.dat", ListBytes({c, a}));
  // No query comes between the foreign change and our own append. Afterwards both the foreign
  // record a and our b must be found, and the append must not overwrite anything.
  ASSERT_EQ(RegisterTempFile(b, work), 0);
  EXPECT_EQ(IsTempFileUnlisted(a, work), 0);
  EXPECT_EQ(IsTempFileUnlisted(b, work), 0);
  EXPECT_EQ(Records(work), (std::vector<std::string>{c, a, b}));

  // Emptied, then gone.
  ASSERT_EQ(CreateTempFileList(work), 0);
  EXPECT_EQ(IsTempFileUnlisted(c, work), 1);
  ASSERT_EQ(DeleteTempFileList(work), 0);
  EXPECT_EQ(IsTempFileUnlisted(c, work), 0);  // no list: "listed"
  EXPECT_EQ(RegisterTempFile(c, work), 1);
}

TEST(TempFileList, WithoutAListNothingIsRecordedOrCreated) {
  TestDir dir;
  const std::string work = dir.folder();
  // Registering does not start a list by itself; CreateTempFileList has to be called first.
  EXPECT_EQ(RegisterTempFile(work + "a.txt", work), 1);
  EXPECT_FALSE(fs::exists(work + "filelist.dat"));
  EXPECT_EQ(IsTempFileUnlisted(work + "a.txt", work), 0);  // no list: "listed"
  // Nothing to delete counts as success, whereas removing a list that does not exist returns 1
  // below.
  EXPECT_EQ(DeleteListedTempFiles(work), 0);
  EXPECT_EQ(DeleteTempFileList(work), 1);
}

TEST(CreateTrackedFile, WriteOnlyOpensRecordOnceOtherAccessNever) {
  TestDir dir;
  const std::string work = dir.folder();
  ASSERT_EQ(CreateTempFileList(work), 0);
  const std::string path = work + "S0000001.TBL";
  {
    // The inner blocks close the file before it is opened again.
    File f = CreateTrackedFile(path, File::Mode::Write, work);
    ASSERT_TRUE(f.IsOpen());
    EXPECT_TRUE(f.Write("x"));
  }
  {
    // The second open for writing finds the path already listed and adds no record, as the
    // comparison at the end shows.
    File f = CreateTrackedFile(path, File::Mode::Write, work);
    EXPECT_TRUE(f.IsOpen());
  }
  EXPECT_TRUE(CreateTrackedFile(path, File::Mode::Append, work).IsOpen());

  // The file is made outside the tracking, so opening it for reading or updating must not bring it
  // into the list; the clean-up would otherwise delete it.
  WriteAll(work + "rw.bin", "data");
  EXPECT_TRUE(CreateTrackedFile(work + "rw.bin", File::Mode::ReadWrite, work).IsOpen());
  EXPECT_TRUE(CreateTrackedFile(work + "rw.bin", File::Mode::Read, work).IsOpen());

  // A failed create is still recorded.
  EXPECT_FALSE(CreateTrackedFile(work + "missing/x.bin", File::Mode::Write, work).IsOpen());

  EXPECT_EQ(Records(work), (std::vector<std::string>{path, work + "missing/x.bin"}));
}

TEST(CreateTrackedFile, WithoutAListTheFileIsStillCreated) {
  TestDir dir;
  // The failed registration is not passed on to the caller: the file opens as usual and no list
  // appears.
  File f = CreateTrackedFile(dir / "a.bin", File::Mode::Write, dir.folder());
  EXPECT_TRUE(f.IsOpen());
  EXPECT_FALSE(fs::exists(dir / "filelist.dat"));
}

// root/
//   work/            the work folder
//     tree/a.txt, tree/deep/b.txt, tree/deep/c.txt
//     tree/link      -> root/target.txt
//     tree/dirlink   -> root/targetdir
//     keep/x.txt     listed; keep/new.txt added after listing
//   outside.txt, target.txt, targetdir/inner.txt
class CleanUpFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keeps its closing slash, because the paths below are built by appending to it. It lies one
    // level inside the test folder, which leaves room for files that the clean-up must not reach.
    work = dir / "work/";
    fs::create_directories(work + "tree/deep");
    fs::create_directories(work + "keep");
    fs::create_directories(dir / "targetdir");
    WriteAll(work + "tree/a.txt", "a");
    WriteAll(work + "tree/deep/b.txt", "b");
    WriteAll(work + "tree/deep/c.txt", "c");
    WriteAll(work + "keep/x.txt", "x");
    WriteAll(dir / "outside.txt", "o");
    WriteAll(dir / "target.txt", "t");
    WriteAll(dir / "targetdir/inner.txt", "i");
    fs::create_symlink(dir / "target.txt", work + "tree/link");
    fs::create_directory_symlink(dir / "targetdir", work + "tree/dirlink");
    // The log goes beside the work folder and not into it, so the clean-up under test has no
    // effect on it.
    CurrentLog() = LogConfig{1, dir / "log/"};
  }
  void TearDown() override { CurrentLog() = LogConfig{}; }

  TestDir dir;
  std::string work;
};

TEST_F(CleanUpFixture, FolderTreeIsListedFilesFirstSymlinksAsFiles) {
  ASSERT_EQ(CreateTempFileList(work), 0);
  ASSERT_EQ(RegisterFolderTree(work + "tree", work), 0);
  // A folder follows its contents and carries a closing slash, so deleting in list order finds it
  // already empty. Links are listed like files and not entered, hence no inner.txt. The top folder
  // "tree" itself is not included.
  EXPECT_EQ(Records(work), (std::vector<std::string>{
                               work + "tree/a.txt",
                               work + "tree/deep/b.txt",
                               work + "tree/deep/c.txt",
                               work + "tree/deep/",
                               work + "tree/dirlink",
                               work + "tree/link",
                           }));
}

TEST_F(CleanUpFixture, DeletesListedItemsKeepsUnlistedAndNeverLeavesTheWorkFolder) {
  ASSERT_EQ(CreateTempFileList(work), 0);
  // Listed paths that lead out of the work folder (before the tree, while its links exist).
  ASSERT_EQ(RegisterTempFile(dir / "outside.txt", work), 0);
  // Begins with the work folder as text, but its two steps up lead to target.txt beside it.
  ASSERT_EQ(RegisterTempFile(work + "tree/../../target.txt", work), 0);
  // Has no upward step at all; it leaves the work folder through the link, so comparing the text
  // alone would not catch it.
  ASSERT_EQ(RegisterTempFile(work + "tree/dirlink/inner.txt", work), 0);
  // The work folder itself may be listed but must not be removed.
  ASSERT_EQ(RegisterTempFile(work, work), 0);
  ASSERT_EQ(RegisterFolderTree(work + "tree", work), 0);
  // Added by hand after its contents, since RegisterFolderTree leaves out the folder it starts
  // from.
  ASSERT_EQ(RegisterTempFile(work + "tree/", work), 0);
  ASSERT_EQ(RegisterFolderTree(work + "keep", work), 0);
  ASSERT_EQ(RegisterTempFile(work + "keep/", work), 0);
  // Written after the listing, so "keep/" is not empty when its turn comes and has to stay.
  WriteAll(work + "keep/new.txt", "unlisted");

  // Skipped paths and a folder that is not empty do not count as failures.
  EXPECT_EQ(DeleteListedTempFiles(work), 0);

  EXPECT_FALSE(fs::exists(fs::symlink_status(work + "tree")));
  EXPECT_TRUE(fs::is_directory(work + "keep"));
  EXPECT_FALSE(fs::exists(work + "keep/x.txt"));
  EXPECT_TRUE(fs::exists(work + "keep/new.txt"));
  EXPECT_TRUE(fs::is_directory(work));
  // Symlink targets and everything outside stay.
  EXPECT_EQ(ReadAll(dir / "target.txt"), "t");
  EXPECT_EQ(ReadAll(dir / "targetdir/inner.txt"), "i");
  EXPECT_EQ(ReadAll(dir / "outside.txt"), "o");

  const std::string log = ReadAll(dir / "log/logfile.txt");
  // The four records that lead outside, or name the work folder itself, must each leave a line
  // with the path exactly as it was registered.
  for (const std::string& skipped : {dir / "outside.txt", work + "tree/../../target.txt",
                                     work + "tree/dirlink/inner.txt", work}) {
    EXPECT_NE(
        log.find("ERRORINFO:temporary file outside the work folder skipped: " + skipped + "\r\n"),
        std::string::npos)
        << skipped;
  }
}

TEST_F(CleanUpFixture, ListedFolderSymlinkRemovesTheLinkOnly) {
  ASSERT_EQ(CreateTempFileList(work), 0);
  // The closing slash could make the path mean the target folder; still the link has to go and the
  // target has to stay.
  ASSERT_EQ(RegisterTempFile(work + "tree/dirlink/", work), 0);
  ASSERT_EQ(RegisterTempFile(work + "tree/link", work), 0);
  EXPECT_EQ(DeleteListedTempFiles(work), 0);
  // symlink_status looks at the link itself. A plain exists() would follow it and answer for the
  // target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(work + "tree/dirlink")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(work + "tree/link")));
  EXPECT_EQ(ReadAll(dir / "targetdir/inner.txt"), "i");
  EXPECT_EQ(ReadAll(dir / "target.txt"), "t");
}

TEST_F(CleanUpFixture, RecordsAreTrimmedAndAPartialRecordStopsWithOne) {
  ASSERT_EQ(CreateTempFileList(work), 0);
  // The blanks and the CRLF are stored in the record and trimmed when it is read back for
  // deletion.
  ASSERT_EQ(RegisterTempFile("  " + work + "tree/a.txt\r\n", work), 0);
  std::string bytes = ReadAll(work + "filelist.dat");
  bytes += std::string(100, 'z');  // a torn record
  WriteAll(work + "filelist.dat", bytes);

  // The list now has 260 + 100 bytes. The whole record is carried out first and its file deleted;
  // then the short rest ends the run with 1.
  EXPECT_EQ(DeleteListedTempFiles(work), 1);
  EXPECT_FALSE(fs::exists(work + "tree/a.txt"));
  // A torn list can still be queried, and a path that is not in it is reported as unlisted.
  EXPECT_EQ(IsTempFileUnlisted(work + "tree/b.txt", work), 1);
  EXPECT_EQ(DeleteTempFileList(work), 0);
  EXPECT_FALSE(fs::exists(work + "filelist.dat"));
}

TEST(RemoveEmptyWorkFolder, OnlyEmptyFoldersInsideTheWorkFolder) {
  TestDir dir;
  const std::string work = dir / "work/";
  fs::create_directories(work + "empty");
  fs::create_directories(work + "full");
  fs::create_directories(dir / "sibling");
  WriteAll(work + "full/f", "f");
  // A closing backslash is accepted as a folder separator.
  EXPECT_EQ(RemoveEmptyWorkFolder(work, work + "empty\\"), 0);
  EXPECT_FALSE(fs::exists(work + "empty"));
  EXPECT_EQ(RemoveEmptyWorkFolder(work, work + "full"), 1);
  // The sibling folder is empty, so its place outside the work folder is the reason for the
  // refusal.
  EXPECT_EQ(RemoveEmptyWorkFolder(work, dir / "sibling"), 1);
  EXPECT_EQ(RemoveEmptyWorkFolder(work, work), 1);
  EXPECT_TRUE(fs::exists(dir / "sibling"));
  EXPECT_TRUE(fs::exists(work));
}

TEST(DividedMovies, SelectionDecidesWhichMoviesGo) {
  TestDir dir;
  const std::string movie = dir / "out.swf";
  for (const char* name : {"out.swf", "out0001.swf", "out0002.swf", "out0003.swf"}) {
    WriteAll(dir / name, "m");
  }
  // The selection is read in groups of four digits: "00020003" names movies 0002 and 0003. Movie
  // 0001 and the main movie stay.
  DeleteDividedMovies(movie, 3, "00020003");
  EXPECT_TRUE(fs::exists(dir / "out.swf"));
  EXPECT_TRUE(fs::exists(dir / "out0001.swf"));
  EXPECT_FALSE(fs::exists(dir / "out0002.swf"));
  EXPECT_FALSE(fs::exists(dir / "out0003.swf"));
  DeleteDividedMovies(movie, 3, "");
  // Unlike the first call, this one also takes the main movie.
  EXPECT_FALSE(fs::exists(dir / "out.swf"));
  EXPECT_FALSE(fs::exists(dir / "out0001.swf"));
}

TEST(DividedMovies, FolderMoviesLeaveTheMainMovieAndTheFolder) {
  TestDir dir;
  fs::create_directories(dir / "out");
  WriteAll(dir / "out.swf", "m");
  WriteAll(dir / "out/1.swf", "1");
  WriteAll(dir / "out/2.swf", "2");
  // The folder is the movie's path without its extension, and its files have plain numbers, so the
  // group "0002" means out/2.swf.
  DeleteFolderMovies(dir / "out.swf", 2, "0002");
  EXPECT_TRUE(fs::exists(dir / "out/1.swf"));
  EXPECT_FALSE(fs::exists(dir / "out/2.swf"));
  DeleteFolderMovies(dir / "out.swf", 2, "");
  EXPECT_FALSE(fs::exists(dir / "out/1.swf"));
  EXPECT_TRUE(fs::exists(dir / "out.swf"));
  // The folder stays even though its last movie is gone.
  EXPECT_TRUE(fs::is_directory(dir / "out"));
}

TEST(CleanUpVideoWorkFiles, RemovesMovieFramesAndSlideMovies) {
  TestDir dir;
  const std::string work = dir.folder();
  fs::create_directories(work + "avi/sub");
  WriteAll(work + "avi/00000001.bmp", "f");
  WriteAll(work + "avi/sub/s.wav", "s");
  WriteAll(work + "convert.swf", "m");
  WriteAll(work + "convert0001.swf", "1");
  WriteAll(work + "convert0002.swf", "2");
  WriteAll(work + "other.txt", "stays");
  // An old list is forgotten, not deleted.
  ASSERT_EQ(CreateTempFileList(work), 0);
  // Were the clean-up to work through this list, other.txt would be deleted; its survival shows
  // that the list is dropped without being used.
  ASSERT_EQ(RegisterTempFile(work + "other.txt", work), 0);

  CleanUpVideoWorkFiles(work, work + "convert.swf", 2, 1);

  // The frame folder goes with everything in it, subfolder included, although none of it was
  // registered.
  EXPECT_FALSE(fs::exists(work + "avi"));
  EXPECT_FALSE(fs::exists(work + "convert.swf"));
  EXPECT_FALSE(fs::exists(work + "convert0001.swf"));
  EXPECT_FALSE(fs::exists(work + "convert0002.swf"));
  EXPECT_FALSE(fs::exists(work + "filelist.dat"));
  EXPECT_TRUE(fs::exists(work + "other.txt"));
}

TEST(RegisterWorkFiles, RecordsEachNameInTheFolder) {
  TestDir dir;
  const std::string work = dir.path() + "\\";  // a folder as the description file gives it
  ASSERT_EQ(CreateTempFileList(work), 0);
  // The names are appended directly to the folder, which therefore has to end with a separator.
  EXPECT_EQ(RegisterWorkFiles(work, {"anim.txt", "convert.ppt"}), 0);
  // The list is read through the forward-slash form of the folder, but the records keep the
  // backslash: paths are stored as given.
  EXPECT_EQ(Records(dir.folder()),
            (std::vector<std::string>{work + "anim.txt", work + "convert.ppt"}));
}

}  // namespace
}  // namespace driver
