// Buttons: the AVM1 DefineButton / DefineButton2 / DefineButtonSound of every writer (lengths,
// header forms, records, actions decoded by the independent test decoder), the "<btn>" display
// lines, the ActionScript 3 sprites, handlers and sound classes, escaping of labels and addresses
// inside ActionScript 3 strings, and the refusal of texts a button cannot hold.
#include <gtest/gtest.h>

#include "engine/assembly/buttons.h"
#include "tests/assembly/asm2_util.h"

namespace {

using asm2::Hex;
using P = swf::MovieFilePair&;

// Runs a writer through Capture, which leaves its movie bytes in movie_ and its display lines in
// lines_. Script text goes to named sections in the work folder, read with Section. It builds up
// over the calls of a test, whereas movie_ and lines_ hold the last capture alone.
class Asm2Buttons : public asm2::WorkFolderTest {
 protected:
  // The one button tag written, decoded as DefineButton or DefineButton2.
  swftest::Button Button(uint16_t expectedCode) {
    // The last capture must have written exactly one tag. EXPECT_EQ does not leave the function,
    // so the number is tested again, and an empty button is returned before tags[0] could be read
    // from an empty list.
    auto tags = asm2::SplitTags(movie_);
    EXPECT_EQ(tags.size(), 1u);
    if (tags.size() != 1) return {};
    EXPECT_EQ(tags[0].code, expectedCode);
    // Header size and length are kept for the caller, since the decoded button no longer tells
    // whether the short or the long header form was used.
    header_ = tags[0].headerSize;
    length_ = tags[0].length;
    auto button = expectedCode == swftest::kTagDefineButton2 ? swftest::DecodeDefineButton2(tags[0])
                                                             : swftest::DecodeDefineButton(tags[0]);
    EXPECT_TRUE(button.ok()) << button.error;
    return button.value;
  }
  // Joins an action's name with its strings and pushed values by blanks, as in GotoLabel 3.LAST or
  // Push nextlabel. Push type 0 is a string and appears as text, other types as numbers. An empty
  // string still adds its blank, so a GetURL with an empty target ends in one.
  static std::vector<std::string> ActionTexts(const std::vector<swftest::Action>& actions) {
    std::vector<std::string> names;
    for (const auto& a : actions) {
      std::string n = swftest::ActionName(a.code);
      for (const auto& s : a.strings) n += " " + s;
      for (const auto& v : a.values) n += " " + (v.type == 0 ? v.text : std::to_string(v.value));
      names.push_back(n);
    }
    return names;
  }
  bool Contains(const char* section, const std::string& text) const {
    return Section(section).find(text) != std::string::npos;
  }
  // The search goes on one character after the last hit, so overlapping hits would count too. The
  // tests use it to show that a declaration appears once.
  size_t Count(const char* section, const std::string& text) const {
    const std::string all = Section(section);
    size_t n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }
  uint8_t header_ = 0;
  uint32_t length_ = 0;
};

using Texts = std::vector<std::string>;

// The display lines of an AVM1 button (6) of character 5 without a click line: the one-frame
// sprite of the character, as the ActionScript 3 form writes it.
constexpr const char* kShowOnlyLines =
    "<sprite id=\"6\" count=\"1\">\r\n<po>1,5,0,0,,,0,255</po>\r\n<showframe/>\r\n</sprite>\r\n";

// Sends each writer through two runs: one with the built-in actions, where tag, records, actions
// and display line are compared, and one with the user's own, where no tag may come out.
TEST_F(Asm2Buttons, Avm1ClickButtons) {
  struct Case {
    const char* name;
    std::function<int32_t(P, const std::string&, assembly::FrameScriptFlags*)> write;
    // Length of the tag body without its header. The plain button's 15 bytes are the base: 2 for
    // the id, 11 for one record, 1 to end the records and 1 to end the actions. GotoLabel and Play
    // add 3 + 1 and the label with its terminator, so 3.LAST gives 19 + 7 = 26.
    uint32_t length;
    const char* line;
    // The state bits are 1 for up, 2 for over, 4 for down and 8 for the hit area, so 0x0F uses one
    // character for all four.
    std::vector<std::pair<uint8_t, uint16_t>> records;  // states, character
    Texts actions;
  } cases[] = {
      {"last state",
       [](P p, auto& d, auto f) {
         return assembly::WriteGotoLastLabelButton(p, 5, 3, 4, 6, d, 5, f, 0);
       },
       19 + 7,
       "<btn>6,5,slide,4</btn>\r\n",
       {{0x0F, 5}},
       {"GotoLabel 3.LAST", "Play"}},
      {"last state, division 2",
       [](P p, auto& d, auto f) {
         // Passing 0 where the case above has 4, and 2 as the last argument, empties both target
         // fields of the display line. Records and actions stay the same.
         return assembly::WriteGotoLastLabelButton(p, 5, 3, 0, 6, d, 5, f, 2);
       },
       19 + 7,
       "<btn>6,5,,</btn>\r\n",
       {{0x0F, 5}},
       {"GotoLabel 3.LAST", "Play"}},
      {"background last state",
       [](P p, auto& d, auto f) {
         // Character 5 is drawn in the up, over and down states (0x07), and character 7 is the hit
         // area alone (0x08): it decides where a click counts without being seen. The second
         // record adds 11 bytes, 19 + 11 = 30.
         return assembly::WriteBackgroundGotoLastLabelButton(p, 5, 7, 3, 4, 6, d, 5, f);
       },
       30 + 7,
       "<btn>6,5,slide,4</btn>\r\n",
       {{0x07, 5}, {0x08, 7}},
       {"GotoLabel 3.LAST", "Play"}},
      {"play",
       [](P p, auto& d, auto f) { return assembly::WritePlayButton(p, 5, 6, d, "playbtn", 5, f); },
       16,
       "<btn>6,5,play,</btn>\r\n",
       {{0x0F, 5}},
       {"Play"}},
      {"next step",
       [](P p, auto& d, auto f) {
         // Step 1 jumps to the label of the next one, 3.2. The display line starts with 60 and 50,
         // the last two arguments in reverse order, instead of the button 6 and character 5 that
         // the tag uses.
         return assembly::WriteNextStepButton(p, 5, 3, 1, 6, d, 5, f, 50, 60);
       },
       19 + 4,
       "<btn>60,50,label,3.2</btn>\r\n",
       {{0x0F, 5}},
       {"GotoLabel 3.2", "Play"}},
      {"click jump",
       [](P p, auto&, auto) { return assembly::WriteClickJumpButton(p, 5, 5, "3.3", 6); },
       38 + 4 + 6,
       "<btn>6,5,slide,3</btn>\r\n",
       {{0x0F, 5}},
       {"Push nextlabel", "Push 3.3", "SetVariable", "GotoLabel 5.END", "Play"}},
      {"click jump END",
       [](P p, auto&, auto) { return assembly::WriteClickJumpButton(p, 5, 5, "END", 6); },
       38 + 4 + 6,
       "<btn>6,5,label,END</btn>\r\n",
       {{0x0F, 5}},
       {"Push nextlabel", "Push END", "SetVariable", "GotoLabel 5.END", "Play"}},
      {"click jump to movie",
       [](P p, auto&, auto) { return assembly::WriteClickJumpButtonToMovie(p, 5, 5, "12.0", 6); },
       18 + 7 + 6,
       "<btn>6,5,slide,12</btn>\r\n",
       {{0x0F, 5}},
       {"GetURL 12.swf _self"}},
      {"click jump to movie END",
       [](P p, auto&, auto) { return assembly::WriteClickJumpButtonToMovie(p, 5, 5, "END", 6); },
       38 + 4 + 6,
       "<btn>6,5,label,END</btn>\r\n",
       {{0x0F, 5}},
       {"Push nextlabel", "Push END", "SetVariable", "GotoLabel 5.END", "Play"}},
      {"click link",
       [](P p, auto&, auto) {
         // GetURL has a 3-byte header and two strings with their terminators. The address has 20
         // characters and the target 6, so the body is 15 + 3 + 21 + 7 = 46.
         return assembly::WriteClickLinkButton(p, 5, "http://example.com/a", "_blank", 6);
       },
       18 + 21 + 7,
       "<btn>6,5,link,http://example.com/a,_blank</btn>\r\n",
       {{0x0F, 5}},
       {"GetURL http://example.com/a _blank"}},
      // No click line: the HTML5 player shows the character, as the ActionScript 3 sprite does.
      {"plain",
       [](P p, auto&, auto) { return assembly::WritePlainButton(p, 5, 6); },
       15,
       kShowOnlyLines,
       {{0x0F, 5}},
       {}},
  };
  // The click jump is the longest case. It stores the wanted label in nextlabel and then goes to
  // the slide's own END label. On the base of 15 come Push nextlabel with 3 + 1 + 10, Push 3.3
  // with 3 + 1 + 4, SetVariable with 1, GotoLabel with 3 + 6 and Play with 1, in all 48.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetMode(1, 0, true);
    ASSERT_EQ(Capture([&](P p) { return c.write(p, folder_, flags_.get()); }), 0);
    EXPECT_EQ(lines_, c.line);
    auto button = Button(swftest::kTagDefineButton);
    EXPECT_EQ(length_, c.length);
    EXPECT_EQ(header_, 2);  // all of these stay below 63 bytes
    EXPECT_EQ(button.id, 6);
    // The records are compared by index below, so a wrong number has to stop the test here.
    ASSERT_EQ(button.records.size(), c.records.size());
    for (size_t i = 0; i < c.records.size(); ++i) {
      EXPECT_EQ(button.records[i].states, c.records[i].first);
      EXPECT_EQ(button.records[i].characterId, c.records[i].second);
      EXPECT_EQ(button.records[i].depth, 1);
      EXPECT_EQ(button.records[i].matrix.translateX, 0);
    }
    EXPECT_EQ(ActionTexts(button.actions), c.actions);

    // With the user's actions the click writers keep only their display line; the plain
    // button is not made at all.
    SetMode(1, 1, true);
    ASSERT_EQ(Capture([&](P p) { return c.write(p, folder_, flags_.get()); }), 0);
    EXPECT_TRUE(movie_.empty());
    EXPECT_EQ(lines_, std::string(c.line) == kShowOnlyLines ? "" : c.line);
  }
}

