/*
 * Compiles an ActionScript file with the ActionScript 3 compiler and reports the outcome as text
 * and exit code. Run checks the arguments, may store the file's folder, calls Compile and prints
 * the matching message. Texts and paths travel as ANSI strings and become UTF-8 only for printing.
 * The language and the install folder are read from the machine's registry whenever they are
 * needed; nothing is kept between calls. Success is judged by the .abc file beside the source, so
 * an old one has to go before the compiler starts.
 */
#include "tools/cuebridge/cuebridge.h"

#include <cstdio>
#include <cstring>

#include "platform/as3compiler.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace cuebridge {

namespace {

namespace reg = platform::registry;
using platform::codepage::Ansi;
using platform::fs::File;

// The install folder value is read into 260 bytes with its terminating zero.
constexpr size_t kMaxInstallFolder = 259;

}  // namespace

bool Readable(const std::string& path) {
  // A folder can sometimes be opened too, so the kind is tested first; the opening then shows
  // whether this user may read the file.
  if (!platform::fs::IsRegularFile(path)) return false;
  File f;
  return f.Open(path, File::Mode::Read);
}

void Print(const std::string& ansi) {
  std::string text;
  if (!platform::codepage::AnsiToUtf8(ansi, text)) text = ansi;
  std::printf("%s\n", text.c_str());
  // Run may write to stderr next; the flush keeps this line ahead of it on a terminal.
  std::fflush(stdout);
}

std::string MessageText(Message message, uint32_t language) {
  // Language 0 is Japanese, any other value English. The Japanese texts pass through Ansi because
  // Print expects that encoding.
  const bool english = language != 0;
  switch (message) {
    case Message::FileMissing:
      return english ? "The ActionScript file does not exist."
                     : Ansi("ActionScriptファイルが見つかりません");
    case Message::Success:
      return english ? "compile success" : Ansi("コンパイル成功");
    case Message::Failure:
      break;
  }
  return english ? "compile failure" : Ansi("コンパイル失敗");
}

std::string SourceFolder(std::string_view path) {
  // The separator is kept: "a/b/x.as" gives "a/b/", and a bare "x.as" gives an empty text.
  const size_t sep = platform::fs::LastSeparator(path);
  return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep + 1));
}

std::string WithTrailingSeparator(std::string_view folder) {
  // Empty must stay empty. A "/" added here would turn a missing install folder into the root
  // folder and defeat the test in Compile.
  if (folder.empty()) return {};
  if (platform::fs::LastSeparator(folder) == folder.size() - 1) return std::string(folder);
  return std::string(folder) + "/";
}

std::vector<std::string> CompileCommand(const std::string& installFolder,
                                        const std::string& sourcePath, uint32_t language) {
  // The compiler's messages in Japanese for a Japanese machine.
  const std::vector<std::string> options =
      language == 0 ? std::vector<std::string>{"-language", "JP"} : std::vector<std::string>{};
  return platform::as3::CompileCommand(installFolder, options, sourcePath);
}

uint32_t MachineLanguage() {
  uint32_t language = 0;
  if (reg::ReadDword(reg::Root::LocalMachine, kSettingsKey, "Language", language) != reg::kOk) {
    // A value that cannot be read counts as 0, so both the message and the compiler's options are
    // then Japanese.
    return 0;
  }
  return language;
}

std::string InstallFolder() {
  std::string folder;
  // An overlong value is refused, not shortened, since a cut path would name another folder.
  // Callers see an empty text for this as for an unreadable value.
  if (reg::ReadString(reg::Root::LocalMachine, kSettingsKey, "InstallDirectory", folder) !=
          reg::kOk ||
      folder.size() > kMaxInstallFolder) {
    return {};
  }
  // A value written with its terminating zero ends there.
  folder.resize(std::strlen(folder.c_str()));
  return WithTrailingSeparator(folder);
}

Message Compile(const std::string& sourcePath) {
  if (!Readable(sourcePath)) return Message::FileMissing;
  const std::string install = InstallFolder();
  // Both files lie beside the source: "a/x.as" gives "a/x.log" and "a/x.abc".
  const std::string logPath = platform::fs::ReplaceFileExtension(sourcePath, "log");
  const std::string abcPath = platform::fs::ReplaceFileExtension(sourcePath, "abc");
  // A result of an earlier run must not count as this run's success.
  platform::fs::RemoveFile(abcPath);

  File log;
  if (!log.Open(logPath, File::Mode::Write)) return Message::Failure;
  if (install.empty()) {
    // Without the value there is no compiler to run: never one from the root folder.
    log.Write("InstallDirectory is not set: the ActionScript 3 compiler cannot be found.\n");
    return Message::Failure;
  }
  // Closed before the run, because the compiler's stderr goes to the same path.
  log.Close();

  platform::process::Options options;
  // With no input to read, the compiler cannot stop and wait for an answer.
  options.stdinFile = "/dev/null";
  options.stdoutFile = "/dev/null";
  options.stderrFile = logPath;
  const auto run =
      platform::process::Run(CompileCommand(install, sourcePath, MachineLanguage()), options);
  if (!run.started) return Message::Failure;
  // The compiler's exit status is not consulted; only the presence of the result decides.
  return platform::fs::IsRegularFile(abcPath) ? Message::Success : Message::Failure;
}

void RememberFolder(const std::string& chosenPath) {
  // The folder is stored only under a key that already exists, so this never creates the settings
  // key.
  if (reg::KeyExists(reg::Root::CurrentUser, kSettingsKey) != reg::kOk) return;
  // A failure to store it is silent, as the dialog's is.
  reg::WriteString(reg::Root::CurrentUser, kSettingsKey, kLastDirectoryValue,
                   SourceFolder(chosenPath));
}

int Run(int argc, char** argv) {
  std::vector<std::string> args;
  if (!platform::codepage::ArgumentsToAnsi(argc, argv, "cuebridge", args)) return 1;
  const bool browse = !args.empty() && args[0] == "--browse";
  // --browse must come first and needs a file after it, so the last argument is the source either
  // way.
  if (args.size() != (browse ? 2u : 1u)) {
    std::fprintf(stderr, "usage: cuebridge [--browse] FILE.as\n");
    return 1;
  }
  const std::string& source = args.back();
  // Done before compiling, so the folder is remembered even when the compiler reports errors.
  if (browse && Readable(source)) RememberFolder(source);
  const Message message = Compile(source);
  Print(MessageText(message, MachineLanguage()));
  // A missing source has no log to point to; its message already says everything.
  if (message == Message::Failure) {
    // The message box's text says only that it failed; the terminal also gets why.
    std::string log;
    if (!platform::codepage::AnsiToUtf8(platform::fs::ReplaceFileExtension(source, "log"), log))
      log = platform::fs::ReplaceFileExtension(source, "log");
    std::fprintf(stderr, "cuebridge: %s\n",
                 InstallFolder().empty()
                     ? "the machine registry value InstallDirectory (Software\\Vantrel\\QOV) "
                       "is not set: there is no compiler to run"
                     : ("the compiler's messages are in " + log).c_str());
  }
  // A missing file, a failed compile and wrong usage all give 1.
  return message == Message::Success ? 0 : 1;
}

}  // namespace cuebridge
