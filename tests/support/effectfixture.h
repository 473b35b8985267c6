// The effect fixtures: a text of one setting a line ("#" starts a comment) turned into one
// animation's records, tables and request, run through the effect dispatcher.
//   display 0|1                       the display-list twins (".xml") on or off
//   record N FIELD VALUE              a field of object record N (paragraphGlyphs as a,b,c)
//   word COUNT                        the next word table entry
//   box LEFT TOP RIGHT BOTTOM COLOUR  the next glyph box
//   nextCharacterId N                 the id counter (100 by default)
//   glyph KEY CODE SIZE STYLE FACE    the next record of text KEY's glyph table ("S%07d.TBL")
//   FIELD VALUE                       a request field (the rest of the line is the value)
// Afterwards every record the fixture named is reported as "record N x y rotation alpha scaleX
// scaleY visibleAtStart visibleAtEnd endFillColor finalCharacterId", then "nextCharacterId N".
// Header only: the effect_harness program and the tests share it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <istream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/objecttable.h"
#include "engine/core/tempfiles.h"
#include "engine/effects/dispatcher.h"
#include "engine/swf/glyphtables.h"

namespace effectfixture {

using driver::SlideObject;
using effects::EffectRequest;

inline int32_t Int(const std::string& v) {
  return static_cast<int32_t>(std::strtoll(v.c_str(), nullptr, 0));
}
inline double Real(const std::string& v) { return std::strtod(v.c_str(), nullptr); }

inline bool SetRecordField(SlideObject& r, const std::string& field, const std::string& v) {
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

inline bool SetRequestField(EffectRequest& q, const std::string& field, const std::string& v) {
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
      {"fontName", [&] { q.fontName = v; }},
      {"styleBits", [&] { q.styleBits = Int(v); }},
  };
  auto it = fields.find(field);
  if (it == fields.end()) return false;
  it->second();
  return true;
}

// Reads the fixture, runs one EffectDispatch with the work folder (created "filelist.dat"
// there) and returns the record lines; false (with the reason in `out`) for a fixture it cannot
// read or a line it does not know.
inline bool RunFixture(std::istream& in, std::string work, std::string& out) {
  if (work.empty() || work.back() != '/') work += '/';
  driver::CreateTempFileList(work);
  std::vector<SlideObject> objects(driver::kObjectTableSize + 1);
  std::vector<uint16_t> words;
  std::vector<text::GlyphBox> boxes;
  std::set<int32_t> named;
  std::map<int32_t, std::string> tables;  // glyph tables by text key
  EffectRequest q;
  q.workFolder = work;
  q.slideWidth = 720;
  q.slideHeight = 540;
  uint16_t nextId = 100;
  effects::PresetCounters counters{};
  effects::EffectNotices notices;
  int32_t display = 0;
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
      display = Int(rest);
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
    } else if (key == "glyph") {
      std::istringstream gl(rest);
      int32_t table = 0;
      swf::GlyphRecord g;
      std::string code, size, style;
      gl >> table >> code >> size >> style;
      std::getline(gl >> std::ws, g.fontName);
      g.code = static_cast<uint16_t>(Int(code));
      g.fontSize = Int(size);
      g.style = Int(style);
      uint8_t record[swf::kGlyphRecordSize];
      swf::EncodeGlyphRecord(g, record);
      tables[table].append(reinterpret_cast<const char*>(record), sizeof record);
      ok = !gl.fail() && table >= 0 && table <= 0xFFFF;
    } else if (key == "nextCharacterId") {
      nextId = static_cast<uint16_t>(Int(rest));
    } else {
      ok = SetRequestField(q, key, rest);
    }
    if (!ok) {
      out = "line " + std::to_string(lineNumber) + " not understood: " + line + "\n";
      return false;
    }
  }
  for (const auto& [table, bytes] : tables) {
    FILE* f = std::fopen(swf::GlyphTableFileName(work, static_cast<uint16_t>(table)).c_str(), "wb");
    if (f == nullptr) {
      out = "cannot write the glyph table of text " + std::to_string(table) + "\n";
      return false;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  q.objectTable = objects;
  q.wordTable = words;
  q.glyphBoxTable = boxes;
  q.nextCharacterId = &nextId;
  q.presetCounters = &counters;
  q.notices = &notices;

  const int32_t savedDisplay = driver::Settings().DisplayListEnabled;
  driver::Settings().DisplayListEnabled = display;
  effects::EffectDispatch(q);
  driver::Settings().DisplayListEnabled = savedDisplay;
  char buffer[200];
  out.clear();
  for (int32_t index : named) {
    const SlideObject& r = objects[static_cast<size_t>(index)];
    std::snprintf(buffer, sizeof buffer, "record %d %d %d %d %d %.4f %.4f %u %u %d %u\n", index,
                  r.x, r.y, r.rotation, r.alpha, r.scaleX, r.scaleY, r.visibleAtStart,
                  r.visibleAtEnd, r.endFillColor, r.finalCharacterId);
    out += buffer;
  }
  out += "nextCharacterId " + std::to_string(nextId) + "\n";
  return true;
}

}  // namespace effectfixture
