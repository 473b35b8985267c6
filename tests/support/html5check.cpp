/*
 * Checks an exported HTML5 folder by reading its data files line by line and comparing references
 * with definitions. Each file is first reduced to the ids it defines, the ids it places and the
 * sounds it starts. Only when all files are read can the checks run, because one main-movie file
 * makes the whole show divided, which changes both the dictionary an id is looked up in and the
 * names of the sound files. Complaints are gathered as text and nothing is changed on disk.
 */
#include "tests/support/html5check.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "tests/support/files.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// What one data file defines, places and starts.
struct DataFile {
  std::string name;
  int number = 0;     // the slide's sequence number
  bool main = false;  // "%04dmain.xml": the main movie's lines of a divided show
  std::set<long> defined;
  std::vector<long> placed;
  std::vector<std::pair<long, long>> sounds;  // (slide, sound id)
};

// Text that does not start with a number, or one too large for long, becomes -1 instead of
// throwing.
long Number(const std::string& text) {
  try {
    return std::stol(text);
  } catch (...) {
    return -1;
  }
}

// Keeps empty fields so that positions stay right: "a,,b" gives three. getline yields nothing
// after a final comma, so that last empty field is added by hand.
std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string field;
  while (std::getline(in, field, ',')) out.push_back(field);
  if (!text.empty() && text.back() == ',') out.emplace_back();
  return out;
}

// Works through the lines in order, with the text block counters carried from line to line. The
// first form that fits a line takes it; lines of no known form are skipped.
DataFile ReadDataFile(const std::string& path, const std::string& name, int number, bool main) {
  DataFile file{name, number, main, {}, {}, {}};
  static const std::regex defining(
      R"re(^<(?:jpg|png|squ|ova|dia)>(\d+),|^<(?:clip|sprite) id="(\d+)")re");
  static const std::regex element(R"(^<(po|poc|btn|act)>(.*)</(?:po|poc|btn|act)>)");
  static const std::regex wholeText(R"(^<id>(\d+)</id>)");
  std::stringstream in(ReadAll(path));
  std::string line;
  // A text block defines its whole text ("<id>"), its characters after it, and with paragraphs
  // each non-empty paragraph's text and characters.
  long characters = 0, paragraphs = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::smatch m;
    // A new text block starts counting afresh; otherwise its id range would include the previous
    // block's characters.
    if (line == "<string>") {
      characters = paragraphs = 0;
      continue;
    }
    if (line.rfind("<cha>", 0) == 0) {
      ++characters;
      continue;
    }
    if (line.rfind("<paracount>", 0) == 0) {
      // Only paragraphs with a positive count take an id: "<paracount>4,0,3</paracount>" adds 2.
      // The 11 is the length of the opening tag.
      for (const std::string& count : Fields(line.substr(11, line.find('<', 11) - 11)))
        paragraphs += Number(count) > 0 ? 1 : 0;
      continue;
    }
    if (std::regex_search(line, m, wholeText)) {
      const long whole = Number(m[1].str());
      // The ids run on from the whole text's id. With id 10, 3 characters and 2 non-empty
      // paragraphs, last is 10 + 3 + (2 + 3) = 18, so 10 to 18 are defined. The counts must
      // therefore come before the "<id>" line.
      const long last = whole + characters + (paragraphs > 0 ? paragraphs + characters : 0);
      for (long id = whole; id <= last; ++id) file.defined.insert(id);
      continue;
    }
    if (std::regex_search(line, m, defining)) {
      // The pattern has one group per alternative, and only the one that took part holds an id.
      for (size_t i = 1; i < m.size(); ++i) {
        if (m[i].matched) file.defined.insert(Number(m[i].str()));
      }
      continue;
    }
    if (!std::regex_search(line, m, element)) continue;
    const std::string kind = m[1].str();
    const std::vector<std::string> f = Fields(m[2].str());
    if (kind == "po" || kind == "poc") {
      if (f.size() > 1 && !f[1].empty()) file.placed.push_back(Number(f[1]));
    } else if (kind == "btn") {
      // A button defines its own id, and a sound button names the slide as well as the sound. A
      // "startsound" action names only the sound, so there the file's own number serves as the
      // slide.
      if (!f.empty()) file.defined.insert(Number(f[0]));
      if (f.size() > 4 && f[2] == "sound") file.sounds.emplace_back(Number(f[3]), Number(f[4]));
    } else if (f.size() > 1 && f[0] == "startsound") {
      file.sounds.emplace_back(number, Number(f[1]));
    }
  }
  return file;
}

