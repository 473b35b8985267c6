// Small timeline scripts in the two script back ends: ScriptMode 1 writes AVM1 action records in
// a DoAction tag (nothing when AsOption is 1: the user's compiled actions replace them); any other
// mode hands ActionScript 3 text to the frame's script (AddFrameScript). Settings are read at
// every call. Also the action scratch file "action.dat" and the first-frame stream.
//
// Results: 0 or the first write error of the tag; the ActionScript 3 branches return 0.
// AVM1 frames are 0-based; the ActionScript 3 texts name the 1-based frame.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/assembly/as3sections.h"
#include "engine/swf/output.h"

namespace assembly {

// True when the AVM1 writers of the generated scripts write: ScriptMode 1 and AsOption not 1.
bool WritesAvm1Scripts();
// ScriptMode 1 (AVM1).
bool Avm1Mode();
// The AVM1-only writers test for the ActionScript 3 mode itself, not for "not AVM1": neither
// ScriptMode 3 nor AsOption 1.
bool WritesAvm1OnlyActions();

// Action records setting the variable name to the integer value.
void PushIntegerVariable(swf::Bytes& body, std::string_view name, int32_t value);

// DoAction of the action records in body (End included), short or long header by its length.
int32_t WriteDoAction(swf::MovieFilePair& pair, const swf::Bytes& body);

// name = value. Text: name + "=" + value + ";\r\n".
int32_t WriteSetVariableIntLongForm(const std::string& folder, swf::MovieFilePair& pair,
                                    std::string_view name, int32_t value, uint32_t frame,
                                    FrameScriptFlags* flags);
// Plays the timeline at target. Text: target + ".play();\r\n".
int32_t WriteTargetPlayScript(const std::string& folder, swf::MovieFilePair& pair,
                              std::string_view target, uint32_t frame, FrameScriptFlags* flags);
// Plays the slide movie's copy at target that stands at its first frame (START, READY) from the
// frame after it, which starts the slide's sound, in the same player frame: the sound starts with
// the slide's first picture, while the copies that stand at the first frame stay silent. After
// the jump the player holds the copy a frame, so an ActionScript 3 copy keeps the frames of one
// movie; an ActionScript 1 slide movie has that frame of its own (the same picture). Text:
// target + ".nextFrame();\r\n" + target + ".play();\r\n".
int32_t WriteSoundFramePlayScript(const std::string& folder, swf::MovieFilePair& pair,
                                  std::string_view target, uint32_t frame,
                                  FrameScriptFlags* flags);
// ActionScript 1: plays the timeline at target from the frame the one at leader stands in, and
// stops the leader there (a copy taking over from another that played while it loaded).
int32_t WriteTargetPlayFromScript(swf::MovieFilePair& pair, std::string_view target,
                                  std::string_view leader);
// ActionScript 1: whether the slide movie's copy in the holder takes a viewer's clicks. One that
// does not takes none with its buttons: its holder gets a press handler that does nothing (and no
// hand cursor), which the player gives the clicks on the copy to instead; taking them deletes it.
int32_t WriteCopyTakesClicksAction(swf::MovieFilePair& pair, std::string_view holder, bool takes);
// qovclick = new Sound(owner); qovclick.attachSound(sound); qovclick.start(): an exported sound
// of the movie that owns the clip the owner actions push.
void AppendStartSoundActions(swf::Bytes& body, const swf::Bytes& owner, std::string_view sound);
// A jump button of a slide movie's copy: its area in the copy's own pixels (right and bottom
// excluded), the label it sets as nextlabel and its click sound exported by the main movie ("" for
// none).
struct CopyJumpArea {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::string label;
  std::string sound;
  std::string address, target;  // a web link's, in place of a label
};
// ActionScript 1: the copy in the holder takes no clicks with its buttons (as
// WriteCopyTakesClicksAction with takes false), but its holder's press handler answers a press
// inside one of the areas as that jump button would, with the jump the copy passes on: the
// sound, the main movie's nextlabel set and the main movie to endLabel (through the label
// function qovgoto); an area without a label plays its sound alone, and opens its web link's
// address. No areas: the handler does nothing.
int32_t WriteCopyAnswersJumpsAction(swf::MovieFilePair& pair, std::string_view holder,
                                    std::span<const CopyJumpArea> areas,
                                    std::string_view endLabel);
// The main movie's rest frame of a slide that plays in the copy at holder (ActionScript 3: the
// copy "mainloader" shows): the main movie plays on into the next slide's loads instead of
// stopping and waits there for the slide's end (endwait = 1), which the copy's send clears. Not
// when the copy has already moved the main movie elsewhere: frame is the rest frame's index.
// ActionScript 3 marks the copy as having sent the main movie on (earlysent = 1 in it); an
// ActionScript 1 copy that stands at or past copySend (counted from 1, the frame of its send) has
// ended the slide, and no wait is set. The HTML5 display list still stops here. Text:
// "if (currentFrame==" + frame + 1 + "){\r\nMovieClip(mainloader.content).earlysent=1;\r\n
// endwait=1;\r\n}\r\n".
int32_t WriteGoOnAheadScript(const std::string& folder, swf::MovieFilePair& pair,
                             std::string_view holder, uint16_t copySend, uint16_t frame,
                             FrameScriptFlags* flags);
// The rest frame of a show's last slide: stops, as WriteStopScript; in ActionScript 1 the main
// movie goes on to label instead when the copy at holder stands at or past copySend (as above).
int32_t WriteStopUnlessEndedScript(const std::string& folder, swf::MovieFilePair& pair,
                                   std::string_view holder, uint16_t copySend,
                                   std::string_view label, uint32_t frame, FrameScriptFlags* flags);
// The root timeline to a label (play flag nonzero: play, else stop). Text:
// root.gotoAndPlay("label"); or root.gotoAndStop("label"); with the label escaped.
int32_t WriteRootGotoLabelScript(const std::string& folder, swf::MovieFilePair& pair,
                                 std::string_view label, uint8_t play, uint32_t frame,
                                 FrameScriptFlags* flags);
// 07 03 81 02 00 <target> 06 00. Text: "gotoAndPlay(" + target + 1 + ");\r\n".
int32_t WriteGotoFramePlayScript(const std::string& folder, swf::MovieFilePair& pair,
                                 uint16_t targetFrame, uint32_t frame, FrameScriptFlags* flags);
// "<stop/>" display line in both modes, then 02 03 07 00. Text: "stop();".
int32_t WriteStopScript(const std::string& folder, swf::MovieFilePair& pair, uint32_t frame,
                        FrameScriptFlags* flags);
// AVM1 only (nothing when ScriptMode is exactly 3 or AsOption is 1): 02 03 07 00.
int32_t WriteStopAction(swf::MovieFilePair& pair);
// AVM1 only, as WriteStopAction: 07 03 81 02 00 <frame> 06 00.
int32_t WriteGotoFramePlayAction(swf::MovieFilePair& pair, uint16_t targetFrame);
// In a clip's own timeline: 07 03 81 02 00 <target> 06 00; text clip + ".gotoAndPlay(" +
// target + 1 + ");" as the clip's frame function of the frame (AddPrefixedFrameFunction).
int32_t WriteClipLoopScript(const std::string& folder, swf::MovieFilePair& pair,
                            std::string_view clip, uint16_t targetFrame, uint16_t frame);
// Text "root.gotoAndPlay(" + target + 1 + ");" whatever the mode, unless AsOption is 1.
int32_t AddRootGotoFramePlayScript(const std::string& folder, uint16_t targetFrame, uint32_t frame,
                                   FrameScriptFlags* flags);

// folder + "action.dat", created anew and registered (with its twin while the display list is
// on). The caller writes bare action records ending with End.
swf::MovieFilePair CreateActionScratchFile(const std::string& folder);
// Closes the scratch pair and wraps "action.dat" into one DoAction (nothing, 0, when AsOption is
// 1 or ScriptMode is 3). 1 when the file cannot be read or its writes failed.
int32_t WriteDoActionFromScratchFile(const std::string& folder, swf::MovieFilePair& pair,
                                     swf::MovieFilePair& scratch);
// folder + "FRAME1.DAT": the tags of an ActionScript 3 movie's first frame, spliced in ahead of
// the compiled script.
swf::MovieFilePair CreateFrame1Stream(const std::string& folder);

}  // namespace assembly

// The two writers below belong with the timeline scripts (their ActionScript 3 branch is a frame
// script) but keep the swf names that their callers and the library's symbols already have.
namespace swf {

// name = value: in ActionScript 3 mode registered as frame script text (result ignored), else a
// DoAction (nothing when user scripts replace the generated ones).
int32_t WriteSetVariableInt(const std::string& workFolder, MovieFilePair& pair,
                            std::string_view name, int32_t value, uint32_t frame,
                            assembly::FrameScriptFlags* flags);
int32_t WriteSetVariableString(const std::string& workFolder, MovieFilePair& pair,
                               std::string_view name, std::string_view value, uint32_t frame,
                               assembly::FrameScriptFlags* flags);

}  // namespace swf
