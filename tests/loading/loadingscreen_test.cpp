// The loading screen, its progress animations, the wheel sweep and the picture inserter.
#include "engine/assembly/loadingscreen.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/assembly/as3sections.h"
#include "engine/assembly/picconvert.h"
#include "engine/assembly/sprites.h"
#include "engine/core/engine.h"
#include "engine/player/loadinganim.h"
#include "engine/player/mediainsert.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/output.h"
#include "platform/fs.h"
#include "platform/player/player.h"
#include "tests/media/media_util.h"
#include "tests/support/files.h"
#include "tests/support/pictures.h"
#include "tests/support/playercheck.h"
#include "tests/support/swfdecode.h"
#include "tests/support/workfolder.h"

namespace {

using testsupport::ReadAll;
using testsupport::ReadBytes;
namespace sd = swftest;

// Fixture shared by the writer and inserter tests. A test writes tags into "main.dat" through a
// file pair, closes the pair, then reads the movie file or its display twin back and decodes it.
// The files hold a bare tag stream with no movie header, so parsing starts at the first byte.
class LoadingTest : public testsupport::WorkFolderTest {
 protected:
  LoadingTest() : testsupport::WorkFolderTest("loading") {}
  // The tests rest on these values: the progress tests run the action bytecode written under
  // ScriptMode 1, and the mask tests read "main.dat.xml", the display list. A test that needs
  // another script mode sets it itself before it writes.
  void ConfigureSettings() override {
    driver::Settings().ScriptMode = 1;
    driver::Settings().AsOption = 0;
    driver::Settings().DisplayListEnabled = 1;
    // The HTML5 copies go beside the movie, as a conversion's go, not into the current folder.
    driver::Settings().Html5FilesFolder = folder_;
    driver::Settings().SectionSuffix = ".AS";
  }
  // A fresh pair "main.dat" with its display twin "main.dat.xml".
  swf::MovieFilePair MainPair() { return swf::CreateMovieFilePair(folder_ + "main.dat"); }
  // A parse error is reported with EXPECT, as ASSERT cannot leave a function that returns a value.
  // The caller therefore goes on with whatever was parsed and has to check the tag count before
  // indexing.
  std::vector<sd::Tag> Tags(const std::string& path) {
    std::vector<uint8_t> bytes = ReadBytes(path);
    auto tags = sd::ParseTags(bytes);
    EXPECT_TRUE(tags.ok()) << tags.error;
    return tags.value;
  }
  std::string LogText() { return ReadAll(folder_ + "logfile.txt"); }
};

// ---- A small AVM1 stack machine for the progress script ----
using Value = std::variant<double, std::string>;
// "%g" writes 42.0 as "42", which is what the joined texts such as "Loading.42%" need. It keeps
// six significant digits, so a byte count of a million or more would come out in exponent form;
// the tests stay at 1000 and below.
std::string Str(const Value& v) {
  if (std::holds_alternative<std::string>(v)) return std::get<std::string>(v);
  const double d = std::get<double>(v);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", d);
  return buf;
}
// A string operand is converted by std::stod, which throws when the text does not begin with a
// number.
double Num(const Value& v) {
  return std::holds_alternative<double>(v) ? std::get<double>(v) : std::stod(std::get<std::string>(v));
}

// What a run of the script left behind, in place of a real player: the variables set, the jumps
// sent to clips, and the main movie's own jump.
struct ScriptRun {
  std::map<std::string, std::string> variables;
  std::vector<std::string> clipJumps;  // "target frame" of GotoFrame2
  // -1 means that no GotoFrame action ran, which is how the tests recognise a movie still loading.
  int gotoFrame = -1;
};

// Runs the DoAction body with getBytesLoaded() = loaded, getBytesTotal() = total.
ScriptRun Execute(const std::vector<uint8_t>& body, double loaded, double total) {
  auto decoded = sd::DecodeActions(body);
  EXPECT_TRUE(decoded.ok()) << decoded.error;
  const auto& actions = decoded.value;
  std::vector<Value> stack;
  ScriptRun run;
  // Takes the top operand off the stack. The script must have pushed one before, since back() on
  // an empty vector is undefined. For two-operand actions the first pop gives the right-hand
  // operand.
  auto pop = [&] {
    Value v = stack.back();
    stack.pop_back();
    return v;
  };
  size_t pc = 0;
  while (pc < actions.size()) {
    const sd::Action& a = actions[pc];
    size_t next = pc + 1;
    // A branch counts from the end of its own action: one code byte and two length bytes, then the
    // payload. An action at 20 with a 2-byte payload and offset 10 leads to 35. A negative offset
    // wraps in size_t and the sum still comes out right. If no action starts at the target, next
    // stays past the last one and the run ends.
    auto jumpTo = [&](int16_t offset) {
      const size_t target = a.offset + 3 + a.length + static_cast<size_t>(offset);
      next = actions.size();
      for (size_t k = 0; k < actions.size(); ++k) {
        if (actions[k].offset == target) next = k;
      }
    };
    switch (a.code) {
      // Strings are kept as text; other pushed values are taken as signed 32-bit integers, so a
      // floating-point constant in the script would not be read correctly here.
      case 0x96:
        for (const auto& v : a.values) {
          if (v.type == sd::PushValue::kString) {
            stack.push_back(v.text);
          } else {
            stack.push_back(static_cast<double>(static_cast<int32_t>(v.value)));
          }
        }
        break;
      // The function's name lies on top with its argument count below. The count is dropped and no
      // arguments are popped, so this suits calls without arguments. Any name other than
      // getBytesLoaded yields the total.
      case 0x3D: {
        const std::string f = Str(pop());
        pop();
        stack.push_back(f == "getBytesLoaded" ? loaded : total);
        break;
      }
      case 0x48: { const double b = Num(pop()), x = Num(pop()); stack.push_back(x < b ? 1.0 : 0.0); break; }
      case 0x12: stack.push_back(Num(pop()) == 0 ? 1.0 : 0.0); break;
      // The offset is 16 bits, low byte first, and the cast to int16_t keeps its sign. A condition
      // of zero still uses up its operand and falls through to the next action.
      case 0x9D: if (Num(pop()) != 0) jumpTo(static_cast<int16_t>(a.payload[0] | a.payload[1] << 8)); break;
      case 0x99: jumpTo(static_cast<int16_t>(a.payload[0] | a.payload[1] << 8)); break;
      // The jump is only recorded and the run goes on with the next action. The script must itself
      // skip the rest, or the checks that a loaded movie sets no variable would fail.
      case 0x81: run.gotoFrame = a.payload[0] | a.payload[1] << 8; break;
      case 0x06: break;
      case 0x0D: { const double b = Num(pop()), x = Num(pop()); stack.push_back(x / b); break; }
      case 0x0C: { const double b = Num(pop()), x = Num(pop()); stack.push_back(x * b); break; }
      // Cuts toward zero, so a ratio of 42.9 percent would show as 42 and 100 appears at the full
      // count and not before.
      case 0x18: stack.push_back(std::trunc(Num(pop()))); break;
      case 0x4C: stack.push_back(stack.back()); break;
      // Turns a percentage into a clip frame, as clip frames count from 1: 42 percent goes to
      // frame 43.
      case 0x50: stack.push_back(Num(pop()) + 1); break;
      case 0x4D: std::swap(stack[stack.size() - 1], stack[stack.size() - 2]); break;
      case 0x21: { const std::string b = Str(pop()), x = Str(pop()); stack.push_back(x + b); break; }
      // The operand is one string holding the clip path and the frame, such as "/LDS3:43". The
      // action's flag byte is not looked at.
      case 0x9F: run.clipJumps.push_back(Str(pop())); break;
      case 0x17: pop(); break;
      // The value lies on top and the name below it, so the value has to be popped into its own
      // variable first; the order of two pops within one statement would be easy to get wrong.
      case 0x1D: { const std::string v = Str(pop()); run.variables[Str(pop())] = v; break; }
      // An action outside this set fails the test and ends the run with what was gathered so far.
      // A change to the engine's script that uses a new action needs a case here.
      default: ADD_FAILURE() << "unexpected action " << int{a.code}; return run;
    }
    pc = next;
  }
  return run;
}

// Returns the first DoAction tag (code 12). Without one the result is empty, and running it
// reports no jump and no variable.
std::vector<uint8_t> DoActionBody(const std::string& path) {
  std::vector<uint8_t> file = ReadBytes(path);
  auto tags = sd::ParseTags(file);
  EXPECT_TRUE(tags.ok());
  for (const auto& t : tags.value) {
    if (t.code == 12) return t.body;
  }
  return {};
}

TEST_F(LoadingTest, LoadedCheckIs68Bytes) {
  {
    swf::MovieFilePair pair = MainPair();
    assembly::WriteLoadedCheckAction(pair);
    swf::WriteEndTag(pair);
    swf::CloseMovieFilePair(pair);
  }
  const auto bytes = ReadBytes(folder_ + "main.dat");
  ASSERT_GE(bytes.size(), 6u);
  // The header is 0x033F, low byte first: tag code 12 times 64 is 0x300, and the low six bits set
  // to 0x3F say that a 32-bit length follows. A body of 68 bytes needs this form because the short
  // one ends at 62.
  EXPECT_EQ(bytes[0], 0x3F);
  EXPECT_EQ(bytes[1], 0x03);
  EXPECT_EQ(bytes[2], 68);
  // With 10 of 10 bytes the check jumps to frame index 4. With 5 of 10 it leaves the playhead
  // alone, so the movie runs on into the progress frame.
  const ScriptRun run = Execute(DoActionBody(folder_ + "main.dat"), 10, 10);
  EXPECT_EQ(run.gotoFrame, 4);
  EXPECT_EQ(Execute(DoActionBody(folder_ + "main.dat"), 5, 10).gotoFrame, -1);
}

TEST_F(LoadingTest, ProgressActionPerMessageType) {
  struct Case {
    uint32_t type;
    std::array<int32_t, 5> pictures;
    double loaded, total;
    std::string text;  // "" : no SetVariable
    size_t length;     // 0: not checked
    std::vector<std::string> jumps;
  };
  // A nonzero entry at index i drives the clip LDS(i+1): entries at 2 and 4 move LDS3 and LDS5 and
  // add 19 bytes apiece, 197 + 38 = 235. A percentage below 10 gets a second dot in type 0, so the
  // text keeps its number of characters. Type 100 shows no text, yet still moves its clip.
  const std::vector<Case> cases = {
      {0, {0, 0, 0, 0, 0}, 7, 100, "Loading..7%", 197, {}},
      {0, {0, 0, 0, 0, 0}, 42, 100, "Loading.42%", 197, {}},
      {0, {0, 0, 3, 0, 7}, 42, 100, "Loading.42%", 197 + 2 * 19, {"/LDS3:43", "/LDS5:43"}},
      {1, {0, 0, 0, 0, 0}, 42, 100, "42%", 0, {}},
      {2, {0, 0, 0, 0, 0}, 42, 100, "42", 0, {}},
      {4, {0, 0, 0, 0, 0}, 42, 100, "42", 0, {}},
      {3, {0, 0, 0, 0, 0}, 420, 1000, "420/1000 bytes", 0, {}},
      {100, {1, 0, 0, 0, 0}, 42, 100, "", 0, {"/LDS1:43"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    {
      swf::MovieFilePair pair = MainPair();
      assembly::WriteLoadingProgressAction(pair, c.type, c.pictures);
      swf::WriteEndTag(pair);
      swf::CloseMovieFilePair(pair);
    }
    const auto body = DoActionBody(folder_ + "main.dat");
    if (c.length != 0) {
      EXPECT_EQ(body.size(), c.length);
    }
    const ScriptRun run = Execute(body, c.loaded, c.total);
    EXPECT_EQ(run.gotoFrame, -1);
    if (c.text.empty()) {
      EXPECT_TRUE(run.variables.empty());
    } else {
      // at() throws when the script never set the variable, which also fails the test, whereas
      // operator[] would quietly compare an empty text.
      EXPECT_EQ(run.variables.at("loading"), c.text);
    }
    EXPECT_EQ(run.clipJumps, c.jumps);
    // Loaded: straight to frame index 4, nothing set.
    const ScriptRun done = Execute(body, c.total, c.total);
    EXPECT_EQ(done.gotoFrame, 4);
    EXPECT_TRUE(done.variables.empty());
  }
}

TEST_F(LoadingTest, TextFieldAndFontTags) {
  struct Case {
    int scriptMode;
    uint32_t type;
    size_t length;
  };
  for (const Case& c : {Case{1, 0, 51}, Case{3, 0, 44}, Case{1, 4, 40}, Case{1, 1, 42}}) {
    driver::Settings().ScriptMode = c.scriptMode;
    {
      swf::MovieFilePair pair = MainPair();
      assembly::WriteLoadingFont(pair, 7);
      assembly::WriteLoadingTextField(pair, 640, 480, 7, 36, 0x0000FF, c.type, 0, 8);
      swf::WriteEndTag(pair);
      swf::CloseMovieFilePair(pair);
    }
    const auto tags = Tags(folder_ + "main.dat");
    // The font, the text field and the End tag. The fixed offsets used below depend on the movie
    // size passed above, because the field's rectangle is packed in as many bits as its edges
    // need.
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0].code, 48);
    EXPECT_EQ(tags[0].length, 18u);
    EXPECT_EQ(tags[1].code, 37);
    EXPECT_EQ(tags[1].headerSize, 2);
    EXPECT_EQ(tags[1].length, c.length);
    const auto& b = tags[1].body;
    EXPECT_EQ(b[12], 0x8D);
    EXPECT_EQ(b[13], 0x30);
    EXPECT_EQ(b[16] | b[17] << 8, 720);  // 36 px in twips
    EXPECT_EQ(b[18], 255);               // red of 0x0000FF
    EXPECT_EQ(b[22], 2);                 // centred
  }
  // A size past 16 bits of twips is clamped and logged.
  swf::MovieFilePair pair = MainPair();
  assembly::WriteLoadingTextField(pair, 640, 480, 7, 5000, 0, 0, 0, 8);
  swf::CloseMovieFilePair(pair);
  // No End tag was written here, so the raw file is read. Its two-byte tag header moves the font
  // height from body offset 16 to 18. 5000 px would be 100000 twips, past the 65535 that the field
  // can hold.
  const auto b = ReadBytes(folder_ + "main.dat");
  EXPECT_EQ(b[18] | b[19] << 8, 0xFFFF);
  EXPECT_NE(LogText().find("ERRORINFO:loading text size 5000"), std::string::npos);
}

// Needs no work folder, as the function only returns text. The ActionScript 3 jump names frame 5
// where the bytecode uses index 4: the same frame, counted from 1 instead of 0. The text is
// compared whole, line ends included.
TEST(LoadingScriptText, As3ProgressTexts) {
  const std::string t0 = assembly::LoadingProgressScriptText(0, {0, 0, 3, 0, 0});
  EXPECT_EQ(t0,
            "if (root.loaderInfo.bytesLoaded==root.loaderInfo.bytesTotal)\r\n"
            "{root.gotoAndPlay(5);}\r\n"
            "loadingratio = int(root.loaderInfo.bytesLoaded/root.loaderInfo.bytesTotal*100);\r\n"
            "LDS3.gotoAndStop(loadingratio+1);\r\n"
            "loadingtext = \"Loading.\";\r\n"
            "if (loadingratio<10) {loadingtext = loadingtext+\".\";}\r\n"
            "loadingtext = loadingtext+String(loadingratio);\r\n"
            "loadingtext = loadingtext+\"%\";\r\n"
            "LDTXT.text = loadingtext;\r\n");
  const std::string t100 = assembly::LoadingProgressScriptText(100, {0, 0, 0, 0, 0});
  EXPECT_EQ(t100.find("LDTXT"), std::string::npos);
  EXPECT_NE(assembly::LoadingProgressScriptText(3, {}).find("+\" bytes\";\r\n"), std::string::npos);
}

// Frames 0 to 4 of the screen: pictures, check, progress with text and background, loop, clear.
TEST_F(LoadingTest, ScreenFramesAndCounter) {
  // grows is the number of character ids used: font, text field and background shape make 3, while
  // type 100 has the shape alone. With position type 0 the text is centred by its font size, (480
  // - 36) / 2 = 222; with type 1 it stands at messageY, 33.
  struct Case {
    uint32_t type, positionType;
    uint16_t grows;
    int32_t textY;
  };
  for (const Case& c : {Case{0, 0, 3, 222}, Case{100, 0, 1, 0}, Case{1, 1, 3, 33}}) {
    SCOPED_TRACE(c.type);
    assembly::LoadingScreenArgs args;
    args.width = 640;
    args.height = 480;
    args.fontSize = 36;
    args.maskId = 1;
    args.pictures[0] = {20, 5, 6, 0};
    args.pictures[2] = {22, 7, 8, 3};
    args.messageType = c.type;
    args.positionType = c.positionType;
    args.messageX = 11;
    args.messageY = 33;
    uint16_t next = 30;
    assembly::FrameScriptFlags flags{};
    {
      swf::MovieFilePair pair = MainPair();
      assembly::WriteLoadingScreen(pair, folder_, args, &next, &flags);
      swf::WriteEndTag(pair);
      swf::CloseMovieFilePair(pair);
    }
    EXPECT_EQ(next, 30 + c.grows);
    const auto tags = Tags(folder_ + "main.dat");
    // Sorts the tag codes by frame: a ShowFrame (code 1) opens the next list and the End tag is
    // left out. Five ShowFrame tags therefore give six lists, the last one empty.
    std::vector<std::vector<uint16_t>> frames(1);
    for (const auto& t : tags) {
      if (t.code == 1) frames.emplace_back();
      else if (t.code != 0) frames.back().push_back(t.code);
    }
    ASSERT_EQ(frames.size(), 6u);  // five frames and the End's
    // Two placements for the two pictures given; the three slots left unset place nothing.
    EXPECT_EQ(frames[0], (std::vector<uint16_t>{26, 26}));
    EXPECT_EQ(frames[1], (std::vector<uint16_t>{12}));
    if (c.type == 100) {
      EXPECT_EQ(frames[2], (std::vector<uint16_t>{12, 2, 26}));
    } else {
      EXPECT_EQ(frames[2], (std::vector<uint16_t>{12, 48, 37, 26, 2, 26}));
      // The display list has no line defining a text field, so it does not place one either.
      const std::string xml = ReadAll(folder_ + "main.dat.xml");
      EXPECT_EQ(xml.find("<po>101,"), std::string::npos) << xml;
      // The text's placement at depth 101.
      for (const auto& t : tags) {
        if (t.code != 26 || (t.body[1] | t.body[2] << 8) != 101) continue;
        // In a placement with a character the matrix begins at byte 5, after one flag byte, two
        // bytes of depth and two of character id. Its translation is in twips, 20 to the pixel, so
        // 222 px reads as 4440.
        auto m = sd::DecodeMatrix(sd::ByteView(t.body).subspan(5));
        ASSERT_TRUE(m.ok());
        EXPECT_EQ(m.value.translateY, c.textY * 20);
      }
    }
    EXPECT_EQ(frames[3], (std::vector<uint16_t>{12}));
    // Five removals and one placement in all three cases, also for type 100, which placed no text:
    // the clearing does not depend on what was shown.
    EXPECT_EQ(frames[4], (std::vector<uint16_t>{28, 28, 28, 28, 28, 26}));
    // Picture 3 is animated: named "LDS3"; picture 1 still, unnamed.
    EXPECT_EQ(tags[0].body[0] & 0x20, 0);
    // Bit 0x20 of the placement's flags says that a name follows. The progress script addresses
    // the clip by that name, so an animated picture without it would stand still.
    EXPECT_NE(tags[1].body[0] & 0x20, 0);
    EXPECT_NE(std::string(tags[1].body.begin(), tags[1].body.end()).find("LDS3"), std::string::npos);
  }
}

TEST_F(LoadingTest, TextAboveTopWhenFontTallerThanMovie) {
  assembly::LoadingScreenArgs args;
  args.width = 100;
  args.height = 40;
  args.fontSize = 100;
  uint16_t next = 2;
  assembly::FrameScriptFlags flags{};
  swf::MovieFilePair pair = MainPair();
  assembly::WriteLoadingScreen(pair, folder_, args, &next, &flags);
  swf::WriteEndTag(pair);
  swf::CloseMovieFilePair(pair);
  // Guards against a loop that finds no placement at depth 101 and so checks nothing. The expected
  // top is (40 - 100) / 2 = -30 px, which would go wrong if the sizes were subtracted as unsigned
  // numbers.
  bool placed = false;
  for (const auto& t : Tags(folder_ + "main.dat")) {
    if (t.code != 26 || (t.body[1] | t.body[2] << 8) != 101) continue;
    auto m = sd::DecodeMatrix(sd::ByteView(t.body).subspan(5));
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m.value.translateY, -30 * 20);
    placed = true;
  }
  EXPECT_TRUE(placed);
}

