// Helpers of the end-to-end conversion tests: a fixture work folder copied into a temporary root
// (its folder placeholders pointed at the root), movies read back frame by frame with the
// independent decoder, and small JPEG pictures written with libjpeg.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/driver/entry.h"
#include "tests/entry/entry_util.h"
#include "tests/support/pictures.h"
#include "tests/support/swfdecode.h"
#include "tests/support/swfparser.h"

namespace conversion_test {

using entry_test::Exists;
using entry_test::ReadAll;
using entry_test::WriteAll;

// The root of a conversion test. Every movie the test leaves below it must pass the movie check
// of the independent decoder (characters placed before their definition or defined twice,
// symbol classes out of step with their count, ...): a movie that fails it fails the test.
class Root : public entry_test::Root {
 public:
  ~Root() {
    for (const std::string& complaint : swftest::CheckMoviesBelow(path()))
      ADD_FAILURE() << "movie check: " << complaint;
  }
};

constexpr size_t npos = std::string::npos;

// The folder of the deck's own files beside its movie.
constexpr const char* kFiles = "deck_files";

// The items joined by single spaces (labels, names), for one readable comparison.
inline std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : " ") + item;
  return out;
}

// The movie passes Debian's independent SWF parser.
inline void ExpectSwfParserReads(const std::string& path) {
  if (!swftest::SwfParserAvailable()) {
    ADD_FAILURE() << "swfparser missing (python3-yaswfp)";
    return;
  }
  const swftest::SwfParserResult parsed = swftest::RunSwfParser(path);
  EXPECT_TRUE(parsed.ok) << path << ": " << parsed.problem << "\n" << parsed.output.substr(0, 4000);
}

// ---- Fixtures ----

inline std::string FixtureFolder(const std::string& name) {
  return std::string(QOV_SOURCE_DIR) + "/tests/fixtures/slides/" + name + "/";
}

// The lines of a CRLF text, without their line ends.
inline std::vector<std::string> SplitCrlf(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end == npos ? npos : end - at));
    at = end == npos ? text.size() : end + 2;
  }
  return lines;
}

inline void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

using LineEdit = std::function<void(std::vector<std::string>&)>;

// Copies the fixture's pictures and folders into the root's work folder and writes its description file
// there (CP932 bytes kept, CRLF), with "@WORK@", "@LOGS@" and "@ROOT@" replaced by the root's
// folders (each ending in a separator); edit may change the lines first.
inline void InstallFixture(const Root& root, const std::string& name, const LineEdit& edit = {}) {
  const std::string folder = FixtureFolder(name);
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename() == "convert.txt") continue;
    std::filesystem::copy(entry.path(), root.work() + entry.path().filename().string(),
                          std::filesystem::copy_options::overwrite_existing |
                              std::filesystem::copy_options::recursive);
  }
  std::vector<std::string> lines = SplitCrlf(ReadAll(folder + "convert.txt"));
  ASSERT_FALSE(lines.empty()) << folder;
  if (edit) edit(lines);
  std::string out;
  for (std::string line : lines) {
    ReplaceAll(line, "@WORK@", root.work());
    ReplaceAll(line, "@LOGS@", root.logs());
    ReplaceAll(line, "@ROOT@", root.path() + "/");
    out += line + "\r\n";
  }
  WriteAll(root.description(), out);
}

// The first ERRORINFO line of a log that holds `what`; "" when none does.
inline std::string ErrorLineWith(const std::string& log, const std::string& what) {
  for (const std::string& line : SplitCrlf(log)) {
    if (line.find("ERRORINFO:") != npos && line.find(what) != npos) return line;
  }
  return {};
}

// The line whose key is `key` becomes key + ":" + value (added before DIVISION when missing).
inline void SetKey(std::vector<std::string>& lines, const std::string& key,
                   const std::string& value) {
  for (std::string& line : lines) {
    if (line.rfind(key + ":", 0) == 0 || line == key) {
      line = key + ":" + value;
      return;
    }
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("DIVISION:", 0) == 0) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), key + ":" + value);
      return;
    }
  }
  lines.push_back(key + ":" + value);
}

