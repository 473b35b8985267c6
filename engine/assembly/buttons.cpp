/*
 * Makes the buttons of a movie in two forms: tags with bytecode (DefineButton, DefineButton2,
 * DefineButtonSound), and ActionScript 3 handler text for a sprite instance named after its id.
 * The Write functions with a <btn> line send it to the display list first, and with AsOption 1
 * they stop there; some of them then choose the form by Avm1Mode. The Add functions only produce
 * handler text, sound classes and display lines. A jump inside the movie stores its target in
 * nextlabel and plays from the slide's end label, while a jump between slide movies opens the
 * other movie's file.
 */
#include "engine/assembly/buttons.h"

#include <array>

#include "engine/assembly/as3compile.h"
#include "engine/assembly/labels.h"
#include "engine/assembly/sprites.h"
#include "engine/assembly/timelinescripts.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/textconv.h"
#include "engine/input/hyperlink.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/matrix.h"
#include "engine/swf/records.h"
#include "platform/codepage.h"

namespace assembly {

namespace {

// With the hit test bit set too, the shown character is also the area that reacts to the mouse.
constexpr uint8_t kAllStates = 0x0F;      // hit test, down, over, up
constexpr uint8_t kVisibleStates = 0x07;  // down, over, up
constexpr uint8_t kHitState = 0x08;
constexpr uint16_t kIdleToOverUp = 0x0001;

// Writers test this after their <btn> line, so that with AsOption 1 the line still goes out but no
// tag or handler follows. Writers without such a line test it first.
bool AsOptionSet() { return driver::Settings().AsOption == 1; }

// Character ids are 16 bits wide in the file, so tags, lines and names all pass through this cut
// and agree with each other; 65537 would become 1 in each of them.
uint16_t Id(int32_t id) { return static_cast<uint16_t>(id); }

// The line goes out first; its failure ends the writer.
int32_t WriteButtonLine(swf::MovieFilePair& pair, const std::string& line) {
  // With the display list off this counts as success, so the caller goes on to its tag or script.
  if (!swf::DisplayListOn()) return 0;
  return swf::WriteDisplayLine(pair, line);
}

// The second field is the id less one, taken as a signed int so that id 0 gives -1 and not 65535.
// Id 12, slide 3 and sound 40 give "<btn>12,11,sound,3,40</btn>".
std::string SoundLine(int32_t id, int32_t slide, int32_t clickSoundId) {
  return swf::Format("<btn>%u,%d,sound,%d,%u</btn>", Id(id), int32_t{Id(id)} - 1, slide,
                     static_cast<unsigned>(Id(clickSoundId)));
}

// BUTTONRECORD at depth 1 with the matrix (0, 0); DefineButton2 adds an empty colour transform.
void ButtonRecord(swf::Bytes& body, uint8_t states, int32_t characterId, bool withCxform) {
  swf::WriteU8(body, states);
  swf::WriteU16(body, Id(characterId));
  swf::WriteU16(body, 1);
  swf::WriteTranslateMatrix(body, 0, 0);
  // A DefineButton record has no such field; a byte too many there would be read as the start of
  // the next record.
  if (withCxform) swf::WriteCxformNone(body);
}

// GoToLabel (0x8C) of the label and its zero byte.
void GotoLabelAction(swf::Bytes& body, const std::string& label) {
  swf::WriteU8(body, 0x8C);
  // Action codes from 0x80 up carry a 16-bit length, which here includes the zero byte: "3.LAST"
  // is 6 characters and gives 7.
  swf::WriteU16(body, static_cast<uint16_t>(label.size() + 1));
  swf::WriteBytes(body, label.data(), label.size());
  swf::WriteU8(body, 0);
}

// GetURL (0x83): the address bytes (with their zero) and the target with its zero.
void GetUrlAction(swf::Bytes& body, const std::string& addressWithZero, const std::string& target) {
  swf::WriteU8(body, 0x83);
  // The address brings its own zero byte and the target does not, hence the single 1: "2.swf" with
  // its zero is 6, "_self" is 5, and the length is 12.
  swf::WriteU16(body, static_cast<uint16_t>(addressWithZero.size() + target.size() + 1));
  swf::WriteBytes(body, addressWithZero.data(), addressWithZero.size());
  swf::WriteBytes(body, target.data(), target.size());
  swf::WriteU8(body, 0);
}

// The exported sound of the movie one timeline up, owned by it (AppendStartSoundActions).
void StartParentSoundActions(swf::Bytes& body, const std::string& sound) {
  // The owner is handed over as actions that look up _parent, not as a name, because the sound
  // belongs to the timeline above the button's.
  swf::Bytes owner;
  swf::WriteActionPushString(owner, "_parent");
  swf::WriteActionGetVariable(owner);
  AppendStartSoundActions(body, owner, sound);
}

// nextlabel = label; to the slide-end label; play.
void JumpActions(swf::Bytes& body, const std::string& label, const std::string& endLabel) {
  // SetVariable takes the value from the top of the stack and the name from below it, so the name
  // is pushed first. The variable is set before the playhead moves. GoToLabel leaves the timeline
  // stopped, and Play sets it going again.
  swf::WriteActionPushString(body, "nextlabel");
  swf::WriteActionPushString(body, label);
  swf::WriteActionSetVariable(body);
  GotoLabelAction(body, endLabel);
  swf::WriteActionPlay(body);
}

// DefineButton: id, the records, end of records, the actions, ActionEnd.
int32_t WriteDefineButton(swf::MovieFilePair& pair, int32_t buttonId, const swf::Bytes& records,
                          const swf::Bytes& actions) {
  swf::Bytes body;
  swf::WriteU16(body, Id(buttonId));
  body.insert(body.end(), records.begin(), records.end());
  // A zero where the state flags would stand ends the record list; without it the player would
  // read the actions as more records.
  swf::WriteU8(body, 0);
  body.insert(body.end(), actions.begin(), actions.end());
  swf::WriteU8(body, 0);
  return swf::WriteTag(pair, swf::kTagDefineButton, body);
}

int32_t WriteSingleRecordButton(swf::MovieFilePair& pair, int32_t characterId, int32_t buttonId,
                                const swf::Bytes& actions) {
  swf::Bytes records;
  ButtonRecord(records, kAllStates, characterId, false);
  return WriteDefineButton(pair, buttonId, records, actions);
}

// The HTML5 player has no mouse-over behaviours: to it a button without a click line is its
// character, as the ActionScript 3 form's one-frame sprite of the character shows it.
void WriteShowOnlyLines(swf::MovieFilePair& pair, int32_t characterId, int32_t buttonId) {
  if (!swf::DisplayListOn()) return;
  // The sprite takes the button's own id and holds the character in its single frame, so the id
  // means the same thing in the display list as in the tags.
  swf::WriteDisplayLine(pair, swf::Format("<sprite id=\"%u\" count=\"1\">", Id(buttonId)));
  swf::WriteDisplayLine(pair, swf::Format("<po>1,%u,0,0,,,0,255</po>", Id(characterId)));
  swf::WriteDisplayLine(pair, "<showframe/>");
  swf::WriteDisplayLine(pair, "</sprite>");
}

// DefineButton2 with one record and one IdleToOverUp condition.
int32_t WriteOverButton(swf::MovieFilePair& pair, int32_t characterId, int32_t buttonId,
                        const swf::Bytes& actions) {
  WriteShowOnlyLines(pair, characterId, buttonId);
  swf::Bytes records;
  ButtonRecord(records, kAllStates, characterId, true);
  // The end byte is put into records, not into body, so that the offset below counts it.
  swf::WriteU8(records, 0);
  swf::Bytes body;
  swf::WriteU16(body, Id(buttonId));
  swf::WriteU8(body, 0);                                           // not a menu button
  // The offset is measured from its own field, so its 2 bytes are added to the records and their
  // end byte: 9 bytes of records give 11.
  swf::WriteU16(body, static_cast<uint16_t>(2 + records.size()));  // to the condition record
  body.insert(body.end(), records.begin(), records.end());
  // This size field would give the distance to a following condition; 0 says there is none.
  swf::WriteU16(body, 0);  // the last condition record
  swf::WriteU16(body, kIdleToOverUp);
  body.insert(body.end(), actions.begin(), actions.end());
  swf::WriteU8(body, 0);
  return swf::WriteTag(pair, swf::kTagDefineButton2, body);
}

// DefineButtonSound: OverUpToIdle, IdleToOverUp, OverUpToOverDown, OverDownToOverUp.
int32_t WriteButtonSound(swf::MovieFilePair& pair, int32_t buttonId, int32_t overSoundId,
                         int32_t clickSoundId) {
  swf::Bytes body;
  swf::WriteU16(body, Id(buttonId));
  // The four slots have a fixed order, so unused ones are still written as 0. A slot with a sound
  // is followed by a sound info byte, here 0 for plain playing, and an empty slot has none. Over
  // sound 7 without a click sound gives 2 + 2 + 3 + 2 + 2 = 11 bytes.
  for (int32_t sound : {0, overSoundId, clickSoundId, 0}) {
    swf::WriteU16(body, Id(sound));
    if (Id(sound) != 0) swf::WriteU8(body, 0);
  }
  return swf::WriteTag(pair, swf::kTagDefineButtonSound, body);
}

// Just the text in the middle is escaped. Head and tail are source code whose own quotes have to
// stay, so variable text must not be put into them.
std::string QuotedCall(const char* head, const std::string& text, const char* tail) {
  return head + EscapeAs3String(text) + tail;
}

// A next-step button's jump; a further click before the player's next frame goes one step on
// (a double click makes two steps, as a button's own actions do). The last-label buttons need
// none: the button at "%d.LAST" is the one clicked.
std::string ClickJumpBody(const std::string& folder, const std::string& label) {
  // The returned text calls clickahead, so the functions behind it are added to the same folder
  // here.
  AddClickAheadFunctions(folder);
  return QuotedCall("gotoAndPlay(\"", label, "\");") +
         QuotedCall("clickahead(\"", label, "\");\r\n");
}

// Labels that must fit the jump buttons' 12-byte text buffers.
bool FitsButtonLabels(const std::string& label, const std::string& endLabel) {
  if (label.size() <= kMaxButtonLabelLength && endLabel.size() <= kMaxButtonLabelLength) {
    return true;
  }
  driver::LogError("jump button refused: label \"" + label.substr(0, 64) + "\" or \"" + endLabel +
                   "\" longer than 11 characters");
  return false;
}

// The part of a slide label before its first "."; false for a label without one.
bool SlideOfLabel(const std::string& label, std::string& slide) {
  // "12.LAST" gives "12". "END" has no dot and gives false, which is why callers that accept "END"
  // test for it before they come here.
  const size_t dot = label.find('.');
  if (dot == std::string::npos) return false;
  slide = label.substr(0, dot);
  return true;
}

int32_t WriteJumpButton(swf::MovieFilePair& pair, int32_t characterId, int32_t slide,
                        const std::string& label, int32_t buttonId, bool over,
                        const std::string& sound = {}) {
  // Both label lengths are tested before any byte is made, so a refused button returns 1 and
  // writes nothing. The sound, if there is one, starts ahead of the jump in the same action list.
  // The over form gets no sound from its caller.
  const std::string endLabel = SlideEndLabel(slide);
  if (!FitsButtonLabels(label, endLabel)) return 1;
  swf::Bytes actions;
  if (!sound.empty()) StartParentSoundActions(actions, sound);
  JumpActions(actions, label, endLabel);
  if (over) return WriteOverButton(pair, characterId, buttonId, actions);
  return WriteSingleRecordButton(pair, characterId, buttonId, actions);
}

std::string MovieAddress(const std::string& slidePart) { return slidePart + ".swf"; }

// Address and target of a link as its GetURL record holds them: the encoded address in UTF-8
// with its zero byte, and the link target. False (logged) when either does not fit.
bool LinkRecordTexts(const std::string& address, const std::string& target,
                     std::string& utf8Address, std::string& linkTarget) {
  const std::string encoded = driver::EncodeHyperlinkUrl(address);
  std::array<char, kMaxLinkAddressUtf8 + 1> buffer{};
  // The count includes the zero byte, so the text assigned below already ends with it and
  // GetUrlAction adds none to the address. The buffer is the length limit as well: an address that
  // does not fit comes back as 0 or less and is refused.
  const int32_t n =
      driver::AnsiToUtf8(encoded.c_str(), buffer.data(), static_cast<int32_t>(buffer.size()));
  if (n <= 0) {
    driver::LogError(
        "link button refused: the address does not convert to UTF-8 within 1024 "
        "bytes: " +
        encoded.substr(0, 128));
    return false;
  }
  // The target is worked out from the address as given, not from its encoded form.
  linkTarget = driver::GetLinkTarget(address, target);
  if (linkTarget.size() > kMaxLinkTargetLength) {
    driver::LogError("link button refused: target longer than 19 characters: " +
                     linkTarget.substr(0, 64));
    return false;
  }
  utf8Address.assign(buffer.data(), static_cast<size_t>(n));
  return true;
}

bool AppendLinkAction(swf::Bytes& body, const std::string& address, const std::string& target) {
  std::string utf8Address, linkTarget;
  if (!LinkRecordTexts(address, target, utf8Address, linkTarget)) return false;
  GetUrlAction(body, utf8Address, linkTarget);
  return true;
}

// "\" doubled for the display line of the ActionScript 3 link; a trail byte of a double-byte
// character is part of it and stays single.
std::string DoubleBackslashes(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The bytes 0x83 0x5C are one character and are copied as a pair, while a 0x5C on its own
    // comes out twice. A lead byte that is the last byte of the text has no partner and is copied
    // alone.
    if (platform::codepage::IsLeadByte(c) && i + 1 < text.size()) {
      out += text[i];
      out += text[++i];
      continue;
    }
    out += text[i];
    if (c == '\\') out += '\\';
  }
  return out;
}

// The source text form of JumpActions: the target goes into nextlabel before the playhead leaves
// for the end label. The end label is made from the slide number and needs no escaping.
std::string JumpBody(const std::string& label, int32_t slide) {
  return QuotedCall("nextlabel=\"", label, "\";\r\n") + "gotoAndPlay(\"" + SlideEndLabel(slide) +
         "\");\r\n";
}

// Address and target are escaped here, so callers pass them unescaped; text escaped beforehand
// would reach the player with extra backslashes.
std::string NavigateBody(const std::string& address, const std::string& target) {
  return QuotedCall("url_obj=new URLRequest(\"", address, "\");") +
         QuotedCall("navigateToURL(url_obj,\"", target, "\");") + "delete url_obj;";
}

int32_t AddJumpScript(const std::string& folder, int32_t spriteId, int32_t slide,
                      const std::string& label, uint32_t bit) {
  // This route takes no frame number: the handler is collected with the BEFOREANIM statements
  // instead of being registered for a frame.
  AddButtonHandlerBeforeAnim(folder, JumpBody(label, slide), ButtonInstanceName(spriteId), bit, "");
  return 0;
}

int32_t AddJumpScriptToMovie(const std::string& folder, int32_t spriteId, int32_t slide,
                             const std::string& label, uint32_t bit) {
  // "END" stays inside the current movie and uses the ordinary jump. With any other label the part
  // before the dot names the file, so "4.LAST" opens "4.swf" in place of this movie. A label
  // without a dot adds nothing and still returns 0.
  if (label == "END") return AddJumpScript(folder, spriteId, slide, label, bit);
  std::string slidePart;
  if (!SlideOfLabel(label, slidePart)) return 0;
  AddButtonHandlerBeforeAnim(folder, NavigateBody(MovieAddress(slidePart), "_self"),
                             ButtonInstanceName(spriteId), bit, "");
  return 0;
}

std::string SoundClassName(int32_t soundId) {
  return swf::Format("SND%05u", static_cast<unsigned>(Id(soundId)));
}

// One class per DefineSound, however many buttons play it: a second declaration of the class
// stops the compiler.
void AddSoundClass(const std::string& folder, int32_t soundId) {
  // The id is looked up first and the class text is written last, after the symbol has been
  // listed. If listing fails no class is written, so the section holds no class without its
  // symbol.
  if (SymbolClassListed(folder, Id(soundId))) return;
  const std::string name = SoundClassName(soundId);
  if (AddSymbolClass(folder, Id(soundId), name) != 0) return;
  AppendOtherClassSection(folder, "public dynamic class " + name + " extends Sound{\r\n" +
                                      "public function " + name + "(){super();}\r\n" + "}\r\n");
}

std::string SoundBody(int32_t soundId) {
  // Each run makes a new object of the sound's class; sound 7 uses SND00007. The class has to be
  // declared through AddSoundClass, which the callers do before they add this text.
  return "sound_obj=new " + SoundClassName(soundId) + "();\r\n" + "sound_obj.play();\r\n";
}

int32_t WriteLastLabelButton(swf::MovieFilePair& pair, int32_t shownId, int32_t hitId,
                             bool separateHit, int32_t labelSlide, int32_t displaySlide,
                             int32_t buttonId, const std::string& folder, uint32_t frame,
                             FrameScriptFlags* flags, bool behaviour) {
  // The flag changes just the display line, which loses its action field without it; the tag or
  // handler that follows jumps either way.
  const std::string line =
      behaviour ? swf::Format("<btn>%u,%u,slide,%d</btn>", Id(buttonId), Id(shownId), displaySlide)
                : swf::Format("<btn>%u,%u,,</btn>", Id(buttonId), Id(shownId));
  if (int32_t rc = WriteButtonLine(pair, line); rc != 0) return rc;
  if (AsOptionSet()) return 0;
  const std::string label = SlideLastLabel(labelSlide);
  if (Avm1Mode()) {
    swf::Bytes records;
    // With a separate hit area the button shows one character and reacts over another, so the
    // states are split over two records: 0x07 and 0x08 together make the same 0x0F as the single
    // record.
    if (separateHit) {
      ButtonRecord(records, kVisibleStates, shownId, false);
      ButtonRecord(records, kHitState, hitId, false);
    } else {
      ButtonRecord(records, kAllStates, shownId, false);
    }
    swf::Bytes actions;
    GotoLabelAction(actions, label);
    swf::WriteActionPlay(actions);
    return WriteDefineButton(pair, buttonId, records, actions);
  }
  {
    // The <btn> line already describes this button, so the display list is paused while its sprite
    // is written. The braces end the pause before the handler is added.
    driver::DisplayListPause pause;
    WriteCharacterSprite(pair, folder, Id(shownId), Id(buttonId));
  }
  const std::string body = QuotedCall("gotoAndPlay(\"", label, "\");");
  // Without a flag table there is no frame to register the handler for, so it joins the BEFOREANIM
  // statements and frame is not used.
  if (flags == nullptr) {
    AddButtonHandlerBeforeAnim(folder, body, ButtonInstanceName(buttonId), kButtonClick, "");
  } else {
    AddButtonHandlerToFrame(folder, body, ButtonInstanceName(buttonId), frame, flags, kButtonClick,
                            "");
  }
  return 0;
}

}  // namespace

