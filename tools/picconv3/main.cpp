// picconv3 OP FIELD...: one picture operation of libpicconv3 (see converter.h).
#include <string>
#include <vector>

#include "tools/picconv3/converter.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return picconv3prog::RunOperation(arguments);
}
