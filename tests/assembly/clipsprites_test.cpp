/*
 * Checks the action lists, placements and sprites built for sound clips, video clips and picture
 * sequences, by decoding the bytes they produce. A test runs a builder inside Capture, which
 * stores the written movie in movie_; the fixture parses that into tags, picks out the last sprite
 * and groups its tags by frame. Builders that create characters take an id counter by reference,
 * so the tests compare both the returned id and the ids used before it. The script mode must be
 * set before the builder runs, since it decides whether scripts go into the movie or into the
 * section files.
 */
#include "engine/assembly/clipsprites.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/assembly/clipactions.h"
#include "tests/assembly/asm2_util.h"

namespace {

using asm2::Hex;
using asm2::ToHex;

class ClipSpritesTest : public asm2::WorkFolderTest {
 protected:
  // The movie's tags (the sprite last, then the End the capture adds).
  std::vector<swftest::Tag> MovieTags() {
    // The two zero bytes of an End tag go onto a copy, so movie_ keeps exactly what the builder
    // wrote.
    swf::Bytes withEnd = movie_;
    withEnd.push_back(0);
    withEnd.push_back(0);
    auto tags = swftest::ParseTags(withEnd);
    EXPECT_TRUE(tags.ok()) << tags.error;
    return tags.value;
  }
  swftest::Sprite LastSprite() {
    for (const auto& t : MovieTags()) {
      if (t.code == swftest::kTagDefineSprite) {
        auto s = swftest::DecodeDefineSprite(t);
        EXPECT_TRUE(s.ok()) << s.error;
        // Each match overwrites the one before, so the last sprite wins. If the movie holds no
        // sprite, the value from an earlier call is returned.
        sprite_ = s.value;
      }
    }
    return sprite_;
  }
  // Tag codes of each sprite frame.
  static std::vector<std::vector<uint16_t>> Frames(const swftest::Sprite& s) {
    // One group is open from the start and each ShowFrame opens the next. Place, ShowFrame,
    // ShowFrame, End therefore gives two frames, the second empty.
    std::vector<std::vector<uint16_t>> frames(1);
    for (const auto& t : s.tags) {
      if (t.code == swftest::kTagShowFrame) {
        frames.emplace_back();
      } else if (t.code != swftest::kTagEnd) {
        frames.back().push_back(t.code);
      }
    }
    // Drops the group opened by the final ShowFrame; it belongs to no frame.
    frames.pop_back();
    return frames;
  }
  swftest::Sprite sprite_;
};

// Each list decodes with its branches on record boundaries (the decoder wants a closing End).
TEST(ClipActionsTest, ListsByteForByte) {
  struct Case {
    const char* name;
    swf::Bytes bytes;
    // 0 means the size is not checked for this list.
    size_t size;
  };
  const std::vector<Case> cases = {
      {"load", assembly::ClipLoadActions(), 103},
      {"sound", assembly::SoundClipActions(), 38},
      {"movie", assembly::MovieClipActions(), 61},
      {"sound sync", assembly::SoundClipSyncActions(), 0},
      {"movie sync", assembly::MovieClipSyncActions(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.size != 0) {
      EXPECT_EQ(c.bytes.size(), c.size);
    }
    swf::Bytes closed = c.bytes;
    closed.push_back(0);
    const auto d = swftest::DecodeActions(closed);
    EXPECT_TRUE(d.ok()) << d.error;
    // The lists come without a closing End action, which is why one is added to the copy before
    // decoding.
    EXPECT_NE(c.bytes.back(), 0);
  }
  EXPECT_EQ(ToHex(assembly::SoundClipActions()),
            "8B 08 00 5F 70 61 72 65 6E 74 00 96 07 00 00 70 61 75 73 65 00 1C 8B 01 00 00 "
            "9D 02 00 06 00 06 99 02 00 01 00 07");
}

TEST_F(ClipSpritesTest, PlacementWithClipActions) {
  ASSERT_EQ(Capture([&](swf::MovieFilePair& p) {
              return assembly::PlaceSoundClipWithActions(p, folder_, 12, 9800, 10, 20, 1.0, 0,
                                                         "s1");
            }),
            0);
  auto tags = MovieTags();
  ASSERT_EQ(tags.size(), 2u);
  auto place = swftest::DecodePlaceObject2(tags[0], 8);
  ASSERT_TRUE(place.ok()) << place.error;
  EXPECT_EQ(place.value.depth, 9800);
  EXPECT_EQ(place.value.name, "s1");
  // The combined mask is the union of the two records' events: 1 | 2 = 3.
  EXPECT_EQ(place.value.allEvents, 3u);
  ASSERT_EQ(place.value.clipActions.size(), 2u);
  EXPECT_EQ(place.value.clipActions[0].events, 1u);
  EXPECT_EQ(place.value.clipActions[1].events, 2u);
  // ActionScript 3: nothing.
  SetMode(3);
  ASSERT_EQ(Capture([&](swf::MovieFilePair& p) {
              return assembly::PlaceMovieClipSync(p, folder_, 12, 9800, 10, 20, 1.0, 0, "m1");
            }),
            0);
  EXPECT_TRUE(movie_.empty());
}

// Scripts at frames 0, n - 2 and n - 1 (AVM1 DoActions in the sprite's frames).
TEST_F(ClipSpritesTest, VideoClipScriptsByFrameCount) {
  // These counts cover the overlaps. With 1 frame, the first and last scripts share frame 0 and n
  // - 2 does not exist; with 2 frames, n - 2 is frame 0. Both give two DoActions there, while 100
  // frames keep the three scripts apart.
  for (uint32_t n : {1u, 2u, 100u}) {
    SCOPED_TRACE(n);
    std::vector<uint16_t> frames(n, 0);
    frames[0] = 40;
    assembly::VideoClip clip;
    clip.frames = frames;
    clip.clipNumber = 3;
    clip.playOnEntry = true;
    // The flag table is created and zeroed anew in SetUp, so no frame script is marked as begun by
    // another test.
    clip.table = flags_.get();
    uint16_t ids = 100, last = 0;
    uint16_t id = 0;
    Capture(
        [&](swf::MovieFilePair& p) {
          id = assembly::WriteVideoClipSprite(p, folder_, clip, ids, last);
          return 0;
        },
        "main.swf");
    EXPECT_EQ(id, 100);
    EXPECT_EQ(ids, 101);
    const auto sprite = LastSprite();
    EXPECT_EQ(sprite.frameCount, n);
    const auto f = Frames(sprite);
    ASSERT_EQ(f.size(), n);
    auto doActions = [](const std::vector<uint16_t>& codes) {
      return std::count(codes.begin(), codes.end(), swftest::kTagDoAction);
    };
    EXPECT_EQ(doActions(f[0]), n <= 2 ? 2 : 1);
    if (n >= 2) {
      EXPECT_EQ(doActions(f[n - 1]), 1);
    }
    if (n == 100) {
      EXPECT_EQ(doActions(f[98]), 1);
    }
  }
}

TEST_F(ClipSpritesTest, VideoClipRegistersItsFrameScriptsInActionScript3) {
  SetMode(3);
  std::vector<uint16_t> frames(100, 0);
  frames[0] = 40;
  assembly::VideoClip clip;
  clip.frames = frames;
  clip.clipNumber = 3;
  clip.mainFrame = 4;
  clip.table = flags_.get();
  uint16_t ids = 100, last = 0;
  Capture(
      [&](swf::MovieFilePair& p) {
        assembly::WriteVideoClipSprite(p, folder_, clip, ids, last);
        return 0;
      },
      "main.swf");
  // mainFrame 4 selects the section file and clipNumber 3 gives the name m3. Frame numbers are
  // zero-based, so 98 and 99 are the last two of 100 frames.
  const std::string script = FrameScript(4);
  EXPECT_NE(script.find("m3.addFrameScript(0,m3frame00000,98,m3frame00098,99,m3frame00099);"),
            std::string::npos)
      << script;
  EXPECT_NE(Section("FUNCTION").find("public function onm3_ENTERFRAME"), std::string::npos);
}

TEST_F(ClipSpritesTest, SoundClipStreamsOneBlockPerFrame) {
  std::vector<uint8_t> blocks(921 * 3, 0x55);
  asm2::WriteAll(folder_ + "blocks.dat", std::string(blocks.begin(), blocks.end()));
  // The clip keeps a pointer to this file, so it must stay open and in scope until Capture has
  // returned.
  platform::fs::File sound;
  ASSERT_TRUE(sound.Open(folder_ + "blocks.dat", platform::fs::File::Mode::Read));
  assembly::SoundClip clip;
  clip.iconId = 7;
  clip.soundNumber = 2;
  clip.blocks = 4;  // one more than the file holds: an empty last block
  clip.stream = {&sound, 921, 1837, 22050, false};
  clip.clickToggle = true;
  clip.width = 40;
  clip.height = 30;
  uint16_t ids = 50;
  uint16_t id = 0;
  Capture(
      [&](swf::MovieFilePair& p) {
        id = assembly::WriteSoundClipSprite(p, folder_, clip, ids);
        return 0;
      },
      "main.swf");
  EXPECT_EQ(id, 52);  // after the hit area (50) and the toggle button (51)
  const auto tags = MovieTags();
  ASSERT_GE(tags.size(), 3u);
  EXPECT_EQ(tags[1].code, swftest::kTagDefineButton);
  EXPECT_EQ(tags[1].length, 83u);
  // A length of 83 is above the 62 a short header can hold, so the header takes 2 + 4 bytes.
  EXPECT_EQ(tags[1].headerSize, 6);
  auto button = swftest::DecodeDefineButton(tags[1]);
  EXPECT_TRUE(button.ok()) << button.error;
  const auto sprite = LastSprite();
  // One opening frame plus one for each of the 4 blocks.
  EXPECT_EQ(sprite.frameCount, 5);
  std::vector<uint32_t> blockSizes;
  for (const auto& t : sprite.tags) {
    if (t.code == swftest::kTagSoundStreamHead) {
      // The last two bytes are 1837, or 0x072D, low byte first.
      EXPECT_EQ(ToHex(t.body), "0A 1A 2D 07");
    }
    if (t.code == swftest::kTagSoundStreamBlock) blockSizes.push_back(t.length);
  }
  EXPECT_EQ(blockSizes, (std::vector<uint32_t>{921, 921, 921, 0}));
  const auto f = Frames(sprite);
  ASSERT_EQ(f.size(), 5u);
  // The opening frame holds only placements and a script; the stream head and blocks come in later
  // frames.
  EXPECT_EQ(f[0], (std::vector<uint16_t>{swftest::kTagPlaceObject2, swftest::kTagPlaceObject2,
                                         swftest::kTagDoAction}));
}

TEST_F(ClipSpritesTest, PictureSequenceHoldsPicturesAcrossEmptyFrames) {
  // A 0 means no change: picture 5 appears in the third frame, stays through the fourth, and is
  // removed in the fifth just before 6 is placed.
  const std::vector<uint16_t> frames = {0, 0, 5, 0, 6};
  uint16_t ids = 9;
  uint16_t id = 0;
  Capture(
      [&](swf::MovieFilePair& p) {
        id = assembly::WritePictureSequenceSprite(p, folder_, frames, ids);
        return 0;
      },
      "main.swf");
  EXPECT_EQ(id, 9);
  EXPECT_EQ(ids, 10);
  const auto f = Frames(LastSprite());
  using V = std::vector<uint16_t>;
  EXPECT_EQ(f, (std::vector<V>{{},
                               {},
                               {swftest::kTagPlaceObject2},
                               {},
                               {swftest::kTagRemoveObject2, swftest::kTagPlaceObject2}}));
}

TEST_F(ClipSpritesTest, StreamHeadRefusesOtherRates) {
  // A rate of 8000 must fail before any byte is written, unlike the 22050 used for the sound clip
  // above.
  EXPECT_EQ(
      Capture([&](swf::MovieFilePair& p) { return assembly::WriteSoundStreamHead(p, 100, 8000); }),
      1);
  EXPECT_TRUE(movie_.empty());
}

}  // namespace
