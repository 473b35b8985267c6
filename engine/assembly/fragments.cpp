#include "engine/assembly/fragments.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/tempfiles.h"
#include "engine/core/writefailure.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/placementhold.h"
#include "platform/fs.h"

namespace assembly {

namespace {

using platform::fs::File;

bool DisplayListOn() { return driver::Settings().DisplayListEnabled != 0; }

// The shared append: fragment to the movie, then (display list on) its twin to the display list.
int32_t AppendFragment(swf::MovieFilePair& pair, const std::string& path) {
  if (pair.hold.on) {
    // Its placements join the frame's others, one per depth.
    std::string stream;
    if (!platform::fs::IsRegularFile(path) || !platform::fs::ReadFile(path, stream)) return 0;
    if (swf::WriteTagStream(pair, swf::Bytes(stream.begin(), stream.end())) != 0) {
      driver::LogError("cannot append fragment " + path);
      return 1;
    }
  } else {
    File src;
    if (!platform::fs::IsRegularFile(path) || !src.Open(path, File::Mode::Read)) return 0;
    if (CopyBlocks(src, pair.movie) != 0) {
      driver::LogError("cannot append fragment " + path);
      return 1;
    }
  }
  if (!DisplayListOn() || !pair.displayList.IsOpen()) return 0;
  std::string twin = path + ".xml";
  File tsrc;
  if (!platform::fs::IsRegularFile(twin) || !tsrc.Open(twin, File::Mode::Read)) return 0;
  if (CopyBlocks(tsrc, pair.displayList) != 0) {
    driver::LogError("cannot append fragment display list " + twin);
    return 1;
  }
  return 0;
}

// Tag codes that define a character or data a later tag refers to.
constexpr uint16_t kDefinitionTags[] = {2,  6,  7,  8,  10, 11, 13, 14, 17, 20, 21, 22,
                                        23, 32, 33, 34, 35, 36, 37, 39, 46, 48, 60, 62,
                                        73, 74, 75, 78, 83, 84, 87, 88, 90, 91};

bool IsDefinitionTag(uint16_t code) {
  return std::find(std::begin(kDefinitionTags), std::end(kDefinitionTags), code) !=
         std::end(kDefinitionTags);
}

// Calls take(code, offset, size, bodyOffset) for each whole tag of a tag stream, in order (a
// truncated last tag is left out).
template <class Take>
void ForEachTag(const std::string& stream, Take take) {
  size_t at = 0;
  while (at + 2 <= stream.size()) {
    const auto byte = [&](size_t i) {
      return static_cast<uint32_t>(static_cast<uint8_t>(stream[i]));
    };
    const uint32_t head = byte(at) | byte(at + 1) << 8;
    size_t header = 2;
    uint64_t length = head & 0x3F;
    if (length == 0x3F) {
      if (at + 6 > stream.size()) break;
      length = byte(at + 2) | byte(at + 3) << 8 | byte(at + 4) << 16 | byte(at + 5) << 24;
      header = 6;
    }
    if (length > stream.size() - at - header) break;
    const size_t whole = header + static_cast<size_t>(length);
    take(static_cast<uint16_t>(head >> 6), at, whole, at + header);
    at += whole;
  }
}

// The defining tags of a tag stream (`definitions`) or all the others, whole tags only.
std::string DefinitionTags(const std::string& stream, bool definitions) {
  std::string out;
  ForEachTag(stream, [&](uint16_t code, size_t at, size_t whole, size_t) {
    if (IsDefinitionTag(code) == definitions) out.append(stream, at, whole);
  });
  return out;
}

// The twin's lines that do not belong to the display list's own tags (`definitions`), or those
// that do.
std::string DefinitionLines(const std::string& twin, bool definitions) {
  std::string out;
  size_t at = 0;
  while (at < twin.size()) {
    size_t end = twin.find('\n', at);
    end = end == std::string::npos ? twin.size() : end + 1;
    const std::string_view line(twin.data() + at, end - at);
    const bool displayTag = line.starts_with("<po") || line.starts_with("<ro>") ||
                            line.starts_with("<lbl>") || line.starts_with("<showframe");
    if (displayTag != definitions) out.append(line);
    at = end;
  }
  return out;
}

swf::MovieFilePair OpenAtEnd(const std::string& path) {
  swf::MovieFilePair pair = swf::OpenOrCreateMovieFilePair(path);
  if (pair.movie.IsOpen()) pair.movie.file.Seek(0, SEEK_END);
  if (DisplayListOn() && pair.displayList.IsOpen()) pair.displayList.file.Seek(0, SEEK_END);
  return pair;
}

// Appends the file src to the end of dst (created when missing); 0 or 1.
int32_t AppendWholeFile(const std::string& src, const std::string& dst) {
  File in;
  File out;
  // A fragment that cannot take the bytes leaves frames out: a write failure.
  if (!out.Open(dst, File::Mode::Append) || !out.Seek(0, SEEK_END)) {
    driver::NoteWriteFailure(dst);
    return 1;
  }
  if (!platform::fs::IsRegularFile(src) || !in.Open(src, File::Mode::Read)) {
    driver::LogError("cannot open " + src);
    return 1;
  }
  char buf[1024];
  for (;;) {
    size_t n = in.Read(buf, sizeof buf);
    if (n > 0 && !out.Write(buf, n)) {
      driver::NoteWriteFailure(dst);
      return 1;
    }
    if (n < sizeof buf) return 0;
  }
}

}  // namespace

int32_t CopyBlocks(File& src, swf::OutputFile& out) {
  char buf[1024];
  for (;;) {
    size_t n = src.Read(buf, sizeof buf);
    if (n > 0 && swf::WriteRaw(out, buf, n) != 0) return 1;
    if (n < sizeof buf) return 0;
  }
}

std::string AnimFrameFragmentName(uint16_t animation, uint16_t frame) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "AN%04u%05u", static_cast<unsigned>(animation),
                static_cast<unsigned>(frame));
  std::string name = buf;
  name.insert(8, ".");
  return name;
}

