/*
 * Writes the frame scripts that move the main movie from slide to slide and tie it to the slide
 * movies loaded into it. Functions serving both outputs test Avm1Mode(), then either add
 * ActionScript 3 source through AddFrameScript or build AVM1 bytes for WriteDoAction. At play time
 * the scripts meet only in shared variables: nextlabel and nowslide carry a jump, wait, waitlabel
 * and endwait the handshake with a loading copy, kJumpHoldVariable a deferred jump. AVM1 blocks
 * are built from the inside out, since an If needs the byte size of what it skips. The function
 * from WriteMovieGotoLabelFunction must be defined in the movie before AppendGotoLabelCall's code
 * runs.
 */
#include "engine/assembly/navigation.h"

#include "engine/assembly/handover.h"
#include "engine/assembly/labels.h"
#include "engine/assembly/movieload.h"
#include "engine/assembly/timelinescripts.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/swf/records.h"

namespace assembly {

namespace {

// The main movie of a slide movie's copy: the holder's parent of its Loader; none for a copy
// whose load a jump has left (HandoverAnswer::kSupersedes, engine/assembly/handover.h).
constexpr const char* kParentLine =
    "mc_parent=root.loaderInfo.loader!=null && root.loaderInfo.loader.parent!=null ? "
    "root.loaderInfo.loader.parent.parent as MovieClip : null;\r\n";
// Goes after kParentLine in the same script, which assigns mc_parent. The test covers a slide
// movie that runs on its own or whose Loader has been taken out of its holder.
constexpr const char* kIfParent = "if (mc_parent!=null) ";

// SetVariable pops the value first and the name second, so the name has to be pushed first.
void PushStringVariable(swf::Bytes& body, std::string_view name, std::string_view value) {
  swf::WriteActionPushString(body, name);
  swf::WriteActionPushString(body, value);
  swf::WriteActionSetVariable(body);
}

// The timeline at target to the fixed label: GoToLabel stops there, Play plays on.
void AppendTargetGotoLabel(swf::Bytes& body, std::string_view label, std::string_view target,
                           uint8_t play) {
  swf::WriteActionSetTarget(body, target);
  swf::WriteActionGoToLabel(body, label);
  if (play != 0) swf::WriteActionPlay(body);
  // The empty target returns to the script's own timeline. Callers append further actions, such as
  // reading nextlabel, that would otherwise act on the clip.
  swf::WriteActionSetTarget(body, "");
}

// A complete block with its own End, for scripts that do nothing else. Code that goes on after the
// jump uses AppendTargetGotoLabel instead, because End stops the block.
swf::Bytes TargetGotoLabelBody(std::string_view label, std::string_view target, uint8_t play) {
  swf::Bytes body;
  AppendTargetGotoLabel(body, label, target, play);
  swf::WriteActionEnd(body);
  return body;
}

void Append(swf::Bytes& a, const swf::Bytes& b) { a.insert(a.end(), b.begin(), b.end()); }

// Prepares the main movie for a load whose copy shall show its last state. For "startlabel3" the
// script sets wait to 0, waitlabel to "startlabel3" and startlabel3 to "LAST". The copy's start
// script (WriteSlideMovieStartScript) then finds its label under that name and sets wait to 1,
// because waitlabel names its own variable.
int32_t WriteStartLabelLastScript(const std::string& folder, swf::MovieFilePair& pair,
                                  const char* variable, uint32_t frame, FrameScriptFlags* flags) {
  if (!Avm1Mode()) {
    AddFrameScript(
        folder,
        std::string("wait=0;\r\nwaitlabel=\"") + variable + "\";\r\n" + variable + "=\"LAST\";\r\n",
        frame, flags);
    return 0;
  }
  // The AVM1 branch collects the block in a scratch file, which WriteDoActionFromScratchFile puts
  // into the movie. The function returns 0 whatever that write gives.
  swf::MovieFilePair scratch = CreateActionScratchFile(folder);
  swf::Bytes body;
  PushIntegerVariable(body, "wait", 0);
  PushStringVariable(body, "waitlabel", variable);
  PushStringVariable(body, variable, "LAST");
  swf::WriteActionEnd(body);
  swf::WriteBytes(scratch, body);
  WriteDoActionFromScratchFile(folder, pair, scratch);
  return 0;
}

// An action block that runs `then` only while the variable (of target, or of this timeline)
// holds value.
swf::Bytes IfVariableIs(std::string_view target, std::string_view variable, int32_t value,
                        const swf::Bytes& then) {
  swf::Bytes body;
  swf::AppendIfVariableEquals(body, variable, value, then, target);
  swf::WriteActionEnd(body);
  return body;
}

}  // namespace

// The labels at both ends are fixed: slide 1 has itself ("1.0") as its previous slide, and the
// last slide has "END" as its next. In a movie of one slide both cases apply, so next is "END" and
// prev is "1.0". The slide number counts from 1.
SlideNeighbourLabels GetSlideNeighbourLabels(int32_t slide, int32_t lastSlide) {
  SlideNeighbourLabels labels;
  labels.next = slide == lastSlide ? std::string("END") : SlideStartLabel(slide + 1);
  labels.prev = slide == 1 ? std::string("1.0") : SlideStartLabel(slide - 1);
  labels.now = SlideEndLabel(slide);
  return labels;
}

// Sets the three labels the jump scripts read on the main timeline. nowslide holds the end label
// of the current slide, not its start, because a jump leaves through the slide's end (see
// WriteJumpToSlideScript).
int32_t WriteSlideNavVariablesAction(swf::MovieFilePair& pair, int32_t slide, int32_t lastSlide) {
  if (!WritesAvm1OnlyActions()) return 0;
  const SlideNeighbourLabels labels = GetSlideNeighbourLabels(slide, lastSlide);
  swf::Bytes body;
  PushStringVariable(body, "nextslide", labels.next);
  PushStringVariable(body, "prevslide", labels.prev);
  PushStringVariable(body, "nowslide", labels.now);
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

// The ActionScript 3 form of the same three assignments. The labels are built from slide numbers
// and fixed words, so they go between the quotes without escaping.
int32_t AddSlideNavVariablesScript(const std::string& folder, int32_t slide, int32_t lastSlide,
                                   uint32_t frame, FrameScriptFlags* flags) {
  const SlideNeighbourLabels labels = GetSlideNeighbourLabels(slide, lastSlide);
  AddFrameScript(folder,
                 "nextslide=\"" + labels.next + "\";\r\n" + "prevslide=\"" + labels.prev +
                     "\";\r\n" + "nowslide=\"" + labels.now + "\";\r\n",
                 frame, flags);
  return 0;
}

namespace {

// Pushes the main movie's variable: the current target's, or a member of the object `owner`
// pushes when not empty.
void PushMainVariable(swf::Bytes& body, const swf::Bytes& owner, std::string_view name) {
  Append(body, owner);
  swf::WriteActionPushString(body, name);
  // GetMember pops the name and then the object below it, which is why the owner's code runs
  // before the name is pushed. With no owner, the name is looked up on the current target.
  if (owner.empty()) {
    swf::WriteActionGetVariable(body);
  } else {
    swf::WriteActionGetMember(body);
  }
}

// Sets it to what `value` pushes.
void SetMainVariable(swf::Bytes& body, const swf::Bytes& owner, std::string_view name,
                     const swf::Bytes& value) {
  // `value` is code, not data: it runs after owner and name are on the stack and must leave
  // exactly one value on top of them. SetMember then takes value, name and object in that order,
  // SetVariable only value and name.
  Append(body, owner);
  swf::WriteActionPushString(body, name);
  Append(body, value);
  if (owner.empty()) {
    swf::WriteActionSetVariable(body);
  } else {
    swf::WriteActionSetMember(body);
  }
}

// nextslide and prevslide of the slide whose start label nextlabel holds (see
// WriteJumpTargetNeighboursAction), the main movie's variables as in PushMainVariable.
swf::Bytes JumpTargetNeighbours(const swf::Bytes& owner) {
  // target = nextlabel - 0: the slide number of "%d.0", not above 0 for "END".
  constexpr const char* kTarget = "jumpslide";
  // name = (target + step) + ".0", or what atEdge pushes where target is the slide edge pushes.
  const auto neighbour = [&](std::string_view name, int32_t step, const swf::Bytes& edge,
                             const swf::Bytes& atEdge) {
    // The general value is set first and overwritten at the edge, which needs one forward skip and
    // no else branch. With jumpslide 4 and step 1 this gives 4 + 1 = 5, then "5" and ".0" joined
    // to "5.0". StringAdd is needed for the join, since Add would treat both as numbers.
    swf::Bytes value;
    PushMainVariable(value, owner, kTarget);
    // The step's size is pushed without its sign, and the choice of Subtract or Add carries the
    // direction: step -1 with jumpslide 4 gives 4 - 1 = 3.
    swf::WriteActionPushInteger(value, step < 0 ? -step : step);
    if (step < 0) {
      swf::WriteActionSubtract(value);
    } else {
      swf::WriteActionAdd(value);
    }
    swf::WriteActionPushString(value, ".0");
    swf::WriteActionStringAdd(value);
    swf::Bytes b;
    SetMainVariable(b, owner, name, value);
    swf::Bytes fixed;
    SetMainVariable(fixed, owner, name, atEdge);
    PushMainVariable(b, owner, kTarget);
    Append(b, edge);
    swf::WriteActionEquals(b);
    swf::WriteActionNot(b);
    // An If jumps when its condition is true, so the equality is inverted to skip the edge value
    // for other slides. The offset counts bytes from the end of the If and is signed 16 bits wide,
    // so a skipped block must stay within 32767 bytes.
    swf::WriteActionIf(b, static_cast<int16_t>(fixed.size()));
    Append(b, fixed);
    return b;
  };
  swf::Bytes last;
  // Subtracting 0 turns the text of lastslide into a number, so that "7.0" compares equal to the
  // slide number 7.
  PushMainVariable(last, owner, "lastslide");
  swf::WriteActionPushInteger(last, 0);
  swf::WriteActionSubtract(last);
  // On the last slide nextslide becomes the value of lastslide itself, where
  // GetSlideNeighbourLabels would give "END". A further "next" during a held jump therefore stays
  // on the last slide.
  swf::Bytes lastLabel;
  PushMainVariable(lastLabel, owner, "lastslide");
  swf::Bytes first;
  swf::WriteActionPushInteger(first, 1);
  swf::Bytes firstLabel;
  // Takes the label from GetSlideNeighbourLabels so that the first slide's previous label is
  // defined in one place only.
  swf::WriteActionPushString(firstLabel, GetSlideNeighbourLabels(1, 1).prev);
  swf::Bytes set = neighbour("nextslide", 1, last, lastLabel);
  Append(set, neighbour("prevslide", -1, first, firstLabel));
  swf::Bytes target;
  PushMainVariable(target, owner, "nextlabel");
  swf::WriteActionPushInteger(target, 0);
  swf::WriteActionSubtract(target);
  swf::Bytes body;
  // jumpslide is an ordinary variable of the main movie and keeps its value after the block. It
  // must be set before `set` runs, since both neighbours are computed from it.
  SetMainVariable(body, owner, kTarget, target);
  // Tests 0 < jumpslide and skips `set` when that does not hold. Zero and NaN both fail the
  // comparison, so a nextlabel without a slide number leaves nextslide and prevslide as they were.
  swf::WriteActionPushInteger(body, 0);
  PushMainVariable(body, owner, kTarget);
  swf::WriteActionLess(body);
  swf::WriteActionNot(body);
  swf::WriteActionIf(body, static_cast<int16_t>(set.size()));
  Append(body, set);
  return body;
}

// `main` is a prefix put before each variable: empty for the script's own timeline, or an object
// with its dot, such as "mc_parent.". With nextlabel "4.0" and lastslide "7.0" the text sets
// nextslide to "5.0" and prevslide to "3.0"; with nextlabel "7.0", nextslide becomes "7.0".
std::string JumpTargetNeighboursText(std::string_view main) {
  const std::string m(main);
  // The slide number of "%d.0"; NaN, not above 0, for "END".
  const std::string target = "parseInt(" + m + "nextlabel)";
  return "if (" + target + ">0){\r\n" + m + "nextslide=" + target + "==parseInt(" + m +
         "lastslide) ? " + m + "lastslide : String(" + target + "+1)+\".0\";\r\n" + m +
         "prevslide=" + target + "==1 ? \"" + GetSlideNeighbourLabels(1, 1).prev +
         "\" : String(" + target + "-1)+\".0\";\r\n}\r\n";
}

}  // namespace

int32_t WriteJumpTargetNeighboursAction(swf::MovieFilePair& pair) {
  if (!WritesAvm1OnlyActions()) return 0;
  // The empty owner makes the block read and set the variables of the timeline it runs on.
  swf::Bytes body = JumpTargetNeighbours({});
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

int32_t AddJumpTargetNeighboursScript(const std::string& folder, uint32_t frame,
                                      FrameScriptFlags* flags) {
  if (Avm1Mode()) return 0;
  return AddFrameScript(folder, JumpTargetNeighboursText(""), frame, flags);
}

int32_t WriteSlideSizeVariablesAction(swf::MovieFilePair& pair, int32_t width, int32_t height) {
  if (!WritesAvm1OnlyActions()) return 0;
  swf::Bytes body;
  PushIntegerVariable(body, "slidewidth", width);
  PushIntegerVariable(body, "slideheight", height);
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

// A jump takes two steps. This script stores the wanted start label in nextlabel and plays from
// the current slide's end label, held in nowslide; the script of WriteGotoNextLabelScript then
// carries on to nextlabel. nextlabel has to be set before the jump, or the second step would use
// the target of an earlier one.
int32_t WriteJumpToSlideScript(const std::string& folder, swf::MovieFilePair& pair, int32_t slide,
                               uint32_t frame, FrameScriptFlags* flags) {
  const std::string label = SlideStartLabel(slide);
  if (!Avm1Mode()) {
    AddFrameScript(folder, "nextlabel=\"" + label + "\";\r\n" + "gotoAndPlay(nowslide);\r\n", frame,
                   flags);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes body;
  PushStringVariable(body, "nextlabel", label);
  // The value of nowslide stays on the stack as the label argument that AppendGotoLabelCall
  // expects to find there.
  swf::WriteActionPushString(body, "nowslide");
  swf::WriteActionGetVariable(body);
  AppendGotoLabelCall(body, "this");
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

// The label is known when the script is written, so AVM1 can use a plain GoToLabel without the
// label function. ActionScript 3 addresses root, while the AVM1 block acts on the timeline it runs
// in.
int32_t WriteGotoEndScript(const std::string& folder, swf::MovieFilePair& pair, uint32_t frame,
                           FrameScriptFlags* flags) {
  if (!Avm1Mode()) {
    AddFrameScript(folder, "root.gotoAndPlay(\"END\");", frame, flags);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes body;
  swf::WriteActionGoToLabel(body, "END");
  swf::WriteActionPlay(body);
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

// The second step of a slide jump: it goes to whatever label nextlabel holds at play time, so the
// label cannot be written into the script.
int32_t WriteGotoNextLabelScript(const std::string& folder, swf::MovieFilePair& pair,
                                 uint32_t frame, FrameScriptFlags* flags) {
  if (!Avm1Mode()) {
    AddFrameScript(folder, "gotoAndPlay(nextlabel);\r\n", frame, flags);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes body;
  swf::WriteActionPushString(body, "nextlabel");
  swf::WriteActionGetVariable(body);
  AppendGotoLabelCall(body, "this");
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

// Writes a jump that depends on a number known when the script is written. An empty target means
// the variable belongs to the script's own timeline; otherwise it is read from that clip, while
// the jump is still made by the script's own timeline.
int32_t WriteJumpIfVariableScript(const std::string& folder, swf::MovieFilePair& pair,
                                  std::string_view target, std::string_view variable, int32_t value,
                                  uint16_t targetFrame, uint32_t frame, FrameScriptFlags* flags) {
  target = swf::UpToZero(target);
  variable = swf::UpToZero(variable);
  if (!Avm1Mode()) {
    std::string text = "if (";
    if (!target.empty()) text += std::string(target) + ".";
    // targetFrame counts from 0, as AVM1's GotoFrame does, and ActionScript 3 counts from 1:
    // targetFrame 9 is written as gotoAndPlay(10).
    text += std::string(variable) + "==" + std::to_string(value) + ") {gotoAndPlay(" +
            std::to_string(static_cast<int32_t>(targetFrame) + 1) + ");}\r\n";
    AddFrameScript(folder, text, frame, flags);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes jump;  // skipped when the variable differs
  swf::WriteActionGotoFrame(jump, targetFrame);
  swf::WriteActionPlay(jump);
  return WriteDoAction(pair, IfVariableIs(target, variable, value, jump));
}

namespace {

// ActionScript 3: the playing copy (mainloader's content) to its last state, taking no clicks.
std::string PlayingCopyToLastStateText() {
  // Loader.content is null until the load has got far enough, and the cast gives null for content
  // that is no MovieClip, so the jump is tested apart from the loader. The clicks statement needs
  // only the loader and also applies before the content is there.
  return "tmpmc=mainloader!=null ? mainloader.content as MovieClip : null;\r\n"
         "if (tmpmc!=null) {tmpmc.gotoAndStop(\"LAST\");}\r\n"
         "if (mainloader!=null) {" +
         CopyClicksStatement("mainloader", CopyRole::kLastState) + "}\r\n";
}

// AVM1: `then` runs only where the slide's copies do not stand (copyslide) and the latest load
// started is the one of the start-label variable (waitlabel).
swf::Bytes IfLatestLoadOfCopiesLeft(int32_t slide, std::string_view label,
                                    const swf::Bytes& then) {
  // The inner test is built first because the outer If needs its size. That If jumps when
  // copyslide equals slide, so no Not is needed. For slide 4 and "startlabel3": copyslide 4 goes
  // straight to End, while copyslide 3 with waitlabel "startlabel3" runs `then`.
  swf::Bytes loads;
  swf::AppendIfVariableIs(loads, "waitlabel", label, then);
  swf::Bytes body;
  swf::WriteActionPushString(body, "copyslide");
  swf::WriteActionGetVariable(body);
  swf::WriteActionPushInteger(body, slide);
  swf::WriteActionEquals(body);
  swf::WriteActionIf(body, static_cast<int16_t>(loads.size()));
  Append(body, loads);
  swf::WriteActionEnd(body);
  return body;
}

}  // namespace

// Acts only while copyslide equals this slide, the opposite condition to
// WriteLeavePlayingCopyScript. It puts the playing copy on "LAST" and goes straight to nextlabel,
// with no wait for a load.
int32_t WriteLeaveStandingCopiesScript(const std::string& folder, swf::MovieFilePair& pair,
                                       int32_t slide, std::string_view playingCopy, uint32_t frame,
                                       FrameScriptFlags* flags) {
  if (!Avm1Mode()) {
    AddFrameScript(folder,
                   "if (copyslide==" + std::to_string(slide) + "){\r\n" +
                       PlayingCopyToLastStateText() + "gotoAndPlay(nextlabel);\r\n}\r\n",
                   frame, flags);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes leave;  // skipped unless the copies stand
  // Moves the playing copy first and returns to the main timeline, so that nextlabel is then read
  // from the main movie and not from the copy.
  AppendTargetGotoLabel(leave, "LAST", swf::UpToZero(playingCopy), 0);
  swf::WriteActionPushString(leave, "nextlabel");
  swf::WriteActionGetVariable(leave);
  AppendGotoLabelCall(leave, "this");
  return WriteDoAction(pair, IfVariableIs("", "copyslide", slide, leave));
}

// Covers the case where the copies do not stand and the latest load started is the one for
// startlabel3. The playing copy goes to "LAST" and the main movie plays from lowerWaitFrame. If
// another load is the latest, the script does nothing and the timeline plays on.
int32_t WriteLeavePlayingCopyScript(const std::string& folder, swf::MovieFilePair& pair,
                                    int32_t slide, std::string_view playingCopy,
                                    uint16_t lowerWaitFrame, uint32_t frame,
                                    FrameScriptFlags* flags) {
  const std::string lowerLabel = "startlabel3";
  if (!Avm1Mode()) {
    // lowerWaitFrame counts from 0, so 1 is added for ActionScript 3. The same number goes into
    // endframe and into the jump.
    const std::string wait = std::to_string(static_cast<int32_t>(lowerWaitFrame) + 1);
    AddFrameScript(folder,
                   "if (copyslide!=" + std::to_string(slide) + " && waitlabel==\"" + lowerLabel +
                       "\"){\r\n" + PlayingCopyToLastStateText() + "endframe=" + wait +
                       ";\r\ngotoAndPlay(" + wait + ");\r\n}\r\n",
                   frame, flags);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes leave;  // skipped unless the copy at 3's load is the latest
  AppendTargetGotoLabel(leave, "LAST", swf::UpToZero(playingCopy), 0);
  swf::WriteActionGotoFrame(leave, lowerWaitFrame);
  swf::WriteActionPlay(leave);
  return WriteDoAction(pair, IfLatestLoadOfCopiesLeft(slide, lowerLabel, leave));
}

// Handles a jump that comes while the load for startlabel6 is the latest. That copy is told to
// open at "LAST", then a second load into the lower holder is started and made the one being
// waited for.
int32_t WriteWaitForUpperLoadAction(swf::MovieFilePair& pair, int32_t slide,
                                    uint16_t upperWaitFrame, std::string_view movie,
                                    std::string_view lowerHolder) {
  if (!WritesAvm1OnlyActions()) return 0;
  const std::string upperLabel = "startlabel6";
  swf::Bytes wait;  // skipped unless the copy at 6's load is the latest
  PushStringVariable(wait, upperLabel, "LAST");
  PushIntegerVariable(wait, "wait", 0);
  // With waitlabel naming startlabel3, the upper copy no longer ends the wait when it arrives;
  // only the lower one does. These variables are set before the load and the jump because an
  // arriving copy reads them in its start script.
  PushStringVariable(wait, "waitlabel", "startlabel3");
  PushStringVariable(wait, "startlabel3", "LAST");
  // Fails before WriteDoAction is reached, so nothing is added to the movie when 1 is returned
  // here.
  if (!swf::AppendLoadMovieActions(wait, movie, swf::UpToZero(lowerHolder))) return 1;
  swf::WriteActionGotoFrame(wait, upperWaitFrame);
  swf::WriteActionPlay(wait);
  return WriteDoAction(pair, IfLatestLoadOfCopiesLeft(slide, upperLabel, wait));
}

// Brings the copy held in readycopy on stage when a jump comes before it was shown. The script
// runs only if the copies do not stand and readycopy is set, and it ends by playing from
// lowerLoadFrame, written one higher for ActionScript 3.
int32_t AddLeaveReadyCopyScript(const std::string& folder, int32_t slide,
                                std::string_view upperHolder, uint16_t lowerLoadFrame,
                                uint32_t frame, FrameScriptFlags* flags) {
  if (Avm1Mode()) return 0;
  const std::string holder(swf::UpToZero(upperHolder));
  // The order matters. The holder is emptied before the ready copy goes in, and mainloader is
  // pointed at that copy before PlayingCopyToLastStateText, which works on mainloader. Clearing
  // readycopy keeps a later run from adding the same copy again.
  return AddFrameScript(
      folder,
      "if (copyslide!=" + std::to_string(slide) + " && readycopy!=null){\r\n" +
          EmptyHolderScript(holder) + holder + ".addChild(readycopy);\r\nmainloader=readycopy;\r\n"
          "readycopy=null;\r\n" + PlayingCopyToLastStateText() + "gotoAndPlay(" +
          std::to_string(static_cast<int32_t>(lowerLoadFrame) + 1) + ");\r\n}\r\n",
      frame, flags);
}

namespace {

// Pushes "0 < jumphold" (false while it is undefined).
void PushJumpHeld(swf::Bytes& body, const swf::Bytes& owner) {
  swf::WriteActionPushInteger(body, 0);
  PushMainVariable(body, owner, kJumpHoldVariable);
  swf::WriteActionLess(body);
}

}  // namespace

// Either records a jump as held or runs `go`. A hold value above 0 means jumps are held, and 2
// means one is waiting for its answer. With 1 the value becomes 2 and `go` is skipped; with 0 or
// undefined the hold part is skipped and `go` runs. No End is appended, so callers can place the
// result inside a larger block.
swf::Bytes HeldJumpOrGo(const swf::Bytes& go, const swf::Bytes& owner) {
  swf::Bytes two;
  swf::WriteActionPushInteger(two, 2);
  swf::Bytes hold;
  SetMainVariable(hold, owner, kJumpHoldVariable, two);
  // The bar's next and previous answer from the jump held, as one movie, which shows its target
  // at once, answers them.
  Append(hold, JumpTargetNeighbours(owner));
  swf::Bytes body;
  PushJumpHeld(body, owner);
  swf::WriteActionNot(body);
  swf::WriteActionIf(body, static_cast<int16_t>(hold.size()));
  Append(body, hold);
  // Held just now or before: no jump.
  PushJumpHeld(body, owner);
  // Tests the variable again instead of jumping over `go` from the hold part. It still holds 2
  // after that part, so both paths meet here and give the right answer.
  swf::WriteActionIf(body, static_cast<int16_t>(go.size()));
  Append(body, go);
  return body;
}

// The same choice as source text, where an else makes the second test unnecessary. `main` is put
// before each variable, and `go` must address the same movie by itself.
std::string HeldJumpOrGoText(std::string_view main, std::string_view go) {
  const std::string held = std::string(main) + kJumpHoldVariable;
  return "if (" + held + ">0) {" + held + "=2;\r\n" + JumpTargetNeighboursText(main) + "} else {" +
         std::string(go) + "}\r\n";
}

int32_t WriteParentHeldJumpAction(swf::MovieFilePair& pair, std::string_view label) {
  if (!WritesAvm1OnlyActions()) return 0;
  swf::Bytes go;
  swf::WriteActionGoToLabel(go, swf::UpToZero(label));
  swf::WriteActionPlay(go);
  swf::Bytes body;
  // With the parent as target, variables and the label jump all refer to the main movie, so
  // HeldJumpOrGo is called without an owner.
  swf::WriteActionSetTarget(body, "..");
  Append(body, HeldJumpOrGo(go));
  swf::WriteActionSetTarget(body, "");
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

int32_t AddParentHeldJumpScript(const std::string& folder, std::string_view label, uint32_t frame,
                                FrameScriptFlags* flags) {
  if (Avm1Mode()) return 0;
  // The label ends up inside quotes in the script source, so it is escaped; mc_parent is known to
  // be set because the whole text stands inside kIfParent's braces.
  const std::string go =
      "mc_parent.gotoAndPlay(\"" + EscapeAs3String(swf::UpToZero(label)) + "\");";
  return AddFrameScript(folder,
                        std::string(kParentLine) + kIfParent + "{" +
                            HeldJumpOrGoText("mc_parent.", go) + "}\r\n",
                        frame, flags);
}

// Ends the hold and makes the jump recorded during it. A value of 2 is set to 0 and the timeline
// plays from nowslide, whose path leads on to nextlabel; a value of 1 means no jump came, and it
// is only set to 0.
int32_t WriteAnswerHeldJumpScript(const std::string& folder, swf::MovieFilePair& pair,
                                  uint32_t frame, FrameScriptFlags* flags) {
  const std::string held = kJumpHoldVariable;
  if (!Avm1Mode()) {
    return AddFrameScript(folder,
                          "if (" + held + "==2){\r\n" + held + "=0;\r\ngotoAndPlay(nowslide);\r\n}\r\n" +
                              held + "=0;\r\n",
                          frame, flags);
  }
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes go;
  // Clears the hold before the jump is asked for, so one held jump is answered once.
  PushIntegerVariable(go, held, 0);
  swf::WriteActionPushString(go, "nowslide");
  swf::WriteActionGetVariable(go);
  AppendGotoLabelCall(go, "this");
  swf::Bytes body;
  swf::AppendIfVariableEquals(body, held, 2, go);
  PushIntegerVariable(body, held, 0);
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

// Shares its body with WriteTargetGotoLabelScript but is gated by WritesAvm1OnlyActions() and has
// no ActionScript 3 branch.
int32_t WriteTargetGotoLabelAction(swf::MovieFilePair& pair, std::string_view label,
                                   std::string_view target, uint8_t play) {
  if (!WritesAvm1OnlyActions()) return 0;
  return WriteDoAction(pair, TargetGotoLabelBody(label, target, play));
}

int32_t WriteTargetGotoLabelScript(const std::string& folder, swf::MovieFilePair& pair,
                                   std::string_view label, std::string_view target, uint8_t play,
                                   uint32_t frame, FrameScriptFlags* flags) {
  label = swf::UpToZero(label);
  target = swf::UpToZero(target);
  if (!Avm1Mode()) {
    const char* call = play != 0 ? ".gotoAndPlay(\"" : ".gotoAndStop(\"";
    // The target is written as an ActionScript 3 expression and so goes in unchanged, while the
    // label becomes a string literal and is escaped.
    AddFrameScript(folder, std::string(target) + call + EscapeAs3String(label) + "\");\r\n", frame,
                   flags);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  return WriteDoAction(pair, TargetGotoLabelBody(label, target, play));
}

// The counterpart for a slide movie moving its main movie. It jumps at once, without the jump-hold
// test that AddParentHeldJumpScript makes.
int32_t AddParentGotoLabelScript(const std::string& folder, std::string_view label, uint8_t play,
                                 uint32_t frame, FrameScriptFlags* flags) {
  if (Avm1Mode()) return 0;
  const char* call = play != 0 ? "mc_parent.gotoAndPlay(\"" : "mc_parent.gotoAndStop(\"";
  AddFrameScript(folder,
                 std::string(kParentLine) + kIfParent + call +
                     EscapeAs3String(swf::UpToZero(label)) + "\");\r\n",
                 frame, flags);
  return 0;
}

int32_t WriteCopyVariableToParentScript(const std::string& folder, swf::MovieFilePair& pair,
                                        std::string_view variable, uint32_t frame,
                                        FrameScriptFlags* flags) {
  variable = swf::UpToZero(variable);
  if (!Avm1Mode()) {
    const std::string name(variable);
    AddFrameScript(
        folder, std::string(kParentLine) + kIfParent + "mc_parent." + name + "=" + name + ";\r\n",
        frame, flags);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  // Name and value are pushed while the slide movie is still the target. Changing the target
  // leaves the stack alone, so SetVariable then writes the slide's value into the parent's
  // variable of the same name.
  swf::Bytes body;
  swf::WriteActionPushString(body, variable);
  swf::WriteActionPushString(body, variable);
  swf::WriteActionGetVariable(body);
  swf::WriteActionSetTarget(body, "..");
  swf::WriteActionSetVariable(body);
  swf::WriteActionSetTarget(body, "");
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

namespace {

// Pushes "variable == 1" (AVM1).
void PushIsOne(swf::Bytes& body, std::string_view variable) {
  swf::WriteActionPushString(body, variable);
  swf::WriteActionGetVariable(body);
  swf::WriteActionPushInteger(body, 1);
  swf::WriteActionEquals(body);
}

// The loading main movie's endwait set to value (AVM1, the main movie one timeline up).
void SetParentEndWait(swf::Bytes& body, int32_t value) {
  swf::WriteActionSetTarget(body, "..");
  PushIntegerVariable(body, "endwait", value);
  swf::WriteActionSetTarget(body, "");
}

}  // namespace

int32_t WriteSendAfterEarlyScript(const std::string& folder, swf::MovieFilePair& pair,
                                  std::string_view label, uint32_t frame, FrameScriptFlags* flags) {
  label = swf::UpToZero(label);
  if (!Avm1Mode()) {
    // With earlysent 1 the parent is not sent to the label; only its endwait is cleared, which
    // lets a wait for the slide's end finish. Otherwise the parent jumps to the label. With no
    // parent the script does nothing.
    AddFrameScript(folder,
                   std::string(kParentLine) +
                       "if (mc_parent==null){\r\n}else if (earlysent==1){\r\n"
                       "mc_parent.endwait=0;\r\n}else{\r\nmc_parent.gotoAndPlay(\"" +
                       EscapeAs3String(label) + "\");\r\n}\r\n",
                   frame, flags);
    return 0;
  }
  // ActionScript 1 main movies see the end at their rest frame when they come to it (the copy
  // stands past this frame): a jump of the main movie from here could land in a frame where its
  // own wait loop jumps it back in the same frame.
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes body;
  SetParentEndWait(body, 0);
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

// Tells a main movie that is waiting for this slide's end that it may go on: the waits written
// below count the slide as still running while endwait is 1.
int32_t WriteClearParentEndWaitScript(const std::string& folder, swf::MovieFilePair& pair,
                                      uint32_t frame, FrameScriptFlags* flags) {
  if (!Avm1Mode()) {
    AddFrameScript(folder, std::string(kParentLine) + kIfParent + "mc_parent.endwait=0;\r\n", frame,
                   flags);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes body;
  SetParentEndWait(body, 0);
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

// Stops the main timeline at a wait frame and lets an EXIT_FRAME listener watch the variables,
// since a stopped timeline does not run its frame script again. handlerWritten must be shared by
// calls for the same class, which can hold onHoldFrame only once.
int32_t AddStopUntilLoadedScript(const std::string& folder, uint16_t waitFrame, HoldUntil until,
                                 bool& handlerWritten, uint32_t frame, FrameScriptFlags* flags) {
  // A jump of the main timeline holds back the slide movies it shows for a frame in this player:
  // a wait that ends while a slide plays (holdend 0) lets the main movie play on through the
  // frame after instead. One that waits for the slide's end jumps (holdend 1; no slide plays
  // then), or plays on (holdend 2) where the slide's last state stands a frame longer.
  if (!handlerWritten) {
    // The listener removes itself in two cases: the timeline has left holdframe by some other
    // jump, or the wait is over. Without the first case it would later move a timeline that is no
    // longer waiting. It is removed before the timeline goes on, so it acts once.
    AppendFunctionSection(folder,
                          "public function onHoldFrame(e:Event):void{\r\n"
                          "if (currentFrame!=holdframe){\r\n"
                          "removeEventListener(Event.EXIT_FRAME,onHoldFrame);\r\n"
                          "}else if (wait==1 && (holdend==0 || endwait!=1)){\r\n"
                          "removeEventListener(Event.EXIT_FRAME,onHoldFrame);\r\n"
                          "if (holdend==1) {gotoAndPlay(holdframe+2);}\r\n"
                          "else {play();}\r\n"
                          "}\r\n"
                          "}\r\n");
    handlerWritten = true;
  }
  const int32_t at = static_cast<int32_t>(waitFrame) + 1;  // the timeline's frames count from 1
  // The numeric value of `until` becomes holdend, which onHoldFrame compares with 0 and 1. The
  // enum's values and the handler text must therefore change together.
  const std::string hold = "{stop();\r\nholdframe=" + std::to_string(at) +
                           ";\r\nholdend=" + std::to_string(static_cast<int>(until)) +
                           ";\r\naddEventListener(Event.EXIT_FRAME,onHoldFrame);\r\n}\r\n";
  // Each case first tests whether the wait is already over when the frame is entered, so that no
  // stop is made then. For waitFrame 9 the wait stands at frame 10, and SlideEnd goes on at frame
  // 12, the same place as the handler's holdframe+2.
  switch (until) {
    case HoldUntil::Loaded:
      AddFrameScript(folder, "if (wait!=1) " + hold, frame, flags);
      break;
    case HoldUntil::SlideEnd:
      AddFrameScript(folder,
                     "if (wait==1 && endwait!=1) {gotoAndPlay(" + std::to_string(at + 2) +
                         ");}\r\nelse " + hold,
                     frame, flags);
      break;
    case HoldUntil::SlideEndAndAFrame:
      AddFrameScript(folder, "if (wait!=1 || endwait==1) " + hold, frame, flags);
      break;
  }
  return 0;
}

// Leaves the wait early. With wait not 1 the first If passes over both inner parts; with wait 1
// and endwait 1 the second passes over the jump; only wait 1 with endwait not 1 reaches it. In the
// other cases the timeline plays on.
int32_t WriteJumpIfLoadedAndEndedAction(swf::MovieFilePair& pair, uint16_t targetFrame) {
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes jump;
  swf::WriteActionGotoFrame(jump, targetFrame);
  swf::WriteActionPlay(jump);
  swf::Bytes ended;  // skipped to the end while the slide before plays
  PushIsOne(ended, "endwait");
  swf::WriteActionIf(ended, static_cast<int16_t>(jump.size()));
  swf::Bytes body;
  PushIsOne(body, "wait");
  swf::WriteActionNot(body);
  swf::WriteActionIf(body, static_cast<int16_t>(ended.size() + jump.size()));
  body.insert(body.end(), ended.begin(), ended.end());
  body.insert(body.end(), jump.begin(), jump.end());
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

// The reverse of WriteJumpIfLoadedAndEndedAction: it goes back to waitFrame until the copy is
// loaded and the slide before has ended.
int32_t WriteLoopUntilLoadedAndEndedAction(swf::MovieFilePair& pair, uint16_t waitFrame) {
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes back;
  swf::WriteActionGotoFrame(back, waitFrame);
  swf::WriteActionPlay(back);
  swf::Bytes ended;  // both hold: on past the way back
  PushIsOne(ended, "endwait");
  swf::WriteActionNot(ended);
  swf::WriteActionIf(ended, static_cast<int16_t>(back.size()));
  swf::Bytes body;
  PushIsOne(body, "wait");
  swf::WriteActionNot(body);
  // While wait is not 1 this lands on the way back, just past the endwait test. With wait 1 the
  // test runs, and it skips the way back only when endwait is not 1.
  swf::WriteActionIf(body, static_cast<int16_t>(ended.size()));
  body.insert(body.end(), ended.begin(), ended.end());
  body.insert(body.end(), back.begin(), back.end());
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

// Holds one frame longer than the plain wait. The first run that finds wait 1 and endwait not 1
// sets afterend to 1 and plays on; a later run that finds afterend 1 goes to waitFrame + 2. It
// relies on afterend not being 1 when a new wait begins.
int32_t WriteWaitLoadedEndedAndAFrameAction(swf::MovieFilePair& pair, uint16_t waitFrame,
                                            bool lastFrame) {
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes back;
  // Only the last frame of the wait loops back. In the other frames `back` stays empty, so the
  // skips that lead to it simply let the timeline play on.
  if (lastFrame) {
    swf::WriteActionGotoFrame(back, waitFrame);
    swf::WriteActionPlay(back);
  }
  swf::Bytes ended;  // both hold: a frame on (played on), or the frame after the wait at once
  PushIntegerVariable(ended, "afterend", 1);
  swf::Bytes jump;
  swf::WriteActionGotoFrame(jump, static_cast<uint16_t>(waitFrame + 2));
  swf::WriteActionPlay(jump);
  swf::Bytes once;
  PushIsOne(once, "afterend");
  swf::WriteActionNot(once);
  swf::WriteActionIf(once, static_cast<int16_t>(jump.size()));
  once.insert(once.end(), jump.begin(), jump.end());
  // The afterend test goes in front of the assignment already in `ended`. Placed behind it, the
  // test would find 1 on the first run and the extra frame would be lost.
  ended.insert(ended.begin(), once.begin(), once.end());
  // Passes over the way back once the wait is over; with an empty `back` the offset is 0.
  swf::WriteActionJump(ended, static_cast<int16_t>(back.size()));
  swf::Bytes body;
  PushIsOne(body, "wait");
  swf::WriteActionNot(body);
  swf::Bytes running;  // the slide before still plays
  PushIsOne(running, "endwait");
  swf::WriteActionIf(running, static_cast<int16_t>(ended.size()));
  // The finished order is the wait test, running, ended, back. If wait is not 1 the skip covers
  // running and ended; if endwait is 1, running's own skip covers ended. Both land on back.
  swf::WriteActionIf(body, static_cast<int16_t>(running.size() + ended.size()));
  body.insert(body.end(), running.begin(), running.end());
  body.insert(body.end(), ended.begin(), ended.end());
  body.insert(body.end(), back.begin(), back.end());
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

// Runs when a slide movie starts. It reports the copy's arrival to the main movie and goes to the
// label the main movie has stored for it. With startlabelname "startlabel3", and the parent
// holding "startlabel3" in waitlabel and "LAST" in startlabel3, wait becomes 1 and the copy stops
// at "LAST". With waitlabel "startlabel6" it still goes to "LAST", but wait is untouched.
int32_t WriteSlideMovieStartScript(const std::string& folder, swf::MovieFilePair& pair,
                                   uint32_t frame, FrameScriptFlags* flags) {
  if (!Avm1Mode()) {
    // Without a parent the movie stops where it is. A stored "PLAY" is no frame to stop at but a
    // request, so the copy goes to "READY" and the value is left for the script of
    // WriteReadyPlayOnScript to find.
    AddFrameScript(folder,
                   std::string("pause=0;\r\n") + kParentLine +
                       "if (mc_parent==null){\r\nstop();\r\n}else{\r\n"
                       "if (mc_parent.waitlabel==null || mc_parent.waitlabel==\"\" || "
                       "mc_parent.waitlabel==startlabelname){\r\nmc_parent.wait=1;\r\n}\r\n"
                       "gotoAndStop(mc_parent[startlabelname]==\"PLAY\" ? \"READY\" : "
                       "mc_parent[startlabelname]);\r\n}\r\n",
                   frame, flags);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes body;
  PushIntegerVariable(body, "pause", 0);
  // The parent's variable named by startlabelname holds the label; it stays on the stack for
  // the GotoFrame2 after the switch back.
  swf::WriteActionPushString(body, "startlabelname");
  swf::WriteActionGetVariable(body);
  swf::WriteActionSetTarget(body, "..");
  // One copy of the name is used up to fetch the label, the other is kept for the comparison with
  // waitlabel. After the swap the label lies below the name, and the comparison removes only the
  // name.
  swf::WriteActionPushDuplicate(body);
  swf::WriteActionGetVariable(body);
  swf::WriteActionStackSwap(body);
  // The wait ends for the copy it waits for (waitlabel, its start-label variable; any copy when
  // empty): a copy of a load left by a jump, arriving late, does not end the next load's wait.
  swf::Bytes set;
  PushIntegerVariable(set, "wait", 1);
  swf::Bytes empty;
  swf::AppendIfVariableIs(empty, "waitlabel", "", set);
  swf::WriteActionPushString(body, "waitlabel");
  swf::WriteActionGetVariable(body);
  swf::WriteActionStringEquals(body);
  // Equal: over the test of `empty`, straight to `set`.
  swf::WriteActionIf(body, static_cast<int16_t>(empty.size() - set.size()));
  body.insert(body.end(), empty.begin(), empty.end());
  swf::WriteActionSetTarget(body, "");
  // Takes the label left on the stack; the flag 0 makes the movie stop at that frame.
  swf::WriteActionGotoFrame2(body, 0);
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

// Lets a copy play on if the main movie has asked for "PLAY". The request is replaced by "READY"
// so that it is answered once. mc_parent is not assigned here, so a script with kParentLine, such
// as the start script, must have run before.
int32_t WriteReadyPlayOnScript(const std::string& folder, uint32_t frame,
                               FrameScriptFlags* flags) {
  return AddFrameScript(folder,
                        "if (mc_parent!=null && mc_parent[startlabelname]==\"PLAY\"){\r\n"
                        "mc_parent[startlabelname]=\"READY\";\r\n"
                        "gotoAndPlay(currentFrame+1);\r\n}\r\n",
                        frame, flags);
}

int32_t WriteStartLabel3LastScript(const std::string& folder, swf::MovieFilePair& pair,
                                   uint32_t frame, FrameScriptFlags* flags) {
  return WriteStartLabelLastScript(folder, pair, "startlabel3", frame, flags);
}

int32_t WriteStartLabel6LastScript(const std::string& folder, swf::MovieFilePair& pair,
                                   uint32_t frame, FrameScriptFlags* flags) {
  return WriteStartLabelLastScript(folder, pair, "startlabel6", frame, flags);
}

// Lists the labels that get a fixed jump, in order of priority: GotoLabelFunctionActions takes
// them from the front and stops when its room is used up. "END" comes first and so is the last to
// be lost. Three slides give 1 + 2 * 3 = 7 labels.
std::vector<std::string> MovieJumpLabels(uint32_t slideCount) {
  std::vector<std::string> labels = {"END"};
  for (uint32_t n = 1; n <= slideCount; ++n) {
    labels.push_back(SlideStartLabel(static_cast<int32_t>(n)));
    labels.push_back(SlideEndLabel(static_cast<int32_t>(n)));
  }
  return labels;
}

// Builds a function of a clip c and a label l that compares l with each listed label and jumps by
// a fixed GoToLabel. `listed` may be null; otherwise it receives the number of labels that found
// room.
swf::Bytes GotoLabelFunctionActions(std::span<const std::string> labels, size_t* listed) {
  // Whatever no fixed label matched: the label as a frame string, as before.
  swf::Bytes rest;
  swf::WriteActionPushString(rest, "c");
  swf::WriteActionGetVariable(rest);
  swf::WriteActionSetTarget2(rest);
  swf::WriteActionPushString(rest, "l");
  swf::WriteActionGetVariable(rest);
  swf::WriteActionGotoFrame2(rest, 1);
  swf::WriteActionSetTarget(rest, "");
  swf::Bytes body;
  size_t count = 0;
  for (const std::string& label : labels) {
    swf::Bytes hit;
    swf::WriteActionPushString(hit, "c");
    swf::WriteActionGetVariable(hit);
    swf::WriteActionSetTarget2(hit);
    swf::WriteActionGoToLabel(hit, label);
    swf::WriteActionPlay(hit);
    swf::WriteActionSetTarget(hit, "");
    // Return needs a value on the stack. Returning here keeps the remaining tests and the
    // frame-string jump from running after a match, and the target has been set back by then.
    swf::WriteActionPushInteger(hit, 0);
    swf::WriteActionReturn(hit);
    swf::Bytes test;
    swf::AppendIfVariableIs(test, "l", label, hit);
    // DefineFunction holds the size of its body in 16 bits. `rest` is counted in each check, so
    // there is still room for it after the last label. The loop ends at the first label that does
    // not fit, which makes `count` also the index of that label.
    if (body.size() + test.size() + rest.size() > 0xFFFF) break;
    Append(body, test);
    ++count;
  }
  Append(body, rest);
  if (listed != nullptr) *listed = count;
  swf::Bytes a;
  swf::WriteActionPushString(a, "_global");
  swf::WriteActionGetVariable(a);
  swf::WriteActionPushString(a, kGotoLabelFunction);
  // An empty name makes DefineFunction leave the function on the stack, where SetMember stores it
  // in _global under kGotoLabelFunction. There it can be called from any AVM1 timeline. The
  // recorded size must be that of the body, whose bytes follow directly.
  swf::WriteActionDefineFunction(a, "", {"c", "l"}, static_cast<uint16_t>(body.size()));
  Append(a, body);
  swf::WriteActionSetMember(a);
  swf::WriteActionEnd(a);
  return a;
}

int32_t WriteMovieGotoLabelFunction(swf::MovieFilePair& pair, uint32_t slideCount) {
  if (!Avm1Mode() || !WritesAvm1Scripts()) return 0;
  const std::vector<std::string> labels = MovieJumpLabels(slideCount);
  size_t listed = 0;
  const swf::Bytes actions = GotoLabelFunctionActions(labels, &listed);
  // Here labels[listed] is the first label left out. Such labels still work through the function's
  // last part, so this is logged and the actions are written all the same.
  if (listed < labels.size()) {
    driver::LogError("slide jumps to " + labels[listed] +
                     " and later labels go by their frame string only");
  }
  return WriteDoAction(pair, actions);
}

// Expects the label on the stack already. The clip is pushed above it, then the argument count 2
// and the function's name; the argument nearest the top is the first, so the clip becomes c and
// the label l.
void AppendGotoLabelCall(swf::Bytes& actions, std::string_view clipPath) {
  swf::WriteActionPushString(actions, clipPath);
  swf::WriteActionGetVariable(actions);
  swf::WriteActionPushInteger(actions, 2);
  swf::WriteActionPushString(actions, kGotoLabelFunction);
  swf::WriteActionCallFunction(actions);
  // Drops the function's return value, so that the call leaves the stack as it was before the
  // label was pushed.
  swf::WriteActionPop(actions);
}

}  // namespace assembly