// Id 12 gives "S00012". Handlers find their sprite by this name, so the instance has to be placed
// under the same one.
std::string ButtonInstanceName(int32_t spriteId) {
  return swf::Format("S%05u", static_cast<unsigned>(Id(spriteId)));
}

int32_t WriteGotoLastLabelButton(swf::MovieFilePair& pair, int32_t shownId, int32_t labelSlide,
                                 int32_t displaySlide, int32_t buttonId, const std::string& folder,
                                 uint32_t frame, FrameScriptFlags* flags, int32_t division) {
  // Division 2 takes the action out of the display line only.
  return WriteLastLabelButton(pair, shownId, 0, false, labelSlide, displaySlide, buttonId, folder,
                              frame, flags, division != 2);
}

int32_t WriteBackgroundGotoLastLabelButton(swf::MovieFilePair& pair, int32_t visibleId,
                                           int32_t hitId, int32_t labelSlide, int32_t displaySlide,
                                           int32_t buttonId, const std::string& folder,
                                           uint32_t frame, FrameScriptFlags* flags) {
  return WriteLastLabelButton(pair, visibleId, hitId, true, labelSlide, displaySlide, buttonId,
                              folder, frame, flags, true);
}

// The instance name comes from the caller here and is not derived from buttonId, so it must be the
// name under which the new sprite is placed.
int32_t WritePlayButton(swf::MovieFilePair& pair, int32_t characterId, int32_t buttonId,
                        const std::string& folder, const std::string& instanceName, uint32_t frame,
                        FrameScriptFlags* flags) {
  const std::string line = swf::Format("<btn>%u,%u,play,</btn>", Id(buttonId), Id(characterId));
  if (int32_t rc = WriteButtonLine(pair, line); rc != 0) return rc;
  if (AsOptionSet()) return 0;
  if (Avm1Mode()) {
    swf::Bytes actions;
    swf::WriteActionPlay(actions);
    return WriteSingleRecordButton(pair, characterId, buttonId, actions);
  }
  {
    driver::DisplayListPause pause;
    WriteCharacterSprite(pair, folder, Id(characterId), Id(buttonId));
  }
  AddButtonHandlerToFrame(folder, "play();", instanceName, frame, flags, kButtonClick, "");
  return 0;
}

