// ActionScript 3 back end, end of a movie: the section files are joined into "MainTimeline.as",
// compiled by the outside Java compiler into "MainTimeline.abc", and spliced into the movie as
// DoABC + SymbolClass after the header, the FileAttributes tag and the first frame's tags.
// Also the FileAttributes, DoABC and SymbolClass tags, the symbol-class list and the emitters of
// whole member functions (button handlers, clip frame functions).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/assembly/as3sections.h"
#include "engine/swf/output.h"

namespace assembly {

inline constexpr const char* kMainTimelineSource = "MainTimeline.as";
inline constexpr const char* kMainTimelineAbc = "MainTimeline.abc";
inline constexpr const char* kSpliceMovieCopy = "TEMPSWF.DAT";

// Event bits of the button handler emitters.
constexpr uint32_t kButtonClick = 1;
constexpr uint32_t kButtonOver = 2;

// Writes folder + "MainTimeline.as" from the sections read under `suffix`; 0, or 1 when the file
// cannot be created or a section other than a frame script cannot be copied.
int32_t BuildMainTimelineAs(const std::string& folder, const FrameScriptFlags* flags,
                            const std::string& suffix);

// A compile that has not ended after this long is taken as hung: ample for any movie's class.
inline constexpr int32_t kAs3CompileTimeLimitMs = 5 * 60 * 1000;

// Runs `java -jar <install>asc.jar -AS3 -import <install>builtin.abc -import
// <install>flashglobal.abc <source>` and waits; 0 when it ran and ended, 2 when it could not
// start or was killed after the time limit. Success shows only in the .abc file it leaves
// beside the source.
int32_t CompileAs3(const std::string& installFolder, const std::string& sourcePath,
                   int32_t timeLimitMs = kAs3CompileTimeLimitMs);

// Splices the compiled script into the finished movie (see the file comment). A compilation that
// fails keeps every frame (no DoABC, no SymbolClass) and gives 1; a failure after the movie was
// opened puts the original movie back. 0 done, 1 failure.
int32_t SpliceAs3IntoMovie(const std::string& installFolder, const std::string& folder,
                           const std::string& moviePath, uint32_t keptHeaderLength,
                           const FrameScriptFlags* flags, const std::string& suffix,
                           uint8_t copySource, const std::string& userAbcPath);

int32_t WriteFileAttributes(swf::MovieFilePair& pair);
// DoABC of the file (flags 1, empty name); 1 when the file is missing or unreadable.
int32_t WriteDoAbc(swf::MovieFilePair& pair, const std::string& abcPath);

// The list "SYMBOL" + SectionSuffix: entries of u16 id, class name, zero byte.
int32_t CreateSymbolClassList(const std::string& folder);
// True when the list of the current suffix has an entry for the character.
bool SymbolClassListed(const std::string& folder, uint16_t id);
// Appends the entry; a character already listed keeps its first entry (0, nothing written).
// 1 when the list is missing, the name is longer than 255 bytes, or the write fails.
int32_t AddSymbolClass(const std::string& folder, uint16_t id, std::string_view className);
// SymbolClass of "SYMBOL" + suffix; its count is the list's entry count.
int32_t WriteSymbolClass(const std::string& folder, swf::MovieFilePair& pair,
                         const std::string& suffix);

// Button handlers (instance name, id text "" or "SOUND"): buttonMode, listener registration and
// the handler function "on<name>_<id>CLICK" / "...OVER".
int32_t AddButtonHandlerToFrame(const std::string& folder, std::string_view body,
                                std::string_view instance, uint32_t frame, FrameScriptFlags* flags,
                                uint32_t eventBit, std::string_view idText);
// The class functions "clickahead" (once per script), called after a jump made by a background
// button's click: until the player's next frame has ended, a click goes one step on.
int32_t AddClickAheadFunctions(const std::string& folder);
int32_t AddButtonHandlerBeforeAnim(const std::string& folder, std::string_view body,
                                   std::string_view instance, uint32_t eventBit,
                                   std::string_view idText);
// A copy of the slide (the sprite instance `copy`, which names the slide's links as the slide
// does) whose links take the listeners the slide's first frame gives its own (the lines of the
// before-animation section for each name in links), in the frame given. 0 when no link has any.
int32_t AddCopyLinksScript(const std::string& folder, std::string_view copy,
                           std::span<const std::string> links, uint32_t frame,
                           FrameScriptFlags* flags);
// A loaded slide movie's copy that stands for the transition (its Loader `loader`, taking no
// clicks itself) passes a click on one of the slide's links (names in links) to that link, whose
// listeners in the copy take it as the slide's own would: "copylinks=[...];" and the Loader's
// listener "copylinkclick" (a class function written once). Nothing for no links.
int32_t AddLoadedCopyLinksScript(const std::string& folder, std::string_view loader,
                                 std::span<const std::string> links, uint32_t frame,
                                 FrameScriptFlags* flags);
// The copy at loader plays, taking its clicks itself: the listener above leaves it.
int32_t AddCopyPlaysScript(const std::string& folder, std::string_view loader, uint32_t frame,
                           FrameScriptFlags* flags);
int32_t AddButtonHandlerPairBeforeAnim(const std::string& folder, std::string_view clickBody,
                                       std::string_view overBody, std::string_view instance,
                                       uint32_t eventBits, std::string_view idText);
// "public function " + prefix + "frame%05d():void {\r\n" + body + "}\r\n" into FUNCTION; 0.
int32_t AddPrefixedFrameFunction(const std::string& folder, std::string_view prefix,
                                 std::string_view body, uint16_t number);

}  // namespace assembly
