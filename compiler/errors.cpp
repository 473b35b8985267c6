/*
 * Collects the compiler's messages in cc.errors and counts them. ReportError and its two
 * formatting variants return, so the caller goes on and further errors can be found, while
 * FatalError and InternalError throw CompileStop once the message is stored.
 */
#include <cstdio>

#include "compiler/compilation.h"

namespace cuecomp {

namespace {

// Every message starts with the current file name and line.
void Located(Compilation& cc, std::string_view text) {
  cc.errors += cc.fileName;
  cc.errors += ' ';
  cc.errors += std::to_string(cc.line);
  cc.errors += ' ';
  cc.errors += text;
}

std::string Format(const char* format, std::string_view first, std::string_view second) {
  // The formats hold at most two "%s".
  std::string out;
  int used = 0;
  for (const char* p = format; *p != 0; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      out += used++ == 0 ? first : second;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace

void ReportError(Compilation& cc, std::string_view text) {
  Located(cc, text);
  cc.errors += '\n';
  ++cc.errorCount;
}

void ReportErrorArg(Compilation& cc, const char* format, std::string_view arg) {
  ReportError(cc, Format(format, arg, {}));
}

void ReportErrorArgs(Compilation& cc, const char* format, std::string_view first,
                     std::string_view second) {
  ReportError(cc, Format(format, first, second));
}

// Unlike ReportError, this adds no line end, so the text has to bring its own, as "EXPRESSION
// DEPTH OVERFLOW\n" does.
void FatalError(Compilation& cc, std::string_view text) {
  Located(cc, text);
  ++cc.errorCount;
  throw CompileStop{};
}

void InternalError(Compilation& cc, std::string_view name) {
  Located(cc, "ERROR " + std::string(name) + "\n");
  ++cc.errorCount;
  throw CompileStop{};
}

}  // namespace cuecomp
