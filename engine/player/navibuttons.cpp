// Control-bar buttons: DefineButton with actions (AVM1) or a three-frame sprite (ActionScript 3).
#include <array>

#include "engine/assembly/handover.h"
#include "engine/assembly/navigation.h"
#include "engine/core/engine.h"
#include "engine/player/naviwriters.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/matrix.h"
#include "engine/swf/records.h"

namespace player {
namespace {

struct ButtonRecord {
  uint8_t flags;
  uint16_t id;
};

void AppendRecords(swf::Bytes& body, std::initializer_list<ButtonRecord> records, bool cxform) {
  for (const ButtonRecord& r : records) {
    swf::WriteU8(body, r.flags);
    swf::WriteU16(body, r.id);
    swf::WriteU16(body, 1);
    swf::WriteTranslateMatrix(body, 0, 0);
    if (cxform) swf::WriteU8(body, 0x00);
  }
  swf::WriteU8(body, 0x00);
}

// Stores a jump target in "nextlabel" and plays the main movie from "nowslide" (a label-only
// goto through the bar's jump function; `holder` is the main movie's clip seen from the button).
void AppendJump(swf::Bytes& a, const char* target, const char* holder, const std::string& label,
                bool variable, uint32_t division) {
  swf::WriteActionSetTarget(a, target);
  swf::WriteActionPushString(a, "nextlabel");
  swf::WriteActionPushString(a, label);
  if (variable) swf::WriteActionGetVariable(a);
  swf::WriteActionSetVariable(a);
  swf::Bytes go;
  swf::WriteActionPushString(go, "nowslide");
  swf::WriteActionGetVariable(go);
  swf::WriteActionSetTarget(go, "");
  AppendNaviGoto(go, holder);
  // A divided show holds it while a slide's change plays.
  const swf::Bytes jump = division == 1 ? assembly::HeldJumpOrGo(go) : go;
  a.insert(a.end(), jump.begin(), jump.end());
  if (division == 1) swf::WriteActionSetTarget(a, "");
  swf::WriteActionEnd(a);
}

// pause = 0 for a play, 1 for a pause, in the set target (the main movie).
void SetPauseFlag(swf::Bytes& a, bool play) {
  swf::WriteActionPushString(a, "pause");
  swf::WriteActionPushInteger(a, play ? 0 : 1);
  swf::WriteActionSetVariable(a);
}

// Divided: play (or stop) the copy at 6, only while it is the playing copy (IfCopyAt6Plays): a
// slide left keeps its copy there through its next slide's transition, and played on it sends
// the show back to that slide; the main movie, which runs the hand-over, is never stopped. Run
// with "../w001" as the target.
void AppendPlayingCopyAction(swf::Bytes& a, bool play) {
  swf::Bytes act;
  SetPauseFlag(act, play);
  swf::WriteActionSetTarget(act, "../w001/slide6");
  if (play) {
    swf::WriteActionPlay(act);
  } else {
    swf::WriteActionStop(act);
  }
  act = IfCopyAt6Plays(act);
  a.insert(a.end(), act.begin(), act.end());
}

// The bar's play or pause: divided, the playing copy; one movie, the main movie while it plays a
// slide (the slide movies of DIVISION 2 play in a host of their own, without this hand-over).
// Run with "../w001" as the target; a press dropped leaves the main movie's pause as it was, and
// so the toggle's look and the clips that read it.
void AppendBarPlayOrStop(swf::Bytes& a, bool play, uint32_t division) {
  if (division == 1) return AppendPlayingCopyAction(a, play);
  swf::Bytes act;
  SetPauseFlag(act, play);
  if (play) {
    swf::WriteActionPlay(act);
  } else {
    swf::WriteActionStop(act);
  }
  if (division == 0) act = IfMainMovieInASlide(act);
  a.insert(a.end(), act.begin(), act.end());
}

void AppendSound(swf::Bytes& a, int32_t mute, int32_t volume) {
  swf::WriteActionSetTarget(a, "../w001");
  swf::WriteActionPushString(a, "mute");
  swf::WriteActionPushInteger(a, mute);
  swf::WriteActionSetVariable(a);
  swf::WriteActionSetTarget(a, "");
  swf::WriteActionPushString(a, "s");
  swf::WriteActionPushInteger(a, 0);
  swf::WriteActionPushString(a, "Sound");
  swf::WriteActionNewObject(a);
  swf::WriteActionSetVariable(a);
  swf::WriteActionPushInteger(a, volume);
  swf::WriteActionPushInteger(a, 1);
  swf::WriteActionPushString(a, "s");
  swf::WriteActionGetVariable(a);
  swf::WriteActionPushString(a, "setVolume");
  swf::WriteActionCallMethod(a);
  swf::WriteActionPop(a);
  swf::WriteActionEnd(a);
}

int32_t ThreeFrameSprite(swf::MovieFilePair& pair, const std::string& folder, uint16_t a,
                         uint16_t b, uint16_t c, uint16_t id) {
  const std::array<uint16_t, 3> parts = {a, b, c};
  const std::array<int16_t, 3> zeros = {0, 0, 0};
  swf::WriteSpriteFromParts(pair, folder, parts.data(), 3, zeros.data(), zeros.data(), id);
  return 0;
}

int32_t WriteButton(swf::MovieFilePair& pair, uint16_t id,
                    std::initializer_list<ButtonRecord> records, const swf::Bytes& actions) {
  swf::Bytes body;
  swf::WriteU16(body, id);
  AppendRecords(body, records, false);
  body.insert(body.end(), actions.begin(), actions.end());
  return swf::WriteTag(pair, swf::kTagDefineButton, body);
}

}  // namespace

int32_t WriteNaviButton(swf::MovieFilePair& pair, const std::string& folder, NaviButton kind,
                        uint16_t up, uint16_t over, uint16_t down, uint16_t hit, uint16_t id,
                        uint32_t division) {
  if (driver::Settings().ScriptMode != 1) return ThreeFrameSprite(pair, folder, up, over, down, id);
  swf::Bytes a;
  switch (kind) {
    case NaviButton::Play:
      swf::WriteActionSetTarget(a, "../w001");
      AppendBarPlayOrStop(a, true, division);
      swf::WriteActionSetTarget(a, "");
      swf::WriteActionEnd(a);
      // Its hit area is the given square like the other buttons', not its up look: the up
      // look's triangle is a hole, so a click on the triangle would fall through.
      break;
    case NaviButton::Pause:
      swf::WriteActionSetTarget(a, "../w001");
      AppendBarPlayOrStop(a, false, division);
      swf::WriteActionSetTarget(a, "");
      swf::WriteActionEnd(a);
      break;
    case NaviButton::First: AppendJump(a, "w001", "w001", "1.0", false, division); break;
    case NaviButton::Prev: AppendJump(a, "w001", "w001", "prevslide", true, division); break;
    case NaviButton::Next: AppendJump(a, "w001", "w001", "nextslide", true, division); break;
    case NaviButton::Last: AppendJump(a, "w001", "w001", "lastslide", true, division); break;
    case NaviButton::SoundOn: AppendSound(a, 0, 0); break;
    case NaviButton::SoundOff: AppendSound(a, 1, 100); break;
  }
  return WriteButton(pair, id, {{0x04, down}, {0x01, up}, {0x02, over}, {0x08, hit}}, a);
}

int32_t WriteNaviGotoSlideButton(swf::MovieFilePair& pair, const std::string& folder,
                                 uint16_t up, uint16_t over, uint16_t hit, uint32_t slide,
                                 uint16_t id, uint32_t division) {
  if (driver::Settings().ScriptMode != 1) return ThreeFrameSprite(pair, folder, up, over, up, id);
  swf::Bytes a;
  AppendJump(a, "../w001", "_parent.w001", std::to_string(slide) + ".0", false, division);
  return WriteButton(pair, id, {{0x05, up}, {0x02, over}, {0x08, hit}}, a);
}

int32_t WriteNaviScrollButton(swf::MovieFilePair& pair, const std::string& folder, bool upButton,
                              uint16_t up, uint16_t down, uint16_t hit, uint16_t id) {
  if (driver::Settings().ScriptMode != 1) return ThreeFrameSprite(pair, folder, up, up, down, id);
  auto flagActions = [](int32_t value) {
    swf::Bytes a;
    swf::WriteActionSetTarget(a, "");
    swf::WriteActionPushString(a, "indexflag");
    swf::WriteActionPushInteger(a, value);
    swf::WriteActionSetVariable(a);
    swf::WriteActionEnd(a);
    return a;
  };
  swf::Bytes records;
  AppendRecords(records, {{0x04, down}, {0x03, up}, {0x08, hit}}, true);
  const swf::Bytes press = flagActions(upButton ? 1 : 2);
  const swf::Bytes release = flagActions(0);
  swf::Bytes body;
  swf::WriteU16(body, id);
  swf::WriteU8(body, 0x00);
  swf::WriteU16(body, static_cast<uint16_t>(2 + records.size()));  // to the first condition
  body.insert(body.end(), records.begin(), records.end());
  swf::WriteU16(body, static_cast<uint16_t>(4 + press.size()));
  swf::WriteU8(body, 0x04);  // over-up to over-down
  swf::WriteU8(body, 0x00);
  body.insert(body.end(), press.begin(), press.end());
  swf::WriteU16(body, 0);  // the last condition
  swf::WriteU8(body, 0x18);
  swf::WriteU8(body, 0x01);
  body.insert(body.end(), release.begin(), release.end());
  return swf::WriteTagLong(pair, swf::kTagDefineButton2, body);
}

}  // namespace player