// ---- Progress animations ----

std::vector<std::string> ClipItems(const std::string& xml) {
  // Collects the text inside the clip elements in file order, which is the order of the mask
  // frames. If a closing tag is missing, the last item runs to the end of the text and the search
  // stops.
  std::vector<std::string> out;
  size_t p = 0;
  while ((p = xml.find("<clip id=", p)) != std::string::npos) {
    const size_t start = xml.find('>', p) + 1;
    const size_t end = xml.find("</clip>", start);
    out.push_back(xml.substr(start, end - start));
    p = end;
  }
  return out;
}

TEST_F(LoadingTest, WipeOvalFadeWheelMasks) {
  // ids is the number of character ids an animation uses, one for each mask: 100 for the wipes and
  // the oval, 99 for the wheel, none for the fade.
  struct Case {
    int type;
    uint16_t w, h;
    uint16_t ids;
    std::map<int, std::string> masks;
  };
  // The width of a wipe's strip is cut to whole pixels, not its edge: at 250 px frame 3 gives 7.5,
  // so 7, and type 4 starts at 250 - 7 = 243. The oval's half axes are half the picture times the
  // square root of 2 times frame/100, so that it reaches the corners at the end: frame 50 gives
  // 100 - 70.7, cut to 29.
  const std::vector<Case> cases = {
      {3, 250, 100, 100, {{0, "squ,0,0,0,100"}, {1, "squ,0,0,2,100"}, {50, "squ,0,0,125,100"},
                          {99, "squ,0,0,247,100"}}},
      {4, 250, 100, 100, {{0, "squ,250,0,250,100"}, {1, "squ,248,0,250,100"},
                          {3, "squ,243,0,250,100"}, {99, "squ,3,0,250,100"}}},
      {2, 100, 150, 100, {{1, "squ,0,149,100,150"}, {2, "squ,0,147,100,150"},
                          {3, "squ,0,146,100,150"}, {50, "squ,0,75,100,150"}}},
      {5, 200, 100, 100, {{1, "ova,98,49,101,50"}, {50, "ova,29,14,170,85"},
                          {99, "ova,-40,-20,240,120"}}},
      {6, 200, 100, 0, {}},
      {7, 200, 100, 99, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    uint16_t next = 10;
    {
      swf::MovieFilePair pair = MainPair();
      static const char* kWords[] = {"", "Up", "Down", "Left", "Right"};
      int32_t rc = 0;
      if (c.type <= 4) rc = player::WriteLoadingWipeAnimation(pair, folder_, 5, c.w, c.h, kWords[c.type], &next);
      if (c.type == 5) rc = player::WriteLoadingShapeRevealAnimation(pair, folder_, 5, c.w, c.h, &next);
      if (c.type == 6) rc = player::WriteLoadingFadeAnimation(pair, folder_, 5, c.w, c.h);
      if (c.type == 7) rc = player::WriteLoadingWheelAnimation(pair, folder_, 5, c.w, c.h, &next);
      EXPECT_EQ(rc, 0);
      swf::CloseMovieFilePair(pair);
    }
    EXPECT_EQ(next, 10 + c.ids);
    const auto items = ClipItems(ReadAll(folder_ + "main.dat.xml"));
    ASSERT_EQ(items.size(), c.ids);
    for (const auto& [frame, item] : c.masks) {
      // The wheel has no mask for frame 0, so its item for frame n stands at n - 1.
      const size_t index = static_cast<size_t>(c.type == 7 ? frame - 1 : frame);
      EXPECT_EQ(items[index], item) << frame;
    }
    // The stream: 101 frames; frame 100 removes the last mask.
    const auto tags = Tags(folder_ + "LOADING.ANI");
    size_t frames = 0;
    for (const auto& t : tags) frames += t.code == 1;
    EXPECT_EQ(frames, 101u);
    if (c.type == 5) {
      EXPECT_EQ(items[0], "pnt,100,50,100,50,100,50,100,50");  // the diamond of one point
    }
    if (c.type == 6) {
      std::vector<int> alphas;
      for (const auto& t : tags) {
        // Flag 0x02 says that a placement brings a character. Those without it change the object
        // already at that depth, and their colour transform starts at byte 3, right after the
        // flags and the depth.
        if (t.code == 26 && (t.body[0] & 0x02) == 0) {
          auto cx = sd::DecodeCxformWithAlpha(sd::ByteView(t.body).subspan(3));
          alphas.push_back(cx.value.alphaMult);
        }
      }
      ASSERT_EQ(alphas.size(), 101u);
      // The alpha grows by 2.55 a frame and is cut to a whole number: 2.55 gives 2, 127.5 gives
      // 127 and 252.45 gives 252.
      EXPECT_EQ(alphas[1], 2);
      EXPECT_EQ(alphas[50], 127);
      EXPECT_EQ(alphas[99], 252);
    }
    if (c.type == 7) {
      // Frame 25: the quarter from 12 to 3 o'clock.
      EXPECT_EQ(items[24], "pnt,100,50,100,0,200,0,200,50,100,50");
    }
  }
}

TEST_F(LoadingTest, StreamWrapHeaders) {
  // The two sizes lie on either side of the short header's limit. A sprite's body adds 4 bytes for
  // id and frame count: 58 + 4 = 62 still fits, while 59 + 4 = 63 is the mark of the long form, so
  // the length follows in its own field. Code 39 times 64 is 0x9C0, hence 0x09FE and 0x09FF.
  for (size_t size : {58u, 59u}) {
    testsupport::WriteAll(folder_ + "s.ani", std::string(size, '\0'));
    testsupport::WriteAll(folder_ + "s.ani.xml", "");  // its display-list twin
    swf::MovieFilePair pair = MainPair();
    EXPECT_EQ(assembly::WriteSpriteFromFile(pair, folder_ + "s.ani", 9, 101), 0);
    swf::CloseMovieFilePair(pair);
    const auto b = ReadBytes(folder_ + "main.dat");
    if (size == 58) {
      EXPECT_EQ(b[0] | b[1] << 8, 0x09FE);
      EXPECT_EQ(b.size(), 2u + 62u);
    } else {
      EXPECT_EQ(b[0] | b[1] << 8, 0x09FF);
      EXPECT_EQ(b[2], 63);
    }
  }
  swf::MovieFilePair pair = MainPair();
  // A missing stream gives 1 and writes no bytes, so the movie is not left with a sprite header
  // that has no content.
  EXPECT_EQ(assembly::WriteSpriteFromFile(pair, folder_ + "none.ani", 9, 101), 1);
  swf::CloseMovieFilePair(pair);
  EXPECT_TRUE(ReadBytes(folder_ + "main.dat").empty());
}

// ---- The picture inserter ----

class InsertTest : public LoadingTest {
 protected:
  void SetUp() override {
    LoadingTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be asked
    // for here before the converter is touched.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(driver::PictureDlls().picconv.IsLoaded()) << "libpicconv.so beside the engine";
    ASSERT_EQ(driver::BindPictureConverter(), 0);
  }
  // Writes one file into a fresh "main.dat" and returns the id to place, 0 when the file is
  // refused. typeOut receives the type after the call, since the inserter may change it in its
  // arguments.
  uint16_t Insert(const std::string& file, int32_t type, uint16_t* next, int32_t* w, int32_t* h,
                  int32_t* typeOut = nullptr) {
    player::MediaInsertArgs args;
    args.workFolder = folder_;
    args.file = file;
    args.type = type;
    swf::MovieFilePair pair = MainPair();
    const uint16_t id = player::InsertMediaFileWithSize(pair, args, next, w, h);
    swf::CloseMovieFilePair(pair);
    if (typeOut) *typeOut = args.type;
    return id;
  }
};

TEST_F(InsertTest, PicturesOfEachKind) {
  const std::string pictures = root_ + "/pictures/";
  platform::fs::MakeDir(root_ + "/pictures");
  ASSERT_TRUE(testsupport::WriteTestJpeg(pictures + "PHOTO.JPG", 40, 30, {200, 10, 10}));
  platform::player::Bitmap png{24, 16, std::vector<uint8_t>(24 * 16 * 3, 90)};
  ASSERT_TRUE(testsupport::WritePng(pictures + "bar.png", png));
  // A 24-bit bottom-up BMP of 8 x 4.
  std::string bmp = "BM";
  // 24 bytes is a multiple of 4, so the rows need no padding. The pixels start at 54, after a
  // 14-byte file header and a 40-byte info header whose last six fields are zero.
  const int rowBytes = 8 * 3;
  testsupport::PutLe(bmp, 54 + rowBytes * 4, 4);
  testsupport::PutLe(bmp, 0, 4);
  testsupport::PutLe(bmp, 54, 4);
  testsupport::PutLe(bmp, 40, 4);
  testsupport::PutLe(bmp, 8, 4);
  testsupport::PutLe(bmp, 4, 4);
  testsupport::PutLe(bmp, 1, 2);
  testsupport::PutLe(bmp, 24, 2);
  for (int i = 0; i < 6; ++i) testsupport::PutLe(bmp, 0, 4);
  bmp += std::string(rowBytes * 4, '\x40');
  testsupport::WriteAll(pictures + "pic.bmp", bmp);

  struct Case {
    std::string file;
    int32_t type;
    uint16_t result, next;
    int32_t w, h;
  };
  // Ids are handed out from 10. A still picture uses 10 and 11 and returns the shape, 11. An
  // animation continues from there: type 3 takes 12 to 111 for masks and 112 for the sprite, type
  // 7 has 99 masks and so ends at 111, and type 6 needs only the sprite, 12.
  const std::vector<Case> cases = {
      {"PHOTO.JPG", 0, 11, 12, 40, 30},
      {"pic.bmp", 0, 11, 12, 8, 4},
      {"bar.png", 0, 11, 12, 24, 16},
      {"bar.png", 3, 112, 113, 24, 16},  // 100 masks, then the sprite
      {"bar.png", 6, 12, 13, 24, 16},
      {"bar.png", 7, 111, 112, 24, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + std::to_string(c.type));
    uint16_t next = 10;
    int32_t w = -1, h = -1;
    EXPECT_EQ(Insert(pictures + c.file, c.type, &next, &w, &h), c.result);
    EXPECT_EQ(next, c.next);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    auto movie = ReadBytes(folder_ + "main.dat");
    // The inserter writes no End tag, so two zero bytes are added to make one. The tag of interest
    // is then the last before it: a shape (2) for a still picture, a sprite (39) for an animated
    // one.
    movie.insert(movie.end(), {0, 0});
    auto tags = sd::ParseTags(movie);
    ASSERT_TRUE(tags.ok()) << tags.error;
    EXPECT_EQ(tags.value.back().code == 0 ? tags.value[tags.value.size() - 2].code
                                          : tags.value.back().code,
              c.type == 0 ? 2 : 39);
  }
  // The user's pictures stay where they are and are not registered for deletion.
  EXPECT_TRUE(testsupport::Exists(pictures + "bar.png"));
  EXPECT_EQ(ReadAll(folder_ + "filelist.dat").find("bar.png"), std::string::npos);
}

// Movies and animated GIF files: a looping clip sprite of their frames at the movie's size, the
// movie's sound streamed in it.
TEST_F(InsertTest, MoviesBecomeClipSprites) {
  const std::string movies = root_ + "/movies/";
  platform::fs::MakeDir(root_ + "/movies");
  ASSERT_TRUE(media_test::Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=32x24:rate=12", "-f", "lavfi",
                                  "-i", "sine=sample_rate=22050", "-t", "1", "-c:v", "mjpeg",
                                  "-c:a", "pcm_s16le", "-ac", "1", movies + "clip.avi"}));
  ASSERT_TRUE(media_test::Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=16x8:rate=4", "-t", "1",
                                  movies + "anim.gif"}));
  // Both sources last one second and go into a movie of 12 frames per second, so the sprite needs
  // at least 12 frames. The GIF has only 4 pictures, which have to be held over several frames.
  struct Case {
    std::string file;
    int32_t w, h, pictures;
    bool sound;
  } cases[] = {{"clip.avi", 32, 24, 12, true}, {"anim.gif", 16, 8, 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    player::MediaInsertArgs args;
    args.workFolder = folder_;
    args.file = movies + c.file;
    args.frameRate = 12.0;
    args.quality = 80;
    args.scale = 100;
    args.samplingRate = 22050;
    uint16_t next = 10;
    int32_t w = 0, h = 0;
    swf::MovieFilePair pair = MainPair();
    const uint16_t id = player::InsertMediaFileWithSize(pair, args, &next, &w, &h);
    swf::CloseMovieFilePair(pair);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    ASSERT_NE(id, 0) << LogText();
    EXPECT_EQ(next, id + 1);
    auto movie = ReadBytes(folder_ + "main.dat");
    movie.insert(movie.end(), {0, 0});
    auto tags = sd::ParseTags(movie);
    ASSERT_TRUE(tags.ok()) << tags.error;
    ASSERT_GE(tags.value.size(), 2u);
    auto sprite = sd::DecodeDefineSprite(tags.value[tags.value.size() - 2]);
    ASSERT_TRUE(sprite.ok()) << sprite.error;
    EXPECT_EQ(sprite.value.id, id);
    EXPECT_GE(sprite.value.frameCount, 12);
    int pictures = 0, blocks = 0;
    for (const sd::Tag& t : sprite.value.tags) {
      pictures += t.code == sd::kTagPlaceObject2 ? 1 : 0;
      blocks += t.code == sd::kTagSoundStreamBlock ? 1 : 0;
    }
    EXPECT_GE(pictures, c.pictures);
    // One block fewer than the 12 frames is accepted for the clip with sound; the silent GIF has
    // to stay below that count.
    EXPECT_EQ(blocks >= 11, c.sound);
  }
}