// Mouse-over needs DefineButton2, whose actions carry conditions. For the same actions its body is
// 8 bytes longer than that of DefineButton: 1 flag byte, 2 for the action offset, 1 for the
// record's colour transform, 2 for the size of the action block and 2 for the conditions. The jump
// thus takes 46 + 4 + 6 = 56 bytes instead of 48.
TEST_F(Asm2Buttons, Avm1OverButtons) {
  struct Case {
    const char* name;
    std::function<int32_t(P)> write;
    uint32_t length;
    Texts actions;
  } cases[] = {
      {"over jump",
       [](P p) { return assembly::WriteOverJumpButton(p, 5, 5, "3.3", 6); },
       46 + 4 + 6,
       {"Push nextlabel", "Push 3.3", "SetVariable", "GotoLabel 5.END", "Play"}},
      {"over jump to movie",
       [](P p) { return assembly::WriteOverJumpButtonToMovie(p, 5, 5, "12.0", 6); },
       26 + 7 + 6,
       {"GetURL 12.swf _self"}},
      {"over jump to movie END",
       [](P p) { return assembly::WriteOverJumpButtonToMovie(p, 5, 5, "END", 6); },
       46 + 4 + 6,
       {"Push nextlabel", "Push END", "SetVariable", "GotoLabel 5.END", "Play"}},
      {"over link",
       [](P p) { return assembly::WriteOverLinkButton(p, 5, "http://example.com/a", "_self", 6); },
       26 + 21 + 6,
       {"GetURL http://example.com/a _self"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetMode(1, 0, true);
    ASSERT_EQ(Capture(c.write), 0);
    // The HTML5 player has no mouse-over: the button is its character to it.
    EXPECT_EQ(lines_, kShowOnlyLines);
    auto button = Button(swftest::kTagDefineButton2);
    EXPECT_EQ(length_, c.length);
    EXPECT_EQ(button.id, 6);
    EXPECT_FALSE(button.trackAsMenu);
    // Bytes 5 and 6 come after a 2-byte tag header, the 2-byte id and the flag byte, so this
    // position holds for the short header form. The action offset counts from its own field: 2 for
    // itself, 12 for the record and 1 for the end of the records make 15.
    EXPECT_EQ(asm2::ToHex(swf::Bytes(movie_.begin() + 5, movie_.begin() + 7)), "0F 00");
    ASSERT_EQ(button.records.size(), 1u);
    EXPECT_EQ(button.records[0].characterId, 5);
    ASSERT_EQ(button.conds.size(), 1u);
    EXPECT_EQ(button.conds[0].conditions, 0x0100);  // IdleToOverUp: low bit of the first byte
    EXPECT_EQ(ActionTexts(button.conds[0].actions), c.actions);

    SetMode(1, 1, true);
    ASSERT_EQ(Capture(c.write), 0);
    EXPECT_TRUE(movie_.empty());
  }
}

TEST_F(Asm2Buttons, SlideLabelsWithoutDotGiveNothing) {
  SetMode(1, 0, true);
  // A jump label is a slide and a step joined by a dot, and these writers need the slide in front
  // of it. L3 gives none, so neither tag nor display line is written, and the result is still 0.
  // END has no dot either but is a case of its own.
  for (auto write : {assembly::WriteClickJumpButton, assembly::WriteClickJumpButtonToMovie,
                     assembly::WriteOverJumpButtonToMovie}) {
    ASSERT_EQ(Capture([&](P p) { return write(p, 5, 5, "L3", 6); }), 0);
    EXPECT_TRUE(movie_.empty());
    EXPECT_EQ(lines_, "");
  }
  SetMode(3);
  // Both sections are checked, because a listener that names a handler which was not written would
  // not compile.
  ASSERT_EQ(assembly::AddClickJumpScriptToMovie(folder_, 12, 5, "L3"), 0);
  ASSERT_EQ(assembly::AddOverJumpScriptToMovie(folder_, 12, 5, "L3"), 0);
  EXPECT_EQ(Section("FUNCTION"), "");
  EXPECT_EQ(Section("BEFOREANIM"), "");
}

TEST_F(Asm2Buttons, LinkHeaderFormAndMailto) {
  SetMode(1);
  // 18 + U + T: an address of 37 bytes (U 38) with "_blank" (T 7) reaches 63.
  for (auto [length, header] : {std::pair{36, 2}, std::pair{37, 6}}) {
    const std::string address =
        "http://e.com/" + std::string(static_cast<size_t>(length) - 13, 'p');
    ASSERT_EQ(
        Capture([&](P p) { return assembly::WriteClickLinkButton(p, 5, address, "_blank", 6); }),
        0);
    Button(swftest::kTagDefineButton);
    EXPECT_EQ(length_, 18u + static_cast<uint32_t>(length) + 1 + 7);
    EXPECT_EQ(header_, header);
  }
  // A DefineButton2 reaching 63 bytes takes the long form too.
  ASSERT_EQ(Capture([&](P p) {
              // The address has 13 + 16 = 29 characters, so with the terminators the body is 26 +
              // 30 + 7 = 63 bytes.
              return assembly::WriteOverLinkButton(p, 5, "http://e.com/" + std::string(16, 'p'),
                                                   "_blank", 6);
            }),
            0);
  Button(swftest::kTagDefineButton2);
  EXPECT_EQ(length_, 63u);
  EXPECT_EQ(header_, 6);

  // mailto: no target in the GetURL record; the display line keeps the one passed.
  SetMode(1, 0, true);
  ASSERT_EQ(Capture([&](P p) {
              return assembly::WriteClickLinkButton(p, 5, "mailto:a@b.c", "_blank", 6);
            }),
            0);
  EXPECT_EQ(lines_, "<btn>6,5,link,mailto:a@b.c,_blank</btn>\r\n");
  EXPECT_EQ(ActionTexts(Button(swftest::kTagDefineButton).actions),
            (Texts{"GetURL mailto:a@b.c "}));
  SetMode(3, 0, true);
  ASSERT_EQ(Capture([&](P p) {
              return assembly::AddClickLinkScript(p, folder_, 12, "mailto:a@b.c", "_blank");
            }),
            0);
  // The script call is given the object number 12, and the character in the line is one less, 11.
  // This fits the tag form, where button 6 shows character 5.
  EXPECT_EQ(lines_, "<btn>12,11,link,mailto:a@b.c,_blank</btn>\r\n");
  EXPECT_TRUE(Contains("FUNCTION",
                       "url_obj=new URLRequest(\"mailto:a@b.c\");navigateToURL(url_obj,\"\");"
                       "delete url_obj;"));
}

TEST_F(Asm2Buttons, BackslashesAndQuotesInAddresses) {
  // The address holds a backslash and a quote, the two characters that have a meaning inside a
  // script string. A tag stores its text as plain bytes up to a terminator, so mode 1 leaves both
  // as they are.
  const std::string address = "C:\\docs\\a\"b.ppt";
  SetMode(1, 0, true);
  ASSERT_EQ(Capture([&](P p) { return assembly::WriteClickLinkButton(p, 5, address, "_self", 6); }),
            0);
  EXPECT_EQ(lines_, "<btn>6,5,link,C:\\docs\\a\"b.ppt,_self</btn>\r\n");
  EXPECT_EQ(ActionTexts(Button(swftest::kTagDefineButton).actions),
            Texts({"GetURL C:\\docs\\a\"b.ppt _self"}));

  SetMode(3, 0, true);
  ASSERT_EQ(
      Capture([&](P p) { return assembly::AddClickLinkScript(p, folder_, 12, address, "_self"); }),
      0);
  // In mode 3 the display line has its backslashes doubled but keeps the quote as it was, whereas
  // the script string below escapes both.
  EXPECT_EQ(lines_, "<btn>12,11,link,C:\\\\docs\\\\a\"b.ppt,_self</btn>\r\n");
  EXPECT_TRUE(
      Contains("BEFOREANIM", "S00012.addEventListener(MouseEvent.CLICK,onS00012_CLICK);\r\n"));
  EXPECT_TRUE(Contains("FUNCTION",
                       "public function onS00012_CLICK(e:Event):void{\r\n"
                       "url_obj=new URLRequest(\"C:\\\\docs\\\\a\\\"b.ppt\");"
                       "navigateToURL(url_obj,\"_self\");delete url_obj;}\r\n"))
      << Section("FUNCTION");

  // A quote in a web address or a target cannot end the string either.
  assembly::AddOverLinkScript(folder_, 13, "http://x.com/a\");evil();//", "_b\"x");
  // A quote comes out as a backslash and a quote, so the rest of the address stays part of the
  // string instead of running as a statement. The target goes through the same step.
  EXPECT_TRUE(Contains("FUNCTION",
                       "url_obj=new URLRequest(\"http://x.com/a\\\");evil();//\");"
                       "navigateToURL(url_obj,\"_b\\\"x\");delete url_obj;"))
      << Section("FUNCTION");
  // Listener and handler are written to different sections and meet through the name
  // onS00013_OVER, so both have to be built from the same object number.
  EXPECT_TRUE(
      Contains("BEFOREANIM", "S00013.addEventListener(MouseEvent.MOUSE_OVER,onS00013_OVER);"));
}

TEST_F(Asm2Buttons, TextsThatDoNotFitAreRefused) {
  // The limits, without the terminator, are 11 characters for a jump label and for the slide-end
  // label, 19 for a target and 1023 bytes for an address. Slide 12345678 is refused although its
  // label 3.0 is short, because 12345678.END has 12 characters.
  struct Case {
    const char* name;
    std::function<int32_t(P)> write;
  } cases[] = {
      {"jump label of 12",
       [](P p) { return assembly::WriteClickJumpButton(p, 5, 5, "123456789.12", 6); }},
      {"slide-end label of 12",
       [](P p) { return assembly::WriteClickJumpButton(p, 5, 12345678, "3.0", 6); }},
      {"over jump label of 12",
       [](P p) { return assembly::WriteOverJumpButton(p, 5, 5, "123456789.12", 6); }},
      {"link target of 20",
       [](P p) {
         return assembly::WriteClickLinkButton(p, 5, "http://a.b/", std::string(20, 't'), 6);
       }},
      {"address beyond 1023 UTF-8 bytes",
       [](P p) {
         return assembly::WriteClickLinkButton(p, 5, std::string(1024, 'a'), "_self", 6);
       }},
      {"over link address beyond 1023",
       [](P p) { return assembly::WriteOverLinkButton(p, 5, std::string(1024, 'a'), "_self", 6); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetMode(1, 0, true);
    // A refusal returns 1 and must leave both outputs untouched. A display line without its tag
    // would name a button that the movie does not contain.
    EXPECT_EQ(Capture(c.write), 1);
    EXPECT_TRUE(movie_.empty());
    EXPECT_EQ(lines_, "");
  }
  EXPECT_NE(LogText().find("ERRORINFO:jump button refused"), std::string::npos);
  EXPECT_NE(LogText().find("ERRORINFO:link button refused"), std::string::npos);
  // The longest texts that fit are written.
  SetMode(1);
  // 12345678.12 and 1234567.END both have 11 characters, so one call reaches the two limits
  // together.
  EXPECT_EQ(
      Capture([](P p) { return assembly::WriteClickJumpButton(p, 5, 1234567, "12345678.12", 6); }),
      0);
  EXPECT_EQ(ActionTexts(Button(swftest::kTagDefineButton).actions),
            Texts({"Push nextlabel", "Push 12345678.12", "SetVariable", "GotoLabel 1234567.END",
                   "Play"}));
  EXPECT_EQ(Capture([](P p) {
              return assembly::WriteClickLinkButton(p, 5, std::string(1023, 'a'),
                                                    std::string(19, 't'), 6);
            }),
            0);
  Button(swftest::kTagDefineButton);
  // Both strings count with their terminators: 1023 + 1 and 19 + 1, in all 1062 bytes.
  EXPECT_EQ(length_, 18u + 1024 + 20);
}

// DefineButtonSound lists four sounds after the button id, in the order roll out, roll over, press
// and release. A sound number of 0 stands alone, while another is followed by its sound info, here
// one zero byte. Two sounds give 2 + 2 + 3 + 3 + 2 = 12 bytes and the header 17 << 6 | 12 =
// 0x044C; one sound gives 11 bytes and 0x044B.
TEST_F(Asm2Buttons, SoundButtons) {
  struct Case {
    const char* name;
    std::function<int32_t(P)> write;
    const char* bytes;
    const char* line;
  } cases[] = {
      {"click and over", [](P p) { return assembly::WriteClickOverSoundButton(p, 6, 8, 9, 2); },
       "4C 04 06 00 00 00 09 00 00 08 00 00 00 00", "<btn>6,5,sound,2,8</btn>\r\n"},
      {"click", [this](P p) { return assembly::WriteClickSoundButton(p, 6, 8, folder_, 2); },
       "4B 04 06 00 00 00 00 00 08 00 00 00 00", "<btn>6,5,sound,2,8</btn>\r\n"},
      {"over", [](P p) { return assembly::WriteOverSoundButton(p, 6, 9); },
       "4B 04 06 00 00 00 09 00 00 00 00 00 00", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetMode(1, 0, true);
    ASSERT_EQ(Capture(c.write), 0);
    EXPECT_EQ(asm2::ToHex(movie_), asm2::ToHex(Hex(c.bytes)));
    // The line names the click sound 8 and leaves out the over sound 9, and the over writer gives
    // no line at all. With the user's actions the tag goes but the line stays.
    EXPECT_EQ(lines_, c.line);
    SetMode(1, 1, true);
    ASSERT_EQ(Capture(c.write), 0);
    EXPECT_TRUE(movie_.empty());
    EXPECT_EQ(lines_, c.line);
  }
}

TEST_F(Asm2Buttons, ActionScript3Handlers) {
  SetMode(3, 0, true);
  // The last-state button's face sprite is kept out of the display list.
  ASSERT_EQ(Capture([&](P p) {
              // In mode 3 the tag is a sprite with the button's number 6, and the click is handled
              // by script under the name S00006.
              return assembly::WriteGotoLastLabelButton(p, 5, 3, 4, 6, folder_, 7, flags_.get(), 0);
            }),
            0);
  EXPECT_EQ(lines_, "<btn>6,5,slide,4</btn>\r\n");
  // The switch has to be 1 again after the call, or the display lines of later objects would be
  // lost.
  EXPECT_EQ(driver::Settings().DisplayListEnabled, 1);
  auto tags = asm2::SplitTags(movie_);
  ASSERT_EQ(tags.size(), 1u);
  auto sprite = swftest::DecodeDefineSprite(tags[0]);
  ASSERT_TRUE(sprite.ok()) << sprite.error;
  EXPECT_EQ(sprite.value.id, 6);
  // The listener does not go into frame 7's script but into a separate arming section for that
  // frame. The null check in it makes the code do nothing while S00006 is absent.
  EXPECT_EQ(FrameScript(7), "");
  EXPECT_EQ(ReadAll(assembly::SectionPath(folder_, assembly::FrameArmingName(7))),
            "if (S00006!=null){\r\nS00006.buttonMode=true;\r\n"
            "S00006.addEventListener(MouseEvent.CLICK,onS00006_CLICK);\r\n}\r\n");
  // The variable, the listener and the handler share the name S00006 but lie in different places,
  // so a change of the name format has to reach all three.
  EXPECT_TRUE(Contains("VAR", "public var S00006;\r\n"));
  EXPECT_TRUE(
      Contains("FUNCTION",
               "public function onS00006_CLICK(e:Event):void{\r\ngotoAndPlay(\"3.LAST\");}\r\n"));

  ASSERT_EQ(Capture([&](P p) {
              // The handler takes its name from the text playbtn and not from the button number
              // 16.
              return assembly::WritePlayButton(p, 5, 16, folder_, "playbtn", 8, flags_.get());
            }),
            0);
  EXPECT_TRUE(
      Contains("FUNCTION", "public function onplaybtn_CLICK(e:Event):void{\r\nplay();}\r\n"));
  ASSERT_EQ(Capture([&](P p) {
              // Character 25 is itself the clickable object here, so the handler is onS00025_CLICK
              // and the number 26 does not appear in it.
              return assembly::WriteNextStepButton(p, 25, 3, 1, 26, folder_, 9, flags_.get(), 50,
                                                   60);
            }),
            0);
  EXPECT_TRUE(movie_.empty());  // the driver made the sprite
  EXPECT_EQ(lines_, "<btn>60,50,label,3.2</btn>\r\n");
  // A further click before the player's next frame goes one step on: the class gets the
  // functions that take it, once however many step buttons call them.
  EXPECT_TRUE(Contains("FUNCTION",
                       "public function onS00025_CLICK(e:Event):void{\r\ngotoAndPlay(\"3.2\");"
                       "clickahead(\"3.2\");\r\n}\r\n"));
  ASSERT_EQ(Capture([&](P p) {
              // A second step button calls the same helper. Two copies of clickahead or of
              // clicknext in one class would not compile, hence the counts of 1 below.
              return assembly::WriteNextStepButton(p, 27, 3, 2, 28, folder_, 10, flags_.get(), 51,
                                                   61);
            }),
            0);
  EXPECT_TRUE(Contains("FUNCTION", "public function clickahead(label:String):void{\r\n"));
  EXPECT_EQ(Count("FUNCTION", "public function clickahead("), 1u);
  EXPECT_EQ(Count("VAR", "public var clicknext:String;"), 1u);

  // Jumps, registered before the animations.
  ASSERT_EQ(assembly::AddClickJumpScript(folder_, 12, 5, "3.3"), 0);
  // The handlers store nextlabel before they call gotoAndPlay, so the target is already known when
  // the slide's END frame is reached. In the ToMovie form 12.0 becomes the address 12.swf, while
  // END names no other movie and stays a jump inside this one.
  ASSERT_EQ(assembly::AddOverJumpScript(folder_, 13, 5, "END"), 0);
  ASSERT_EQ(assembly::AddClickJumpScriptToMovie(folder_, 14, 5, "12.0"), 0);
  ASSERT_EQ(assembly::AddOverJumpScriptToMovie(folder_, 15, 5, "END"), 0);
  EXPECT_TRUE(Contains("FUNCTION",
                       "public function onS00012_CLICK(e:Event):void{\r\n"
                       "nextlabel=\"3.3\";\r\ngotoAndPlay(\"5.END\");\r\n}\r\n"));
  EXPECT_TRUE(Contains("FUNCTION",
                       "public function onS00013_OVER(e:Event):void{\r\n"
                       "nextlabel=\"END\";\r\ngotoAndPlay(\"5.END\");\r\n}\r\n"));
  EXPECT_TRUE(Contains("FUNCTION",
                       "public function onS00014_CLICK(e:Event):void{\r\n"
                       "url_obj=new URLRequest(\"12.swf\");navigateToURL(url_obj,\"_self\");"
                       "delete url_obj;}\r\n"));
  EXPECT_TRUE(Contains("FUNCTION",
                       "public function onS00015_OVER(e:Event):void{\r\n"
                       "nextlabel=\"END\";\r\ngotoAndPlay(\"5.END\");\r\n}\r\n"));
  EXPECT_TRUE(Contains("BEFOREANIM",
                       "S00012.buttonMode=true;\r\n"
                       "S00012.addEventListener(MouseEvent.CLICK,onS00012_CLICK);\r\n"));
  // A label from a description file cannot break out of its string.
  ASSERT_EQ(assembly::AddClickJumpScript(folder_, 16, 5, "3.0\");evil(\""), 0);
  // The label holds two quotes, and both come out escaped, which keeps the whole text one value of
  // nextlabel.
  EXPECT_TRUE(Contains("FUNCTION", "nextlabel=\"3.0\\\");evil(\\\"\";\r\n"));
}

TEST_F(Asm2Buttons, ActionScript3Sounds) {
  SetMode(3, 0, true);
  // Mode 3 replaces the DefineButtonSound tag by a sound class and a handler that plays it, so
  // movie_ stays empty. The display line is the same as in mode 1.
  ASSERT_EQ(Capture([&](P p) { return assembly::WriteClickSoundButton(p, 6, 8, folder_, 2); }), 0);
  EXPECT_TRUE(movie_.empty());
  EXPECT_EQ(lines_, "<btn>6,5,sound,2,8</btn>\r\n");
  ASSERT_EQ(
      Capture([&](P p) { return assembly::AddClickOverSoundScript(p, folder_, 12, 18, 19, 3); }),
      0);
  EXPECT_EQ(lines_, "<btn>12,11,sound,3,18</btn>\r\n");
  ASSERT_EQ(assembly::AddOverSoundScript(folder_, 13, 29), 0);

  // An entry is the sound's number in 16 bits, low byte first, and then the class name with its
  // terminator. 0x12, 0x13 and 0x1D are 18, 19 and 29, in the order of the calls. The name repeats
  // the number in five digits and has to match the class in OTHERCLASS, or the sound would not be
  // linked to it.
  EXPECT_EQ(asm2::ToHex(asm2::ToBytes(Section("SYMBOL"))),
            asm2::ToHex(Hex("08 00 'SND00008' 00 12 00 'SND00018' 00 13 00 'SND00019' 00 "
                            "1D 00 'SND00029' 00")));
  EXPECT_TRUE(Contains("OTHERCLASS",
                       "public dynamic class SND00018 extends Sound{\r\n"
                       "public function SND00018(){super();}\r\n}\r\n"));
  // The ending SOUNDCLICK differs from the CLICK of jumps and links, so one object can have a
  // sound and a jump without two functions of the same name.
  EXPECT_TRUE(Contains("FUNCTION",
                       "public function onS00006_SOUNDCLICK(e:Event):void{\r\n"
                       "sound_obj=new SND00008();\r\nsound_obj.play();\r\n}\r\n"));
  EXPECT_TRUE(Contains("FUNCTION",
                       "public function onS00012_SOUNDCLICK(e:Event):void{\r\n"
                       "sound_obj=new SND00018();\r\nsound_obj.play();\r\n}\r\n"
                       "public function onS00012_SOUNDOVER(e:Event):void{\r\n"
                       "sound_obj=new SND00019();\r\nsound_obj.play();\r\n}\r\n"));
  EXPECT_TRUE(Contains("FUNCTION",
                       "public function onS00013_SOUNDOVER(e:Event):void{\r\n"
                       "sound_obj=new SND00029();\r\n"));
  EXPECT_TRUE(Contains("BEFOREANIM",
                       "S00012.addEventListener(MouseEvent.CLICK,onS00012_SOUNDCLICK);\r\n"
                       "S00012.addEventListener(MouseEvent.MOUSE_OVER,onS00012_SOUNDOVER);\r\n"));
  // The plain carrier button has no ActionScript 3 form.
  ASSERT_EQ(Capture([](P p) { return assembly::WritePlainButton(p, 5, 6); }), 0);
  EXPECT_TRUE(movie_.empty());
}

}  // namespace
