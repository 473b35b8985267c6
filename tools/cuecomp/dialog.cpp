/*
 * Run converts the arguments to ANSI, stores the folder first when --browse is given, then
 * compiles and prints the message. The exit code comes from the success flag that Compile fills
 * beside its text, not from the text. Readable guards storing, compiling and the final hint alike.
 */
#include "tools/cuecomp/dialog.h"

#include <cstdio>
#include <string>
#include <vector>

#include "compiler/cuecomp.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "tools/cuebridge/cuebridge.h"

namespace cuecomp::dialog {

namespace {

namespace reg = platform::registry;
using cuebridge::Readable;

}  // namespace

std::string Compile(const std::string& sourcePath, bool& success) {
  // Cleared first, so the early return for a missing file also reports failure.
  success = false;
  if (!Readable(sourcePath))
    return cuebridge::MessageText(cuebridge::Message::FileMissing, cuebridge::MachineLanguage());
  success = CompileFile(sourcePath, cuebridge::InstallFolder()) == 0;
  // The language is read again for the result, as the dialog does.
  return cuebridge::MessageText(success ? cuebridge::Message::Success : cuebridge::Message::Failure,
                                cuebridge::MachineLanguage());
}

void RememberFolder(const std::string& chosenPath) {
  if (!Readable(chosenPath)) return;
  if (reg::KeyExists(reg::Root::CurrentUser, cuebridge::kSettingsKey) != reg::kOk) return;
  // The unqualified value name is this namespace's own, so both tools share the key but each keeps
  // its own last folder.
  reg::WriteString(reg::Root::CurrentUser, cuebridge::kSettingsKey, kLastDirectoryValue,
                   cuebridge::SourceFolder(chosenPath));
}

int Run(int argc, char** argv) {
  std::vector<std::string> args;
  if (!platform::codepage::ArgumentsToAnsi(argc, argv, "cuecomp", args)) return 1;
  // A lone --browse counts as the option, so it lacks its FILE and ends in the usage text.
  const bool browse = !args.empty() && args[0] == "--browse";
  if (args.size() != (browse ? 2u : 1u)) {
    std::fprintf(stderr, "usage: cuecomp [--browse] FILE.as\n");
    return 1;
  }
  const std::string& source = args.back();
  if (browse) RememberFolder(source);
  bool success = false;
  cuebridge::Print(Compile(source, success));
  // A source that cannot be read was never compiled, so no error file is announced for it.
  if (!success && Readable(source)) {
    // The message box's text says only that it failed; the terminal also gets where the reasons are.
    const std::string errors = platform::fs::ReplaceFileExtension(source, "ERR");
    std::string shown;
    if (!platform::codepage::AnsiToUtf8(errors, shown)) shown = errors;
    std::fprintf(stderr, "cuecomp: the errors are in %s%s\n", shown.c_str(),
                 cuebridge::InstallFolder().empty()
                     ? " (the machine registry value InstallDirectory is not set: no prelude "
                       "default.as was read)"
                     : "");
  }
  return success ? 0 : 1;
}

}  // namespace cuecomp::dialog
