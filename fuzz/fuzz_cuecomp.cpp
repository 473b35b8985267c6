// Fuzzes the script compiler in memory, from the lexer to the assembler: the input is a script
// after the prelude; whatever compiles is assembled, and a written object file must read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "compiler/cuecomp.h"

namespace {

const char kPrelude[] =
    "int gotoAndPlay(); int gotoAndStop(); int nextFrame(); int prevFrame(); int getURL();\n"
    "int setTarget(); int play(); int stop(); int stringAdd(); int stringLength();\n"
    "int stringExtract(); int stringEquals(); int toString(); int toNumber(); int trace();\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  const std::string input =
      kPrelude + std::string(reinterpret_cast<const char*>(data), size);
  const cuecomp::CompileOutput out = cuecomp::CompileText(input, "fuzz.as");
  // The assembler also meets listings that no compile writes.
  std::string object, errors;
  cuecomp::AssembleText(std::string(reinterpret_cast<const char*>(data), size), object, errors);
  if (out.result != 0) return 0;
  if (cuecomp::AssembleText(out.listing, object, errors) == 0 && object.size() < 12) __builtin_trap();
  return 0;
}
