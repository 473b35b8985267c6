// One animation through the effect dispatcher, from a text fixture (tests/support/effectfixture.h
// tells the lines):
//   effect_harness REQUEST WORK
// WORK is the work folder (it must exist): the fragments are written there; the records the
// fixture named are printed afterwards. Exit 0, or 2 for an unreadable fixture or an unknown line.
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/effectfixture.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: effect_harness REQUEST WORK\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) return 2;
  std::string out;
  if (!effectfixture::RunFixture(in, argv[2], out)) {
    std::fputs(out.c_str(), stderr);
    return 2;
  }
  std::fputs(out.c_str(), stdout);
  return 0;
}
