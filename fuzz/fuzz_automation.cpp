// Fuzzes the automation line protocol's request reader: any line is refused or read into a
// request that writes back to a line that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/automation.h"

namespace automation = platform::automation;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  const std::string line(reinterpret_cast<const char*>(data), size);
  automation::Request r;
  if (!automation::ParseRequest(line, r)) return 0;
  const std::string again = r.kind == automation::Request::Kind::Names
                                ? "names " + automation::EscapeField(r.name)
                                : automation::FormatInvoke(r.id, r.flags, r.args);
  automation::Request back;
  if (!automation::ParseRequest(again, back) || back.kind != r.kind || back.name != r.name ||
      back.id != r.id || back.flags != r.flags || back.args.size() != r.args.size()) {
    std::abort();
  }
  for (size_t i = 0; i < r.args.size(); ++i) {
    if (back.args[i].type != r.args[i].type || back.args[i].number != r.args[i].number ||
        back.args[i].text != r.args[i].text) {
      std::abort();
    }
  }
  return 0;
}
