// The command line over the conversion API: one export per run, its result as the exit code.
#pragma once

#include <cstdint>
#include <string_view>

namespace qov {

// The C library's unsigned decimal conversion of the 32-bit platform: white space, a sign,
// digits up to the first other character; a minus negates modulo 2^32, no digits give 0, a
// number too large gives 4294967295.
uint32_t ReadNumber(std::string_view text);

// argv as the program gets it (UTF-8 arguments).
int RunQov(int argc, char** argv);

}  // namespace qov
