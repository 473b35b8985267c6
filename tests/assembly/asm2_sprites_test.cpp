// Sprite builders: the DefineSprite wrapping (header forms, display-list framing, missing body or
// twin), the empty holder, the object-table sprites (depths, placements, recolouring) and the
// small fixed builders, read back through the independent test decoder.
#include <gtest/gtest.h>

#include <vector>

#include "engine/assembly/sprites.h"
#include "tests/assembly/asm2_util.h"

namespace {

using asm2::Hex;

// Fixture for builders that should leave a single tag in the movie. A test lets Capture fill
// movie_ and lines_, then reads them back here. Both helpers report a bad decode through EXPECT
// and still return a value, so the checks after them keep running.
class Asm2Sprites : public asm2::WorkFolderTest {
 protected:
  // The single DefineSprite written, decoded, with its control tags decoded as placements.
  swftest::Sprite Sprite() {
    // Works on the bytes of the latest Capture, so call it after the builder under test and before
    // the next Capture replaces movie_.
    auto tags = asm2::SplitTags(movie_);
    EXPECT_EQ(tags.size(), 1u);
    // EXPECT_EQ does not end the test, so this keeps tags[0] from being read when nothing was
    // written.
    if (tags.empty()) return {};
    auto sprite = swftest::DecodeDefineSprite(tags[0]);
    EXPECT_TRUE(sprite.ok()) << sprite.error;
    return sprite.value;
  }
  static swftest::PlaceObject Place(const swftest::Tag& tag) {
    auto place = swftest::DecodePlaceObject2(tag);
    EXPECT_TRUE(place.ok()) << place.error;
    return place.value;
  }
};

TEST_F(Asm2Sprites, EmptySpriteBytes) {
  ASSERT_EQ(Capture([&](auto& p) { return assembly::WriteEmptySprite(p, folder_, 42); }), 0);
  // Tag code 39 shifted left by 6 plus length 6 gives 0x09C6, stored low byte first. The six bytes
  // are id 42, frame count 1 and the End tag; the count stays 1 although no ShowFrame is present.
  EXPECT_EQ(asm2::ToHex(movie_), "C6 09 2A 00 01 00 00 00");
  auto sprite = Sprite();
  EXPECT_EQ(sprite.frameCount, 1);
  EXPECT_EQ(sprite.showFrames, 0);
}

// The tag length is the body plus 4 bytes for id and frame count. A body of 58 gives 62, the
// largest length the short header can hold; 59 gives 63, which is the long-form marker itself, so
// the length moves to a 32-bit field (3F 00 00 00).
TEST_F(Asm2Sprites, WrapperHeaderForms) {
  struct Case {
    size_t bodySize;
    const char* head;
  } cases[] = {{0, "C4 09 07 00 03 00"},
               {58, "FE 09 07 00 03 00"},
               {59, "FF 09 3F 00 00 00 07 00 03 00"},
               {3000, "FF 09 BC 0B 00 00 07 00 03 00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bodySize);
    std::string body(c.bodySize, '\x40');
    asm2::WriteAll(folder_ + "body.dat", body);
    ASSERT_EQ(Capture([&](auto& p) {
                return assembly::WriteSpriteFromFile(p, folder_ + "body.dat", 7, 3);
              }),
              0);
    const swf::Bytes head = Hex(c.head);
    // The total is exactly header plus body: the wrapper appends no End tag, so a body file has to
    // bring its own.
    ASSERT_EQ(movie_.size(), head.size() + c.bodySize);
    EXPECT_EQ(swf::Bytes(movie_.begin(), movie_.begin() + static_cast<long>(head.size())), head);
    EXPECT_EQ(
        asm2::ToHex(swf::Bytes(movie_.begin() + static_cast<long>(head.size()), movie_.end())),
        asm2::ToHex(asm2::ToBytes(body)));
  }
}

TEST_F(Asm2Sprites, WrapperFailures) {
  // No body: nothing written.
  EXPECT_EQ(Capture([&](auto& p) {
              return assembly::WriteSpriteFromFile(p, folder_ + "none.dat", 7, 1);
            }),
            1);
  EXPECT_TRUE(movie_.empty());
  // Display list on and no twin: the tag is written, the result says the list is incomplete.
  SetMode(1, 0, true);
  // A ShowFrame and an End. The length 4 is given because the literal contains zero bytes, and the
  // first would otherwise end the string.
  asm2::WriteAll(folder_ + "body.dat", std::string("\x40\x00\x00\x00", 4));
  EXPECT_EQ(Capture([&](auto& p) {
              return assembly::WriteSpriteFromFile(p, folder_ + "body.dat", 7, 1);
            }),
            1);
  EXPECT_EQ(asm2::ToHex(movie_), "C8 09 07 00 01 00 40 00 00 00");
  // Not even the opening sprite line is left in the display list when the twin is missing.
  EXPECT_EQ(lines_, "");
  // A ".swf" body has its twin under ".xml" in place of the extension.
  asm2::WriteAll(folder_ + "clip.swf", std::string("\x00\x00", 2));
  asm2::WriteAll(folder_ + "clip.xml", "<x/>\r\n");
  EXPECT_EQ(Capture([&](auto& p) {
              return assembly::WriteSpriteFromFile(p, folder_ + "clip.swf", 9, 1);
            }),
            0);
  // The twin's text goes unchanged between the opening and closing lines, which take id 9 and
  // count 1 from the arguments.
  EXPECT_EQ(lines_, "<sprite id=\"9\" count=\"1\">\r\n<x/>\r\n</sprite>\r\n");
  // "sprite.dat" cannot be created: 1, nothing written.
  EXPECT_EQ(Capture([&](auto& p) {
              return assembly::WriteCharacterSprite(p, folder_ + "nofolder/", 5, 6);
            }),
            1);
  EXPECT_TRUE(movie_.empty());
}

TEST_F(Asm2Sprites, CharacterSpriteDisplayLines) {
  SetMode(1, 0, true);
  ASSERT_EQ(Capture([&](auto& p) { return assembly::WriteCharacterSprite(p, folder_, 5, 6); }), 0);
  // The line starts with depth 1 and character 5, the same values the decoded PlaceObject2 must
  // show below, so list and movie describe one placement.
  EXPECT_EQ(lines_,
            "<sprite id=\"6\" count=\"1\">\r\n<po>1,5,0,0,,,0,255</po>\r\n<showframe/>\r\n"
            "</sprite>\r\n");
  auto sprite = Sprite();
  EXPECT_EQ(sprite.id, 6);
  ASSERT_EQ(sprite.tags.size(), 3u);  // PlaceObject2, ShowFrame, End
  auto place = Place(sprite.tags[0]);
  EXPECT_EQ(place.depth, 1);
  EXPECT_EQ(place.characterId, 5);
  EXPECT_EQ(place.matrix.translateX, 0);
  // The intermediate body file is still in the work folder after the builder returns.
  EXPECT_TRUE(Exists("sprite.dat"));
}

TEST_F(Asm2Sprites, ObjectTableSprites) {
  std::vector<driver::SlideObject> table(driver::kObjectTableSize + 1);
  auto& background = table[0];
  background.characterId = 1;
  background.pieceCount = 1;
  background.visibleAtEnd = 1;
  auto& text = table[5];
  text.characterId = 10;
  text.ownPictureId = 11;
  text.pieceCount = 3;
  text.x = 40;
  text.y = 50;
  text.startX = -4;
  text.startY = 5;
  text.fillColor = 0x0000FF;
  text.endFillColor = 0x00FF00;
  table[3].characterId = 30;  // piece count 0: not placed
  table[7].characterId = 70;  // beyond the last index
  table[7].pieceCount = 1;

  struct Case {
    const char* name;
    // All three builders share this signature, so one loop can run them and line up their
    // differences: the objects sprite uses characterId, the other two ownPictureId; the start
    // sprite takes startX, the others x. Pixels become twips by a factor of 20, so 40 gives 800
    // and -4 gives -80.
    int32_t (*write)(swf::MovieFilePair&, const std::string&, std::span<const driver::SlideObject>,
                     int16_t, uint16_t);
    uint16_t textId;
    int32_t textX;  // twips
  } cases[] = {{"objects", assembly::WriteObjectsSprite, 10, 800},
               {"slide start", assembly::WriteSlideStartSprite, 11, -80},
               {"slide end", assembly::WriteSlideEndSprite, 11, 800}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the end sprite may react to visibleAtEnd; the other two must place the text for both
    // values.
    for (uint32_t visible : {1u, 0u}) {
      table[5].visibleAtEnd = visible;
      ASSERT_EQ(Capture([&](auto& p) { return c.write(p, folder_, table, 5, 20); }), 0);
      auto sprite = Sprite();
      EXPECT_EQ(sprite.id, 20);
      EXPECT_EQ(sprite.showFrames, 1);
      const bool textPlaced = c.write != assembly::WriteSlideEndSprite || visible == 1;
      // Five tags are the background, the text, its recolouring, ShowFrame and End. Without the
      // text, its two tags drop out and three remain.
      ASSERT_EQ(sprite.tags.size(), textPlaced ? 5u : 3u);
      auto first = Place(sprite.tags[0]);
      EXPECT_EQ(first.depth, 1);
      EXPECT_EQ(first.characterId, 1);
      EXPECT_FALSE(first.move);
      if (!textPlaced) continue;
      auto second = Place(sprite.tags[1]);
      // Depths count the objects placed, not table indexes: the text sits at index 5 but gets
      // depth 2, because the entries between it and the background are skipped.
      EXPECT_EQ(second.depth, 2);
      EXPECT_EQ(second.characterId, c.textId);
      EXPECT_EQ(second.matrix.translateX, c.textX);
      // A text placed in pieces takes the flat colour: multipliers 0, the target as addend.
      auto recolour = Place(sprite.tags[2]);
      EXPECT_TRUE(recolour.move);
      EXPECT_EQ(recolour.depth, 2);
      ASSERT_TRUE(recolour.hasCxform);
      EXPECT_EQ(recolour.cxform.redMult, 0);
      // The addend comes from endFillColor, whose middle byte is 255; fillColor has zero there, so
      // taking the wrong colour would fail.
      EXPECT_EQ(recolour.cxform.greenAdd, 255);
      EXPECT_EQ(recolour.cxform.redAdd, 0);
    }
  }

  // No records: ShowFrame and End only.
  ASSERT_EQ(
      Capture([&](auto& p) { return assembly::WriteObjectsSprite(p, folder_, table, -1, 20); }), 0);
  EXPECT_EQ(asm2::ToHex(movie_), "C8 09 14 00 01 00 40 00 00 00");
  // A last index beyond the table: refused.
  std::vector<driver::SlideObject> small(4);
  // Four records have indexes 0 to 3, so 4 is the first index that must be refused, before any
  // byte reaches the movie.
  EXPECT_EQ(
      Capture([&](auto& p) { return assembly::WriteObjectsSprite(p, folder_, small, 4, 20); }), 1);
  EXPECT_TRUE(movie_.empty());
  EXPECT_NE(LogText().find("ERRORINFO:object sprite refused"), std::string::npos);
}

TEST_F(Asm2Sprites, FixedBuilders) {
  ASSERT_EQ(Capture([&](auto& p) {
              return assembly::WriteMaskedHolderSprite(p, folder_, 30, 31, 32, 10, 20, 0.5, 33);
            }),
            0);
  auto sprite = Sprite();
  ASSERT_EQ(sprite.tags.size(), 5u);
  auto mask = Place(sprite.tags[0]);
  EXPECT_EQ(mask.depth, 1);
  EXPECT_EQ(mask.characterId, 31);
  // Clip depth 3 makes the mask cover depths 2 and 3, so both the background and the holder are
  // clipped.
  EXPECT_EQ(mask.clipDepth, 3);
  auto background = Place(sprite.tags[1]);
  EXPECT_EQ(background.depth, 2);
  EXPECT_EQ(background.characterId, 32);
  auto holder = Place(sprite.tags[2]);
  EXPECT_EQ(holder.depth, 3);
  EXPECT_EQ(holder.characterId, 30);
  EXPECT_EQ(holder.name, "m");
  // Scale is 16.16 fixed point, so 0.5 becomes 32768, and y 20 becomes 400 twips.
  EXPECT_EQ(holder.matrix.scaleX, 32768);
  EXPECT_EQ(holder.matrix.translateY, 400);

  ASSERT_EQ(Capture([&](auto& p) {
              return assembly::WriteTwoLayerSpriteAlpha(p, folder_, 1, 2, 3, 128, 4, 5, 6, 255, 7);
            }),
            0);
  sprite = Sprite();
  ASSERT_EQ(sprite.tags.size(), 4u);
  auto a = Place(sprite.tags[0]);
  auto b = Place(sprite.tags[1]);
  EXPECT_EQ(a.depth, 1);
  // Each layer takes its own character, position and alpha: the first gets 128, while the second
  // is character 4 at x 5, or 100 twips.
  EXPECT_EQ(a.cxform.alphaMult, 128);
  EXPECT_EQ(b.depth, 2);
  EXPECT_EQ(b.characterId, 4);
  EXPECT_EQ(b.matrix.translateX, 100);

  ASSERT_EQ(
      Capture([&](auto& p) { return assembly::WriteCharacterSpriteAt(p, folder_, 5, -3, 4, 8); }),
      0);
  sprite = Sprite();
  ASSERT_EQ(sprite.tags.size(), 3u);
  // A negative position keeps its sign through the conversion: -3 pixels become -60 twips.
  EXPECT_EQ(Place(sprite.tags[0]).matrix.translateX, -60);
}

}  // namespace
