// A deck of one slide per effect, written into a test root: a white 320 x 240 background, one
// object (a red rectangle 80 x 40 at (120, 100), the same with a green outline, or a two-letter
// text in that box; the shape at z-order 1, the text as the text part of that object, 2) and one
// click animation of half a second. Every slide's page of the web-page export names the colour
// effects' target colour, blue. Shared by the conversion test and the real player's test.
#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/conversion/conversion_util.h"
#include "tests/support/deckgen.h"

namespace effect_deck {

// Paragraphs: a text of two paragraphs, "AB" over "CD". TwoTexts: the text and a second one,
// "EF" at (120, 160), the text part of z-order 3 (its animations name ANIMATIONZORDER:3).
enum class Object { Rect, Outlined, Text, Paragraphs, TwoTexts };

constexpr int kEntrance = 8, kExit = 5;
constexpr int kWidth = 320, kHeight = 240;
constexpr int kLeft = 120, kTop = 100, kObjectWidth = 80, kObjectHeight = 40;

struct Row {
  const char* effect;
  Object object;
  int buildType;
  std::vector<std::string> keys;  // more ANIMATION keys
  int masks;                      // masks the slide defines
  const char* duration = "0.5";
  const char* second = nullptr;  // a second click animation of the same object
  bool sound = false;            // the animation starts the export's "chime.wav"
  // Further animations after those, each its keys (z-order 1 unless one is given).
  std::vector<std::vector<std::string>> more = {};
  // The package's letter and word intervals of the slide's animations, percent each (none: the
  // package has no part for the slide).
  std::vector<int> letterTimings = {};
};

constexpr Object R = Object::Rect, O = Object::Outlined, T = Object::Text, P = Object::Paragraphs;

// Every effect of the deck, a row each (the last ones take a text by character or by word, or
// start a sound). Half a second at 12 frames per second: F = 6 frames
// (K = L = 5) of each whole-object effect, so masks in frames 1..4 (Split, Plus, Strips, Wheel and
// the parked reveals Box, Blinds, Checkerboard), 0..4 (RandomBars, Wedge, Wipe, Circle, Diamond,
// Dissolve), 0..5 (a Bounce entrance, its last one removed at once) and none for an EaseIn exit.
inline const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"Split", R, kEntrance, {"ANIMATIONDIR:HorizontalIn"}, 4},
      {"Plus", R, kExit, {"ANIMATIONDIR:Out"}, 4},
      {"RandomBars", R, kEntrance, {"ANIMATIONDIR:Horizontal"}, 5},
      {"Strips", R, kExit, {"ANIMATIONDIR:DownLeft"}, 4},
      {"Wedge", R, kEntrance, {}, 5},
      {"Wipe", R, kExit, {"ANIMATIONDIR:Left"}, 5},
      {"Wheel", R, kEntrance, {"ANIMATIONSUBTYPE:Spokes4"}, 4},
      {"Pinwheel", R, kEntrance, {}, 0},
      {"RiseUp", R, kEntrance, {}, 0},
      {"Sling", R, kExit, {}, 0},
      {"Spin", R, kEntrance, {"ANIMATIONTO:90"}, 0},
      {"Shimmer", T, kEntrance, {}, 0},
      {"Spinner", R, kEntrance, {}, 0},
      {"Spiral", R, kExit, {}, 0},
      {"Swivel", R, kEntrance, {}, 0},
      {"Stretch", R, kEntrance, {"ANIMATIONDIR:Horizontal"}, 0},
      {"Stretchy", R, kExit, {"ANIMATIONDIR:Left"}, 0},
      {"ThinLine", R, kEntrance, {}, 0},
      {"Unfold", R, kExit, {}, 0},
      {"Swish", R, kEntrance, {}, 0},
      {"Teeter", R, kEntrance, {}, 0},
      {"VerticalGrow", R, kEntrance, {}, 0},
      {"Transparency", R, kEntrance, {"ANIMATIONTO:0.5"}, 0},
      {"StyleEmphasis", T, kEntrance, {}, 0},
      {"Wave", T, kEntrance, {}, 0},
      {"PathRight", R, kEntrance, {"ANIMATIONPATH:M 0 0 L 0.25 0 E"}, 0},
      {"Zoom", R, kEntrance, {"ANIMATIONDIR:In"}, 0},
      {"Whip", R, kExit, {}, 0},
      {"Zip", R, kEntrance, {}, 0},
      {"Flip", R, kEntrance, {}, 0},
      {"FadedZoom", R, kExit, {}, 0},
      {"FadedSwivel", R, kEntrance, {}, 0},
      {"GrowAndTurn", R, kEntrance, {}, 0},
      {"LightSpeed", R, kExit, {}, 0},
      {"ChangeFillColor", R, kEntrance, {}, 0},
      {"ChangeLineColor", O, kEntrance, {}, 0},
      {"ChangeFontColor", T, kEntrance, {}, 0},
      {"BrushOnColor", T, kEntrance, {}, 0},
      {"ColorWave", T, kEntrance, {}, 0},
      {"ColorBlend", R, kEntrance, {}, 0},
      {"Flicker", R, kEntrance, {}, 0},
      {"ColorReveal", T, kEntrance, {}, 0},
      {"Blast", R, kEntrance, {}, 0},
      {"GrowWithColor", T, kEntrance, {}, 0},
      {"ComplementaryColor", R, kEntrance, {}, 0},
      {"ComplementaryColor2", O, kEntrance, {}, 0},
      {"ContrastingColor", R, kEntrance, {}, 0},
      {"Darken", R, kEntrance, {}, 0},
      {"Lighten", R, kEntrance, {}, 0},
      {"Desaturate", R, kEntrance, {}, 0},
      {"Blink", R, kEntrance, {}, 0},
      {"BoldFlash", T, kEntrance, {}, 0},
      {"ChangeFontSize", T, kEntrance, {"ANIMATIONTO:1.5"}, 0},
      {"GrowShrink", R, kEntrance, {"ANIMATIONBYX:150", "ANIMATIONBYY:150"}, 0},
      {"FlashBulb", R, kEntrance, {}, 0},
      {"FlashOnce", R, kEntrance, {}, 0},
      {"Float", R, kExit, {}, 0},
      {"Boomerang", R, kEntrance, {}, 0},
      {"Box", R, kEntrance, {"ANIMATIONDIR:In"}, 4},
      {"Blinds", R, kExit, {"ANIMATIONDIR:Horizontal"}, 4},
      {"Checkerboard", R, kEntrance, {"ANIMATIONDIR:Across"}, 4},
      {"Circle", O, kEntrance, {"ANIMATIONDIR:Out"}, 5},
      {"Diamond", R, kExit, {"ANIMATIONDIR:In"}, 5},
      {"Dissolve", R, kEntrance, {}, 5},
      {"Bounce", R, kEntrance, {}, 6},
      {"EaseIn", R, kExit, {}, 0},
      // Text by character and by word, and an effect with a sound.
      {"BrushOnUnderline", T, kEntrance, {"ANIMATIONTEXTUNIT:Character"}, 0, "3.402823E+38"},
      {"Bounce", T, kEntrance, {"ANIMATIONTEXTUNIT:Word"}, 2},
      {"Fade", R, kEntrance, {}, 0, "0.5", nullptr, true},
  };
  return rows;
}

