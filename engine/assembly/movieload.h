// Loading external movies: a divided output's slide movies into their holder clips of the main
// movie, the main movie into the control-bar movie. ActionScript 3 uses a Loader member
// ("loader_obj%05d" of the loader number, "loader_obj" for 0); AVM1 a GetURL2 into a target clip.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/assembly/as3sections.h"
#include "engine/swf/output.h"

namespace assembly {

// "loader_obj" for 0, else "loader_obj%05d".
std::string LoaderVariableName(uint16_t loaderNumber);

// Loads the movie at url into container. ActionScript 3 (ScriptMode not 1): the loader code as
// the frame's script (the URL escaped inside its quotes), declaring a numbered loader; 0. AVM1
// (nothing when AsOption is 1): SetTarget "", Push the UTF-8 URL, Push container, GetURL2, End;
// 1 when the URL does not convert to UTF-8 within 1024 bytes, else the write result.
// ActionScript 3: the holder's children go before a slide movie is loaded into it again (the
// holder stays on the timeline; a frame that replaced it would also replace it in every jump
// across that frame, with the copies loaded into it). Each copy taken off is stopped.
std::string EmptyHolderScript(std::string_view holder);
// The completion handler "on" + loaderName + "_LOADCOMPLETE" of a slide movie's load: the
// loaded copy stops at the label held in the main movie's variable labelVariable. It names the
// copy by the event's loader, not by the variable: a jump back through the load's frame puts a
// new Loader there, whose content is not yet loaded when the earlier load completes.
std::string LoadCompleteHandler(const std::string& loaderName, const std::string& labelVariable);

int32_t WriteLoadMovieScript(const std::string& folder, swf::MovieFilePair& pair,
                             std::string_view url, std::string_view container, int32_t withHandler,
                             std::string_view handler, uint16_t loaderNumber, int32_t mainLoader,
                             uint32_t frame, FrameScriptFlags* flags);

// Places a holder clip named instanceName. ActionScript 3: declares the member and places the
// clip (scale 1.0, rotation 0). AVM1 (nothing when AsOption is 1): the clip gets enterFrame
// actions that set its startlabelname to the name of the main-movie variable labelVariable.
// 0; 1 when the action scratch file cannot be written or read back.
int32_t PlaceMovieHolderClip(const std::string& folder, swf::MovieFilePair& pair,
                             uint16_t characterId, int32_t depth, int32_t x, int32_t y,
                             std::string_view instanceName, std::string_view labelVariable);

}  // namespace assembly
