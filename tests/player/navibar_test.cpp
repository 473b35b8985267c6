// The control-bar movie's pieces with their worked values, and the whole bar's layout.
#include "engine/player/navibar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/assembly/as3sections.h"
#include "engine/core/engine.h"
#include "engine/core/tempfiles.h"
#include "engine/player/naviicons.h"
#include "engine/player/naviwriters.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/output.h"
#include "platform/fs.h"
#include "tests/player/player_test_support.h"
#include "tests/support/swfdecode.h"

namespace player {
namespace {

using testing_support::PlayerTest;
using testsupport::ReadBytes;

class NaviTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    driver::Settings().ScriptMode = 1;
    driver::Settings().AsOption = 0;
    driver::Settings().SwfVersion = 6;  // clip-action events in 32 bits
    folder = dir.folder();
    driver::CreateTempFileList(folder);
  }
  // The tags one writer call leaves in a fresh movie file.
  template <typename Write>
  std::vector<swftest::Tag> TagsOf(Write&& write) {
    const std::string path = folder + "piece.swf";
    {
      swf::MovieFilePair pair = swf::CreateMovieFilePair(path);
      write(pair);
      swf::WriteEndTag(pair);
      swf::CloseMovieFilePair(pair);
    }
    const auto bytes = ReadBytes(path);
    auto tags = swftest::ParseTags(bytes);
    EXPECT_TRUE(tags.ok()) << tags.error;
    return tags.value;
  }
  // A 640 x 480 show of two slides whose bar is written beside it in the folder.
  NaviBarArgs BarArgs() const {
    NaviBarArgs a;
    a.naviPath = folder + "show_navi.swf";
    a.mainPath = folder + "show.swf";
    a.workFolder = folder;
    a.slideCount = 2;
    a.movieWidth = 640;
    a.movieHeight = 480;
    return a;
  }
  std::string folder;
};

TEST_F(NaviTest, IconAndShapeLengthsWhateverSizeAndColour) {
  struct Case {
    NaviIconWriter writer;
    uint32_t length;
  };
  const std::vector<Case> cases = {
      {WriteNaviPlayIcon, 105},         {WriteNaviPlayIconOver, 105},
      {WriteNaviPlayIconDown, 105},     {WriteNaviPauseIcon, 79},
      {WriteNaviPauseIconOver, 79},     {WriteNaviFirstSlideIcon, 99},
      {WriteNaviFirstSlideIconOver, 99}, {WriteNaviPrevSlideIcon, 81},
      {WriteNaviNextSlideIconOver, 81}, {WriteNaviLastSlideIcon, 99},
      {WriteNaviSoundOnIcon, 120},      {WriteNaviSoundOnIconOver, 120},
      {WriteNaviSoundOffIcon, 65},      {WriteNaviSoundOffIconOver, 65},
  };
  for (const auto& size : std::vector<std::pair<uint32_t, uint32_t>>{{20, 20}, {21, 23}}) {
    const uint32_t w = size.first, h = size.second;
    for (const Case& c : cases) {
      const auto tags = TagsOf([&](swf::MovieFilePair& p) { c.writer(p, w, h, 0x0000FF, 0x00FF00, 7); });
      ASSERT_EQ(tags.size(), 2u);
      EXPECT_EQ(tags[0].length, c.length);
      EXPECT_TRUE(swftest::DecodeDefineShape(tags[0]).ok()) << swftest::DecodeDefineShape(tags[0]).error;
    }
  }
  const std::vector<std::pair<std::function<void(swf::MovieFilePair&)>, uint32_t>> shapes = {
      {[](swf::MovieFilePair& p) { WriteNaviSliderKnob(p, 10, 10, 0, 7); }, 39},
      {[](swf::MovieFilePair& p) { WriteNaviFrameShape(p, 20, 20, true, false, 7); }, 59},
      {[](swf::MovieFilePair& p) { WriteNaviFrameShape(p, 210, 20, false, true, 7); }, 79},
      {[](swf::MovieFilePair& p) { WriteNaviScaleShape(p, 200, 4, 0, 7); }, 245},
      {[](swf::MovieFilePair& p) { WriteNaviScrollFace(p, 210, 20, 0, 0xFFFFFF, true, 7); }, 62},
  };
  for (const auto& [write, length] : shapes) {
    const auto tags = TagsOf(write);
    EXPECT_EQ(tags[0].length, length);
    EXPECT_TRUE(swftest::DecodeDefineShape(tags[0]).ok());
  }
}

TEST_F(NaviTest, PauseIconGridColoursAndBlend) {
  EXPECT_EQ(BlendNaviColor(0x0000FF, 0x00FF00), 0x007F7Fu);
  for (bool over : {false, true}) {
    const auto tags = TagsOf([&](swf::MovieFilePair& p) {
      (over ? WriteNaviPauseIconOver : WriteNaviPauseIcon)(p, 21, 23, 0x000000, 0xFFFFFF, 7);
    });
    auto shape = swftest::DecodeDefineShape(tags[0]);
    ASSERT_TRUE(shape.ok());
    const auto& fills = shape.value.shape.fills;
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].color, (swftest::Rgba{255, 255, 255, 255}));
    EXPECT_EQ(fills[1].color, over ? (swftest::Rgba{127, 127, 127, 255}) : (swftest::Rgba{0, 0, 0, 255}));
    std::vector<std::pair<int, int>> moves;
    for (const auto& r : shape.value.shape.records) {
      if (r.kind == swftest::ShapeRecord::kStyleChange && r.hasMove) moves.emplace_back(r.moveX, r.moveY);
    }
    // Face at 2,2; bars at x 5 and 11, y 6 (truncated grid of a 21 x 23 box).
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{40, 40}, {100, 120}, {220, 120}}));
  }
}

