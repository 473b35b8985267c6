// ActionScript 3 back end: the section files that collect the movie's script text, and the two
// registries of frames that carry scripts. Section files are named work folder + section name +
// SectionSuffix, so the main movie (".AS"), a slide movie (".ASSUB") and the animations
// (".ASANIM") each keep their own set.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/utils.h"

namespace assembly {

// Frames 0..15999 of one movie can carry a script; per frame, bit kFrameScript = the frame has
// "F%05d", bit kFrameArming = it also arms buttons, by "A%05d".
constexpr uint32_t kFrameScriptFrames = 16000;
using FrameScriptFlags = std::array<uint8_t, kFrameScriptFrames>;
constexpr uint8_t kFrameScript = 1, kFrameArming = 2;

// Per animation number of a slide (500 rows), 40 words of which the first 20 hold frame
// offset + 1 of the animation frames that carry script text (0 = free). The driver's table.
using AnimScriptRows = driver::AnimScriptRows;
constexpr uint32_t kAnimScriptSlots = 20;

// Full path of a section: folder + name + the current SectionSuffix.
std::string SectionPath(const std::string& folder, std::string_view name);
// "F%05d", "A%05d" and "FA%05d%05d" (animation number first) without folder and suffix.
std::string FrameScriptName(uint16_t frame);
std::string FrameArmingName(uint16_t frame);
std::string FrameAnimScriptName(uint16_t animation, uint16_t offset);

// A text made safe to stand between double quotes in ActionScript 3 source: "\", '"', CR and LF
// become escapes. CP932-aware: a trail byte 0x5C is part of its character and stays single.
std::string EscapeAs3String(std::string_view ansi);

// Section creators: always new, registered as temporary; 0, or 1 when the file cannot be made.
int32_t CreatePackageSection(const std::string& folder, const std::string& moviePath);
int32_t CreateOtherClassSection(const std::string& folder);
int32_t CreateClassSection(const std::string& folder);
int32_t CreateMainVarSection(const std::string& folder);
int32_t CreateSlideVarSection(const std::string& folder);
int32_t CreateNavBarVarSection(const std::string& folder);
int32_t CreateFunctionSection(const std::string& folder);
int32_t CreateLoadCompleteSection(const std::string& folder);
int32_t CreateBeforeAnimSection(const std::string& folder);

// Appends. CLASS, FUNCTION and frame scripts take the text converted to UTF-8 (1 when it cannot
// be converted or written); the others take the bytes as they are.
int32_t AppendOtherClassSection(const std::string& folder, std::string_view text);
int32_t AppendClassSection(const std::string& folder, std::string_view text);
int32_t AddVarDeclaration(const std::string& folder, std::string_view declaration);
int32_t AppendFunctionSection(const std::string& folder, std::string_view text);
int32_t AppendLoadCompleteSection(const std::string& folder, std::string_view text);
int32_t AppendBeforeAnimSection(const std::string& folder, std::string_view text);
int32_t ClearBeforeAnimSection(const std::string& folder);

int32_t CreateFrameScriptFile(const std::string& folder, uint16_t frame);
int32_t AppendFrameScriptFile(const std::string& folder, std::string_view text, uint16_t frame);
int32_t CreateFrameAnimScriptFile(const std::string& folder, uint16_t offset, uint16_t animation);
int32_t AppendFrameAnimScriptFile(const std::string& folder, std::string_view text, uint16_t offset,
                                  uint16_t animation);
int32_t AppendFileToFrameScript(const std::string& folder, const std::string& sourcePath,
                                uint16_t frame);

// Registers a text for a frame of a movie; without a table only frame 0 (the constructor).
int32_t AddFrameScript(const std::string& folder, std::string_view text, uint32_t frame,
                       FrameScriptFlags* flags);
// Arms a button of the frame (its button mode, listeners, cursor, hit area): a statement that acts
// only while the instance is there, run by the frame's script and by "armframes" (see
// BuildMainTimelineAs), so that a jump past the frame, or a goto whose frame script runs after
// the instance has gone, leaves no button unarmed and no script error.
std::string ArmingText(std::string_view instance, std::string_view statements);
int32_t AddArmingScript(const std::string& folder, std::string_view instance,
                        std::string_view statements, uint32_t frame, FrameScriptFlags* flags);
// Moves the collected BEFOREANIM statements (arming texts) into the frame's arming.
int32_t AddBeforeAnimToFrame(const std::string& folder, uint32_t frame, FrameScriptFlags* flags);
// Registers a text for frame offset (below 20) of an animation (the row).
int32_t AddAsAnim(const std::string& folder, std::string_view text, uint32_t offset,
                  AnimScriptRows* rows, uint32_t animation);

}  // namespace assembly
