// The font and text tags of a text block: one DefineFont2 holding the glyphs the block defines,
// a DefineText2 of the whole text, one per character and, per paragraph, one of the paragraph and
// one per character again, so that effects can animate any of these units.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/swf/output.h"

namespace text {

inline constexpr uint16_t kDefineFont2 = 48;
inline constexpr uint16_t kDefineText2 = 33;

// The records of a run of text-record files packed against each other: the first file and every
// file of two to four records copied whole, a later single record reduced to the fields that
// change (7 to 17 bytes). Files of other sizes contribute nothing.
swf::Bytes PackTextRecords(std::span<const swf::Bytes> files);

// Number of character ids a block of n characters with the given paragraph glyph counts uses
// from its font id on (the font id itself included, used or not).
uint32_t TextBlockIdCount(uint32_t charCount, std::span<const uint16_t> paragraphGlyphs);

// Joins the character files 1..charCount of the work folder into the block's tags and writes them
// to the movie with font id fontId: 0, or 1 when a file is missing or does not match the others
// ("code.tbl" must hold 2 bytes per glyph) or the ids would pass 65535, in which case nothing is
// written (logged); else the first write error.
int32_t WriteFontAndText(swf::MovieFilePair& pair, int32_t charCount, std::string_view workFolder,
                         std::span<const uint16_t> paragraphGlyphs, uint16_t fontId);

}  // namespace text