TEST_F(NaviTest, ButtonLengths) {
  struct Case {
    int kind;  // -1 goto, -2 scroll
    uint32_t division;
    uint32_t length;
  };
  const std::vector<Case> cases = {
      {static_cast<int>(NaviButton::Play), 0, 184}, {static_cast<int>(NaviButton::Play), 1, 194},
      {static_cast<int>(NaviButton::Play), 2, 83},  {static_cast<int>(NaviButton::Pause), 0, 184},
      {static_cast<int>(NaviButton::Pause), 1, 194},
      {static_cast<int>(NaviButton::First), 0, 129}, {static_cast<int>(NaviButton::Prev), 0, 136},
      {static_cast<int>(NaviButton::Next), 0, 136}, {static_cast<int>(NaviButton::Last), 0, 136},
      {static_cast<int>(NaviButton::SoundOn), 0, 146},
      {static_cast<int>(NaviButton::SoundOff), 0, 146}, {-1, 0, 130}, {-2, 0, 106},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto tags = TagsOf([&](swf::MovieFilePair& p) {
      if (c.kind == -1) {
        WriteNaviGotoSlideButton(p, folder, 1, 2, 3, 12, 9);
      } else if (c.kind == -2) {
        WriteNaviScrollButton(p, folder, true, 1, 2, 3, 9);
      } else {
        WriteNaviButton(p, folder, static_cast<NaviButton>(c.kind), 1, 2, 3, 4, 9, c.division);
      }
    });
    EXPECT_EQ(tags[0].length, c.length);
    EXPECT_EQ(tags[0].headerSize, 6);
    auto button = c.kind == -2 ? swftest::DecodeDefineButton2(tags[0])
                               : swftest::DecodeDefineButton(tags[0]);
    EXPECT_TRUE(button.ok()) << button.error;
    if (c.kind >= 0) {
      // The whole square answers the mouse: the hit area is the given hit character alone, the
      // play button's too (its up look has the triangle cut out of it).
      std::vector<uint16_t> hits;
      for (const auto& r : button.value.records) {
        if ((r.states & 0x08) != 0) hits.push_back(r.characterId);
      }
      EXPECT_EQ(hits, std::vector<uint16_t>{4});
    }
  }
}

// Clip-action record sizes: the actions of each record with the End flag the format asks for
// (one byte more than the actions alone).
TEST_F(NaviTest, ScriptRecordSizes) {
  struct Case {
    std::function<void(swf::MovieFilePair&)> write;
    std::vector<std::pair<uint32_t, size_t>> records;  // event, action bytes with the End
  };
  NaviPlacement at;
  at.id = 2;
  at.depth = 5;
  at.name = "x";
  const std::vector<Case> cases = {
      {[&](auto& p) { WriteNaviToggleScript(p, folder, NaviButton::Play, at, 0); }, {{2, 41}}},
      {[&](auto& p) { WriteNaviToggleScript(p, folder, NaviButton::Pause, at, 0); }, {{2, 42}}},
      {[&](auto& p) { WriteNaviToggleScript(p, folder, NaviButton::SoundOn, at, 0); }, {{2, 40}}},
      {[&](auto& p) { WriteNaviToggleScript(p, folder, NaviButton::SoundOff, at, 0); }, {{2, 41}}},
      {[&](auto& p) { WriteNaviKnobScript(p, folder, 135, 286, 335, 286, at, 0); },
       {{2, 147}, {0x1800, 181}, {0x400, 213}}},
      {[&](auto& p) { WriteNaviKnobScript(p, folder, 135, 286, 335, 286, at, 1); },
       {{2, 231}, {0x1800, 265}, {0x400, 255}}},
      {[&](auto& p) { WriteNaviIndexScript(p, folder, at, 16); }, {{1, 35}, {2, 254}}},
  };
  for (const Case& c : cases) {
    const auto tags = TagsOf(c.write);
    auto place = swftest::DecodePlaceObject2(tags[0], 9);
    ASSERT_TRUE(place.ok()) << place.error;
    ASSERT_EQ(place.value.clipActions.size(), c.records.size());
    // Record sizes from the tag's bytes: after the name, u16 0, u32 all flags, then records.
    const auto& body = tags[0].body;
    size_t pos = body.size() - 4;
    for (auto it = c.records.rbegin(); it != c.records.rend(); ++it) pos -= 8 + it->second;
    for (size_t k = 0; k < c.records.size(); ++k) {
      const uint32_t event = body[pos] | body[pos + 1] << 8;
      const uint32_t size = body[pos + 4] | body[pos + 5] << 8;
      EXPECT_EQ(event, c.records[k].first);
      EXPECT_EQ(size, c.records[k].second);
      pos += 8 + size;
    }
  }
  driver::Settings().ScriptMode = 3;
  const auto none = TagsOf([&](auto& p) {
    EXPECT_EQ(AddNaviButtonScript(p, folder, "", "", "", "", "", at), 0);
  });
  EXPECT_EQ(none.size(), 2u);  // AVM1 writes nothing; here the AS3 placement
  driver::Settings().ScriptMode = 1;
  const auto avm1 = TagsOf([&](auto& p) { AddNaviButtonScript(p, folder, "a", "", "", "", "", at); });
  EXPECT_EQ(avm1.size(), 1u);
}

