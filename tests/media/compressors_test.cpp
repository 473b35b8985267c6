/*
 * Checks the list of video compressors offered by index against the encoders that libavcodec
 * itself reports. The names are collected by walking GetCompressorName from index 1 until it
 * fails, then compared with VideoCompressorNames and with the library's own iteration. Further
 * tests cover the edges of the index range, where a failed call must leave the caller's buffer as
 * it was, and the check for the timeline renderer.
 */
#include "engine/media/compressors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

std::vector<std::string> NamesByIndex() {
  std::vector<std::string> names;
  char buffer[256];
  // Indexes count from 1, and the first non-zero result ends the walk, so a failure in the middle
  // would shorten the list.
  for (int32_t i = 1; GetCompressorName(buffer, i) == 0; ++i) names.emplace_back(buffer);
  return names;
}

TEST(CompressorsTest, NamesAreFfmpegVideoEncodersInLibraryOrder) {
  const std::vector<std::string> names = NamesByIndex();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names, media::VideoCompressorNames());
  EXPECT_EQ(names, NamesByIndex());  // the same order on every walk

  // Each is a video encoder of the library, met in the library's own order, once.
  std::vector<std::string> libraryOrder;
  // The iterator keeps its place in this pointer and starts from the beginning when it is null.
  void* state = nullptr;
  while (const AVCodec* codec = av_codec_iterate(&state)) {
    // The iteration yields decoders and audio codecs as well, hence both conditions.
    if (av_codec_is_encoder(codec) && codec->type == AVMEDIA_TYPE_VIDEO) {
      libraryOrder.emplace_back(codec->name);
    }
  }
  // This position only moves forward and steps past each match, so a name out of order runs off
  // the end and fails the assertion.
  size_t at = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    while (at < libraryOrder.size() && libraryOrder[at] != name) ++at;
    ASSERT_LT(at, libraryOrder.size()) << "not a video encoder, or out of order";
    ++at;
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(codec->capabilities &
                  (AV_CODEC_CAP_HARDWARE | AV_CODEC_CAP_HYBRID | AV_CODEC_CAP_EXPERIMENTAL),
              0);
    // A null entry at index 0 means the codec lists no hardware configuration at all.
    EXPECT_EQ(avcodec_get_hw_config(codec, 0), nullptr);
    EXPECT_LE(name.size(), media::kCompressorNameMax);
    // Hardware wrappers need a device to open.
    for (const std::string suffix : {"_omx", "_v4l2m2m", "_vaapi", "_nvenc", "_qsv", "_amf",
                                     "_cuvid", "_mediacodec", "_videotoolbox"}) {
      // The length test comes first because the subtraction would wrap around for a name shorter
      // than the suffix.
      EXPECT_FALSE(name.size() > suffix.size() &&
                   name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
    }
  }
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  // Encoders any AVI writer holds: uncompressed-style and MPEG-4 part 2.
  EXPECT_NE(std::find(names.begin(), names.end(), "rawvideo"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "mpeg4"), names.end());
  // Audio encoders are not compressors here.
  EXPECT_EQ(std::find(names.begin(), names.end(), "pcm_s16le"), names.end());
}

TEST(CompressorsTest, IndexZeroAndPastTheEndLeaveTheBuffer) {
  const size_t count = media::VideoCompressorNames().size();
  char buffer[256];
  // A known text in the buffer makes a write by a failing call visible.
  std::strcpy(buffer, "unchanged");
  // Index 0 has a result of its own, 1, while a negative index, one past the end and a null buffer
  // all give 2.
  EXPECT_EQ(GetCompressorName(buffer, 0), 1);
  EXPECT_STREQ(buffer, "unchanged");
  EXPECT_EQ(GetCompressorName(buffer, static_cast<int32_t>(count) + 1), 2);
  EXPECT_STREQ(buffer, "unchanged");
  EXPECT_EQ(GetCompressorName(buffer, -1), 2);
  EXPECT_STREQ(buffer, "unchanged");
  EXPECT_EQ(GetCompressorName(nullptr, 1), 2);
  // With indexes from 1, the count itself is the last valid index.
  EXPECT_EQ(GetCompressorName(buffer, static_cast<int32_t>(count)), 0);
  EXPECT_EQ(buffer, media::VideoCompressorNames().back());
}

TEST(CompressorsTest, TimelineRendererPresent) {
  EXPECT_TRUE(media::TimelineRendererPresent());
  // The exported check turns the sense round: 0 means the renderer is present.
  EXPECT_EQ(CheckDES(), 0);
}

}  // namespace
