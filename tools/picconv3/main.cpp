// picconv3 OP FIELD...: one picture operation of libpicconv3 (see converter.h).
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "tools/picconv3/converter.h"

int main(int argc, char** argv) {
  // Paths reach the picture library as the engine's ANSI texts.
  std::vector<std::string> arguments;
  if (!platform::codepage::ArgumentsToAnsi(argc, argv, "picconv3", arguments)) return 1;
  return picconv3prog::RunOperation(arguments);
}
