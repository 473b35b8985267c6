// Display-list tags: exact bytes and display lines (present exactly while the display list is
// on), with every tag read back by the independent decoder.
#include <gtest/gtest.h>

#include "engine/assembly/timelinescripts.h"
#include "engine/core/tempfiles.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/records.h"
#include "tests/swf/swfa_testutil.h"

namespace {

using swfa::Hex;
using swfa::Place;
using swfa::ToHex;
using swftest::Tag;

// One row of a table: a writer call and what it must produce. The length is that of the tag body,
// without its header. An empty line means the display-list file must exist but stay empty when the
// list is on.
struct TagCase {
  std::string name;
  std::function<int32_t(swf::MovieFilePair&)> write;
  uint16_t code;
  uint32_t length;
  const char* hex;  // nullptr: checked through the decoder only
  std::string line;
  std::function<void(const Tag&)> check;  // may be empty
};

// Runs each row twice, with the display list off and on. The tag bytes must be the same both
// times; only the second run may leave a display-list file.
void RunTagTable(const std::vector<TagCase>& table) {
  swfa::TempDir dir;
  for (const TagCase& c : table) {
    for (bool on : {false, true}) {
      SCOPED_TRACE(c.name + (on ? " (display list on)" : " (display list off)"));
      swfa::SettingsScope settings(on);
      swfa::WriterResult r = swfa::RunWriter(dir, c.write);
      EXPECT_EQ(r.rc, 0);
      if (c.hex) {
        // The expected text is parsed and printed again, so its spacing does not matter and a
        // mismatch shows as readable hex.
        EXPECT_EQ(ToHex(r.bytes), ToHex(Hex(c.hex)));
      }
      EXPECT_EQ(r.twinExists, on);
      if (on) {
        EXPECT_EQ(r.twin, c.line.empty() ? std::string() : c.line + "\r\n");
      }
      auto tags = swfa::DecodeTagStream(r.bytes);
      // A fatal check, as the code below indexes the list. It leaves the whole function, so the
      // remaining rows do not run after a failure here.
      ASSERT_TRUE(tags.ok()) << tags.error;
      ASSERT_EQ(tags.value.size(), 2u);  // the tag and the End added for decoding
      const Tag& tag = tags.value[0];
      EXPECT_EQ(tag.code, c.code);
      EXPECT_EQ(tag.length, c.length);
      // A body of up to 62 bytes fits the 2-byte header, whose low six bits hold the length. From
      // 63 on, those bits are all set and a 4-byte length follows, which makes 6.
      EXPECT_EQ(tag.headerSize, c.length < 63 ? 2 : 6);
      if (c.check) c.check(tag);
    }
  }
}

// Checks of a decoded PlaceObject2.
auto Placed(uint8_t flags, uint16_t depth, uint16_t id, int32_t tx, int32_t ty) {
  // The values are captured by copy, since the returned check runs after this function has ended.
  return [=](const Tag& tag) {
    auto p = Place(tag);
    EXPECT_EQ(p.flags, flags);
    EXPECT_EQ(p.depth, depth);
    // Id and matrix are optional in the tag, so they are compared only when present. The flags
    // check above is what catches one that is missing.
    if (p.hasCharacter) {
      EXPECT_EQ(p.characterId, id);
    }
    if (p.hasMatrix) {
      EXPECT_EQ(p.matrix.translateX, tx);
      EXPECT_EQ(p.matrix.translateY, ty);
    }
  };
}

// Decodes the tag and hands the placement to the given check, for rows that look at more than
// position and id.
auto PlacedWith(std::function<void(const swftest::PlaceObject&)> more) {
  return [=](const Tag& tag) { more(Place(tag)); };
}

const std::string kName10 = "abcdefghij";
// Long enough that the name alone, with its closing zero and the fixed fields, passes the 62-byte
// limit of the short header.
const std::string kName60(60, 'n');

// The first row in bytes: 91 06 is 0x0691, code 26 times 64 plus length 17. Flags 0E announce a
// character, a matrix and a colour transform, then come depth 3 and id 5. The matrix 22 00 C8 00
// C8 00 has no scale or rotation, a width of 17 bits, and 200 and 400 twips for 10 and 20 pixels.
// The last 6 bytes hold four 10-bit multipliers of 256. An alpha of 255 is thus written as 256,
// which is exactly 1.0, while 128 stays 128.
TEST(SwfaDisplayList, PlacementTable) {
  const std::vector<TagCase> table = {
      {"place 5 at 3, alpha 255",
       [](auto& p) { return swf::WritePlaceObject2(p, 5, 3, 10, 20, 0, 255); }, 26, 17,
       "91 06 0E 03 00 05 00 22 00 C8 00 C8 00 69 00 40 10 04 00", "<po>3,5,10,20,,,0,255</po>",
       PlacedWith([](const auto& p) { EXPECT_EQ(p.cxform.alphaMult, 256); })},
      {"place 5 at 3, alpha 128",
       [](auto& p) { return swf::WritePlaceObject2(p, 5, 3, 10, 20, 0, 128); }, 26, 17,
       "91 06 0E 03 00 05 00 22 00 C8 00 C8 00 69 00 40 10 02 00", "<po>3,5,10,20,,,0,128</po>",
       nullptr},
      {"place rotated 90", [](auto& p) { return swf::WritePlaceObject2(p, 5, 3, 10, 20, 90, 255); },
       26, 30, nullptr, "<po>3,5,10,20,,,90,255</po>", PlacedWith([](const auto& p) {
         EXPECT_EQ(p.flags, 0x0E);
         // Matrix factors are 16.16 fixed point, so 65536 is 1.0. At 90 degrees the sine is 1 and
         // the two skews are plus and minus that value.
         EXPECT_EQ(p.matrix.rotateSkew0, 65536);
         EXPECT_EQ(p.matrix.rotateSkew1, -65536);
         EXPECT_EQ(p.matrix.translateX, 200);
       })},
      {"rotation 65536 counts as none",
       [](auto& p) { return swf::WritePlaceObject2(p, 5, 3, 10, 20, 65536, 255); }, 26, 17, nullptr,
       "<po>3,5,10,20,,,0,255</po>", nullptr},
      {"PlaceObject3 image, alpha 255",
       [](auto& p) { return swf::WritePlaceObject3Image(p, 5, 3, 10, 20, 0, 255); }, 70, 12,
       "8C 11 06 10 03 00 05 00 22 00 C8 00 C8 00", "<po>3,5,10,20,,,0,255</po>", nullptr},
      {"PlaceObject3 image, alpha 128",
       [](auto& p) { return swf::WritePlaceObject3Image(p, 5, 3, 10, 20, 0, 128); }, 70, 18,
       "92 11 0E 10 03 00 05 00 22 00 C8 00 C8 00 69 00 40 10 02 00", "<po>3,5,10,20,,,0,128</po>",
       nullptr},
      {"PlaceObject3 image, rotated",
       [](auto& p) { return swf::WritePlaceObject3Image(p, 5, 3, 10, 20, 45, 255); }, 70, 25,
       nullptr, "<po>3,5,10,20,,,45,255</po>", nullptr},
      {"PlaceObject3 image, rotated, alpha 0",
       [](auto& p) { return swf::WritePlaceObject3Image(p, 5, 3, 10, 20, 45, 0); }, 70, 31, nullptr,
       "<po>3,5,10,20,,,45,0</po>", nullptr},
      {"remove depth 3", [](auto& p) { return swf::WriteRemoveObject2(p, 3); }, 28, 2,
       "02 07 03 00", "<ro>3</ro>",
       [](const Tag& t) {
         // ASSERT leaves only this lambda, so the table goes on with its next row after a failure.
         auto r = swftest::DecodeRemoveObject2(t);
         ASSERT_TRUE(r.ok()) << r.error;
         EXPECT_EQ(r.value.depth, 3);
       }},
      {"plain, y 5 written as 4",
       [](auto& p) { return swf::WritePlaceObject2Plain(p, 5, 3, 10, 5); }, 26, 11, nullptr,
       "<po>3,5,10,5,,,0</po>", PlacedWith([](const auto& p) {
         EXPECT_EQ(p.flags, 0x06);
         // These writers use 20 bits for each coordinate where the first rows use 17. The body
         // does not grow: 7 + 2 * 20 = 47 bits still fit in 6 bytes.
         EXPECT_EQ(p.matrix.translateBits, 20);
         EXPECT_EQ(p.matrix.translateX, 200);
         // 80 twips are 4 pixels: an odd y is written one pixel nearer to zero, as the rows with
         // -5 and 7 show too. The display line keeps the y that was asked for.
         EXPECT_EQ(p.matrix.translateY, 80);
       })},
      {"plain, y -5 written as -4",
       [](auto& p) { return swf::WritePlaceObject2Plain(p, 5, 3, -10, -5); }, 26, 11, nullptr,
       "<po>3,5,-10,-5,,,0</po>", Placed(0x06, 3, 5, -200, -80)},
      {"named, 10-byte name",
       [](auto& p) { return swf::WritePlaceObject2Named(p, 5, 3, 10, 20, 0, kName10); }, 26, 22,
       nullptr, "<po>3,5,10,20,,,0</po>", PlacedWith([](const auto& p) {
         // 0x20 for the name, 0x04 for the matrix, 0x02 for the character. The body is 5 bytes of
         // fixed fields, 6 of matrix and 11 of name with its closing zero, 22 in all.
         EXPECT_EQ(p.flags, 0x26);
         EXPECT_EQ(p.name, kName10);
         EXPECT_EQ(p.matrix.translateBits, 17);
       })},
      {"named, rotated",
       [](auto& p) { return swf::WritePlaceObject2Named(p, 5, 3, 10, 20, 30, kName10); }, 26, 35,
       nullptr, "<po>3,5,10,20,,,30</po>", nullptr},
      // A name beyond the short-header limit now gets the long header, not a wrong length.
      {"named, 60-byte name",
       [](auto& p) { return swf::WritePlaceObject2Named(p, 5, 3, 10, 20, 30, kName60); }, 26, 85,
       nullptr, "<po>3,5,10,20,,,30</po>",
       PlacedWith([](const auto& p) { EXPECT_EQ(p.name, kName60); })},
      {"named plain",
       [](auto& p) { return swf::WritePlaceObject2NamedPlain(p, 5, 3, 10, 7, "S00005"); }, 26, 18,
       nullptr, "<po>3,5,10,7</po>", PlacedWith([](const auto& p) {
         EXPECT_EQ(p.name, "S00005");
         EXPECT_EQ(p.matrix.translateBits, 20);
         // 7 pixels become 6, which is 120 twips.
         EXPECT_EQ(p.matrix.translateY, 120);
       })},
      {"named scaled",
       [](auto& p) { return swf::WritePlaceObject2NamedScaled(p, 5, 3, 10, 20, 0.5, 0, "m1"); }, 26,
       20, nullptr, "<po>3,5,10,20,,,0</po>", PlacedWith([](const auto& p) {
         // 0.5 * 65536 = 32768. Without a rotation the scale pair is written alone, and the matrix
         // takes 12 bytes instead of 6.
         EXPECT_EQ(p.matrix.scaleX, 32768);
         EXPECT_EQ(p.matrix.scaleY, 32768);
         EXPECT_FALSE(p.matrix.hasRotate);
       })},
      {"named scaled, rotated",
       [](auto& p) { return swf::WritePlaceObject2NamedScaled(p, 5, 3, 10, 20, 2.0, 90, "m1"); },
       26, 27, nullptr, "<po>3,5,10,20,,,90</po>",
       PlacedWith([](const auto& p) { EXPECT_EQ(p.matrix.rotateSkew0, 131072); })},
      {"named scaled xy",
       [](auto& p) {
         return swf::WritePlaceObject2NamedScaledXY(p, 5, 3, 10, 20, 0.5, 2.0, 0, "m1");
       },
       26, 20, nullptr, "<po>3,5,10,20,,,0</po>", PlacedWith([](const auto& p) {
         // Different factors for x and y show that the two are not swapped; equal ones would hide
         // it.
         EXPECT_EQ(p.matrix.scaleX, 32768);
         EXPECT_EQ(p.matrix.scaleY, 131072);
       })},
      {"named scaled xy, rotated",
       [](auto& p) {
         return swf::WritePlaceObject2NamedScaledXY(p, 5, 3, 10, 20, 0.5, 2.0, 90, "m1");
       },
       26, 27, nullptr, "<po>3,5,10,20,,,90</po>", PlacedWith([](const auto& p) {
         // At 90 degrees the first skew carries the x factor, 0.5 * 65536, and the second the
         // negated y factor, -2.0 * 65536.
         EXPECT_EQ(p.matrix.rotateSkew0, 32768);
         EXPECT_EQ(p.matrix.rotateSkew1, -131072);
       })},
      {"move, unscaled",
       [](auto& p) { return swf::WritePlaceObject2Move(p, 3, 10, 20, 0, 255, 1.0, 1.0); }, 26, 15,
       nullptr, "<po>3,,10,20,1.00,1.00,0,255</po>", PlacedWith([](const auto& p) {
         // 0x01 for move, 0x04 for the matrix, 0x08 for the colour transform. No id is written, so
         // the body is 2 bytes shorter than that of the first row, 15 instead of 17, and the id
         // field of the line stays empty.
         EXPECT_EQ(p.flags, 0x0D);
         EXPECT_EQ(p.matrix.translateBits, 20);
         EXPECT_EQ(p.cxform.alphaMult, 256);
       })},
      {"move, scaled 0.99",
       [](auto& p) { return swf::WritePlaceObject2Move(p, 3, 10, 20, 0, 128, 1.0, 0.99); }, 26, 21,
       nullptr, "<po>3,,10,20,1.00,0.99,0,128</po>", PlacedWith([](const auto& p) {
         // One factor other than 1.0 is enough to bring in the scale pair, which adds 6 bytes to
         // the 15 of the unscaled row.
         EXPECT_TRUE(p.matrix.hasScale);
         EXPECT_EQ(p.matrix.scaleY, 64880);
         EXPECT_EQ(p.cxform.alphaMult, 128);
       })},
      {"move, rotated",
       [](auto& p) { return swf::WritePlaceObject2Move(p, 3, 10, 20, 90, 255, 1.0, 1.0); }, 26, 28,
       nullptr, "<po>3,,10,20,1.00,1.00,90,255</po>",
       PlacedWith([](const auto& p) { EXPECT_EQ(p.matrix.rotateSkew0, 65536); })},
      {"move, rotated and scaled",
       [](auto& p) { return swf::WritePlaceObject2Move(p, 3, 10, 20, 90, 255, 2.0, 3.0); }, 26, 28,
       nullptr, "<po>3,,10,20,2.00,3.00,90,255</po>", PlacedWith([](const auto& p) {
         // The x factor 2.0 goes with the first skew, the y factor 3.0 with the second.
         EXPECT_EQ(p.matrix.rotateSkew0, 131072);
         EXPECT_EQ(p.matrix.rotateSkew1, -196608);
       })},
      {"move with colour multiplier",
       [](auto& p) { return swf::WritePlaceObject2MoveColorMult(p, 3, 10, 20, 0, 192, 255); }, 26,
       15, nullptr, "<po>3,,10,20,,,0,255</po>", PlacedWith([](const auto& p) {
         EXPECT_EQ(p.matrix.translateBits, 17);
         // The single value 192 is applied to red, green and blue alike; alpha has an argument of
         // its own. The display line names only the alpha.
         EXPECT_EQ(p.cxform.redMult, 192);
         EXPECT_EQ(p.cxform.blueMult, 192);
         EXPECT_EQ(p.cxform.alphaMult, 256);
       })},
      {"alpha 255", [](auto& p) { return swf::WritePlaceObject2Alpha(p, 3, 255); }, 26, 9,
       "89 06 09 03 00 69 00 40 10 04 00", "<po>3,,,,,,,255</po>", nullptr},
      {"colour multiplier", [](auto& p) { return swf::WritePlaceObject2ColorMult(p, 3, 192); }, 26,
       9, nullptr, "<po>3,,,,,,,,0,0,0,192,192,192</po>", PlacedWith([](const auto& p) {
         EXPECT_EQ(p.cxform.greenMult, 192);
         // The multiplier leaves the alpha at 1.0. The display line lists the three additions
         // first, then the three multipliers.
         EXPECT_EQ(p.cxform.alphaMult, 256);
       })},
      {"colour add", [](auto& p) { return swf::WritePlaceObject2ColorAdd(p, 3, -50); }, 26, 9,
       nullptr, "<po>3,,,,,,,,-50,-50,-50,256,256,256</po>", PlacedWith([](const auto& p) {
         // Only additions are in the tag, yet the display line still gives 256 for the
         // multipliers, which is the neutral value.
         EXPECT_FALSE(p.cxform.hasMult);
         EXPECT_EQ(p.cxform.redAdd, -50);
         EXPECT_EQ(p.cxform.alphaAdd, 0);
       })},
      {"full colour transform",
       [](auto& p) { return swf::WritePlaceObject2Cxform(p, 3, 256, 10, 128, 20, 64, 30, 256, 0); },
       26, 14, nullptr, "<po>3,,,,,,,,10,20,30,256,128,64</po>", PlacedWith([](const auto& p) {
         // The arguments come in pairs of multiplier and addition for red, green, blue and alpha,
         // while the display line groups them as additions, then multipliers. All eight values are
         // in the tag: 6 + 8 * 10 = 86 bits take 11 bytes, and 3 bytes of flags and depth make 14.
         EXPECT_EQ(p.cxform.greenMult, 128);
         EXPECT_EQ(p.cxform.blueAdd, 30);
       })},
      {"mask", [](auto& p) { return swf::WritePlaceObject2Mask(p, 7, 1, 100, 0, 0); }, 26, 13,
       "8D 06 46 01 00 07 00 22 00 00 00 00 00 64 00", "<poc>1,7,0,0,100</poc>",
       PlacedWith([](const auto& p) { EXPECT_EQ(p.clipDepth, 100); })},
      {"move scale",
       [](auto& p) { return swf::WritePlaceObject2MoveScale(p, 3, 1.5, 0.5, 10, 20); }, 26, 22,
       nullptr, "<po>3,,10,20,1.50,0.50</po>", PlacedWith([](const auto& p) {
         // Move and matrix only: no character and no colour transform.
         EXPECT_EQ(p.flags, 0x05);
         EXPECT_EQ(p.matrix.scaleX, 98304);
         // The body is as long as that of the "move matrix" row below, which does have a skew;
         // here the skew must read back as zero.
         EXPECT_EQ(p.matrix.rotateSkew0, 0);
       })},
      {"move matrix",
       [](auto& p) { return swf::WritePlaceObject2MoveMatrix(p, 3, 1.0, 1.0, 0.5, 0.25, 10, 20); },
       26, 22, nullptr, "<po>3,,10,20,1.00,1.00</po>",
       PlacedWith([](const auto& p) { EXPECT_EQ(p.matrix.rotateSkew1, 16384); })},
      {"move rotated",
       [](auto& p) {
         // The empty line in this row requires that the writer adds nothing to the display list.
         return swf::WritePlaceObject2MoveRotated(p, 3, 2.0, 3.0, 0.0, 0.0, 10, 20, 90);
       },
       26, 22, nullptr, "", PlacedWith([](const auto& p) {
         // Here the first skew carries the y factor, 3.0 * 65536, and the second the negated x
         // factor. This is the other way round from the "move, rotated and scaled" row, so the two
         // expectations cannot be exchanged.
         EXPECT_EQ(p.matrix.rotateSkew0, 196608);
         EXPECT_EQ(p.matrix.rotateSkew1, -131072);
       })},
      {"move rotated alpha",
       [](auto& p) {
         // This writer keeps an alpha of 255 as 255, where the first row of the table expects 256.
         return swf::WritePlaceObject2MoveRotatedAlpha(p, 3, 1.0, 1.0, 0.0, 0.0, 10, 20, 45, 255);
       },
       26, 28, nullptr, "<po>3,,10,20,1.00,1.00,45,255</po>",
       PlacedWith([](const auto& p) { EXPECT_EQ(p.cxform.alphaMult, 255); })},
      {"move rotated alpha with a skew: no line",
       [](auto& p) {
         // The same call as in the row above except for the skew of 0.5. The tag keeps its 28
         // bytes, but the display line disappears.
         return swf::WritePlaceObject2MoveRotatedAlpha(p, 3, 1.0, 1.0, 0.5, 0.0, 10, 20, 45, 255);
       },
       26, 28, nullptr, "", nullptr},
      {"move scale alpha",
       [](auto& p) { return swf::WritePlaceObject2MoveScaleAlpha(p, 3, 1.5, 1.5, 10, 20, 128); },
       26, 28, nullptr, "<po>3,,10,20,1.50,1.50,,128</po>", nullptr},
      {"move matrix alpha",
       [](auto& p) {
         // 22 bytes as in "move matrix", plus 6 for the colour transform that holds the alpha.
         return swf::WritePlaceObject2MoveMatrixAlpha(p, 3, 1.0, 1.0, 0.1, 0.2, 10, 20, 255);
       },
       26, 28, nullptr, "", PlacedWith([](const auto& p) { EXPECT_EQ(p.cxform.alphaMult, 255); })},
  };
  RunTagTable(table);
}

// These writers add a display line but no tag bytes. RunTagTable would fail on them, since it
// needs a tag to decode.
TEST(SwfaDisplayList, LineOnlyWriters) {
  const std::vector<swfa::WriterCase> table = {
      {"move line",
       [](auto& p) { return swf::WritePlaceObject2MoveLine(p, 3, 1.5, 0.25, -10, 20, 30); }, "",
       "<po>3,,-10,20,1.50,0.25,30</po>"},
      {"move alpha line",
       [](auto& p) { return swf::WritePlaceObject2MoveAlphaLine(p, 3, 1.0, 1.0, 10, 20, 30, 128); },
       "", "<po>3,,10,20,1.00,1.00,30,128</po>"},
      {"show frame line", [](auto& p) { return swf::WriteShowFrameLine(p); }, "", "<showframe/>"},
      {"slide-end label line", [](auto& p) { return swf::WriteFrameLabelSlideEndLine(p, 3); }, "",
       "<lbl>3.END</lbl>"},
  };
  swfa::RunWriterTable(table);
}

// A tag without a body is its header alone: ShowFrame is 1 * 64 = 0x0040, written low byte first
// as 40 00. The label tag counts the closing zero, so "12.END" has length 7.
TEST(SwfaDisplayList, FrameAndLabelTags) {
  const std::vector<TagCase> table = {
      {"show frame", [](auto& p) { return swf::WriteShowFrame(p); }, 1, 0, "40 00", "<showframe/>",
       nullptr},
      {"protect", [](auto& p) { return swf::WriteProtectTag(p); }, 24, 0, "00 06", "", nullptr},
      {"slide-end label 12", [](auto& p) { return swf::WriteFrameLabelSlideEnd(p, 12); }, 43, 7,
       "C7 0A 31 32 2E 45 4E 44 00", "<lbl>12.END</lbl>",
       [](const Tag& t) {
         auto l = swftest::DecodeFrameLabel(t);
         ASSERT_TRUE(l.ok()) << l.error;
         EXPECT_EQ(l.value.name, "12.END");
       }},
      // Beyond the old 12-byte buffer (7 digits): the label stays whole.
      {"slide-end label, 10 digits",
       [](auto& p) { return swf::WriteFrameLabelSlideEnd(p, 2000000000); }, 43, 15, nullptr,
       "<lbl>2000000000.END</lbl>", nullptr},
  };
  RunTagTable(table);

  // The End tag is checked by its raw bytes, apart from the table, because RunTagTable expects a
  // tag followed by the End that is added for decoding. Even with the display list on it writes no
  // line.
  swfa::TempDir dir;
  swfa::SettingsScope settings(true);
  swfa::WriterResult end = swfa::RunWriter(dir, [](auto& p) { return swf::WriteEndTag(p); });
  EXPECT_EQ(ToHex(end.bytes), "00 00");
  EXPECT_EQ(end.twin, "");
}

// The first row in bytes: 96 07 00 pushes 7 bytes, type 00 and the string "pause" with its zero.
// 96 05 00 pushes type 07 and the integer 1 in four bytes. 1D sets the variable and 00 ends the
// actions. That is 10 + 8 + 1 + 1 = 20 bytes.
TEST(SwfaDisplayList, VariableWritersInActionBytes) {
  const std::string name60(60, 'v');
  const std::vector<TagCase> table = {
      {"pause = 1", [](auto& p) { return swf::WriteSetVariableInt("", p, "pause", 1, 0, nullptr); },
       12, 20, "14 03 96 07 00 00 70 61 75 73 65 00 96 05 00 07 01 00 00 00 1D 00", "", nullptr},
      {"lastslide = \"12.0\"",
       [](auto& p) { return swf::WriteSetVariableString("", p, "lastslide", "12.0", 0, nullptr); },
       12, 25, "19 03 96 0B 00 00 6C 61 73 74 73 6C 69 64 65 00 96 06 00 00 31 32 2E 30 00 1D 00",
       "", nullptr},
      {"S00005.useHandCursor = false",
       [](auto& p) { return swf::WriteSetMemberBool(p, "S00005", "useHandCursor", 0); }, 12, 37,
       "25 03 96 08 00 00 53 30 30 30 30 35 00 1C 96 0F 00 00 75 73 65 48 61 6E 64 43 75 72 73 "
       "6F 72 00 96 02 00 05 00 4F 00",
       "", nullptr},
      {"flag 256 is false", [](auto& p) { return swf::WriteSetMemberBool(p, "b", "m", 256); }, 12,
       20, nullptr, "",
       [](const Tag& t) {
         auto a = swftest::DecodeDoAction(t);
         ASSERT_TRUE(a.ok()) << a.error;
         // Push the object name, GetVariable, push the member name, push the value, SetMember. The
         // closing End is not in the decoded list.
         ASSERT_EQ(a.value.size(), 5u);
         // 256 is not zero as an integer, but its low byte is. The row fixes that the flag counts
         // as false.
         EXPECT_EQ(a.value[3].values.at(0).value, 0u);
         EXPECT_EQ(a.value[4].code, swftest::kActionSetMember);
       }},
      // Beyond the old short-header limit: the long header, and the actions still decode.
      {"long variable name",
       [name60](auto& p) { return swf::WriteSetVariableInt("", p, name60, 7, 0, nullptr); }, 12, 75,
       nullptr, "",
       [name60](const Tag& t) {
         auto a = swftest::DecodeDoAction(t);
         ASSERT_TRUE(a.ok()) << a.error;
         // The long name makes a body of 65 + 8 + 2 = 75 bytes, so the actions are read from
         // behind a 6-byte header.
         ASSERT_EQ(a.value.size(), 3u);
         EXPECT_EQ(a.value[0].values.at(0).text, name60);
         EXPECT_EQ(a.value[1].values.at(0).value, 7u);
         EXPECT_EQ(a.value[2].code, swftest::kActionSetVariable);
       }},
  };
  RunTagTable(table);
}

TEST(SwfaDisplayList, VariableWritersInScriptMode3AndWithUserScripts) {
  swfa::TempDir dir;
  ASSERT_EQ(driver::CreateTempFileList(dir.path()), 0);
  swfa::SettingsScope settings(false, 3);
  auto flags = std::make_unique<assembly::FrameScriptFlags>();
  flags->fill(0);
  swfa::WriterResult r = swfa::RunWriter(dir, [&](auto& p) {
    // The results are joined with |=, so one failing writer shows in the return code while the
    // others still run. The argument 2 is the frame: it picks the flag and the script file checked
    // below.
    int32_t rc = swf::WriteSetVariableInt(dir.path(), p, "pause", 1, 2, flags.get());
    rc |= swf::WriteSetVariableString(dir.path(), p, "lastslide", "12.0", 2, flags.get());
    // The value holds a quote, a line break and a backslash, each of which has to be escaped in
    // the script.
    rc |= swf::WriteSetVariableString(dir.path(), p, "url", "a\";b\r\n\\", 2, flags.get());
    rc |= swf::WriteSetMemberBool(p, "S00005", "useHandCursor", 0);
    return rc;
  });
  EXPECT_EQ(r.rc, 0);
  // In this mode the assignments go to the frame's script file, so the movie itself gets no bytes.
  // The member assignment leaves no trace in either place.
  EXPECT_TRUE(r.bytes.empty());
  // The flag of the frame goes from 0 to 1 once script text has been written for it.
  EXPECT_EQ((*flags)[2], 1);
  // A quote or line break in the value stays inside the string literal.
  EXPECT_EQ(swfa::ReadAll(dir / "F00002.AS"),
            "pause=1;\r\nlastslide=\"12.0\";\r\nurl=\"a\\\";b\\r\\n\\\\\";\r\n");

  // AVM1 with user scripts in place of the generated ones: nothing at all.
  driver::Settings().ScriptMode = 1;
  driver::Settings().AsOption = 1;
  r = swfa::RunWriter(dir, [&](auto& p) {
    // Unlike ||, the | operator calls all three writers whatever they return. Their order is
    // unspecified, which does not matter as none of them may write anything.
    return swf::WriteSetVariableInt(dir.path(), p, "pause", 1, 3, flags.get()) |
           swf::WriteSetVariableString(dir.path(), p, "a", "b", 3, flags.get()) |
           swf::WriteSetMemberBool(p, "S00005", "useHandCursor", 0);
  });
  EXPECT_EQ(r.rc, 0);
  EXPECT_TRUE(r.bytes.empty());
  // Frame 3 was not used above, so its flag shows that this second run set nothing.
  EXPECT_EQ((*flags)[3], 0);
}

// Clip actions: a prepared CLIPACTIONS block (onEnterFrame: Play) copied after the fields.
swf::Bytes ClipActionBlock() {
  // 20 bytes: 2 reserved, 4 for all events used, then one record with 4 of event flags, 4 of size
  // and the 2 bytes of actions it counts (06 Play, 00 End), and 4 zero bytes that close the list.
  return Hex("00 00  02 00 00 00  02 00 00 00  02 00 00 00  06 00  00 00 00 00");
}

TEST(SwfaDisplayList, ClipActionPlacements) {
  swfa::TempDir dir;
  const std::string actions = dir / "action.dat";
  swf::Bytes file = Hex("AA BB CC");  // bytes before the block: the position is past them
  swf::Bytes block = ClipActionBlock();
  file.insert(file.end(), block.begin(), block.end());
  swfa::WriteBytes(actions, file);

  // Turns a writer that takes an open file into the form the table needs. The file is opened anew
  // on each call because RunTagTable calls every row twice. The writer is captured by copy, as the
  // parameter is gone once this lambda returns.
  auto withFile = [&](auto write) {
    return [&, write](swf::MovieFilePair& p) {
      platform::fs::File f;
      // Skips the 3 bytes before the block. When the file cannot be opened or positioned, the 99
      // fails the row through its return code.
      if (!f.Open(actions, platform::fs::File::Mode::Read) || !f.Seek(3, SEEK_SET)) return 99;
      return write(p, f);
    };
  };
  // The expected lengths are sums: the name with its zero, this block, and 11 bytes of fixed
  // fields and plain matrix. The first row gives 2 + 1 + 20 + 11 = 34. A scaled matrix raises the
  // 11 to 17 and a rotated one to 24.
  const uint32_t n = static_cast<uint32_t>(block.size());
  const std::vector<TagCase> table = {
      {"clip actions", withFile([](auto& p, auto& f) {
         return swf::WritePlaceObject2ClipActions(p, 5, 9800, 10, 20, 0, "m1", f);
       }),
       26, 2 + 1 + n + 11, nullptr, "", PlacedWith([](const auto& p) {
         // 0x80 for clip actions, on top of 0x20 name, 0x04 matrix and 0x02 character.
         EXPECT_EQ(p.flags, 0xA6);
         EXPECT_EQ(p.name, "m1");
         // Both sizes are checked fatally before the elements are indexed.
         ASSERT_EQ(p.clipActions.size(), 1u);
         ASSERT_EQ(p.clipActions[0].actions.size(), 1u);
         EXPECT_EQ(p.clipActions[0].actions[0].code, swftest::kActionPlay);
       })},
      {"clip actions, rotated", withFile([](auto& p, auto& f) {
         return swf::WritePlaceObject2ClipActions(p, 5, 9800, 10, 20, 30, "m1", f);
       }),
       26, 2 + 1 + n + 24, nullptr, "", nullptr},
      {"clip actions, scaled", withFile([](auto& p, auto& f) {
         return swf::WritePlaceObject2ClipActionsScaled(p, 5, 9800, 10, 20, 0.5, 0, "m1", f);
       }),
       26, 2 + 1 + n + 17, nullptr, "",
       PlacedWith([](const auto& p) { EXPECT_EQ(p.matrix.scaleX, 32768); })},
      {"clip actions, scaled, rotated", withFile([](auto& p, auto& f) {
         return swf::WritePlaceObject2ClipActionsScaled(p, 5, 9800, 10, 20, 0.5, 90, "m1", f);
       }),
       26, 2 + 1 + n + 24, nullptr, "", nullptr},
      {"clip actions, long form", withFile([](auto& p, auto& f) {
         return swf::WritePlaceObject2ClipActions(p, 5, 9800, 10, 20, 0, kName60, f);
       }),
       26, 60 + 1 + n + 11, nullptr, "",
       PlacedWith([](const auto& p) { EXPECT_EQ(p.name, kName60); })},
  };
  RunTagTable(table);
}

TEST(SwfaDisplayList, SpriteFromParts) {
  swfa::TempDir dir;
  ASSERT_EQ(driver::CreateTempFileList(dir.path()), 0);
  swfa::SettingsScope settings(true);
  const uint16_t ids[] = {11, 12};
  const int16_t xs[] = {0, 40};
  const int16_t ys[] = {5, 0};

  // With no parts the call succeeds without writing a tag, and it does not even create the file
  // for the sprite body.
  swfa::WriterResult none = swfa::RunWriter(
      dir, [&](auto& p) { return swf::WriteSpriteFromParts(p, dir.path(), ids, 0, xs, ys, 30); });
  EXPECT_EQ(none.rc, 0);
  EXPECT_TRUE(none.bytes.empty());
  EXPECT_FALSE(swfa::FileExists(dir / "sprite.dat"));

  swfa::WriterResult r = swfa::RunWriter(
      dir, [&](auto& p) { return swf::WriteSpriteFromParts(p, dir.path(), ids, 2, xs, ys, 30); });
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.twin, "");  // the parts' lines stay in the sprite body's own list
  EXPECT_EQ(swfa::ReadAll(dir / "sprite.dat.xml"),
            "<po>1,11,0,5,,,0</po>\r\n<showframe/>\r\n<po>2,12,40,0,,,0</po>\r\n<showframe/>\r\n");
  // 0 means the file is on the list of temporary files. Both the body and its display list must be
  // there.
  EXPECT_EQ(driver::IsTempFileUnlisted(dir / "sprite.dat", dir.path()), 0);
  EXPECT_EQ(driver::IsTempFileUnlisted(dir / "sprite.dat.xml", dir.path()), 0);

