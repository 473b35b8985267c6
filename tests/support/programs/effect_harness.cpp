// One animation through the effect dispatcher, from a text fixture:
//   effect_harness REQUEST WORK
// REQUEST holds one setting a line ("#" starts a comment):
//   display 0|1                       the display-list twins (".xml") on or off
//   record N FIELD VALUE              a field of object record N (paragraphGlyphs as a,b,c)
//   word COUNT                        the next word table entry
//   box LEFT TOP RIGHT BOTTOM COLOUR  the next glyph box
//   FIELD VALUE                       a request field (the rest of the line is the value)
// WORK is the work folder (it must exist): the fragments are written there. Afterwards every
// record named in the fixture is printed as "record N x y rotation alpha scaleX scaleY
// visibleAtStart visibleAtEnd endFillColor finalCharacterId", then "nextCharacterId N".
// Exit 0, or 2 for an unreadable fixture or an unknown line.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/objecttable.h"
#include "engine/core/tempfiles.h"
#include "engine/effects/dispatcher.h"

namespace {

using driver::SlideObject;
using effects::EffectRequest;

int32_t Int(const std::string& v) {
  return static_cast<int32_t>(std::strtoll(v.c_str(), nullptr, 0));
}
double Real(const std::string& v) { return std::strtod(v.c_str(), nullptr); }

bool SetRecordField(SlideObject& r, const std::string& field, const std::string& v) {
  const std::map<std::string, std::function<void()>> fields = {
      {"characterId", [&] { r.characterId = static_cast<uint16_t>(Int(v)); }},
      {"pieceCount", [&] { r.pieceCount = static_cast<uint16_t>(Int(v)); }},
      {"x", [&] { r.x = static_cast<int16_t>(Int(v)); }},
      {"y", [&] { r.y = static_cast<int16_t>(Int(v)); }},
      {"startX", [&] { r.startX = static_cast<int16_t>(Int(v)); }},
      {"startY", [&] { r.startY = static_cast<int16_t>(Int(v)); }},
      {"textOffsetX", [&] { r.textOffsetX = static_cast<int16_t>(Int(v)); }},
      {"textOffsetY", [&] { r.textOffsetY = static_cast<int16_t>(Int(v)); }},
      {"width", [&] { r.width = static_cast<int16_t>(Int(v)); }},
      {"height", [&] { r.height = static_cast<int16_t>(Int(v)); }},
      {"scaleX", [&] { r.scaleX = Real(v); }},
      {"scaleY", [&] { r.scaleY = Real(v); }},
      {"rotation", [&] { r.rotation = static_cast<int16_t>(Int(v)); }},
      {"alpha", [&] { r.alpha = static_cast<int16_t>(Int(v)); }},
      {"fillColor", [&] { r.fillColor = Int(v); }},
      {"backgroundColor", [&] { r.backgroundColor = Int(v); }},
      {"lineColor", [&] { r.lineColor = Int(v); }},
      {"firstWord", [&] { r.firstWord = static_cast<uint16_t>(Int(v)); }},
      {"lastWord", [&] { r.lastWord = static_cast<uint16_t>(Int(v)); }},
      {"firstGlyph", [&] { r.firstGlyph = static_cast<uint16_t>(Int(v)); }},
      {"byParagraph", [&] { r.byParagraph = Int(v); }},
      {"visibleAtEnd", [&] { r.visibleAtEnd = static_cast<uint32_t>(Int(v)); }},
      {"endFillColor", [&] { r.endFillColor = Int(v); }},
      {"shapeKind", [&] { r.shapeKind = Int(v); }},
      {"paragraphGlyphs",
       [&] {
         std::stringstream list(v);
         std::string item;
         r.paragraphCount = 0;
         while (std::getline(list, item, ',') && r.paragraphCount < driver::kMaxParagraphs) {
           r.paragraphGlyphs[r.paragraphCount++] = static_cast<uint16_t>(Int(item));
         }
       }},
  };
  auto it = fields.find(field);
  if (it == fields.end()) return false;
  it->second();
  return true;
}

bool SetRequestField(EffectRequest& q, const std::string& field, const std::string& v) {
  const std::map<std::string, std::function<void()>> fields = {
      {"objectIndex", [&] { q.objectIndex = static_cast<uint16_t>(Int(v)); }},
      {"slideWidth", [&] { q.slideWidth = Int(v); }},
      {"slideHeight", [&] { q.slideHeight = Int(v); }},
      {"effectName", [&] { q.effectName = v; }},
      {"direction", [&] { q.direction = v; }},
      {"buildType", [&] { q.buildType = Int(v); }},
      {"subType", [&] { q.subType = v; }},
      {"animationTo", [&] { q.animationTo = Real(v); }},
      {"byX", [&] { q.byX = Real(v); }},
      {"byY", [&] { q.byY = Real(v); }},
      {"duration", [&] { q.duration = Real(v); }},
      {"frameRate", [&] { q.frameRate = Real(v); }},
      {"motionPath", [&] { q.motionPath = v; }},
      {"textUnit", [&] { q.textUnit = static_cast<uint8_t>(Int(v)); }},
      {"unitDelay", [&] { q.unitDelay = Real(v); }},
      {"unitDelayAbsolute", [&] { q.unitDelayAbsolute = Int(v); }},
      {"afterEffect", [&] { q.afterEffect = v; }},
      {"dimColor", [&] { q.dimColor = Int(v); }},
      {"animationNumber", [&] { q.animationNumber = static_cast<uint16_t>(Int(v)); }},
      {"paragraph", [&] { q.paragraph = static_cast<uint16_t>(Int(v)); }},
      {"firstParagraphAnimation", [&] { q.firstParagraphAnimation = Int(v); }},
      {"animateBackground", [&] { q.animateBackground = v; }},
  };
  auto it = fields.find(field);
  if (it == fields.end()) return false;
  it->second();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: effect_harness REQUEST WORK\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) return 2;
  std::string work = argv[2];
  if (work.empty() || work.back() != '/') work += '/';
  driver::CreateTempFileList(work);

