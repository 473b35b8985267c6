#include "engine/assembly/clipsprites.h"

#include <vector>

#include "engine/assembly/as3compile.h"
#include "engine/assembly/clipcontrol.h"
#include "engine/assembly/fragments.h"
#include "engine/assembly/sprites.h"
#include "engine/assembly/timelinescripts.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/matrix.h"
#include "engine/swf/records.h"
#include "engine/swf/shaperecords.h"

namespace assembly {
namespace {

constexpr uint16_t kTagSoundStreamHead = 18;
constexpr uint16_t kTagSoundStreamBlock = 19;

bool UsesImagePlacement() {
  const driver::EngineSettings& s = driver::Settings();
  return s.SwfVersion > 8 && s.ScriptMode == 3;
}

void PlacePicture(swf::MovieFilePair& body, uint16_t id) {
  UsesImagePlacement() ? swf::WritePlaceObject3Image(body, id, 1, 0, 0, 0, 255)
                       : swf::WritePlaceObject2(body, id, 1, 0, 0, 0, 255);
}

// One stream block from the caller's file (a short read gives a shorter block).
void WriteStreamBlock(swf::MovieFilePair& body, const ClipStream& s) {
  std::vector<uint8_t> block(s.blockBytes);
  size_t got = 0;
  if (s.sound != nullptr && s.sound->IsOpen()) got = s.sound->Read(block.data(), block.size());
  WriteSoundStreamBlock(body, block.data(), static_cast<uint32_t>(got));
}

void WriteStream(swf::MovieFilePair& body, const ClipStream& s, bool first) {
  if (s.noSound || s.blockBytes == 0) return;
  if (first) WriteSoundStreamHead(body, s.samplesPerFrame, s.rate);
  WriteStreamBlock(body, s);
}

// The AVM1 click toggle: hit area h and button h + 1 defined in the movie; the button id or 0.
uint16_t DefineToggle(swf::MovieFilePair& pair, bool clickToggle, uint32_t w, uint32_t h,
                      uint16_t& idCounter) {
  const driver::EngineSettings& s = driver::Settings();
  if (!clickToggle || s.ScriptMode != 1 || s.AsOption != 0) return 0;
  const uint16_t hit = idCounter;
  idCounter = static_cast<uint16_t>(idCounter + 2);
  swf::WriteClipHitAreaShape(pair, w, h, hit);
  WriteClipToggleButton(pair, hit, static_cast<uint16_t>(hit + 1));
  return static_cast<uint16_t>(hit + 1);
}

// The AVM1 click toggle over a clip: the HTML5 player has no such button (nor the ActionScript 3
// form), so its placement stays out of the display list.
void PlaceToggle(swf::MovieFilePair& body, uint16_t button) {
  driver::DisplayListPause pause;
  swf::WritePlaceObject2(body, button, 2, 0, 0, 0, 255);
}

// Closes the body and wraps it; the sprite id or 0.
uint16_t Wrap(swf::MovieFilePair& pair, swf::MovieFilePair& body, const std::string& folder,
              uint16_t spriteId, uint32_t frames) {
  swf::WriteEndTag(body);
  swf::CloseMovieFilePair(body);
  if (frames > 0xFFFF) {
    driver::LogError("clip sprite of " + std::to_string(frames) + " frames left out");
    return 0;
  }
  const int32_t rc =
      WriteSpriteFromFile(pair, folder + kClipBodyStream, spriteId, static_cast<uint16_t>(frames));
  return rc == 0 ? spriteId : 0;
}

std::string FrameEntry(std::string_view clip, int32_t frame) {
  return swf::Format("%d,", frame) + std::string(clip) + swf::Format("frame%05d", frame);
}

std::string RemovalHandler(const std::string& c) {
  return "public function on" + c + "_REMOVED(e:Event):void{\r\n" +
         "if (e.eventPhase==2 && e.target.name==\"" + c + "\"){" + c + ".stop();\r\n" + c +
         ".removeEventListener(Event.ENTER_FRAME,on" + c + "_ENTERFRAME);\r\n" + "}\r\n" + "}\r\n";
}

std::string HandlerA(const std::string& c) {
  return "public function on" + c + "_ENTERFRAME(e:Event):void{\r\n" + "if (currentFrame<" + c +
         ".framestart){" + c + ".stop();}\r\n" + "else{ if (currentFrame>" + c + ".frameend){" + c +
         ".stop();}}\r\n" + "}\r\n" + RemovalHandler(c);
}

// The synchronising handler; the video clip's also honours the clip's own stop flag.
std::string HandlerB(const std::string& c, bool video) {
  std::string t = "public function on" + c + "_ENTERFRAME(e:Event):void{\r\n";
  if (video) t += "if (" + c + ".flagstop==0) {\r\n";
  t += "if (currentFrame<" + c + ".framestart){" + c + ".stop();}\r\n";
  t += "else{ if (currentFrame>" + c + ".frameend){" + c + ".stop();}\r\n";
  t += "else{\r\n";
  t += "tmpframe=currentFrame-" + c + ".framestart+1;\r\n";
  t += "if (tmpframe-" + c + ".currentFrame>1 || " + c + ".currentFrame-tmpframe>1)\r\n";
  t += "{if (pause==0) {" + c + ".gotoAndPlay(tmpframe);} else {" + c +
       ".gotoAndStop(tmpframe);}}\r\n";
  for (int i = 0; i < (video ? 4 : 3); ++i) t += "}\r\n";
  return t + RemovalHandler(c);
}

// The ActionScript 3 registrations of a clip in the main timeline.
void RegisterClip(const std::string& folder, const std::string& c, const std::string& frameList,
                  bool clickToggle, bool handlerA, bool video, uint16_t mainFrame,
                  FrameScriptFlags* table) {
  AddFrameScript(folder, c + ".addFrameScript(" + frameList + ");\r\n", mainFrame, table);
  if (clickToggle) {
    AddClipToggleScript(folder, c, mainFrame, table);
  } else {
    AddVarDeclaration(folder, "public var " + c + ";\r\n");
  }
  if (handlerA && video) {
    AddFrameScript(folder,
                   c + ".framestart=currentFrame;\r\n" + c + ".frameend=currentFrame+" + c +
                       ".totalFrames;\r\n",
                   mainFrame, table);
  }
  AppendFunctionSection(folder, handlerA ? HandlerA(c) : HandlerB(c, video));
}

void AppendEntry(std::string& list, std::string_view clip, int32_t frame) {
  if (!list.empty()) list += ",";
  list += FrameEntry(clip, frame);
}

}  // namespace

int32_t WriteSoundStreamHead(swf::MovieFilePair& pair, uint16_t samplesPerFrame, uint32_t rate) {
  uint8_t playback = 0, stream = 0;
  switch (rate & 0xFFFF) {
    case 11025:
      playback = 0x06, stream = 0x16;
      break;
    case 22050:
      playback = 0x0A, stream = 0x1A;
      break;
    case 44100:
      playback = 0x0E, stream = 0x1E;
      break;
    default:
      driver::LogError("stream sound head refused: rate " + std::to_string(rate));
      return 1;
  }
  swf::Bytes body;
  swf::WriteU8(body, playback);
  swf::WriteU8(body, stream);
  swf::WriteU16(body, samplesPerFrame);
  return swf::WriteTag(pair, kTagSoundStreamHead, body);
}

int32_t WriteSoundStreamBlock(swf::MovieFilePair& pair, const uint8_t* data, uint32_t n) {
  if (int32_t rc = swf::WriteTagHeader(pair, kTagSoundStreamBlock, n); rc != 0) return rc;
  return n == 0 ? 0 : swf::WriteBytes(pair, data, n);
}

int32_t WriteClipToggleButton(swf::MovieFilePair& pair, uint16_t hitAreaId, uint16_t buttonId) {
  swf::Bytes b;
  swf::WriteU16(b, buttonId);
  swf::WriteU8(b, 0x0F);
  swf::WriteU16(b, hitAreaId);
  swf::WriteU16(b, 1);
  swf::WriteTranslateMatrix(b, 0, 0);
  swf::WriteU8(b, 0);
  auto setStop = [&b](int32_t value) {
    swf::WriteActionPushString(b, "stop");
    swf::WriteActionPushInteger(b, value);
    swf::WriteActionSetVariable(b);
  };
  swf::WriteActionPushString(b, "stop");
  swf::WriteActionGetVariable(b);
  swf::WriteActionPushInteger(b, 0);
  swf::WriteActionEquals(b);
  swf::WriteActionIf(b, 25);
  setStop(0);
  swf::WriteU8(b, 0x04);  // NextFrame
  swf::WriteActionPlay(b);
  swf::WriteActionJump(b, 19);
  setStop(1);
  swf::WriteActionStop(b);
  swf::WriteActionEnd(b);
  return swf::WriteTagLong(pair, swf::kTagDefineButton, b);
}

int32_t AddClipToggleScript(const std::string& folder, std::string_view clip, uint32_t mainFrame,
                            FrameScriptFlags* table) {
  const std::string c(clip);
  const std::string body = "if (" + c + ".flagstop==0) { " + c + ".flagstop=1; " + c +
                           ".stop(); }\r\n" + "else { " + c + ".flagstop=0; " + c +
                           ".nextFrame(); " + c + ".play(); }\r\n";
  AddButtonHandlerToFrame(folder, body, c, mainFrame, table, 1, "");
  return 0;
}

uint16_t WritePictureSequenceSprite(swf::MovieFilePair& pair, const std::string& folder,
                                    std::span<const uint16_t> frames, uint16_t& idCounter) {
  swf::MovieFilePair body = swf::CreateTempMovieFilePair(folder + kClipBodyStream, folder);
  if (!body.MovieOpen()) return 0;
  bool placed = false;
  for (uint16_t id : frames) {
    if (id != 0) {
      if (placed) swf::WriteRemoveObject2(body, 1);
      PlacePicture(body, id);
      placed = true;
    }
    swf::WriteShowFrame(body);
  }
  const uint16_t spriteId = idCounter;
  swf::WriteEndTag(body);
  swf::CloseMovieFilePair(body);
  if (frames.size() > 0xFFFF) return 0;
  idCounter = static_cast<uint16_t>(idCounter + 1);
  return WriteSpriteFromFile(pair, folder + kClipBodyStream, spriteId,
                             static_cast<uint16_t>(frames.size())) == 0
             ? spriteId
             : 0;
}

uint16_t WriteVideoClipSprite(swf::MovieFilePair& pair, const std::string& folder,
                              const VideoClip& clip, uint16_t& idCounter, uint16_t& lastPicture) {
  swf::MovieFilePair body = swf::CreateTempMovieFilePair(folder + kClipBodyStream, folder);
  if (!body.MovieOpen()) return 0;
  const bool loop = clip.loop;
  const bool rewind = clip.loop ? false : clip.rewind;
  const uint16_t button = DefineToggle(pair, clip.clickToggle, clip.width, clip.height, idCounter);
  const uint16_t spriteId = idCounter;
  idCounter = static_cast<uint16_t>(idCounter + 1);
  const std::string c = swf::Format("m%u", static_cast<unsigned>(clip.clipNumber));
  const int32_t n = static_cast<int32_t>(clip.frames.size());
  const bool counted = !loop && !rewind && clip.repeatCount > 1;
  const bool frame0Script = counted || !clip.noFirstScript;
  const bool plays = !clip.stopVariant && clip.playOnEntry;
  bool scriptBeforeLast = false;
  bool placed = false;
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t f = static_cast<uint16_t>(i);
    if (i == 0 && button != 0) PlaceToggle(body, button);
    if (i == 0 && clip.table != nullptr) {
      if (counted) {
        plays ? WriteClipStartCountScript(folder, body, c, clip.repeatCount, f)
              : WriteClipStartStoppedCountScript(folder, body, c, clip.repeatCount, f);
      } else if (!clip.noFirstScript) {
        plays ? WriteClipStartScript(folder, body, c, f)
              : WriteClipStartStoppedScript(folder, body, c, f);
      }
    }
    if (i == n - 2 && clip.table != nullptr) {
      scriptBeforeLast = true;
      if (loop) {
        WriteClipLoopScript(folder, body, c, 1, f);
      } else if (rewind) {
        WriteClipLoopScript(folder, body, c, 0, f);
      } else if (clip.repeatCount > 1) {
        WriteClipLoopCountScript(folder, body, c, 1, 2, f);
      } else {
        WriteClipStartStoppedScript(folder, body, c, f);
      }
    }
    if (i == n - 1 && clip.table != nullptr) {
      loop ? WriteClipLoopScript(folder, body, c, 1, f)
           : WriteClipStartStoppedScript(folder, body, c, f);
    }
    const uint16_t id = clip.frames[static_cast<size_t>(i)];
    if (id != 0) {
      // The HTML5 player shows the movie as its own video: the grabbed frames have no copies.
      driver::DisplayListPause pause;
      if (placed) swf::WriteRemoveObject2(body, 1);
      PlacePicture(body, id);
      placed = true;
      if (i != n - 1 && i != n - 2) lastPicture = id;
    }
    WriteStream(body, clip.stream, i == 0);
    swf::WriteShowFrame(body);
  }
  const uint16_t result = Wrap(pair, body, folder, spriteId, static_cast<uint32_t>(n));
  if (driver::Settings().ScriptMode == 3 && clip.table != nullptr && n > 0) {
    std::string list = frame0Script ? FrameEntry(c, 0) : std::string();
    if (scriptBeforeLast) AppendEntry(list, c, n - 2);
    AppendEntry(list, c, n - 1);
    const bool handlerA = clip.clickToggle || loop || clip.stopVariant || clip.handlerVariant;
    RegisterClip(folder, c, list, clip.clickToggle, handlerA, true, clip.mainFrame, clip.table);
  }
  return result;
}

