// A headless --no-draw game against a server the test started: its own save
// and runtime folder, settings that trust the server, its stdout and stderr
// in out.txt and err.txt beside its saves, killed by its pid when it
// outlives the test.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/run_game.h"
#include "support/vrkgame_server_process.h"

namespace testsupport {

struct OnlineGameStart {
  // The server's address in the settings file, or on the command line.
  bool address_in_settings = true;
  // The player's name in the settings file (else the account's).
  std::string name;
};

inline std::unique_ptr<RunningGame> StartOnlineGame(const VrkgameServerProcess& server,
                                                    const std::filesystem::path& save,
                                                    const std::vector<std::string>& args,
                                                    const OnlineGameStart& how = {}) {
  WriteServerSettings(save, server, how.address_in_settings, how.name);
  std::vector<std::string> full = {"--no-draw", "--save", save.string(), "--runtime-dir", save.string()};
  if (!how.address_in_settings) full.insert(full.end(), {"--server", server.address});
  full.insert(full.end(), args.begin(), args.end());
  GameStart start;
  start.output_folder = save.string();
  return std::make_unique<RunningGame>(full, start);
}

}  // namespace testsupport
