/*
 * Guards two file decisions of a conversion: which paths may be deleted at its end, and which
 * outputs bypass the stage.
 */
#include "engine/slides/conversion.h"

#include "engine/core/log.h"
#include "engine/core/tempfiles.h"
#include "platform/fs.h"

namespace driver {

namespace fs = platform::fs;

void RegisterWorkFile(Conversion& c, const std::string& path) {
  const std::string& folder = c.header.workFolder;
  // Without a given work folder every path is refused, with the same log line.
  if (!c.header.workFolderGiven || !fs::IsInside(folder, path)) {
    LogError("not registered for deletion, outside the work folder: " + path);
    return;
  }
  RegisterTempFile(path, folder);
}

std::string OutputWritePath(const Conversion& c, const std::string& path) {
  // A path that does not exist yet goes on to StagedPath.
  if (fs::Exists(path) && !fs::IsRegularFile(path) && !fs::IsDirectory(path) &&
      !fs::IsSymlink(path)) {
    return path;
  }
  return StagedPath(c.stage, path);
}

}  // namespace driver
