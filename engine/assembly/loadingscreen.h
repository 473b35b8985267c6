// The loading screen that opens the main movie: up to five pictures (still, or a 101-frame
// progress animation placed as "LDS1".."LDS5"), a background rectangle and a progress text while
// the movie loads, then the stage cleared for the first slide. Frames 0 to 4 of the main movie;
// their scripts jump to frame indexes 2 and 4 by number. ScriptMode 1 writes AVM1 DoAction tags,
// any other mode registers ActionScript 3 frame scripts.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/assembly/as3sections.h"
#include "engine/swf/output.h"

namespace assembly {

// Message types: 0 "Loading." + percentage + "%", 1 percentage + "%", 2 percentage, 3 the byte
// counts, 100 no text field; any other type shows the percentage.
inline constexpr uint32_t kLoadingMessageNone = 100;
inline constexpr size_t kLoadingPictureCount = 5;

struct LoadingPicture {
  uint16_t id = 0;  // 0: absent
  int32_t x = 0;
  int32_t y = 0;
  int32_t type = 0;  // 0 still, 1..7 progress animation
};

struct LoadingScreenArgs {
  uint32_t width = 0, height = 0;  // movie size, pixels
  uint32_t fontColor = 0, backColor = 0;
  uint32_t fontSize = 0;
  uint16_t maskId = 0;
  std::array<LoadingPicture, kLoadingPictureCount> pictures{};
  uint32_t messageType = 0;
  uint32_t positionType = 0;
  int32_t messageX = 0, messageY = 0;
};

// Frames 0 to 4 (each closed with ShowFrame); the counter grows by 3 (1 with message type 100).
// Returns 0 whatever its writers report.
int32_t WriteLoadingScreen(swf::MovieFilePair& pair, const std::string& workFolder,
                           const LoadingScreenArgs& args, uint16_t* nextId,
                           FrameScriptFlags* flags);

// DefineFont2 of 18 bytes: the device font "_typewriter" without glyphs.
int32_t WriteLoadingFont(swf::MovieFilePair& pair, uint16_t fontId);
// DefineEditText over the movie size: read-only, unselectable, the message type's first text,
// centred for position type 0; variable "loading" in AVM1. A size whose twips pass 16 bits is
// clamped (logged).
int32_t WriteLoadingTextField(swf::MovieFilePair& pair, uint32_t width, uint32_t height,
                              uint16_t fontId, uint32_t fontSize, uint32_t fontColor,
                              uint32_t messageType, uint32_t positionType, uint16_t textId);
// The text field's initial text for a message type.
std::string LoadingInitialText(uint32_t messageType);

// AVM1 (nothing when AsOption is 1 or ScriptMode is 3): when loaded, GotoFrame 4 and Play.
int32_t WriteLoadedCheckAction(swf::MovieFilePair& pair);
// AVM1: the loaded check, the percentage to each animated picture's frame and to the text.
// Only whether a picture's type is 0 matters.
int32_t WriteLoadingProgressAction(swf::MovieFilePair& pair, uint32_t messageType,
                                   const std::array<int32_t, kLoadingPictureCount>& types);
// ActionScript 3 forms, registered for the frame index; return 0.
int32_t AddLoadedCheckScript(const std::string& workFolder, uint16_t frame,
                             FrameScriptFlags* flags);
int32_t AddLoadingProgressScript(const std::string& workFolder, uint32_t messageType,
                                 const std::array<int32_t, kLoadingPictureCount>& types,
                                 uint16_t frame, FrameScriptFlags* flags);
// The ActionScript 3 text of the progress script.
std::string LoadingProgressScriptText(uint32_t messageType,
                                      const std::array<int32_t, kLoadingPictureCount>& types);

}  // namespace assembly