std::string AnimEndFragmentName(uint16_t animation) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "ANIM%04u.END", static_cast<unsigned>(animation));
  return buf;
}

std::string AnimSp1FragmentName(uint16_t animation) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "ANIM%04u.SP1", static_cast<unsigned>(animation));
  return buf;
}

std::string SlideEndFragmentName(uint16_t slide) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04u.END", static_cast<unsigned>(slide));
  return buf;
}

swf::MovieFilePair CreateAnimFrameFragment(const std::string& folder, uint16_t animation,
                                           uint16_t frame) {
  return swf::CreateTempMovieFilePair(folder + AnimFrameFragmentName(animation, frame), folder);
}

swf::MovieFilePair CreateAnimEndFragment(const std::string& folder, uint16_t animation) {
  return swf::CreateTempMovieFilePair(folder + AnimEndFragmentName(animation), folder);
}

swf::MovieFilePair CreateAnimSp1Fragment(const std::string& folder, uint16_t animation) {
  return swf::CreateTempMovieFilePair(folder + AnimSp1FragmentName(animation), folder);
}

int32_t CreateAnimAllEndFragment(const std::string& folder) {
  swf::MovieFilePair pair = swf::CreateTempMovieFilePair(folder + kAnimAllEndFragment, folder);
  swf::CloseMovieFilePair(pair);
  return 0;
}

int32_t CreateSlideEndFragment(const std::string& folder, uint16_t slide) {
  std::string path = folder + SlideEndFragmentName(slide);
  File f = driver::CreateTrackedFile(path, File::Mode::Write, folder);
  if (!f.IsOpen()) driver::LogError("cannot create " + path);
  return 0;
}

swf::MovieFilePair OpenAnimFrameFragment(const std::string& folder, uint16_t animation,
                                         uint16_t frame) {
  return OpenAtEnd(folder + AnimFrameFragmentName(animation, frame));
}

swf::MovieFilePair OpenAnimEndFragment(const std::string& folder, uint16_t animation) {
  return OpenAtEnd(folder + AnimEndFragmentName(animation));
}

