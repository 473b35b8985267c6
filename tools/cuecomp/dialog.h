// The script compiler's dialog, headless: `cuecomp FILE` compiles the script (the dialog's
// compile button on its edit field), `cuecomp --browse FILE` first takes FILE as the file
// dialog's answer. The message box becomes the printed message and the exit code.
#pragma once

#include <string>

namespace cuecomp::dialog {

inline constexpr const char* kLastDirectoryValue = "CUECOMPLastDirectory";

// The compile button: the message for the source path (missing, success or failure); the
// message text follows the machine's Language.
std::string Compile(const std::string& sourcePath, bool& success);

// The browse answer: its folder becomes the last folder, in the per-user key only when that key
// exists already. Nothing for a file that does not exist (the dialog accepts only those).
void RememberFolder(const std::string& chosenPath);

// The program: 0 compiled, 1 otherwise (arguments in the file system's encoding).
int Run(int argc, char** argv);

}  // namespace cuecomp::dialog