// The display ids go into the <btn> line alone; the bytecode button uses characterId and buttonId.
// The ActionScript 3 form writes no sprite: it puts the handler on the instance named after
// characterId, which has to be on the stage by then.
int32_t WriteNextStepButton(swf::MovieFilePair& pair, int32_t characterId, int32_t slide,
                            uint32_t step, int32_t buttonId, const std::string& folder,
                            uint32_t frame, FrameScriptFlags* flags, int32_t displayCharacterId,
                            int32_t displayButtonId) {
  const std::string label = BuildStepLabel(slide, step);
  const std::string line = swf::Format("<btn>%u,%u,label,%s</btn>", Id(displayButtonId),
                                       Id(displayCharacterId), label.c_str());
  if (int32_t rc = WriteButtonLine(pair, line); rc != 0) return rc;
  if (AsOptionSet()) return 0;
  if (Avm1Mode()) {
    swf::Bytes actions;
    GotoLabelAction(actions, label);
    swf::WriteActionPlay(actions);
    return WriteSingleRecordButton(pair, characterId, buttonId, actions);
  }
  AddButtonHandlerToFrame(folder, ClickJumpBody(folder, label), ButtonInstanceName(characterId),
                          frame, flags, kButtonClick, "");
  return 0;
}

int32_t WriteClickJumpButton(swf::MovieFilePair& pair, int32_t characterId, int32_t slide,
                             const std::string& label, int32_t buttonId) {
  return WriteClickJumpButtonWithMainSound(pair, characterId, slide, label, buttonId, "");
}