TEST_F(InsertTest, RefusedFilesLeaveSizesAndLog) {
  const std::string pictures = root_ + "/pictures/";
  platform::fs::MakeDir(root_ + "/pictures");
  testsupport::WriteAll(pictures + "notes.txt", "text");
  // Only the start and end markers, with no frame header to take a size from. The PNG below
  // likewise stops right after its signature, and the AVI after its first four bytes.
  testsupport::WriteAll(pictures + "empty.jpg", "\xFF\xD8\xFF\xD9");
  testsupport::WriteAll(pictures + "cut.png", "\x89PNG\r\n\x1a\n\0\0");
  testsupport::WriteAll(pictures + "clip.avi", "RIFF");
  // A valid picture, refused for its extension: ".jpeg" is not taken, while "PHOTO.JPG" above
  // shows that the case of ".jpg" does not matter.
  ASSERT_TRUE(testsupport::WriteTestJpeg(pictures + "a.jpeg", 8, 8, {1, 2, 3}));
  const std::string longName = pictures + std::string(260, 'x') + ".jpg";
  for (const std::string& f : {pictures + "missing.jpg", pictures + "notes.txt",
                               pictures + "empty.jpg", pictures + "cut.png",
                               pictures + "clip.avi", pictures + "a.jpeg", longName}) {
    SCOPED_TRACE(f);
    uint16_t next = 10;
    // Set to -1 so that the checks below can tell sizes left alone from sizes overwritten with 0.
    int32_t w = -1, h = -1;
    EXPECT_EQ(Insert(f, 0, &next, &w, &h), 0);
    EXPECT_EQ(next, 10);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
  }
  const std::string log = LogText();
  EXPECT_NE(log.find("ERRORINFO:picture not inserted: " + pictures + "notes.txt"),
            std::string::npos);
  EXPECT_NE(log.find("ERRORINFO:picture not inserted: " + pictures + "empty.jpg (the JPEG's size"),
            std::string::npos);
  EXPECT_NE(log.find("ERRORINFO:picture not inserted: " + pictures + "clip.avi"),
            std::string::npos);
}

TEST_F(InsertTest, UnknownTypeOrUnwritableStreamPlacesStill) {
  const std::string jpg = root_ + "/p.jpg";
  ASSERT_TRUE(testsupport::WriteTestJpeg(jpg, 20, 10, {5, 5, 5}));
  uint16_t next = 10;
  int32_t w = 0, h = 0, type = -1;
  EXPECT_EQ(Insert(jpg, 9, &next, &w, &h, &type), 11);
  // The inserter resets the type in its arguments, which tells the caller that the id belongs to a
  // still picture.
  EXPECT_EQ(type, 0);
  EXPECT_EQ(next, 12);
  // "LOADING.ANI" a folder: the stream cannot be created, the still picture is the result.
  platform::fs::MakeDir(folder_ + "LOADING.ANI");
  next = 10;
  EXPECT_EQ(Insert(jpg, 6, &next, &w, &h, &type), 11);
  EXPECT_EQ(type, 0);
  // 12 and not 13: the animation that failed used up no id for its sprite.
  EXPECT_EQ(next, 12);
  EXPECT_NE(LogText().find("ERRORINFO:loading animation not written"), std::string::npos);
}

}  // namespace