// The keys of an ActionScript 3 movie, compiled with the compiler installed in `install`.
inline void UseAs3(std::vector<std::string>& lines, const std::string& install) {
  SetKey(lines, "FLASHVERSION", "1");
  SetKey(lines, "ASVERSION", "1");
  SetKey(lines, "INSTALLDIR", install);
}

// Drops slide `slide` (1-based; its SLIDENUM line up to and including its SLIDEEND).
inline void DropSlide(std::vector<std::string>& lines, int slide) {
  int seen = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("SLIDENUM:", 0) != 0 || ++seen != slide) continue;
    size_t end = i;
    while (end < lines.size() && lines[end] != "SLIDEEND") ++end;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i),
                lines.begin() + static_cast<std::ptrdiff_t>(std::min(end + 1, lines.size())));
    return;
  }
}

// Inserts a line into slide `slide` right after its SLIDENUM line.
inline void AddSlideLine(std::vector<std::string>& lines, int slide, const std::string& line) {
  int seen = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("SLIDENUM:", 0) == 0 && ++seen == slide) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i + 1), line);
      return;
    }
  }
}

// The example work folder (examples/deck) as the add-in leaves it, logging into the root's logs/,
// its "@INSTALL@" the install folder given; edit may change the lines first.
inline void InstallExample(const Root& root, const std::string& install, const LineEdit& edit) {
  const std::string folder = std::string(QOV_SOURCE_DIR) + "/examples/deck/work/";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename() == "convert.txt") continue;
    std::filesystem::copy(entry.path(), root.work() + entry.path().filename().string(),
                          std::filesystem::copy_options::recursive);
  }
  std::vector<std::string> lines = SplitCrlf(ReadAll(folder + "convert.txt"));
  ASSERT_FALSE(lines.empty());
  SetKey(lines, "LOGDIR", root.logs());
  edit(lines);
  std::string out;
  for (std::string line : lines) {
    ReplaceAll(line, "@WORK@", root.work());
    ReplaceAll(line, "@INSTALL@", install);
    out += line + "\r\n";
  }
  WriteAll(root.description(), out);
}

inline int32_t Convert(const Root& root, const std::string& output, int32_t compress,
                       int32_t loop) {
  return stagebuild(root.description().c_str(), output.c_str(), 80, 100, compress, 0, loop, 0, 0);
}

// ---- Pictures ----

// A baseline JPEG of a colour gradient.
inline bool WriteJpeg(const std::string& path, int width, int height, int red, int green,
                      int blue) {
  return testsupport::WriteTestJpeg(
      path, width, height,
      {static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)});
}

struct JpegSize {
  int width = 0, height = 0;
  bool operator==(const JpegSize&) const = default;
};
// The frame size of the first SOF segment, walking the markers (an SOI/EOI pair in front, as
// some writers put it, is skipped); 0 x 0 when none is found.
inline JpegSize ReadJpegSize(const swftest::Bytes& image) {
  size_t at = 0;
  while (at + 4 <= image.size() && image[at] == 0xFF) {
    const uint8_t marker = image[at + 1];
    if (marker == 0xD8 || marker == 0xD9) {
      at += 2;
      continue;
    }
    const size_t length = (static_cast<size_t>(image[at + 2]) << 8) | image[at + 3];
    if (marker >= 0xC0 && marker <= 0xC2 && at + 9 <= image.size()) {
      return {(image[at + 7] << 8) | image[at + 8], (image[at + 5] << 8) | image[at + 6]};
    }
    if (marker == 0xDA) break;  // entropy-coded data follows
    at += 2 + length;
  }
  return {};
}

// ---- Movies read back ----

