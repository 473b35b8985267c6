#include "engine/assembly/loadingscreen.h"

#include <algorithm>

#include "engine/assembly/loadingwait.h"
#include "engine/assembly/timelinescripts.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/utils.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/records.h"
#include "engine/swf/shaperecords.h"

namespace assembly {
namespace {

constexpr uint16_t kTagDefineEditText = 37;
constexpr uint16_t kTagDefineFont2 = 48;
constexpr int32_t kTextDepth = 101;
constexpr int32_t kBackgroundDepth = 2;
constexpr int32_t kFirstPictureDepth = 3;  // picture k (0-based) at depth 3 + k
constexpr uint16_t kProgressFrame = 2;
constexpr uint16_t kLastFrame = 4;
constexpr const char* kLoadedTest = "if (root.loaderInfo.bytesLoaded==root.loaderInfo.bytesTotal)\r\n";

bool AsOptionOrAs3() {
  const auto& s = driver::Settings();
  return s.AsOption == 1 || s.ScriptMode == 3;
}

// Push 0, Push name, CallFunction: the value of getBytesLoaded() or getBytesTotal().
void AppendCall(swf::Bytes& body, const char* function) {
  swf::WriteActionPushInteger(body, 0);
  swf::WriteActionPushString(body, function);
  swf::WriteActionCallFunction(body);
}

std::string PictureName(size_t k) { return "LDS" + std::to_string(k + 1); }

}  // namespace

std::string LoadingInitialText(uint32_t messageType) {
  switch (messageType) {
    case 0: return "LOADING..0%";
    case 1: return "0%";
    case 2: return "0";
    default: return "";
  }
}

int32_t WriteLoadingFont(swf::MovieFilePair& pair, uint16_t fontId) {
  static constexpr char kName[] = "_typewriter";
  swf::Bytes body;
  swf::WriteU16(body, fontId);
  swf::WriteU8(body, 0x10);  // ANSI
  swf::WriteU8(body, 0);     // language
  swf::WriteU8(body, sizeof kName - 1);
  swf::WriteBytes(body, kName, sizeof kName - 1);
  swf::WriteU16(body, 0);  // no glyphs
  return swf::WriteTag(pair, kTagDefineFont2, body);
}

int32_t WriteLoadingTextField(swf::MovieFilePair& pair, uint32_t width, uint32_t height,
                              uint16_t fontId, uint32_t fontSize, uint32_t fontColor,
                              uint32_t messageType, uint32_t positionType, uint16_t textId) {
  uint32_t twips = fontSize * 20u;
  if (fontSize > 0xFFFFu / 20u) {
    driver::LogError("loading text size " + std::to_string(fontSize) +
                     " is too large; the largest size is taken");
    twips = 0xFFFF;
  }
  uint8_t red = 0, green = 0, blue = 0;
  driver::SplitColorRef(fontColor, red, green, blue);
  const bool avm1 = driver::Settings().ScriptMode == 1;
  const std::string text = LoadingInitialText(messageType);
  swf::Bytes body;
  swf::WriteU16(body, textId);
  swf::WriteRect(body, static_cast<int32_t>(width), static_cast<int32_t>(height));
  swf::WriteU16(body, 0x308D);  // HasText ReadOnly HasTextColor HasFont, HasLayout NoSelect
  swf::WriteU16(body, fontId);
  swf::WriteU16(body, static_cast<uint16_t>(twips));
  const uint8_t colour[4] = {red, green, blue, 255};
  swf::WriteBytes(body, colour, sizeof colour);
  swf::WriteU8(body, positionType == 0 ? 2 : 0);  // centre / left
  for (int i = 0; i < 4; ++i) swf::WriteU16(body, 0);  // margins, indent, leading
  if (avm1) swf::WriteBytes(body, "loading", 7);
  swf::WriteU8(body, 0);
  swf::WriteBytes(body, text.data(), text.size());
  swf::WriteU8(body, 0);
  return swf::WriteTag(pair, kTagDefineEditText, body);
}

int32_t WriteLoadedCheckAction(swf::MovieFilePair& pair) {
  // The wait of frame index 2 jumps to frame index 4: the same bytes.
  return WriteWaitLoadedAction(pair, static_cast<uint16_t>(kLastFrame - 2));
}

int32_t WriteLoadingProgressAction(swf::MovieFilePair& pair, uint32_t messageType,
                                   const std::array<int32_t, kLoadingPictureCount>& types) {
  if (AsOptionOrAs3()) return 0;
  // Steps 4 to 8: what a movie still loading runs; a loaded one jumps over it.
  swf::Bytes tail;
  swf::WriteActionPushString(tail, "loading");
  if (messageType == 0) swf::WriteActionPushString(tail, "Loading.");
  AppendCall(tail, "getBytesLoaded");
  AppendCall(tail, "getBytesTotal");
  swf::WriteActionDivide(tail);
  swf::WriteActionPushInteger(tail, 100);
  swf::WriteActionMultiply(tail);
  swf::WriteActionToInteger(tail);
  for (size_t k = 0; k < kLoadingPictureCount; ++k) {
    if (types[k] == 0) continue;
    swf::WriteActionPushDuplicate(tail);
    swf::WriteActionIncrement(tail);
    swf::WriteActionPushString(tail, "/" + PictureName(k) + ":");
    swf::WriteActionStackSwap(tail);
    swf::WriteActionStringAdd(tail);
    swf::WriteActionGotoFrame2(tail, 0);
  }
  switch (messageType) {
    case 0: {
      swf::WriteActionPushDuplicate(tail);
      swf::WriteActionPushInteger(tail, 10);
      swf::WriteActionLess2(tail);
      swf::WriteActionNot(tail);
      swf::Bytes dot;
      swf::WriteActionPushString(dot, ".");
      swf::WriteActionStackSwap(dot);
      swf::WriteActionStringAdd(dot);
      swf::WriteActionIf(tail, static_cast<int16_t>(dot.size()));
      tail.insert(tail.end(), dot.begin(), dot.end());
      swf::WriteActionStringAdd(tail);
      swf::WriteActionPushString(tail, "%");
      swf::WriteActionStringAdd(tail);
      break;
    }
    case 1:
      swf::WriteActionPushString(tail, "%");
      swf::WriteActionStringAdd(tail);
      break;
    case 3:
      swf::WriteActionPop(tail);
      AppendCall(tail, "getBytesLoaded");
      swf::WriteActionPushString(tail, "/");
      swf::WriteActionStringAdd(tail);
      AppendCall(tail, "getBytesTotal");
      swf::WriteActionStringAdd(tail);
      swf::WriteActionPushString(tail, " bytes");
      swf::WriteActionStringAdd(tail);
      break;
    case kLoadingMessageNone:
      swf::WriteActionPop(tail);
      break;
    default:
      break;
  }
  if (messageType != kLoadingMessageNone) swf::WriteActionSetVariable(tail);

  swf::Bytes jump;  // what a loaded movie runs
  swf::WriteActionGotoFrame(jump, kLastFrame);
  swf::WriteActionPlay(jump);
  swf::WriteActionJump(jump, static_cast<int16_t>(tail.size()));

  swf::Bytes body;
  AppendCall(body, "getBytesLoaded");
  AppendCall(body, "getBytesTotal");
  swf::WriteActionLess2(body);
  swf::WriteActionIf(body, static_cast<int16_t>(jump.size()));
  body.insert(body.end(), jump.begin(), jump.end());
  body.insert(body.end(), tail.begin(), tail.end());
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

int32_t AddLoadedCheckScript(const std::string& workFolder, uint16_t frame,
                             FrameScriptFlags* flags) {
  AddFrameScript(workFolder, std::string(kLoadedTest) + "{root.gotoAndPlay(5);}\r\n", frame,
                 flags);
  return 0;
}

std::string LoadingProgressScriptText(uint32_t messageType,
                                      const std::array<int32_t, kLoadingPictureCount>& types) {
  std::string t = std::string(kLoadedTest) + "{root.gotoAndPlay(5);}\r\n";
  t += "loadingratio = int(root.loaderInfo.bytesLoaded/root.loaderInfo.bytesTotal*100);\r\n";
  for (size_t k = 0; k < kLoadingPictureCount; ++k) {
    if (types[k] != 0) t += PictureName(k) + ".gotoAndStop(loadingratio+1);\r\n";
  }
  switch (messageType) {
    case 0:
      t += "loadingtext = \"Loading.\";\r\n";
      t += "if (loadingratio<10) {loadingtext = loadingtext+\".\";}\r\n";
      t += "loadingtext = loadingtext+String(loadingratio);\r\n";
      t += "loadingtext = loadingtext+\"%\";\r\n";
      break;
    case 1:
      t += "loadingtext = String(loadingratio);\r\n";
      t += "loadingtext = loadingtext+\"%\";\r\n";
      break;
    case 3:
      t += "loadingtext = String(root.loaderInfo.bytesLoaded)+\"/\"+"
           "String(root.loaderInfo.bytesTotal)+\" bytes\";\r\n";
      break;
    case kLoadingMessageNone:
      break;
    default:
      t += "loadingtext = String(loadingratio);\r\n";
      break;
  }
  if (messageType != kLoadingMessageNone) t += "LDTXT.text = loadingtext;\r\n";
  return t;
}

int32_t AddLoadingProgressScript(const std::string& workFolder, uint32_t messageType,
                                 const std::array<int32_t, kLoadingPictureCount>& types,
                                 uint16_t frame, FrameScriptFlags* flags) {
  AddFrameScript(workFolder, LoadingProgressScriptText(messageType, types), frame, flags);
  return 0;
}

int32_t WriteLoadingScreen(swf::MovieFilePair& pair, const std::string& workFolder,
                           const LoadingScreenArgs& args, uint16_t* nextId,
                           FrameScriptFlags* flags) {
  const bool avm1 = driver::Settings().ScriptMode == 1;
  std::array<int32_t, kLoadingPictureCount> types{};
  for (size_t k = 0; k < kLoadingPictureCount; ++k) {
    types[k] = args.pictures[k].id == 0 ? 0 : args.pictures[k].type;
  }

  // Frame 0: the pictures; an animated one is named so the progress script can reach it.
  for (size_t k = 0; k < kLoadingPictureCount; ++k) {
    const LoadingPicture& p = args.pictures[k];
    if (p.id == 0) continue;
    const int32_t depth = kFirstPictureDepth + static_cast<int32_t>(k);
    if (types[k] != 0) {
      swf::WritePlaceObject2Named(pair, p.id, depth, p.x, p.y, 0, PictureName(k));
    } else {
      swf::WritePlaceObject2(pair, p.id, depth, p.x, p.y, 0, 255);
    }
  }
  swf::WriteShowFrame(pair);

  // Frame 1: loaded already, straight to frame index 4.
  if (avm1) {
    WriteLoadedCheckAction(pair);
  } else {
    AddLoadedCheckScript(workFolder, 1, flags);
  }
  swf::WriteShowFrame(pair);

  // Frame 2: the progress script, the text and the background.
  if (avm1) {
    WriteLoadingProgressAction(pair, args.messageType, types);
  } else {
    AddLoadingProgressScript(workFolder, args.messageType, types, kProgressFrame, flags);
  }
  if (args.messageType != kLoadingMessageNone) {
    const uint16_t fontId = *nextId;
    const auto textId = static_cast<uint16_t>(fontId + 1);
    WriteLoadingFont(pair, fontId);
    WriteLoadingTextField(pair, args.width, args.height, fontId, args.fontSize, args.fontColor,
                          args.messageType, args.positionType, textId);
    int32_t x = args.messageX;
    int32_t y = args.messageY;
    if (args.positionType == 0) {
      // Signed: a font taller than the movie puts the text above the top, not far below.
      x = 0;
      y = (static_cast<int32_t>(args.height) - static_cast<int32_t>(args.fontSize)) / 2;
    }
    {
      // The HTML5 display list has no line that defines a text field: placed there, the text
      // would name a character the package never defines.
      driver::DisplayListPause pause;
      if (avm1) {
        swf::WritePlaceObject2(pair, textId, kTextDepth, x, y, 0, 255);
      } else {
        swf::WritePlaceObject2Named(pair, textId, kTextDepth, x, y, 0, "LDTXT");
      }
    }
    *nextId = static_cast<uint16_t>(*nextId + 2);
  }
  const uint16_t backgroundId = *nextId;
  uint8_t red = 0, green = 0, blue = 0;
  driver::SplitColorRef(args.backColor, red, green, blue);
  swf::WriteDefineShapeRect(pair, args.width, args.height, red, green, blue, backgroundId);
  swf::WritePlaceObject2(pair, backgroundId, kBackgroundDepth, 0, 0, 0, 255);
  *nextId = static_cast<uint16_t>(*nextId + 1);
  swf::WriteShowFrame(pair);

  // Frame 3: the loop back to frame index 2.
  if (avm1) {
    WriteGotoFramePlayAction(pair, kProgressFrame);
  } else {
    AddRootGotoFramePlayScript(workFolder, kProgressFrame, 3, flags);
  }
  swf::WriteShowFrame(pair);

  // Frame 4: the screen cleared, the stage mask over every depth.
  swf::WriteRemoveObject2(pair, kBackgroundDepth);
  swf::WriteRemoveObject2(pair, kTextDepth);
  swf::WriteRemoveObject2(pair, 1);
  for (size_t k = 0; k < kLoadingPictureCount; ++k) {
    if (args.pictures[k].id != 0) {
      swf::WriteRemoveObject2(pair, kFirstPictureDepth + static_cast<int32_t>(k));
    }
  }
  swf::WritePlaceObject2Mask(pair, args.maskId, 1, 10000, 0, 0);
  swf::WriteShowFrame(pair);
  return 0;
}

}  // namespace assembly