// Slide 3 and id 12 give "000300000012.wav" in a divided show and "00000012.wav" otherwise.
std::string SoundFileName(bool divided, long slide, long id) {
  char name[32];
  if (divided) {
    std::snprintf(name, sizeof name, "%04ld%08ld.wav", slide, id);
  } else {
    std::snprintf(name, sizeof name, "%08ld.wav", id);
  }
  return name;
}

}  // namespace

std::vector<std::string> CheckHtml5Package(const std::string& folder) {
  std::vector<std::string> out;
  const fs::path dir(folder);
  std::vector<DataFile> files;
  static const std::regex dataName(R"((\d{4})(main)?\.xml)");
  for (const std::string& name : NamesIn(folder)) {
    std::smatch m;
    if (!std::regex_match(name, m, dataName)) continue;
    files.push_back(ReadDataFile((dir / name).string(), name, static_cast<int>(Number(m[1].str())),
                                 m[2].matched));
  }
  bool divided = false;
  for (const DataFile& f : files) divided = divided || f.main;

  // A movie's dictionary: every data file of an undivided show; in a divided one each slide
  // movie's own file, and the main movie's files together.
  std::set<long> mainDefined, allDefined;
  for (const DataFile& f : files) {
    allDefined.insert(f.defined.begin(), f.defined.end());
    if (f.main) mainDefined.insert(f.defined.begin(), f.defined.end());
  }
  for (const DataFile& f : files) {
    // In a divided show an id defined only in another slide's file does not count, even though the
    // same id would pass in an undivided one.
    const std::set<long>& defined = !divided ? allDefined : f.main ? mainDefined : f.defined;
    std::set<long> reported;
    for (long id : f.placed) {
      // A missing id is reported once per data file, however often it is placed.
      if (defined.count(id) == 0 && reported.insert(id).second)
        out.push_back(f.name + " places id " + std::to_string(id) + ", which no line defines");
    }
  }

  // The sound track: a record per sound ("<snd>slide,id,start,end</snd>") and its file.
  const std::string config = ReadAll((dir / "config.xml").string());
  std::set<std::pair<long, long>> records;
  // Ids without their slide, for undivided shows, where the slide in the record is not compared.
  std::set<long> recordedIds;
  static const std::regex snd(R"(<snd>(\d+),(\d+),[0-9.]+,[0-9.]+</snd>)");
  for (auto it = std::sregex_iterator(config.begin(), config.end(), snd);
       it != std::sregex_iterator(); ++it) {
    records.emplace(Number((*it)[1].str()), Number((*it)[2].str()));
    recordedIds.insert(Number((*it)[2].str()));
  }
  bool anySound = false;
  std::set<std::pair<long, long>> reported;
  for (const DataFile& f : files) {
    for (const auto& [slide, id] : f.sounds) {
      anySound = true;
      // Undivided shows use slide 0 in the key, so a sound started from several slides is checked
      // once. In a divided show each slide and id pair is checked.
      if (!reported.insert({divided ? slide : 0, id}).second) continue;
      const bool recorded = divided ? records.count({slide, id}) != 0 : recordedIds.count(id) != 0;
      const std::string what = f.name + " starts sound " + std::to_string(id);
      if (!recorded) out.push_back(what + ", which config.xml has no <snd> record of");
      if (!fs::exists(dir / SoundFileName(divided, slide, id)))
        out.push_back(what + ", whose file " + SoundFileName(divided, slide, id) + " is missing");
    }
  }
  // The joint track matters only if something starts a sound; a silent package may lack it.
  if (anySound &&
      (config.find("<sound>1.wav</sound>") == std::string::npos || !fs::exists(dir / "1.wav")))
    out.push_back("sounds are started, but the sound track 1.wav is missing or not named");
  return out;
}

std::vector<std::string> CheckHtml5PackagesBelow(const std::string& root) {
  std::vector<std::string> out;
  std::error_code ec;
  // With the error code form a root that cannot be opened gives no complaints rather than an
  // exception, and an error while advancing ends the walk with what was found so far.
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().filename() != "config.xml") continue;
    const std::string folder = it->path().parent_path().string();
    // A config.xml without a first data file beside it is not taken for a finished package.
    if (!fs::exists(fs::path(folder) / "0001.xml")) continue;
    for (const std::string& complaint : CheckHtml5Package(folder))
      out.push_back(folder + ": " + complaint);
  }
  return out;
}

}  // namespace testsupport