struct Frame {
  std::vector<const swftest::Tag*> tags;  // the frame's tags, its ShowFrame left out
  std::vector<std::string> labels;
  std::vector<swftest::Action> actions;  // of its DoAction tags, in order
};

struct MovieView {
  swftest::Movie movie;
  std::vector<Frame> frames;  // one per ShowFrame
  std::vector<std::string> labels;
  std::string error;       // the decoder refused the file: nothing else is filled
  std::string checkError;  // CheckMovie's complaint about a tag of the parsed movie

  // Index of the frame carrying the label, -1 when none does.
  int FrameOf(const std::string& label) const {
    for (size_t i = 0; i < frames.size(); ++i) {
      for (const std::string& l : frames[i].labels) {
        if (l == label) return static_cast<int>(i);
      }
    }
    return -1;
  }
  std::vector<const swftest::Tag*> TagsOf(uint16_t code) const {
    std::vector<const swftest::Tag*> out;
    for (const swftest::Tag& tag : movie.tags) {
      if (tag.code == code) out.push_back(&tag);
    }
    return out;
  }
};

// Reads a movie (a CWS one is inflated) and splits it into frames. `error` says why the file
// could not be read, `checkError` what a tag's own decoder refused (the frames are still there);
// tags after the last ShowFrame (End) belong to no frame.
inline MovieView ReadMovie(const std::string& path) {
  MovieView view;
  auto parsed = swftest::ParseMovieFile(path);
  if (!parsed.ok()) {
    view.error = parsed.error;
    return view;
  }
  view.movie = std::move(parsed.value);
  view.checkError = swftest::CheckMovie(view.movie);
  Frame current;
  for (const swftest::Tag& tag : view.movie.tags) {
    if (tag.code == swftest::kTagShowFrame) {
      view.frames.push_back(std::move(current));
      current = Frame{};
      continue;
    }
    current.tags.push_back(&tag);
    if (tag.code == swftest::kTagFrameLabel) {
      auto label = swftest::DecodeFrameLabel(tag);
      if (label.ok()) {
        current.labels.push_back(label.value.name);
        view.labels.push_back(label.value.name);
      }
    } else if (tag.code == swftest::kTagDoAction) {
      auto actions = swftest::DecodeDoAction(tag);
      if (actions.ok()) {
        current.actions.insert(current.actions.end(), actions.value.begin(), actions.value.end());
      }
    }
  }
  return view;
}

// The byte code of each DoABC tag of the movie, decoded; a tag that does not decode is a failure
// of the test.
inline std::vector<swftest::Abc> AbcBlocks(const MovieView& view) {
  std::vector<swftest::Abc> blocks;
  for (const swftest::Tag* tag : view.TagsOf(swftest::kTagDoAbc)) {
    const auto doAbc = swftest::DecodeDoAbc(*tag);
    EXPECT_TRUE(doAbc.ok()) << doAbc.error;
    auto abc = swftest::DecodeAbc(doAbc.value.abc);
    EXPECT_TRUE(abc.ok()) << abc.error;
    blocks.push_back(std::move(abc.value));
  }
  return blocks;
}

inline bool HasAction(const std::vector<swftest::Action>& actions, uint8_t code) {
  for (const swftest::Action& a : actions) {
    if (a.code == code) return true;
  }
  return false;
}

// A jump to label that plays on: GotoLabel label followed by Play, or label pushed right before a
// GotoFrame2 with its play flag.
inline bool JumpsToLabelAndPlays(const std::vector<swftest::Action>& actions,
                                 const std::string& label) {
  for (size_t i = 0; i + 1 < actions.size(); ++i) {
    const swftest::Action& a = actions[i];
    const swftest::Action& next = actions[i + 1];
    if (a.code == swftest::kActionGotoLabel && !a.strings.empty() && a.strings[0] == label &&
        next.code == swftest::kActionPlay) {
      return true;
    }
    if (a.code == swftest::kActionPush && !a.values.empty() &&
        a.values.back().type == swftest::PushValue::kString && a.values.back().text == label &&
        next.code == swftest::kActionGotoFrame2 && !next.ints.empty() && (next.ints[0] & 1) != 0) {
      return true;
    }
  }
  return false;
}

