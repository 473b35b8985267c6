// Placements held to the frame's end: the tags of a frame read back by the independent decoder.
#include <gtest/gtest.h>

#include "engine/swf/displaylist.h"
#include "engine/swf/placementhold.h"
#include "tests/swf/swfa_testutil.h"

namespace {

using swfa::Place;
using swftest::Tag;

std::vector<Tag> Tags(const std::function<int32_t(swf::MovieFilePair&)>& write) {
  swfa::TempDir dir;
  swfa::SettingsScope settings(false);
  const swfa::WriterResult r = swfa::RunWriter(dir, write);
  EXPECT_EQ(r.rc, 0);
  auto tags = swfa::DecodeTagStream(r.bytes);
  EXPECT_TRUE(tags.ok()) << tags.error;
  tags.value.pop_back();  // the End added for decoding
  return tags.value;
}

// A new slide placed and, in the same frame, faded to nothing by the transition's first step,
// while another depth is emptied between the two.
int32_t FadeFrame(swf::MovieFilePair& pair) {
  swf::WritePlaceObject2(pair, 81, 5, 0, 0, 0, 255);
  swf::WriteRemoveObject2(pair, 6);
  swf::WritePlaceObject2Alpha(pair, 5, 0);
  swf::WritePlaceObject2Alpha(pair, 3, 128);
  return swf::WriteShowFrame(pair);
}

TEST(PlacementHold, WithoutTheHoldEachChangeIsItsOwnTag) {
  const auto tags = Tags(FadeFrame);
  ASSERT_EQ(tags.size(), 5u);
  EXPECT_TRUE(Place(tags[0]).hasCharacter);
  EXPECT_TRUE(Place(tags[2]).move);
}

TEST(PlacementHold, ThePlacementAndTheChangesOfItsDepthBecomeOneTag) {
  const auto tags = Tags([](swf::MovieFilePair& pair) {
    swf::HoldPlacementsToFrameEnd(pair);
    FadeFrame(pair);
    // The hold ended with the frame: the next frame's two tags stay two.
    swf::WritePlaceObject2(pair, 82, 4, 0, 0, 0, 255);
    swf::WritePlaceObject2Alpha(pair, 4, 0);
    return swf::WriteShowFrame(pair);
  });
  ASSERT_EQ(tags.size(), 7u);
  EXPECT_EQ(tags[0].code, swf::kTagRemoveObject2);
  const swftest::PlaceObject slide = Place(tags[1]);
  EXPECT_FALSE(slide.move);
  EXPECT_EQ(slide.depth, 5);
  EXPECT_EQ(slide.characterId, 81);
  EXPECT_TRUE(slide.hasMatrix);
  EXPECT_EQ(slide.cxform.alphaMult, 0);  // the later change wins
  const swftest::PlaceObject old = Place(tags[2]);
  EXPECT_TRUE(old.move);
  EXPECT_EQ(old.depth, 3);
  EXPECT_EQ(old.cxform.alphaMult, 128);
  EXPECT_EQ(tags[3].code, swf::kTagShowFrame);
  EXPECT_TRUE(Place(tags[4]).hasCharacter);
  EXPECT_TRUE(Place(tags[5]).move);
}

TEST(PlacementHold, AFreshHolderAfterARemovalKeepsItsNameAndTakesTheMove) {
  const auto tags = Tags([](swf::MovieFilePair& pair) {
    swf::HoldPlacementsToFrameEnd(pair);
    swf::WriteRemoveObject2(pair, 6);
    swf::WritePlaceObject2Named(pair, 55, 6, 0, 0, 0, "S00055");
    swf::WritePlaceObject2Move(pair, 6, 960, 540, 0, 255, 1.0, 1.0);
    return swf::WriteShowFrame(pair);
  });
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_EQ(tags[0].code, swf::kTagRemoveObject2);
  const swftest::PlaceObject holder = Place(tags[1]);
  EXPECT_FALSE(holder.move);
  EXPECT_EQ(holder.characterId, 55);
  EXPECT_EQ(holder.name, "S00055");
  EXPECT_EQ(holder.matrix.translateX, 960 * 20);
}

TEST(PlacementHold, ARemovalOfAHeldDepthComesAfterItsPlacement) {
  const auto tags = Tags([](swf::MovieFilePair& pair) {
    swf::HoldPlacementsToFrameEnd(pair);
    swf::WritePlaceObject2(pair, 81, 5, 0, 0, 0, 255);
    swf::WriteRemoveObject2(pair, 5);
    return swf::WriteShowFrame(pair);
  });
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_TRUE(Place(tags[0]).hasCharacter);
  EXPECT_EQ(tags[1].code, swf::kTagRemoveObject2);
}

// An ActionScript 3 timeline: every frame keeps one placement per depth, the placements that a
// fragment (an animation frame's tags, written elsewhere) brings among them.
TEST(PlacementHold, EveryFrameHeldAndAFragmentsPlacementsJoinTheFrames) {
  const auto tags = Tags([](swf::MovieFilePair& pair) {
    swf::HoldPlacementsEveryFrame(pair);
    for (int frame = 0; frame < 2; ++frame) {
      swf::WritePlaceObject2(pair, static_cast<uint16_t>(81 + frame), 4 + frame, 0, 0, 0, 255);
      swf::Bytes fragment;
      // A move to no colour at all (multipliers of 0 bits).
      swf::WriteTag(fragment, swf::kTagPlaceObject2,
                    {0x09, static_cast<uint8_t>(4 + frame), 0, 0x40});
      swf::WriteTag(fragment, swf::kTagFrameLabel, {'x', 0});
      if (int32_t rc = swf::WriteTagStream(pair, fragment); rc != 0) return rc;
      swf::WriteShowFrame(pair);
    }
    return 0;
  });
  ASSERT_EQ(tags.size(), 6u);
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(tags[3 * frame].code, swf::kTagFrameLabel);
    const swftest::PlaceObject p = Place(tags[3 * frame + 1]);
    EXPECT_EQ(p.depth, 4 + frame);
    EXPECT_EQ(p.characterId, 81 + frame);
    EXPECT_TRUE(p.hasCxform);
    EXPECT_EQ(tags[3 * frame + 2].code, swf::kTagShowFrame);
  }
}

}  // namespace