int32_t WriteClickJumpButtonWithMainSound(swf::MovieFilePair& pair, int32_t characterId,
                                          int32_t slide, const std::string& label, int32_t buttonId,
                                          const std::string& sound) {
  std::string line;
  // "END" keeps its name in the line, while a slide label is cut to its slide: "4.LAST" gives
  // "slide,4". A label that is neither ends here with 0 and no output.
  if (label == "END") {
    line = swf::Format("<btn>%u,%u,label,END</btn>", Id(buttonId), Id(characterId));
  } else {
    std::string slidePart;
    if (!SlideOfLabel(label, slidePart)) return 0;
    line =
        swf::Format("<btn>%u,%u,slide,%s</btn>", Id(buttonId), Id(characterId), slidePart.c_str());
  }
  // WriteJumpButton makes this test as well, but only after the line has gone out. Testing here
  // first keeps a refused button from leaving a <btn> line without its tag.
  if (!FitsButtonLabels(label, SlideEndLabel(slide))) return 1;
  if (int32_t rc = WriteButtonLine(pair, line); rc != 0) return rc;
  if (AsOptionSet()) return 0;
  return WriteJumpButton(pair, characterId, slide, label, buttonId, false, sound);
}

int32_t WriteOverJumpButton(swf::MovieFilePair& pair, int32_t characterId, int32_t slide,
                            const std::string& label, int32_t buttonId) {
  // Over buttons have no <btn> line; what the display list gets is the plain sprite from
  // WriteOverButton.
  if (AsOptionSet()) return 0;
  return WriteJumpButton(pair, characterId, slide, label, buttonId, true);
}

