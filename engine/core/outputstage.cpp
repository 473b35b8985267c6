#include "engine/core/outputstage.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/utils.h"
#include "platform/fs.h"
#include "platform/system.h"

namespace driver {
namespace {

namespace fs = platform::fs;

// The test hook QOV_TEST_COMMIT_SIGNAL ("N" or "N,STOP") stops this process by SIGKILL (or
// SIGSTOP) just before the Nth change that its commits and recoveries make in output folders,
// counted from the process's first.
void CommitPoint() {
  struct Count {
    uint32_t pid = 0;
    int32_t stopAt = -1;
    int signal = SIGKILL;
    int32_t count = 0;
  };
  static Count c;
  // A forked child counts afresh.
  if (c.pid != platform::system::CurrentProcessId()) {
    c = Count{};
    c.pid = platform::system::CurrentProcessId();
    if (const char* text = std::getenv("QOV_TEST_COMMIT_SIGNAL"); text != nullptr && *text) {
      c.stopAt = std::atoi(text);
      if (std::strstr(text, ",STOP") != nullptr) c.signal = SIGSTOP;
    }
  }
  if (c.stopAt > 0 && ++c.count == c.stopAt) ::raise(c.signal);
}

// Moves from over to; with fresh, only when nothing has the name to.
bool RenameAt(const std::string& from, const std::string& to, bool fresh = false) {
  CommitPoint();
  if (fresh ? fs::RenameNew(from, to) : fs::Rename(from, to)) return true;
  LogError("cannot move the finished " + from + " over " + to);
  return false;
}

// Moves the files below `from` to the same names below `to` (both ending in a separator, `to`
// empty for the current folder), making the folders that are missing.
bool MoveTree(const std::string& from, const std::string& to) {
  bool ok = true;
  for (const std::string& name : fs::ListDir(from)) {
    const std::string source = from + name;
    const std::string target = to + name;
    if (fs::IsDirectory(source)) {
      if (!fs::MakeDir(target) || !MoveTree(source + "/", target + "/")) ok = false;
    } else if (!RenameAt(source, target)) {
      ok = false;
    }
  }
  return ok;
}

bool IsPackageName(const std::string& name) {
  const std::string tail = ".html5.files";
  return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// The hidden name of what a process makes beside its outputs: "." + name + "." + id + kind.
std::string HiddenName(const std::string& outputFolder, const std::string& name, uint32_t pid,
                       const char* kind) {
  return outputFolder + "." + name + "." + std::to_string(pid) + kind;
}

std::string AsideName(const std::string& outputFolder, const std::string& package, uint32_t pid) {
  return HiddenName(outputFolder, package, pid, ".older");
}

// Makes room for a hidden folder named after a conversion's process id. A real folder there that
// nobody holds was left by an ended conversion under that id and goes (a recovery removing it now
// is waited for); anything else there (a symlink, a file, a folder in use) is not the
// conversion's and stays: false, with a line.
bool FreeOwnName(const std::string& path) {
  if (!fs::Exists(path)) return true;
  fs::FolderLock probe;
  if (fs::IsDirectory(path) && probe.WaitLock(path, 1000) && fs::RemoveTree(path)) return true;
  if (!fs::Exists(path)) return true;
  LogError("cannot use the name " + path +
           ": something that is not this conversion's stands there; the outputs were not replaced");
  return false;
}

// Makes a hidden folder of this process afresh and holds it. A recovery elsewhere may take a new
// folder for abandoned in the moment before it is held, and remove it: it is then made again.
bool MakeHeldFolder(const std::string& folder, fs::FolderLock& hold) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (fs::MakeNewDir(folder)) {
      if (hold.WaitLock(folder, 1000)) return true;
      continue;
    }
    if (!fs::Exists(folder) || !FreeOwnName(folder)) return false;
  }
  return false;
}

// Removes what a commit set aside: a folder with its tree, or a file or symlink itself.
void RemoveSetAside(const std::string& path) {
  if (fs::IsDirectory(path)) {
    fs::RemoveTree(path);
  } else {
    fs::RemoveFile(path);
  }
}

// Carries a committed stage (every new file still in it is to replace the same name) into the
// output folder. It only ever goes forward, so it also finishes a commit that was cut short: an
// HTML5 package is replaced whole (whatever has its name set aside, a symlink as a link, and the
// new one moved in by one rename), the other files one by one (a symlink at a file's name is
// replaced, never written through). What was set aside and the emptied folder go at the end.
bool RollForward(const std::string& committed, const std::string& outputFolder, uint32_t pid) {
  std::vector<std::string> asides;
  for (const std::string& name : fs::ListDir(committed)) {
    if (!IsPackageName(name) || !fs::IsDirectory(committed + name)) continue;
    const std::string target = outputFolder + name;
    // While the new package is still in the stage, what has its name is the older one.
    if (fs::Exists(target)) {
      const std::string aside = AsideName(outputFolder, name, pid);
      if (!FreeOwnName(aside) || !RenameAt(target, aside, true)) return false;
      asides.push_back(aside);
    }
    // A package left in the stage is never merged into what has its name.
    if (!RenameAt(committed + name, target, true)) return false;
  }
  if (!MoveTree(committed, outputFolder)) return false;
  for (const std::string& aside : asides) {
    CommitPoint();
    RemoveSetAside(aside);
  }
  CommitPoint();
  fs::RemoveTree(committed);
  return true;
}

// What stands in the output folder where a staged file or folder is to go and that a rename
// cannot replace (a folder in a file's place, a file in a folder's); "" when nothing does.
// Packages are set aside whole, whatever stands in their place.
std::string Obstacle(const std::string& from, const std::string& to, bool top) {
  for (const std::string& name : fs::ListDir(from)) {
    const std::string source = from + name;
    const std::string target = to + name;
    if (fs::IsDirectory(source)) {
      if (top && IsPackageName(name)) continue;
      if (fs::Exists(target) && !fs::IsDirectory(target)) return target;
      if (fs::IsDirectory(target)) {
        std::string below = Obstacle(source + "/", target + "/", false);
        if (!below.empty()) return below;
      }
    } else if (fs::IsDirectory(target)) {
      return target;
    }
  }
  return {};
}

// The process id of a hidden folder's name "." + head + "." + id + tail; 0 when the name is not
// of that form.
uint32_t NamedProcess(const std::string& name, const std::string& head, const std::string& tail) {
  const std::string lead = "." + head + ".";
  if (name.size() <= lead.size() + tail.size() || name.compare(0, lead.size(), lead) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
    return 0;
  }
  const std::string digits = name.substr(lead.size(), name.size() - lead.size() - tail.size());
  if (digits.empty() || digits.size() > 9 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return 0;
  }
  return static_cast<uint32_t>(std::stoul(digits));
}

// True when a stage or committed stage belongs to no running conversion: a running one holds
// its folder from its making to its end, so nothing holding it tells alone (the process id in its
// name may have been given to another program since). A symlink is never taken for one.
bool Abandoned(const std::string& folder) {
  fs::FolderLock probe;
  return fs::IsDirectory(folder) && probe.TryLock(folder);
}

// How long a commit waits for another one into the same folder: two minutes, or the
// milliseconds of the test setting QOV_TEST_COMMIT_WAIT_MS.
int32_t CommitWaitMs() {
  const char* text = std::getenv("QOV_TEST_COMMIT_WAIT_MS");
  const int32_t ms = text != nullptr ? std::atoi(text) : 0;
  return ms > 0 ? ms : 120000;
}

// Commits into one output folder go one at a time, between processes too.
bool LockOutputFolder(fs::FolderLock& lock, const std::string& outputFolder) {
  const std::string folder = outputFolder.empty() ? "." : outputFolder;
  if (lock.WaitLock(folder, CommitWaitMs())) return true;
  LogError("cannot lock the output folder " + folder +
           " (another conversion is writing into it); the outputs were not replaced");
  return false;
}

// Finishes or removes what conversions that are gone left beside outputPath: a committed stage
// is carried forward, a stage never committed and the older packages set aside are removed.
// With dropUnfinished (a newer commit is about to land) a committed stage that cannot be carried
// forward is removed too: it would otherwise land later, over the newer outputs. So at most one
// committed stage of an output is ever left, and it is the newest. The caller holds the output
// folder, so no commit is under way: a package set aside belongs to an ended one. False when a
// committed stage is left.
bool RecoverLocked(const std::string& outputFolder, const std::string& fileName,
                   bool dropUnfinished) {
  const std::string package = StripExtension(fileName) + ".html5.files";
  const std::string listed = outputFolder.empty() ? "." : outputFolder;
  bool settled = true;
  for (const std::string& name : fs::ListDir(listed)) {
    const std::string folder = outputFolder + name;
    const uint32_t pid = NamedProcess(name, fileName, ".commit");
    if (pid == 0 || !Abandoned(folder)) continue;
    if (RollForward(folder + "/", outputFolder, pid)) {
      Log("finished the outputs of an ended conversion: " + folder);
    } else if (dropUnfinished && fs::RemoveTree(folder)) {
      LogError("dropped the outputs of an ended conversion that could not be finished: " + folder);
    } else {
      settled = false;
    }
  }
  for (const std::string& name : fs::ListDir(listed)) {
    const std::string folder = outputFolder + name;
    if (NamedProcess(name, fileName, ".stage") != 0 && Abandoned(folder)) {
      fs::RemoveTree(folder);
      Log("removed the stage of an ended conversion: " + folder);
    } else if (NamedProcess(name, package, ".older") != 0 && fs::IsDirectory(folder)) {
      fs::RemoveTree(folder);
      Log("removed an older package an ended conversion set aside: " + folder);
    }
  }
  return settled;
}

// The stages this process has open (their folder and the output folder they stand for).
std::vector<std::pair<std::string, std::string>>& OpenStages() {
  static std::vector<std::pair<std::string, std::string>> stages;
  return stages;
}
std::mutex& OpenStagesMutex() {
  static std::mutex mutex;
  return mutex;
}
void ForgetOpenStage(const std::string& folder) {
  std::lock_guard<std::mutex> hold(OpenStagesMutex());
  std::erase_if(OpenStages(), [&](const auto& entry) { return entry.first == folder; });
}

}  // namespace