// The keys of a further animation of a row's object (Row::more): its keys, then the effect, its
// build type, duration and trigger.
inline std::vector<std::string> Then(const std::string& effect, int buildType, const char* duration,
                                     const char* trigger, std::vector<std::string> keys = {}) {
  keys.insert(
      keys.end(),
      {"ANIMATIONEFFECT:" + effect, "ANIMATIONBTYPE:" + std::to_string(buildType),
       std::string("ANIMATIONDURATION:") + duration, std::string("ANIMATIONTRIGGER:") + trigger});
  return keys;
}

// The row of an effect (the first of the name).
inline Row RowOf(const std::string& effect) {
  for (const Row& row : Rows()) {
    if (effect == row.effect) return row;
  }
  return Row{};
}

// The id a defining tag gives its character (its body's first two bytes).
inline bool DefinedId(const swftest::Tag& tag, uint16_t& id) {
  static const std::set<uint16_t> kDefining = {
      swftest::kTagDefineShape,        swftest::kTagDefineBits,
      swftest::kTagDefineButton,       swftest::kTagDefineFont,
      swftest::kTagDefineText,         swftest::kTagDefineSound,
      swftest::kTagDefineBitsLossless, swftest::kTagDefineBitsJpeg2,
      swftest::kTagDefineShape2,       swftest::kTagDefineShape3,
      swftest::kTagDefineText2,        swftest::kTagDefineButton2,
      swftest::kTagDefineBitsJpeg3,    swftest::kTagDefineBitsLossless2,
      swftest::kTagDefineEditText,     swftest::kTagDefineSprite,
      swftest::kTagDefineMorphShape,   swftest::kTagDefineFont2,
      swftest::kTagDefineShape4,       swftest::kTagDefineBitsJpeg4};
  if (kDefining.count(tag.code) == 0 || tag.body.size() < 2) return false;
  id = static_cast<uint16_t>(tag.body[0] | tag.body[1] << 8);
  return true;
}

