// The movie check of the tests' own decoder, with what a player does with the movie
// (swftest::MovieRules::kPlayed), as a command for scripts/check_movie.py and by hand:
//   moviecheck [--all] MOVIE...
// Prints "<movie>: ok" or "<movie>: <complaint>" for each (with --all one line per fault); exit
// code 0 when every movie passes, 1 when one does not, 2 on a wrong command line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/swfdecode.h"

int main(int argc, char** argv) {
  int first = 1;
  const bool all = argc > 1 && std::strcmp(argv[1], "--all") == 0;
  if (all) ++first;
  if (first >= argc) {
    std::fprintf(stderr, "usage: moviecheck [--all] MOVIE...\n");
    return 2;
  }
  int status = 0;
  for (int i = first; i < argc; ++i) {
    const auto movie = swftest::ParseMovieFile(argv[i]);
    std::vector<std::string> faults = {movie.error};
    if (movie.ok()) faults = swftest::MovieFaults(movie.value, swftest::MovieRules::kPlayed);
    if (faults.empty()) std::printf("%s: ok\n", argv[i]);
    if (!all && faults.size() > 1) faults.resize(1);
    for (const std::string& fault : faults) std::printf("%s: %s\n", argv[i], fault.c_str());
    if (!faults.empty()) status = 1;
  }
  return status;
}
