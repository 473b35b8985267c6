// reelrender [--overwrite] [--compressor NAME] [--quality N] XTL [AVI]
// Renders an XTL timeline into an AVI file (default: the XTL path with ".AVI").
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "tools/reelrender/reelrender.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  if (!platform::codepage::ArgumentsToAnsi(argc, argv, "reelrender", args)) return 1;
  return reelrender::Run(args);
}
