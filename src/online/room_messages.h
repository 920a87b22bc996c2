// Public header of src/online (namespace online): the room messages that
// the members of a player-match room exchange over their member queues,
// with their wire forms and the rule of who may send each.
//
// A room message is the payload of one member-queue data packet: a u16
// type, then a body of fixed fields with no length of its own (the few
// variable parts carry their own counts). Every number is big-endian and a
// 64-bit value goes high word first. A reader takes exactly the bytes of
// its type: a message shorter or longer than its type, a count or length
// beyond what follows or beyond the table it fills, or an index past the
// room's nine slots (two sides) is refused whole, so no handler ever sees a
// field it cannot store. The one exception by design is the member info
// table, which carries no count: it is read with the receiver's own slot
// count, and whole entries past that count are left unread.
//
// The queue vouches for the slot a message came from; the type says who
// may have sent it. RoomSenderAllowed holds that rule: the owner's types
// only from the owner's slot, a guest's requests only on the owner's
// machine, the players' types only from the players. The receive pass
// drops (and counts) whatever breaks it.
//
// Nothing here keeps state or locks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "online/net_select_entry.h"

namespace online {

class BeReader;
class BeWriter;

inline constexpr int32_t kRoomSlots = 9;
inline constexpr uint16_t kRoomNoSlot = 0xFFFF;
// One member-queue packet's payload (512-byte slots less the 15-byte header).
inline constexpr size_t kRoomMessageMax = 497;
inline constexpr size_t kRoomMemberNameBytes = 64;
inline constexpr size_t kRoomItemValues = 9;
inline constexpr size_t kRoomItemBytes = kRoomItemValues * 4;
inline constexpr size_t kRoomSettingsBytesMax = 485;
inline constexpr size_t kRoomInfoEntryBytes = 53;

enum RoomMessageType : uint16_t {
  kRoomJoinNotice = 0,
  kRoomMemberStep = 1,
  kRoomAdmit = 2,
  kRoomStatus = 3,
  kRoomClose = 4,
  kRoomSideNotice = 5,
  kRoomRestNotice = 6,
  kRoomNoticeAnswer = 7,
  kRoomInfoTable = 8,
  kRoomVsPick = 9,
  kRoomVsBlock = 10,
  kRoomMemberProfile = 11,
  kRoomMemberInfo = 12,
  kRoomChoice = 101,
  kRoomIdleWarnings = 103,
  kRoomPlayerValue = 104,
  kRoomPlayerValues = 105,
  kRoomStartSignal = 106,
  kRoomLinkFailure = 107,
  kRoomSetProgress = 108,
  kRoomSubStateRequest = 109,
  kRoomRules = 110,
  kRoomWithdraw = 111,
  kRoomWithdrawAccepted = 112,
  kRoomWithdrawBroadcast = 113,
  kRoomSettings = 114,
  kRoomSettingsVersion = 115,
  kRoomSettingsRequest = 116,
  kRoomSettingsVersionRequest = 117,
  kRoomStandAside = 118,
  kRoomStandAsideKeep = 119,
  kRoomStandAsideAccepted = 120,
  kRoomReturn = 121,
  kRoomReturnWithSelection = 122,
  kRoomGrantOffer = 123,
  kRoomStepEcho = 124,
  kRoomBattleResult = 125,
  kRoomRequestA = 126,
  kRoomRequestAAnswer = 127,
  kRoomRequestB = 128,
  kRoomRequestBAnswer = 129,
  kRoomChangeRequest = 130,
  kRoomAllIdle = 131,
  kRoomVsStartRequest = 132,
  kRoomVsStartAnswer = 133,
  kRoomVsStartOver = 134,
  kRoomSetOutcome = 137,
  kRoomSetStanding = 138,
  kRoomSetLevel = 139,
  kRoomMemberStatus = 140,
  kRoomMemberStatusOf = 141,
  kRoomMemberStatusRequest = 142,
  kRoomSelectionPage = 143,
  kRoomSelectionPageRequest = 144,
  kRoomSideValue = 145,
  kRoomSideValueRelay = 146,
  kRoomSetupAck1 = 147,
  kRoomSetupAck2 = 148,
  kRoomSetResultB = 149,
  kRoomSideSwap = 150,
  kRoomPlayerFlagB = 151,
  kRoomPlayerFlagA = 152,
  kRoomPeerRelease = 153,
  kRoomPeerReleased = 154,
  kRoomLeaveRequest = 155,
  kRoomLeaveGo = 156,
};

// Who may send a type, as its receiver checks it.
enum class RoomFrom : uint8_t {
  kAnyMember,     // any member in the room
  kOwner,         // only the owner's slot
  kToOwner,       // any member, and only the owner's machine takes it
  kOwnerOrToOwner,  // the owner to a guest, or any member to the owner
  kPlayerToOwner,   // player 1 or 2, and only the owner's machine takes it
  kPlayer1ToOwner,  // player 1, and only the owner's machine takes it
  kPlayer2ToPlayer1,
  kPlayer1ToPlayer2,
};

// What the receiver knows of the room: slot numbers, kRoomNoSlot for none.
struct RoomRoles {
  uint16_t local = kRoomNoSlot;
  uint16_t owner = kRoomNoSlot;
  uint16_t player1 = kRoomNoSlot;
  uint16_t player2 = kRoomNoSlot;
};

// The catalogue's entry of a type; null for a type the room drops (13 to
// 100, 102, 113, 135, 136 and above 156).
struct RoomMessageRule {
  uint16_t type;
  RoomFrom from;
};
const RoomMessageRule* FindRoomMessageRule(uint16_t type);
bool RoomSenderAllowed(uint16_t type, uint16_t sender, const RoomRoles& roles);

// ---- messages of plain fields
// Most types are a row of 8-, 16- and 32-bit fields (up to nine); their
// values travel in `field` in wire order.
struct RoomFields {
  uint16_t type = 0;
  uint8_t count = 0;
  uint32_t field[9] = {};
};
// True for a type made of plain fields.
bool IsRoomFieldsType(uint16_t type);
// The message's whole size for a plain-field type (0 for another type).
size_t RoomFieldsSize(uint16_t type);
// Writes type and the fields (those past the layout ignored, missing ones
// 0): the length, or 0 for a type not of plain fields.
size_t EncodeRoomFields(const RoomFields& m, uint8_t* out, size_t capacity);
// Refuses a wrong size, and an index past its table: a side-value index
// of 2 or more (145, 146), a slot of 9 or more (138, 142, 153, 154).
bool DecodeRoomFields(const uint8_t* data, size_t size, RoomFields* out);

// ---- type 9: one versus-select pick
struct RoomVsPick {
  uint8_t kind = 0;  // 0 a side's block, 1 the shared block
  uint8_t side = 0;  // kind 0: 0 or 1
  uint8_t value1 = 0;
  uint8_t value2 = 0;
  uint8_t decided = 0;
};
size_t EncodeRoomVsPick(const RoomVsPick& m, uint8_t* out, size_t capacity);
// Kind 0 is 7 bytes with a side of 0 or 1; kind 1 is 6; any other kind is
// refused.
bool DecodeRoomVsPick(const uint8_t* data, size_t size, RoomVsPick* out);

// The nine bytes of the versus-select block; type 10 carries them.
struct RoomVsBlock {
  uint8_t side[2][3] = {};  // decided, value 1, value 2
  uint8_t shared[3] = {};   // decided, value 1, value 2
};
// The shared block goes c.0, c.2, c.1.
size_t EncodeRoomVsBlock(const RoomVsBlock& m, uint8_t* out, size_t capacity);
bool DecodeRoomVsBlock(const uint8_t* data, size_t size, RoomVsBlock* out);

// ---- type 3: the room status (always nine order entries, eight ids)
struct RoomStatusMessage {
  uint16_t flags = 0;       // bit 0 a join, bit 1 a departure
  uint16_t idle_mark = 0;   // 3 when the owner's idle time-out fired
  uint32_t select_key = 0;
  uint8_t side_flag1 = 0, side_count1 = 0, side_flag2 = 0, side_count2 = 0;
  uint8_t order_count = 0;
  uint8_t second_count = 0;
  uint16_t order[kRoomSlots] = {};
  uint8_t rest[kRoomSlots] = {};      // position byte A
  uint8_t position[kRoomSlots] = {};  // position byte B
  uint16_t second[kRoomSlots] = {};
  // Every slot but the owner's, in slot order; 0 for a slot not linked.
  uint64_t ids[kRoomSlots - 1] = {};
};
inline constexpr size_t kRoomStatusBytes = 134;
size_t EncodeRoomStatus(const RoomStatusMessage& m, uint8_t* out, size_t capacity);
// Refuses counts above 9 and order or second-list entries that are
// neither a slot (0..8) nor 0xFFFF.
bool DecodeRoomStatus(const uint8_t* data, size_t size, RoomStatusMessage* out);

// ---- types 8, 11, 12: member information
struct NetRoomMemberInfo {
  int32_t state = 0;  // 0 empty, 1 requested, 2 waiting, 3 filled
  int32_t refresh = 0;
  int32_t battles = -1;
  int32_t wins = -1;
  uint8_t grade = 0;
  uint32_t value1 = 0;
  uint32_t value2 = 0;
  uint32_t value3 = 0;
  uint8_t over_ratio = 0;
  uint32_t value4 = 0;
  uint64_t value5 = 0;
  uint16_t words[4] = {};
  uint8_t item_kinds[3] = {};
  uint32_t item_values[kRoomItemValues] = {};
  uint32_t table_value = 0;
  int32_t set_battles = 0;
  int32_t set_wins = 0;
  int32_t set_losses = 0;
  int32_t win_streak = 0;
  uint8_t profile_byte = 0;
  char name[kRoomMemberNameBytes] = {};
  uint16_t profile_word = 0;