  auto tags = swfa::DecodeTagStream(r.bytes);
  ASSERT_TRUE(tags.ok()) << tags.error;
  ASSERT_EQ(tags.value.size(), 2u);
  auto sprite = swftest::DecodeDefineSprite(tags.value[0]);
  ASSERT_TRUE(sprite.ok()) << sprite.error;
  EXPECT_EQ(sprite.value.id, 30);
  // Each part stands in a frame of its own, so the declared count and the ShowFrames found in the
  // body must both be 2.
  EXPECT_EQ(sprite.value.frameCount, 2);
  EXPECT_EQ(sprite.value.showFrames, 2);
  // Place, ShowFrame, Place, ShowFrame, End: the second part is therefore at index 2. Its depth is
  // its position counted from 1.
  ASSERT_EQ(sprite.value.tags.size(), 5u);
  auto second = Place(sprite.value.tags[2]);
  EXPECT_EQ(second.depth, 2);
  EXPECT_EQ(second.characterId, 12);
  EXPECT_EQ(second.matrix.translateX, 800);
  auto first = Place(sprite.value.tags[0]);
  EXPECT_EQ(first.matrix.translateY, 80);  // y 5 rounded to 4

  // The work folder missing: the body cannot be created.
  swfa::WriterResult bad = swfa::RunWriter(dir, [&](auto& p) {
    return swf::WriteSpriteFromParts(p, dir / "missing/", ids, 2, xs, ys, 30);
  });
  // The failure has to be reported, and no partial sprite tag may be left in the movie.
  EXPECT_EQ(bad.rc, 1);
  EXPECT_TRUE(bad.bytes.empty());
}

}  // namespace
