#include "engine/assembly/fragments.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/tempfiles.h"
#include "platform/fs.h"

namespace assembly {

namespace {

using platform::fs::File;

bool DisplayListOn() { return driver::Settings().DisplayListEnabled != 0; }

// Copies a whole open file in 1024-byte blocks to one output; the copy ends at the first short
// read. 0, or 1 on a failed write.
int32_t CopyBlocks(File& src, swf::OutputFile& out) {
  char buf[1024];
  for (;;) {
    size_t n = src.Read(buf, sizeof buf);
    if (n > 0 && swf::WriteRaw(out, buf, n) != 0) return 1;
    if (n < sizeof buf) return 0;
  }
}

// The shared append: fragment to the movie, then (display list on) its twin to the display list.
int32_t AppendFragment(swf::MovieFilePair& pair, const std::string& path) {
  File src;
  if (!platform::fs::IsRegularFile(path) || !src.Open(path, File::Mode::Read)) return 0;
  if (CopyBlocks(src, pair.movie) != 0) {
    driver::LogError("cannot append fragment " + path);
    return 1;
  }
  src.Close();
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
  if (!out.Open(dst, File::Mode::Append) || !out.Seek(0, SEEK_END)) {
    driver::LogError("cannot open " + dst);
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
      driver::LogError("cannot write " + dst);
      return 1;
    }
    if (n < sizeof buf) return 0;
  }
}

}  // namespace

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

int32_t CopyAnimFrameFragment(const std::string& folder, uint16_t animation, uint16_t frame,
                              const std::string& targetName) {
  std::string from = folder + AnimFrameFragmentName(animation, frame);
  std::string to = folder + targetName;
  if (!platform::fs::CopyFile(from, to, true)) driver::LogError("cannot copy " + from);
  if (DisplayListOn() && !platform::fs::CopyFile(from + ".xml", to + ".xml", true))
    driver::LogError("cannot copy " + from + ".xml");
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