int32_t WriteClickJumpButtonToMovie(swf::MovieFilePair& pair, int32_t characterId, int32_t slide,
                                    const std::string& label, int32_t buttonId) {
  if (label == "END") return WriteClickJumpButton(pair, characterId, slide, label, buttonId);
  std::string slidePart;
  if (!SlideOfLabel(label, slidePart)) return 0;
  const std::string line =
      swf::Format("<btn>%u,%u,slide,%s</btn>", Id(buttonId), Id(characterId), slidePart.c_str());
  if (int32_t rc = WriteButtonLine(pair, line); rc != 0) return rc;
  if (AsOptionSet()) return 0;
  swf::Bytes actions;
  // The address needs its zero byte added, since GetUrlAction closes only the target. The label
  // itself does not go into the record, so its length is not limited here; slide matters just for
  // "END".
  GetUrlAction(actions, MovieAddress(slidePart) + std::string(1, '\0'), "_self");
  return WriteSingleRecordButton(pair, characterId, buttonId, actions);
}

int32_t WriteOverJumpButtonToMovie(swf::MovieFilePair& pair, int32_t characterId, int32_t slide,
                                   const std::string& label, int32_t buttonId) {
  if (AsOptionSet()) return 0;
  // Inside the movie the jump goes through labels; other slides are opened by address, as in the
  // click form.
  if (label == "END") return WriteOverJumpButton(pair, characterId, slide, label, buttonId);
  std::string slidePart;
  if (!SlideOfLabel(label, slidePart)) return 0;
  swf::Bytes actions;
  GetUrlAction(actions, MovieAddress(slidePart) + std::string(1, '\0'), "_self");
  return WriteOverButton(pair, characterId, buttonId, actions);
}