void RemoveAbandonedStages(std::string_view outputPath) {
  if (outputPath.empty()) return;
  const std::string outputFolder = GetFolderPart(outputPath);
  fs::FolderLock lock;
  if (!LockOutputFolder(lock, outputFolder)) return;
  RecoverLocked(outputFolder, GetFileNamePart(outputPath), false);
}

bool OpenOutputStage(OutputStage& stage, std::string_view outputPath) {
  DiscardOutputStage(stage);
  if (outputPath.empty()) return false;
  stage.outputFolder = GetFolderPart(outputPath);
  stage.fileName = GetFileNamePart(outputPath);
  // What ended conversions left is settled now when nobody holds the output folder; a commit
  // under way is not waited for here: the commit settles it, under its own one wait.
  {
    fs::FolderLock lock;
    if (lock.TryLock(stage.outputFolder.empty() ? "." : stage.outputFolder)) {
      RecoverLocked(stage.outputFolder, stage.fileName, false);
    }
  }
  // Made afresh: a stage of an earlier conversion under this process id that never ended is not
  // reused, and nothing else of that name is ever written through.
  const std::string folder = HiddenName(stage.outputFolder, stage.fileName,
                                        platform::system::CurrentProcessId(), ".stage");
  if (!MakeHeldFolder(folder, stage.hold)) return false;
  stage.folder = folder + "/";
  std::lock_guard<std::mutex> hold(OpenStagesMutex());
  OpenStages().emplace_back(stage.folder, stage.outputFolder);
  return true;
}

