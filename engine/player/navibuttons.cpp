// Control-bar buttons: DefineButton with actions (AVM1) or a three-frame sprite (ActionScript 3).
#include <array>

#include "engine/assembly/handover.h"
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
                bool variable) {
  swf::WriteActionSetTarget(a, target);
  swf::WriteActionPushString(a, "nextlabel");
  swf::WriteActionPushString(a, label);
  if (variable) swf::WriteActionGetVariable(a);
  swf::WriteActionSetVariable(a);
  swf::WriteActionPushString(a, "nowslide");
  swf::WriteActionGetVariable(a);
  swf::WriteActionSetTarget(a, "");
  AppendNaviGoto(a, holder);
  swf::WriteActionEnd(a);
}

void AppendPlayOrStop(swf::Bytes& a, bool play) {
  if (play) {
    swf::WriteActionPlay(a);
  } else {
    swf::WriteActionStop(a);
  }
}

// Divided: play (or stop) what the viewer sees move (engine/assembly/handover.h, BarPlays): the
// shown copy ("showncopy": the copy at 6, or the lead) while it plays its slide, which alone has
// no idle press handler, else the main movie, which then runs a load, a transition or a jump's
// end. A copy that stands is never played: a slide left keeps its copy through its next slide's
// transition, and played on it sends the show back to that slide. Run with "../w001" as the
// target.
void AppendShownMovieAction(swf::Bytes& a, bool play) {
  const bool mainToo = assembly::BarPlaysIn(assembly::HandoverState::kTransitionIn) ==
                       assembly::BarPlays::kMainMovie;
  swf::Bytes copy;
  swf::WriteActionPushString(copy, "../w001/");
  swf::WriteActionPushString(copy, "showncopy");
  swf::WriteActionGetVariable(copy);
  swf::WriteActionStringAdd(copy);
  swf::WriteActionSetTarget2(copy);
  AppendPlayOrStop(copy, play);
  swf::Bytes main;
  if (mainToo) {
    AppendPlayOrStop(main, play);
    swf::WriteActionJump(copy, static_cast<int16_t>(main.size()));
  }
  // The shown copy's idle press handler: it stands.
  swf::Bytes stands;
  swf::WriteActionPushString(stands, "showncopy");
  swf::WriteActionGetVariable(stands);
  swf::WriteActionGetVariable(stands);
  swf::WriteActionPushString(stands, "onPress");
  swf::WriteActionGetMember(stands);
  swf::WriteActionIf(stands, static_cast<int16_t>(copy.size()));
  if (!assembly::BarMovesCopy(assembly::CopyRole::kLoading)) {
    // Nor is the copy at 6 while its load is the latest and has not reported its start: stopped
    // before its first frame has run, it never reports it, and the main movie waits for good.
    swf::Bytes toMain;
    swf::WriteActionJump(toMain, static_cast<int16_t>(stands.size() + copy.size()));
    const auto unless = [&toMain](swf::Bytes test) {
      swf::WriteActionIf(test, static_cast<int16_t>(toMain.size()));
      test.insert(test.end(), toMain.begin(), toMain.end());
      toMain = test;
    };
    swf::Bytes atSix;  // showncopy ne "slide6"
    swf::WriteActionPushString(atSix, "showncopy");
    swf::WriteActionGetVariable(atSix);
    swf::WriteActionPushString(atSix, "slide6");
    swf::WriteActionStringEquals(atSix);
    swf::WriteActionNot(atSix);
    unless(atSix);
    swf::Bytes started;  // wait == 1
    swf::WriteActionPushString(started, "wait");
    swf::WriteActionGetVariable(started);
    swf::WriteActionPushInteger(started, 1);
    swf::WriteActionEquals(started);
    unless(started);
    swf::Bytes latest;  // waitlabel ne "startlabel6"
    swf::WriteActionPushString(latest, "waitlabel");
    swf::WriteActionGetVariable(latest);
    swf::WriteActionPushString(latest, "startlabel6");
    swf::WriteActionStringEquals(latest);
    swf::WriteActionNot(latest);
    unless(latest);
    a.insert(a.end(), toMain.begin(), toMain.end());
  }
  a.insert(a.end(), stands.begin(), stands.end());
  a.insert(a.end(), copy.begin(), copy.end());
  a.insert(a.end(), main.begin(), main.end());
}

// The play button's actions after `pause` := 0, with "../w001" as the target. A show that stands
// on its last frame has ended: played on, one movie would start again from its first frame.
void AppendPlay(swf::Bytes& a, uint32_t division) {
  swf::Bytes play;
  if (division == 1) {
    AppendShownMovieAction(play, true);
  } else {
    swf::WriteActionPlay(play);
  }
  if (division != 2) {
    for (const int32_t property : {swf::kPropertyCurrentFrame, swf::kPropertyTotalFrames}) {
      swf::WriteActionPushString(a, "");
      swf::WriteActionPushInteger(a, property);
      swf::WriteActionGetProperty(a);
    }
    swf::WriteActionLess(a);
    swf::WriteActionNot(a);
    swf::WriteActionIf(a, static_cast<int16_t>(play.size()));
  }
  a.insert(a.end(), play.begin(), play.end());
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
      swf::WriteActionPushString(a, "pause");
      swf::WriteActionPushInteger(a, 0);
      swf::WriteActionSetVariable(a);
      AppendPlay(a, division);
      swf::WriteActionSetTarget(a, "");
      swf::WriteActionEnd(a);
      // Its hit area is the given square like the other buttons', not its up look: the up
      // look's triangle is a hole, so a click on the triangle would fall through.
      break;
    case NaviButton::Pause:
      swf::WriteActionSetTarget(a, "../w001");
      swf::WriteActionPushString(a, "pause");
      swf::WriteActionPushInteger(a, 1);
      swf::WriteActionSetVariable(a);
      if (division == 1) {
        AppendShownMovieAction(a, false);
      } else {
        swf::WriteActionStop(a);
      }
      swf::WriteActionSetTarget(a, "");
      swf::WriteActionEnd(a);
      break;
    case NaviButton::First: AppendJump(a, "w001", "w001", "1.0", false); break;
    case NaviButton::Prev: AppendJump(a, "w001", "w001", "prevslide", true); break;
    case NaviButton::Next: AppendJump(a, "w001", "w001", "nextslide", true); break;
    case NaviButton::Last: AppendJump(a, "w001", "w001", "lastslide", true); break;
    case NaviButton::SoundOn: AppendSound(a, 0, 0); break;
    case NaviButton::SoundOff: AppendSound(a, 1, 100); break;
  }
  return WriteButton(pair, id, {{0x04, down}, {0x01, up}, {0x02, over}, {0x08, hit}}, a);
}

int32_t WriteNaviGotoSlideButton(swf::MovieFilePair& pair, const std::string& folder,
                                 uint16_t up, uint16_t over, uint16_t hit, uint32_t slide,
                                 uint16_t id) {
  if (driver::Settings().ScriptMode != 1) return ThreeFrameSprite(pair, folder, up, over, up, id);
  swf::Bytes a;
  AppendJump(a, "../w001", "_parent.w001", std::to_string(slide) + ".0", false);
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
