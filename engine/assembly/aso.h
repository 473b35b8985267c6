// The script listing ("<output>.lst") and the insertion of the user's compiled actions (.ASO).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/swf/output.h"
#include "platform/fs.h"

namespace assembly {

// Listing lines are written only when the listing mode (EXTRACONV) is 2; all return 0.
int32_t WriteListingSlideStart(int32_t mode, platform::fs::File* listing, uint16_t slide);
int32_t WriteListingLine(int32_t mode, platform::fs::File* listing, std::string_view text);
// prefix + " \"" + the text of the last entry whose id equals idSought + "\"" + CRLF; nothing for
// a count of 0. The count is clamped to the entries actually given.
int32_t WriteListingTextLine(int32_t mode, platform::fs::File* listing, std::string_view prefix,
                             std::span<const std::string> texts, std::span<const int16_t> ids,
                             uint16_t count, int16_t idSought);
// kind 0: the main movie's frame end line; kind 1: the line of a frame of slide movie `slide`.
int32_t WriteListingFrameEnd(int32_t mode, platform::fs::File* listing, uint16_t frame,
                             uint16_t slide, uint8_t kind);

// The action index of an .ASO file: at most 1000 records, held by the driver.
constexpr uint32_t kAsoMaxRecords = 1000;
constexpr uint16_t kAsoAllMovies = 0xFFFF;
constexpr uint16_t kAsoMainMovie = 0xFFFE;
constexpr uint16_t kAsoSlideMovies = 0xFFFD;
constexpr uint16_t kAsoAll = 0xFFFF;
struct AsoIndexArrays {
  std::array<uint16_t, kAsoMaxRecords> movie{};
  std::array<uint16_t, kAsoMaxRecords> frame{};
  std::array<uint16_t, kAsoMaxRecords> slide{};
  std::array<uint16_t, kAsoMaxRecords> flag{};
  std::array<uint32_t, kAsoMaxRecords> offset{};
  std::array<uint32_t, kAsoMaxRecords> length{};
};

// Number of records; -1 for a missing file or a wrong signature or version; 0 for a file that is
// truncated, holds a record running past its end, or more records than the index holds. A zero
// length word ends the records even when fewer than 12 bytes follow it.
int32_t ReadAsoIndex(const std::string& path, AsoIndexArrays& index);

// Writes the frame's DoAction (the actions of every matching record, then End) in ScriptMode 1.
// mainMovie 1 for a frame of the main movie, 0 for one of a slide movie. 0, or 1 when the
// actions cannot be read or the count is beyond the index (nothing written then), or the first
// write error.
int32_t InsertAsoActions(const std::string& path, uint32_t count, swf::MovieFilePair& pair,
                         platform::fs::File& actions, uint16_t slide, uint8_t mainMovie,
                         uint16_t frame, uint16_t slideFirstFrame, uint16_t slideEndFrame,
                         const AsoIndexArrays& index);

}  // namespace assembly
