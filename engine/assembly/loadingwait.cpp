#include "engine/assembly/loadingwait.h"

#include "engine/assembly/timelinescripts.h"
#include "engine/core/engine.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/records.h"

namespace assembly {

int32_t WriteWaitLoadedAction(swf::MovieFilePair& pair, uint16_t frame) {
  const auto& settings = driver::Settings();
  if (settings.AsOption == 1 || settings.ScriptMode == 3) return 0;
  swf::Bytes body;
  swf::WriteActionPushInteger(body, 0);  // argument count
  swf::WriteActionPushString(body, "getBytesLoaded");
  swf::WriteActionCallFunction(body);
  swf::WriteActionPushInteger(body, 0);
  swf::WriteActionPushString(body, "getBytesTotal");
  swf::WriteActionCallFunction(body);
  swf::WriteActionLess2(body);
  swf::WriteActionIf(body, 6);  // still loading: over the jump to the End
  swf::WriteActionGotoFrame(body, static_cast<uint16_t>(frame + 2));
  swf::WriteActionPlay(body);
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

int32_t AddWaitLoadedScript(const std::string& workFolder, uint16_t frame,
                            FrameScriptFlags* flags) {
  // gotoAndPlay counts frames from 1: frame index f + 2 is frame f + 3.
  const std::string text =
      "if (root.loaderInfo.bytesLoaded==root.loaderInfo.bytesTotal)\r\n"
      "{root.gotoAndPlay(" +
      std::to_string(int32_t{frame} + 3) + ");}\r\n";
  AddFrameScript(workFolder, text, frame, flags);
  return 0;
}

int32_t WriteLoadingWaitFrames(swf::MovieFilePair& pair, const std::string& workFolder,
                               uint16_t frame, FrameScriptFlags* flags) {
  const bool avm1 = driver::Settings().ScriptMode == 1;
  const auto next = static_cast<uint16_t>(frame + 1);
  if (avm1) {
    WriteWaitLoadedAction(pair, frame);
  } else {
    AddWaitLoadedScript(workFolder, frame, flags);
  }
  swf::WriteShowFrame(pair);
  if (avm1) {
    WriteGotoFramePlayAction(pair, frame);
  } else {
    AddRootGotoFramePlayScript(workFolder, frame, next, flags);
  }
  swf::WriteShowFrame(pair);
  return 0;
}

}  // namespace assembly
