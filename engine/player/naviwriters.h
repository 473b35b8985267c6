// The pieces of the control-bar movie: its buttons (a DefineButton whose actions drive the main
// movie loaded as "w001" in AVM1, a three-frame sprite in ActionScript 3), the scripts that give
// each control its behaviour (AVM1 clip actions on its placement, or ActionScript 3 text in the
// control bar's MainTimeline sections), the slide index (items, list sprite, scroll buttons,
// bounds) and its text form. Ids come from the control bar's counter.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/swf/output.h"

namespace player {

// ---- Buttons ----
enum class NaviButton { Play, Pause, First, Prev, Next, Last, SoundOn, SoundOff };
// Looks up, over, down and the hit area (every button's, the play button's too); division: the
// play button also plays "../w001/slide6" when it is 1. 0 or the first write error (AVM1).
int32_t WriteNaviButton(swf::MovieFilePair& pair, const std::string& folder, NaviButton kind,
                        uint16_t up, uint16_t over, uint16_t down, uint16_t hit, uint16_t id,
                        uint32_t division);
// An index item: to the start label "%d.0" of the slide; division 1: held as the bar's buttons.
int32_t WriteNaviGotoSlideButton(swf::MovieFilePair& pair, const std::string& folder,
                                 uint16_t up, uint16_t over, uint16_t hit, uint32_t slide,
                                 uint16_t id, uint32_t division = 0);
// ActionScript 3: a bar button's or an index item's jump to `label` (an expression): the main
// movie's nextlabel, then the main movie played from nowslide. Divided (1): dropped while slide
// 1 loads, before it sets nowslide, with no slide to end.
std::string BarJumpStatements(std::string_view label, uint32_t division, bool indexItem);
// The index scroll buttons: while pressed "indexflag" is 1 (up) or 2 (down), else 0.
int32_t WriteNaviScrollButton(swf::MovieFilePair& pair, const std::string& folder, bool upButton,
                              uint16_t up, uint16_t down, uint16_t hit, uint16_t id);

// ---- Scripts (each places its control; 1 when "action.dat" fails in AVM1) ----
struct NaviPlacement {
  uint16_t id = 0;
  uint16_t depth = 0;
  int32_t x = 0, y = 0;
  std::string name;
  std::string dummy;  // ActionScript 3 buttons: the instance that takes the mouse
};
int32_t WriteNaviHolderScript(swf::MovieFilePair& pair, const std::string& folder,
                              const NaviPlacement& at, double scale, uint32_t division);
// Play, pause, sound on, sound off: shown by the main movie's state, and their clicks (AS3).
int32_t WriteNaviToggleScript(swf::MovieFilePair& pair, const std::string& folder,
                              NaviButton kind, const NaviPlacement& at, uint32_t division);
// ActionScript 3 only (AVM1 writes nothing): a button with the caller's statements.
int32_t AddNaviButtonScript(swf::MovieFilePair& pair, const std::string& folder,
                            std::string_view click, std::string_view up, std::string_view over,
                            std::string_view down, std::string_view out, const NaviPlacement& at);
int32_t WriteNaviSliderAreaScript(swf::MovieFilePair& pair, const std::string& folder,
                                  const NaviPlacement& at, uint32_t division);
int32_t WriteNaviKnobScript(swf::MovieFilePair& pair, const std::string& folder, int32_t left,
                            int32_t top, int32_t right, int32_t bottom, const NaviPlacement& at,
                            uint32_t division);
int32_t WriteNaviIndexScript(swf::MovieFilePair& pair, const std::string& folder,
                             const NaviPlacement& at, int32_t step);
// BASEX and the index bounds as root variables (AVM1) or constructor statements (AS3).
int32_t WriteNaviBaseX(const std::string& folder, swf::MovieFilePair& pair, uint16_t x);
int32_t WriteNaviIndexBounds(const std::string& folder, swf::MovieFilePair& pair,
                             int32_t indexMin, int32_t indexMax);

// Divided AVM1, run with "../w001" as the target: `act` runs only while the copy at 6 plays its
// slide, the one copy the bar plays, stops and moves: not while it stands (its idle press
// handler), nor while it loads and has not started (assembly::CopyRole).
swf::Bytes IfCopyAt6Plays(const swf::Bytes& act);
// One movie, AVM1, run with "../w001" as the target: `act` runs only while the main movie plays
// a slide (framestart <= _currentframe <= frameend), not before slide 1, in a transition, in a
// jump's end nor at the show's end (assembly::HandoverEvent::kPlayPause).
swf::Bytes IfMainMovieInASlide(const swf::Bytes& act);

// ---- Jumps to a label held in a variable (AVM1) ----
// The bar's frame defines _global.qovgoto (assembly::GotoLabelFunctionActions) over "<n>.END",
// and the buttons and the index call it with the label on the stack and the clip's path. The
// main movie, loaded after, defines it again over all its jump labels.
void AppendNaviGoto(swf::Bytes& actions, std::string_view clipPath);
int32_t WriteNaviGotoFunction(swf::MovieFilePair& pair, uint32_t slideCount);

// ---- Slide index ----
// The index-text form of an ANSI text: "%04x" of each byte's UTF-16 code and the default font
// name, items joined by ",".
std::string EncodeNaviIndexText(std::string_view ansi);
// One character of an index text.
struct NaviIndexChar {
  uint16_t code = 0;
  std::string font;
};
// Items that do not start with four hexadecimal digits are skipped; the code is those four.
std::vector<NaviIndexChar> ParseNaviIndexText(std::string_view text);

struct NaviIndexItem {
  uint16_t id = 0, dummy = 0, hit = 0;
  int32_t x = 0, y = 0;
  uint32_t slide = 0;
};
// The list sprite: every item dimmed (alpha 192) in frame 1, then one frame per slide labelled
// "%d.END" with the covering item at 255. 0; 1 when "sprite.dat" fails.
int32_t WriteSlideIndexSprite(swf::MovieFilePair& pair, const std::string& folder,
                              std::span<const NaviIndexItem> items, uint32_t slideCount,
                              uint16_t spriteId, uint32_t division = 0);

}  // namespace player
