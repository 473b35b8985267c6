// Helpers of the first-frame and build-step tests: a conversion with its main movie open, slide
// tables filled by hand, fragments that mark themselves with a frame label, and the written movie
// read back frame by frame with the independent decoder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assembly/fragments.h"
#include "engine/assembly/labels.h"
#include "engine/core/engine.h"
#include "engine/driver/entry.h"
#include "engine/swf/output.h"
#include "tests/entry/entry_util.h"
#include "tests/support/swfdecode.h"
#include "tests/support/swfframes.h"

namespace steps_test {

using entry_test::Feed;
using entry_test::ReadAll;
using entry_test::Root;

// A conversion of slide 1 with the main movie open: the given header lines come before
// DIVISION (last, it opens the movie).
inline std::unique_ptr<driver::Conversion> OpenConversion(const Root& root,
                                                          const std::vector<std::string>& extra,
                                                          uint32_t division = 0) {
  auto c = entry_test::NewConversion(root / "out.swf");
  Feed(*c, root.ConversionHeader({}, 1, extra, division));
  EXPECT_TRUE(c->movies.main.pair.MovieOpen());
  c->slideCounter = 1;
  if (division != 0) {
    c->movies.slide.path = root / "out0001.swf";
    c->movies.slide.pair = swf::CreateMovieFilePair(c->movies.slide.path);
    driver::SwitchToSlideMovie(c->movies);
  }
  return c;
}

// A fragment file whose only tag is the frame label `mark`.
inline void MarkFragment(swf::MovieFilePair pair, const std::string& mark) {
  ASSERT_TRUE(pair.MovieOpen());
  assembly::WriteFrameLabel(pair, mark);
  swf::CloseMovieFilePair(pair);
}
// "A<e>.<f>" for frame f of entry e, "P<e>" for its step-change tags, "E<e>" for its end state.
inline void MarkEntryFragments(const std::string& folder, uint16_t entry, uint16_t frames) {
  for (uint16_t f = 0; f < frames; ++f) {
    MarkFragment(assembly::CreateAnimFrameFragment(folder, entry, f),
                 "A" + std::to_string(entry) + "." + std::to_string(f));
  }
  MarkFragment(assembly::CreateAnimSp1Fragment(folder, entry), "P" + std::to_string(entry));
  MarkFragment(assembly::CreateAnimEndFragment(folder, entry), "E" + std::to_string(entry));
}

using Frame = swftest::FrameTags;

// The tags of a movie written so far (no End, header length not yet known). withHeader: the file
// starts with the placeholder header of a main movie. The last element holds the tags after the
// last ShowFrame (usually none).
inline std::vector<Frame> ReadFrames(const std::string& path, bool withHeader) {
  std::string bytes = ReadAll(path);
  size_t start = 0;
  if (withHeader) {
    EXPECT_GE(bytes.size(), 9u);
    if (bytes.size() < 9) return {};
    const unsigned bits = static_cast<unsigned char>(bytes[8]) >> 3;
    start = 8 + (5 + 4 * bits + 7) / 8 + 4;
  }
  bytes += std::string(2, '\0');  // End
  const swftest::ByteView view(reinterpret_cast<const uint8_t*>(bytes.data()) + start,
                               bytes.size() - start);
  auto tags = swftest::ParseTags(view);
  EXPECT_TRUE(tags.ok()) << tags.error;
  std::erase_if(tags.value, [](const swftest::Tag& tag) {
    return tag.code == swftest::kTagFileAttributes;  // the movie's, not the frame's
  });
  return swftest::SplitFrames(tags.value);
}

// Closes the conversion's movies and reads the main movie (or the slide movie).
inline std::vector<Frame> CloseAndRead(driver::Conversion& c, bool slideMovie = false) {
  swf::CloseMovieFilePair(c.movies.main.pair);
  if (c.movies.slide.pair.MovieOpen()) swf::CloseMovieFilePair(c.movies.slide.pair);
  return slideMovie ? ReadFrames(c.movies.slide.path, false) : ReadFrames(c.movies.main.path, true);
}

inline std::vector<uint16_t> Codes(const Frame& frame) {
  std::vector<uint16_t> out;
  for (const swftest::Tag& tag : frame) out.push_back(tag.code);
  return out;
}

// Every label of the movie in order.
inline std::vector<std::string> AllLabels(const std::vector<Frame>& frames) {
  std::vector<std::string> out;
  for (const Frame& f : frames) {
    for (const std::string& l : swftest::FrameLabels(f)) out.push_back(l);
  }
  return out;
}

}  // namespace steps_test
