// Input that is not a plain file of the work folder: a FIFO, a device, a folder, a socket, a file
// elsewhere named outright, by "..", or reached through a symlink, or a file too large to take.
// Named by the description file as a background, a shape picture, sound or movie (or a movie cut
// short), by the export as a slide sound, or standing as the export page itself, each is refused at
// once with an ERRORINFO line naming it; nothing of it reaches the outputs and the rest of the deck
// is converted.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "tests/conversion/conversion_util.h"
#include "tests/support/mediafiles.h"

namespace conversion_test {
namespace {

namespace fs = std::filesystem;

// Bytes that mark every file from outside: none of them may reach an output.
constexpr const char* kMarker = "OUTSIDE-BYTES-7f3a9c";

enum class Role { Background, ShapePicture, SlideSound, ExportPage, ShapeSound, ShapeMovie };
enum class Kind { Fifo, DevZero, Folder, Socket, Passwd, DotDot, SymlinkOut, Huge, Truncated };

const char* RoleName(Role r) {
  switch (r) {
    case Role::Background:
      return "background";
    case Role::ShapePicture:
      return "shape picture";
    case Role::SlideSound:
      return "slide sound";
    case Role::ExportPage:
      return "export page";
    case Role::ShapeSound:
      return "shape sound";
    case Role::ShapeMovie:
      return "shape movie";
  }
  return "";
}

const char* KindName(Kind k) {
  switch (k) {
    case Kind::Fifo:
      return "FIFO";
    case Kind::DevZero:
      return "/dev/zero";
    case Kind::Folder:
      return "folder";
    case Kind::Socket:
      return "socket";
    case Kind::Passwd:
      return "/etc/passwd";
    case Kind::DotDot:
      return "../x";
    case Kind::SymlinkOut:
      return "symlink out";
    case Kind::Huge:
      return "valid file followed by zeros past the size limit";
    case Kind::Truncated:
      return "animated GIF cut short";
  }
  return "";
}

// An animated GIF of two 1 x 1 frames, each shown a tenth of a second.
std::string TwoFrameGif() {
  const std::string frame(
      "\x21\xF9\x04\x00\x0A\x00\x00\x00"          // graphic control: 10/100 s
      "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00"  // image 1 x 1
      "\x02\x02\x44\x01\x00",                     // its pixel, LZW
      23);
  return std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) +
         std::string("\xFF\x00\x00\x00\x00\xFF", 6) + frame + frame + "\x3B";
}

void MakeSocket(const std::string& path) {
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
  ::close(s);
}

// What the deck names in the role: a path of the description file, a sound's link in the page,
// the link of the export page to its files.
struct Names {
  std::string background, shape, soundLink = "tone.wav", filesLink = "./deck_files/filelist.xml";
  std::string media;   // a shape's sound or movie
  std::string logged;  // what the ERRORINFO line names
};

// The kind planted at `at`: a FIFO, a folder, a socket, or a symlink to /dev/zero, /etc/passwd or
// `outside`. The ".." kind plants nothing: the deck names the file outside by a path.
void Plant(Kind kind, const std::string& at, const std::string& outside) {
  switch (kind) {
    case Kind::Fifo:
      ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0) << at;
      break;
    case Kind::DevZero:
      fs::create_symlink("/dev/zero", at);
      break;
    case Kind::Folder:
      fs::create_directory(at);
      break;
    case Kind::Socket:
      MakeSocket(at);
      break;
    case Kind::Passwd:
      fs::create_symlink("/etc/passwd", at);
      break;
    case Kind::SymlinkOut:
      fs::create_symlink(outside, at);
      break;
    case Kind::DotDot:
      break;
    case Kind::Huge:
      // Sparse: the zeros cost no disk, and a reader that takes the file whole shows.
      fs::copy_file(outside, at);
      fs::resize_file(at, (uint64_t{256} << 20) + 1);
      break;
    case Kind::Truncated:
      // Cut inside the first frame's picture data.
      WriteAll(at, TwoFrameGif().substr(0, 36));
      break;
  }
}

