// Behaviour of the control-bar controls. AVM1: clip actions (the CLIPACTIONS bytes built in
// memory, passed through the work folder's "action.dat") on the control's placement. ActionScript
// 3: declarations, loadComplete statements and handlers in the control bar's class sections,
// then a named placement.
#include <utility>
#include <vector>

#include "engine/assembly/as3sections.h"
#include "engine/assembly/handover.h"
#include "engine/assembly/navigation.h"
#include "engine/assembly/timelinescripts.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/player/naviwriters.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/records.h"
#include "platform/fs.h"

namespace player {
namespace {

constexpr uint32_t kLoad = 0x001;
constexpr uint32_t kEnterFrame = 0x002;
constexpr uint32_t kPress = 0x400;
constexpr uint32_t kRelease = 0x800;
constexpr uint32_t kReleaseOutside = 0x1000;

using ClipActionRecord = std::pair<uint32_t, swf::Bytes>;  // event flag, actions without the End

swf::Bytes ClipActions(const std::vector<ClipActionRecord>& records) {
  uint32_t all = 0;
  for (const auto& r : records) all |= r.first;
  swf::Bytes out;
  swf::WriteU16(out, 0);
  swf::WriteU32(out, all);
  for (const auto& [flag, actions] : records) {
    // Each record's actions end with the End flag the format asks for, counted in its size.
    swf::WriteU32(out, flag);
    swf::WriteU32(out, static_cast<uint32_t>(actions.size() + 1));
    out.insert(out.end(), actions.begin(), actions.end());
    swf::WriteActionEnd(out);
  }
  swf::WriteU32(out, 0);
  return out;
}

// The placement with clip actions copied from "action.dat"; 1 when the file fails.
int32_t PlaceWithActions(swf::MovieFilePair& pair, const std::string& folder,
                         const NaviPlacement& at, const std::vector<ClipActionRecord>& records,
                         double scale = 0.0) {
  swf::MovieFilePair scratch = swf::CreateTempMovieFilePair(folder + "action.dat", folder);
  if (!scratch.MovieOpen()) {
    driver::LogError("control-bar actions cannot be written: " + folder + "action.dat");
    return 1;
  }
  swf::WriteBytes(scratch, ClipActions(records));
  swf::CloseMovieFilePair(scratch);
  platform::fs::File in;
  if (!in.Open(folder + "action.dat", platform::fs::File::Mode::Read)) {
    driver::LogError("control-bar actions cannot be read: " + folder + "action.dat");
    return 1;
  }
  if (scale != 0.0) {
    swf::WritePlaceObject2ClipActionsScaled(pair, at.id, at.depth, at.x, at.y, scale, 0, at.name,
                                            in);
  } else {
    swf::WritePlaceObject2ClipActions(pair, at.id, at.depth, at.x, at.y, 0, at.name, in);
  }
  return 0;
}

std::string Lines(std::initializer_list<std::string> lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\r\n";
  return t;
}

std::string Listener(const std::string& on, const std::string& name, const char* event,
                     const char* suffix) {
  return on + ".addEventListener(" + event + ",on" + name + "_" + suffix + ");";
}

std::string Handler(const std::string& name, const char* suffix, bool mouseEvent = false) {
  return std::string("public function on") + name + "_" + suffix +
         (mouseEvent ? "(e:MouseEvent):void{" : "(e:Event):void{");
}

void Declare(const std::string& folder, const std::string& name) {
  assembly::AddVarDeclaration(folder, "public var " + name + ";\r\n");
}

// The four state handlers of a three-frame button sprite, with the caller's statements.
void AppendStateHandlers(const std::string& folder, const std::string& name, std::string_view up,
                         std::string_view over, std::string_view down, std::string_view out) {
  const std::pair<const char*, std::pair<std::string_view, int>> states[] = {
      {"UP", {up, 2}}, {"OVER", {over, 2}}, {"DOWN", {down, 3}}, {"OUT", {out, 1}}};
  for (const auto& [suffix, what] : states) {
    assembly::AppendFunctionSection(
        folder, Handler(name, suffix) + "\r\n" + std::string(what.first) + name +
                    ".gotoAndStop(" + std::to_string(what.second) + ");\r\n}\r\n");
  }
}

std::string MouseListeners(const NaviPlacement& at, bool click) {
  std::string t;
  if (click) t += Listener(at.dummy, at.name, "MouseEvent.CLICK", "CLICK") + "\r\n";
  t += Listener(at.dummy, at.name, "MouseEvent.MOUSE_UP", "UP") + "\r\n";
  t += Listener(at.dummy, at.name, "MouseEvent.MOUSE_OVER", "OVER") + "\r\n";
  t += Listener(at.dummy, at.name, "MouseEvent.MOUSE_DOWN", "DOWN") + "\r\n";
  t += Listener(at.dummy, at.name, "MouseEvent.MOUSE_OUT", "OUT") + "\r\n";
  return t;
}

void FrameFunction(const std::string& folder, const std::string& name) {
  assembly::AppendFunctionSection(
      folder, Lines({"public function " + name + "frame00000():void{", name + ".stop();", "}"}));
}

const char* kMain = "mainmc=loader_obj.content as MovieClip;";

// The movie the bar plays, stops and moves: the main movie, or (divided) the slide movie's copy
// that plays.
std::string ShownMovie(uint32_t division) {
  return division == 0 ? "mainmc" : "mainmc.mainloader.content";
}
// Divided: the statement after it acts only on a copy the bar may move: one that has loaded (a
// loading copy's rule) and plays its slide, which alone takes the slide's clicks. Between a
// jump's loads the playing copy has gone, or has not loaded yet; a slide left (its next slide's
// transition, a jump's end) keeps it as mainloader, and played on it sends the show back.
std::string ShownMovieCondition(uint32_t division) {
  if (division == 0) return "";
  std::string guard;
  if (!assembly::BarMovesCopy(assembly::CopyRole::kLoading))
    guard = "mainmc.mainloader!=null && mainmc.mainloader.content!=null";
  // The slide movies of DIVISION 2 play in a host of their own, without this hand-over.
  if (division == 1 && !assembly::BarMovesCopy(assembly::CopyRole::kLastState))
    guard += std::string(guard.empty() ? "" : " && ") + "mainmc.mainloader.mouseChildren";
  return guard;
}
std::string IfShownMovie(uint32_t division) {
  const std::string guard = ShownMovieCondition(division);
  return guard.empty() ? "" : "if (" + guard + ") ";
}

// Main movie values the AVM1 scripts read: Push name, GetVariable.
void Get(swf::Bytes& a, const char* name) {
  swf::WriteActionPushString(a, name);
  swf::WriteActionGetVariable(a);
}

// The knob's x mapped to a frame of the slide (on the stack): (x - BASEX) / 200 * range + start.
void AppendFrameOfX(swf::Bytes& a) {
  swf::WriteActionSetTarget(a, "_parent");
  Get(a, "BASEX");
  swf::WriteActionSubtract(a);
  swf::WriteActionPushInteger(a, 200);
  swf::WriteActionDivide(a);
  swf::WriteActionSetTarget(a, "../w001");
  Get(a, "frameend");
  Get(a, "framestart");
  swf::WriteActionSubtract(a);
  swf::WriteActionMultiply(a);
  Get(a, "framestart");
  swf::WriteActionAdd(a);
  swf::WriteActionToInteger(a);
}

void Append(swf::Bytes& a, const swf::Bytes& b) { a.insert(a.end(), b.begin(), b.end()); }
int16_t Size(const swf::Bytes& b) { return static_cast<int16_t>(b.size()); }

// A knob press before slide 1's navigation variables are set has no slide to move in and is
// dropped, as a bar jump then is: it neither stops the show nor moves it (the main movie's
// framestart, a frame from 1 on, is 0 or undefined until then).
const char* const kIfNoSlideYet = "if (mainmc.framestart<1) return;";
// One movie: past the slide's last frame, before the show's last, the main movie runs a jump's
// end sequence (or the slide's hand-over frame to the next): the jump asked first goes on, and a
// knob press or a track click then is dropped (engine/assembly/handover.h), or it would stop the
// jump and move the show back into the slide left.
const char* const kIfJumpUnderWay =
    "if (mainmc.currentFrame>mainmc.frameend && mainmc.currentFrame<mainmc.totalFrames) return;";

// Divided AVM1, the target "../w001": true on the stack when the copy at 6 stands rather than
// plays its slide (it has an idle press handler).
void PushCopyAt6Stands(swf::Bytes& a) {
  swf::WriteActionPushString(a, "slide6");
  swf::WriteActionGetVariable(a);
  swf::WriteActionPushString(a, "onPress");
  swf::WriteActionGetMember(a);
}

}  // namespace

swf::Bytes IfCopyAt6Plays(const swf::Bytes& act) {
  swf::Bytes out = act;
  if (!assembly::BarMovesCopy(assembly::CopyRole::kLoading)) {
    // Its load is the latest (waitlabel) and has not reported its start (wait): a copy stopped
    // or moved before its first frame has run never reports it, and the main movie waits for
    // good. A load at 3, or of the next slide's copy ahead, leaves the copy at 6 playing.
    swf::Bytes started;
    Get(started, "wait");
    swf::WriteActionPushInteger(started, 1);
    swf::WriteActionEquals(started);
    swf::WriteActionNot(started);
    swf::WriteActionIf(started, Size(out));
    swf::Bytes latest;
    swf::AppendIfVariableIs(latest, "waitlabel", "startlabel6", started);
    Append(latest, out);
    out = latest;
  }
  if (!assembly::BarMovesCopy(assembly::CopyRole::kLastState)) {
    swf::Bytes stands;
    PushCopyAt6Stands(stands);
    swf::WriteActionIf(stands, Size(out));
    Append(stands, out);
    out = stands;
  }
  return out;
}

namespace {

// One movie's bar plays and stops the show only while a slide plays: the table drops play and
// pause in a change, which the main movie runs in every form.
bool OneMovieDropsPlayPauseInAChange() {
  using assembly::HandoverAnswer;
  using assembly::HandoverEvent;
  using assembly::HandoverState;
  return assembly::HandoverAnswerOf(HandoverState::kFirstSlideLoads, HandoverEvent::kPlayPause) ==
             HandoverAnswer::kDropped &&
         assembly::HandoverAnswerOf(HandoverState::kTransitionIn, HandoverEvent::kPlayPause) ==
             HandoverAnswer::kDropped &&
         assembly::HandoverAnswerOf(HandoverState::kJumpEnd, HandoverEvent::kPlayPause) ==
             HandoverAnswer::kDropped;
}

// AVM1: the set target's _currentframe or _totalframes on the stack.
void PushFrame(swf::Bytes& a, int32_t property) {
  swf::WriteActionPushString(a, "");
  swf::WriteActionPushInteger(a, property);
  swf::WriteActionGetProperty(a);
}

// AVM1: true on the stack while slide 1's range is not set: !(0 < framestart).
void PushNoSlideYet(swf::Bytes& a) {
  swf::WriteActionPushInteger(a, 0);
  Get(a, "framestart");
  swf::WriteActionLess(a);
  swf::WriteActionNot(a);
}

// AVM1, run with the main movie as the target: true on the stack past the slide's range
// (frameend < _currentframe): a jump's end sequence, the show's end.
void PushPastSlide(swf::Bytes& a) {
  Get(a, "frameend");
  PushFrame(a, swf::kPropertyCurrentFrame);
  swf::WriteActionLess(a);
}

}  // namespace

swf::Bytes IfMainMovieInASlide(const swf::Bytes& act) {
  if (!OneMovieDropsPlayPauseInAChange()) return act;
  // Built from the end: each test leaves over what follows it.
  swf::Bytes out = act;
  const auto dropIf = [&out](swf::Bytes test) {
    swf::WriteActionIf(test, Size(out));
    Append(test, out);
    out = test;
  };
  swf::Bytes pastSlide;
  PushPastSlide(pastSlide);
  dropIf(pastSlide);
  swf::Bytes beforeSlide;  // _currentframe < framestart: the slide's transition
  PushFrame(beforeSlide, swf::kPropertyCurrentFrame);
  Get(beforeSlide, "framestart");
  swf::WriteActionLess(beforeSlide);
  dropIf(beforeSlide);
  swf::Bytes noSlide;
  PushNoSlideYet(noSlide);
  dropIf(noSlide);
  return out;
}

namespace {

// AVM1: `body` runs only when the bar may move the show: slide 1's range is set and, in one
// movie, no jump's end sequence runs (kIfJumpUnderWay); divided, the copy at 6 plays its slide
// (IfCopyAt6Plays: a slide left keeps its copy there, and moved to its end it sends the show on
// from that slide, over the jump).
swf::Bytes WhenBarMayMove(const swf::Bytes& body, uint32_t division) {
  swf::Bytes taken;
  swf::WriteActionSetTarget(taken, "");
  Append(taken, body);
  swf::Bytes dropped;
  swf::WriteActionSetTarget(dropped, "");
  swf::WriteActionJump(taken, Size(dropped));

  swf::Bytes tests;  // each If leaves for `dropped`, over the tests after it and `taken`
  const auto dropIf = [&](swf::Bytes test, const swf::Bytes& after) {
    swf::WriteActionIf(test, static_cast<int16_t>(after.size() + taken.size()));
    Append(test, after);
    return test;
  };
  if (division == 1) {
    taken = IfCopyAt6Plays(taken);
  } else if (division == 0 && assembly::HandoverAnswerOf(assembly::HandoverState::kJumpEnd,
                                                         assembly::HandoverEvent::kKnobDrag) ==
                                  assembly::HandoverAnswer::kDropped) {
    swf::Bytes beforeLast;  // _currentframe < _totalframes
    PushFrame(beforeLast, swf::kPropertyCurrentFrame);
    PushFrame(beforeLast, swf::kPropertyTotalFrames);
    swf::WriteActionLess(beforeLast);
    tests = dropIf(beforeLast, tests);
    swf::Bytes pastSlide;  // else the press is taken
    PushPastSlide(pastSlide);
    swf::WriteActionNot(pastSlide);
    swf::WriteActionIf(pastSlide, Size(tests));
    Append(pastSlide, tests);
    tests = pastSlide;
  }
  swf::Bytes noSlide;
  PushNoSlideYet(noSlide);
  tests = dropIf(noSlide, tests);

  swf::Bytes a;
  swf::WriteActionSetTarget(a, "../w001");
  Append(a, tests);
  Append(a, taken);
  Append(a, dropped);
  return a;
}

}  // namespace

int32_t WriteNaviHolderScript(swf::MovieFilePair& pair, const std::string& folder,
                              const NaviPlacement& at, double scale, uint32_t division) {
  if (!assembly::Avm1Mode()) {
    swf::WritePlaceObject2NamedScaled(pair, at.id, at.depth, at.x, at.y, scale, 0, at.name);
    return 0;
  }
  swf::Bytes load;
  swf::WriteActionPushString(load, "mute");
  swf::WriteActionPushInteger(load, 1);
  swf::WriteActionSetVariable(load);
  swf::WriteActionPushString(load, "lastframe");
  swf::WriteActionPushInteger(load, 0);
  swf::WriteActionSetVariable(load);
  if (division == 1) {
    // The copy the knob shows: the one at 6 until the main movie names another.
    swf::WriteActionPushString(load, "showncopy");
    swf::WriteActionPushString(load, "slide6");
    swf::WriteActionSetVariable(load);
  }

  // Steps 3 to 7, skipped while the knob is dragged.
  swf::Bytes sync;
  swf::WriteActionPushString(sync, "currentframe");
  if (division == 1) {
    // The frame of the copy the viewer sees: at a slide's change the copy that stands for it,
    // then the lead, show while the copy at 6 still holds the slide left or loads, and the knob
    // stood where that copy had ended, then jumped back.
    Get(sync, "showncopy");
    swf::WriteActionSetTarget2(sync);
  } else {
    swf::WriteActionSetTarget(sync, division == 0 ? "" : "slide6");
  }
  swf::WriteActionPushString(sync, "");
  swf::WriteActionPushInteger(sync, 4);
  swf::WriteActionGetProperty(sync);
  if (division != 0) swf::WriteActionSetTarget(sync, "");
  swf::WriteActionSetVariable(sync);
  swf::Bytes moved;
  swf::WriteActionPushString(moved, "pause");
  swf::WriteActionPushInteger(moved, 0);
  swf::WriteActionSetVariable(moved);
  Get(sync, "currentframe");
  Get(sync, "lastframe");
  swf::WriteActionEquals(sync);
  swf::WriteActionIf(sync, Size(moved));
  Append(sync, moved);
  swf::WriteActionPushString(sync, "sbtn");
  swf::WriteActionPushInteger(sync, 0);
  swf::WriteActionPushInteger(sync, 0);
  swf::Bytes offset;  // 6a: the frame's distance from the slide's start
  swf::WriteActionPop(offset);
  Get(offset, "currentframe");
  Get(offset, "framestart");
  swf::WriteActionSubtract(offset);
  Get(sync, "currentframe");
  Get(sync, "framestart");
  swf::WriteActionLess(sync);
  swf::WriteActionIf(sync, Size(offset));
  Append(sync, offset);
  Get(sync, "frameend");
  Get(sync, "framestart");
  swf::WriteActionSubtract(sync);
  swf::WriteActionDivide(sync);
  swf::WriteActionPushInteger(sync, 200);
  swf::WriteActionMultiply(sync);
  swf::Bytes cap;
  swf::WriteActionPop(cap);
  swf::WriteActionPushInteger(cap, 200);
  swf::WriteActionPushDuplicate(sync);
  swf::WriteActionPushInteger(sync, 200);
  swf::WriteActionLess(sync);
  swf::WriteActionIf(sync, Size(cap));
  Append(sync, cap);
  swf::WriteActionSetTarget(sync, "_parent");
  Get(sync, "BASEX");
  swf::WriteActionAdd(sync);
  swf::WriteActionSetProperty(sync);

  swf::Bytes enter;
  swf::WriteActionPushString(enter, "pause");
  swf::WriteActionPushInteger(enter, 1);
  swf::WriteActionSetVariable(enter);
  Get(enter, "drag");
  swf::WriteActionIf(enter, Size(sync));
  Append(enter, sync);
  swf::WriteActionSetTarget(enter, "");
  swf::WriteActionPushString(enter, "lastframe");
  Get(enter, "currentframe");
  swf::WriteActionSetVariable(enter);
  return PlaceWithActions(pair, folder, at, {{kLoad, load}, {kEnterFrame, enter}}, scale);
}

int32_t WriteNaviToggleScript(swf::MovieFilePair& pair, const std::string& folder,
                              NaviButton kind, const NaviPlacement& at, uint32_t division) {
  const bool play = kind == NaviButton::Play;
  const bool pause = kind == NaviButton::Pause;
  const bool soundOn = kind == NaviButton::SoundOn;
  if (assembly::Avm1Mode()) {
    swf::Bytes a;
    swf::WriteActionPushString(a, "");
    swf::WriteActionPushInteger(a, 7);  // _visible
    swf::WriteActionSetTarget(a, "../w001");
    Get(a, play || pause ? "pause" : "mute");
    if (pause || kind == NaviButton::SoundOff) swf::WriteActionNot(a);
    swf::WriteActionSetTarget(a, "");
    swf::WriteActionSetProperty(a);
    return PlaceWithActions(pair, folder, at, {{kEnterFrame, a}});
  }
  const std::string& n = at.name;
  const std::string& d = at.dummy;
  Declare(folder, n);
  std::string load = Listener(n, n, "Event.ENTER_FRAME", "ENTERFRAME") + "\r\n";
  load += pause ? n + ".gotoAndStop(1);\r\n" : n + ".addFrameScript(0," + n + "frame00000);\r\n";
  load += MouseListeners(at, true);
  if (pause) load += d + ".buttonMode=true;\r\n";
  assembly::AppendLoadCompleteSection(folder, load);

  const std::string shown = "{" + n + ".visible=true; " + d + ".visible=true;}";
  const std::string hidden = "{" + n + ".visible=false; " + d + ".visible=false;}";
  const std::string hiddenSp = "{" + n + ".visible=false; " + d + ".visible=false; }";
  const std::string shownSp = "{" + n + ".visible=true; " + d + ".visible=true; }";
  std::string visibility;
  if (play) {
    visibility = Lines({Handler(n, "ENTERFRAME"), kMain, "if (mainmc.pause==0)", hidden,
                        "else " + shown, "}"});
  } else if (pause) {
    visibility = Lines({Handler(n, "ENTERFRAME"), kMain, "if (mainmc.pause==0)", shown,
                        "else " + hiddenSp, "}"});
  } else if (soundOn) {
    visibility = Lines({Handler(n, "ENTERFRAME"), "soundtf=SoundMixer.soundTransform;",
                        "if (soundtf.volume!=0)", shown, "else " + hiddenSp, "}"});
  } else {
    visibility = Lines({Handler(n, "ENTERFRAME"), "soundtf=SoundMixer.soundTransform;",
                        "if (soundtf.volume!=0)", hidden, "else " + shownSp, "}"});
  }
  assembly::AppendFunctionSection(folder, visibility);

  const std::string target = ShownMovie(division);
  // One movie: only while a slide plays (IfMainMovieInASlide); divided: the playing copy.
  const std::string when = division == 0 && OneMovieDropsPlayPauseInAChange()
                               ? std::string("if (mainmc.framestart>0 && "
                                             "mainmc.currentFrame>=mainmc.framestart && "
                                             "mainmc.currentFrame<=mainmc.frameend) ")
                               : IfShownMovie(division);
  std::string click;
  if (play) {
    click = Lines({Handler(n, "CLICK"), kMain, when + "{mainmc.pause=0;" + target + ".play();}}"});
  } else if (pause) {
    click = Lines({Handler(n, "CLICK"), kMain, when + "{mainmc.pause=1;" + target + ".stop();}}"});
  } else {
    click = Lines({Handler(n, "CLICK"), "soundtf=SoundMixer.soundTransform;",
                   std::string("soundtf.volume=") + (soundOn ? "0" : "1") +
                       ";SoundMixer.soundTransform=soundtf;}"});
  }
  assembly::AppendFunctionSection(folder, click);
  AppendStateHandlers(folder, n, "", "", "", "");
  if (!pause) FrameFunction(folder, n);
  swf::WritePlaceObject2Named(pair, at.id, at.depth, at.x, at.y, 0, n);
  return 0;
}

std::string BarJumpStatements(std::string_view label, uint32_t division, bool indexItem) {
  using assembly::HandoverEvent;
  const HandoverEvent event = indexItem ? HandoverEvent::kIndexItem : HandoverEvent::kBarButton;
  const bool dropped =
      division == 1 && assembly::HandoverAnswerOf(assembly::HandoverState::kFirstSlideLoads,
                                                  event) == assembly::HandoverAnswer::kDropped;
  return std::string(kMain) + "\r\n" + (dropped ? "if (mainmc.nowslide==null) return;\r\n" : "") +
         "mainmc.nextlabel=" + std::string(label) + ";\r\n" +
         (division == 1 ? assembly::HeldJumpOrGoText("mainmc.", "mainmc.gotoAndPlay(mainmc.nowslide);")
                        : std::string("mainmc.gotoAndPlay(mainmc.nowslide);\r\n"));
}

int32_t AddNaviButtonScript(swf::MovieFilePair& pair, const std::string& folder,
                            std::string_view click, std::string_view up, std::string_view over,
                            std::string_view down, std::string_view out, const NaviPlacement& at) {
  if (assembly::Avm1Mode()) return 0;
  const std::string& n = at.name;
  Declare(folder, n);
  assembly::AppendLoadCompleteSection(folder,
                                      n + ".gotoAndStop(1);\r\n" + MouseListeners(at, !click.empty()));
  if (!click.empty()) {
    assembly::AppendFunctionSection(folder, Handler(n, "CLICK") + "\r\n" + std::string(click) +
                                                "}\r\n");
  }
  AppendStateHandlers(folder, n, up, over, down, out);
  swf::WritePlaceObject2Named(pair, at.id, at.depth, at.x, at.y, 0, n);
  return 0;
}

int32_t WriteNaviSliderAreaScript(swf::MovieFilePair& pair, const std::string& folder,
                                  const NaviPlacement& at, uint32_t division) {
  const std::string& n = at.name;
  if (!assembly::Avm1Mode()) {
    Declare(folder, n);
    assembly::AppendLoadCompleteSection(
        // A click on the track, pressed and let go there: a knob's drag let go over the track
        // is the knob's (its press may have been dropped, in a jump's frame, and the track's
        // release took the show back into the slide left).
        folder, Lines({Listener(n, n, "MouseEvent.CLICK", "UP"), n + ".buttonMode=true;"}));
    const std::string frame =
        "tmp=int(mainmc.framestart+(mainmc.frameend-mainmc.framestart)*(e.stageX-BASEX)/200);";
    if (division == 0) {
      assembly::AppendFunctionSection(
          folder, Lines({Handler(n, "UP", true), kMain, kIfJumpUnderWay, "mainmc.stop();", frame,
                         "mainmc.gotoAndStop(tmp);", "mainmc.armframes();", "}"}));
    } else {
      assembly::AppendFunctionSection(
          folder, Lines({Handler(n, "UP", true), kMain, IfShownMovie(division) + "{",
                         "mainmc.mainloader.content.stop();", frame,
                         "mainmc.mainloader.content.gotoAndStop(tmp);",
                         "mainmc.mainloader.content.armframes();", "}", "}"}));
    }
    swf::WritePlaceObject2Named(pair, at.id, at.depth, at.x, at.y, 0, n);
    return 0;
  }
  swf::Bytes click;  // c: the click's x in the control bar's root
  swf::WriteActionPushString(click, "");
  swf::WriteActionPushInteger(click, 20);
  swf::WriteActionGetProperty(click);
  swf::WriteActionPushString(click, "");
  swf::WriteActionPushInteger(click, 0);
  swf::WriteActionGetProperty(click);
  swf::WriteActionAdd(click);
  swf::Bytes knob;  // k: the knob's x
  swf::WriteActionSetTarget(knob, "../sbtn");
  swf::WriteActionPushString(knob, "");
  swf::WriteActionPushInteger(knob, 0);
  swf::WriteActionGetProperty(knob);
  swf::Bytes cap;
  swf::WriteActionPop(cap);
  swf::WriteActionPushInteger(cap, 10);

  swf::Bytes tail;  // step 5 and 6
  AppendFrameOfX(tail);
  if (division == 1) swf::WriteActionSetTarget(tail, "../w001/slide6");
  swf::WriteActionGotoFrame2(tail, 0);
  swf::WriteActionSetTarget(tail, "");

  swf::Bytes left;  // step 4: k - min(k - c, 10)
  Append(left, knob);
  swf::WriteActionSetTarget(left, "");
  Append(left, click);
  swf::WriteActionSubtract(left);
  swf::WriteActionPushDuplicate(left);
  swf::WriteActionPushInteger(left, 10);
  swf::WriteActionLess(left);
  swf::WriteActionIf(left, Size(cap));
  Append(left, cap);
  Append(left, knob);
  swf::WriteActionStackSwap(left);
  swf::WriteActionSubtract(left);

  swf::Bytes right;  // step 3: k + min(c - k, 10)
  swf::WriteActionSetTarget(right, "");
  Append(right, click);
  Append(right, knob);
  swf::WriteActionSubtract(right);
  swf::WriteActionPushDuplicate(right);
  swf::WriteActionPushInteger(right, 10);
  swf::WriteActionLess(right);
  swf::WriteActionIf(right, Size(cap));
  Append(right, cap);
  Append(right, knob);
  swf::WriteActionAdd(right);
  swf::WriteActionJump(right, Size(left));

  swf::Bytes a;
  swf::WriteActionSetTarget(a, division == 0 ? "../w001" : "../w001/slide6");
  swf::WriteActionStop(a);
  swf::WriteActionSetTarget(a, "");
  Append(a, click);
  Append(a, knob);
  swf::WriteActionLess(a);
  swf::WriteActionIf(a, Size(right));
  Append(a, right);
  Append(a, left);
  Append(a, tail);
  return PlaceWithActions(pair, folder, at, {{kRelease, WhenBarMayMove(a, division)}});
}

int32_t WriteNaviKnobScript(swf::MovieFilePair& pair, const std::string& folder, int32_t left,
                            int32_t top, int32_t right, int32_t bottom, const NaviPlacement& at,
                            uint32_t division) {
  const std::string& n = at.name;
  if (!assembly::Avm1Mode()) {
    const std::string target = IfShownMovie(division) + ShownMovie(division);
    // The knob's x as a frame of the slide; the knob is named "sbtn" whatever NAME is.
    const std::string seek =
        "tmp=int(mainmc.framestart+(mainmc.frameend-mainmc.framestart)*(sbtn.x-BASEX)/200);";
    Declare(folder, n);
    // The release ends the drag wherever the mouse is: a fast drag leaves the knob behind, and
    // only the stage hears a release off it.
    assembly::AppendLoadCompleteSection(
        folder, Lines({Listener(n, n, "Event.ENTER_FRAME", "ENTERFRAME"),
                       Listener("stage", n, "MouseEvent.MOUSE_UP", "UP"),
                       Listener(n, n, "MouseEvent.MOUSE_DOWN", "DOWN"), n + ".buttonMode=true;",
                       n + ".x=BASEX;"}));
    assembly::AppendFunctionSection(
        folder, Lines({Handler(n, "ENTERFRAME"), kMain, "if (mainmc.drag==1){", seek,
                       target + ".gotoAndStop(tmp);", "}", "}"}));
    // The movie goes where the knob was let go, before the bar's frame handler moves the knob
    // to the movie's frame again.
    // The buttons of the frame it lands on are armed, as passing their frames would have.
    assembly::AppendFunctionSection(
        folder, Lines({Handler(n, "UP", true), kMain, "if (mainmc.drag!=1) return;",
                       n + ".stopDrag();", seek, target + ".gotoAndStop(tmp);",
                       target + ".armframes();", "mainmc.drag=0;", "}"}));
    // One movie: no press while a jump's end sequence runs. Divided: none while no copy plays
    // its slide (a transition, a load): the drag's frames moved the copy that came to play in
    // between, and the show stood.
    const std::string shown = ShownMovieCondition(division);
    const std::string pressDrop = division == 0   ? std::string("\r\n") + kIfJumpUnderWay
                                  : shown.empty() ? ""
                                                  : "\r\nif (!(" + shown + ")) return;";
    const std::string rect = std::to_string(left) + "," + std::to_string(top) + "," +
                             std::to_string(right - left) + "," + std::to_string(bottom - top);
    assembly::AppendFunctionSection(
        folder, Lines({Handler(n, "DOWN", true), kMain, std::string(kIfNoSlideYet) + pressDrop,
                       n + ".startDrag(false,new Rectangle(" + rect + "));", target + ".stop();",
                       "mainmc.drag=1;", "}"}));
    swf::WritePlaceObject2Named(pair, at.id, at.depth, at.x, at.y, 0, n);
    return 0;
  }
  swf::Bytes follow;  // steps 2 to 5
  swf::WriteActionSetTarget(follow, "");
  swf::WriteActionPushString(follow, "");
  swf::WriteActionPushInteger(follow, 0);
  swf::WriteActionGetProperty(follow);
  AppendFrameOfX(follow);
  if (division == 1) swf::WriteActionSetTarget(follow, "../w001/slide6");
  swf::WriteActionGotoFrame2(follow, 0);
  if (division == 1 && !assembly::BarMovesCopy(assembly::CopyRole::kLoading)) {
    // Only while no copy of a slide movie loads (the main movie's wait is 1): a copy moved before
    // its first frame has run never reports its start, and the main movie waits for it for good.
    swf::Bytes loaded;
    swf::WriteActionSetTarget(loaded, "../w001");
    Get(loaded, "wait");
    swf::WriteActionPushInteger(loaded, 1);
    swf::WriteActionEquals(loaded);
    swf::WriteActionNot(loaded);
    swf::Bytes playing;
    if (!assembly::BarMovesCopy(assembly::CopyRole::kLastState)) {
      // Nor a copy that stands (WhenBarMayMove).
      PushCopyAt6Stands(playing);
      swf::WriteActionIf(playing, Size(follow));
    }
    swf::WriteActionIf(loaded, static_cast<int16_t>(playing.size() + follow.size()));
    Append(loaded, playing);
    Append(loaded, follow);
    follow = loaded;
  }
  swf::Bytes enter;
  swf::WriteActionSetTarget(enter, "../w001");
  Get(enter, "drag");
  swf::WriteActionNot(enter);
  swf::WriteActionIf(enter, Size(follow));
  Append(enter, follow);
  swf::WriteActionSetTarget(enter, "");

  // Let go anywhere, on the knob or off it (a fast drag leaves the knob behind): the drag ends
  // and the movie goes where the knob stands, before the holder moves the knob to its frame; a
  // press that was dropped moves nothing.
  swf::Bytes release;
  swf::WriteActionEndDrag(release);
  swf::WriteActionSetTarget(release, "../w001");
  Get(release, "drag");
  swf::WriteActionSetTarget(release, "");
  swf::WriteActionNot(release);
  swf::WriteActionIf(release, Size(follow));
  Append(release, follow);
  swf::WriteActionSetTarget(release, "../w001");
  swf::WriteActionPushString(release, "drag");
  swf::WriteActionPushInteger(release, 0);
  swf::WriteActionSetVariable(release);
  swf::WriteActionSetTarget(release, "");

  swf::Bytes press;
  for (int32_t v : {left, top, right, bottom}) {
    swf::WriteActionPushInteger(press, static_cast<uint16_t>(v));
  }
  swf::WriteActionPushInteger(press, 1);
  swf::WriteActionPushInteger(press, 0);
  swf::WriteActionPushString(press, "");
  swf::WriteActionStartDrag(press);
  // A divided show's main movie runs the hand-over between the slide movies (their loads and
  // waits): stopped by a press before slide 1 stood, it never showed a slide again. The press
  // holds the slide movie the knob moves, as the slider area's click does.
  if (division == 1) {
    swf::WriteActionSetTarget(press, "../w001/slide6");
    swf::WriteActionStop(press);
    swf::WriteActionSetTarget(press, "../w001");
  } else {
    swf::WriteActionSetTarget(press, "../w001");
    swf::WriteActionStop(press);
  }
  swf::WriteActionPushString(press, "drag");
  swf::WriteActionPushInteger(press, 1);
  swf::WriteActionSetVariable(press);
  swf::WriteActionSetTarget(press, "");
  press = WhenBarMayMove(press, division);
  return PlaceWithActions(
      pair, folder, at,
      {{kEnterFrame, enter}, {kRelease | kReleaseOutside, release}, {kPress, press}});
}

int32_t WriteNaviIndexScript(swf::MovieFilePair& pair, const std::string& folder,
                             const NaviPlacement& at, int32_t step) {
  const std::string& n = at.name;
  if (!assembly::Avm1Mode()) {
    const std::string s = std::to_string(step);
    Declare(folder, n);
    assembly::AppendLoadCompleteSection(
        folder, Lines({Listener(n, n, "Event.ENTER_FRAME", "ENTERFRAME"),
                       n + ".addFrameScript(0," + n + "frame00000);"}));
    assembly::AppendFunctionSection(
        folder,
        Lines({Handler(n, "ENTERFRAME"), kMain,
               "if (indexflag==0) {" + n + ".gotoAndStop(mainmc.nowslide); return; }",
               "tmp=" + n + ".y;", "if (indexflag==1) {tmp+=" + s + ";}",
               "if (indexflag==2) {tmp-=" + s + ";}", "if (tmp<indexmin) {tmp=indexmin;}",
               "if (tmp>indexmax) {tmp=indexmax;}", n + ".y=tmp;", "}"}));
    FrameFunction(folder, n);
    swf::WritePlaceObject2Named(pair, at.id, at.depth, at.x, at.y, 0, n);
    return 0;
  }
  swf::Bytes load;
  swf::WriteActionSetTarget(load, "../");
  swf::WriteActionPushString(load, "indexflag");
  swf::WriteActionPushInteger(load, 0);
  swf::WriteActionSetVariable(load);
  swf::WriteActionSetTarget(load, "");

  swf::Bytes down;  // 4b: y - step, not below indexmin
  swf::WriteActionSubtract(down);
  swf::WriteActionPushDuplicate(down);
  Get(down, "indexmin");
  swf::WriteActionLess(down);
  swf::WriteActionNot(down);
  swf::Bytes downCap;
  swf::WriteActionPop(downCap);
  Get(downCap, "indexmin");
  swf::WriteActionIf(down, Size(downCap));
  Append(down, downCap);
  swf::Bytes upCap;  // 4a's cap, then on past 4b
  swf::WriteActionPop(upCap);
  Get(upCap, "indexmax");
  swf::WriteActionJump(upCap, Size(down));
  swf::Bytes upSkips = upCap;  // what a y below indexmax skips on its way to the SetProperty
  Append(upSkips, down);
  swf::Bytes up;  // 4a: y + step, not past indexmax
  swf::WriteActionAdd(up);
  swf::WriteActionPushDuplicate(up);
  Get(up, "indexmax");
  swf::WriteActionLess(up);
  swf::WriteActionIf(up, Size(upSkips));
  Append(up, upCap);

  swf::Bytes scroll;  // steps 2 to 4
  swf::WriteActionPushString(scroll, "index");
  swf::WriteActionPushInteger(scroll, 1);
  swf::WriteActionPushString(scroll, "index");
  swf::WriteActionPushInteger(scroll, 1);
  swf::WriteActionGetProperty(scroll);
  swf::WriteActionPushInteger(scroll, step);
  Get(scroll, "indexflag");
  swf::WriteActionPushInteger(scroll, 2);
  swf::WriteActionEquals(scroll);
  swf::WriteActionIf(scroll, Size(up));
  Append(scroll, up);
  Append(scroll, down);
  swf::WriteActionSetProperty(scroll);

  swf::Bytes enter;
  swf::WriteActionSetTarget(enter, "../");
  Get(enter, "indexflag");
  swf::WriteActionNot(enter);
  swf::WriteActionIf(enter, Size(scroll));
  Append(enter, scroll);
  swf::WriteActionSetTarget(enter, "../w001");
  Get(enter, "nowslide");
  swf::WriteActionSetTarget(enter, "");
  AppendNaviGoto(enter, "_parent.index");
  NaviPlacement index = at;
  index.name = "index";
  return PlaceWithActions(pair, folder, index, {{kLoad, load}, {kEnterFrame, enter}});
}

void AppendNaviGoto(swf::Bytes& a, std::string_view clipPath) {
  assembly::AppendGotoLabelCall(a, clipPath);
}

int32_t WriteNaviGotoFunction(swf::MovieFilePair& pair, uint32_t slideCount) {
  std::vector<std::string> labels;
  for (uint32_t n = 1; n <= slideCount; ++n) labels.push_back(std::to_string(n) + ".END");
  size_t listed = 0;
  const swf::Bytes actions = assembly::GotoLabelFunctionActions(labels, &listed);
  if (listed < labels.size()) {
    driver::LogError("control bar: slide labels from " + std::to_string(listed + 1) +
                     " on are reached by their frame string only");
  }
  return assembly::WriteDoAction(pair, actions);
}

int32_t WriteNaviBaseX(const std::string& folder, swf::MovieFilePair& pair, uint16_t x) {
  if (!assembly::Avm1Mode()) {
    assembly::AppendClassSection(folder, "BASEX=" + std::to_string(x) + ";\r\n");
    return 0;
  }
  swf::Bytes a;
  swf::WriteActionPushString(a, "BASEX");
  swf::WriteActionPushInteger(a, x);
  swf::WriteActionSetVariable(a);
  swf::WriteActionEnd(a);
  return assembly::WriteDoAction(pair, a);
}

int32_t WriteNaviIndexBounds(const std::string& folder, swf::MovieFilePair& pair,
                             int32_t indexMin, int32_t indexMax) {
  if (!assembly::Avm1Mode()) {
    assembly::AddFrameScript(folder,
                             "indexmin=" + std::to_string(indexMin) + ";\r\nindexmax=" +
                                 std::to_string(indexMax) + ";\r\n",
                             0, nullptr);
    return 0;
  }
  swf::Bytes a;
  swf::WriteActionPushString(a, "indexmin");
  swf::WriteActionPushInteger(a, indexMin);
  swf::WriteActionSetVariable(a);
  swf::WriteActionPushString(a, "indexmax");
  swf::WriteActionPushInteger(a, indexMax);
  swf::WriteActionSetVariable(a);
  swf::WriteActionEnd(a);
  return assembly::WriteDoAction(pair, a);
}

}  // namespace player
