// clipencoder <input> <intermediate> <output> <width> <height> <mode> <silence WAV>
// mode 0: movie to MP4, 1: movie to MP4 (the silence WAV as sound when it has none), 2: sound to
// M4A.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/process.h"
#include "tools/clipencoder/clipencoder.h"

int main(int argc, char** argv) {
  // Started by the engine, it ends with it rather than writing an output nobody waits for.
  platform::process::EndWithParent();
  std::vector<std::string> args;
  if (!platform::codepage::ArgumentsToAnsi(argc, argv, "clipencoder", args)) return 1;
  return clipencoder::Run(args, stdout);
}
