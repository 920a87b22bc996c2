// The network result record: what the rank-point calculation of an online
// match takes. The match flow fills it at the end of a match: the first
// word is the winner profile's counter 4, then per side the side's points
// for its character, the win flag (1 the winner) and the guest flag. The
// record and its rule live with the profiles' numbers (core/rank_points.h),
// which the battle's match result reaches too.
//
// Beside it, the outcome of a decided online match as the network exchange
// takes it (UpdateNetBattleSync). Game thread only.
#pragma once

#include <cstdint>

#include "core/rank_points.h"

namespace online {

using core::NetResult_CalcRankPoints;
using core::NetResultRecord;
using core::NetResultRecord_Clear;

// The last decided online match told to the network exchange: its winner
// side (-1 none), both sides' characters, whether it ended in the battle's
// first finish, and how many outcomes were told since the start. The
// exchange with the peer reads it once it is built; until then the record
// is what it would send.
struct NetBattleSyncRecord {
  int32_t winner = -1;
  int32_t chara[2] = {-1, -1};
  int32_t first_finish = 0;
  int32_t reports = 0;
};
const NetBattleSyncRecord& GetNetBattleSync();
void UpdateNetBattleSync(int32_t winner, int32_t chara0, int32_t chara1, int32_t first_finish);

// The room's result record: the last player match of the room, as the
// room's first member keeps it for the room (both sides' character and
// colour, the stage and the music it was fought with). Only the member at
// the head of the room's member list writes it.
struct NetRoomResult {
  int32_t chara[2] = {-1, -1};
  int32_t colour[2] = {0, 0};
  int32_t stage = -1;
  int32_t music = -1;
  int32_t written = 0;  // matches recorded since the start
};
const NetRoomResult& GetNetRoomResult();
// Records a finished player match when the local member heads a non-empty
// member list; false (nothing written) otherwise.
bool NetRoomResult_Record(const int32_t chara[2], const int32_t colour[2], int32_t stage, int32_t music);
void NetRoomResult_Clear();

// The frame-delay notice of a matchmaking battle can be put away: holding
// any button for 45 frames in a row hides it for the rest of the session
// and tells the peer (message 163). Counted only while the larger of the
// two peers' frame delays (negative as 0) is 2 or more and the notice shows.
inline constexpr int32_t kDelayNoticeHideFrames = 45;
inline constexpr int32_t kMessageDelayNoticeHidden = 163;
struct DelayNoticeHide {
  int32_t held_frames = 0;
  uint8_t hidden = 0;
};
const DelayNoticeHide& GetDelayNoticeHide();
// A new session: counting from 0, the notice shown again.
void ResetDelayNoticeHide();
// One battle frame; true on the frame it hid the notice.
bool UpdateDelayNoticeHide(int32_t delay_a, int32_t delay_b, bool any_button_held);

// The messages waiting for the peer, in order: the session's packet queue
// sends them once it is built. Each is its number and its body.
struct PeerMessage {
  int32_t number = 0;
  uint8_t body[2] = {};
};
void NetPacketQueue_PushSend(int32_t number, const uint8_t body[2]);
// Takes the oldest waiting message; false when none waits.
bool NetPacketQueue_TakeSend(PeerMessage* out);

}  // namespace online
