// The XTL timeline: the text form of a show's video (a group of picture clips) and its sound (a
// group of WAV clips). Files are UTF-16LE with a byte-order mark, each line ending in CR LF; the
// engine writes the head and the tail, the frame grabber the video tracks between them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs.h"

namespace media {

struct XtlClip {
  std::string src;  // ANSI path
  double start = 0.0;
  double stop = 0.0;
  double mstart = 0.0;  // offset into the source, seconds
};

struct XtlGroup {
  bool video = false;
  double frameRate = 0.0;  // 0 when not given
  int32_t width = 0;
  int32_t height = 0;
  int32_t samplingRate = 0;  // 0 when not given
  std::vector<std::vector<XtlClip>> tracks;
};

struct XtlTimeline {
  std::vector<XtlGroup> groups;
  // The latest stop of any clip, seconds.
  double Length() const;
};

// Reads our subset: <timeline>, <group> (type, framerate, width, height, samplingrate),
// <track>, <clip> (src, start, stop, mstart), with the XML entities. Text that is not UTF-16LE
// with its mark is read as ANSI. false with a text for a file that is not such a timeline.
bool ParseXtl(std::string_view bytes, XtlTimeline& out, std::string& error);

// One ANSI line as UTF-16LE with CR LF (no terminating zero); false when it does not convert.
bool WriteXtlLine(platform::fs::File& file, std::string_view ansiLine);

// The video group head: framerate "%.1f", width, height, bitdepth 24.
std::string VideoGroupHead(double frameRate, int32_t width, int32_t height);
// The audio group head: a samplingrate only for 11025 and 22050.
std::string AudioGroupHead(int32_t samplingRate);
// A WAV clip: "<clip src=\"...\" start=\"%.2f\" stop=\"%.2f\" mstart=\"0\" />".
std::string SoundClipLine(const std::string& src, double start, double stop);

}  // namespace media