int32_t AddClickJumpScript(const std::string& folder, int32_t spriteId, int32_t slide,
                           const std::string& label) {
  // The click and over forms share their text and differ only in the event bit given to the
  // handler.
  return AddJumpScript(folder, spriteId, slide, label, kButtonClick);
}

int32_t AddOverJumpScript(const std::string& folder, int32_t spriteId, int32_t slide,
                          const std::string& label) {
  return AddJumpScript(folder, spriteId, slide, label, kButtonOver);
}

int32_t AddClickJumpScriptToMovie(const std::string& folder, int32_t spriteId, int32_t slide,
                                  const std::string& label) {
  return AddJumpScriptToMovie(folder, spriteId, slide, label, kButtonClick);
}

int32_t AddOverJumpScriptToMovie(const std::string& folder, int32_t spriteId, int32_t slide,
                                 const std::string& label) {
  return AddJumpScriptToMovie(folder, spriteId, slide, label, kButtonOver);
}

int32_t WriteClickLinkButton(swf::MovieFilePair& pair, int32_t characterId,
                             const std::string& address, const std::string& target,
                             int32_t buttonId) {
  std::string utf8Address, linkTarget;
  // The texts are checked before the line goes out, so a refused link returns 1 with nothing
  // written. The line shows the target as given, while the record holds the one from
  // GetLinkTarget.
  if (!LinkRecordTexts(address, target, utf8Address, linkTarget)) return 1;
  const std::string line = swf::Format("<btn>%u,%u,link,%s,%s</btn>", Id(buttonId), Id(characterId),
                                       driver::EncodeHyperlinkUrl(address).c_str(), target.c_str());
  if (int32_t rc = WriteButtonLine(pair, line); rc != 0) return rc;
  if (AsOptionSet()) return 0;
  swf::Bytes actions;
  GetUrlAction(actions, utf8Address, linkTarget);
  return WriteSingleRecordButton(pair, characterId, buttonId, actions);
}