// Every string the actions push.
inline std::vector<std::string> PushedStrings(const std::vector<swftest::Action>& actions) {
  std::vector<std::string> out;
  for (const swftest::Action& a : actions) {
    if (a.code != swftest::kActionPush) continue;
    for (const swftest::PushValue& v : a.values) {
      if (v.type == swftest::PushValue::kString) out.push_back(v.text);
    }
  }
  return out;
}

// Loads of `url` into some target: a GetURL2 whose pushed URL is url (AVM1 loadMovie).
inline bool LoadsMovie(const std::vector<swftest::Action>& actions, const std::string& url) {
  bool pushed = false;
  for (const swftest::Action& a : actions) {
    if (a.code == swftest::kActionPush) {
      for (const swftest::PushValue& v : a.values) {
        if (v.type == swftest::PushValue::kString && v.text == url) pushed = true;
      }
    } else if (a.code == swftest::kActionGetUrl2 && pushed) {
      return true;
    }
  }
  return false;
}

// The placements (PlaceObject2 with a character) of a frame.
inline std::vector<swftest::PlaceObject> Placements(const Frame& frame, int swfVersion) {
  std::vector<swftest::PlaceObject> out;
  for (const swftest::Tag* tag : frame.tags) {
    if (tag->code != swftest::kTagPlaceObject2) continue;
    auto place = swftest::DecodePlaceObject2(*tag, swfVersion);
    if (place.ok() && place.value.hasCharacter) out.push_back(place.value);
  }
  return out;
}

// True when some PlaceObject2 of the movie places character id at (x, y) pixels.
inline bool PlacedAt(const MovieView& view, uint16_t id, int x, int y) {
  for (const swftest::Tag* tag : view.TagsOf(swftest::kTagPlaceObject2)) {
    auto p = swftest::DecodePlaceObject2(*tag, view.movie.header.version);
    if (p.ok() && p.value.hasCharacter && p.value.characterId == id &&
        p.value.matrix.translateX == x * 20 && p.value.matrix.translateY == y * 20) {
      return true;
    }
  }
  return false;
}

// The bitmap ids a shape's fills use.
inline std::vector<uint16_t> ShapeBitmaps(const MovieView& view, uint16_t shapeId) {
  std::vector<uint16_t> out;
  for (uint16_t code : {swftest::kTagDefineShape, swftest::kTagDefineShape2,
                        swftest::kTagDefineShape3, swftest::kTagDefineShape4}) {
    for (const swftest::Tag* tag : view.TagsOf(code)) {
      auto shape = swftest::DecodeDefineShape(*tag);
      if (!shape.ok() || shape.value.id != shapeId) continue;
      for (const swftest::FillStyle& fill : shape.value.shape.fills) {
        if (fill.type >= 0x40 && fill.type <= 0x43) out.push_back(fill.bitmapId);
      }
    }
  }
  return out;
}

