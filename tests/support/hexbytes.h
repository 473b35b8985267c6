// Bytes written as hex text in tests: Hex("96 0B 00 00 'nextlabel' 00") and back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Pairs of hex digits become bytes (anything else between digits is skipped; an odd last
// digit is dropped); a run in single quotes is taken as its ASCII bytes.
std::vector<uint8_t> Hex(const std::string& text);

// "AA BB CC": upper-case pairs separated by single spaces.
std::string ToHex(const std::vector<uint8_t>& bytes);

}  // namespace testsupport