int32_t WriteOverLinkButton(swf::MovieFilePair& pair, int32_t characterId,
                            const std::string& address, const std::string& target,
                            int32_t buttonId) {
  // Tested ahead of the link texts, so with AsOption 1 an address or target that is too long is
  // neither logged nor returned as an error.
  if (AsOptionSet()) return 0;
  std::string utf8Address, linkTarget;
  if (!LinkRecordTexts(address, target, utf8Address, linkTarget)) return 1;
  swf::Bytes actions;
  GetUrlAction(actions, utf8Address, linkTarget);
  return WriteOverButton(pair, characterId, buttonId, actions);
}

int32_t AddClickLinkScript(swf::MovieFilePair& pair, const std::string& folder, int32_t spriteId,
                           const std::string& address, const std::string& target) {
  // Backslashes are doubled for the display line alone. The handler gets the undoubled address,
  // because NavigateBody escapes it itself. The limits of the GetURL record do not apply, as the
  // link becomes source text.
  const std::string encoded = driver::EncodeHyperlinkUrl(address);
  const std::string line =
      swf::Format("<btn>%u,%d,link,%s,%s</btn>", Id(spriteId), int32_t{Id(spriteId)} - 1,
                  DoubleBackslashes(encoded).c_str(), target.c_str());
  if (int32_t rc = WriteButtonLine(pair, line); rc != 0) return rc;
  AddButtonHandlerBeforeAnim(folder, NavigateBody(encoded, driver::GetLinkTarget(address, target)),
                             ButtonInstanceName(spriteId), kButtonClick, "");
  return 0;
}