// Every regular file below folder, as paths relative to it.
inline std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) {
      out.push_back(std::filesystem::relative(it->path(), folder, ec).string());
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Shape pictures on four slides, HTML5 on, twins resized to half the slide's scale by the
// picconv3 program: PNG twins by each route (a picture, a group with its x-PNG copy, a table), a
// metafile and a WMF, an EMF without twin (its PNG route fails first: log lines), a native
// rectangle (converted ahead for nothing), a picture whose files are missing, and slide 3's
// second use of slide 1's twin, which the flow resizes again meanwhile.
inline void InstallShapeDeck(const Root& root) {
  using testsupport::Rgb;
  const std::string w = root.work();
  const std::string install = root / "install/";
  std::filesystem::create_directories(install);
  std::filesystem::copy_file(std::string(QOV_BINARY_DIR) + "/picconv3", install + "picconv3");
  WriteAll(install + "vantrelwum.min.js", "// player\n");
  WriteAll(install + "media.css", "/* style */\n");
  for (const char* name : {"pic", "grp", "tab"}) {
    const int seed = name[0];
    WriteAll(w + name + ".png",
             testsupport::EncodeTestPng(
                 48, 36,
                 [seed](int x, int y) {
                   return Rgb{static_cast<uint8_t>(x * 5 + seed), static_cast<uint8_t>(y * 7), 200};
                 },
                 [](int x, int) { return static_cast<uint8_t>(x * 5); }));
  }
  const std::string ellipse =
      testsupport::WmfRecord(0x02FC, {0, 0x00FF, 0x0000, 0}) + testsupport::WmfRecord(0x012D, {0}) +
      testsupport::WmfRecord(0x0418, {40, 60, 0, 0}) + testsupport::WmfRecord(0x0000, {});
  WriteAll(w + "oval.wmf", testsupport::PlaceableWmf(60, 40, ellipse, 1));
  const std::string rect = testsupport::EmfRecord(39, {1, 0, 0x00FF00, 0}) +
                           testsupport::EmfRecord(37, {1}) +
                           testsupport::EmfRecord(43, {0, 0, 49, 29});
  WriteAll(w + "box.emf", testsupport::TestEmf(50, 30, rect, 2));
  std::vector<std::string> lines = {"LANGUAGE:1",
                                    "SILENTMODE:1",
                                    "LOGFILE:1",
                                    "LOGDIR:" + root.logs(),
                                    "INSTALLDIR:" + install,
                                    "TEMPDIR:" + w,
                                    "PPTVERSION:140",
                                    "FPS:12",
                                    "SIZESCALE:5000",
                                    "SIZEWIDTH:320",
                                    "SIZEHEIGHT:240",
                                    "IMAGETYPE:0",
                                    "HTML5:1",
                                    "SLIDECOUNT:4",
                                    "DEBUG:0",
                                    "DIVISION:0"};
  int z = 0;
  auto shape = [&](const std::string& picture, const std::string& type,
                   std::vector<std::string> keys) {
    lines.push_back("SHAPE:" + w + picture);
    lines.push_back("SHAPETYPE:" + type);
    keys.insert(keys.end(), {"SHAPELEFT:20", "SHAPETOP:20", "SHAPEWIDTH:80", "SHAPEHEIGHT:60",
                             "SHAPEZORDER:" + std::to_string(z += 2), "SHAPEEND"});
    lines.insert(lines.end(), keys.begin(), keys.end());
  };
  for (int n = 1; n <= 4; ++n) {
    char bg[32];
    std::snprintf(bg, sizeof bg, "bg%08d.jpg", n);
    ASSERT_TRUE(WriteJpeg(w + bg, 96, 72, n * 30, 90, 200 - n * 20));
    lines.insert(lines.end(),
                 {"SLIDENUM:" + std::to_string(n), "SLIDETIME:1", "BACKGROUND:" + w + bg});
    z = 0;
    if (n == 1) {
      shape("pic.emf", "PICTURE", {"LINECOLOR:0x102030"});
      shape("grp.emf", "GROUP", {"FILLFORMAT:GRADIENT"});
    } else if (n == 2) {
      shape("tab.emf", "TABLE", {});
      shape("oval.wmf", "PICTURE", {});
      shape("box.emf", "PICTURE", {"SHAPEROTATION:30"});
    } else if (n == 3) {
      shape("pic.emf", "PICTURE", {});
      shape("gone.emf", "PICTURE", {});
      shape("r.emf", "AUTOSHAPE", {"SHAPEAUTOSHAPETYPE:RECTANGLE", "FILLFORMAT:SOLID"});
    }
    lines.push_back("SLIDEEND");
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  WriteAll(root.description(), text);
}

}  // namespace conversion_test
