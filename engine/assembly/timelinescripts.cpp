/*
 * Builds the small scripts that steer a movie's timelines and hands them on as action records or
 * as script text. A typical writer tests the mode first, passes text to AddFrameScript in one
 * branch, and in the other fills a byte buffer that WriteDoAction turns into a tag. The records
 * drive a stack machine, so operands are pushed in the order the consuming action pops them.
 * Conditional scripts are assembled from the inside out, because If and Jump need the byte size of
 * the part they skip. The click handlers go the same way: jump actions per area, bounds tests
 * around them, then one function stored on the holder.
 */
#include "engine/assembly/timelinescripts.h"

#include <iterator>

#include "engine/assembly/as3compile.h"
#include "engine/assembly/buttons.h"
#include "engine/assembly/fragments.h"
#include "engine/assembly/navigation.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/records.h"
#include "platform/fs.h"

namespace assembly {

namespace {

// GotoFrame alone leaves the timeline stopped at the target, so Play has to follow it.
swf::Bytes GotoFramePlayBody(uint16_t targetFrame) {
  swf::Bytes body;
  swf::WriteActionGotoFrame(body, targetFrame);
  swf::WriteActionPlay(body);
  swf::WriteActionEnd(body);
  return body;
}

swf::Bytes StopBody() {
  swf::Bytes body;
  swf::WriteActionStop(body);
  swf::WriteActionEnd(body);
  return body;
}

// Pushes whether the copy at holder has not yet come to send (counted from 1), the frame whose
// script lets the main movie on: a copy that came there, or took over there or past from a lead,
// has ended the slide (ActionScript 1).
void PushCopyBeforeSend(swf::Bytes& body, std::string_view holder, uint16_t send) {
  // GetProperty takes the property number from the top and the clip path below it. Less then asks
  // whether the frame pushed first is smaller than send. Both count from 1, so nothing is
  // converted: with send 5, a copy at frame 4 gives true and one at frame 5 gives false.
  swf::WriteActionPushString(body, swf::UpToZero(holder));
  swf::WriteActionPushInteger(body, swf::kPropertyCurrentFrame);
  swf::WriteActionGetProperty(body);
  swf::WriteActionPushInteger(body, send);
  swf::WriteActionLess(body);
}

// The sum is made in 32 bits, so index 65535 becomes "65536" and does not wrap to 0.
std::string OneBased(uint16_t frame) { return std::to_string(static_cast<int32_t>(frame) + 1); }

}  // namespace

bool Avm1Mode() { return driver::Settings().ScriptMode == 1; }

// A ScriptMode that is neither 1 nor 3 passes here but fails WritesAvm1Scripts, so the two tests
// are not interchangeable.
bool WritesAvm1OnlyActions() {
  const auto& s = driver::Settings();
  return s.ScriptMode != 3 && s.AsOption != 1;
}

// Adds no End, so the records can stand in the middle of a larger body; the caller closes it.
void PushIntegerVariable(swf::Bytes& body, std::string_view name, int32_t value) {
  swf::WriteActionPushString(body, name);
  swf::WriteActionPushInteger(body, value);
  swf::WriteActionSetVariable(body);
}

bool WritesAvm1Scripts() {
  const auto& s = driver::Settings();
  return s.ScriptMode == 1 && s.AsOption != 1;
}

int32_t WriteDoAction(swf::MovieFilePair& pair, const swf::Bytes& body) {
  return swf::WriteTag(pair, swf::kTagDoAction, body);
}

// The mode is tested before AsOption: in text mode AddFrameScript is called whatever AsOption
// says, and only the tag depends on it. The other writers with both branches keep this order.
int32_t WriteSetVariableIntLongForm(const std::string& folder, swf::MovieFilePair& pair,
                                    std::string_view name, int32_t value, uint32_t frame,
                                    FrameScriptFlags* flags) {
  name = swf::UpToZero(name);
  if (!Avm1Mode()) {
    AddFrameScript(folder, std::string(name) + "=" + std::to_string(value) + ";\r\n", frame, flags);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes body;
  swf::WriteActionPushString(body, name);
  swf::WriteActionPushInteger(body, value);
  swf::WriteActionSetVariable(body);
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

int32_t WriteTargetPlayScript(const std::string& folder, swf::MovieFilePair& pair,
                              std::string_view target, uint32_t frame, FrameScriptFlags* flags) {
  target = swf::UpToZero(target);
  if (!Avm1Mode()) {
    AddFrameScript(folder, std::string(target) + ".play();\r\n", frame, flags);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes body;
  // Play acts on the timeline named by the last SetTarget, so the target must be set before it.
  swf::WriteActionSetTarget(body, target);
  swf::WriteActionPlay(body);
  swf::WriteActionSetTarget(body, "");
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

int32_t WriteSoundFramePlayScript(const std::string& folder, swf::MovieFilePair& pair,
                                  std::string_view target, uint32_t frame,
                                  FrameScriptFlags* flags) {
  target = swf::UpToZero(target);
  if (!Avm1Mode()) {
    const std::string t(target);
    AddFrameScript(folder, t + ".nextFrame();\r\n" + t + ".play();\r\n", frame, flags);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes body;
  swf::WriteActionSetTarget(body, target);
  // NextFrame stops the timeline it moves, so Play must come after it and under the same target.
  swf::WriteActionNextFrame(body);
  swf::WriteActionPlay(body);
  swf::WriteActionSetTarget(body, "");
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

// Has no text counterpart: outside ScriptMode 1 it writes nothing and returns 0.
int32_t WriteTargetPlayFromScript(swf::MovieFilePair& pair, std::string_view target,
                                  std::string_view leader) {
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes body;
  // The leader's frame is read before the target changes and waits on the stack across SetTarget,
  // where GotoFrame2 takes it. Both count from 1, so a leader standing at frame 12 sends the
  // target to frame 12, and the flag 1 makes it play from there. The leader is stopped last, after
  // its frame has been used.
  swf::WriteActionPushString(body, swf::UpToZero(leader));
  swf::WriteActionPushInteger(body, swf::kPropertyCurrentFrame);
  swf::WriteActionGetProperty(body);
  swf::WriteActionSetTarget(body, swf::UpToZero(target));
  swf::WriteActionGotoFrame2(body, 1);
  swf::WriteActionSetTarget(body, "");
  swf::WriteActionSetTarget(body, swf::UpToZero(leader));
  swf::WriteActionStop(body);
  swf::WriteActionSetTarget(body, "");
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

namespace {

// The holder's press handler with the function body given (no hand cursor): the player gives the
// clicks on the copy in the holder to it instead of the copy's buttons.
int32_t WriteHolderPressAction(swf::MovieFilePair& pair, std::string_view holder,
                               const swf::Bytes& function) {
  swf::Bytes body;
  // SetMember pops value, name and object, so the holder and "onPress" go on the stack first and
  // the function that DefineFunction leaves there becomes the value.
  swf::WriteActionPushString(body, swf::UpToZero(holder));
  swf::WriteActionGetVariable(body);
  swf::WriteActionPushString(body, "onPress");
  // The record carries the length of the function's code, which must follow it directly. An empty
  // function has length 0 and gives a handler that does nothing. The length is a 16-bit field, so
  // the code must stay below 65536 bytes.
  swf::WriteActionDefineFunction(body, "", {}, static_cast<uint16_t>(function.size()));
  body.insert(body.end(), function.begin(), function.end());
  swf::WriteActionSetMember(body);
  swf::WriteActionPushString(body, swf::UpToZero(holder));
  swf::WriteActionGetVariable(body);
  swf::WriteActionPushString(body, "useHandCursor");
  swf::WriteActionPushBoolean(body, 0);
  swf::WriteActionSetMember(body);
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

}  // namespace

// The owner actions must leave exactly one value on the stack, the clip given to the Sound
// constructor. No End is added, so the result can be placed inside a function.
void AppendStartSoundActions(swf::Bytes& body, const swf::Bytes& owner, std::string_view sound) {
  // The variable name goes in first and stays below the constructor's operands: NewObject consumes
  // the class name, the count 1 and the owner, and its result lands on top of the name, ready for
  // SetVariable.
  swf::WriteActionPushString(body, "qovclick");
  body.insert(body.end(), owner.begin(), owner.end());
  swf::WriteActionPushInteger(body, 1);
  swf::WriteActionPushString(body, "Sound");
  swf::WriteActionNewObject(body);
  swf::WriteActionSetVariable(body);
  // CallMethod pops the method name, the object, the argument count and then the arguments, hence
  // this reversed order. It pushes a result even when nobody wants it, so a Pop follows to keep
  // the stack level.
  swf::WriteActionPushString(body, sound);
  swf::WriteActionPushInteger(body, 1);
  swf::WriteActionPushString(body, "qovclick");
  swf::WriteActionGetVariable(body);
  swf::WriteActionPushString(body, "attachSound");
  swf::WriteActionCallMethod(body);
  swf::WriteActionPop(body);
  swf::WriteActionPushInteger(body, 0);
  swf::WriteActionPushString(body, "qovclick");
  swf::WriteActionGetVariable(body);
  swf::WriteActionPushString(body, "start");
  swf::WriteActionCallMethod(body);
  swf::WriteActionPop(body);
}

int32_t WriteCopyTakesClicksAction(swf::MovieFilePair& pair, std::string_view holder, bool takes) {
  if (!WritesAvm1Scripts()) return 0;
  if (!takes) return WriteHolderPressAction(pair, holder, {});
  swf::Bytes body;
  // Delete takes the holder and the member name and pushes whether it succeeded, which Pop
  // discards. With the handler gone, clicks reach the copy's own buttons again.
  swf::WriteActionPushString(body, swf::UpToZero(holder));
  swf::WriteActionGetVariable(body);
  swf::WriteActionPushString(body, "onPress");
  swf::WriteActionDelete(body);
  swf::WriteActionPop(body);
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

namespace {

// Pushes this[member] (AVM1, inside a function).
void PushThisMember(swf::Bytes& body, std::string_view member) {
  // Inside the press handler, "this" is the clip the handler was called on, so the member is read
  // from the holder's clip and not from the timeline that defined the function.
  swf::WriteActionPushString(body, "this");
  swf::WriteActionGetVariable(body);
  swf::WriteActionPushString(body, member);
  swf::WriteActionGetMember(body);
}

// What a jump button of the copy in `this` does: its click sound from the main movie
// (this._parent, which exports it), then the jump, as the copy passes it on: the main movie's
// nextlabel, the main movie to the slide's end label and on. Without a label, the sound alone,
// and a web link's address opened.
swf::Bytes CopyJumpActions(const CopyJumpArea& area, std::string_view endLabel) {
  swf::Bytes body;
  if (!area.sound.empty()) {
    swf::Bytes owner;
    PushThisMember(owner, "_parent");
    AppendStartSoundActions(body, owner, area.sound);
  }
  // Without a label neither nextlabel nor the main movie's position is touched.
  if (area.label.empty()) {
    if (!area.address.empty()) AppendLinkAction(body, area.address, area.target);
    // Return needs a value to pop, hence the null. It also leaves the whole handler, so areas
    // later in the list are not tested: where two areas overlap, the first one listed answers the
    // press.
    swf::WriteActionPushNull(body);
    swf::WriteActionReturn(body);
    return body;
  }
  // Set ahead of the jump, so the label is in place whether the jump is made now or held.
  PushThisMember(body, "_parent");
  swf::WriteActionPushString(body, "nextlabel");
  swf::WriteActionPushString(body, area.label);
  swf::WriteActionSetMember(body);
  // A label with a "." goes through the main movie's label function (see kGotoLabelFunction).
  swf::Bytes go;
  // CallFunction takes its first argument from the top of the stack, so the arguments are pushed
  // in reverse: the function receives the main movie first and endLabel second.
  swf::WriteActionPushString(go, endLabel);
  PushThisMember(go, "_parent");
  swf::WriteActionPushInteger(go, 2);
  swf::WriteActionPushString(go, kGotoLabelFunction);
  swf::WriteActionCallFunction(go);
  swf::WriteActionPop(go);
  // Held while the slide's change plays (the main movie's jumphold).
  swf::Bytes owner;
  // The jump runs in the holder's handler, so the main movie is passed as the parent of "this".
  PushThisMember(owner, "_parent");
  const swf::Bytes jump = HeldJumpOrGo(go, owner);
  body.insert(body.end(), jump.begin(), jump.end());
  swf::WriteActionPushNull(body);
  swf::WriteActionReturn(body);
  return body;
}

// The area's jump, run only while the mouse is inside it: each bound that fails skips the rest.
swf::Bytes IfInsideArea(const CopyJumpArea& area, const swf::Bytes& then) {
  struct Bound {
    const char* mouse;
    int32_t value;
    bool below;  // fails when the mouse is below the value, else when it is not
  };
  // With left 10 and right 50, x = 10 is inside, since 10 < 10 is false and nothing is skipped. x
  // = 50 is outside, since 50 < 50 is false and Not turns that into a skip.
  const Bound bounds[] = {{"_xmouse", area.left, true},
                          {"_xmouse", area.right, false},
                          {"_ymouse", area.top, true},
                          {"_ymouse", area.bottom, false}};
  swf::Bytes rest = then;
  // Goes from the last bound to the first, because each If must skip all that comes after it and
  // that size is known only once the inner part exists. The finished bytes test left, right, top
  // and bottom in this order. The skip is a signed 16-bit distance, so the wrapped code must stay
  // within 32767 bytes.
  for (auto b = std::rbegin(bounds); b != std::rend(bounds); ++b) {
    swf::Bytes test;
    PushThisMember(test, b->mouse);
    swf::WriteActionPushInteger(test, b->value);
    swf::WriteActionLess2(test);
    if (!b->below) swf::WriteActionNot(test);
    swf::WriteActionIf(test, static_cast<int16_t>(rest.size()));
    test.insert(test.end(), rest.begin(), rest.end());
    rest = std::move(test);
  }
  return rest;
}

}  // namespace

int32_t WriteCopyAnswersJumpsAction(swf::MovieFilePair& pair, std::string_view holder,
                                    std::span<const CopyJumpArea> areas,
                                    std::string_view endLabel) {
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes function;
  // A failed bound skips exactly to the end of its own block, which is where the next area's tests
  // begin, so the blocks can simply be joined.
  for (const CopyJumpArea& area : areas) {
    const swf::Bytes block = IfInsideArea(area, CopyJumpActions(area, swf::UpToZero(endLabel)));
    function.insert(function.end(), block.begin(), block.end());
  }
  return WriteHolderPressAction(pair, holder, function);
}

int32_t WriteGoOnAheadScript(const std::string& folder, swf::MovieFilePair& pair,
                             std::string_view holder, uint16_t copySend, uint16_t frame,
                             FrameScriptFlags* flags) {
  // Written ahead of the mode tests, so the display list gets its stop even when no tag or text
  // follows.
  swf::WriteTagDisplayLine(pair, "<stop/>");
  if (!Avm1Mode()) {
    AddFrameScript(folder,
                   "if (currentFrame==" + std::to_string(frame + 1) +
                       "){\r\nMovieClip(mainloader.content).earlysent=1;\r\nendwait=1;\r\n}\r\n",
                   frame, flags);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  // Three nested parts, built from the inside: wait sets the variable, plays guards it by the
  // copy's frame, and body guards both by the main movie's own frame.
  swf::Bytes wait;
  swf::WriteActionPushString(wait, "endwait");
  swf::WriteActionPushInteger(wait, 1);
  swf::WriteActionSetVariable(wait);
  swf::Bytes plays;  // an ended slide is not waited for: nothing would end the wait
  PushCopyBeforeSend(plays, holder, copySend);
  // If skips on true, so the test is turned round. With copySend 20, a copy at frame 12 gives
  // true, then false, and the wait is set; a copy at frame 20 skips it.
  swf::WriteActionNot(plays);
  swf::WriteActionIf(plays, static_cast<int16_t>(wait.size()));
  swf::Bytes body;
  swf::WriteActionPushString(body, "");
  swf::WriteActionPushInteger(body, swf::kPropertyCurrentFrame);
  swf::WriteActionGetProperty(body);
  // For rest frame index 7 the player reports frame 8, so the comparison is with 8.
  swf::WriteActionPushInteger(body, int32_t{frame} + 1);  // counted from 1
  swf::WriteActionEquals(body);
  swf::WriteActionNot(body);
  // The distance covers both inner parts, so a main movie that is already elsewhere lands directly
  // on End.
  swf::WriteActionIf(body, static_cast<int16_t>(plays.size() + wait.size()));
  body.insert(body.end(), plays.begin(), plays.end());
  body.insert(body.end(), wait.begin(), wait.end());
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

int32_t WriteStopUnlessEndedScript(const std::string& folder, swf::MovieFilePair& pair,
                                   std::string_view holder, uint16_t copySend,
                                   std::string_view label, uint32_t frame,
                                   FrameScriptFlags* flags) {
  // WriteStopScript writes the display line itself, so this return must stay ahead of the line
  // below or the stop would appear twice.
  if (!Avm1Mode()) return WriteStopScript(folder, pair, frame, flags);
  swf::WriteTagDisplayLine(pair, "<stop/>");
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes stop;
  swf::WriteActionStop(stop);
  swf::Bytes on;  // the slide has ended: on to the label
  swf::WriteActionGoToLabel(on, swf::UpToZero(label));
  swf::WriteActionPlay(on);
  // The jump is part of the block, so it must be appended before the size of the block is taken
  // for the If below.
  swf::WriteActionJump(on, static_cast<int16_t>(stop.size()));
  swf::Bytes body;
  PushCopyBeforeSend(body, holder, copySend);
  // A copy still before its send skips the whole first block and lands on Stop: with copySend 20,
  // frame 12 stops. At frame 20 nothing is skipped, so the main movie goes to the label, plays,
  // and jumps over Stop.
  swf::WriteActionIf(body, static_cast<int16_t>(on.size()));
  body.insert(body.end(), on.begin(), on.end());
  body.insert(body.end(), stop.begin(), stop.end());
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

int32_t WriteRootGotoLabelScript(const std::string& folder, swf::MovieFilePair& pair,
                                 std::string_view label, uint8_t play, uint32_t frame,
                                 FrameScriptFlags* flags) {
  label = swf::UpToZero(label);
  if (!Avm1Mode()) {
    const char* call = play != 0 ? "root.gotoAndPlay(\"" : "root.gotoAndStop(\"";
    AddFrameScript(folder, call + EscapeAs3String(label) + "\");", frame, flags);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  // A fixed label goes by GoToLabel: a frame string holding "." reads as a clip path to some
  // players.
  swf::Bytes body;
  // GoToLabel acts on the timeline that holds the tag, while the text names root itself. It leaves
  // that timeline stopped, so a play of 0 needs no further action.
  swf::WriteActionGoToLabel(body, label);
  if (play != 0) swf::WriteActionPlay(body);
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

int32_t WriteGotoFramePlayScript(const std::string& folder, swf::MovieFilePair& pair,
                                 uint16_t targetFrame, uint32_t frame, FrameScriptFlags* flags) {
  if (!Avm1Mode()) {
    // The two branches count differently: for targetFrame 4 the text says gotoAndPlay(5), while
    // the record below carries 4.
    AddFrameScript(folder, "gotoAndPlay(" + OneBased(targetFrame) + ");\r\n", frame, flags);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  return WriteDoAction(pair, GotoFramePlayBody(targetFrame));
}

int32_t WriteStopScript(const std::string& folder, swf::MovieFilePair& pair, uint32_t frame,
                        FrameScriptFlags* flags) {
  swf::WriteTagDisplayLine(pair, "<stop/>");
  if (!Avm1Mode()) {
    AddFrameScript(folder, "stop();", frame, flags);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  return WriteDoAction(pair, StopBody());
}

// Unlike WriteStopScript, it adds no display line and has no text form.
int32_t WriteStopAction(swf::MovieFilePair& pair) {
  if (!WritesAvm1OnlyActions()) return 0;
  return WriteDoAction(pair, StopBody());
}

int32_t WriteGotoFramePlayAction(swf::MovieFilePair& pair, uint16_t targetFrame) {
  if (!WritesAvm1OnlyActions()) return 0;
  return WriteDoAction(pair, GotoFramePlayBody(targetFrame));
}

// The clip's name is used only in the text. The records name no target, so in ScriptMode 1 the
// pair must be the one that receives the clip's own timeline.
int32_t WriteClipLoopScript(const std::string& folder, swf::MovieFilePair& pair,
                            std::string_view clip, uint16_t targetFrame, uint16_t frame) {
  clip = swf::UpToZero(clip);
  if (!Avm1Mode()) {
    AddPrefixedFrameFunction(
        folder, clip, std::string(clip) + ".gotoAndPlay(" + OneBased(targetFrame) + ");", frame);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  return WriteDoAction(pair, GotoFramePlayBody(targetFrame));
}

// Makes text only and so takes no movie pair. Here AsOption does hold back the text, unlike in the
// writers with two branches.
int32_t AddRootGotoFramePlayScript(const std::string& folder, uint16_t targetFrame, uint32_t frame,
                                   FrameScriptFlags* flags) {
  if (driver::Settings().AsOption == 1) return 0;
  AddFrameScript(folder, "root.gotoAndPlay(" + OneBased(targetFrame) + ");", frame, flags);
  return 0;
}

swf::MovieFilePair CreateActionScratchFile(const std::string& folder) {
  // The name is appended to folder as it is, so folder must end in a path separator.
  // WriteDoActionFromScratchFile rebuilds the same path and needs the same folder.
  return swf::CreateTempMovieFilePair(folder + kActionScratchFile, folder);
}

int32_t WriteDoActionFromScratchFile(const std::string& folder, swf::MovieFilePair& pair,
                                     swf::MovieFilePair& scratch) {
  // The state is taken before the pair is closed and judged after the settings test, so a failed
  // scratch file counts as no error when no tag is wanted.
  const bool scratchFailed = scratch.Failed() || !scratch.MovieOpen();
  // Closing comes before the early returns, so the pair is closed on each path, and before the
  // read, so that the file is complete when it is read back.
  swf::CloseMovieFilePair(scratch);
  const auto& s = driver::Settings();
  if (s.AsOption == 1 || s.ScriptMode == 3) return 0;
  const std::string path = folder + kActionScratchFile;
  // A list whose writes failed would end in the middle of a record.
  if (scratchFailed) {
    driver::LogError("action list not written: " + path + " is incomplete");
    return 1;
  }
  std::string actions;
  if (!platform::fs::ReadFile(path, actions)) {
    driver::LogError("action list cannot be read: " + path);
    return 1;
  }
  // The bytes go into the tag unchanged and no End is added, so the caller must have written it.
  return WriteDoAction(pair, swf::Bytes(actions.begin(), actions.end()));
}

swf::MovieFilePair CreateFrame1Stream(const std::string& folder) {
  return swf::CreateTempMovieFilePair(folder + kFrame1Stream, folder);
}

}  // namespace assembly

namespace swf {

int32_t WriteSetVariableInt(const std::string& workFolder, MovieFilePair& pair,
                            std::string_view name, int32_t value, uint32_t frame,
                            assembly::FrameScriptFlags* flags) {
  const auto& s = driver::Settings();
  name = UpToZero(name);
  if (s.ScriptMode != 1) {
    // The name is a view that need not end in a zero, so its length is passed to the format.
    assembly::AddFrameScript(
        workFolder, Format("%.*s=%d;\r\n", static_cast<int>(name.size()), name.data(), value),
        frame, flags);
    return 0;
  }
  if (s.AsOption == 1) return 0;
  Bytes body;
  WriteActionPushString(body, name);
  WriteActionPushInteger(body, value);
  WriteActionSetVariable(body);
  WriteActionEnd(body);
  return WriteTag(pair, kTagDoAction, body);
}

int32_t WriteSetVariableString(const std::string& workFolder, MovieFilePair& pair,
                               std::string_view name, std::string_view value, uint32_t frame,
                               assembly::FrameScriptFlags* flags) {
  const auto& s = driver::Settings();
  name = UpToZero(name);
  value = UpToZero(value);
  if (s.ScriptMode != 1) {
    std::string text(name);
    text += "=\"";
    text += assembly::EscapeAs3String(value);  // a quote or line break must not end the literal
    text += "\";\r\n";
    assembly::AddFrameScript(workFolder, text, frame, flags);
    return 0;
  }
  if (s.AsOption == 1) return 0;
  Bytes body;
  WriteActionPushString(body, name);
  // Pushed unescaped, unlike in the text branch: a string in a push record stands in no quotes
  // that its content could end.
  WriteActionPushString(body, value);
  WriteActionSetVariable(body);
  WriteActionEnd(body);
  return WriteTag(pair, kTagDoAction, body);
}

}  // namespace swf
