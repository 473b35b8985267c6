// framegrab <xtl> <movie> <width> <height> <frame folder> <first frame> <capture start>
//   <frame count> <files before> <target> <pre-roll from> <pre-roll to> <first left out>
//   <last left out> <frame rate x 10> <picture type> <cancel pipe fd> <progress pipe fd>
// The player's files are the folder "player" beside this program.
#include <signal.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/player/player.h"
#include "platform/process.h"
#include "tools/framegrab/framegrab.h"

int main(int argc, char** argv) {
  // A capture nobody waits for ends with the engine: left running, it would go on writing into
  // the frame folder that the engine's clean-up empties.
  platform::process::EndWithParent();
  // A progress reader that went away must give a failed write, not end us.
  ::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args;
  if (!platform::codepage::ArgumentsToAnsi(argc, argv, "framegrab", args)) {
    return framegrab::kBadParameters;
  }
  return framegrab::Run(args, [](const framegrab::Parameters& p)
                                  -> std::unique_ptr<platform::player::Control> {
    auto player = std::make_unique<platform::player::BrowserPlayer>();
    platform::player::BrowserOptions options;
    options.width = p.width;
    options.height = p.height;
    if (!player->Start(options)) {
      std::fprintf(stderr, "framegrab: the player cannot start: %s\n", player->Error().c_str());
      return nullptr;
    }
    return player;
  });
}