  void Clear() { *this = NetRoomMemberInfo(); }
};

// Type 8: one 53-byte entry per slot. The reader reads `slot_count`
// entries into out[0..slot_count-1] (the numbers and profile fields; state,
// refresh, items and name are left as they are) and refuses a message
// shorter than that, longer than nine entries or not whole entries.
size_t EncodeRoomInfoTable(const NetRoomMemberInfo* entries, int32_t slot_count, uint8_t* out, size_t capacity);
bool DecodeRoomInfoTable(const uint8_t* data, size_t size, int32_t slot_count, NetRoomMemberInfo* out);

// Type 11: the sender's own information with a request for slot k.
struct RoomMemberProfile {
  uint8_t slot = 0;
  uint8_t requested = 0;
  NetRoomMemberInfo info;  // profile fields, items and name
};
inline constexpr size_t kRoomMemberProfileBytes = 149;
size_t EncodeRoomMemberProfile(const RoomMemberProfile& m, uint8_t* out, size_t capacity);
// Refuses slots of 9 or more; the name is cut to end in a zero.
bool DecodeRoomMemberProfile(const uint8_t* data, size_t size, RoomMemberProfile* out);

// Type 12: slot k's information, forwarded by the owner.
struct RoomMemberInfoMessage {
  uint8_t slot = 0;
  NetRoomMemberInfo info;  // numbers, profile fields, items and name
};
inline constexpr size_t kRoomMemberInfoBytes = 173;
size_t EncodeRoomMemberInfo(const RoomMemberInfoMessage& m, uint8_t* out, size_t capacity);
bool DecodeRoomMemberInfo(const uint8_t* data, size_t size, RoomMemberInfoMessage* out);

// ---- type 114: the room settings in their own packed form
struct RoomSettingsMessage {
  uint16_t word = 0;  // 0 to all, a caller's byte to one
  uint32_t version = 0;
  uint32_t length = 0;
  uint8_t bytes[kRoomSettingsBytesMax] = {};
};
size_t EncodeRoomSettings(const RoomSettingsMessage& m, uint8_t* out, size_t capacity);
// Refuses a length above 485 or other than what follows.
bool DecodeRoomSettings(const uint8_t* data, size_t size, RoomSettingsMessage* out);

// ---- types 122, 140 and 141: a member's status block
struct RoomMemberStatusBlock {
  uint16_t slot = 0;     // type 141 only
  uint16_t length = 0;   // 0 or 36: the item values follow or not
  uint32_t items[kRoomItemValues] = {};
  VsSelectEntry record;  // long form
};
size_t EncodeRoomMemberStatus(uint16_t type, const RoomMemberStatusBlock& m, uint8_t* out, size_t capacity);
// Types 122, 140, 141 only. Refuses a length other than 0 or 36, a slot of
// 9 or more (141), and a record whose character or colour is out of range.
bool DecodeRoomMemberStatus(const uint8_t* data, size_t size, RoomMemberStatusBlock* out);

// ---- type 143: one side's selection page
struct RoomSelectionPage {
  uint16_t side = 0;  // 0 or 1
  uint32_t key = 0;
  VsSelectEntry record;
};
inline constexpr size_t kRoomSelectionPageBytes = 92;
size_t EncodeRoomSelectionPage(const RoomSelectionPage& m, uint8_t* out, size_t capacity);
bool DecodeRoomSelectionPage(const uint8_t* data, size_t size, RoomSelectionPage* out);

// The type of a message (false when shorter than its type word).
bool PeekRoomMessageType(const uint8_t* data, size_t size, uint16_t* type);
// True when the message is a well-formed message of a type the room takes,
// read with the receiver's slot count (1..9).
bool IsWellFormedRoomMessage(const uint8_t* data, size_t size, int32_t slot_count);

}  // namespace online
