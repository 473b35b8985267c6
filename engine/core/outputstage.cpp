#include "engine/core/outputstage.h"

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

// Moves the files below `from` to the same names below `to` (both ending in a separator, `to`
// empty for the current folder), making the folders that are missing.
bool MoveTree(const std::string& from, const std::string& to) {
  bool ok = true;
  for (const std::string& name : fs::ListDir(from)) {
    const std::string source = from + name;
    const std::string target = to + name;
    if (fs::IsDirectory(source)) {
      if (!fs::MakeDir(target) || !MoveTree(source + "/", target + "/")) ok = false;
    } else if (!fs::Rename(source, target)) {
      LogError("cannot move the finished file over " + target);
      ok = false;
    }
  }
  return ok;
}

// The process id of a stage folder's name "." + file name + "." + id + ".stage"; 0 when the
// name is not one of the file's stages.
uint32_t StageProcess(const std::string& name, const std::string& fileName) {
  const std::string head = "." + fileName + ".";
  const std::string tail = ".stage";
  if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
    return 0;
  }
  const std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return static_cast<uint32_t>(std::stoul(digits));
}

}  // namespace

void RemoveAbandonedStages(std::string_view outputPath) {
  if (outputPath.empty()) return;
  const std::string outputFolder = GetFolderPart(outputPath);
  const std::string fileName = GetFileNamePart(outputPath);
  for (const std::string& name : fs::ListDir(outputFolder.empty() ? "." : outputFolder)) {
    const uint32_t pid = StageProcess(name, fileName);
    const std::string folder = outputFolder + name;
    if (pid == 0 || platform::system::ProcessRuns(pid) || !fs::IsDirectory(folder)) continue;
    // A stage still held belongs to a conversion this system cannot see (another namespace).
    fs::FolderLock probe;
    if (!probe.TryLock(folder)) continue;
    probe.Release();
    RemoveTree(folder + "/");
    Log("removed the stage of an ended conversion: " + folder);
  }
}

bool OpenOutputStage(OutputStage& stage, std::string_view outputPath) {
  DiscardOutputStage(stage);
  if (outputPath.empty()) return false;
  RemoveAbandonedStages(outputPath);
  stage.outputFolder = GetFolderPart(outputPath);
  const std::string folder = stage.outputFolder + "." + GetFileNamePart(outputPath) + "." +
                             std::to_string(platform::system::CurrentProcessId()) + ".stage";
  // A stage of an earlier conversion of this process that never ended is not reused.
  if (fs::Exists(folder)) RemoveTree(folder + "/");
  if (!fs::MakeDir(folder)) return false;
  stage.hold.TryLock(folder);
  stage.folder = folder + "/";
  return true;
}

bool CommitOutputStage(OutputStage& stage) {
  if (stage.folder.empty()) return true;
  // The HTML5 package folder is the conversion's as a whole: an older one is set aside and
  // replaced, not merged into, so no page of a longer deck stays in it.
  std::vector<std::pair<std::string, std::string>> asides;  // folder, where it was set aside
  const std::string tail = ".html5.files";
  for (const std::string& name : fs::ListDir(stage.folder)) {
    const std::string target = stage.outputFolder + name;
    if (name.size() <= tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) ||
        !fs::IsDirectory(stage.folder + name) || !fs::IsDirectory(target)) {
      continue;
    }
    const std::string aside = stage.outputFolder + "." + name + "." +
                              std::to_string(platform::system::CurrentProcessId()) + ".older";
    if (fs::Exists(aside)) RemoveTree(aside + "/");
    if (fs::Rename(target, aside)) asides.emplace_back(target, aside);
  }
  const bool ok = MoveTree(stage.folder, stage.outputFolder);
  for (const auto& [target, aside] : asides) {
    if (!ok) {
      // The older package goes back where it was.
      RemoveTree(target + "/");
      fs::Rename(aside, target);
    }
    if (fs::Exists(aside)) RemoveTree(aside + "/");
  }
  DiscardOutputStage(stage);
  return ok;
}

void DiscardOutputStage(OutputStage& stage) {
  if (!stage.folder.empty()) RemoveTree(stage.folder);
  stage.folder.clear();
  stage.hold.Release();
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
  OutputStage stage;
  if (!OpenOutputStage(stage, path)) return false;
  if (!fs::WriteFile(StagedPath(stage, path), bytes)) {
    DiscardOutputStage(stage);
    return false;
  }
  return CommitOutputStage(stage);
}

}  // namespace driver
