/*
 * Groups a decoded tag list into frames and reads labels, actions and placements out of them.
 * SplitFrames comes first; the readers take one of its frames, or its whole list, and decode the
 * matching tags anew on each call. A tag that fails to decode is a non-fatal test failure, so the
 * reader carries on with the rest. CopyWithStopAt works on the movie's raw bytes instead, finding
 * each tag by its offset.
 */
#include "tests/support/swfframes.h"

#include <gtest/gtest.h>

namespace swftest {

std::vector<FrameTags> SplitFrames(const std::vector<Tag>& tags) {
  // Starting with one empty frame keeps back() valid. N ShowFrames give N + 1 elements: A,
  // ShowFrame, B, ShowFrame, End becomes {A}, {B}, {}.
  std::vector<FrameTags> frames(1);
  for (const Tag& tag : tags) {
    if (tag.code == kTagEnd) break;
    if (tag.code == kTagShowFrame) {
      frames.emplace_back();
    } else {
      frames.back().push_back(tag);
    }
  }
  return frames;
}

std::vector<std::string> FrameLabels(const FrameTags& frame) {
  std::vector<std::string> out;
  for (const Tag& tag : frame) {
    if (tag.code != kTagFrameLabel) continue;
    const auto label = DecodeFrameLabel(tag);
    EXPECT_TRUE(label.ok()) << label.error;
    out.push_back(label.value.name);
  }
  return out;
}

std::vector<std::pair<std::string, size_t>> LabelsByFrame(const std::vector<FrameTags>& frames) {
  std::vector<std::pair<std::string, size_t>> out;
  for (size_t f = 0; f < frames.size(); ++f) {
    for (std::string& label : FrameLabels(frames[f])) out.emplace_back(std::move(label), f);
  }
  return out;
}

int FrameOfLabel(const std::vector<FrameTags>& frames, const std::string& label) {
  for (size_t f = 0; f < frames.size(); ++f) {
    for (const std::string& l : FrameLabels(frames[f])) {
      if (l == label) return static_cast<int>(f);
    }
  }
  return -1;
}

std::vector<Action> FrameActions(const FrameTags& frame) {
  std::vector<Action> out;
  for (const Tag& tag : frame) {
    if (tag.code != kTagDoAction) continue;
    const auto decoded = DecodeDoAction(tag);
    EXPECT_TRUE(decoded.ok()) << decoded.error;
    out.insert(out.end(), decoded.value.begin(), decoded.value.end());
  }
  return out;
}

bool HasStop(const FrameTags& frame) {
  for (const Tag& tag : frame) {
    if (tag.code != kTagDoAction) continue;
    const auto actions = DecodeDoAction(tag);
    EXPECT_TRUE(actions.ok()) << actions.error;
    // A Stop that shares its DoAction with other actions does not count, such as one that follows
    // a load in the same tag.
    if (actions.value.size() == 1 && actions.value[0].code == kActionStop) return true;
  }
  return false;
}

std::vector<PlaceObject> FramePlacements(const FrameTags& frame, int swfVersion) {
  std::vector<PlaceObject> out;
  for (const Tag& tag : frame) {
    if (tag.code != kTagPlaceObject2) continue;
    const auto place = DecodePlaceObject2(tag, swfVersion);
    EXPECT_TRUE(place.ok()) << place.error;
    out.push_back(place.value);
  }
  return out;
}

Bytes CopyWithStopAt(const Movie& movie, size_t frame) {
  if (movie.header.size < 8 || movie.header.size > movie.data.size()) return {};
  Bytes out(movie.data.begin(), movie.data.begin() + static_cast<std::ptrdiff_t>(movie.header.size));
  out[0] = 'F';  // the copy is written uncompressed
  size_t shown = 0;
  bool added = false;
  for (const Tag& tag : movie.tags) {
    // The counter moves only on a ShowFrame, so it holds the index of the frame being closed. The
    // Stop goes in before that ShowFrame; after it, the Stop would belong to the next frame.
    if (tag.code == kTagShowFrame && shown++ == frame) {
      // DoAction (code 12, short form, 2 bytes): Stop, End.
      out.insert(out.end(), {0x02, 0x03, 0x07, 0x00});
      added = true;
    }
    const size_t size = tag.headerSize + tag.body.size();
    if (tag.offset + size > movie.data.size()) return {};
    out.insert(out.end(), movie.data.begin() + static_cast<std::ptrdiff_t>(tag.offset),
               movie.data.begin() + static_cast<std::ptrdiff_t>(tag.offset + size));
  }
  if (!added) return {};
  const auto length = static_cast<uint32_t>(out.size());
  // The header's file length, little-endian in bytes 4 to 7, must count the four added bytes: 300
  // is written as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(length >> (8 * i));
  return out;
}

}  // namespace swftest