swf::MovieFilePair OpenAnimAllEndFragment(const std::string& folder) {
  return OpenAtEnd(folder + kAnimAllEndFragment);
}

int32_t AppendAnimFrameFragment(swf::MovieFilePair& pair, uint16_t animation, uint16_t frame,
                                const std::string& folder) {
  return AppendFragment(pair, folder + AnimFrameFragmentName(animation, frame));
}

namespace {

// One half of a frame fragment: its definitions or everything else.
int32_t AppendFramePart(swf::MovieFilePair& pair, uint16_t animation, uint16_t frame,
                        const std::string& folder, bool definitions) {
  const std::string path = folder + AnimFrameFragmentName(animation, frame);
  std::string stream;
  if (!platform::fs::IsRegularFile(path) || !platform::fs::ReadFile(path, stream)) return 0;
  const std::string tags = DefinitionTags(stream, definitions);
  // Tag by tag, so that a placement hold takes the part's placements (the same bytes without one).
  if (!tags.empty() && swf::WriteTagStream(pair, swf::Bytes(tags.begin(), tags.end())) != 0) {
    driver::LogError("cannot append part of " + path);
    return 1;
  }
  if (!DisplayListOn() || !pair.displayList.IsOpen()) return 0;
  std::string twin;
  if (!platform::fs::IsRegularFile(path + ".xml") || !platform::fs::ReadFile(path + ".xml", twin))
    return 0;
  const std::string lines = DefinitionLines(twin, definitions);
  if (!lines.empty() && swf::WriteRaw(pair.displayList, lines.data(), lines.size()) != 0) {
    driver::LogError("cannot append part of " + path + ".xml");
    return 1;
  }
  return 0;
}

}  // namespace

std::vector<uint16_t> AnimFramePlacedDepths(uint16_t animation, uint16_t frame,
                                            const std::string& folder) {
  std::string stream;
  const std::string path = folder + AnimFrameFragmentName(animation, frame);
  std::vector<uint16_t> depths;
  if (!platform::fs::IsRegularFile(path) || !platform::fs::ReadFile(path, stream)) return depths;
  ForEachTag(stream, [&](uint16_t code, size_t at, size_t whole, size_t body) {
    // PlaceObject2: flags (0x01 move, 0x02 character), then the depth.
    if (code != swf::kTagPlaceObject2 || at + whole < body + 3) return;
    const auto flags = static_cast<uint8_t>(stream[body]);
    if ((flags & 0x03) != 0x02) return;
    depths.push_back(static_cast<uint16_t>(static_cast<uint8_t>(stream[body + 1]) |
                                           static_cast<uint8_t>(stream[body + 2]) << 8));
  });
  return depths;
}

int32_t AppendAnimFrameDefinitions(swf::MovieFilePair& pair, uint16_t animation, uint16_t frame,
                                   const std::string& folder) {
  return AppendFramePart(pair, animation, frame, folder, true);
}

int32_t AppendAnimFrameWithoutDefinitions(swf::MovieFilePair& pair, uint16_t animation,
                                          uint16_t frame, const std::string& folder) {
  return AppendFramePart(pair, animation, frame, folder, false);
}

int32_t AppendAnimEndFragment(swf::MovieFilePair& pair, uint16_t animation,
                              const std::string& folder) {
  return AppendFragment(pair, folder + AnimEndFragmentName(animation));
}

int32_t AppendAnimSp1Fragment(swf::MovieFilePair& pair, uint16_t animation,
                              const std::string& folder) {
  return AppendFragment(pair, folder + AnimSp1FragmentName(animation));
}

int32_t AppendAnimAllEndFragment(swf::MovieFilePair& pair, const std::string& folder) {
  return AppendFragment(pair, folder + kAnimAllEndFragment);
}

int32_t AppendSlideEndFragment(swf::MovieFilePair& pair, const std::string& folder,
                               uint16_t slide) {
  return AppendFragment(pair, folder + SlideEndFragmentName(slide));
}

