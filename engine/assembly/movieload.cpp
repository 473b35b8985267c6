#include "engine/assembly/movieload.h"

#include "engine/assembly/fragments.h"
#include "engine/assembly/timelinescripts.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/records.h"
#include "engine/swf/shaperecords.h"
#include "platform/fs.h"

namespace assembly {

namespace {

constexpr uint32_t kEnterFrameEvent = 0x00000002;

}  // namespace

std::string LoaderVariableName(uint16_t loaderNumber) {
  if (loaderNumber == 0) return "loader_obj";
  return swf::Format("loader_obj%05u", static_cast<unsigned>(loaderNumber));
}

std::string EmptyHolderScript(std::string_view holder) {
  const std::string h(swf::UpToZero(holder));
  // A copy taken off the stage is stopped first: taken off in the frame it reaches its stop, it
  // would miss the stop and play on into the frames a jump uses, whose script sends the main
  // movie away.
  return "while (" + h + ".numChildren>0){\r\ntmpmc=" + h + ".getChildAt(0) is Loader ? Loader(" +
         h + ".getChildAt(0)).content as MovieClip : null;\r\nif (tmpmc!=null) {tmpmc.stop();}\r\n" +
         h + ".removeChildAt(0);\r\n}\r\n";
}

std::string LoadCompleteHandler(const std::string& loaderName, const std::string& labelVariable) {
  return "public function on" + loaderName + "_LOADCOMPLETE(e:Event):void{\r\n" +
         "loadmc=LoaderInfo(e.target).content as MovieClip;\r\n" +
         "if (loadmc!=null) loadmc.startlabelname=\"" + labelVariable + "\";\r\n" + "}\r\n";
}

int32_t WriteLoadMovieScript(const std::string& folder, swf::MovieFilePair& pair,
                             std::string_view url, std::string_view container, int32_t withHandler,
                             std::string_view handler, uint16_t loaderNumber, int32_t mainLoader,
                             uint32_t frame, FrameScriptFlags* flags) {
  const auto& s = driver::Settings();
  url = swf::UpToZero(url);
  container = swf::UpToZero(container);
  if (s.ScriptMode != 1) {
    const std::string loader = LoaderVariableName(loaderNumber);
    if (loaderNumber != 0) AddVarDeclaration(folder, "public var " + loader + ";\r\n");
    const std::string c(container);
    std::string text = loader + " = new Loader();\r\n";
    text += "url_obj = new URLRequest(\"" + EscapeAs3String(url) + "\");\r\n";
    if (withHandler != 0) {
      text += loader + ".contentLoaderInfo.addEventListener(Event.COMPLETE," +
              std::string(swf::UpToZero(handler)) + ");\r\n";
    }
    text += loader + ".load(url_obj);\r\n";
    text += c + ".addChild(" + loader + ");\r\n";
    if (mainLoader != 0) text += "mainloader=" + loader + ";\r\n";
    AddFrameScript(folder, text, frame, flags);
    return 0;
  }
  if (s.AsOption == 1) return 0;
  return swf::WriteLoadMovieAction(pair, url, container);
}

int32_t PlaceMovieHolderClip(const std::string& folder, swf::MovieFilePair& pair,
                             uint16_t characterId, int32_t depth, int32_t x, int32_t y,
                             std::string_view instanceName, std::string_view labelVariable) {
  const auto& s = driver::Settings();
  instanceName = swf::UpToZero(instanceName);
  if (s.ScriptMode != 1) {
    AddVarDeclaration(folder, "public var " + std::string(instanceName) + ";\r\n");
    swf::WritePlaceObject2NamedScaled(pair, characterId, depth, x, y, 1.0, 0, instanceName);
    return 0;
  }
  if (s.AsOption == 1) return 0;

  // Clip actions: reserved u16, all event flags, one enterFrame record, end flags. The record's
  // actions end with an End action, as every action list does: a player that reads up to the
  // End would otherwise run on into the next record.
  swf::Bytes actions;
  swf::WriteActionPushString(actions, "startlabelname");
  swf::WriteActionPushString(actions, labelVariable);
  swf::WriteActionSetVariable(actions);
  swf::WriteActionEnd(actions);
  swf::Bytes clipActions;
  swf::WriteU16(clipActions, 0);
  swf::WriteU32(clipActions, kEnterFrameEvent);
  swf::WriteU32(clipActions, kEnterFrameEvent);
  swf::WriteU32(clipActions, static_cast<uint32_t>(actions.size()));
  swf::WriteBytes(clipActions, actions.data(), actions.size());
  swf::WriteU32(clipActions, 0);

  const std::string path = folder + kActionScratchFile;
  {
    swf::MovieFilePair scratch = CreateActionScratchFile(folder);
    const bool written = scratch.MovieOpen() && swf::WriteBytes(scratch, clipActions) == 0;
    swf::CloseMovieFilePair(scratch);
    if (!written) {
      driver::LogError("clip actions cannot be written: " + path);
      return 1;
    }
  }
  platform::fs::File in;
  if (!in.Open(path, platform::fs::File::Mode::Read)) {
    driver::LogError("clip actions cannot be read back: " + path);
    return 1;
  }
  swf::WritePlaceObject2ClipActionsScaled(pair, characterId, depth, x, y, 1.0, 0, instanceName, in);
  return 0;
}

}  // namespace assembly
