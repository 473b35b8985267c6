// The slide index of the control bar: the text form of titles and the list sprite.
#include <cstdio>

#include "engine/assembly/as3sections.h"
#include "engine/assembly/sprites.h"
#include "engine/assembly/timelinescripts.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/textconv.h"
#include "engine/player/naviwriters.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/placementhold.h"
#include "platform/fs.h"

namespace player {
namespace {

// Turns title text into a comma-separated list of character codes with a font name and back, and
// builds the sprite that lists the slide index items. The sprite's tags are collected in a work
// file, then wrapped into the target movie under the given id. Outside script mode 1, the class
// sections in the same folder receive variables, listeners and handlers that find the placed
// children by instance name, so both sides must build those names alike.
bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string InstanceName(uint16_t id, const char* suffix) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "S%05u", static_cast<unsigned>(id));
  return buf + std::string(suffix);
}

}  // namespace

// Each byte is converted on its own and becomes four hex digits followed by the default font name.
// With a font named F, "AB" gives "0041F,0042F"; empty input gives an empty string.
std::string EncodeNaviIndexText(std::string_view ansi) {
  std::string out;
  const std::string font = driver::Settings().DefaultFontName;
  for (char byte : ansi) {
    const char one[2] = {byte, 0};
    char16_t units[4] = {};
    uint16_t code = 0x0020;
    // The result must exceed 1 for the first unit to be used; otherwise the code stays 0x0020, a
    // space.
    if (driver::AnsiToUtf16(one, units, 4) > 1) code = static_cast<uint16_t>(units[0]);
    char item[8];
    std::snprintf(item, sizeof item, "%04x", static_cast<unsigned>(code));
    if (!out.empty()) out += ",";
    out += item + font;
  }
  return out;
}

std::vector<NaviIndexChar> ParseNaviIndexText(std::string_view text) {
  std::vector<NaviIndexChar> chars;
  size_t p = 0;
  while (p < text.size()) {
    const size_t comma = text.find(',', p);
    const std::string_view item =
        text.substr(p, comma == std::string_view::npos ? std::string_view::npos : comma - p);
    p = comma == std::string_view::npos ? text.size() : comma + 1;
    // Checking the four digits first also keeps std::stoul from throwing. With a face named
    // "My,Font", the piece "Font" is dropped and the character keeps the face "My".
    if (item.size() < 4 || !IsHexDigit(item[0]) || !IsHexDigit(item[1]) || !IsHexDigit(item[2]) ||
        !IsHexDigit(item[3])) {
      continue;  // not a character item (a face name holding ",")
    }
    NaviIndexChar c;
    c.code = static_cast<uint16_t>(std::stoul(std::string(item.substr(0, 4)), nullptr, 16));
    c.font = std::string(item.substr(4));
    chars.push_back(std::move(c));
  }
  return chars;
}

