// Runs Debian's independent SWF parser (python3-yaswfp, /usr/bin/swfparser) over a movie, as an
// end-to-end check that does not share our reading of the format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace swftest {

constexpr const char* kSwfParserPath = "/usr/bin/swfparser";

struct SwfParserResult {
  bool ran = false;       // the program could be started and ended in time
  int32_t exitCode = -1;  // its exit code
  std::string output;     // standard output and error together
  bool ok = false;        // ran, exit code 0, no traceback, no tag it failed to parse
  std::string problem;    // why not ok
  std::vector<std::string> failingTags;  // names of the tags marked "(FailingObject)"
};

bool SwfParserAvailable();

// swfparser -e <path>. It reports a structure it cannot read in two ways: a Python traceback
// with exit code 1 (a truncated file or tag list), or exit code 0 with a tag printed as
// "(FailingObject)" (a tag body that does not fit its record, also inside sprites).
// Known false alarms of yaswfp 0.9.3: a DoAction that pushes undefined (Push type 3) is marked
// failing; a DefineFont2 of language code 0 fails (a movie with fonts is read as a copy whose
// fonts name code 1); clip actions are not read at all and signed translations print unsigned (no alarm).
SwfParserResult RunSwfParser(const std::string& path);

}  // namespace swftest
