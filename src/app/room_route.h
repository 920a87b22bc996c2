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
// With --room-battles N the room's players say they are ready a moment
// after every slot is taken, and the room's battles follow: the players
// fight (--online-battle-frames cuts each short), everyone else watches
// player 1, and every member says how each battle ended and comes back to
// the room; after the last one each says the room's sets and recent
// players. A guest then leaves; the owner stays until the others have
// gone (or its frame limit).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/room_launch.h"

namespace online {
class NetworkServices;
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
};

// "N" of --room-host (2..9) and "ID" of --room-join (a lobby id).
bool ParseRoomSlots(const std::string& text, int32_t* out, std::string* error);
bool ParseRoomLobby(const std::string& text, uint64_t* out, std::string* error);
// "N" of --room-battles (1..99).
bool ParseRoomBattles(const std::string& text, int32_t* out, std::string* error);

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
  // The room's battles: the players' ready notices, the steps the room's
  // screens would take (its set-up and the versus select), the battle and
  // the way back.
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
  // The battles: frames the room has been full and idle, whether the ready
  // notice went, the seat of the battle under way (-2: none), how many
  // ended, frames since the last one came back.
  int32_t whole_frames_ = 0;
  bool ready_sent_ = false;
  int32_t battle_seat_ = -2;
  int32_t battles_done_ = 0;
  int32_t after_frames_ = 0;
  bool said_sets_ = false;
  // The starter blocks the room's launch uses.
  online::NetplayStarterSet starters_;
};

}  // namespace app
