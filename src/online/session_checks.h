// Public header of src/online (namespace online): whether a running network
// session has broken, why, and where the game goes when it leaves one.
//
// Every scene that runs while an online session exists asks once a frame.
// The check reads only what it is handed (the facts below, owned by the
// online layer, the battle and the scene flow) and writes only the break
// record it is handed, so the same rules serve the battle, the menus and
// the replay viewer, and a test states a case in one value. Game thread.
#pragma once

#include <cstdint>

namespace online {

// Break reasons stored while a match is in progress.
inline constexpr int32_t kBreakLobbyLost = 2;
inline constexpr int32_t kBreakOwnLinkLost = 3;
inline constexpr int32_t kBreakPeerLinkLost = 4;
// Bit value 2 of the own and the peer connection flags: that link was lost.
inline constexpr uint32_t kLinkLostFlag = 2;
// The peer state in which the peer's lost flag does not count (the peer is
// known to be going).
inline constexpr int32_t kPeerStateLeaving = 1;
inline constexpr int32_t kSceneReplayMenu = 46;
inline constexpr int32_t kSceneNetworkMenu = 49;
inline constexpr int32_t kSceneTitle = 3;
inline constexpr int32_t kOnlineReplayKind = 2;

struct SessionBreakFacts {
  bool session_active = false;     // a network session is in force
  bool network_error = false;      // the online layer's error flag
  bool invitation_pending = false; // an invitation waits to be followed
  bool in_room = false;            // room data present with an own seat
  bool rank_match_running = false;
  int32_t training_wait_state = 0; // 4: the training wait has faded out
  bool online_battle = false;
  bool lobby_lost = false;
  bool connect_failure_a = false;  // the storefront's two connection-failure flags
  bool connect_failure_b = false;
  uint32_t own_flags = 0;
  int32_t peer_state = 0;
  uint32_t peer_flags = 0;
  int32_t battle_abort = 0;        // 1: the battle was aborted
  int32_t room_kind = 0;           // -2: the room failed
  bool match_in_progress = false;
  int32_t scene = 0;
  int32_t replay_kind = 0;         // 2: an online replay is watched
  int32_t replay_sub_mode = 0;
  bool fatal_error = false;        // Net_IsFatalError
};

// The break record a match keeps: the first reason found, and whether one
// was set.
struct SessionBreakRecord {
  int32_t reason = 0;
  uint8_t reason_set = 0;
};

struct SessionBreakResult {
  bool broken = false;
  // The invitation is dropped: a player in a room or a rank match does not
  // follow it.
  bool drop_invitation = false;
};

// The check: during a match the reason goes into the record (the first
// cause found is kept).
SessionBreakResult CheckNetworkSessionBreak(const SessionBreakFacts& facts, SessionBreakRecord& record);

// Where a broken session is left to.
struct BrokenSessionExit {
  int32_t scene = kSceneTitle;
  int32_t entry = 1;
  // A rank match's host counters are cleared on the way to the title.
  bool clear_host_counters = false;
};
BrokenSessionExit BrokenSessionDestination(int32_t scene, int32_t replay_kind, int32_t replay_sub_mode,
                                           bool room_data_present, bool rank_match_running);

}  // namespace online
