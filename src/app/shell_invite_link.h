// Public header of src/app (namespace app): the invitation window's link
// to the game around it: the keyboard's keys (F6 opens and closes it, the
// cursor keys, Return and Escape), the storefront's friends and its
// invitation to the lobby the player is in. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netmenu/net_invite_overlay.h"

namespace online {
class SteamSessionManager;
}
namespace storefront {
class Client;
}

namespace app {

class ShellInviteLink final : public netmenu::InviteOverlayLink {
 public:
  ShellInviteLink(storefront::Client& client, online::SteamSessionManager& sessions)
      : client_(client), sessions_(sessions) {}
  netmenu::InviteKeys Keys() override;
  bool TakeDialogAsk() override;
  uint64_t CurrentLobby() override;
  std::vector<netmenu::InviteFriend> Friends() override;
  std::string NameOf(uint64_t user) override;
  bool Invite(uint64_t lobby, uint64_t user) override;

 private:
  storefront::Client& client_;
  online::SteamSessionManager& sessions_;
};

}  // namespace app