namespace {

// The animation number of a fragment's name (its twin's too): a frame fragment, an end or a
// next-step fragment; nothing for any other name (ANIMALL.END among them).
std::optional<uint16_t> AnimationOfFragment(std::string_view name) {
  if (name.ends_with(".xml")) name.remove_suffix(4);
  if (!name.starts_with("AN")) return std::nullopt;
  const auto number = [](std::string_view digits) -> std::optional<uint32_t> {
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    uint32_t n = 0;
    for (char ch : digits) {
      if (ch < '0' || ch > '9') return std::nullopt;
      n = n * 10 + static_cast<uint32_t>(ch - '0');
    }
    if (n > 0xFFFF) return std::nullopt;
    return n;
  };
  if (name.starts_with("ANIM") && name.size() > 8) {
    const std::optional<uint32_t> n = number(name.substr(4, name.size() - 8));
    if (n && (name == AnimEndFragmentName(static_cast<uint16_t>(*n)) ||
              name == AnimSp1FragmentName(static_cast<uint16_t>(*n)))) {
      return static_cast<uint16_t>(*n);
    }
    return std::nullopt;
  }
  // "AN" + animation (4 or 5 digits) + frame (5 digits), a dot before index 8.
  if (name.size() < 12 || name[8] != '.') return std::nullopt;
  std::string digits(name.substr(2));
  digits.erase(6, 1);
  const std::optional<uint32_t> animation =
      number(std::string_view(digits).substr(0, digits.size() - 5));
  const std::optional<uint32_t> frame = number(std::string_view(digits).substr(digits.size() - 5));
  if (!animation || !frame) return std::nullopt;
  const auto a = static_cast<uint16_t>(*animation);
  if (name != AnimFrameFragmentName(a, static_cast<uint16_t>(*frame))) return std::nullopt;
  return a;
}

}  // namespace

int32_t DeleteAnimFragments(const std::string& folder, uint16_t first, uint16_t last) {
  int32_t rc = 0;
  for (const std::string& name : platform::fs::ListDir(folder)) {
    const std::optional<uint16_t> animation = AnimationOfFragment(name);
    if (!animation || *animation < first || *animation > last) continue;
    if (!platform::fs::RemoveFile(folder + name)) {
      driver::LogError("cannot delete fragment " + folder + name);
      rc = 1;
    }
  }
  return rc;
}

int32_t DeleteTextBackgroundCopy(const std::string& folder) {
  int32_t rc = 0;
  const std::string saved = folder + kTextBackgroundCopy;
  for (const std::string& path : {saved, saved + ".xml"}) {
    if (platform::fs::IsRegularFile(path) && !platform::fs::RemoveFile(path)) {
      driver::LogError("cannot delete " + path);
      rc = 1;
    }
  }
  return rc;
}

int32_t CopyAnimFrameFragment(const std::string& folder, uint16_t animation, uint16_t frame,
                              const std::string& targetName) {
  std::string from = folder + AnimFrameFragmentName(animation, frame);
  std::string to = folder + targetName;
  // A fragment that is there but cannot be copied is a write failure; one that is not there is
  // left out with its line.
  for (const std::string& suffix : {std::string(), std::string(".xml")}) {
    if (!suffix.empty() && !DisplayListOn()) break;
    if (platform::fs::CopyFile(from + suffix, to + suffix, true)) continue;
    if (platform::fs::IsRegularFile(from + suffix)) {
      driver::NoteWriteFailure(to + suffix);
    } else {
      driver::LogError("cannot copy " + from + suffix);
    }
  }
  return 0;
}

int32_t AppendFileToAnimFrameFragment(const std::string& folder, uint16_t animation, uint16_t frame,
                                      const std::string& sourceName) {
  std::string fragment = folder + AnimFrameFragmentName(animation, frame);
  std::string source = folder + sourceName;
  if (AppendWholeFile(source, fragment) != 0) return 1;
  if (!DisplayListOn()) return 0;
  return AppendWholeFile(source + ".xml", fragment + ".xml");
}

}  // namespace assembly
