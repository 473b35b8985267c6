// The conversion's outputs beside the output path (movies, slide movies, the HTML5 files folder)
// are written into a stage folder next to them and moved over the old files only when the
// conversion succeeds: a failed or cancelled conversion leaves every older output as it was and
// removes the stage with whatever it holds.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/internal.h"
#include "platform/fs.h"

namespace driver {

struct OutputStage {
  std::string outputFolder;       // the output path's folder, as the path spells it ("" = current)
  std::string fileName;           // the output path's file name
  std::string folder;             // the stage, ending in "/"; empty while no stage is open
  platform::fs::FolderLock hold;  // held on the stage while it is open: it is in use
};

// Where an output path is written while the stage is open: the same place below the stage when
// the path lies in the output folder, else the path itself.
ENGINE_INTERNAL inline std::string StagedPath(const OutputStage& stage, const std::string& path) {
  if (stage.folder.empty() || path.compare(0, stage.outputFolder.size(), stage.outputFolder) != 0) {
    return path;
  }
  return stage.folder + path.substr(stage.outputFolder.size());
}

// Opens an empty stage in the folder of outputPath (a hidden folder named after the file and the
// process, made afresh and held while open), first removing the stages of the same output that
// conversions which are gone left behind when the folder is not held. false when it cannot be
// made (something that is not a stage of this process has its name).
ENGINE_INTERNAL bool OpenOutputStage(OutputStage& stage, std::string_view outputPath);
// Moves everything below the stage over the same names in the output folder (an HTML5 package
// folder is replaced whole, other folders are merged, files replaced by rename), then removes the
// stage. Commits into one folder wait for each other. The stage is first renamed to mark it
// committed: a commit cut short (the process killed) is finished by the next conversion to the
// same output or by deltemp, so the outputs end all older or all new. A symlink at an output's
// name is replaced as a link, never written through. false when the folder stayed locked (the
// one wait, two minutes) or something could not be moved.
ENGINE_INTERNAL bool CommitOutputStage(OutputStage& stage);
// Removes the stage and all it holds; nothing in the output folder changes.
ENGINE_INTERNAL void DiscardOutputStage(OutputStage& stage);
// The work folder's note of the conversion's output path, by which deltemp finds the stages a
// killed conversion left beside that output.
inline constexpr const char* kOutputNoteName = "outputstage.dat";

// Settles what conversions to outputPath that are gone (killed, say) left beside it: a committed
// stage is carried into place, a stage not committed and an older package set aside are removed.
// Stages of running conversions (they hold their stage) are left alone; symlinks are never
// followed.
ENGINE_INTERNAL void RemoveAbandonedStages(std::string_view outputPath);

// The path a file written below a stage of this process takes when the stage is committed (the
// stage's folder taken out of it); any other path as it is.
ENGINE_INTERNAL std::string UnstagedPath(std::string_view path);

// Writes a whole file through a stage of its own, so that the path holds either its old bytes or
// all the new ones (a path already below a stage of this process is written there: it lands with
// that stage or not at all). false (and nothing staged left) on failure.
ENGINE_INTERNAL bool ReplaceFileContents(const std::string& path, std::string_view bytes);

}  // namespace driver
