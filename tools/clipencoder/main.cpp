// clipencoder <input> <intermediate> <output> <width> <height> <mode> <silence WAV>
// mode 0: movie to MP4, 1: movie to MP4 (the silence WAV as sound when it has none), 2: sound to
// M4A.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "tools/clipencoder/clipencoder.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string ansi;
    if (!platform::codepage::Utf8ToAnsi(argv[i], ansi)) ansi = argv[i];
    args.push_back(std::move(ansi));
  }
  return clipencoder::Run(args, stdout);
}
