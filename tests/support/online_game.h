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
  // Drawn (the frames its pictures keep), else --no-draw.
  bool draw = false;
};

inline std::unique_ptr<RunningGame> StartOnlineGame(const VrkgameServerProcess& server,
                                                    const std::filesystem::path& save,
                                                    const std::vector<std::string>& args,
                                                    const OnlineGameStart& how = {}) {
  WriteServerSettings(save, server, how.address_in_settings, how.name);
  std::vector<std::string> full = {"--save", save.string(), "--runtime-dir", save.string()};
  if (!how.draw) full.insert(full.begin(), "--no-draw");
  if (!how.address_in_settings) full.insert(full.end(), {"--server", server.address});
  full.insert(full.end(), args.begin(), args.end());
  GameStart start;
  start.output_folder = save.string();
  return std::make_unique<RunningGame>(full, start);
}

// One game of a test that starts its players by name, the server named on
// the command line (the settings only trust it).
inline std::unique_ptr<RunningGame> StartNamedOnlineGame(const VrkgameServerProcess& server,
                                                         const std::filesystem::path& save, const std::string& name,
                                                         const std::vector<std::string>& args) {
  OnlineGameStart how;
  how.address_in_settings = false;
  how.name = name;
  return StartOnlineGame(server, save, args, how);
}

// The pads from the plain start to the network menu's root menu: the boot
// skipped, the title, the main menu, three steps down to the network
// entry, and the sign-in's wait: the top menu opens once the service has
// signed the player in and taken the record (its time, not the game's
// frames), and is given a few seconds after that.
inline constexpr const char* kTitleToNetworkPads =
    "60 5 5     # the title loads and waits\n"
    "1 5A 5     # the main menu\n"
    "46 5 5\n"
    "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n"
    "1 5A 5     # network: the sign-in\n";
inline constexpr int kTopMenuSettleFrames = 180;
inline std::string PadsToNetworkMenu() {
  return std::string(kSkipBootPads) + kTitleToNetworkPads + "? network top menu open\n" +
         std::to_string(kTopMenuSettleFrames) + " 5 5\n";
}
// The frames a run is given beyond its pads for the waits of its marks
// (the sign-in's above, and what else it waits for).
inline constexpr int kMarkWaitFrames = 600;

// A player of a test walked through the menus by its pads from the plain
// start: its save and runtime folder `dir` (the settings trust the server
// and name the player), headless, the server on the command line, the run
// as long as its pads unless it says.
struct MenuPlayer {
  std::string dir;
  std::string name;
  std::string pads;
  // Drawn, for a test that keeps pictures; else --no-draw.
  bool draw = false;
  // Further arguments (--keys, --print-screen-at, the battle's own).
  std::vector<std::string> args;
  // The run's frames; 0: as long as its pads and kMarkWaitFrames more (a
  // script whose marks wait runs longer than its pads by what the waits
  // held).
  int frames = 0;
};
inline std::vector<std::string> MenuPlayerArgs(const VrkgameServerProcess& server, const MenuPlayer& player) {
  WriteServerSettings(player.dir, server, false, player.name);
  std::vector<std::string> args = {"--runtime-dir", player.dir, "--save", player.dir, "--headless"};
  if (!player.draw) args.push_back("--no-draw");
  args.insert(args.end(), {"--pads", WritePadsFile(player.dir, player.pads), "--server", server.address});
  args.insert(args.end(), player.args.begin(), player.args.end());
  args.insert(args.end(), {"--frames", std::to_string(player.frames > 0 ? player.frames : FramesOf(player.pads) + kMarkWaitFrames)});
  return args;
}

}  // namespace testsupport
