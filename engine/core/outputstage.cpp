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

// Removes a folder (ending in a separator) and its tree; a symlink is removed, never entered.
void RemoveTree(const std::string& folder) {
  for (const std::string& name : fs::ListDir(folder)) {
    const std::string path = folder + name;
    if (fs::IsDirectory(path)) {
      RemoveTree(path + "/");
    } else {
      fs::RemoveFile(path);
    }
  }
  fs::RemoveDir(folder);
}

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

bool RenameAt(const std::string& from, const std::string& to) {
  CommitPoint();
  if (fs::Rename(from, to)) return true;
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

std::string AsideName(const std::string& outputFolder, const std::string& package, uint32_t pid) {
  return outputFolder + "." + package + "." + std::to_string(pid) + ".older";
}

// Carries a committed stage (every new file still in it is to replace the same name) into the
// output folder. It only ever goes forward, so it also finishes a commit that was cut short: an
// HTML5 package is replaced whole (the older one set aside, the new one moved in by one rename),
// the other files one by one. The older packages set aside and the emptied folder go at the end.
bool RollForward(const std::string& committed, const std::string& outputFolder, uint32_t pid) {
  std::vector<std::string> asides;
  for (const std::string& name : fs::ListDir(committed)) {
    if (!IsPackageName(name) || !fs::IsDirectory(committed + name)) continue;
    const std::string target = outputFolder + name;
    const std::string aside = AsideName(outputFolder, name, pid);
    asides.push_back(aside);
    // While the new package is still in the stage, what has its name is the older one.
    if (fs::Exists(target)) {
      if (fs::Exists(aside)) RemoveTree(aside + "/");
      if (!RenameAt(target, aside)) return false;
    }
    // A package left in the stage is never merged into what has its name.
    if (!RenameAt(committed + name, target)) return false;
  }
  if (!MoveTree(committed, outputFolder)) return false;
  for (const std::string& aside : asides) {
    if (!fs::Exists(aside)) continue;
    CommitPoint();
    RemoveTree(aside + "/");
  }
  CommitPoint();
  RemoveTree(committed);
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

// True when the folder of process pid belongs to no running conversion: the process is gone (or
// is this one) and nothing holds the folder. A folder still held belongs to a conversion this
// system cannot see (another namespace).
bool Abandoned(const std::string& folder, uint32_t pid) {
  if (pid == 0 || !fs::IsDirectory(folder)) return false;
  if (pid != platform::system::CurrentProcessId() && platform::system::ProcessRuns(pid)) {
    return false;
  }
  fs::FolderLock probe;
  return probe.TryLock(folder);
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
// The caller holds the output folder.
void RecoverLocked(const std::string& outputFolder, const std::string& fileName) {
  const std::string package = StripExtension(fileName) + ".html5.files";
  const std::string listed = outputFolder.empty() ? "." : outputFolder;
  for (const std::string& name : fs::ListDir(listed)) {
    const std::string folder = outputFolder + name;
    if (const uint32_t pid = NamedProcess(name, fileName, ".commit"); Abandoned(folder, pid)) {
      if (RollForward(folder + "/", outputFolder, pid)) {
        Log("finished the outputs of an ended conversion: " + folder);
      }
    }
  }
  for (const std::string& name : fs::ListDir(listed)) {
    const std::string folder = outputFolder + name;
    if (const uint32_t pid = NamedProcess(name, fileName, ".stage"); Abandoned(folder, pid)) {
      RemoveTree(folder + "/");
      Log("removed the stage of an ended conversion: " + folder);
    } else if (const uint32_t owner = NamedProcess(name, package, ".older");
               owner != 0 && owner != platform::system::CurrentProcessId() &&
               !platform::system::ProcessRuns(owner) && fs::IsDirectory(folder)) {
      RemoveTree(folder + "/");
      Log("removed an older package an ended conversion set aside: " + folder);
    }
  }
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
  RecoverLocked(outputFolder, GetFileNamePart(outputPath));
}

bool OpenOutputStage(OutputStage& stage, std::string_view outputPath) {
  DiscardOutputStage(stage);
  if (outputPath.empty()) return false;
  RemoveAbandonedStages(outputPath);
  stage.outputFolder = GetFolderPart(outputPath);
  stage.fileName = GetFileNamePart(outputPath);
  const std::string folder = stage.outputFolder + "." + stage.fileName + "." +
                             std::to_string(platform::system::CurrentProcessId()) + ".stage";
  // A stage of an earlier conversion of this process that never ended is not reused.
  if (fs::Exists(folder)) RemoveTree(folder + "/");
  if (!fs::MakeDir(folder)) return false;
  stage.hold.TryLock(folder);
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
  RecoverLocked(stage.outputFolder, stage.fileName);
  const uint32_t pid = platform::system::CurrentProcessId();
  const std::string committed =
      stage.outputFolder + "." + stage.fileName + "." + std::to_string(pid) + ".commit";
  if (fs::Exists(committed)) RemoveTree(committed + "/");
  // Nothing is moved when something would stop the moves half way.
  if (const std::string obstacle = Obstacle(stage.folder, stage.outputFolder, true);
      !obstacle.empty()) {
    LogError("cannot replace " + obstacle + ": something else stands there; the outputs were not "
             "replaced");
    return false;
  }
  // The renamed stage is the mark that the new outputs are to land whole: from here on a
  // conversion killed on the way is finished by the next one or by deltemp.
  std::string staged = stage.folder;
  staged.pop_back();
  if (!RenameAt(staged, committed)) return false;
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
    RemoveTree(stage.folder);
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
