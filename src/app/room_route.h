// Public header of src/app (namespace app): a room run's way into a
// player-match room, outside the network menu's screens.
//
// --room-host N makes a room of N member slots (2 to 9) through the
// session tasks' host flow and opens it as its owner; --room-join ID joins
// the room of that lobby through the direct join and asks its owner for a
// slot. Each says on stdout how it went: the room's lobby once it exists,
// every phase the room goes through, its slot and member order once it is
// idle (phase 19) and whenever the order changes. A room that fails says
// its error code and ends the run as a lost peer does; the run otherwise
// ends at its frame limit, leaving the room and going offline.
//
// Once in the room the run shows the room screen (netmenu/net_room_screen.h),
// which the pads drive (--pads): its players get ready, pick their
// fighters, and the room's battles follow as the screen hands them over:
// the players fight (--online-battle-frames cuts each short,
// --online-battle-cpu has the computer play), everyone else watches player
// 1, and every member says how each battle ended and comes back to the
// room screen. The start button calls up the room's menu over the screen:
// the owner may take a member out of the room there (the member's run
// then says so and ends; it cannot join this room again), and anyone may
// leave (the run ends). The owner's room takes its set rules from its settings
// record: --room-rules, or the create menu's first choices. With
// --room-battles N, after the Nth battle each says the room's sets and
// recent players; a guest then leaves; the owner stays until the others
// have gone (or its frame limit).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/menu_online_battle.h"
#include "netmenu/net_room_extra_menu.h"
#include "netmenu/net_room_screen.h"
#include "online/room_launch.h"
#include "online/room_settings.h"
#include "scene/scene_step.h"

namespace online {
class NetworkServices;
class RoomLayer;
class SessionTasks;
}  // namespace online

namespace storefront {
class Client;
}

namespace app {

struct RoomRunOptions {
  int32_t host_slots = 0;  // a room of this many slots is made here
  uint64_t join = 0;       // the lobby of the room to join
  int64_t frames = 0;      // the run's length once the room is open (0: no limit)
  int32_t battles = 0;     // the room's battles to play once it is full
  // The set length, rotation rule and idle limit codes of a made room.
  bool rules_given = false;
  int32_t rules[3] = {0, 0, 0};
};

// "N" of --room-host (2..9) and "ID" of --room-join (a lobby id).
bool ParseRoomSlots(const std::string& text, int32_t* out, std::string* error);
bool ParseRoomLobby(const std::string& text, uint64_t* out, std::string* error);
// "N" of --room-battles (1..99).
bool ParseRoomBattles(const std::string& text, int32_t* out, std::string* error);
// "L,R,I" of --room-rules: a set length code 0..10, a rotation rule 0..4,
// an idle limit code 0..8.
bool ParseRoomRules(const std::string& text, int32_t (&out)[3], std::string* error);

// The battle the room has just set up, as this machine's seat fights or
// watches it: the seats from the room's member order, the players' picks
// (this machine's the one it announced), the start of the rollback session
// through the room's launch with the starters given. False when the room
// holds no two players to seat.
bool MakeRoomBattlePlan(online::NetworkServices& services, online::NetplayStarterSet& starters,
                        RoomBattlePlan* plan);
// The versus select before a room's battle, for this machine's seated
// player (a room run's and the network menu's alike): shared over the
// room, each cursor starting on the fighter its player brought; opening
// is told the seat just before. False for a watcher, or a room that seats
// no two players: its room moves on at once.
bool OpenRoomVersusSelect(online::NetworkServices& services, const std::function<void(int32_t seat)>& opening);
// The scene that select runs in: the character select in the online
// versus mode. Its end hands the picks to the room and holds until the
// room's battle is due.
scene::SceneChange RoomVersusSelectScene();

// A room's battle is over on this machine: player 1 reports the result to
// the owner and asks for the next set-up; every member goes back to the
// room's waiting phases.
void ReportRoomBattle(online::RoomLayer& room, int32_t seat, bool played_out, int32_t winner);

// One room run, held by the battle run's record for the run's life.
class RoomRun {
 public:
  RoomRun(storefront::Client& client, online::NetworkServices& services, online::SessionTasks& tasks,
          const RoomRunOptions& options);
  RoomRun(const RoomRun&) = delete;
  RoomRun& operator=(const RoomRun&) = delete;

  // On the run's first frame: online, the room made or joined, the room
  // layer opened. False when the run ends here.
  bool Start();
  // After each frame: false once the run is to end; failed when the room
  // broke (or never opened).
  bool AfterFrame();
  bool failed() const { return failed_; }
  // Leaves the room and goes offline.
  void Finish();

 private:
  bool Tick(int64_t deadline_ms);
  bool Host();
  bool Join();
  void SayRoom();
  // The room screen once the room is open, and the battles it hands over.
  void OpenScreen();
  // The input lock that keeps the pads from the scenes under the screen.
  void HoldScenePads(bool on);
  void StepBattles();
  void LaunchBattle();
  void BattleOver();
  void SaySets();
  // Whether the run has done what it came for and may leave.
  bool Done();

  storefront::Client& client_;
  online::NetworkServices& services_;
  online::SessionTasks& tasks_;
  RoomRunOptions options_;
  bool online_ = false;
  bool opened_ = false;
  bool failed_ = false;
  int32_t said_phase_ = 0;
  std::vector<uint16_t> said_order_;
  int64_t frames_ = 0;
  int64_t next_tick_us_ = 0;
  // The room's settings record (a made room's), the screen over the room,
  // the seat of the battle under way (-2: none), how many ended, frames
  // since the last one came back.
  online::CNetLobbyInfo settings_;
  std::vector<int32_t> fighters_;
  int32_t colour_ = 0;
  std::unique_ptr<netmenu::LayerRoomLink> link_;
  std::unique_ptr<netmenu::SharedRoomDialogs> dialogs_;
  std::unique_ptr<netmenu::RoomScreen> screen_;
  bool scene_pads_held_ = false;
  int32_t battle_seat_ = -2;
  // The versus select is on screen: the pads are its, not the room screen's.
  bool selecting_ = false;
  int32_t battles_done_ = 0;
  int32_t after_frames_ = 0;
  bool said_sets_ = false;
  // The made room has held all its slots once: its battles may begin.
  bool been_full_ = false;
  // The starter blocks the room's launch uses.
  online::NetplayStarterSet starters_;
};

}  // namespace app