int32_t AddOverLinkScript(const std::string& folder, int32_t spriteId, const std::string& address,
                          const std::string& target) {
  // Uses the same text as the click link, but nothing goes to the display list, so no
  // MovieFilePair is needed.
  AddButtonHandlerBeforeAnim(
      folder,
      NavigateBody(driver::EncodeHyperlinkUrl(address), driver::GetLinkTarget(address, target)),
      ButtonInstanceName(spriteId), kButtonOver, "");
  return 0;
}

int32_t WritePlainButton(swf::MovieFilePair& pair, int32_t characterId, int32_t buttonId) {
  // In both cases not even the sprite lines are written. Otherwise the button has an empty action
  // list: it shows its character and takes the mouse, but does nothing.
  if (AsOptionSet() || driver::Settings().ScriptMode == 3) return 0;
  WriteShowOnlyLines(pair, characterId, buttonId);
  return WriteSingleRecordButton(pair, characterId, buttonId, {});
}

int32_t WriteClickOverSoundButton(swf::MovieFilePair& pair, int32_t buttonId, int32_t clickSoundId,
                                  int32_t overSoundId, int32_t slide) {
  // The line names the click sound only; the over sound is found in the tag alone. The tag adds
  // sounds to a button by its id and does not define the button.
  if (int32_t rc = WriteButtonLine(pair, SoundLine(buttonId, slide, clickSoundId)); rc != 0) {
    return rc;
  }
  if (AsOptionSet()) return 0;
  return WriteButtonSound(pair, buttonId, overSoundId, clickSoundId);
}

int32_t AddClickOverSoundScript(swf::MovieFilePair& pair, const std::string& folder,
                                int32_t spriteId, int32_t clickSoundId, int32_t overSoundId,
                                int32_t slide) {
  if (int32_t rc = WriteButtonLine(pair, SoundLine(spriteId, slide, clickSoundId)); rc != 0) {
    return rc;
  }
  // Both classes are declared before the handlers that create them. If the two ids are equal, the
  // lookup in AddSoundClass keeps the second call from declaring the class again.
  AddSoundClass(folder, clickSoundId);
  AddSoundClass(folder, overSoundId);
  AddButtonHandlerPairBeforeAnim(folder, SoundBody(clickSoundId), SoundBody(overSoundId),
                                 ButtonInstanceName(spriteId), kButtonClick | kButtonOver, "SOUND");
  return 0;
}

int32_t WriteClickSoundButton(swf::MovieFilePair& pair, int32_t buttonId, int32_t clickSoundId,
                              const std::string& folder, int32_t slide) {
  if (int32_t rc = WriteButtonLine(pair, SoundLine(buttonId, slide, clickSoundId)); rc != 0) {
    return rc;
  }
  if (AsOptionSet()) return 0;
  // This function picks the form itself: a tag with an empty over slot, or a class and a click
  // handler. The handler is attached to the instance named after buttonId.
  if (Avm1Mode()) return WriteButtonSound(pair, buttonId, 0, clickSoundId);
  AddSoundClass(folder, clickSoundId);
  AddButtonHandlerBeforeAnim(folder, SoundBody(clickSoundId), ButtonInstanceName(buttonId),
                             kButtonClick, "SOUND");
  return 0;
}

int32_t WriteOverSoundButton(swf::MovieFilePair& pair, int32_t buttonId, int32_t overSoundId) {
  if (AsOptionSet()) return 0;
  // The 0 leaves the click slot empty, so the sound plays only when the pointer moves onto the
  // button.
  return WriteButtonSound(pair, buttonId, overSoundId, 0);
}

int32_t AddOverSoundScript(const std::string& folder, int32_t spriteId, int32_t overSoundId) {
  // No display line is written for a sound on mouse-over, so this form needs just the class and
  // its handler.
  AddSoundClass(folder, overSoundId);
  AddButtonHandlerBeforeAnim(folder, SoundBody(overSoundId), ButtonInstanceName(spriteId),
                             kButtonOver, "SOUND");
  return 0;
}

}  // namespace assembly