// The knob's drag ends on a release anywhere, off the knob as well (a fast drag leaves the knob
// behind the mouse), and the movie goes where the knob was let go before the holder, no longer
// held off, moves the knob to the movie's frame. AVM1 (the main movie, and a divided show's slide
// movie) and ActionScript 3.
TEST_F(NaviTest, KnobDragEndsOnAnyRelease) {
  NaviPlacement at;
  at.id = 2;
  at.depth = 5;
  at.name = "sbtn";
  const auto codes = [](const std::vector<swftest::Action>& actions) {
    std::vector<uint8_t> out;
    for (const auto& a : actions) out.push_back(a.code);
    return out;
  };
  for (uint32_t division : {0u, 1u}) {
    SCOPED_TRACE(division);
    const auto tags = TagsOf(
        [&](auto& p) { WriteNaviKnobScript(p, folder, 135, 286, 335, 286, at, division); });
    auto place = swftest::DecodePlaceObject2(tags[0], 6);
    ASSERT_TRUE(place.ok()) << place.error;
    ASSERT_EQ(place.value.clipActions.size(), 3u);
    const auto& release = place.value.clipActions[1];
    EXPECT_EQ(release.events, 0x1800u);  // Release and ReleaseOutside
    // EndDrag, then, while dragged (a press before slide 1 was dropped), the enter-frame's seek
    // (from the knob's own _x to GotoFrame2), then drag=0.
    const std::vector<uint8_t> enter = codes(place.value.clipActions[0].actions);
    const auto first = std::find(enter.begin(), enter.end(), 0x9D);  // If: the seek follows
    ASSERT_NE(first, enter.end());
    const std::vector<uint8_t> seek(first + 1, std::find(first, enter.end(), 0x9F) + 1);
    std::vector<uint8_t> expected = {0x28, 0x8B, 0x96, 0x1C, 0x8B, 0x12, 0x9D};
    expected.insert(expected.end(), seek.begin(), seek.end());
    expected.insert(expected.end(), {0x8B, 0x96, 0x96, 0x1D, 0x8B});
    EXPECT_EQ(codes(release.actions), expected);
    // The press acts only once the main movie's framestart is a frame (0 < framestart), and
    // skips all it does (the drag, the stop) until then: its first If lands on the record's last
    // action, the target set back.
    const auto& press = place.value.clipActions[2].actions;
    ASSERT_GE(press.size(), 7u);
    const std::vector<uint8_t> pressCodes = codes(press);
    EXPECT_EQ(std::vector<uint8_t>(pressCodes.begin(), pressCodes.begin() + 7),
              (std::vector<uint8_t>{0x8B, 0x96, 0x96, 0x1C, 0x0F, 0x12, 0x9D}));
    EXPECT_EQ(press[0].strings, std::vector<std::string>{"../w001"});
    ASSERT_EQ(press[2].values.size(), 1u);
    EXPECT_EQ(press[2].values[0].text, "framestart");
    ASSERT_EQ(press[6].ints.size(), 1u);
    EXPECT_EQ(press[6].offset + 5 + static_cast<size_t>(press[6].ints[0]), press.back().offset);
    EXPECT_EQ(press.back().code, 0x8B);
  }

  driver::Settings().ScriptMode = 3;
  for (uint32_t division : {0u, 1u}) {
    SCOPED_TRACE(division);
    ASSERT_EQ(assembly::CreateLoadCompleteSection(folder), 0);
    ASSERT_EQ(assembly::CreateFunctionSection(folder), 0);
    ASSERT_EQ(assembly::CreateNavBarVarSection(folder), 0);
    TagsOf([&](auto& p) { WriteNaviKnobScript(p, folder, 135, 286, 335, 286, at, division); });
    std::string load, functions;
    ASSERT_TRUE(platform::fs::ReadFile(assembly::SectionPath(folder, "LOADCOMPLETE"), load));
    ASSERT_TRUE(platform::fs::ReadFile(assembly::SectionPath(folder, "FUNCTION"), functions));
    EXPECT_NE(load.find("stage.addEventListener(MouseEvent.MOUSE_UP,onsbtn_UP);\r\n"),
              std::string::npos)
        << load;
    EXPECT_EQ(load.find("sbtn.addEventListener(MouseEvent.MOUSE_UP"), std::string::npos) << load;
    // Divided: only the copy that plays its slide (between a jump's loads there is none; a slide
    // left keeps its copy, which takes no clicks).
    const std::string target =
        division == 0 ? "mainmc"
                      : "if (mainmc.mainloader!=null && mainmc.mainloader.content!=null && "
                        "mainmc.mainloader.mouseChildren) mainmc.mainloader.content";
    EXPECT_NE(functions.find("public function onsbtn_UP(e:MouseEvent):void{\r\n"
                             "mainmc=loader_obj.content as MovieClip;\r\n"
                             "if (mainmc.drag!=1) return;\r\n"
                             "sbtn.stopDrag();\r\n"
                             "tmp=int(mainmc.framestart+(mainmc.frameend-mainmc.framestart)*"
                             "(sbtn.x-BASEX)/200);\r\n" +
                             target + ".gotoAndStop(tmp);\r\n" + target +
                             ".armframes();\r\nmainmc.drag=0;\r\n}\r\n"),
              std::string::npos)
        << functions;
    // Divided: a press while no copy plays its slide (slide 1's transition, a load) starts no
    // drag: the drag's frames moved the copy that came to play in between, and the show stood.
    EXPECT_NE(functions.find("public function onsbtn_DOWN(e:MouseEvent):void{\r\n"
                             "mainmc=loader_obj.content as MovieClip;\r\n"
                             "if (mainmc.framestart<1) return;\r\n" +
                             std::string(division == 0
                                             ? "if (mainmc.currentFrame>mainmc.frameend && "
                                               "mainmc.currentFrame<mainmc.totalFrames) return;\r\n"
                                             : "if (!(mainmc.mainloader!=null && "
                                               "mainmc.mainloader.content!=null && "
                                               "mainmc.mainloader.mouseChildren)) return;\r\n") +
                             "sbtn.startDrag("),
              std::string::npos)
        << functions;
    // The track answers a click made on it, not the release of a knob's drag over it.
    NaviPlacement area = at;
    area.name = "sliderarea";
    TagsOf([&](auto& p) { WriteNaviSliderAreaScript(p, folder, area, division); });
    ASSERT_TRUE(platform::fs::ReadFile(assembly::SectionPath(folder, "LOADCOMPLETE"), load));
    EXPECT_NE(load.find("sliderarea.addEventListener(MouseEvent.CLICK,onsliderarea_UP);\r\n"),
              std::string::npos)
        << load;
    EXPECT_EQ(load.find("sliderarea.addEventListener(MouseEvent.MOUSE_UP"), std::string::npos)
        << load;
  }
}

