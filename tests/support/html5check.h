// The HTML5 package as its player reads it: every character a data file places is defined for
// that movie, and every sound a display line starts is in the package's sound track. Reads the
// files only; shares no code with the writer.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The complaints about the package in folder (its config.xml and data files "%04d.xml" and
// "%04dmain.xml"); none when it is sound.
std::vector<std::string> CheckHtml5Package(const std::string& folder);

// CheckHtml5Package for every folder below root that holds a finished package (a config.xml
// beside data files), each complaint led by the folder's name.
std::vector<std::string> CheckHtml5PackagesBelow(const std::string& root);

}  // namespace testsupport
