// Public header of src/app (namespace app): the lobby match flow's online
// side in the running game, over the shell's own online objects.
//
// The lobby join looks for a lobby of the chosen kind through the room
// search (the rooms another player made for the same kind, two members
// each) and joins the first one it finds; when there is none it makes one
// through the session tasks' set-up flow and waits there. The matching
// search is the network session's matchmaking wait: the maker of the
// lobby waits for a link request, the one who joined links with it. While
// the maker waits, its matchmaking task asks for another wait, so the
// lobby stays open until an opponent comes or the player gives up. Once
// the session is in session the menu's battle exit takes its hand-over.
// Game thread only.
#pragma once

#include <cstdint>

#include "netmenu/net_lobby_flow.h"

namespace online {
class CNetwork;
class CNetworkCommonDialog;
class NetSession;
class OnlineStanding;
class RoomFinder;
class SessionTasks;
struct MatchSearchConditions;
struct SessionPublication;
}  // namespace online

namespace app {

// The room codes the two lobby kinds are published and searched under
// (room search attribute 7), apart from every other room's.
inline constexpr int32_t kLobbyRoomCodeCasual = 901;
inline constexpr int32_t kLobbyRoomCodeRanked = 902;

// The search conditions and the publication of option's lobby (0 casual,
// 1 ranked) for a player of the given rating and id: every rating is let
// in, so two players of a kind always find each other's lobby.
online::MatchSearchConditions LobbySearchConditions(int32_t option, int32_t rating);
online::SessionPublication LobbyPublication(int32_t option, int32_t rating, uint64_t own_id);

struct ShellLobbyPieces {
  online::CNetworkCommonDialog& dialog;
  online::CNetwork& network;
  online::SessionTasks& tasks;
  online::RoomFinder& finder;
  online::NetSession& session;
  online::OnlineStanding& standing;
};

class ShellLobbyLink final : public netmenu::NetLobbyLink {
 public:
  // The join sequence's steps.
  enum Phase : int32_t { kIdle = 0, kSearching = 1, kJoining = 2, kMaking = 3, kJoined = 4, kFailed = 5 };

  explicit ShellLobbyLink(const ShellLobbyPieces& pieces) : p_(pieces) {}

  online::CNetworkCommonDialog& Dialog() override;
  netmenu::LobbySelectWorld World() override;
  void DropLobbyJoin() override;
  // The lobby panel's kind: the plain one (its menus have no setting yet).
  int32_t MatchSettingValue() override { return 0; }
  void StartLobbyJoin(int32_t option) override;
  bool UpdateLobbyJoin() override;
  bool LobbyJoinFailed() override { return phase_ == kFailed; }
  void BeginMatchingSearch(bool restart) override;
  netmenu::LobbyMatchingView Matching() override;
  bool IsNetworkTaskBusy() override;
  void ResetNetworkSession() override;
  void LeaveNetworkSession() override;

  int32_t phase() const { return phase_; }
  // This machine made the lobby it is in.
  bool hosting() const { return hosting_; }

 private:
  void Fail(const char* what, int32_t result, int32_t detail);

  ShellLobbyPieces p_;
  int32_t phase_ = kIdle;
  int32_t option_ = 0;
  int32_t match_kind_ = 0;
  bool hosting_ = false;
};

}  // namespace app