// The scroller's enter-frame actions run as the player would, as far as its SetProperty: the
// value it gives the index's _y, or nothing when it sets none. Variables come from vars, the
// index's _y from "y"; the few actions the scroller uses are known, any other ends the run.
std::optional<double> ScrolledY(const std::vector<swftest::Action>& actions,
                                const std::map<std::string, double>& vars) {
  struct Value {
    std::string text;
    double number = 0;
  };
  std::map<size_t, size_t> at;  // action offset -> index
  for (size_t i = 0; i < actions.size(); ++i) at[actions[i].offset] = i;
  std::vector<Value> stack;
  auto pop = [&stack] {
    Value v = stack.empty() ? Value{} : stack.back();
    if (!stack.empty()) stack.pop_back();
    return v;
  };
  auto push = [&stack](double n) { stack.push_back({"", n}); };
  for (size_t i = 0, steps = 0; i < actions.size() && steps < 1000; ++steps) {
    const swftest::Action& a = actions[i];
    size_t next = i + 1;
    switch (a.code) {
      case 0x8B: break;  // SetTarget
      case 0x96:         // Push
        for (const auto& v : a.values) {
          if (v.type == swftest::PushValue::kString) {
            stack.push_back({v.text, 0});
          } else {
            push(v.type == swftest::PushValue::kInteger ? static_cast<int32_t>(v.value) : v.number);
          }
        }
        break;
      case 0x1C: {  // GetVariable
        const auto found = vars.find(pop().text);
        push(found == vars.end() ? 0 : found->second);
        break;
      }
      case 0x22:  // GetProperty
        pop();
        pop();
        push(vars.at("y"));
        break;
      case 0x23: return pop().number;  // SetProperty
      case 0x0A: push(pop().number + pop().number); break;  // Add
      case 0x0B: {  // Subtract
        const double b = pop().number;
        push(pop().number - b);
        break;
      }
      case 0x0E: push(pop().number == pop().number ? 1 : 0); break;  // Equals
      case 0x0F: {                                                   // Less
        const double b = pop().number;
        push(pop().number < b ? 1 : 0);
        break;
      }
      case 0x12: push(pop().number == 0 ? 1 : 0); break;  // Not
      case 0x4C: stack.push_back(stack.empty() ? Value{} : stack.back()); break;  // PushDuplicate
      case 0x17: pop(); break;                                                     // Pop
      case 0x99:                                                                   // Jump
      case 0x9D: {                                                                 // If
        if (a.code == 0x99 || pop().number != 0) {
          const size_t target = a.offset + 3 + a.length + static_cast<size_t>(a.ints.at(0));
          if (at.count(target) == 0) return std::nullopt;
          next = at[target];
        }
        break;
      }
      default: return std::nullopt;
    }
    i = next;
  }
  return std::nullopt;
}

// Held scroll buttons move the index by the step each frame within its bounds, both ways (the
// bar's buttons set indexflag 1 while the upper one is held, 2 for the lower one).
TEST_F(NaviTest, IndexScrollsBothWaysWithinItsBounds) {
  NaviPlacement at;
  at.id = 2;
  at.depth = 5;
  at.name = "index";
  const auto tags = TagsOf([&](auto& p) { WriteNaviIndexScript(p, folder, at, 16); });
  auto place = swftest::DecodePlaceObject2(tags[0], 9);
  ASSERT_TRUE(place.ok()) << place.error;
  ASSERT_EQ(place.value.clipActions.size(), 2u);
  const auto& enter = place.value.clipActions[1].actions;
  struct Case {
    double flag, y, expected;
  };
  const double min = -180, max = 32;
  for (const Case& c : std::vector<Case>{{1, -100, -84},
                                         {1, max - 1, max},
                                         {1, max, max},
                                         {2, -100, -116},
                                         {2, min + 5, min},
                                         {2, min, min},
                                         {3, 0, 16}}) {
    SCOPED_TRACE(testing::Message() << "indexflag " << c.flag << ", y " << c.y);
    const auto y = ScrolledY(enter, {{"indexflag", c.flag}, {"y", c.y}, {"indexmin", min},
                                     {"indexmax", max}});
    ASSERT_TRUE(y.has_value());
    EXPECT_EQ(*y, c.expected);
  }
  // Not held: the index stays where it is.
  EXPECT_FALSE(ScrolledY(enter, {{"indexflag", 0}, {"y", 0}, {"indexmin", min}, {"indexmax", max}})
                   .has_value());
}