// What stands at a depth as a player shows it.
struct Shown {
  uint16_t id = 0;
  int32_t x = 0, y = 0;  // pixels
  bool transparent = false;
  bool flat = false;       // its matrix maps it to a line or a point
  uint16_t clipDepth = 0;  // a mask's
};
using Stage = std::map<uint16_t, Shown>;

// The stage after each frame, as an AVM1 player builds it: a new placement at a taken depth is
// refused, a move of an empty depth does nothing.
inline std::vector<Stage> Stages(const conversion_test::MovieView& view) {
  std::vector<Stage> out;
  Stage stage;
  for (const conversion_test::Frame& frame : view.frames) {
    for (const swftest::Tag* tag : frame.tags) {
      if (tag->code == swftest::kTagRemoveObject2) {
        stage.erase(swftest::DecodeRemoveObject2(*tag).value.depth);
        continue;
      }
      if (tag->code != swftest::kTagPlaceObject2) continue;
      const auto decoded = swftest::DecodePlaceObject2(*tag, view.movie.header.version);
      if (!decoded.ok()) continue;
      const swftest::PlaceObject& p = decoded.value;
      const bool taken = stage.count(p.depth) != 0;
      if (p.hasCharacter && !p.move && taken) continue;
      if (!p.hasCharacter && !taken) continue;
      Shown& at = stage[p.depth];
      if (p.hasCharacter && !p.move) at = Shown{};
      if (p.hasCharacter) at.id = p.characterId;
      if (p.hasMatrix) {
        at.x = p.matrix.translateX / 20;
        at.y = p.matrix.translateY / 20;
        const swftest::Matrix& m = p.matrix;
        at.flat = int64_t{m.hasScale ? m.scaleX : 65536} * (m.hasScale ? m.scaleY : 65536) ==
                  int64_t{m.hasRotate ? m.rotateSkew0 : 0} * (m.hasRotate ? m.rotateSkew1 : 0);
      }
      if (p.hasCxform) at.transparent = p.cxform.alphaMult <= 0 && p.cxform.alphaAdd <= 0;
      if (p.hasClipDepth) at.clipDepth = p.clipDepth;
    }
    out.push_back(stage);
  }
  return out;
}

// The slide objects' depths (above the background, below the slide's buttons) that show
// something: on the slide, not transparent, not scaled to nothing, not under an effect's mask (the
// slide's own clip stands below them).
inline std::vector<uint16_t> ShownDepths(const Stage& stage) {
  std::vector<uint16_t> shown;
  for (const auto& [depth, at] : stage) {
    if (depth < 3 || depth >= 9000 || at.clipDepth != 0 || at.transparent || at.flat) continue;
    if (at.x <= -kObjectWidth || at.x >= kWidth || at.y <= -kObjectHeight || at.y >= kHeight)
      continue;
    bool clipped = false;
    for (const auto& [maskDepth, mask] : stage) {
      clipped |=
          mask.clipDepth != 0 && maskDepth >= 3 && maskDepth < depth && depth <= mask.clipDepth;
    }
    if (!clipped) shown.push_back(depth);
  }
  return shown;
}

inline std::string Depths(const std::vector<uint16_t>& depths) {
  std::string out;
  for (uint16_t d : depths) out += (out.empty() ? "" : " ") + std::to_string(d);
  return out;
}