// The export pages, the pictures and the sound of the deck; files from outside beside the work
// folder, each ending in the marker.
void InstallDeck(const Root& root, Role role, Kind kind, Names& n) {
  const std::string w = root.work();
  const std::string files = w + kFiles + "/";
  fs::create_directory(files);
  WriteAll(w + "vantrelwum.min.js", "//\n");
  WriteAll(w + "media.css", "/**/\n");
  for (int s = 1; s <= 2; ++s) {
    ASSERT_TRUE(WriteJpeg(w + "bg" + std::to_string(s) + ".jpg", 320, 240, 60 * s, 90, 120));
  }
  WriteAll(
      w + "pic.png",
      testsupport::EncodeTestPng(
          40, 30,
          [](int x, int y) {
            return testsupport::Rgb{static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8), 90};
          },
          [](int, int) { return uint8_t{255}; }));
  mediatest::WritePcmWav(files + "tone.wav", mediatest::Sine(22050, 11025, 440, 9000), 1, 22050,
                         16);
  // Files outside the work folder.
  const std::string out = root.path() + "/";
  ASSERT_TRUE(WriteJpeg(out + "outside.jpg", 320, 240, 200, 10, 10));
  WriteAll(out + "outside.png", ReadAll(w + "pic.png"));
  WriteAll(out + "outside.wav", ReadAll(files + "tone.wav"));
  for (const char* name : {"outside.jpg", "outside.png", "outside.wav"}) {
    WriteAll(out + name, ReadAll(out + name) + kMarker);
  }

  n.background = w + "bg1.jpg";
  const std::string page =
      "<html><body>\n<p:sound name=\"tone\" href=\"@LINK@\"></p:sound>\n"
      "</body></html>\n";
  std::string link = n.soundLink;
  switch (role) {
    case Role::Background:
    case Role::ShapePicture: {
      const std::string ext = role == Role::Background ? ".jpg" : ".png";
      std::string& value = role == Role::Background ? n.background : n.shape;
      value = w + "hostile" + ext;
      n.logged = "hostile" + ext;
      if (kind == Kind::Passwd) {
        value = "/etc/passwd";
        n.logged = value;
      } else if (kind == Kind::DotDot) {
        value = w + "../outside" + ext;
        n.logged = "outside" + ext;
      } else {
        Plant(kind, value, out + "outside" + ext);
      }
      break;
    }
    case Role::SlideSound:
      link = "hostile.wav";
      n.logged = "hostile.wav";
      if (kind == Kind::Passwd) {
        link = n.logged = "/etc/passwd";
      } else if (kind == Kind::DotDot) {
        link = "../../outside.wav";
        n.logged = link;
      } else {
        Plant(kind, files + link, out + "outside.wav");
      }
      break;
    case Role::ShapeSound:
    case Role::ShapeMovie: {
      const std::string name = role == Role::ShapeSound ? "hostile.wav" : "hostile.gif";
      n.shape = w + "pic.png";
      n.media = w + name;
      n.logged = name;
      Plant(kind, n.media, "");
      break;
    }
    case Role::ExportPage:
      n.logged = "slide0001.htm";
      if (kind == Kind::DotDot) {
        // The export's own link leads out of the work folder to pages there.
        fs::create_directory(out + "outside_files");
        std::string there = page;
        ReplaceAll(there, "@LINK@", "../outside.wav");
        WriteAll(out + "outside_files/slide0001.htm", there);
        n.filesLink = "../outside_files/filelist.xml";
        n.logged = "outside_files";
      } else {
        std::string there = page;
        ReplaceAll(there, "@LINK@", "../outside.wav");
        WriteAll(out + "outside.htm", there);
        Plant(kind, files + "slide0001.htm", out + "outside.htm");
      }
      break;
  }
  const std::string convertHtm =
      "<html><head><link rel=File-List\n href=\"" + n.filesLink + "\"></head></html>\n";
  WriteAll(w + "convert.htm", convertHtm);
  WriteAll(w + "convert2.htm", convertHtm);
  WriteAll(files + "filelist.xml",
           "<xml>\n <o:File HRef=\"slide0001.htm\"/>\n <o:File HRef=\"slide0002.htm\"/>\n</xml>\n");
  if (!fs::exists(fs::symlink_status(files + "slide0001.htm"))) {
    std::string first = page;
    ReplaceAll(first, "@LINK@", link);
    WriteAll(files + "slide0001.htm", first);
  }
  WriteAll(files + "slide0002.htm", "<html><body>\n</body></html>\n");

  std::vector<std::string> lines = {"LANGUAGE:1",
                                    "SILENTMODE:1",
                                    "LOGFILE:1",
                                    "LOGDIR:" + root.logs(),
                                    "INSTALLDIR:" + w,
                                    "TEMPDIR:" + w,
                                    "PPTVERSION:110",
                                    "FPS:12",
                                    "SAMPLINGRATE:22",
                                    "SIZESCALE:10000",
                                    "SIZEWIDTH:320",
                                    "SIZEHEIGHT:240",
                                    "HTML5:1",
                                    "SLIDECOUNT:2",
                                    "DEBUG:0",
                                    "DIVISION:0",
                                    "SLIDENUM:1",
                                    "SLIDECLICK",
                                    "BACKGROUND:" + n.background};
  if (role == Role::SlideSound || role == Role::ExportPage) lines.push_back("SLIDESOUND:tone");
  if (role == Role::ShapePicture || role == Role::ShapeSound || role == Role::ShapeMovie) {
    lines.insert(lines.end(), {"SHAPE:" + n.shape, "SHAPETYPE:PICTURE", "SHAPELEFT:20",
                               "SHAPETOP:20", "SHAPEWIDTH:80", "SHAPEHEIGHT:60", "SHAPEZORDER:2"});
    if (role == Role::ShapeSound) lines.push_back("SHAPESOUND:" + n.media);
    if (role == Role::ShapeMovie) lines.push_back("SHAPEMOVIE:" + n.media);
    lines.push_back("SHAPEEND");
  }
  lines.insert(lines.end(),
               {"SLIDEEND", "SLIDENUM:2", "SLIDECLICK", "BACKGROUND:" + w + "bg2.jpg", "SLIDEEND"});
  root.Describe(lines);
}

