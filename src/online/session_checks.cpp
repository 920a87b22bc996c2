/*
 * Decides from one frame's facts whether the network session has broken, and separately picks the
 * scene to go to. The check gathers causes into one flag, and during a match also stores a reason
 * in the caller's record. That record is the only state carried between frames, and nothing here
 * resets it.
 */
#include "online/session_checks.h"

namespace online {

namespace {

// Flags of 2 or 3 both count as lost, since only bit value 2 is tested, unless the peer is already
// leaving.
bool PeerLost(const SessionBreakFacts& f) {
  return (f.peer_flags & kLinkLostFlag) != 0 && f.peer_state != kPeerStateLeaving;
}

bool OwnLost(const SessionBreakFacts& f) { return (f.own_flags & kLinkLostFlag) != 0; }

bool WatchingOnlineReplay(const SessionBreakFacts& f) {
  return f.scene != kSceneReplayMenu && f.scene != kSceneNetworkMenu && f.replay_kind == kOnlineReplayKind &&
         (f.replay_sub_mode == 1 || f.replay_sub_mode == 2);
}

}  // namespace

SessionBreakResult CheckNetworkSessionBreak(const SessionBreakFacts& f, SessionBreakRecord& record) {
  SessionBreakResult r;
  if (!f.session_active) return r;
  bool broken = f.network_error;
  // An invitation ends the session only for a player who is free to follow it; otherwise it is
  // dropped and the session goes on.
  if (f.invitation_pending) {
    if (f.in_room || f.rank_match_running) {
      r.drop_invitation = true;
    } else {
      broken = true;
    }
  }
  if (f.training_wait_state == 4) broken = true;
  const bool lobby_gone = f.lobby_lost || f.connect_failure_a || f.connect_failure_b;
  if (f.online_battle) {
    if (lobby_gone || OwnLost(f) || PeerLost(f) || f.battle_abort == 1 || f.room_kind == -2) broken = true;
  }
  if (f.match_in_progress) {
    int32_t reason = 0;
    if (lobby_gone) {
      reason = kBreakLobbyLost;
    } else if (OwnLost(f)) {
      reason = kBreakOwnLinkLost;
    } else if (PeerLost(f)) {
      reason = kBreakPeerLinkLost;
    }
    // The first cause found is the one the player is told of.
    if (reason != 0 && record.reason == 0) {
      record.reason = reason;
      record.reason_set = 1;
    }
    // Tests the record, not this frame's reason, so a match stays broken after the link flags
    // clear again.
    if (record.reason != 0) broken = true;
  }
  if (WatchingOnlineReplay(f)) {
    // A replay viewer is in no battle or match, so the link flags are tested here again; causes
    // found above are kept.
    broken = f.fatal_error || OwnLost(f) || broken || PeerLost(f);
  }
  r.broken = broken;
  return r;
}

BrokenSessionExit BrokenSessionDestination(int32_t scene, int32_t replay_kind, int32_t replay_sub_mode,
                                           bool room_data_present, bool rank_match_running) {
  BrokenSessionExit exit;
  if (scene != kSceneReplayMenu && scene != kSceneNetworkMenu && replay_kind == kOnlineReplayKind) {
    if (replay_sub_mode == 0 || replay_sub_mode == 1) {
      // Back to the replay board the replay was played from.
      exit.scene = kSceneReplayMenu;
      exit.entry = 1;
      return exit;
    }
    // Sub mode 2 still goes to the title, but with entry 100 instead of the default 1.
    if (replay_sub_mode == 2) exit.entry = 100;
  }
  exit.clear_host_counters = room_data_present && rank_match_running;
  exit.scene = kSceneTitle;
  return exit;
}

}  // namespace online
