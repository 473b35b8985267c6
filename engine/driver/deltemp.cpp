// The export deltemp: cleans a work folder from its description file alone (after a cancelled or
// failed run). Only paths inside the work folder are ever recorded or deleted.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/outputstage.h"
#include "engine/core/tempfiles.h"
#include "engine/core/utils.h"
#include "engine/input/exportpages.h"
#include "platform/fs.h"

extern "C" void deltemp(const char* descriptionPath);

namespace driver {

namespace {

constexpr size_t kLineBuffer = 8000;
constexpr size_t kKeyBuffer = 80;

// A picture named by the description file: recorded only when it lies in the work folder.
void RegisterWorkPicture(const std::string& workFolder, const std::string& path) {
  if (workFolder.empty() || !platform::fs::IsInside(workFolder, path)) {
    LogError("picture outside the work folder not deleted: " + path);
    return;
  }
  RegisterTempFile(path, workFolder);
}

// The stages that a killed conversion of this work folder left beside its output.
void RemoveStagesOfNotedOutput(const std::string& workFolder) {
  const std::string note = pagescan::WorkFilePath(workFolder, kOutputNoteName);
  std::string outputPath;
  if (!note.empty() && platform::fs::Exists(note) &&
      platform::fs::ReadFile(note, outputPath, kLineBuffer)) {
    RemoveAbandonedStages(outputPath);
  }
}

void RegisterWorkTree(const std::string& workFolder, const std::string& name) {
  std::string folder = pagescan::WorkFilePath(workFolder, name);
  if (!folder.empty()) RegisterFolderTree(folder, workFolder);
}

void RemoveWorkFolder(const std::string& workFolder, const std::string& name) {
  std::string folder = pagescan::WorkFilePath(workFolder, name);
  if (!folder.empty()) RemoveEmptyWorkFolder(workFolder, folder);
}

void DeleteWorkFilesOf(const char* descriptionPath) {
  pagescan::LineReader lines(kLineBuffer);
  if (descriptionPath == nullptr || !lines.Open(descriptionPath)) return;

  uint32_t debug = 0;
  uint32_t version = 0;
  uint32_t video = 0;
  uint32_t division = 0;
  uint16_t slideCount = 0;
  std::string originalFileName;
  std::string workFolder;
  std::string filesFolder1, filesFolder2;
  std::string line;
  while (lines.Next(line)) {
    size_t colon = line.find(':');
    if (colon == std::string::npos || colon >= kKeyBuffer) continue;
    const std::string_view key = std::string_view(line).substr(0, colon);
    const std::string value(pagescan::Trim(std::string_view(line).substr(colon + 1)));
    if (key == "DEBUG") {
      debug = StrToUl(value, 0);
    } else if (key == "ORIGINALFILENAME") {
      originalFileName = value;
    } else if (key == "TEMPDIR") {
      workFolder = value;
      // What a stopped conversion listed goes too.
      KeepTempFileList(workFolder);
      RegisterWorkFiles(workFolder, {"convert.txt", "anim.txt", "anim2.txt", "anim3.txt",
                                     "anim4.txt", "convert.htm", "convert2.htm", "convert.ppt",
                                     "convert.pptx", "convert.zip", kOutputNoteName});
      RemoveStagesOfNotedOutput(workFolder);
      filesFolder1 = ReadExportFilesFolder(workFolder, "convert.htm");
      filesFolder2 = ReadExportFilesFolder(workFolder, "convert2.htm");
    } else if (key == "PPTVERSION") {
      version = StrToUl(value, 0);
    } else if (key == "AVI") {
      video = StrToUl(value, 0);
    } else if (key == "DIVISION") {
      division = StrToUl(value, 0);
    } else if (key == "SLIDECOUNT") {
      slideCount = static_cast<uint16_t>(StrToUl(value, 0));
    } else if (key == "BACKGROUND" || (key == "SHAPE" && value != "INVISIBLE")) {
      // The path the conversion read: a relative one lies below the work folder.
      const std::string picture = pagescan::ResolveDescriptionPath(workFolder, value);
      RegisterWorkPicture(workFolder, picture);
      if (key == "SHAPE" && picture.size() >= 3) {
        RegisterWorkPicture(workFolder, picture.substr(0, picture.size() - 3) + "png");
      }
    }
  }
  // Without a work folder there is nothing of ours to clean.
  if (workFolder.empty()) return;

  const bool secondExport = version == 120 || version == 140;
  const bool package = HasExtension(originalFileName, ".pptx") || version >= 150;
  if (version >= 120) RegisterWorkTree(workFolder, "SLIDE");
  if (package) RegisterWorkTree(workFolder, "zipdata");
  RegisterWorkTree(workFolder, filesFolder1);
  if (secondExport) RegisterWorkTree(workFolder, filesFolder2);

  if (debug != 0) return;
  DeleteListedTempFiles(workFolder);
  RemoveWorkFolder(workFolder, filesFolder1);
  if (secondExport) RemoveWorkFolder(workFolder, filesFolder2);
  RemoveWorkFolder(workFolder, "SLIDE");
  RemoveWorkFolder(workFolder, "zipdata");
  DeleteTempFileList(workFolder);
  // A video conversion stopped before its own clean-up leaves its frame folder and movies.
  if (video != 0) {
    CleanUpVideoWorkFiles(workFolder, workFolder + "convert.swf", slideCount,
                          static_cast<int32_t>(division));
  }
}

}  // namespace

}  // namespace driver

extern "C" void deltemp(const char* descriptionPath) { driver::DeleteWorkFilesOf(descriptionPath); }
