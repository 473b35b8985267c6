// Generated decks (tests/support/deckgen.h) converted through stagebuild in ActionScript 1 and 3,
// as one movie and divided: every conversion gives 0 and every movie passes the movie check with
// what a player does with it; each single movie also passes scripts/check_movie.py, and each HTML5
// package passes the package check (every character it places defined). A fixed set
// of seeds runs here; `scripts/gendecks.sh N [first-seed]` runs more (QOV_GENDECK_SEEDS
// "first:count"), keeping each failing form's work folder and movies below QOV_GENDECK_KEEP.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/driver/entry.h"
#include "engine/driver/progress.h"
#include "platform/process.h"
#include "tests/entry/entry_util.h"
#include "tests/support/as3compiler.h"
#include "tests/support/deckgen.h"
#include "tests/support/html5check.h"
#include "tests/support/swfdecode.h"

namespace {

namespace fs = std::filesystem;

// Seeds whose decks convert cleanly in every form once the writer holds to the player's rules.
const std::vector<uint32_t> kSeeds = {100, 118, 128};

// Everything wrong with one form of a deck, one line each.
std::vector<std::string> ConvertAndCheck(const deckgen::Deck& deck, const deckgen::Form& form,
                                         const std::string& install, const std::string& root,
                                         int& movies) {
  const std::string work = root + "/work/", logs = root + "/logs/", out = root + "/out/";
  fs::create_directories(logs);
  fs::create_directories(out);
  if (!deckgen::WriteWorkFolder(deck, form, work, logs, install))
    return {"work folder not written"};
  driver::ResetProgressForLoad();
  const std::string movie = out + "deck.swf";
  const int32_t result =
      stagebuild((work + "convert.txt").c_str(), movie.c_str(), 80, 100, 0, 0, 0, 0, 0);
  std::vector<std::string> faults;
  if (result != 0) faults.push_back("stagebuild gave " + std::to_string(result));
  // Every fault of every movie, not only the first: one may hide another.
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    if (entry.path().extension() != ".swf") continue;
    ++movies;
    const std::string name = entry.path().lexically_relative(out).string();
    const auto parsed = swftest::ParseMovieFile(entry.path().string());
    const std::vector<std::string> complaints =
        parsed.ok() ? swftest::MovieFaults(parsed.value) : std::vector<std::string>{parsed.error};
    for (const std::string& complaint : complaints)
      faults.push_back("movie check: " + name + ": " + complaint);
  }
  for (const std::string& complaint : testsupport::CheckHtml5PackagesBelow(out))
    faults.push_back("HTML5 package check: " + complaint);
  if (form.division == 0 && faults.empty()) {
    // Debian's parser and the script's own reading of the slide labels.
    platform::process::Options options;
    options.stdoutFile = root + "/check_movie.txt";
    options.stderrFile = options.stdoutFile;
    const auto run = platform::process::Run(
        {"/usr/bin/python3", std::string(QOV_SOURCE_DIR) + "/scripts/check_movie.py", movie,
         "--slides", std::to_string(deck.slides), "--movie-check",
         std::string(QOV_BINARY_DIR) + "/moviecheck"},
        options, 600000);
    if (run.exitCode != 0) {
      std::string said = testsupport::ReadAll(options.stdoutFile);
      for (size_t at = said.find('\n'); at != std::string::npos; at = said.find('\n', at))
        said.replace(at, 1, " | ");
      faults.push_back("check_movie.py (exit " + std::to_string(run.exitCode) + "): " + said);
    }
  }
  return faults;
}

// A failing form's work folder written again (the conversion removed its work files) beside the
// movies it gave, below the keep folder; its path.
std::string Keep(const deckgen::Deck& deck, const deckgen::Form& form, const std::string& install,
                 const std::string& root) {
  const char* keep = std::getenv("QOV_GENDECK_KEEP");
  if (keep == nullptr || *keep == '\0') return "";
  std::string name = "seed" + std::to_string(deck.seed) + "-" + deckgen::FormName(form);
  for (char& c : name)
    if (c == ' ') c = '-';
  const std::string folder = fs::absolute(fs::path(keep) / name).string();
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder + "/logs", ec);
  fs::copy(root + "/out", folder + "/out", fs::copy_options::recursive, ec);
  fs::copy(root + "/logs", folder + "/logs", fs::copy_options::recursive, ec);
  deckgen::WriteWorkFolder(deck, form, folder + "/work/", folder + "/logs/", install);
  return folder;
}

class GeneratedDeck : public entry_test::SettingsGuard,
                      public testing::WithParamInterface<uint32_t> {};

TEST_P(GeneratedDeck, EveryFormConvertsAndPassesTheMovieCheck) {
  QOV_NEED_AS3_COMPILER(install);
  const uint32_t seed = GetParam();
  const deckgen::Deck deck = deckgen::Generate(seed);
  int movies = 0, failing = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const deckgen::Form form :
       {deckgen::Form{false, 0}, deckgen::Form{true, 0}, deckgen::Form{false, deck.division},
        deckgen::Form{true, deck.division}}) {
    testsupport::TempFolder root("gendeck");
    const std::vector<std::string> faults =
        ConvertAndCheck(deck, form, install, root.path(), movies);
    if (faults.empty()) continue;
    ++failing;
    std::string text;
    for (const std::string& fault : faults) text += "\n  " + fault;
    const std::string kept = Keep(deck, form, install, root.path());
    ADD_FAILURE() << "seed " << seed << " " << deckgen::FormName(form) << text
                  << "\n  deck: " << deck.summary << (kept.empty() ? "" : "\n  kept: " + kept);
    std::string listed;
    for (const std::string& fault : faults) listed += "    " + fault + "\n";
    std::printf("FAILED seed %u %s%s\n%s", seed, deckgen::FormName(form).c_str(),
                kept.empty() ? "" : (" kept " + kept).c_str(), listed.c_str());
  }
  // One line per seed, summed by scripts/gendecks.sh.
  std::printf("seed %u: %d movies checked, %d of 4 forms failing, %.1f s\n", seed, movies, failing,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedDeck, testing::ValuesIn(deckgen::SeedsToRun(kSeeds)),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                           return "seed" + std::to_string(info.param);
                         });

}  // namespace
