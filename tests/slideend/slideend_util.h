// Helpers of the slide-end tests: a conversion fed its header and a slide start line by line, the
// main movie finished and decoded, and the tags a slide end wrote read back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/driver/entry.h"
#include "engine/slides/moviecontext.h"
#include "engine/swf/header.h"
#include "engine/swf/output.h"
#include "tests/entry/entry_util.h"
#include "tests/support/swfdecode.h"

namespace slideend_test {

class SlideEndTest : public entry_test::SettingsGuard {
 protected:
  std::string Output() const { return root / "out.swf"; }

  // A conversion with the header lines (extra lines before DIVISION) fed, its first slide
  // started.
  void Begin(uint32_t division, const std::vector<std::string>& extra = {},
             uint32_t slideCount = 1) {
    c = entry_test::NewConversion(Output());
    entry_test::Feed(*c, root.ConversionHeader({"SILENTMODE:1", "LANGUAGE:1"}, slideCount, extra,
                                               division));
    ASSERT_TRUE(c->movies.main.pair.MovieOpen()) << root.log();
    NextSlide();
  }

  // The next SLIDENUM line; where the slide start does not count it, the test does what the
  // slide end needs of it (the number, and the slide movie of a divided output).
  void NextSlide() {
    const uint32_t before = c->slideCounter;
    entry_test::Feed(*c, {"SLIDENUM:" + std::to_string(before + 1)});
    if (c->slideCounter != before) return;
    c->slideCounter = before + 1;
    if (c->header.division == 0) return;
    const std::string name = swf::Format("out%04u.swf", c->slideCounter);
    c->slides.slideMovieFileName = name;
    c->slides.slideMoviePath = root / name;
    driver::MovieContext& slide = c->movies.slide;
    slide = driver::MovieContext{};
    slide.path = c->slides.slideMoviePath;
    slide.pair = swf::CreateMovieFilePair(slide.path);
    swf::WriteSwfHeader(slide.pair, 0, 0, 0, 0, 0);
  }

  // The transition and its speed (1 Fast, 2 Medium, 3 Slow) of the current slide.
  void SetTransition(const std::string& name, int32_t speedCode) {
    c->slides.settings.transition = name;
    c->slides.settings.speedCode = speedCode;
  }

  int64_t MainOffset() const { return c->movies.main.pair.movie.file.Tell(); }

  // Finishes the conversion and gives the main movie's tags from the file offset on, with
  // the frame index each tag stands in. checkMovie runs the decoder over every tag: only for a
  // movie whose slides all ended, and without holder clips (their clip actions carry no End
  // action, which the decoder's clip-action reader asks for).
  struct TagAt {
    swftest::Tag tag;
    uint32_t frame = 0;
  };
  std::vector<TagAt> FinishAndReadFrom(int64_t offset, bool checkMovie = true) {
    std::vector<TagAt> out;
    EXPECT_EQ(driver::FinishConversion(*c), 0) << root.log();
    auto movie = swftest::ParseMovieFile(Output());
    EXPECT_TRUE(movie.ok()) << movie.error;
    if (!movie.ok()) return out;
    if (checkMovie) {
      EXPECT_EQ(swftest::CheckMovie(movie.value), "");
    }
    uint32_t frame = 0;
    for (const swftest::Tag& tag : movie.value.tags) {
      if (tag.offset >= static_cast<size_t>(offset)) out.push_back({tag, frame});
      if (tag.code == swftest::kTagShowFrame) ++frame;
    }
    return out;
  }

  entry_test::Root root;
  std::unique_ptr<driver::Conversion> c;
};

// ---- Reading tags back ----

inline swftest::PlaceObject Place(const swftest::Tag& tag) {
  auto p = swftest::DecodePlaceObject2(tag, 6);
  EXPECT_TRUE(p.ok()) << p.error;
  return p.value;
}

// Flags, depth and character of a PlaceObject2 read straight from its first bytes (a holder
// whose clip actions the decoder refuses).
inline swftest::PlaceObject PlaceHead(const swftest::Tag& tag) {
  swftest::PlaceObject p;
  const swftest::Bytes& b = tag.body;
  if (b.size() < 3) return p;
  p.flags = b[0];
  p.move = (b[0] & 0x01) != 0;
  p.hasCharacter = (b[0] & 0x02) != 0;
  p.depth = static_cast<uint16_t>(b[1] | b[2] << 8);
  if (p.hasCharacter && b.size() >= 5) p.characterId = static_cast<uint16_t>(b[3] | b[4] << 8);
  return p;
}

inline uint16_t RemovedDepth(const swftest::Tag& tag) {
  auto r = swftest::DecodeRemoveObject2(tag);
  EXPECT_TRUE(r.ok()) << r.error;
  return r.value.depth;
}

inline std::vector<swftest::Action> Actions(const swftest::Tag& tag) {
  auto a = swftest::DecodeDoAction(tag);
  EXPECT_TRUE(a.ok()) << a.error;
  return a.value;
}

// Every pushed string of a DoAction, in order.
inline std::vector<std::string> PushedStrings(const swftest::Tag& tag) {
  std::vector<std::string> out;
  for (const swftest::Action& action : Actions(tag)) {
    for (const swftest::PushValue& v : action.values) {
      if (v.type == swftest::PushValue::kString) out.push_back(v.text);
    }
  }
  return out;
}

// A short text per tag ("Show", "Remove 6", "Place 5 id 3", "Move 5 (0,0)", "Sprite 3",
// "Action", "Label x", or the tag name) so that a sequence can be compared in one line.
inline std::string Describe(const swftest::Tag& tag) {
  switch (tag.code) {
    case swftest::kTagShowFrame:
      return "Show";
    case swftest::kTagRemoveObject2:
      return "Remove " + std::to_string(RemovedDepth(tag));
    case swftest::kTagPlaceObject2: {
      const auto decoded = swftest::DecodePlaceObject2(tag, 6);
      const swftest::PlaceObject p = decoded.ok() ? decoded.value : PlaceHead(tag);
      if (p.hasCharacter) {
        return "Place " + std::to_string(p.depth) + " id " + std::to_string(p.characterId);
      }
      return "Move " + std::to_string(p.depth) + " (" + std::to_string(p.matrix.translateX / 20) +
             "," + std::to_string(p.matrix.translateY / 20) + ")";
    }
    case swftest::kTagDefineSprite:
      return "Sprite " + std::to_string(tag.body.size() >= 2 ? tag.body[0] | tag.body[1] << 8 : 0);
    case swftest::kTagDoAction:
      return "Action";
    case swftest::kTagFrameLabel:
      return "Label " + std::string(tag.body.begin(), tag.body.end() - (tag.body.empty() ? 0 : 1));
    default:
      return swftest::TagName(tag.code);
  }
}

template <typename Tags>
std::vector<std::string> DescribeFirst(const Tags& tags, size_t count) {
  std::vector<std::string> out;
  for (size_t i = 0; i < tags.size() && i < count; ++i) out.push_back(Describe(tags[i].tag));
  return out;
}

}  // namespace slideend_test
