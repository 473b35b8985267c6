#include "engine/assembly/navigation.h"

#include "engine/assembly/labels.h"
#include "engine/assembly/movieload.h"
#include "engine/assembly/timelinescripts.h"
#include "engine/core/engine.h"
#include "engine/swf/records.h"

namespace assembly {

namespace {

constexpr const char* kParentLine =
    "mc_parent=MovieClip(root.loaderInfo.loader.parent.parent);\r\n";

bool Avm1Mode() { return driver::Settings().ScriptMode == 1; }

// The AVM1-only navigation writers test for the ActionScript 3 mode itself.
bool WritesAvm1OnlyActions() {
  const auto& s = driver::Settings();
  return s.ScriptMode != 3 && s.AsOption != 1;
}

void PushStringVariable(swf::Bytes& body, std::string_view name, std::string_view value) {
  swf::WriteActionPushString(body, name);
  swf::WriteActionPushString(body, value);
  swf::WriteActionSetVariable(body);
}

void PushIntegerVariable(swf::Bytes& body, std::string_view name, int32_t value) {
  swf::WriteActionPushString(body, name);
  swf::WriteActionPushInteger(body, value);
  swf::WriteActionSetVariable(body);
}

// GoToLabel (0x8C): the label and its zero byte.
void WriteActionGotoLabel(swf::Bytes& body, std::string_view label) {
  label = swf::UpToZero(label);
  swf::WriteU8(body, 0x8C);
  swf::WriteU16(body, static_cast<uint16_t>(label.size() + 1));
  swf::WriteBytes(body, label.data(), label.size());
  swf::WriteU8(body, 0);
}

swf::Bytes TargetGotoLabelBody(std::string_view label, std::string_view target, uint8_t play) {
  swf::Bytes body;
  swf::WriteActionSetTarget(body, target);
  swf::WriteActionPushString(body, label);
  swf::WriteActionGotoFrame2(body, play);
  swf::WriteActionSetTarget(body, "");
  swf::WriteActionEnd(body);
  return body;
}

int32_t WriteStartLabelLastScript(const std::string& folder, swf::MovieFilePair& pair,
                                  const char* variable, uint32_t frame, FrameScriptFlags* flags) {
  if (!Avm1Mode()) {
    AddFrameScript(folder, As3LoadSequenceStart(variable, "LAST"), frame, flags);
    return 0;
  }
  swf::MovieFilePair scratch = CreateActionScratchFile(folder);
  swf::Bytes body;
  PushIntegerVariable(body, "wait", 0);
  PushStringVariable(body, variable, "LAST");
  swf::WriteActionEnd(body);
  swf::WriteBytes(scratch, body);
  WriteDoActionFromScratchFile(folder, pair, scratch);
  return 0;
}

}  // namespace

SlideNeighbourLabels GetSlideNeighbourLabels(int32_t slide, int32_t lastSlide) {
  SlideNeighbourLabels labels;
  labels.next = slide == lastSlide ? std::string("END") : SlideStartLabel(slide + 1);
  labels.prev = slide == 1 ? std::string("1.0") : SlideStartLabel(slide - 1);
  labels.now = SlideEndLabel(slide);
  return labels;
}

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

int32_t AddSlideNavVariablesScript(const std::string& folder, int32_t slide, int32_t lastSlide,
                                   uint32_t frame, FrameScriptFlags* flags) {
  const SlideNeighbourLabels labels = GetSlideNeighbourLabels(slide, lastSlide);
  AddFrameScript(folder,
                 "nextslide=\"" + labels.next + "\";\r\n" + "prevslide=\"" + labels.prev +
                     "\";\r\n" + "nowslide=\"" + labels.now + "\";\r\n",
                 frame, flags);
  return 0;
}

int32_t WriteSlideSizeVariablesAction(swf::MovieFilePair& pair, int32_t width, int32_t height) {
  if (!WritesAvm1OnlyActions()) return 0;
  swf::Bytes body;
  PushIntegerVariable(body, "slidewidth", width);
  PushIntegerVariable(body, "slideheight", height);
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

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
  swf::WriteActionPushString(body, "nowslide");
  swf::WriteActionGetVariable(body);
  swf::WriteActionGotoFrame2(body, 1);
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

int32_t WriteGotoEndScript(const std::string& folder, swf::MovieFilePair& pair, uint32_t frame,
                           FrameScriptFlags* flags) {
  if (!Avm1Mode()) {
    AddFrameScript(folder, "root.gotoAndPlay(\"END\");", frame, flags);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes body;
  WriteActionGotoLabel(body, "END");
  swf::WriteActionPlay(body);
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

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
  swf::WriteActionGotoFrame2(body, 1);
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

int32_t WriteJumpIfVariableScript(const std::string& folder, swf::MovieFilePair& pair,
                                  std::string_view target, std::string_view variable, int32_t value,
                                  uint16_t targetFrame, uint32_t frame, FrameScriptFlags* flags) {
  target = swf::UpToZero(target);
  variable = swf::UpToZero(variable);
  if (!Avm1Mode()) {
    std::string text = "if (";
    if (!target.empty()) text += std::string(target) + ".";
    text += std::string(variable) + "==" + std::to_string(value) + ") {gotoAndPlay(" +
            std::to_string(static_cast<int32_t>(targetFrame) + 1) + ");}\r\n";
    AddFrameScript(folder, text, frame, flags);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes jump;  // skipped when the variable differs
  swf::WriteActionGotoFrame(jump, targetFrame);
  swf::WriteActionPlay(jump);
  swf::Bytes body;
  if (!target.empty()) swf::WriteActionSetTarget(body, target);
  swf::WriteActionPushString(body, variable);
  swf::WriteActionGetVariable(body);
  if (!target.empty()) swf::WriteActionSetTarget(body, "");
  swf::WriteActionPushInteger(body, value);
  swf::WriteActionEquals(body);
  swf::WriteActionNot(body);
  swf::WriteActionIf(body, static_cast<int16_t>(jump.size()));
  body.insert(body.end(), jump.begin(), jump.end());
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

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
    AddFrameScript(folder, std::string(target) + call + EscapeAs3String(label) + "\");\r\n", frame,
                   flags);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  return WriteDoAction(pair, TargetGotoLabelBody(label, target, play));
}

int32_t AddParentGotoLabelScript(const std::string& folder, std::string_view label, uint8_t play,
                                 uint32_t frame, FrameScriptFlags* flags) {
  if (Avm1Mode()) return 0;
  const char* call = play != 0 ? "mc_parent.gotoAndPlay(\"" : "mc_parent.gotoAndStop(\"";
  AddFrameScript(
      folder, std::string(kParentLine) + call + EscapeAs3String(swf::UpToZero(label)) + "\");\r\n",
      frame, flags);
  return 0;
}

int32_t WriteCopyVariableToParentScript(const std::string& folder, swf::MovieFilePair& pair,
                                        std::string_view variable, uint32_t frame,
                                        FrameScriptFlags* flags) {
  variable = swf::UpToZero(variable);
  if (!Avm1Mode()) {
    const std::string name(variable);
    AddFrameScript(folder, kParentLine + ("mc_parent." + name + "=" + name + ";\r\n"), frame,
                   flags);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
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

int32_t WriteSlideMovieStartScript(const std::string& folder, swf::MovieFilePair& pair,
                                   uint32_t frame, FrameScriptFlags* flags) {
  if (!Avm1Mode()) {
    AddFrameScript(folder,
                   std::string("pause=0;\r\n") + kParentLine + "mc_parent.wait=1;\r\n" +
                       "gotoAndStop(mc_parent[startlabelname]);\r\n",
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
  swf::WriteActionGetVariable(body);
  PushIntegerVariable(body, "wait", 1);
  swf::WriteActionSetTarget(body, "");
  swf::WriteActionGotoFrame2(body, 0);
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

int32_t WriteStartLabel3LastScript(const std::string& folder, swf::MovieFilePair& pair,
                                   uint32_t frame, FrameScriptFlags* flags) {
  return WriteStartLabelLastScript(folder, pair, "startlabel3", frame, flags);
}

int32_t WriteStartLabel6LastScript(const std::string& folder, swf::MovieFilePair& pair,
                                   uint32_t frame, FrameScriptFlags* flags) {
  return WriteStartLabelLastScript(folder, pair, "startlabel6", frame, flags);
}

}  // namespace assembly