// Returns 0 on success or when there are no items, in which case nothing is written. Items must
// come in ascending slide order, because each one's range ends where the next begins.
int32_t WriteSlideIndexSprite(swf::MovieFilePair& pair, const std::string& folder,
                              std::span<const NaviIndexItem> items, uint32_t slideCount,
                              uint16_t spriteId, uint32_t division) {
  if (items.empty()) return 0;
  const bool avm1 = driver::Settings().ScriptMode == 1;
  const std::string path = folder + "sprite.dat";
  swf::MovieFilePair body = swf::CreateTempMovieFilePair(path, folder);
  if (!body.MovieOpen()) {
    driver::LogError("slide index cannot be built: " + path);
    return 1;
  }
  // Each item's first-frame dimming joins its placement (one placement per depth and frame).
  if (!avm1) swf::HoldPlacementsEveryFrame(body);
  const auto n = static_cast<int32_t>(items.size());
  for (int32_t i = 0; i < n; ++i) {
    const NaviIndexItem& it = items[static_cast<size_t>(i)];
    if (avm1) {
      // Script mode 1 places just the item itself, unnamed; the dummy and hit clips and all
      // handlers belong to the other mode.
      swf::WritePlaceObject2Plain(body, it.id, i + 1, it.x, it.y);
      continue;
    }
    const std::string name = InstanceName(it.id, "");
    const std::string dummy = InstanceName(it.dummy, "DMY");
    const std::string hit = InstanceName(it.hit, "HIT");
    assembly::AddVarDeclaration(folder, "public var " + name + ";\r\npublic var " + dummy +
                                            ";\r\npublic var " + hit + ";\r\n");
    auto child = [](const std::string& s) {
      return s + "=MovieClip(index.getChildByName(\"" + s + "\"));\r\n";
    };
    auto listen = [&](const char* event, const char* suffix) {
      return dummy + ".addEventListener(MouseEvent." + event + ",on" + name + "_" + suffix +
             ");\r\n";
    };
    // The item is a sprite of its up, over and down looks: it stands at its up look until the
    // mouse moves over it.
    assembly::AppendLoadCompleteSection(
        folder, child(name) + name + ".gotoAndStop(1);\r\n" + child(dummy) + child(hit) +
                    listen("CLICK", "CLICK") + listen("MOUSE_UP", "UP") +
                    listen("MOUSE_OUT", "OUT") + listen("MOUSE_OVER", "OVER") +
                    listen("MOUSE_DOWN", "DOWN") + dummy + ".buttonMode=true;\r\n" + dummy +
                    ".hitArea=" + hit + ";\r\n" + hit + ".visible=false;\r\n" + hit +
                    ".mouseEnabled=false;\r\n");
    assembly::AppendFunctionSection(
        folder, "public function on" + name + "_CLICK(e:Event):void{\r\n" +
                    BarJumpStatements("\"" + std::to_string(it.slide) + ".0\"", division, true) +
                    "}\r\n");
    // Each suffix must match one passed to listen above, or the listener would name a function
    // that does not exist. OVER alone shows frame 2.
    const std::pair<const char*, int> states[] = {{"UP", 1}, {"OUT", 1}, {"OVER", 2}, {"DOWN", 1}};
    for (const auto& [suffix, frame] : states) {
      assembly::AppendFunctionSection(folder, "public function on" + name + "_" + suffix +
                                                  "(e:Event):void{\r\n" + child(name) + name +
                                                  ".gotoAndStop(" + std::to_string(frame) +
                                                  ");\r\n}\r\n");
    }
    // Items, dummies and hit areas take three separate depth bands, so no depth is used twice.
    // With n = 3, the first item uses depths 1, 4 and 7, and the dummy lies above the item it
    // takes the mouse for.
    swf::WritePlaceObject2NamedPlain(body, it.id, i + 1, it.x, it.y, name);
    swf::WritePlaceObject2NamedPlain(body, it.dummy, n + i + 1, it.x, it.y, dummy);
    swf::WritePlaceObject2NamedPlain(body, it.hit, 2 * n + i + 1, it.x, it.y, hit);
  }
  // Frame 1 belongs to no slide, so every item starts dimmed.
  for (int32_t i = 0; i < n; ++i) swf::WritePlaceObject2Alpha(body, i + 1, 192);
  // Without a stop, the timeline would run on through the other slides' frames by itself.
  if (avm1) assembly::WriteStopAction(body);
  swf::WriteShowFrame(body);
  for (uint32_t s = 1; s <= slideCount; ++s) {
    swf::WriteFrameLabelSlideEnd(body, static_cast<int32_t>(s));
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t first = items[static_cast<size_t>(i)].slide;
      const bool last = i + 1 == n;
      // With items at slides 1 and 4 and five slides, the first covers 1 to 3 and the last 4 to 5.
      // If two items share a slide, the later one is lit.
      const bool covers =
          s >= first && (last || s < items[static_cast<size_t>(i) + 1].slide);
      // Alpha carries over from frame to frame, so every item is set again, which dims the one lit
      // before.
      swf::WritePlaceObject2Alpha(body, i + 1, covers ? 255 : 192);
    }
    if (avm1) assembly::WriteStopAction(body);
    swf::WriteShowFrame(body);
  }
  swf::WriteEndTag(body);
  // The state is read before closing, but acted on afterwards, so the pair is closed on failure
  // too.
  const bool failed = body.Failed();
  swf::CloseMovieFilePair(body);
  if (failed) {
    driver::LogError("slide index cannot be written: " + path);
    return 1;
  }
  // The frame count is the dimmed first frame plus one per slide: five slides give 6.
  return assembly::WriteSpriteFromFile(pair, path, spriteId,
                                       static_cast<uint16_t>(slideCount + 1));
}

}  // namespace player
