/*
 * Runs deltemp on work folders laid out as an interrupted conversion leaves them, and checks which
 * files go and which stay. The description file drives it: TEMPDIR gives the folder, DEBUG:1 keeps
 * the files, BACKGROUND and SHAPE name pictures, and AVI and DIVISION bring in video files. Paths
 * also come from filelist.dat and from the File-List links in the exported pages. Whatever the
 * source, a path that leads out of the work folder must be left alone, so several tests plant
 * files just outside it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "work_folder.h"

// Declared by hand with C linkage, so the signature must be kept equal to the definition; the
// linker would not notice a different parameter list.
extern "C" void deltemp(const char* descriptionPath);

namespace {

using readers_test::Exists;
using readers_test::WorkFolder;
using readers_test::WriteAll;

// A work folder after a failed run: the export, the package tree, pictures and the work files.
struct FailedRun {
  WorkFolder work;
  // Initialised from work, so it has to stay declared after it. It ends with a slash, because
  // names are appended to it directly.
  std::string w = work.folder();

  // Lays out the files only; Describe has to follow to write the convert.txt that deltemp is
  // given.
  FailedRun() {
    work.CopyExportFixture();
    for (const char* name : {"anim.txt", "anim4.txt", "convert.ppt", "convert.pptx", "convert.zip",
                             "bg001.jpg", "shape001.wmf", "shape001.png", "zipdata/ppt/media/a.png",
                             "zipdata/ppt/slides/slide1.xml", "SLIDE/s1.png", "keep.txt"}) {
      WriteAll(w + name, "x");
    }
    // These sit beside the work folder, where the outside paths in Describe lead. outside2.png is
    // among them because a listed .wmf also takes the .png of the same name with it.
    for (const char* name : {"outside.jpg", "outside2.wmf", "outside2.png"}) {
      WriteAll(work.root() + "/" + name, "keep");
    }
  }

  // Mixes entries that must be obeyed with ones that must do no harm. The DEBUG value has spaces
  // around it, INVISIBLE and ab name no picture file, one picture is an absolute path outside,
  // another begins with the work folder but climbs out through .., and an unknown key of 100
  // characters points at keep.txt. The argument is 0 to delete or 1 to keep.
  void Describe(const std::string& debug) {
    WriteAll(w + "convert.txt", "TEMPDIR:" + w +
                                    "\r\n"
                                    "ORIGINALFILENAME:C:\\decks\\deck.PPTX\r\n"
                                    "PPTVERSION:150\r\n"
                                    "DEBUG: " +
                                    debug +
                                    " \r\n"
                                    "BACKGROUND:" +
                                    w +
                                    "bg001.jpg\r\n"
                                    "SHAPE:" +
                                    w +
                                    "shape001.wmf\r\n"
                                    "SHAPE:INVISIBLE\r\n"
                                    "SHAPE:ab\r\n"
                                    "BACKGROUND:" +
                                    work.root() +
                                    "/outside.jpg\r\n"
                                    "SHAPE:" +
                                    w + "../outside2.wmf\r\n" + std::string(100, 'K') + ":" + w +
                                    "keep.txt\r\n");
  }
};

TEST(Deltemp, DeletesTheListedWorkFilesAndFolders) {
  FailedRun run;
  run.Describe("0");
  deltemp((run.w + "convert.txt").c_str());
  for (const char* name :
       {"convert.txt", "anim.txt", "anim4.txt", "convert.htm", "convert2.htm", "convert.ppt",
        "convert.pptx", "convert.zip", "bg001.jpg", "shape001.wmf", "shape001.png", "deck_files",
        "zipdata", "SLIDE", "filelist.dat"}) {
    EXPECT_FALSE(Exists(run.w + name)) << name;
  }
  EXPECT_TRUE(Exists(run.w + "keep.txt"));
  for (const char* name : {"outside.jpg", "outside2.wmf", "outside2.png"}) {
    EXPECT_TRUE(Exists(run.work.root() + "/" + name)) << name;
  }
}

// A conversion stopped on the way leaves the list of the work files it made: deltemp deletes
// them too, and still nothing outside the work folder.
TEST(Deltemp, WorkFilesListedByAStoppedConversion) {
  FailedRun run;
  run.Describe("0");
  std::string list;
  for (const std::string& path : {run.w + "sprite.dat", run.w + "0001.END",
                                  run.work.root() + "/outside.jpg", run.w + "../outside2.png"}) {
    // The outside files already exist from the constructor, so only the two work files are made
    // here.
    if (path.find("outside") == std::string::npos) WriteAll(path, "x");
    // filelist.dat holds fixed records of 260 bytes, each a path padded with NULs, so the four
    // paths make 1040 bytes. replace swaps out as many NULs as the path is long, which keeps the
    // record at 260.
    std::string record(260, '\0');
    record.replace(0, path.size(), path);
    list += record;
  }
  WriteAll(run.w + "filelist.dat", list);
  deltemp((run.w + "convert.txt").c_str());
  for (const char* name : {"sprite.dat", "0001.END", "bg001.jpg", "filelist.dat"}) {
    EXPECT_FALSE(Exists(run.w + name)) << name;
  }
  for (const char* name : {"outside.jpg", "outside2.wmf", "outside2.png"}) {
    EXPECT_TRUE(Exists(run.work.root() + "/" + name)) << name;
  }
}

TEST(Deltemp, DebugKeepsEverything) {
  FailedRun run;
  // The description differs from the deleting tests only in this value, so the flag alone accounts
  // for the files that stay.
  run.Describe("1");
  deltemp((run.w + "convert.txt").c_str());
  for (const char* name :
       {"convert.txt", "anim.txt", "convert.htm", "bg001.jpg", "shape001.png",
        "deck_files/slide0001.htm", "zipdata/ppt/media/a.png", "SLIDE/s1.png", "filelist.dat"}) {
    EXPECT_TRUE(Exists(run.w + name)) << name;
  }
}

TEST(Deltemp, FilesFolderOutsideTheWorkFolderIsLeftAlone) {
  WorkFolder work;
  // Two levels deep, so that the ../../ in the first link lands on work.root(), still inside the
  // test's own folder. Deleting the folder that link points to would take precious.txt and lvl1
  // with it.
  const std::string w = work.root() + "/lvl1/work/";
  WriteAll(work.root() + "/precious.txt", "keep");
  WriteAll(work.root() + "/lvl1/precious2.txt", "keep");
  WriteAll(w + "convert.htm", "<link rel=File-List href=\"../../filelist.xml\">\r\n");
  // Tries the same climb with backslashes and a mixed last separator, which leads to x below
  // work.root().
  WriteAll(w + "convert2.htm", "<link rel=File-List href=\"..\\..\\x/filelist.xml\">\n");
  WriteAll(w + "convert.files/slide0001.htm", "x");
  WriteAll(w + "convert.txt", "TEMPDIR:" + w + "\nPPTVERSION:140\nDEBUG:0\n");
  deltemp((w + "convert.txt").c_str());
  EXPECT_TRUE(Exists(work.root() + "/precious.txt"));
  EXPECT_TRUE(Exists(work.root() + "/lvl1/precious2.txt"));
  EXPECT_FALSE(Exists(w + "convert.files"));  // the default folder takes its place
  EXPECT_FALSE(Exists(w + "convert.htm"));
  // The work folder itself stays, even when its files are gone.
  EXPECT_TRUE(Exists(w));
}

// Relative picture values name files below the work folder, as the conversion reads them.
TEST(Deltemp, RelativePictureValuesAreTheWorkFoldersFiles) {
  WorkFolder work;
  const std::string w = work.folder();
  for (const char* name : {"bg002.jpg", "pics/shape002.wmf", "pics/shape002.png"}) {
    WriteAll(w + name, "x");
  }
  // The .png is not listed; it has to go because the .wmf beside it is, also in a subfolder.
  WriteAll(w + "convert.txt",
           "TEMPDIR:" + w + "\r\nDEBUG:0\r\nBACKGROUND:bg002.jpg\r\nSHAPE:pics/shape002.wmf\r\n");
  deltemp((w + "convert.txt").c_str());
  for (const char* name : {"bg002.jpg", "pics/shape002.wmf", "pics/shape002.png"}) {
    EXPECT_FALSE(Exists(w + name)) << name;
  }
}

// A video conversion stopped before its end leaves its frame folder (the grabber's pictures, the
// timeline, the sounds) and its movies in the work folder: deltemp removes them as the video
// path's own clean-up would. Without a video, a folder of that name is none of the conversion's.
TEST(Deltemp, VideoWorkFilesOfAStoppedConversion) {
  // With SLIDECOUNT:2, DIVISION:1 stands for the numbered movies convert0001.swf and
  // convert0002.swf, and DIVISION:2 for movies inside the convert folder. Both layouts are on disk
  // in each round, so the kept lists show that the layout not in use is left alone. With AVI:0
  // even the avi folder stays.
  const struct {
    const char* keys;
    std::vector<std::string> removed;
    std::vector<std::string> kept;
  } cases[] = {
      {"AVI:1\r\nDIVISION:1\r\nSLIDECOUNT:2\r\n",
       {"avi", "convert.swf", "convert0001.swf", "convert0002.swf"},
       {"convert/1.swf", "keep.txt"}},
      {"AVI:2\r\nDIVISION:2\r\nSLIDECOUNT:2\r\n",
       {"avi", "convert.swf", "convert/1.swf"},
       {"convert0001.swf", "keep.txt"}},
      {"AVI:0\r\nDIVISION:1\r\nSLIDECOUNT:2\r\n", {}, {"avi/temp.jpg", "convert0001.swf"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    // A new folder for each row, since deltemp has removed files from the one before.
    WorkFolder work;
    const std::string w = work.folder();
    for (const char* name :
         {"avi/temp.jpg", "avi/00000001.jpg", "avi/convert.xtl", "avi/00000001.wav", "convert.swf",
          "convert0001.swf", "convert0002.swf", "convert/1.swf", "keep.txt"}) {
      WriteAll(w + name, "x");
    }
    WriteAll(w + "convert.txt", "TEMPDIR:" + w + "\r\nDEBUG:0\r\n" + c.keys);
    deltemp((w + "convert.txt").c_str());
    for (const std::string& name : c.removed) EXPECT_FALSE(Exists(w + name)) << name;
    for (const std::string& name : c.kept) EXPECT_TRUE(Exists(w + name)) << name;
  }
}

TEST(Deltemp, NothingWithoutAWorkFolder) {
  WorkFolder work;
  WriteAll(work / "bg.jpg", "x");
  // DEBUG:0 asks for deletion and the picture exists, so the absent TEMPDIR line is the reason
  // that nothing goes.
  WriteAll(work / "convert.txt", "BACKGROUND:" + work.folder() + "bg.jpg\nDEBUG:0\n");
  deltemp((work / "convert.txt").c_str());
  EXPECT_TRUE(Exists(work / "bg.jpg"));
  EXPECT_TRUE(Exists(work / "convert.txt"));
  // There is no result to check: the calls just have to return, for a description that does not
  // exist and for a null path.
  deltemp((work / "missing.txt").c_str());
  deltemp(nullptr);
}

}  // namespace
