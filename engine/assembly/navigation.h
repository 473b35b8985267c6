// Slide navigation scripts. Every slide announces its neighbours at its first frame (nextslide,
// prevslide, nowslide); a jump sets nextlabel and plays from the end frame of the slide being
// left, whose script continues at nextlabel; a divided output's slide movies exchange labels and
// the wait flag with the main movie that loads them (mc_parent in ActionScript 3, ".." in AVM1).
//
// ScriptMode 1 writes a DoAction (nothing when AsOption is 1), any other mode registers the text
// with AddFrameScript, unless said otherwise. Results: 0 or the failure of the tag write; the
// ActionScript 3 registrations report nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assembly/as3sections.h"
#include "engine/swf/output.h"

namespace assembly {

// Labels a slide announces: next "END" on the last slide else "%d.0" of s + 1; previous "1.0"
// on slide 1 else "%d.0" of s - 1; now "%d.END" of s.
struct SlideNeighbourLabels {
  std::string next;
  std::string prev;
  std::string now;
};
SlideNeighbourLabels GetSlideNeighbourLabels(int32_t slide, int32_t lastSlide);

// AVM1 only (nothing when ScriptMode is 3 or AsOption is 1): nextslide, prevslide, nowslide.
int32_t WriteSlideNavVariablesAction(swf::MovieFilePair& pair, int32_t slide, int32_t lastSlide);
// The same as text, whatever the mode.
int32_t AddSlideNavVariablesScript(const std::string& folder, int32_t slide, int32_t lastSlide,
                                   uint32_t frame, FrameScriptFlags* flags);
// AVM1 only (nothing when ScriptMode is 3 or AsOption is 1): nextslide and prevslide of the
// slide whose start label ("%d.0") nextlabel holds, as that slide announces them, but for the
// last slide's next, which is that slide again: "END" from here would end the show on the slide
// left, where one movie shows the last slide. Nothing for another label ("END"). A divided show's
// jump reaches its target's first frame late (the slide left's copies load first), and the bar's
// next and previous meanwhile answer from the target, as one movie, which shows the target at
// once, answers them.
int32_t WriteJumpTargetNeighboursAction(swf::MovieFilePair& pair);
// The same for ActionScript 3, as text (nothing in AVM1).
int32_t AddJumpTargetNeighboursScript(const std::string& folder, uint32_t frame,
                                      FrameScriptFlags* flags);
// AVM1 only: slidewidth and slideheight (50 action bytes).
int32_t WriteSlideSizeVariablesAction(swf::MovieFilePair& pair, int32_t width, int32_t height);
// nextlabel = "%d.0" of the slide, then play from nowslide (AVM1: through qovgoto below).
int32_t WriteJumpToSlideScript(const std::string& folder, swf::MovieFilePair& pair, int32_t slide,
                               uint32_t frame, FrameScriptFlags* flags);
// To "END" and play.
int32_t WriteGotoEndScript(const std::string& folder, swf::MovieFilePair& pair, uint32_t frame,
                           FrameScriptFlags* flags);
// Play from the label held in nextlabel (AVM1: through qovgoto below).
int32_t WriteGotoNextLabelScript(const std::string& folder, swf::MovieFilePair& pair,
                                 uint32_t frame, FrameScriptFlags* flags);
// When variable (read in target's timeline when target is not empty) equals value, go to the
// 0-based targetFrame and play.
int32_t WriteJumpIfVariableScript(const std::string& folder, swf::MovieFilePair& pair,
                                  std::string_view target, std::string_view variable, int32_t value,
                                  uint16_t targetFrame, uint32_t frame, FrameScriptFlags* flags);
// Divided output, the first frame of a slide's end sequence: when the copies of the slide stand
// loaded at depths 6 and 3 (the main movie's copyslide holds the slide), the playing copy goes to
// its last state ("LAST") and stops, and the main movie plays from nextlabel at once. AVM1: the
// playing copy is the clip at playingCopy; ActionScript 3: mainloader's content, which then takes
// no clicks.
int32_t WriteLeaveStandingCopiesScript(const std::string& folder, swf::MovieFilePair& pair,
                                       int32_t slide, std::string_view playingCopy, uint32_t frame,
                                       FrameScriptFlags* flags);
// The same frame, where the copies do not stand but the copy at 3's load in its last state is the
// latest started (waitlabel "startlabel3"): the copy at 6 has loaded and plays the slide, so it
// goes to its last state and stops, and the main movie goes to the 0-based lowerWaitFrame, the
// end sequence's wait for that load, instead of loading both copies again. ActionScript 3: also
// endframe, where a newer jump goes on.
int32_t WriteLeavePlayingCopyScript(const std::string& folder, swf::MovieFilePair& pair,
                                    int32_t slide, std::string_view playingCopy,
                                    uint16_t lowerWaitFrame, uint32_t frame,
                                    FrameScriptFlags* flags);
// AVM1 only (nothing when ScriptMode is 3 or AsOption is 1), the same frame, where the copies do
// not stand and the copy at 6's load is the latest started (waitlabel "startlabel6": the lead
// plays, or a newer jump meets the end sequence's own load): that load is to stop at the last
// state (startlabel6 "LAST"), the copy at 3 (movie into lowerHolder) starts to load in its last
// state meanwhile, the one waited for (waitlabel "startlabel3"), and the main movie goes to the
// 0-based upperWaitFrame, the end sequence's wait for its copies, instead of loading the copy at
// 6 again.
int32_t WriteWaitForUpperLoadAction(swf::MovieFilePair& pair, int32_t slide,
                                    uint16_t upperWaitFrame, std::string_view movie,
                                    std::string_view lowerHolder);
// ActionScript 3 only (nothing in AVM1), the same frame, where the copies do not stand and the
// copy that stands for the slide's change (readycopy) has loaded: it moves into the holder at 6
// (upperHolder) at its last state, taking no clicks, and the main movie goes to the 0-based
// lowerLoadFrame, the end sequence's load of the copy at 3, instead of loading the copy at 6 too.
int32_t AddLeaveReadyCopyScript(const std::string& folder, int32_t slide,
                                std::string_view upperHolder, uint16_t lowerLoadFrame,
                                uint32_t frame, FrameScriptFlags* flags);
// Divided output: from the frame a slide's change shows until the copy at 6 takes the slide over,
// the copy a viewer sees lies at a depth the closing frames empty, so a jump then would blank the
// movie area until the end sequence's loads. The main movie's jumphold is 1 there, and a jump
// asked meanwhile is held (jumphold 2, nextlabel set) until the copy at 6 plays.
inline constexpr const char* kJumpHoldVariable = "jumphold";
// AVM1: `go` (the jump to nowslide) where jumphold is not above 0; else jumphold becomes 2, and
// nextslide and prevslide those of the jump's target in nextlabel (as
// WriteJumpTargetNeighboursAction). The variables are the current target's, or members of the
// object `owner` pushes when not empty.
swf::Bytes HeldJumpOrGo(const swf::Bytes& go, const swf::Bytes& owner = {});
// ActionScript 3: the same as text, `main` the main movie's prefix ("mainmc.", "mc_parent.", "").
std::string HeldJumpOrGoText(std::string_view main, std::string_view go);
// A slide movie's jump to the main movie's end label of the slide (played), held there as above.
// AVM1 only (nothing in ScriptMode 3):
int32_t WriteParentHeldJumpAction(swf::MovieFilePair& pair, std::string_view label);
// ActionScript 3 only (nothing in ScriptMode 1):
int32_t AddParentHeldJumpScript(const std::string& folder, std::string_view label, uint32_t frame,
                                FrameScriptFlags* flags);
// The frame where the copy at 6 takes the slide over: a held jump goes to nowslide now, and
// jumps are no longer held.
int32_t WriteAnswerHeldJumpScript(const std::string& folder, swf::MovieFilePair& pair,
                                  uint32_t frame, FrameScriptFlags* flags);
// AVM1 only: the timeline at target to the label by GoToLabel, then Play when the flag is 1.
int32_t WriteTargetGotoLabelAction(swf::MovieFilePair& pair, std::string_view label,
                                   std::string_view target, uint8_t play);
// Both modes: the same, or target + ".gotoAndPlay(\"label\");\r\n" (gotoAndStop for flag 0).
int32_t WriteTargetGotoLabelScript(const std::string& folder, swf::MovieFilePair& pair,
                                   std::string_view label, std::string_view target, uint8_t play,
                                   uint32_t frame, FrameScriptFlags* flags);
// ActionScript 3 only (nothing in ScriptMode 1): the loading main movie to the label.
int32_t AddParentGotoLabelScript(const std::string& folder, std::string_view label, uint8_t play,
                                 uint32_t frame, FrameScriptFlags* flags);
// The movie's variable copied into the same-named variable of the loading main movie.
int32_t WriteCopyVariableToParentScript(const std::string& folder, swf::MovieFilePair& pair,
                                        std::string_view variable, uint32_t frame,
                                        FrameScriptFlags* flags);
// The send at the end of a slide movie whose main movie goes on ahead (WriteGoOnAheadScript):
// the main movie's endwait = 0 (it may wait for this end). ActionScript 3: that when it went
// (earlysent = 1 here), else the main movie to the label; ActionScript 1 main movies read an end
// that came before their rest frame from the copy's frame there.
int32_t WriteSendAfterEarlyScript(const std::string& folder, swf::MovieFilePair& pair,
                                  std::string_view label, uint32_t frame, FrameScriptFlags* flags);
// The loading main movie's endwait = 0: a slide movie that sent it on early leaves by another way
// (a jump to a slide through "%d.END") and will not reach its end.
int32_t WriteClearParentEndWaitScript(const std::string& folder, swf::MovieFilePair& pair,
                                      uint32_t frame, FrameScriptFlags* flags);
// What an ActionScript 3 main movie's wait for a loaded slide movie waits for: the load alone
// (then on through the frame after), the load and the slide before's end (then on to the frame
// after that), or both and on through the frame after (the slide's last state a frame longer).
enum class HoldUntil { Loaded = 0, SlideEnd = 1, SlideEndAndAFrame = 2 };
// ActionScript 3: a main movie's wait in its frame waitFrame (0-based) for what `until` names.
// When it is not there yet, the main movie stops and the handler onHoldFrame (written once,
// handlerWritten) looks again at the end of each frame while the main movie stands there.
int32_t AddStopUntilLoadedScript(const std::string& folder, uint16_t waitFrame, HoldUntil until,
                                 bool& handlerWritten, uint32_t frame, FrameScriptFlags* flags);
// AVM1: a main movie's wait for a loaded slide movie that also waits for the slide before it to
// end: go to the 0-based targetFrame and play when wait is 1 and endwait is not 1.
int32_t WriteJumpIfLoadedAndEndedAction(swf::MovieFilePair& pair, uint16_t targetFrame);
// Its second frame: back to the 0-based waitFrame unless the same holds (then on).
int32_t WriteLoopUntilLoadedAndEndedAction(swf::MovieFilePair& pair, uint16_t waitFrame);
// The same two frames for a change without a transition, which shows the slide before's last
// state a frame after its end: once both hold the first sets afterend = 1 and plays on, and the
// second goes on to the frame after the wait at once when afterend is 1, else by playing on.
// lastFrame: the second frame, which goes back to the 0-based waitFrame while they do not hold.
int32_t WriteWaitLoadedEndedAndAFrameAction(swf::MovieFilePair& pair, uint16_t waitFrame,
                                            bool lastFrame);
// First frame of a slide movie: pause = 0, the parent's wait = 1, stop at the label held in the
// parent's variable named by startlabelname (73 action bytes). ActionScript 3: "PLAY" there stops
// at "READY" (WriteReadyPlayOnScript).
int32_t WriteSlideMovieStartScript(const std::string& folder, swf::MovieFilePair& pair,
                                   uint32_t frame, FrameScriptFlags* flags);
// ActionScript 3, the script of a slide movie's "READY" frame, after the frame's own: a copy the
// main movie shows as it has loaded ("PLAY") plays on from the frame after, the sound's, at once,
// and only once (the parent's variable becomes "READY"). Text: "if (mc_parent!=null &&
// mc_parent[startlabelname]==\"PLAY\"){\r\nmc_parent[startlabelname]=\"READY\";\r\n
// gotoAndPlay(currentFrame+1);\r\n}\r\n".
int32_t WriteReadyPlayOnScript(const std::string& folder, uint32_t frame,
                               FrameScriptFlags* flags);
// wait = 0 and startlabel3 (startlabel6) = "LAST", staged in the action scratch file in AVM1.
// Report nothing (0).
int32_t WriteStartLabel3LastScript(const std::string& folder, swf::MovieFilePair& pair,
                                   uint32_t frame, FrameScriptFlags* flags);
int32_t WriteStartLabel6LastScript(const std::string& folder, swf::MovieFilePair& pair,
                                   uint32_t frame, FrameScriptFlags* flags);

// ---- Jumps to a label held in a variable (AVM1) ----
// Some players (Ruffle) read a frame string holding "." ("2.0", "2.END") as a clip path and a
// frame and go nowhere, so such jumps go through _global.qovgoto(c, l): one fixed GoToLabel and
// Play on clip c per listed label; any other label (or one past the 16-bit function body) by its
// frame string, as the Flash Player takes it.
inline constexpr const char* kGotoLabelFunction = "qovgoto";
// "END", then "%d.0" and "%d.END" of every slide: what nextlabel and nowslide hold.
std::vector<std::string> MovieJumpLabels(uint32_t slideCount);
// The DoAction body defining the function; *listed (when given) counts the labels that fit.
swf::Bytes GotoLabelFunctionActions(std::span<const std::string> labels, size_t* listed);
// ScriptMode 1 only: the main movie's definition over MovieJumpLabels, logged when not all fit.
int32_t WriteMovieGotoLabelFunction(swf::MovieFilePair& pair, uint32_t slideCount);
// The call with the label on the stack: clipPath's value as c, the result popped.
void AppendGotoLabelCall(swf::Bytes& actions, std::string_view clipPath);

}  // namespace assembly