// What a bar control's AVM1 actions do to the movies, run as the player would: "drag" for a
// StartDrag, "stop", "play" or "goto" with the target they address. Variables come from vars (a
// clip's member as "clip.member"); an unknown action ends the run with nothing.
std::optional<std::vector<std::string>> BarEffects(const std::vector<swftest::Action>& actions,
                                                   const std::map<std::string, std::string>& vars) {
  std::map<size_t, size_t> at;  // action offset -> index
  for (size_t i = 0; i < actions.size(); ++i) at[actions[i].offset] = i;
  std::vector<std::string> stack, effects;
  std::string target;
  auto pop = [&stack] {
    std::string v = stack.empty() ? "" : stack.back();
    if (!stack.empty()) stack.pop_back();
    return v;
  };
  auto number = [&pop] { return std::atof(pop().c_str()); };
  // A text that is no number stands for an object (a function): true.
  auto truth = [&pop] {
    const std::string v = pop();
    char* end = nullptr;
    const double n = std::strtod(v.c_str(), &end);
    return v.empty() ? false : *end != 0 ? true : n != 0;
  };
  auto push = [&stack](double n) { stack.push_back(testing::PrintToString(n)); };
  auto lookup = [&vars](const std::string& name) {
    const auto found = vars.find(name);
    return found == vars.end() ? std::string() : found->second;
  };
  for (size_t i = 0, steps = 0; i < actions.size() && steps < 1000; ++steps) {
    const swftest::Action& a = actions[i];
    size_t next = i + 1;
    switch (a.code) {
      case 0x8B: target = a.strings.at(0); break;  // SetTarget
      case 0x96:                                   // Push
        for (const auto& v : a.values) {
          if (v.type == swftest::PushValue::kString) {
            stack.push_back(v.text);
          } else {
            push(v.type == swftest::PushValue::kInteger ? static_cast<int32_t>(v.value) : v.number);
          }
        }
        break;
      case 0x1C: {  // GetVariable: a clip's name stands for the clip
        const std::string name = pop();
        stack.push_back(vars.count(name) != 0 ? lookup(name) : name);
        break;
      }
      case 0x4E: {  // GetMember
        const std::string member = pop();
        stack.push_back(lookup(pop() + "." + member));
        break;
      }
      case 0x1D: {  // SetVariable
        const std::string value = pop();
        effects.push_back("set " + pop() + "=" + value);
        break;
      }
      case 0x22: {  // GetProperty: the addressed clip's _currentframe and _totalframes from vars
        const std::string property = pop();
        pop();
        const std::string name = property == "4"   ? "_currentframe"
                                 : property == "5" ? "_totalframes"
                                                   : "";
        if (vars.count(name) != 0) {
          stack.push_back(lookup(name));
        } else {
          push(0);
        }
        break;
      }
      case 0x0A: push(number() + number()); break;  // Add
      case 0x0B:    // Subtract
      case 0x0D: {  // Divide
        const double b = number(), x = number();
        push(a.code == 0x0B ? x - b : (b == 0 ? 0 : x / b));
        break;
      }
      case 0x0C: push(number() * number()); break;  // Multiply
      case 0x18: push(static_cast<int32_t>(number())); break;  // ToInteger
      case 0x0E: push(number() == number() ? 1 : 0); break;  // Equals
      case 0x13: push(pop() == pop() ? 1 : 0); break;  // StringEquals
      case 0x0F: {  // Less
        const double b = number();
        push(number() < b ? 1 : 0);
        break;
      }
      case 0x12: push(truth() ? 0 : 1); break;  // Not
      case 0x4C: stack.push_back(stack.empty() ? "" : stack.back()); break;  // PushDuplicate
      case 0x4D:  // StackSwap
        std::swap(stack.at(stack.size() - 1), stack.at(stack.size() - 2));
        break;
      case 0x17: pop(); break;  // Pop
      case 0x27:                // StartDrag: target, lock, constrain and the rectangle
        for (int k = 0; k < 7; ++k) pop();
        effects.push_back("drag");
        break;
      case 0x28: effects.push_back("enddrag"); break;
      case 0x07: effects.push_back("stop " + target); break;
      case 0x06: effects.push_back("play " + target); break;
      case 0x9F:  // GotoFrame2
        pop();
        effects.push_back("goto " + target);
        break;
      case 0x99:  // Jump
      case 0x9D: {  // If
        if (a.code == 0x99 || truth()) {
          const size_t to = a.offset + 3 + a.length + static_cast<size_t>(a.ints.at(0));
          if (at.count(to) == 0) return effects;  // the record's end
          next = at[to];
        }
        break;
      }
      default: return std::nullopt;
    }
    i = next;
  }
  return effects;
}

// Divided AVM1: the knob's press, a click on its track and the bar's play and pause act on the
// copy at 6 only while it plays its slide: not before slide 1's range is set, not while it
// stands for a change (its idle press handler), and not while its load is the latest and it has
// not reported its start (stopped or moved then, it never reports it, and the main movie waits
// for it for good). A load at 3, or of the next slide's copy ahead, leaves the playing copy to
// the bar.
TEST_F(NaviTest, DividedBarLeavesACopyAt6ThatHasNotStarted) {
  NaviPlacement at;
  at.id = 2;
  at.depth = 5;
  at.name = "sbtn";
  const auto clipActions = [&](const std::function<void(swf::MovieFilePair&)>& write,
                               size_t record) {
    const auto tags = TagsOf(write);
    auto place = swftest::DecodePlaceObject2(tags[0], 6);
    EXPECT_TRUE(place.ok()) << place.error;
    return place.value.clipActions.at(record).actions;
  };
  const auto buttonActions = [&](NaviButton kind) {
    const auto tags =
        TagsOf([&](auto& p) { WriteNaviButton(p, folder, kind, 1, 1, 1, 1, 9, 1); });
    auto button = swftest::DecodeDefineButton(tags[0]);
    EXPECT_TRUE(button.ok()) << button.error;
    return button.value.actions;
  };
  struct Control {
    const char* name;
    std::vector<swftest::Action> actions;
    bool waitsForRange;  // the bar's play and pause do not look at the slide's range
  };
  const std::vector<Control> controls = {
      {"knob press",
       clipActions([&](auto& p) { WriteNaviKnobScript(p, folder, 135, 286, 335, 286, at, 1); }, 2),
       true},
      {"track click", clipActions([&](auto& p) { WriteNaviSliderAreaScript(p, folder, at, 1); }, 0),
       true},
      {"play", buttonActions(NaviButton::Play), false},
      {"pause", buttonActions(NaviButton::Pause), false},
  };
  using Vars = std::map<std::string, std::string>;
  const Vars plays = {
      {"framestart", "6"}, {"frameend", "32"}, {"wait", "1"}, {"waitlabel", "startlabel6"}};
  const auto with = [](Vars v, const Vars& changes) {
    for (const auto& [name, value] : changes) v[name] = value;
    return v;
  };
  struct Case {
    const char* what;
    Vars vars;
    bool acts;
  };
  const std::vector<Case> cases = {
      {"the copy at 6 plays", plays, true},
      {"the copy at 3 loads", with(plays, {{"waitlabel", "startlabel3"}, {"wait", "0"}}), true},
      {"the next slide's copy loads ahead",
       with(plays, {{"waitlabel", "startlabel5"}, {"wait", "0"}}), true},
      {"the copy at 6 loads", with(plays, {{"wait", "0"}}), false},
      {"the copy at 6 stands", with(plays, {{"slide6.onPress", "[function]"}}), false},
      {"slide 1's range is not set", with(plays, {{"framestart", "0"}}), false},
  };
  for (const Control& control : controls) {
    for (const Case& c : cases) {
      if (!control.waitsForRange && c.vars.at("framestart") == "0") continue;
      SCOPED_TRACE(testing::Message() << control.name << ", " << c.what);
      const auto effects = BarEffects(control.actions, c.vars);
      ASSERT_TRUE(effects.has_value());
      const bool acts = std::any_of(effects->begin(), effects->end(), [](const std::string& e) {
        return e == "drag" || e.find("../w001/slide6") != std::string::npos;
      });
      EXPECT_EQ(acts, c.acts) << testing::PrintToString(*effects);
      // A press dropped leaves the toggle as it was.
      if (!control.waitsForRange) {
        EXPECT_EQ(std::count_if(effects->begin(), effects->end(),
                                [](const std::string& e) { return e.rfind("set pause=", 0) == 0; }),
                  c.acts ? 1 : 0)
            << testing::PrintToString(*effects);
      }
    }
  }
}