bool CommitOutputStage(OutputStage& stage) {
  if (stage.folder.empty()) return true;
  fs::FolderLock lock;
  if (!LockOutputFolder(lock, stage.outputFolder)) return false;
  // What conversions killed on the way left is settled first, so that theirs never lands later.
  if (!RecoverLocked(stage.outputFolder, stage.fileName, true)) {
    LogError("the outputs an ended conversion left beside " + stage.outputFolder + stage.fileName +
             " could not be settled; the outputs were not replaced");
    return false;
  }
  const uint32_t pid = platform::system::CurrentProcessId();
  const std::string committed = HiddenName(stage.outputFolder, stage.fileName, pid, ".commit");
  // Nothing is moved when something would stop the moves half way: what stands in the way of a
  // new output, or at a hidden name the commit takes (the committed stage, the older packages).
  if (const std::string obstacle = Obstacle(stage.folder, stage.outputFolder, true);
      !obstacle.empty()) {
    LogError("cannot replace " + obstacle + ": something else stands there; the outputs were not "
             "replaced");
    return false;
  }
  if (!FreeOwnName(committed)) return false;
  for (const std::string& name : fs::ListDir(stage.folder)) {
    if (IsPackageName(name) && fs::IsDirectory(stage.folder + name) &&
        fs::Exists(stage.outputFolder + name) &&
        !FreeOwnName(AsideName(stage.outputFolder, name, pid))) {
      return false;
    }
  }
  // The renamed stage is the mark that the new outputs are to land whole: from here on a
  // conversion killed on the way is finished by the next one or by deltemp.
  std::string staged = stage.folder;
  staged.pop_back();
  if (!RenameAt(staged, committed, true)) return false;
  ForgetOpenStage(stage.folder);
  stage.folder.clear();
  const bool ok = RollForward(committed + "/", stage.outputFolder, pid);
  stage.hold.Release();
  if (!ok) {
    LogError("the outputs beside " + stage.outputFolder + stage.fileName +
             " were not all replaced; the next conversion or deltemp finishes them");
  }
  return ok;
}

void DiscardOutputStage(OutputStage& stage) {
  if (!stage.folder.empty()) {
    ForgetOpenStage(stage.folder);
    fs::RemoveTree(stage.folder);
  }
  stage.folder.clear();
  stage.hold.Release();
}

std::string UnstagedPath(std::string_view path) {
  std::lock_guard<std::mutex> hold(OpenStagesMutex());
  for (const auto& [folder, outputFolder] : OpenStages()) {
    if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0) {
      return outputFolder + std::string(path.substr(folder.size()));
    }
  }
  return std::string(path);
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
  if (UnstagedPath(path) != path) {
    if (fs::WriteFile(path, bytes)) return true;
    fs::RemoveFile(path);
    return false;
  }
  OutputStage stage;
  if (!OpenOutputStage(stage, path)) return false;
  if (!fs::WriteFile(StagedPath(stage, path), bytes)) {
    DiscardOutputStage(stage);
    return false;
  }
  return CommitOutputStage(stage);
}

}  // namespace driver
