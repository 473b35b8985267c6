/*
 * Produces the text an XTL file is expected to hold and reads an actual file back into lines to
 * compare with it. The expected head doubles as the yardstick for the file's beginning, so lines
 * are split only when it matches byte for byte. Running a program is a separate helper over the
 * platform's process layer.
 */
#include "tests/support/framegrabcheck.h"

#include <gtest/gtest.h>

#include "platform/process.h"
#include "tests/support/files.h"

namespace testsupport::framegrabcheck {
namespace {

std::string Utf16Le(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

}  // namespace

std::string XtlHead() {
  return "\xFF\xFE" + Utf16Le("<timeline>\r\n<group type=\"video\" framerate=\"12.0\" "
                              "width=\"640\" height=\"480\" bitdepth=\"24\">\r\n");
}

std::vector<std::string> AppendedLines(const std::string& xtlPath) {
  const std::string file = ReadAll(xtlPath);
  const std::string head = XtlHead();
  if (file.compare(0, head.size(), head) != 0) {
    ADD_FAILURE() << "the XTL head changed";
    return {};
  }
  std::vector<std::string> lines;
  std::string line;
  // Steps one UTF-16 unit at a time: the low byte is kept and the high byte must be zero. An odd
  // length fails at the last byte, where i + 1 is past the end.
  for (size_t i = head.size(); i < file.size(); i += 2) {
    if (i + 1 >= file.size() || file[i + 1] != '\0') {
      ADD_FAILURE() << "not UTF-16LE ASCII at byte " << i;
      return lines;
    }
    line += file[i];
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) {
      line.resize(line.size() - 2);
      lines.push_back(line);
      line.clear();
    }
  }
  // Text after the last CR LF is reported but not returned.
  if (!line.empty()) ADD_FAILURE() << "a line without CR LF at the end: " << line;
  return lines;
}

std::vector<std::string> Tracks(const std::vector<Clip>& clips) {
  std::vector<std::string> lines;
  for (const Clip& c : clips) {
    lines.push_back("<track>");
    lines.push_back("<clip src=\"" + c.src + "\" start=\"" + c.start + "\" stop=\"" + c.stop +
                    "\"/>");
    lines.push_back("</track>");
  }
  return lines;
}

int32_t RunProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& stdoutFile, const std::vector<int>& passFds) {
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  platform::process::Options options;
  options.stdoutFile = stdoutFile;
  options.passFds = passFds;
  const auto r = platform::process::Run(argv, options, 240000);
  // A run that started but timed out gives -1 as well.
  return r.started && !r.timedOut ? r.exitCode : -1;
}

}  // namespace testsupport::framegrabcheck