// One movie: the bar's play and pause act on the main movie only while it plays a slide. Before
// slide 1, in a transition or a jump's end the divided forms go on (the main movie runs the
// change), and at the show's end a play started the show again from its first slide.
TEST_F(NaviTest, OneMovieBarPlaysAndStopsOnlyWithinASlide) {
  using Vars = std::map<std::string, std::string>;
  struct Case {
    const char* what;
    Vars vars;
    bool acts;
  };
  const auto at = [](const char* frame, const char* start = "6") {
    return Vars{{"framestart", start}, {"frameend", "32"}, {"_currentframe", frame},
                {"_totalframes", "60"}};
  };
  const std::vector<Case> cases = {
      {"the slide plays", at("20"), true},
      {"the slide's first frame", at("6"), true},
      {"the slide's last frame", at("32"), true},
      {"slide 1's range is not set", at("3", "0"), false},
      {"the slide's transition", at("4"), false},
      {"a jump's end", at("40"), false},
      {"the show's end", at("60"), false},
  };
  for (const NaviButton kind : {NaviButton::Play, NaviButton::Pause}) {
    const auto tags =
        TagsOf([&](auto& p) { WriteNaviButton(p, folder, kind, 1, 1, 1, 1, 9, 0); });
    auto button = swftest::DecodeDefineButton(tags[0]);
    ASSERT_TRUE(button.ok()) << button.error;
    const std::string act = kind == NaviButton::Play ? "play ../w001" : "stop ../w001";
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << act << ", " << c.what);
      const auto effects = BarEffects(button.value.actions, c.vars);
      ASSERT_TRUE(effects.has_value());
      EXPECT_EQ(std::count(effects->begin(), effects->end(), act), c.acts ? 1 : 0)
          << testing::PrintToString(*effects);
      // A press dropped leaves the toggle, and the clips that read pause, as they were.
      const std::string flag = kind == NaviButton::Play ? "set pause=0" : "set pause=1";
      EXPECT_EQ(std::count(effects->begin(), effects->end(), flag), c.acts ? 1 : 0)
          << testing::PrintToString(*effects);
    }
  }

  driver::Settings().ScriptMode = 3;
  ASSERT_EQ(assembly::CreateLoadCompleteSection(folder), 0);
  ASSERT_EQ(assembly::CreateFunctionSection(folder), 0);
  ASSERT_EQ(assembly::CreateNavBarVarSection(folder), 0);
  NaviPlacement place;
  place.id = 2;
  place.depth = 5;
  for (const char* name : {"playbtn", "pausebtn"}) {
    place.name = name;
    place.dummy = std::string(name) + "dmy";
    const NaviButton kind = place.name == "playbtn" ? NaviButton::Play : NaviButton::Pause;
    TagsOf([&](auto& p) { WriteNaviToggleScript(p, folder, kind, place, 0); });
  }
  std::string functions;
  ASSERT_TRUE(platform::fs::ReadFile(assembly::SectionPath(folder, "FUNCTION"), functions));
  const std::string within =
      "if (mainmc.framestart>0 && mainmc.currentFrame>=mainmc.framestart && "
      "mainmc.currentFrame<=mainmc.frameend) ";
  EXPECT_NE(functions.find(within + "{mainmc.pause=0;mainmc.play();}}"), std::string::npos)
      << functions;
  EXPECT_NE(functions.find(within + "{mainmc.pause=1;mainmc.stop();}}"), std::string::npos)
      << functions;
}

TEST_F(NaviTest, BaseXAndBoundsBytes) {
  const auto basex = TagsOf([](swf::MovieFilePair& p) { WriteNaviBaseX("", p, 135); });
  const std::vector<uint8_t> expect = {0x96, 0x07, 0x00, 0x00, 'B', 'A', 'S', 'E', 'X', 0x00,
                                       0x96, 0x05, 0x00, 0x07, 0x87, 0, 0, 0, 0x1D, 0x00};
  EXPECT_EQ(basex[0].length, 20u);
  EXPECT_EQ(basex[0].body, expect);
  const auto bounds = TagsOf([](swf::MovieFilePair& p) { WriteNaviIndexBounds("", p, -180, 32); });
  EXPECT_EQ(bounds[0].length, 45u);
  const std::vector<uint8_t> first = {0x4C, 0xFF, 0xFF, 0xFF};
  EXPECT_TRUE(std::search(bounds[0].body.begin(), bounds[0].body.end(), first.begin(),
                          first.end()) != bounds[0].body.end());
}

TEST_F(NaviTest, IndexTextForms) {
  driver::SetDefaultFontName("F");
  EXPECT_EQ(EncodeNaviIndexText("12."), "0031F,0032F,002eF");
  EXPECT_EQ(EncodeNaviIndexText(""), "");
  struct Case {
    std::string text;
    std::vector<std::pair<uint16_t, std::string>> chars;
  };
  const std::vector<Case> cases = {
      {"0041Arial", {{0x41, "Arial"}}},
      {"0041,0042Arial", {{0x41, ""}, {0x42, "Arial"}}},
      {"0031F,0041Ar,ial", {{0x31, "F"}, {0x41, "Ar"}}},  // ",ial" is no character
      {"zz,004", {}},
      {",,0x41,3042", {{0x3042, ""}}},
  };
  for (const Case& c : cases) {
    const auto chars = ParseNaviIndexText(c.text);
    ASSERT_EQ(chars.size(), c.chars.size()) << c.text;
    for (size_t k = 0; k < chars.size(); ++k) {
      EXPECT_EQ(chars[k].code, c.chars[k].first);
      EXPECT_EQ(chars[k].font, c.chars[k].second);
    }
  }
}

