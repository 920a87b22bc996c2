// Public header of src/app (namespace app): the shell's online records.
//
// The network services over the game's network layer live with the shell
// for the whole run, made by the start-up list (InstallNetworkServices)
// and stopped by the shutdown. The online menus take them from here; the
// frame hands them to the match flow's connection update.
#pragma once

#include <cstdint>
#include <vector>

namespace online {
class NetworkServices;
}

namespace app {

// The game's network services; made on first use.
online::NetworkServices& ShellNetworkServices();
// The start-up step: the services and their channel 0 over the game's
// network layer and the rollback session's peer table.
void InstallNetworkServices();
// The shutdown step: online play stops with the game (the receive thread
// ends first).
void ShutdownShellNetworkServices();
// The player's cloud data as last downloaded after a sign-in, with the
// country code read with it; kept for the player's record.
const std::vector<uint8_t>& DownloadedCloudData();

}  // namespace app
