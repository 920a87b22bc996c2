// Public header of src/online (namespace online): what an online battle
// and the screens around it exchange besides the inputs.
//
// The set-up handshake: before the battle starts both machines go through
// two phases, each one a message that says "this side is ready" and a wait
// for the other side's; in a two-machine session the messages are session
// messages 176 and 177, in a room the room messages 147 and 148 to every
// other member with this member's position in the room's order. The VS
// screen steps it once a frame until it is done. A message the queue
// refuses is not sent again: the handshake moves on, and the other side's
// wait is what ends a match that cannot agree.
//
// The series answer: once a matchmaking series stands at two wins or more,
// holding any button for 45 frames sends session message 163 once.
//
// The per-side status words and the three session words that ride in the
// battle state image (12 bytes, big-endian). Game thread only; the queues
// take their own locks.
#pragma once

#include <cstdint>

namespace online {

class CNetPacketQueue;

// Session message types of this exchange (first byte, then a 0 byte).
inline constexpr uint8_t kMsgSetUpPhase1 = 176;
inline constexpr uint8_t kMsgSetUpPhase2 = 177;
inline constexpr uint8_t kMsgSeriesAnswer = 163;
// Room message types (u16 big-endian type, u16 position).
inline constexpr uint16_t kRoomMsgSetUpPhase1 = 147;
inline constexpr uint16_t kRoomMsgSetUpPhase2 = 148;

// Where a room's handshake messages go.
class NetRoomMessageSender {
 public:
  virtual ~NetRoomMessageSender() = default;
  // The member count and whether slot i holds a member.
  virtual int32_t MemberCount() const = 0;
  virtual bool IsMemberInUse(int32_t slot) const = 0;
  virtual int32_t LocalMemberSlot() const = 0;
  // The local member's position in the room's member order (0xFFFF none).
  virtual uint16_t LocalPosition() const = 0;
  // A room message to one member: false when refused.
  virtual bool SendRoomMessage(int32_t slot, const uint8_t* message, uint32_t length) = 0;
};

// Roles of the handshake.
enum : int32_t { kSetUpRoleSession = 0, kSetUpRoleRoom = 1 };

struct NetBattleSetup {
  int32_t state = 0;  // 0 idle, 1 .. 5
  uint8_t done = 0;
  int32_t role = kSetUpRoleSession;
  uint8_t start = 0;          // the screen lets phase 1 go
  uint8_t first_answer = 0;   // the other side's phase 1 arrived
  uint8_t second_step = 0;    // the screen lets phase 2 go
  uint8_t second_answer = 0;  // the other side's phase 2 arrived

  void Start(int32_t new_role);
  void Clear();
  void Finish() {
    done = 1;
    state = 5;
  }
};

// One step; false when the state is outside 1 .. 5. The session queue
// carries role 0, the room sender role 1 (either may be null when that role
// is not used).
bool NetBattleSetup_Update(NetBattleSetup* record, CNetPacketQueue* session_queue, NetRoomMessageSender* room);

// The room owner's variant: two answer bytes per phase, one per member.
struct NetBattleSetupHost {
  int32_t state = 0;
  uint8_t done = 0;
  uint8_t phase1[2] = {};
  uint8_t phase2[2] = {};
  void Start() {
    state = 1;
    done = 0;
  }
  void Clear() { *this = NetBattleSetupHost(); }
};
bool NetBattleSetupHost_Update(NetBattleSetupHost* record);

// The series answer watch: a frame counter and the sent flag.
struct SeriesAnswerState {
  int32_t frames = 0;
  uint8_t sent = 0;
};
// The series lead from which the notice shows and the answer is watched.
inline constexpr int32_t kSeriesNoticeWins = 2;
// The largest of the two series win counts, negatives as 0.
int32_t SeriesLead(const int32_t series_wins[2]);
// One frame of the watch: nothing unless an online matchmaking battle runs
// and the series stands at two wins or more. held_buttons is the mask of
// buttons held this frame; the 45th held frame in a row sends 163 once.
void WatchSeriesAnswerHold(SeriesAnswerState* state, bool online_matchmaking, const int32_t series_wins[2],
                           uint32_t held_buttons, CNetPacketQueue* session_queue);

// Two per-side status tables of two words each; an index of 2 or more is
// ignored by the setters and reads as 0.
struct NetSideStatus {
  int32_t a[2] = {};
  int32_t b[2] = {};
  void SetA(int32_t side, int32_t v);
  void SetB(int32_t side, int32_t v);
  int32_t GetA(int32_t side) const;
  int32_t GetB(int32_t side) const;
};

// The three session words in the battle state image: 12 bytes written and
// read, big-endian.
inline constexpr int32_t kStatusTileBytes = 12;
int32_t NetStatusTile_SaveState(const uint32_t words[3], uint8_t* block);
int32_t NetStatusTile_LoadState(uint32_t words[3], const uint8_t* block);

}  // namespace online