TEST_F(NaviTest, IndexSpriteFrames) {
  const std::vector<NaviIndexItem> items = {{10, 0, 0, 4, 4, 1}, {11, 0, 0, 4, 40, 3}};
  const auto tags = TagsOf([&](swf::MovieFilePair& p) { WriteSlideIndexSprite(p, folder, items, 3, 20); });
  auto sprite = swftest::DecodeDefineSprite(tags[0]);
  ASSERT_TRUE(sprite.ok());
  EXPECT_EQ(sprite.value.frameCount, 4);
  std::vector<std::vector<int>> alphas(1);
  for (const auto& t : sprite.value.tags) {
    if (t.code == 1) alphas.emplace_back();
    if (t.code == 26 && !(t.body[0] & 0x02)) {
      auto p = swftest::DecodePlaceObject2(t, 9);
      alphas.back().push_back(p.value.cxform.alphaMult);
    }
  }
  EXPECT_EQ(alphas[0], (std::vector<int>{192, 192}));
  // Alpha 255 is written as the multiplier 256.
  EXPECT_EQ(alphas[1], (std::vector<int>{256, 192}));
  EXPECT_EQ(alphas[2], (std::vector<int>{256, 192}));
  EXPECT_EQ(alphas[3], (std::vector<int>{192, 256}));
}

// ActionScript 3: each item, its dummy and its hit area are placed named in the first frame, the
// item dimmed in the same placement (the player keeps one placement per depth and frame).
// ActionScript 3, divided: an index item pressed while slide 1 loads, before the main movie
// sets nowslide, is dropped (no slide to end); the item's jump set nextlabel and played the main
// movie from a null label, and slide 1 loaded again to go on to that slide; held while a slide's
// change plays, the bar's next and previous then answering from the item's slide. One movie: as
// written before.
TEST_F(NaviTest, DividedIndexItemWaitsForTheFirstSlide) {
  driver::Settings().ScriptMode = 3;
  const std::vector<NaviIndexItem> items = {{10, 12, 13, 4, 4, 2}};
  for (uint32_t division : {0u, 1u}) {
    SCOPED_TRACE(division);
    ASSERT_EQ(assembly::CreateLoadCompleteSection(folder), 0);
    ASSERT_EQ(assembly::CreateFunctionSection(folder), 0);
    TagsOf(
        [&](swf::MovieFilePair& p) { WriteSlideIndexSprite(p, folder, items, 3, 20, division); });
    std::string functions;
    ASSERT_TRUE(platform::fs::ReadFile(assembly::SectionPath(folder, "FUNCTION"), functions));
    EXPECT_NE(
        functions.find("public function onS00010_CLICK(e:Event):void{\r\n"
                       "mainmc=loader_obj.content as MovieClip;\r\n" +
                       std::string(division == 1 ? "if (mainmc.nowslide==null) return;\r\n" : "") +
                       "mainmc.nextlabel=\"2.0\";\r\n" +
                       std::string(division == 1
                                       ? "if (mainmc.jumphold>0) {mainmc.jumphold=2;\r\n"
                                         "if (parseInt(mainmc.nextlabel)>0){\r\n"
                                         "mainmc.nextslide=parseInt(mainmc.nextlabel)=="
                                         "parseInt(mainmc.lastslide) ? mainmc.lastslide : "
                                         "String(parseInt(mainmc.nextlabel)+1)+\".0\";\r\n"
                                         "mainmc.prevslide=parseInt(mainmc.nextlabel)==1 ? "
                                         "\"1.0\" : String(parseInt(mainmc.nextlabel)-1)+"
                                         "\".0\";\r\n}\r\n"
                                         "} else {mainmc.gotoAndPlay(mainmc.nowslide);}\r\n}\r\n"
                                       : "mainmc.gotoAndPlay(mainmc.nowslide);\r\n}\r\n")),
        std::string::npos)
        << functions;
  }
}

// ActionScript 3, divided: while no copy plays (slide 1 loads, a jump's end), the holder's frame
// handler stops before it reads the playing copy's frame (it read mainloader.content of a null
// mainloader each frame, and traced the caught #1009), with pause left at 1 as before. The bar is
// written without the compiler: its class sections stay.
TEST_F(NaviTest, DividedHolderFrameHandlerWaitsForAPlayingCopy) {
  driver::Settings().ScriptMode = 3;
  driver::Settings().SwfVersion = 9;
  for (uint32_t division : {0u, 1u}) {
    SCOPED_TRACE(division);
    NaviBarArgs a = BarArgs();
    a.installFolder = folder;
    a.division = division;
    EXPECT_EQ(BuildNavigationBar(a), 1);
    std::string functions;
    ASSERT_TRUE(platform::fs::ReadFile(assembly::SectionPath(folder, "FUNCTION"), functions));
    const std::string frame =
        division == 0 ? "mainmc.currentFrame" : "mainmc.mainloader.content.currentFrame";
    EXPECT_NE(functions.find("public function onw001_ENTERFRAME(e:Event):void{\r\ntry{\r\n"
                             "mainmc=loader_obj.content as MovieClip;\r\nmainmc.pause=1;\r\n"
                             "if (mainmc.drag==0){\r\n" +
                             std::string(division == 0 ? ""
                                                       : "if (mainmc.mainloader==null || "
                                                         "mainmc.mainloader.content==null) "
                                                         "return;\r\n") +
                             "if (lastframe!=" + frame + ") { mainmc.pause=0;}\r\n"),
              std::string::npos)
        << functions;
  }
}

