// reelrender [--overwrite] [--compressor NAME] [--quality N] XTL [AVI]
// Renders an XTL timeline into an AVI file (default: the XTL path with ".AVI").
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "tools/reelrender/reelrender.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string ansi;
    if (!platform::codepage::Utf8ToAnsi(argv[i], ansi)) return 1;
    args.push_back(std::move(ansi));
  }
  return reelrender::Run(args);
}
