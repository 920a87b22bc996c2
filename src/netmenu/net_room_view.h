// Public header of src/netmenu (namespace netmenu): the room as the room
// screen and the windows over it read and drive it: the members, the seats
// and what the room is doing, and the calls into the room they make. Kept
// apart so that the screen and its pop-up menu share it without including
// each other.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "online/room_layer.h"

namespace netmenu {

inline constexpr int32_t kRoomScreenMembers = 9;

// A member as the screen shows it.
struct RoomScreenMember {
  bool used = false;
  uint64_t id = 0;
  std::string name;
  int32_t chara = -1;
  int32_t colour = 0;
  int32_t grade = 0;
  // The member's standing of the set just played: 1 it leads (won), 2 it
  // trails (lost), anything else none.
  int32_t set_result = -1;
};

// The room as the screen reads it once a frame.
struct RoomScreenView {
  int32_t phase = 0;
  int32_t slot_count = 0;
  int32_t local = -1;
  int32_t owner = -1;
  std::vector<uint16_t> order;  // slots in play order: the first two sit
  std::array<RoomScreenMember, kRoomScreenMembers> members{};
  bool seat_ready[2] = {false, false};
  int32_t member_event_step = 0;
  bool training_ask = false;
  // The member trains while it waits for its turn (the ask said yes).
  bool training = false;
  // The owner's slot while its offer of the owner role waits to be shown
  // (-1 none).
  int32_t owner_offer = -1;
  // The room's settings: the owner's own, as a guest last had them from
  // the owner.
  online::CNetLobbyInfo settings;
  // Their version: a new one is the owner's change.
  uint32_t settings_version = 0;
  // Another member still owes this machine acknowledgements: a message
  // to everyone now would not reach it.
  bool others_busy = false;
};

// The set rules of a room's settings record: the set length code (k wins
// k + 1 battles; 10 no end; any other code ends the set after every
// battle), the rotation rule (0 the winner stays, 1 the loser stays, 2
// turns, 3 random), the idle limit code (0 none, 1..8) and the sets a
// member may play in a row (0 no limit).
struct RoomSetRules {
  int32_t length = 0;
  int32_t rotation = 0;
  int32_t idle = 0;
  int32_t side_limit = 0;
  // What the room's watchers see (online::kRoomWatchInputDisplay: the
  // fighters' input display is offered).
  int32_t watch = -1;
  bool operator==(const RoomSetRules&) const = default;
};

// What the screen reads and drives of the room.
class RoomScreenLink {
 public:
  virtual ~RoomScreenLink() = default;
  virtual RoomScreenView View() = 0;
  // The idle room's pad (the room's own notices come of it).
  virtual void StepPad(const online::RoomPadInput& pad) = 0;
  // The local pick, told to the room; false when the room does not take it
  // now.
  virtual bool ChooseFighter(int32_t chara, int32_t colour) = 0;
  virtual void ApplySetRules(const RoomSetRules& rules) = 0;
  // Phase 21 to 22: the picks confirmed. Then the versus select: the two
  // seated players pick on one select, whose end takes the room from 22
  // to 23; a member who watches, or a room that opens no select, takes it
  // there at once. True when a select opened for this machine's player:
  // the room then waits in 22 for its end, which the screen's holder
  // leads the game to.
  virtual void SetUpDone() = 0;
  virtual bool BeginVersusSelect() = 0;
  virtual void MemberEventDone() = 0;
  virtual void AnswerTraining(bool accepted) = 0;
  // The room's ask whether the member trains while it waits, begun as the
  // pad's training button begins it (the extra menu's training item).
  virtual void StartTrainingAsk() = 0;
  // A member training while it waits takes its turn: it is ready (1) or,
  // having lost the turn, no longer (0).
  virtual void SendTurnReady(bool ready) = 0;
  virtual void PlaySound(int32_t element) = 0;
  // The owner takes the member in slot out of the room, when it still is
  // the member with that id; false when it does not.
  virtual bool RemoveMember(int32_t slot, uint64_t id) = 0;
  // The owner offers its role to the member in slot, when it still is the
  // member with that id; false when it does not.
  virtual bool OfferOwnerRole(int32_t slot, uint64_t id) = 0;
  // The offer's notice is over.
  virtual void EndOwnerOffer() = 0;
  // A chosen chat message (its category and index) to every member, this
  // one too; and the next one that came from the member in slot, false
  // when none waits.
  virtual void SendChat(int32_t category, int32_t index) = 0;
  virtual bool TakeChat(int32_t slot, int32_t* category, int32_t* index) = 0;
  // The owner's settings for the room: what its guests are given.
  virtual void ShareSettings(const online::CNetLobbyInfo& settings) = 0;
  // The owner changes them: every member is sent the new ones.
  virtual bool ChangeSettings(const online::CNetLobbyInfo& settings) = 0;
};

}  // namespace netmenu