TEST_F(NaviTest, IndexSpriteFirstFrameInActionScript3) {
  driver::Settings().ScriptMode = 3;
  const std::vector<NaviIndexItem> items = {{10, 12, 13, 4, 4, 1}, {11, 14, 15, 4, 40, 3}};
  const auto tags =
      TagsOf([&](swf::MovieFilePair& p) { WriteSlideIndexSprite(p, folder, items, 3, 20); });
  auto sprite = swftest::DecodeDefineSprite(tags[0]);
  ASSERT_TRUE(sprite.ok());
  std::vector<swftest::PlaceObject> first;
  for (const auto& t : sprite.value.tags) {
    if (t.code == 1) break;
    if (t.code == 26) first.push_back(swftest::DecodePlaceObject2(t, 9).value);
  }
  ASSERT_EQ(first.size(), 6u);
  std::sort(first.begin(), first.end(),
            [](const auto& a, const auto& b) { return a.depth < b.depth; });
  for (size_t i = 0; i < first.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(first[i].depth, i + 1);
    EXPECT_TRUE(first[i].hasCharacter && !first[i].move);
    EXPECT_FALSE(first[i].name.empty());
    EXPECT_EQ(first[i].cxform.alphaMult, i < 2 ? 192 : 256);
  }
}

TEST(NaviLayoutTest, PresetsOffsetsAndSteps) {
  struct Case {
    uint32_t w, h;
    bool index;
    uint32_t frameW, frameH;
    int32_t areaX, areaY, rowY;
  };
  const std::vector<Case> cases = {
      {600, 320, true, 600, 320, 230, 7, 283},   {600, 320, false, 380, 320, 10, 7, 283},
      {750, 420, true, 750, 420, 260, 10, 380},  {750, 420, false, 500, 420, 10, 10, 380},
      {960, 600, true, 960, 600, 230, 10, 560},  {960, 600, false, 740, 600, 10, 10, 560},
      {700, 400, true, 700, 400, 280, 47, 323},  {500, 400, false, 380, 400, 10, 47, 323},
  };
  for (const Case& c : cases) {
    const NaviLayout l = ChooseNaviLayout(c.w, c.h, c.index);
    EXPECT_EQ(l.frameWidth, c.frameW) << c.w << "x" << c.h;
    EXPECT_EQ(l.frameHeight, c.frameH);
    EXPECT_EQ(l.areaX, c.areaX);
    EXPECT_EQ(l.areaY, c.areaY);
    EXPECT_EQ(l.rowY, c.rowY);
  }
  EXPECT_EQ(ChooseNaviLayout(700, 400, true).panelY, 7);
  EXPECT_EQ(NaviScrollStep(0x0C00), 16);
  EXPECT_EQ(NaviScrollStep(0x0600), 32);
  EXPECT_EQ(NaviScrollStep(0x1E00), 6);
  EXPECT_EQ(NaviScrollStep(0x4100), 2);
  EXPECT_EQ(NaviScrollStep(0), 2);
}

// An ActionScript 3 bar whose scripts cannot be compiled (no compiler in the install folder) is
// no output: the older bar stays byte for byte and the log names no output file.
TEST_F(NaviTest, FailedCompileKeepsTheOlderBar) {
  driver::Settings().ScriptMode = 3;
  driver::Settings().SwfVersion = 9;
  driver::Settings().LANGUAGE = 1;
  NaviBarArgs a = BarArgs();
  a.installFolder = folder;
  a.logSwitch = 1;
  a.logFolder = folder;
  const std::string older = "FWS older bar";
  ASSERT_TRUE(platform::fs::WriteFile(a.naviPath, older));
  EXPECT_EQ(BuildNavigationBar(a), 1);
  std::string now;
  EXPECT_TRUE(platform::fs::ReadFile(a.naviPath, now));
  EXPECT_EQ(now, older);
  EXPECT_FALSE(platform::fs::IsRegularFile(a.naviPath + ".older"));
  std::string log;
  platform::fs::ReadFile(folder + "logfile.txt", log);
  EXPECT_EQ(log.find("outputfile:"), std::string::npos) << log;
}

// The worked list of a 600 x 320 bar without index or pictures (AVM1): ids and depths.
TEST_F(NaviTest, WorkedIdsAndDepths) {
  driver::Settings().SwfVersion = 6;
  const NaviBarArgs a = BarArgs();
  ASSERT_EQ(BuildNavigationBar(a), 0);
  auto movie = swftest::ParseMovieFile(a.naviPath);
  ASSERT_TRUE(movie.ok()) << movie.error;
  EXPECT_EQ(swftest::CheckMovie(movie.value), "");
  std::map<uint16_t, uint16_t> placed;  // depth -> id
  for (const auto& t : movie.value.tags) {
    if (t.code != 26) continue;
    auto p = swftest::DecodePlaceObject2(t, 6);
    ASSERT_TRUE(p.ok()) << p.error;
    if (p.value.hasCharacter) placed[p.value.depth] = p.value.characterId;
    if (p.value.depth == 2) {
      EXPECT_EQ(p.value.name, "w001");
      EXPECT_EQ(p.value.matrix.translateX, 200);
      EXPECT_EQ(p.value.matrix.translateY, 140);
      EXPECT_EQ(p.value.matrix.scaleX, static_cast<int32_t>(0.5625 * 65536));
    }
    if (p.value.depth == 13) {
      EXPECT_EQ(p.value.matrix.translateX, 105 * 20);
    }
  }
  const std::map<uint16_t, uint16_t> expect = {{1, 1},   {2, 2},   {3, 3},   {5, 11},
                                               {6, 18},  {7, 24},  {8, 30},  {9, 36},
                                               {10, 42}, {11, 44}, {12, 45}, {13, 47},
                                               {14, 54}, {15, 61}};
  EXPECT_EQ(placed, expect);
  EXPECT_EQ(movie.value.header.frame.xMax, 380 * 20);
  EXPECT_EQ(movie.value.header.frameCount, 1);
}

}  // namespace
}  // namespace player