TEST(HostileInput, RefusedWithItsLineAndTheRestOfTheDeckConverted) {
  ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded()) << "libpicconv.so beside the engine";
  std::string passwdHead;
  {
    const std::string passwd = ReadAll("/etc/passwd");
    passwdHead = passwd.substr(0, passwd.find('\n'));
  }
  for (Role role : {Role::Background, Role::ShapePicture, Role::SlideSound, Role::ExportPage,
                    Role::ShapeSound, Role::ShapeMovie}) {
    for (Kind kind : {Kind::Fifo, Kind::DevZero, Kind::Folder, Kind::Socket, Kind::Passwd,
                      Kind::DotDot, Kind::SymlinkOut, Kind::Huge, Kind::Truncated}) {
      // The sound readers' own limit is tested with them.
      if (kind == Kind::Huge && role == Role::SlideSound) continue;
      // A shape's sound or movie: what stands in a file's place, or a movie cut short.
      if (role == Role::ShapeSound || role == Role::ShapeMovie) {
        if (kind != Kind::Fifo && kind != Kind::DevZero && kind != Kind::Folder &&
            !(kind == Kind::Truncated && role == Role::ShapeMovie)) {
          continue;
        }
      } else if (kind == Kind::Truncated) {
        continue;
      }
      SCOPED_TRACE(std::string(KindName(kind)) + " as " + RoleName(role));
      Root root;
      Names names;
      InstallDeck(root, role, kind, names);
      const auto start = std::chrono::steady_clock::now();
      const int32_t rc = stagebuild(root.description().c_str(), (root / "deck.swf").c_str(), 80,
                                    100, 0, 0, 0, 0, 0);
      const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
      EXPECT_EQ(rc, 0) << root.log();
      EXPECT_LT(seconds.count(), 20.0);
      EXPECT_NE(ErrorLineWith(root.log(), names.logged), "") << root.log();

      // The rest of the deck: both slides, slide 2's background.
      const MovieView view = ReadMovie(root / "deck.swf");
      ASSERT_TRUE(view.error.empty()) << view.error;
      EXPECT_GE(view.FrameOf("2.0"), 0);
      EXPECT_FALSE(view.TagsOf(swftest::kTagDefineBitsJpeg2).empty() &&
                   view.TagsOf(swftest::kTagDefineBitsJpeg3).empty());
      // Nothing of it in any output.
      EXPECT_TRUE(view.TagsOf(swftest::kTagDefineSound).empty());
      for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
        const std::string name = fs::relative(entry.path(), root.path()).string();
        if (name.rfind("work", 0) == 0 || name.rfind("logs", 0) == 0 ||
            name.rfind("outside", 0) == 0 || !entry.is_regular_file()) {
          continue;
        }
        const std::string bytes = ReadAll(entry.path().string());
        EXPECT_EQ(bytes.find(kMarker), npos) << name;
        EXPECT_EQ(bytes.find(passwdHead), npos) << name;
      }
    }
  }
}

}  // namespace
}  // namespace conversion_test
