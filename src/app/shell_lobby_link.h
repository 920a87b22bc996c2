// Public header of src/app (namespace app): the lobby match flow's online
// side in the running game, over the shell's own online objects.
//
// The lobby join looks for a lobby of the chosen kind through the room
// search (the rooms another player made for the same kind, two members
// each) and joins the first one the room list lets it join (a ping is
// measured first when either player's connection row asks for one); when
// there is none it makes one
// through the session tasks' set-up flow and waits there. The matching
// search is the network session's matchmaking wait: the maker of the
// lobby waits for a link request, the one who joined links with it. While
// the maker waits, its matchmaking task asks for another wait, so the
// lobby stays open until an opponent comes or the player gives up. Once
// the session is in session the menu's battle exit takes its hand-over.
//
// Back in the lobby after that battle, the battle entry notice reads how
// it ended: played out (or no battle at all, after a failed search), the
// next opponent is looked for; broken off (the peer or its link gone, the
// two battles apart, the battle never started), a notice says so first.
// Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "netmenu/net_lobby_flow.h"
#include "netmenu/net_lobby_room_search.h"
#include "online/battle_entry_notice.h"

namespace online {
struct OnlinePlayerRecord;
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

// What a lobby's search and publication take of the player beside the
// panel's rows: its fighter (-1 none) and whether its matches count for a
// rating (its class level above 7).
struct LobbyPlayer {
  int32_t fighter = -1;
  bool rated = false;
};
// The search conditions and the publication of option's lobby (0 casual,
// 1 ranked) for a player who asked for `asked` (its own grade and level,
// the panel's rows) and its id. A lobby publishes its maker's grade
// (attribute 9) and the grades the maker lets in (10 and 11); a search
// takes a lobby whose maker's grade it lets in and that lets its own grade
// in, so both players' levels and rows hold. Level 0 with the rows open
// lets every grade in. The other rows go as online::LobbyRows says: the
// rounds, the fighter, the rated players and the connection.
online::MatchSearchConditions LobbySearchConditions(int32_t option, const netmenu::LobbyConditions& asked,
                                                    const LobbyPlayer& me = {});
online::SessionPublication LobbyPublication(int32_t option, const netmenu::LobbyConditions& asked, uint64_t own_id,
                                            const LobbyPlayer& me = {});
// The rounds a rounds row's choice asks for (2 or 3).
int32_t LobbyRounds(int32_t row);
// The lobby's grade of a record, by the point grade of the fighter it
// names: 0 without one or without points, then 1 for the fewest points up
// to 5 for the most.
int32_t LobbyOwnGrade(const online::OnlinePlayerRecord& own);

struct ShellLobbyPieces {
  online::CNetworkCommonDialog& dialog;
  online::CNetwork& network;
  online::SessionTasks& tasks;
  online::RoomFinder& finder;
  online::NetSession& session;
  online::OnlineStanding& standing;
};

// The battle entry's wait state of a battle's outcome (MenuOnlineBattle's:
// 0 none, 1 played out, 2 lost, 3 apart, 4 never started): 0 (look for
// the next opponent) unless it broke off, then 4 (a notice first).
int32_t LobbyBattleWaitState(bool battle_since_search, int32_t outcome);

class ShellLobbyLink final : public netmenu::NetLobbyLink,
                             public netmenu::LobbyRoomLink,
                             private online::BattleEntryHost {
 public:
  // The join sequence's steps.
  enum Phase : int32_t {
    kIdle = 0, kSearching = 1, kJoining = 2, kMaking = 3, kJoined = 4, kFailed = 5, kRoomSearching = 6, kRoomsFound = 7,
    kListing = 8,
  };
  // Frames the rooms found wait for their pings when a connection row
  // asks for one.
  static constexpr int32_t kPingWaitFrames = 600;

  explicit ShellLobbyLink(const ShellLobbyPieces& pieces) : p_(pieces), entry_(*this) {}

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
  online::NetBattleEntry& BattleEntry() override { return entry_; }
  bool OnlineBattleBegun() override { return battle_since_search_; }
  int32_t OwnGrade() override;
  void SetMatchConditions(const netmenu::LobbyConditions& conditions) override;
  // The pick the character select gave the shell's match (shell_net_session.h).
  bool TakeDirectMatchPick() override;
  const netmenu::LobbyConditions& conditions() const { return asked_; }
  // The room choice: the lobby kind's rooms, as the lobby join searches
  // them (the player's conditions hold), each row its maker's name and
  // grade; the one picked joined as the lobby join joins the first found.
  void StartRoomSearch(int32_t option) override;
  bool UpdateRoomSearch() override;
  int32_t RoomsFound(netmenu::LobbyListTable* table, bool own[netmenu::kLobbyListSlots]) override;
  int32_t CanJoin(int32_t room) override;
  void JoinRoom(int32_t room) override;
  // Any pad's first face button, start and back, as the menus read pads.
  netmenu::LobbyRoomButtons Buttons() override;

  int32_t phase() const { return phase_; }
  // This machine made the lobby it is in.
  bool hosting() const { return hosting_; }

 private:
  void Fail(const char* what, int32_t result, int32_t detail);
  // The maker's matchmaking task, once its wait has run out.
  void StepHostSearch(int32_t task);
  // What a lobby join and a room search both start with: the own record
  // read, the conditions set, a fresh search asked.
  void StartSearch(int32_t option);
  // The rooms found, once the room list has measured what a connection
  // row needs (or waited long enough): true while it still waits.
  bool ListRooms();
  // The rooms the room list lets the player join, as search-result
  // indices in its order.
  std::vector<int32_t> UsableRooms() const;
  LobbyPlayer Me();

  // The battle entry's host: the shared dialog, the lobby's kind and the
  // last battle's outcome.
  bool NoticeWordSet() override { return false; }
  int32_t OnlineMode() override { return 1; }
  int32_t OnlineSubMode() override { return option_ != 0 ? 1 : 2; }
  int32_t StoredMessageId() override { return 0; }
  int32_t BattleWaitState() override;
  bool BattleFlag() override { return false; }
  void ResetBattleWaitValues() override { battle_since_search_ = false; }
  void StepBorrowed() override {}
  void ClearDialogBusy() override {}
  void OpenDialog(int32_t message, int32_t layer) override;
  bool StepDialog() override;
  int32_t DialogAnswer() override;
  bool DialogIsTextWindow() override { return false; }

  ShellLobbyPieces p_;
  online::NetBattleEntry entry_;
  // A match was made since the last search began: its battle's outcome
  // is the entry's to read, once.
  bool battle_since_search_ = false;
  int32_t phase_ = kIdle;
  int32_t list_frames_ = 0;
  int32_t option_ = 0;
  int32_t match_kind_ = 0;
  bool hosting_ = false;
  // The maker's matchmaking task has a search under way.
  bool host_searching_ = false;
  netmenu::LobbyConditions asked_;
};

}  // namespace app
