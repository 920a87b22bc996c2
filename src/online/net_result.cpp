/*
 * Keeps the small records an online session shares with its peer and room, plus a bounded queue of
 * messages for the peer. The records sit in file-level state that callers read through const
 * references and change through the functions here. The parts meet in UpdateDelayNoticeHide: the
 * frame that hides the notice also queues a message, which NetPacketQueue_TakeSend hands out
 * later, oldest first.
 */
#include "online/net_result.h"

#include <algorithm>
#include <deque>

#include "online/net_ping.h"
#include "online/online_state.h"

namespace online {

namespace {

NetBattleSyncRecord g_sync;
DelayNoticeHide g_hide;
NetRoomResult g_room_result;
// Bounded: a queue nobody sends from keeps only its newest messages.
constexpr size_t kPeerQueueCapacity = 64;
std::deque<PeerMessage> g_peer_queue;

}  // namespace

const NetBattleSyncRecord& GetNetBattleSync() { return g_sync; }

void UpdateNetBattleSync(int32_t winner, int32_t chara0, int32_t chara1, int32_t first_finish) {
  // Any value but 0 or 1 is stored as -1, so a reader has one "no winner" case to test.
  g_sync.winner = winner == 0 || winner == 1 ? winner : -1;
  g_sync.chara[0] = chara0;
  g_sync.chara[1] = chara1;
  g_sync.first_finish = first_finish != 0 ? 1 : 0;
  ++g_sync.reports;
}

const NetRoomResult& GetNetRoomResult() { return g_room_result; }

bool NetRoomResult_Record(const int32_t chara[2], const int32_t colour[2], int32_t stage, int32_t music) {
  if (g_NetRoom.member_count == 0 || g_NetRoom.member_ids[0] != g_NetRoom.local_member_id) return false;
  for (int32_t i = 0; i < 2; ++i) {
    g_room_result.chara[i] = chara[i];
    g_room_result.colour[i] = colour[i];
  }
  g_room_result.stage = stage;
  g_room_result.music = music;
  ++g_room_result.written;
  return true;
}

void NetRoomResult_Clear() { g_room_result = NetRoomResult{}; }

const DelayNoticeHide& GetDelayNoticeHide() { return g_hide; }

void ResetDelayNoticeHide() {
  g_hide = DelayNoticeHide{};
  SetNetDelayNoticeHidden(false);
}

bool UpdateDelayNoticeHide(int32_t delay_a, int32_t delay_b, bool any_button_held) {
  const int32_t larger = std::max({delay_a, delay_b, 0});
  // A frame with a delay below 2 leaves the count as it is: 20 held frames, a dip to delay 1, then
  // held again goes on at 21. Only a counted frame without a button sets it back to 0.
  if (larger < 2 || g_hide.hidden != 0) return false;
  g_hide.held_frames = any_button_held ? g_hide.held_frames + 1 : 0;
  if (g_hide.held_frames < kDelayNoticeHideFrames) return false;
  g_hide.hidden = 1;
  SetNetDelayNoticeHidden(true);
  const uint8_t body[2] = {0, 0};
  NetPacketQueue_PushSend(kMessageDelayNoticeHidden, body);
  return true;
}

void NetPacketQueue_PushSend(int32_t number, const uint8_t body[2]) {
  if (g_peer_queue.size() >= kPeerQueueCapacity) g_peer_queue.pop_front();
  PeerMessage m;
  m.number = number;
  m.body[0] = body[0];
  m.body[1] = body[1];
  g_peer_queue.push_back(m);
}

bool NetPacketQueue_TakeSend(PeerMessage* out) {
  if (g_peer_queue.empty()) return false;
  // A null out still removes the message, which discards it.
  if (out != nullptr) *out = g_peer_queue.front();
  g_peer_queue.pop_front();
  return true;
}

}  // namespace online