uint16_t WriteSoundClipSprite(swf::MovieFilePair& pair, const std::string& folder,
                              const SoundClip& clip, uint16_t& idCounter) {
  swf::MovieFilePair body = swf::CreateTempMovieFilePair(folder + kClipBodyStream, folder);
  if (!body.MovieOpen()) return 0;
  const uint16_t button = DefineToggle(pair, clip.clickToggle, clip.width, clip.height, idCounter);
  const uint16_t spriteId = idCounter;
  idCounter = static_cast<uint16_t>(idCounter + 1);
  const std::string c = swf::Format("s%u", static_cast<unsigned>(clip.soundNumber));
  if (button != 0) PlaceToggle(body, button);
  if (clip.iconId != 0) swf::WritePlaceObject2(body, clip.iconId, 1, 0, 0, 0, 255);
  (!clip.stopVariant && clip.playOnEntry) ? WriteClipStartScript(folder, body, c, 0)
                                          : WriteClipStartStoppedScript(folder, body, c, 0);
  swf::WriteShowFrame(body);
  const int64_t n = clip.blocks;
  for (int64_t i = 0; i < n; ++i) {
    if (i == n - 2) {
      clip.loop ? WriteClipLoopScript(folder, body, c, 1, static_cast<uint16_t>(n - 2))
                : WriteClipStartStoppedScript(folder, body, c, static_cast<uint16_t>(n - 2));
    }
    if (i == n - 1) {
      clip.loop ? WriteClipLoopScript(folder, body, c, 1, static_cast<uint16_t>(n - 1))
                : WriteClipStartStoppedScript(folder, body, c, static_cast<uint16_t>(n - 1));
    }
    WriteStream(body, clip.stream, i == 0);
    swf::WriteShowFrame(body);
  }
  const uint16_t result = Wrap(pair, body, folder, spriteId, static_cast<uint32_t>(n + 1));
  if (driver::Settings().ScriptMode == 3 && clip.table != nullptr) {
    std::string list = FrameEntry(c, 0);
    if (n >= 2) AppendEntry(list, c, static_cast<int32_t>(n - 2));
    if (n >= 1) AppendEntry(list, c, static_cast<int32_t>(n - 1));
    const bool handlerA = clip.clickToggle || clip.loop || clip.stopVariant || clip.handlerVariant;
    RegisterClip(folder, c, list, clip.clickToggle, handlerA, false, clip.mainFrame, clip.table);
  }
  return result;
}

}  // namespace assembly