// The frames of slide s from its first frame (after its label's, which shows the slide's start
// picture) up to its first step in which its object shows something, "frame F: depths ..."; none
// when it stands hidden until its step (or the slide has no such labels).
inline std::vector<std::string> ShownBeforeFirstStep(const conversion_test::MovieView& view,
                                                     const std::vector<Stage>& stages, size_t s) {
  const int first = view.FrameOf(std::to_string(s) + ".0");
  const int step = view.FrameOf(std::to_string(s) + ".1");
  std::vector<std::string> shown;
  for (int f = first + 1; first >= 0 && f < step; ++f) {
    const std::string depths = Depths(ShownDepths(stages[static_cast<size_t>(f)]));
    if (!depths.empty()) shown.push_back("frame " + std::to_string(f) + ": depths " + depths);
  }
  return shown;
}

// One slide per row, numbered from 1 in the order given. Each "KEY:value" of `settings` takes
// the place of the deck's own line of that key (or is added).
inline void WriteDeck(const conversion_test::Root& root, const std::vector<Row>& rows,
                      const std::vector<std::string>& settings = {}) {
  const std::string w = root.work();
  ASSERT_TRUE(testsupport::WriteTestJpeg(w + "white.jpg", kWidth, kHeight, [](int, int) {
    return testsupport::Rgb{255, 255, 255};
  }));
  std::vector<std::string> lines = {"LANGUAGE:1",     "SILENTMODE:1",
                                    "LOGFILE:1",      "LOGDIR:" + root.logs(),
                                    "TEMPDIR:" + w,   "PPTVERSION:140",
                                    "FPS:12",         "SIZESCALE:10000",
                                    "SIZEWIDTH:320",  "SIZEHEIGHT:240",
                                    "FLASHVERSION:0", "SLIDECOUNT:" + std::to_string(rows.size()),
                                    "DEBUG:0",        "DIVISION:0"};
  for (const std::string& setting : settings) {
    const std::string key = setting.substr(0, setting.find(':') + 1);
    const auto own = std::find_if(lines.begin(), lines.end(),
                                  [&](const std::string& l) { return l.starts_with(key); });
    if (own != lines.end()) {
      *own = setting;
    } else {
      lines.insert(lines.end() - 1, setting);  // DIVISION, which opens the movie, stays last
    }
  }
  std::filesystem::create_directories(w + "convert.files");
  // The colour each preset animates to, in the page's own form.
  std::string page = "<html>\n";
  for (const char* id :
       {"ppt_1", "ppt_3", "ppt_7", "ppt_14", "ppt_16", "ppt_19", "ppt_20", "ppt_27", "ppt_28"}) {
    const std::string attribute = std::string(id) == "ppt_1"   ? "fillcolor"
                                  : std::string(id) == "ppt_7" ? "stroke.color"
                                                               : "style.color";
    for (const char* cls : {"emphasis", "entr", "exit"}) {
      page += "<oa:par o:presetID=\"" + std::string(id) + "\" o:presetClass=\"" + cls +
              "\" o:presetSubType=\"0x2\">\n<oa:animColor attributeName=\"" + attribute +
              "\" to=\"#0000ff\"/>\n";
    }
  }
  page += "</html>\n";
  for (size_t s = 1; s <= rows.size(); ++s) {
    const Row& row = rows[s - 1];
    char name[32];
    std::snprintf(name, sizeof name, "convert.files/slide%04zu.htm", s);
    std::string slidePage = page;
    if (row.sound) {
      slidePage.insert(slidePage.size() - 8,
                       "<oa:audio targetElement=\"_x0000_s2\" o:srcRefType=\"sound\" "
                       "src=\"chime.wav\">\n");
      std::filesystem::copy_file(
          std::string(QOV_SOURCE_DIR) + "/tests/fixtures/slides/animations/convert.files/chime.wav",
          w + "convert.files/chime.wav", std::filesystem::copy_options::overwrite_existing);
    }
    conversion_test::WriteAll(w + name, slidePage);
    if (!row.letterTimings.empty()) {
      std::filesystem::create_directories(w + "zipdata/ppt/slides");
      conversion_test::WriteAll(w + "zipdata/ppt/slides/slide" + std::to_string(s) + ".xml",
                                deckgen::PackagePart(row.letterTimings));
    }
    lines.insert(lines.end(), {"SLIDENUM:" + std::to_string(s), "BACKGROUND:" + w + "white.jpg"});
    // A text of letters from `first`, each two a word; two lines are two paragraphs.
    const auto text = [&lines](int z, int top, char first, int paragraphs) {
      lines.insert(lines.end(),
                   {"STRINGSTART", "STRINGZORDER:" + std::to_string(z), "STRINGLEFT:120",
                    "STRINGTOP:" + std::to_string(top), "STRINGWIDTH:80",
                    "STRINGHEIGHT:" + std::to_string(40 * paragraphs)});
      for (int p = 0; p < paragraphs; ++p) {
        if (p > 0) lines.push_back("PARAGRAPH");
        for (int k = 0; k < 2; ++k) {
          const char letter = static_cast<char>(first + 2 * p + k);
          lines.insert(
              lines.end(),
              {std::string("CHAR:") + letter, "ASCII:" + std::to_string(letter), "FONTNAME:Arial",
               "FONTSIZE:24", "COLOR:255", "CHARTOP:" + std::to_string(top + 6 + 40 * p),
               "CHARLEFT:" + std::to_string(130 + 16 * k), "CHARHEIGHT:28", "CHARWIDTH:16",
               "CHAREND"});
        }
        lines.push_back("WORDEND");
      }
      lines.push_back("STRINGEND");
    };
    if (row.object == Object::Text || row.object == Object::TwoTexts) {
      text(2, 100, 'A', 1);
      if (row.object == Object::TwoTexts) text(4, 160, 'E', 1);
    } else if (row.object == Object::Paragraphs) {
      text(2, 100, 'A', 2);
    } else {
      lines.insert(
          lines.end(),
          {"SHAPE:" + w + "r" + std::to_string(s) + ".emf", "SHAPETYPE:AUTOSHAPE",
           "SHAPEAUTOSHAPETYPE:RECTANGLE", "FILLFORMAT:SOLID", "SHAPECOLOR:255", "SHAPELEFT:120",
           "SHAPETOP:100", "SHAPEWIDTH:80", "SHAPEHEIGHT:40", "SHAPEZORDER:1"});
      if (row.object == Object::Outlined) {
        lines.insert(lines.end(), {"LINESTYLE:SINGLE", "LINEDASHSTYLE:SOLID", "LINECOLOR:65280",
                                   "LINEWEIGHT:4"});
      }
      lines.push_back("SHAPEEND");
    }
    lines.insert(lines.end(), {"ANIMATION:1", "ANIMATIONZORDER:1", "ANIMATIONSHAPEID:2",
                               std::string("ANIMATIONEFFECT:") + row.effect,
                               "ANIMATIONBTYPE:" + std::to_string(row.buildType),
                               std::string("ANIMATIONDURATION:") + row.duration,
                               "ANIMATIONTRIGGER:OnPageClick"});
    lines.insert(lines.end(), row.keys.begin(), row.keys.end());
    if (row.sound) lines.push_back("ANIMATIONSOUND:chime.wav");
    lines.push_back("ANIMATIONEND");
    if (row.second != nullptr) {
      lines.insert(lines.end(),
                   {"ANIMATION:2", "ANIMATIONZORDER:1", "ANIMATIONSHAPEID:2",
                    std::string("ANIMATIONEFFECT:") + row.second, "ANIMATIONBTYPE:8",
                    "ANIMATIONDURATION:1", "ANIMATIONTRIGGER:OnPageClick", "ANIMATIONEND"});
    }
    for (size_t m = 0; m < row.more.size(); ++m) {
      const std::vector<std::string>& keys = row.more[m];
      lines.push_back("ANIMATION:" + std::to_string(m + (row.second != nullptr ? 3 : 2)));
      const bool zGiven = std::any_of(keys.begin(), keys.end(), [](const std::string& k) {
        return k.starts_with("ANIMATIONZORDER:");
      });
      if (!zGiven) lines.push_back("ANIMATIONZORDER:1");
      lines.insert(lines.end(), keys.begin(), keys.end());
      lines.push_back("ANIMATIONEND");
    }
    lines.insert(lines.end(), {"ANIMATIONALLEND", "SLIDEEND"});
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  conversion_test::WriteAll(root.description(), out);
}

}  // namespace effect_deck
