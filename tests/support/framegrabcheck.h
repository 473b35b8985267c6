// What the frame grabber leaves behind, read back for the tests: the XTL file's head and the
// track lines appended after it, the frame folder's pictures, and the program's exit code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport::framegrabcheck {

// An XTL file as the engine leaves it for the grabber: FF FE, "<timeline>" and a video group
// head, UTF-16LE with CR LF.
std::string XtlHead();

// The lines after the head (which must be unchanged), each UTF-16LE ending in CR LF; a line that
// breaks the form is reported as a failure.
std::vector<std::string> AppendedLines(const std::string& xtlPath);

struct Clip {
  std::string src, start, stop;
};
// The lines of one track per clip.
std::vector<std::string> Tracks(const std::vector<Clip>& clips);

// Runs the program with the arguments (UTF-8) and returns its exit code (-1 when it did not
// run); its standard output goes to stdoutFile when one is given; passFds become its
// descriptors 3, 4, ...
int32_t RunProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& stdoutFile = "", const std::vector<int>& passFds = {});

}  // namespace testsupport::framegrabcheck
