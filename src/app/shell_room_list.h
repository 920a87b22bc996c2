// Public header of src/app (namespace app): the room list's online side in
// the running game, over the shell's session tasks, room search and room
// layer.
//
// A room is made through the session tasks' host flow with the create
// menu's publication and opened as its owner, as the room's protocol
// takes an owner; a search runs the room search with the search menu's
// conditions and, once the room list has measured each room's ping, lists
// the rooms the list shows (the player's own never) in its order; a room
// picked from the list is joined through the direct join (a lobby an
// invitation or the command line chose, through the lobby connection's
// player-session route), and once its
// owner is in the session the room is asked for a slot: the join ends
// when the room has taken the player in (or refused). The room carries
// the player's fighter, as a room run's does. A room's battle kept as a
// replay goes into the replay store and ./Replay as a finished match
// does. Leaving leaves the room, the session and any task still running.
// Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netmenu/net_room_list.h"
#include "netmenu/net_room_screen.h"

namespace online {
class NetworkServices;
class RoomFinder;
class SessionTasks;
}  // namespace online
namespace storefront {
class Client;
}

namespace app {

class ShellRoomListLink final : public netmenu::RoomListLink {
 public:
  // The task under way.
  enum Task : int32_t {
    kNone = 0,
    kMaking = 1,
    kSearching = 2,
    kJoining = 3,
    kAwaitingOwner = 4,
    kAdmitting = 5,
    kListing = 6,
  };
  // Frames a join waits for the room's owner and for its slot.
  static constexpr int32_t kOwnerWaitFrames = 1800;
  // Frames a search's list waits for its rooms' pings at most (ten rooms
  // of 300 frames each would be far beyond it; a room whose ping did not
  // come shows without one).
  static constexpr int32_t kPingWaitFrames = 900;
  // The code of a room that did not take the player in.
  static constexpr int32_t kRoomRefused = -1;

  ShellRoomListLink(storefront::Client& client, online::NetworkServices& services, online::SessionTasks& tasks,
                    online::RoomFinder& finder, int32_t version);

  int32_t Version() override { return version_; }
  // The level the first entry to the online menus chooses is not asked
  // yet: every player is of level 0.
  int32_t Level() override { return 0; }
  void StartCreate(const online::SessionPublication& room, int32_t slots) override;
  void StartSearch(const online::MatchSearchConditions& conditions) override;
  void StartJoin(int32_t index) override;
  void StartPendingJoin() override;
  void DropPendingJoin() override;
  // The last matchmaking battle's players (this machine's standing and
  // the opponent's record as crossed), the session's owner the one who
  // made the lobby the two met in.
  bool BattlePlayers(netmenu::BattleRoomPlayers* out) override;
  // The room over the lobby the battle was fought in: its owner opens it
  // for the lobby's members, the other asks it for a slot once the owner
  // is in the session, as a picked room's join does.
  void StartBattleRoom(const netmenu::BattleRoom& room) override;
  bool StepTask() override;
  int32_t TaskResult() override { return result_; }
  std::vector<netmenu::RoomListEntry> Rooms() override;
  int32_t RoomPhase() override;
  int32_t RoomError() override;
  int32_t RoomMembers() override;
  netmenu::RoomScreenLink* ScreenLink() override { return &screen_link_; }
  bool ScreenStart(bool owner, netmenu::RoomScreenStart* out) override;
  // The battle the room's menus fought, as the battle recorded it.
  bool KeepBattleReplay(std::string* said) override;
  void Leave() override;
  void WithdrawFromBattle() override;
  bool Busy() override;
  bool BattlePlayedOut() override;
  void ReturnAfterBrokenBattle() override;
  int32_t RoomNotice() override;
  void SetRoomNotice(int32_t kind) override;
  void AnswerRoomNotice(int32_t answer) override;

  int32_t task() const { return task_; }

 private:
  // The rooms the search found, and how many of them are the player's own,
  // said on stdout.
  void SayFound();
  bool StepFlow();
  void Done(int32_t result);
  // The room carries this machine's fighter (false: the game has none).
  bool AnnounceSelection(bool owner);

  storefront::Client& client_;
  online::NetworkServices& services_;
  online::SessionTasks& tasks_;
  online::RoomFinder& finder_;
  int32_t version_;
  int32_t task_ = kNone;
  int32_t result_ = 0;
  int32_t slots_ = 0;
  int32_t frames_ = 0;
  uint64_t owner_ = 0;
  uint64_t lobby_ = 0;
  online::IntAttributes ints_;
  std::string text_;
  bool in_room_ = false;
  // The room's screen reads and drives the room the link joined.
  netmenu::LayerRoomLink screen_link_;
};

}  // namespace app
