// Frame labels: tag bytes and display lines of every label writer, the 61-character limit of the
// short header, and the resolution of jump targets and slide references to labels.
#include <gtest/gtest.h>

#include "engine/assembly/labels.h"
#include "tests/assembly/asm2_util.h"

namespace {

using asm2::Hex;

class Asm2Labels : public asm2::WorkFolderTest {};

// One writer call and what it must leave behind. The bytes text mixes hex pairs with quoted
// characters, so '3.1' stands for 33 2E 31, and the closing 00 ends the label string.
struct LabelCase {
  const char* name;
  std::function<int32_t(swf::MovieFilePair&)> write;
  const char* bytes;
  const char* line;  // display line, "" for none
};

TEST_F(Asm2Labels, TagBytesAndDisplayLines) {
  // The first two bytes are a little-endian short tag header: 0x0AC0 is tag code 43 shifted left
  // by 6, and the low six bits hold the length. For 12.0 that is four characters plus the zero, so
  // 0x0AC5. Build steps count from 0 but show from 1. Counts are cut to 16 bits first: step
  // 0x10001 becomes 1 and shows as 2, stop 65543 becomes 7.
  const LabelCase cases[] = {
      {"slide 12 start", [](auto& p) { return assembly::WriteFrameLabelSlideStart(p, 12); },
       "C5 0A 31 32 2E 30 00", "<lbl>12.0</lbl>\r\n"},
      {"slide 3 step 0", [](auto& p) { return assembly::WriteFrameLabelBuildStep(p, 3, 0); },
       "C4 0A '3.1' 00", "<lbl>3.1</lbl>\r\n"},
      {"step taken as 16 bits",
       [](auto& p) { return assembly::WriteFrameLabelBuildStep(p, 3, 0x10001); }, "C4 0A '3.2' 00",
       "<lbl>3.2</lbl>\r\n"},
      {"stop 7", [](auto& p) { return assembly::WriteFrameLabelStop(p, 7); }, "C3 0A 'S7' 00",
       "<lbl>S7</lbl>\r\n"},
      {"stop count as 16 bits", [](auto& p) { return assembly::WriteFrameLabelStop(p, 65543); },
       "C3 0A 'S7' 00", "<lbl>S7</lbl>\r\n"},
      {"jump entry", [](auto& p) { return assembly::WriteFrameLabelSlideJump(p, 3); },
       "C3 0A 'L3' 00", "<lbl>L3</lbl>\r\n"},
      {"END", [](auto& p) { return assembly::WriteFrameLabelEnd(p); }, "C4 0A 45 4E 44 00",
       "<lbl>END</lbl>\r\n"},
      {"SUBEND", [](auto& p) { return assembly::WriteFrameLabelSubEnd(p); }, "C7 0A 'SUBEND' 00",
       "<lbl>SUBEND</lbl>\r\n"},
      {"plain label, no line", [](auto& p) { return assembly::WriteFrameLabel(p, "START"); },
       "C6 0A 'START' 00", ""},
      {"last state", [](auto& p) { return assembly::WriteFrameLabel(p, "3.LAST"); },
       "C7 0A '3.LAST' 00", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetMode(1, 0, true);
    ASSERT_EQ(Capture(c.write), 0);
    EXPECT_EQ(asm2::ToHex(movie_), asm2::ToHex(Hex(c.bytes)));
    EXPECT_EQ(lines_, c.line);
    auto tags = asm2::SplitTags(movie_);
    ASSERT_EQ(tags.size(), 1u);
    auto label = swftest::DecodeFrameLabel(tags[0]);
    ASSERT_TRUE(label.ok()) << label.error;
    // Display list off: the same bytes, no twin.
    SetMode(1, 0, false);
    // The second pass uses its own file name, so a twin left by the first pass cannot be taken for
    // one written now.
    ASSERT_EQ(Capture(c.write, "off.dat"), 0);
    EXPECT_EQ(movie_, Hex(c.bytes));
    EXPECT_FALSE(Exists("off.dat.xml"));
  }
}

TEST_F(Asm2Labels, LongestShortHeaderLabelAndRefusal) {
  const std::string longest(61, 'A');
  ASSERT_EQ(Capture([&](auto& p) { return assembly::WriteFrameLabel(p, longest); }), 0);
  ASSERT_EQ(movie_.size(), 2u + 62u);
  EXPECT_EQ(movie_[0], 0xFE);  // 0x0AC0 + 62
  EXPECT_EQ(movie_[1], 0x0A);

  SetMode(1, 0, true);
  // With its zero this label needs length 63, the value that in a short header announces a
  // separate 32-bit length, so 61 characters are the most that fit.
  const std::string tooLong(62, 'A');
  EXPECT_EQ(Capture([&](auto& p) { return assembly::WriteFrameLabel(p, tooLong); }), 1);
  EXPECT_TRUE(movie_.empty());
  // A refused label writes no display line either; the label before it stays whole.
  int32_t second = -1;
  // Only the first result is returned, so Capture sees 0 although the second call is refused; that
  // refusal is read from the captured variable, whose -1 would show that the call was not reached.
  EXPECT_EQ(Capture([&](auto& p) {
              int32_t first = assembly::WriteFrameLabelBuildStep(p, 2147483647, 0);
              second = assembly::WriteFrameLabel(p, std::string(70, 'x'));
              return first;
            }),
            0);
  EXPECT_EQ(second, 1);
  // 2147483647.1 has 12 characters, 13 with the zero, hence 0xC0 + 13 = 0xCD.
  EXPECT_EQ(movie_, Hex("CD 0A '2147483647.1' 00"));
  EXPECT_EQ(lines_, "<lbl>2147483647.1</lbl>\r\n");
  EXPECT_NE(LogText().find("ERRORINFO:frame label of 70 characters refused"), std::string::npos);
}

// Slides count from 1 and a target resolves to the slide's step 0 label. Names must match exactly,
// including case and spaces. An empty result means no target, as for the next slide after the last
// or the one before the first.
TEST(Asm2LabelResolve, JumpTargets) {
  struct Case {
    const char* name;
    int32_t current, last;
    const char* label;
  } cases[] = {
      {"EndShow", 3, 5, "END"},   {"FirstSlide", 3, 5, "1.0"}, {"LastSlide", 3, 5, "5.0"},
      {"NextSlide", 3, 5, "4.0"}, {"NextSlide", 5, 5, ""},     {"PrevSlide", 3, 5, "2.0"},
      {"PrevSlide", 1, 5, ""},    {"endshow", 3, 5, ""},       {"", 3, 5, ""},
      {"Next Slide", 3, 5, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(assembly::ResolveJumpTargetLabel(c.name, c.current, c.last), c.label)
        << c.name << " " << c.current << "/" << c.last;
  }
}

TEST(Asm2LabelResolve, SlideReferences) {
  // The position in this list decides the slide number, not the id itself: 259 stands second, so
  // its label is 2.0. With a repeated id the first position wins. The number before the comma may
  // have a leading space, a plus sign or trailing letters, but without a comma nothing resolves.
  const uint16_t three[] = {256, 259, 262};
  const uint16_t twice[] = {259, 259};
  struct Case {
    const char* reference;
    std::span<const uint16_t> ids;
    const char* label;
  } cases[] = {
      {"259,2,Title", three, "2.0"}, {"259,2,Title", twice, "2.0"},
      {"259,2,Title", {}, ""},       {"259", three, ""},         // no comma
      {" +262,x", three, "3.0"},     {"65792,x", three, "1.0"},  // 65792 cut to 16 bits is 256
      {"258,x", three, ""},          {"259abc,x", three, "2.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(assembly::SlideIdToLabel(c.reference, c.ids), c.label) << c.reference;
  }
}

}  // namespace