  std::vector<SlideObject> objects(driver::kObjectTableSize + 1);
  std::vector<uint16_t> words;
  std::vector<text::GlyphBox> boxes;
  std::set<int32_t> named;
  EffectRequest q;
  q.workFolder = work;
  q.slideWidth = 720;
  q.slideHeight = 540;
  uint16_t nextId = 100;
  effects::PresetCounters counters{};
  effects::EffectNotices notices;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words_in(line);
    std::string key;
    words_in >> key;
    std::string rest;
    std::getline(words_in >> std::ws, rest);
    bool ok = true;
    if (key == "display") {
      driver::Settings().DisplayListEnabled = Int(rest);
    } else if (key == "record") {
      std::istringstream r(rest);
      int32_t index = 0;
      std::string field, value;
      r >> index >> field;
      std::getline(r >> std::ws, value);
      ok = index >= 0 && index < static_cast<int32_t>(objects.size()) &&
           SetRecordField(objects[static_cast<size_t>(index)], field, value);
      named.insert(index);
    } else if (key == "word") {
      words.push_back(static_cast<uint16_t>(Int(rest)));
    } else if (key == "box") {
      std::istringstream b(rest);
      text::GlyphBox box;
      b >> box.left >> box.top >> box.right >> box.bottom >> box.color;
      boxes.push_back(box);
    } else if (key == "nextCharacterId") {
      nextId = static_cast<uint16_t>(Int(rest));
    } else {
      ok = SetRequestField(q, key, rest);
    }
    if (!ok) {
      std::fprintf(stderr, "line %d not understood: %s\n", lineNumber, line.c_str());
      return 2;
    }
  }
  q.objectTable = objects;
  q.wordTable = words;
  q.glyphBoxTable = boxes;
  q.nextCharacterId = &nextId;
  q.presetCounters = &counters;
  q.notices = &notices;
  effects::EffectDispatch(q);

  for (int32_t index : named) {
    const SlideObject& r = objects[static_cast<size_t>(index)];
    std::printf("record %d %d %d %d %d %.4f %.4f %u %u %d %u\n", index, r.x, r.y, r.rotation,
                r.alpha, r.scaleX, r.scaleY, r.visibleAtStart, r.visibleAtEnd, r.endFillColor,
                r.finalCharacterId);
  }
  std::printf("nextCharacterId %u\n", nextId);
  return 0;
}
