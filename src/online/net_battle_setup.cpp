/*
 * Steps the set-up handshake as a small state machine, watches for the held-button series answer,
 * and packs the session words into bytes. The update functions only poll: the flags they wait on
 * are set from outside, and each call moves at most one state forward. NetBattleSetup_Update sends
 * a message as it enters each wait, by queue or by room according to the role, while the host
 * variant sends nothing and just waits for both bytes of a phase.
 */
#include "online/net_battle_setup.h"

#include <algorithm>

#include "online/net_bytes.h"
#include "online/net_packet_queue.h"

namespace online {

namespace {

// The answer goes out on the 45th frame in a row a button is held.
constexpr int32_t kSeriesAnswerHoldFrames = 45;

void SendSessionMessage(CNetPacketQueue* queue, uint8_t type) {
  // A refused push is not retried: the other side's wait ends the match.
  const uint8_t message[2] = {type, 0};
  if (queue != nullptr) queue->PushSend(message, sizeof message);
}

// The type comes first and the position second, each as two big-endian bytes: type 147 from
// position 2 goes out as 00 93 00 02. The local slot and empty slots are skipped.
void SendRoomPhase(NetRoomMessageSender* room, uint16_t type) {
  if (room == nullptr) return;
  uint8_t message[4];
  NetWriter w(message, sizeof message);
  w.U16(type);
  w.U16(room->LocalPosition());
  const int32_t count = room->MemberCount();
  for (int32_t slot = 0; slot < count; ++slot) {
    if (slot == room->LocalMemberSlot() || !room->IsMemberInUse(slot)) continue;
    room->SendRoomMessage(slot, message, sizeof message);
  }
}

void SendPhase(const NetBattleSetup& r, CNetPacketQueue* queue, NetRoomMessageSender* room, int32_t phase) {
  if (r.role == kSetUpRoleSession) SendSessionMessage(queue, phase == 1 ? kMsgSetUpPhase1 : kMsgSetUpPhase2);
  if (r.role == kSetUpRoleRoom) SendRoomPhase(room, phase == 1 ? kRoomMsgSetUpPhase1 : kRoomMsgSetUpPhase2);
}

}  // namespace

// Wipes the four flags, so a flag set before this call is lost; set them only once the handshake
// has started.
void NetBattleSetup::Start(int32_t new_role) {
  role = new_role;
  start = first_answer = second_step = second_answer = 0;
  done = 0;
  state = 1;
}

void NetBattleSetup::Clear() {
  state = 0;
  done = 0;
  start = first_answer = second_step = second_answer = 0;
}

// An answer that comes early waits in its flag until its state is reached. With all four flags
// set, four calls lead from state 1 to 5. State 5 still returns true, so completion is told by
// done.
bool NetBattleSetup_Update(NetBattleSetup* r, CNetPacketQueue* session_queue, NetRoomMessageSender* room) {
  if (r == nullptr || r->state < 1 || r->state > 5) return false;
  switch (r->state) {
    case 1:
      if (r->start == 0) break;
      SendPhase(*r, session_queue, room, 1);
      r->state = 2;
      break;
    case 2:
      if (r->first_answer != 0) r->state = 3;
      break;
    case 3:
      if (r->second_step == 0) break;
      SendPhase(*r, session_queue, room, 2);
      r->state = 4;
      break;
    case 4:
      if (r->second_answer != 0) {
        r->done = 1;
        r->state = 5;
      }
      break;
    default: break;
  }
  return true;
}

// The call that reaches state 3 still returns true; later calls return false, as does the idle
// state 0.
bool NetBattleSetupHost_Update(NetBattleSetupHost* r) {
  if (r == nullptr) return false;
  switch (r->state) {
    case 1:
      if (r->phase1[0] != 0 && r->phase1[1] != 0) r->state = 2;
      return true;
    case 2:
      if (r->phase2[0] != 0 && r->phase2[1] != 0) {
        r->state = 3;
        r->done = 1;
      }
      return true;
    default: return false;
  }
}

int32_t SeriesLead(const int32_t series_wins[2]) {
  return std::max({series_wins[0], series_wins[1], 0});
}

void WatchSeriesAnswerHold(SeriesAnswerState* state, bool online_matchmaking, const int32_t series_wins[2],
                           uint32_t held_buttons, CNetPacketQueue* session_queue) {
  if (!online_matchmaking || state->sent != 0 || SeriesLead(series_wins) < kSeriesNoticeWins) return;
  if (held_buttons == 0) {
    state->frames = 0;
    return;
  }
  // The counter is compared before it is raised, so it reads 0 on the first held frame and 44 on
  // the 45th. A frame with no button held starts the count over.
  if (state->frames++ == kSeriesAnswerHoldFrames - 1) {
    state->sent = 1;
    SendSessionMessage(session_queue, kMsgSeriesAnswer);
  }
}

void NetSideStatus::SetA(int32_t side, int32_t v) {
  if (side >= 0 && side < 2) a[side] = v;
}

void NetSideStatus::SetB(int32_t side, int32_t v) {
  if (side >= 0 && side < 2) b[side] = v;
}

int32_t NetSideStatus::GetA(int32_t side) const { return side >= 0 && side < 2 ? a[side] : 0; }

int32_t NetSideStatus::GetB(int32_t side) const { return side >= 0 && side < 2 ? b[side] : 0; }

// The block must have room for 12 bytes, as the writer is given that size whatever the caller
// passes. NetStatusTile_LoadState reads the words back in the same order.
int32_t NetStatusTile_SaveState(const uint32_t words[3], uint8_t* block) {
  NetWriter w(block, kStatusTileBytes);
  for (int32_t i = 0; i < 3; ++i) w.U32(words[i]);
  return kStatusTileBytes;
}

int32_t NetStatusTile_LoadState(uint32_t words[3], const uint8_t* block) {
  NetReader r(block, kStatusTileBytes);
  for (int32_t i = 0; i < 3; ++i) words[i] = r.U32();
  return kStatusTileBytes;
}

}  // namespace online
