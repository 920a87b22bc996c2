// Public header of src/app (namespace app): the invitation window's link
// to the game around it: the keyboard's keys (F6 opens and closes it, the
// cursor keys, Return and Escape), the storefront's friends and its
// invitation to the lobby the player is in, and the invitations the
// storefront hands the player (kept from its callback until the window
// asks about them; an accepted one goes back to it as the join the
// storefront's overlay would ask for). Game thread only.
#pragma once

#include <cstdint>
#include <deque>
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
  ShellInviteLink(storefront::Client& client, online::SteamSessionManager& sessions);
  ~ShellInviteLink() override;
  ShellInviteLink(const ShellInviteLink&) = delete;
  ShellInviteLink& operator=(const ShellInviteLink&) = delete;
  netmenu::InviteKeys Keys() override;
  bool TakeDialogAsk() override;
  uint64_t CurrentLobby() override;
  std::vector<netmenu::InviteFriend> Friends() override;
  std::string NameOf(uint64_t user) override;
  bool Invite(uint64_t lobby, uint64_t user) override;
  bool TakeInvitation(uint64_t* lobby, netmenu::InviteFriend* from) override;
  void AcceptInvitation(uint64_t lobby, uint64_t inviter) override;

  // Invitations kept at most; a flood of them keeps the oldest.
  static constexpr size_t kMaxWaiting = 8;

 private:
  struct Waiting {
    uint64_t lobby;
    uint64_t from;
  };
  storefront::Client& client_;
  online::SteamSessionManager& sessions_;
  uint64_t subscription_ = 0;
  std::deque<Waiting> waiting_;
};

}  // namespace app
