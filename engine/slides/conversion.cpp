#include "engine/slides/conversion.h"

#include "engine/core/log.h"
#include "engine/core/tempfiles.h"
#include "platform/fs.h"

namespace driver {

namespace fs = platform::fs;

void RegisterWorkFile(Conversion& c, const std::string& path) {
  const std::string& folder = c.header.workFolder;
  if (!c.header.workFolderGiven || !fs::IsInside(folder, path)) {
    LogError("not registered for deletion, outside the work folder: " + path);
    return;
  }
  RegisterTempFile(path, folder);
}

}  // namespace driver
