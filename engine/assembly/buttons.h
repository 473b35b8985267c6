// Buttons: a character the driver has defined (background picture, shape, hit-area rectangle of
// a hyperlinked text line) made to react to the mouse: go to the slide's last state, to the next
// build step, resume playing, jump to a label or to another slide movie, open a hyperlink, play
// a sound, on a click or when the mouse moves over it.
//
// AVM1 (ScriptMode 1): DefineButton (7), DefineButton2 (34, mouse over) or DefineButtonSound
// (17). ActionScript 3: the character becomes a one-frame sprite placed as "S%05d" of its id and
// the behaviour a handler registered through the button handler emitters.
//
// Order of work: the "<btn>" display line of the click behaviours first (display list on, both
// modes); then AsOption 1 suppresses the rest (the mouse-over and plain writers test it before
// anything; the ActionScript-3-only writers not at all). Ids, slides and steps are written as
// their low 16 bits. The AVM1 buttons without a click line (mouse-over and plain) write the
// display lines of the one-frame sprite that the ActionScript 3 form makes of their character,
// so the HTML5 player shows the character. Results: 0 or the first nonzero write result; the
// ActionScript 3 paths 0.
// Texts a button cannot hold (a jump label or slide-end label over 11 characters, a link target
// over 19, an address whose UTF-8 form exceeds 1023 bytes) are refused: logged, 1, nothing
// written.
#pragma once

#include <cstdint>
#include <string>

#include "engine/assembly/as3sections.h"
#include "engine/swf/output.h"

namespace assembly {

inline constexpr size_t kMaxButtonLabelLength = 11;
inline constexpr size_t kMaxLinkTargetLength = 19;
inline constexpr size_t kMaxLinkAddressUtf8 = 1023;

// "S%05d" of a sprite id.
std::string ButtonInstanceName(int32_t spriteId);

// Click: to "%d.LAST" of labelSlide and play. Division 2 gives the display line without a
// behaviour. In ActionScript 3 the click handler is registered for the frame, or, with no flags,
// for the slide's first frame (the before-animation section), where the slide places the button.
int32_t WriteGotoLastLabelButton(swf::MovieFilePair& pair, int32_t shownId, int32_t labelSlide,
                                 int32_t displaySlide, int32_t buttonId, const std::string& folder,
                                 uint32_t frame, FrameScriptFlags* flags, int32_t division);
// The same with a visible character (up, over, down) and a separate hit-area character.
int32_t WriteBackgroundGotoLastLabelButton(swf::MovieFilePair& pair, int32_t visibleId,
                                           int32_t hitId, int32_t labelSlide, int32_t displaySlide,
                                           int32_t buttonId, const std::string& folder,
                                           uint32_t frame, FrameScriptFlags* flags);
// Click: play.
int32_t WritePlayButton(swf::MovieFilePair& pair, int32_t characterId, int32_t buttonId,
                        const std::string& folder, const std::string& instanceName, uint32_t frame,
                        FrameScriptFlags* flags);
// Click: to the build step label "%d.%d" of slide and step + 1 and play.
int32_t WriteNextStepButton(swf::MovieFilePair& pair, int32_t characterId, int32_t slide,
                            uint32_t step, int32_t buttonId, const std::string& folder,
                            uint32_t frame, FrameScriptFlags* flags, int32_t displayCharacterId,
                            int32_t displayButtonId);

// AVM1 jumps: nextlabel = label, then play from the slide's end label "%d.END". A label other
// than "END" without "." is not a slide label: nothing is written (0) by the writers that look
// for it (all but WriteOverJumpButton).
int32_t WriteClickJumpButton(swf::MovieFilePair& pair, int32_t characterId, int32_t slide,
                             const std::string& label, int32_t buttonId);
int32_t WriteOverJumpButton(swf::MovieFilePair& pair, int32_t characterId, int32_t slide,
                            const std::string& label, int32_t buttonId);
// The click jump of a divided show's slide movie whose click sound the main movie holds, exported
// as `sound`: the click starts it as a sound of the main movie, then jumps. The jump unloads the
// slide movie, and every sound the slide movie started ends with it (its own button sound was
// never heard).
int32_t WriteClickJumpButtonWithMainSound(swf::MovieFilePair& pair, int32_t characterId,
                                          int32_t slide, const std::string& label, int32_t buttonId,
                                          const std::string& sound);
// Divided output: GetURL of the slide movie "<n>.swf" beside this one, "_self"; "END" goes to
// the plain writer.
int32_t WriteClickJumpButtonToMovie(swf::MovieFilePair& pair, int32_t characterId, int32_t slide,
                                    const std::string& label, int32_t buttonId);
int32_t WriteOverJumpButtonToMovie(swf::MovieFilePair& pair, int32_t characterId, int32_t slide,
                                   const std::string& label, int32_t buttonId);
// ActionScript 3 counterparts of the four jump writers.
int32_t AddClickJumpScript(const std::string& folder, int32_t spriteId, int32_t slide,
                           const std::string& label);
int32_t AddOverJumpScript(const std::string& folder, int32_t spriteId, int32_t slide,
                          const std::string& label);
int32_t AddClickJumpScriptToMovie(const std::string& folder, int32_t spriteId, int32_t slide,
                                  const std::string& label);
int32_t AddOverJumpScriptToMovie(const std::string& folder, int32_t spriteId, int32_t slide,
                                 const std::string& label);

// Hyperlinks: the address through EncodeHyperlinkUrl, the target through GetLinkTarget.
// The GetURL action of a link to the address (as given) in the target, as its button holds it;
// false (logged, nothing appended) when the address or the target does not fit.
bool AppendLinkAction(swf::Bytes& body, const std::string& address, const std::string& target);
int32_t WriteClickLinkButton(swf::MovieFilePair& pair, int32_t characterId,
                             const std::string& address, const std::string& target,
                             int32_t buttonId);
int32_t WriteOverLinkButton(swf::MovieFilePair& pair, int32_t characterId,
                            const std::string& address, const std::string& target,
                            int32_t buttonId);
int32_t AddClickLinkScript(swf::MovieFilePair& pair, const std::string& folder, int32_t spriteId,
                           const std::string& address, const std::string& target);
int32_t AddOverLinkScript(const std::string& folder, int32_t spriteId, const std::string& address,
                          const std::string& target);

// A button without actions (AVM1; nothing in ScriptMode 3), to carry sounds.
int32_t WritePlainButton(swf::MovieFilePair& pair, int32_t characterId, int32_t buttonId);
// Sounds (ids of defined sounds; 0 none).
int32_t WriteClickOverSoundButton(swf::MovieFilePair& pair, int32_t buttonId, int32_t clickSoundId,
                                  int32_t overSoundId, int32_t slide);
int32_t AddClickOverSoundScript(swf::MovieFilePair& pair, const std::string& folder,
                                int32_t spriteId, int32_t clickSoundId, int32_t overSoundId,
                                int32_t slide);
int32_t WriteClickSoundButton(swf::MovieFilePair& pair, int32_t buttonId, int32_t clickSoundId,
                              const std::string& folder, int32_t slide);
int32_t WriteOverSoundButton(swf::MovieFilePair& pair, int32_t buttonId, int32_t overSoundId);
int32_t AddOverSoundScript(const std::string& folder, int32_t spriteId, int32_t overSoundId);

}  // namespace assembly
