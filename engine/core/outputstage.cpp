#include "engine/core/outputstage.h"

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

}  // namespace

bool OpenOutputStage(OutputStage& stage, std::string_view outputPath) {
  DiscardOutputStage(stage);
  if (outputPath.empty()) return false;
  stage.outputFolder = GetFolderPart(outputPath);
  const std::string folder = stage.outputFolder + "." + GetFileNamePart(outputPath) + "." +
                             std::to_string(platform::system::CurrentProcessId()) + ".stage";
  // A stage of an earlier conversion of this process that never ended is not reused.
  if (fs::Exists(folder)) RemoveTree(folder + "/");
  if (!fs::MakeDir(folder)) return false;
  stage.folder = folder + "/";
  return true;
}

bool CommitOutputStage(OutputStage& stage) {
  if (stage.folder.empty()) return true;
  const bool ok = MoveTree(stage.folder, stage.outputFolder);
  DiscardOutputStage(stage);
  return ok;
}

void DiscardOutputStage(OutputStage& stage) {
  if (!stage.folder.empty()) RemoveTree(stage.folder);
  stage.folder.clear();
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
