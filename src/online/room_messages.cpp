/*
 * Turns the room's messages into big-endian bytes and back, and decides which room slot may send
 * which type. Each message starts with a two-byte type word; types made only of plain numbers are
 * driven by a table of field widths, the rest have their own encode and decode pair. Encoders
 * return the byte count, or 0 on failure, and decoders fill a local copy that reaches the caller
 * only once the whole message has passed its checks. Content and sender are separate questions:
 * IsWellFormedRoomMessage answers the first, RoomSenderAllowed the second, and neither calls the
 * other. Nothing here keeps state between calls.
 */
#include "online/room_messages.h"

#include <cstring>

#include "online/standing_bytes.h"

namespace online {
namespace {

// Every type the room takes, with who may send it. A guest's request is
// taken only by the owner's machine; the owner's answers and broadcasts
// only from the owner's slot, since guests hold links to one another too.
constexpr RoomMessageRule kRoomMessageRules[] = {
    {kRoomJoinNotice, RoomFrom::kToOwner},
    {kRoomMemberStep, RoomFrom::kOwnerOrToOwner},
    {kRoomAdmit, RoomFrom::kOwner},
    {kRoomStatus, RoomFrom::kOwner},
    {kRoomClose, RoomFrom::kOwner},
    {kRoomSideNotice, RoomFrom::kToOwner},
    {kRoomRestNotice, RoomFrom::kToOwner},
    {kRoomNoticeAnswer, RoomFrom::kOwner},
    {kRoomInfoTable, RoomFrom::kOwner},
    {kRoomVsPick, RoomFrom::kToOwner},
    {kRoomVsBlock, RoomFrom::kOwner},
    {kRoomMemberProfile, RoomFrom::kToOwner},
    {kRoomMemberInfo, RoomFrom::kOwner},
    {kRoomChoice, RoomFrom::kAnyMember},
    {kRoomIdleWarnings, RoomFrom::kOwner},
    {kRoomPlayerValue, RoomFrom::kToOwner},
    {kRoomPlayerValues, RoomFrom::kOwner},
    {kRoomStartSignal, RoomFrom::kOwner},
    {kRoomLinkFailure, RoomFrom::kAnyMember},
    {kRoomSetProgress, RoomFrom::kOwner},
    {kRoomSubStateRequest, RoomFrom::kToOwner},
    {kRoomRules, RoomFrom::kOwner},
    {kRoomWithdraw, RoomFrom::kToOwner},
    {kRoomWithdrawAccepted, RoomFrom::kOwner},
    {kRoomSettings, RoomFrom::kOwner},
    {kRoomSettingsVersion, RoomFrom::kOwner},
    {kRoomSettingsRequest, RoomFrom::kToOwner},
    {kRoomSettingsVersionRequest, RoomFrom::kToOwner},
    {kRoomStandAside, RoomFrom::kToOwner},
    {kRoomStandAsideKeep, RoomFrom::kToOwner},
    {kRoomStandAsideAccepted, RoomFrom::kOwner},
    {kRoomReturn, RoomFrom::kToOwner},
    {kRoomReturnWithSelection, RoomFrom::kToOwner},
    {kRoomGrantOffer, RoomFrom::kOwner},
    {kRoomStepEcho, RoomFrom::kToOwner},
    {kRoomBattleResult, RoomFrom::kPlayerToOwner},
    {kRoomRequestA, RoomFrom::kPlayer1ToOwner},
    {kRoomRequestAAnswer, RoomFrom::kOwner},
    {kRoomRequestB, RoomFrom::kPlayerToOwner},
    {kRoomRequestBAnswer, RoomFrom::kOwner},
    {kRoomChangeRequest, RoomFrom::kToOwner},
    {kRoomAllIdle, RoomFrom::kOwner},
    {kRoomVsStartRequest, RoomFrom::kPlayer1ToOwner},
    {kRoomVsStartAnswer, RoomFrom::kOwner},
    {kRoomVsStartOver, RoomFrom::kToOwner},
    {kRoomSetOutcome, RoomFrom::kOwner},
    {kRoomSetStanding, RoomFrom::kOwner},
    {kRoomSetLevel, RoomFrom::kOwner},
    {kRoomMemberStatus, RoomFrom::kToOwner},
    {kRoomMemberStatusOf, RoomFrom::kOwner},
    {kRoomMemberStatusRequest, RoomFrom::kToOwner},
    {kRoomSelectionPage, RoomFrom::kOwner},
    {kRoomSelectionPageRequest, RoomFrom::kPlayer1ToOwner},
    {kRoomSideValue, RoomFrom::kToOwner},
    {kRoomSideValueRelay, RoomFrom::kOwner},
    {kRoomSetupAck1, RoomFrom::kAnyMember},
    {kRoomSetupAck2, RoomFrom::kAnyMember},
    {kRoomSetResultB, RoomFrom::kAnyMember},
    {kRoomSideSwap, RoomFrom::kPlayerToOwner},
    {kRoomPlayerFlagB, RoomFrom::kPlayer2ToPlayer1},
    {kRoomPlayerFlagA, RoomFrom::kPlayer1ToPlayer2},
    {kRoomPeerRelease, RoomFrom::kOwner},
    {kRoomPeerReleased, RoomFrom::kToOwner},
    {kRoomLeaveRequest, RoomFrom::kToOwner},
    {kRoomLeaveGo, RoomFrom::kOwner},
};

// The plain-field types: each field's width in bytes, in wire order.
struct RoomLayout {
  uint16_t type;
  // One digit per field, and only 1, 2 and 4 work: the size sum takes the digit at face value,
  // while the encoder and decoder treat whatever is not 1 or 2 as four bytes.
  const char* widths;
};
// The encoder, the decoder and the size check all read these rows, so one edit changes the wire
// format on both ends. The longest row has nine digits; a longer one needs as much room in
// RoomFields::field, because the decoder stores one entry per digit without a bound of its own.
constexpr RoomLayout kRoomFieldLayouts[] = {
    {kRoomJoinNotice, "1"},
    {kRoomMemberStep, "22"},
    {kRoomAdmit, ""},
    {kRoomClose, ""},
    {kRoomSideNotice, "1"},
    {kRoomRestNotice, ""},
    {kRoomNoticeAnswer, "4"},
    {kRoomChoice, "44"},
    {kRoomIdleWarnings, "111111111"},
    {kRoomPlayerValue, "24"},
    {kRoomPlayerValues, "244"},
    {kRoomStartSignal, ""},
    {kRoomLinkFailure, "24"},
    {kRoomSetProgress, "4"},
    {kRoomSubStateRequest, "4444444"},
    {kRoomRules, "4444444"},
    {kRoomWithdraw, ""},
    {kRoomWithdrawAccepted, ""},
    {kRoomWithdrawBroadcast, ""},
    {kRoomSettingsVersion, "4"},
    {kRoomSettingsRequest, ""},
    {kRoomSettingsVersionRequest, ""},
    {kRoomStandAside, ""},
    {kRoomStandAsideKeep, ""},
    {kRoomStandAsideAccepted, ""},
    {kRoomReturn, "2"},
    {kRoomGrantOffer, ""},
    {kRoomStepEcho, "2"},
    {kRoomBattleResult, "2"},
    {kRoomRequestA, ""},
    {kRoomRequestAAnswer, ""},
    {kRoomRequestB, ""},
    {kRoomRequestBAnswer, ""},
    {kRoomChangeRequest, ""},
    {kRoomAllIdle, "2"},
    {kRoomVsStartRequest, ""},
    {kRoomVsStartAnswer, ""},
    {kRoomVsStartOver, ""},
    {kRoomSetOutcome, "2"},
    {kRoomSetStanding, "22"},
    {kRoomSetLevel, ""},
    {kRoomMemberStatusRequest, "2"},
    {kRoomSelectionPageRequest, ""},
    {kRoomSideValue, "44"},
    {kRoomSideValueRelay, "44"},
    {kRoomSetupAck1, "2"},
    {kRoomSetupAck2, "2"},
    {kRoomSetResultB, ""},
    {kRoomSideSwap, ""},
    {kRoomPlayerFlagB, ""},
    {kRoomPlayerFlagA, ""},
    {kRoomPeerRelease, "2"},
    {kRoomPeerReleased, "2"},
    {kRoomLeaveRequest, ""},
    {kRoomLeaveGo, ""},
};

// Null means the type has no plain-field layout, either because it has its own decoder or because
// it is unknown; callers can't tell the two apart from this alone.
const RoomLayout* FindRoomLayout(uint16_t type) {
  for (const RoomLayout& l : kRoomFieldLayouts) {
    if (l.type == type) return &l;
  }
  return nullptr;
}

size_t RoomLayoutSize(const RoomLayout& l) {
  // Starts at 2 for the type word, so the result compares directly with a whole message's size.
  // For "244" it is 2 + 2 + 4 + 4 = 12.
  size_t n = 2;
  for (const char* c = l.widths; *c != '\0'; ++c) n += static_cast<size_t>(*c - '0');
  return n;
}

// The kRoomNoSlot test comes first because a player role holding that same value would otherwise
// match a sender that has no slot.
bool IsRoomPlayer(uint16_t sender, const RoomRoles& r) {
  return sender != kRoomNoSlot && (sender == r.player1 || sender == r.player2);
}

// Two unset slots compare equal, so without the first test a machine with no slot would pass as
// owner of a room with no owner.
bool LocalIsRoomOwner(const RoomRoles& r) { return r.local != kRoomNoSlot && r.local == r.owner; }

// A message's type word, checked; the reader then stands on the body.
bool OpenRoomMessage(const uint8_t* data, size_t size, size_t exact, uint16_t type) {
  uint16_t t = 0;
  // The peek must come first: it sets t and proves that two bytes exist. The exact size counts the
  // type word too, which is what lets callers index the body or start a reader at data + 2 without
  // further length checks.
  return PeekRoomMessageType(data, size, &t) && t == type && size == exact;
}

// Shared by the profile and member info messages, so a change here alters both and must be
// mirrored in ReadInfoProfile11. The two constant zero bytes hold places that the reader skips.
void WriteInfoProfile11(BeWriter& w, const NetRoomMemberInfo& i) {
  w.U8(i.grade);
  w.U32(i.value1);
  w.U32(i.value2);
  w.U8(0);
  w.U16(i.value3);
  // Two bytes here, but one byte in the info table's entry; value3 differs in the same way, so the
  // two layouts can't share code.
  w.U16(i.over_ratio);
  w.U32(i.value4);
  w.U64(i.value5);
  for (uint16_t v : i.words) w.U16(v);
  for (uint8_t v : i.item_kinds) w.U8(v);
  w.U8(0);
  for (uint32_t v : i.item_values) w.U32(v);
  w.Bytes(i.name, kRoomMemberNameBytes);
}

void ReadInfoProfile11(BeReader& r, NetRoomMemberInfo* i) {
  i->grade = static_cast<uint8_t>(r.U8());
  i->value1 = r.U32();
  i->value2 = r.U32();
  r.Skip(1);
  i->value3 = r.U16();
  // Whatever nonzero number arrives becomes 1, so the rest of the program sees only 0 or 1.
  i->over_ratio = r.U16() != 0 ? 1 : 0;
  i->value4 = r.U32();
  i->value5 = r.U64();
  for (uint16_t& v : i->words) v = static_cast<uint16_t>(r.U16());
  for (uint8_t& v : i->item_kinds) v = static_cast<uint8_t>(r.U8());
  r.Skip(1);
  for (uint32_t& v : i->item_values) v = r.U32();
  r.Bytes(i->name, kRoomMemberNameBytes);
  // The name comes off the wire as raw bytes with no promise of a terminator. Forcing the last
  // byte to zero keeps string functions inside the array, at the cost of the last character of a
  // name that fills it.
  i->name[kRoomMemberNameBytes - 1] = '\0';
}

// The compact form used in the info table. It leaves out the name, item_kinds and item_values,
// which DecodeRoomInfoTable has to account for, and must stay in step with ReadEntry8 field by
// field.
void WriteEntry8(BeWriter& w, const NetRoomMemberInfo& i) {
  // The five counts shrink to 16 bits: -1 goes out as 0xFFFF and RoomS16 restores it. Only -32768
  // to 32767 survive the trip; the member info message carries the same counts in 32 bits.
  w.U16(static_cast<uint32_t>(i.battles));
  w.U16(static_cast<uint32_t>(i.wins));
  w.U16(static_cast<uint32_t>(i.set_battles));
  w.U16(static_cast<uint32_t>(i.set_wins));
  w.U16(static_cast<uint32_t>(i.set_losses));
  w.U8(i.grade);
  w.U32(i.value1);
  w.U32(i.value2);
  w.U8(i.value3);
  w.U8(i.over_ratio);
  w.U32(i.value4);
  w.U64(i.value5);
  w.U8(0);
  for (uint16_t v : i.words) w.U16(v);
  w.U32(i.table_value);
  w.U32(static_cast<uint32_t>(i.win_streak));
  w.U8(i.profile_byte);
  w.U16(i.profile_word);
}

// The 16-bit numbers come back signed: 0xFFFF is the -1 "not counted".
int32_t RoomS16(uint32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// Sets just the fields that WriteEntry8 sends and leaves the others in *i as they were.
void ReadEntry8(BeReader& r, NetRoomMemberInfo* i) {
  i->battles = RoomS16(r.U16());
  i->wins = RoomS16(r.U16());
  i->set_battles = RoomS16(r.U16());
  i->set_wins = RoomS16(r.U16());
  i->set_losses = RoomS16(r.U16());
  i->grade = static_cast<uint8_t>(r.U8());
  i->value1 = r.U32();
  i->value2 = r.U32();
  i->value3 = r.U8();
  i->over_ratio = r.U8() != 0 ? 1 : 0;
  i->value4 = r.U32();
  i->value5 = r.U64();
  r.Skip(1);
  for (uint16_t& v : i->words) v = static_cast<uint16_t>(r.U16());
  i->table_value = r.U32();
  i->win_streak = r.S32();
  i->profile_byte = static_cast<uint8_t>(r.U8());
  i->profile_word = static_cast<uint16_t>(r.U16());
}

// Lets encoders write without testing each step: a writer that is no longer ok at the end gives 0,
// so a partly written buffer is never reported as a message.
size_t RoomFinish(const BeWriter& w) { return w.ok() ? w.pos() : 0; }

}  // namespace

// Null means that the room doesn't take this type at all; both the sender check and the
// well-formed check refuse on it.
const RoomMessageRule* FindRoomMessageRule(uint16_t type) {
  for (const RoomMessageRule& r : kRoomMessageRules) {
    if (r.type == type) return &r;
  }
  return nullptr;
}

// Judges a sender by its slot and the current roles, without looking at the message body. With
// owner 0 and players 2 and 5, the owner's machine takes a kPlayerToOwner type from slot 5 but not
// from slot 3, and a guest takes a kOwner type from slot 0 alone.
bool RoomSenderAllowed(uint16_t type, uint16_t sender, const RoomRoles& roles) {
  const RoomMessageRule* rule = FindRoomMessageRule(type);
  // Both slots must be real ones before roles are compared. A machine that has no slot yet
  // therefore accepts nothing, not even kAnyMember types.
  if (rule == nullptr || sender >= kRoomSlots || roles.local >= kRoomSlots) return false;
  switch (rule->from) {
    case RoomFrom::kAnyMember: return true;
    case RoomFrom::kOwner: return sender == roles.owner;
    case RoomFrom::kToOwner: return LocalIsRoomOwner(roles);
    // Serves a type that travels both ways: the owner takes it from any slot, a guest only from
    // the owner.
    case RoomFrom::kOwnerOrToOwner: return LocalIsRoomOwner(roles) || sender == roles.owner;
    case RoomFrom::kPlayerToOwner: return LocalIsRoomOwner(roles) && IsRoomPlayer(sender, roles);
    case RoomFrom::kPlayer1ToOwner: return LocalIsRoomOwner(roles) && sender == roles.player1;
    // The two player-to-player types skip the owner: what counts is that this machine is one
    // player and the sender the other.
    case RoomFrom::kPlayer2ToPlayer1:
      return roles.local == roles.player1 && sender == roles.player2 && sender != kRoomNoSlot;
    case RoomFrom::kPlayer1ToPlayer2:
      return roles.local == roles.player2 && sender == roles.player1 && sender != kRoomNoSlot;
  }
  // The switch has no default, so a rule value without a case ends here and is refused.
  return false;
}

// Reads the type high byte first, so 0x01 0x2C gives 300. On null or fewer than two bytes it
// returns false and leaves *type alone; callers rely on success to subtract 2 from size without
// wrapping.
bool PeekRoomMessageType(const uint8_t* data, size_t size, uint16_t* type) {
  if (data == nullptr || size < 2) return false;
  *type = static_cast<uint16_t>(data[0] << 8 | data[1]);
  return true;
}

bool IsRoomFieldsType(uint16_t type) { return FindRoomLayout(type) != nullptr; }

// The size includes the type word, so a known type gives at least 2 and 0 can only mean that there
// is no layout.
size_t RoomFieldsSize(uint16_t type) {
  const RoomLayout* l = FindRoomLayout(type);
  return l ? RoomLayoutSize(*l) : 0;
}

// The row for m.type decides what is written, not m.count: surplus fields are dropped and absent
// ones are sent as zero, so the message always has the size the decoder demands.
size_t EncodeRoomFields(const RoomFields& m, uint8_t* out, size_t capacity) {
  const RoomLayout* l = FindRoomLayout(m.type);
  if (l == nullptr) return 0;
  BeWriter w(out, capacity);
  w.U16(m.type);
  int i = 0;
  for (const char* c = l->widths; *c != '\0'; ++c, ++i) {
    const uint32_t v = i < m.count ? m.field[i] : 0;
    switch (*c) {
      // Values wider than their field lose their high bits without an error: 300 in a one-byte
      // field goes out as 44.
      case '1': w.U8(v & 0xFF); break;
      case '2': w.U16(v & 0xFFFF); break;
      default: w.U32(v); break;
    }
  }
  return RoomFinish(w);
}

// Takes only a message whose size matches its row exactly, so neither a short one nor one with
// trailing bytes gets through.
bool DecodeRoomFields(const uint8_t* data, size_t size, RoomFields* out) {
  uint16_t type = 0;
  if (!PeekRoomMessageType(data, size, &type)) return false;
  const RoomLayout* l = FindRoomLayout(type);
  if (l == nullptr || size != RoomLayoutSize(*l)) return false;
  BeReader r(data + 2, size - 2);
  RoomFields m;
  m.type = type;
  for (const char* c = l->widths; *c != '\0'; ++c) {
    m.field[m.count++] = *c == '1' ? r.U8() : *c == '2' ? r.U16() : r.U32();
  }
  if (!r.ok()) return false;
  // Checks the fields that name a side (0 or 1) or a room slot. They are compared as unsigned
  // numbers, so a value sent as -1 fails too. Types without a case here get the size check only.
  switch (type) {
    case kRoomSideValue:
    case kRoomSideValueRelay:
      if (m.field[0] >= 2) return false;
      break;
    case kRoomSetStanding:
    case kRoomMemberStatusRequest:
    case kRoomPeerRelease:
    case kRoomPeerReleased:
      if (m.field[0] >= static_cast<uint32_t>(kRoomSlots)) return false;
      break;
    default: break;
  }
  *out = m;
  return true;
}

// The kind byte picks the shape: kind 0 carries a side and takes 7 bytes, any other kind omits it
// and takes 6. The decoder knows only kinds 0 and 1.
size_t EncodeRoomVsPick(const RoomVsPick& m, uint8_t* out, size_t capacity) {
  BeWriter w(out, capacity);
  w.U16(kRoomVsPick);
  w.U8(m.kind);
  if (m.kind == 0) {
    w.U8(m.side);
    w.U8(m.value1);
    w.U8(m.value2);
    w.U8(m.decided);
  } else {
    w.U8(m.value1);
    w.U8(m.value2);
    w.U8(m.decided);
  }
  return RoomFinish(w);
}

bool DecodeRoomVsPick(const uint8_t* data, size_t size, RoomVsPick* out) {
  uint16_t type = 0;
  // Three bytes are needed before the kind at data[2] can be read; the exact size is tested once
  // the kind is known.
  if (!PeekRoomMessageType(data, size, &type) || type != kRoomVsPick || size < 3) return false;
  RoomVsPick m;
  m.kind = data[2];
  if (m.kind == 0) {
    // The size test must stay to the left, since data[3] to data[6] are only known to exist after
    // it.
    if (size != 7 || data[3] >= 2) return false;
    m.side = data[3];
    m.value1 = data[4];
    m.value2 = data[5];
    m.decided = data[6];
  } else if (m.kind == 1) {
    if (size != 6) return false;
    m.value1 = data[3];
    m.value2 = data[4];
    m.decided = data[5];
  } else {
    return false;
  }
  *out = m;
  return true;
}

// Always 11 bytes: the type word, three bytes for each of the two sides, then the three shared
// bytes.
size_t EncodeRoomVsBlock(const RoomVsBlock& m, uint8_t* out, size_t capacity) {
  BeWriter w(out, capacity);
  w.U16(kRoomVsBlock);
  for (const auto& s : m.side) w.Bytes(s, 3);
  w.U8(m.shared[0]);
  // The shared bytes travel in the order 0, 2, 1. The decoder undoes this by putting byte 9 into
  // shared[2] and byte 10 into shared[1]; reorder one side only and the two values swap.
  w.U8(m.shared[2]);
  w.U8(m.shared[1]);
  return RoomFinish(w);
}

bool DecodeRoomVsBlock(const uint8_t* data, size_t size, RoomVsBlock* out) {
  if (!OpenRoomMessage(data, size, 11, kRoomVsBlock)) return false;
  RoomVsBlock m;
  std::memcpy(m.side[0], data + 2, 3);
  std::memcpy(m.side[1], data + 5, 3);
  m.shared[0] = data[8];
  m.shared[2] = data[9];
  m.shared[1] = data[10];
  *out = m;
  return true;
}

size_t EncodeRoomStatus(const RoomStatusMessage& m, uint8_t* out, size_t capacity) {
  BeWriter w(out, capacity);
  w.U16(kRoomStatus);
  w.U16(m.flags);
  w.U16(m.idle_mark);
  w.U32(m.select_key);
  w.U8(m.side_flag1);
  w.U8(m.side_count1);
  w.U8(m.side_flag2);
  w.U8(m.side_count2);
  w.U8(m.order_count);
  w.U8(m.second_count);
  // The per-slot values are interleaved, six bytes for each slot, rather than sent one array after
  // another; the decoder walks them the same way.
  for (int k = 0; k < kRoomSlots; ++k) {
    w.U16(m.order[k]);
    w.U8(m.rest[k]);
    w.U8(m.position[k]);
    w.U16(m.second[k]);
  }
  for (uint64_t id : m.ids) w.U64(id);
  return RoomFinish(w);
}

bool DecodeRoomStatus(const uint8_t* data, size_t size, RoomStatusMessage* out) {
  if (!OpenRoomMessage(data, size, kRoomStatusBytes, kRoomStatus)) return false;
  BeReader r(data + 2, size - 2);
  RoomStatusMessage m;
  m.flags = static_cast<uint16_t>(r.U16());
  m.idle_mark = static_cast<uint16_t>(r.U16());
  m.select_key = r.U32();
  m.side_flag1 = static_cast<uint8_t>(r.U8());
  m.side_count1 = static_cast<uint8_t>(r.U8());
  m.side_flag2 = static_cast<uint8_t>(r.U8());
  m.side_count2 = static_cast<uint8_t>(r.U8());
  m.order_count = static_cast<uint8_t>(r.U8());
  m.second_count = static_cast<uint8_t>(r.U8());
  // An entry may be a real slot or the explicit "nobody" mark; other numbers would index past
  // per-slot tables.
  auto slot_ok = [](uint16_t s) { return s < kRoomSlots || s == kRoomNoSlot; };
  // Bounding both counts by the array length keeps a later loop up to either of them inside order
  // and second.
  bool ok = m.order_count <= kRoomSlots && m.second_count <= kRoomSlots;
  for (int k = 0; k < kRoomSlots; ++k) {
    m.order[k] = static_cast<uint16_t>(r.U16());
    m.rest[k] = static_cast<uint8_t>(r.U8());
    m.position[k] = static_cast<uint8_t>(r.U8());
    m.second[k] = static_cast<uint16_t>(r.U16());
    // Every entry is checked, also those past order_count and second_count. A sender must
    // therefore fill its unused entries with kRoomNoSlot or a valid slot, or the whole status is
    // refused.
    ok = ok && slot_ok(m.order[k]) && slot_ok(m.second[k]);
  }
  for (uint64_t& id : m.ids) id = r.U64();
  if (!r.ok() || !ok) return false;
  *out = m;
  return true;
}

size_t EncodeRoomInfoTable(const NetRoomMemberInfo* entries, int32_t slot_count, uint8_t* out, size_t capacity) {
  // entries must hold at least slot_count records. A count outside 1 to kRoomSlots yields 0, the
  // same answer as a buffer that is too small.
  if (slot_count < 1 || slot_count > kRoomSlots) return 0;
  BeWriter w(out, capacity);
  w.U16(kRoomInfoTable);
  for (int32_t i = 0; i < slot_count; ++i) WriteEntry8(w, entries[i]);
  return RoomFinish(w);
}

// out is input as well as output: it must already hold slot_count valid records, because the table
// updates only part of each.
bool DecodeRoomInfoTable(const uint8_t* data, size_t size, int32_t slot_count, NetRoomMemberInfo* out) {
  uint16_t type = 0;
  if (slot_count < 1 || slot_count > kRoomSlots) return false;
  if (!PeekRoomMessageType(data, size, &type) || type != kRoomInfoTable) return false;
  const size_t body = size - 2;
  // The body must be whole entries, no more than kRoomSlots and no fewer than slot_count. With
  // slot_count 2, a three-entry body passes and its last entry is ignored, while a one-entry body
  // is refused.
  if (body % kRoomInfoEntryBytes != 0 || body > kRoomInfoEntryBytes * kRoomSlots ||
      body < kRoomInfoEntryBytes * static_cast<size_t>(slot_count)) {
    return false;
  }
  BeReader r(data + 2, body);
  NetRoomMemberInfo read[kRoomSlots];
  for (int32_t i = 0; i < slot_count; ++i) {
    // Starts from the caller's record so that the name and item fields, which the compact entry
    // doesn't carry, survive the copy back.
    read[i] = out[i];
    ReadEntry8(r, &read[i]);
  }
  if (!r.ok()) return false;
  // Copied back only after every entry has been read, so a failure can't leave the caller with a
  // half-updated table.
  for (int32_t i = 0; i < slot_count; ++i) out[i] = read[i];
  return true;
}

// Sends no battle counts or win streak, unlike EncodeRoomMemberInfo.
size_t EncodeRoomMemberProfile(const RoomMemberProfile& m, uint8_t* out, size_t capacity) {
  BeWriter w(out, capacity);
  w.U16(kRoomMemberProfile);
  w.U8(m.slot);
  w.U8(m.requested);
  WriteInfoProfile11(w, m.info);
  w.U32(m.info.table_value);
  w.U8(m.info.profile_byte);
  w.U16(m.info.profile_word);
  return RoomFinish(w);
}

bool DecodeRoomMemberProfile(const uint8_t* data, size_t size, RoomMemberProfile* out) {
  if (!OpenRoomMessage(data, size, kRoomMemberProfileBytes, kRoomMemberProfile)) return false;
  BeReader r(data + 2, size - 2);
  RoomMemberProfile m;
  m.slot = static_cast<uint8_t>(r.U8());
  m.requested = static_cast<uint8_t>(r.U8());
  ReadInfoProfile11(r, &m.info);
  m.info.table_value = r.U32();
  m.info.profile_byte = static_cast<uint8_t>(r.U8());
  m.info.profile_word = static_cast<uint16_t>(r.U16());
  // Both slot numbers come from the sender and are bounded here, before anyone can use them as an
  // index.
  if (!r.ok() || m.slot >= kRoomSlots || m.requested >= kRoomSlots) return false;
  *out = m;
  return true;
}

// Wraps the same profile block as EncodeRoomMemberProfile, but with the counts before it and the
// win streak among the values after it.
size_t EncodeRoomMemberInfo(const RoomMemberInfoMessage& m, uint8_t* out, size_t capacity) {
  BeWriter w(out, capacity);
  w.U16(kRoomMemberInfo);
  w.U8(m.slot);
  w.U8(0);
  w.S32(m.info.battles);
  w.S32(m.info.wins);
  w.S32(m.info.set_battles);
  w.S32(m.info.set_wins);
  w.S32(m.info.set_losses);
  WriteInfoProfile11(w, m.info);
  w.U32(m.info.table_value);
  w.S32(m.info.win_streak);
  w.U8(m.info.profile_byte);
  w.U16(m.info.profile_word);
  return RoomFinish(w);
}

bool DecodeRoomMemberInfo(const uint8_t* data, size_t size, RoomMemberInfoMessage* out) {
  if (!OpenRoomMessage(data, size, kRoomMemberInfoBytes, kRoomMemberInfo)) return false;
  BeReader r(data + 2, size - 2);
  RoomMemberInfoMessage m;
  m.slot = static_cast<uint8_t>(r.U8());
  // Steps over the zero byte that the encoder puts after the slot.
  r.Skip(1);
  m.info.battles = r.S32();
  m.info.wins = r.S32();
  m.info.set_battles = r.S32();
  m.info.set_wins = r.S32();
  m.info.set_losses = r.S32();
  ReadInfoProfile11(r, &m.info);
  m.info.table_value = r.U32();
  m.info.win_streak = r.S32();
  m.info.profile_byte = static_cast<uint8_t>(r.U8());
  m.info.profile_word = static_cast<uint16_t>(r.U16());
  if (!r.ok() || m.slot >= kRoomSlots) return false;
  *out = m;
  return true;
}

size_t EncodeRoomSettings(const RoomSettingsMessage& m, uint8_t* out, size_t capacity) {
  // Tested before writing, because m.length also says how many bytes are read out of m.bytes.
  if (m.length > kRoomSettingsBytesMax) return 0;
  BeWriter w(out, capacity);
  w.U16(kRoomSettings);
  w.U16(m.word);
  w.U32(m.version);
  w.U32(m.length);
  w.Bytes(m.bytes, m.length);
  return RoomFinish(w);
}

bool DecodeRoomSettings(const uint8_t* data, size_t size, RoomSettingsMessage* out) {
  uint16_t type = 0;
  // 12 is the fixed part: type 2, word 2, version 4 and length 4. A message of exactly 12 bytes
  // carries no settings bytes and is valid if its length says 0.
  if (!PeekRoomMessageType(data, size, &type) || type != kRoomSettings || size < 12) return false;
  BeReader r(data + 2, size - 2);
  RoomSettingsMessage m;
  m.word = static_cast<uint16_t>(r.U16());
  m.version = r.U32();
  m.length = r.U32();
  // The stated length must fit the buffer and equal what is really left, so a 112-byte message
  // must say 100. This has to stay ahead of the copy into m.bytes, which trusts the length.
  if (!r.ok() || m.length > kRoomSettingsBytesMax || m.length != r.left()) return false;
  r.Bytes(m.bytes, m.length);
  if (!r.ok()) return false;
  *out = m;
  return true;
}

// Three types share this body; only kRoomMemberStatusOf adds a slot, telling whose status it is.
// The item block goes out whole or not at all, so other lengths are refused.
size_t EncodeRoomMemberStatus(uint16_t type, const RoomMemberStatusBlock& m, uint8_t* out, size_t capacity) {
  if (type != kRoomReturnWithSelection && type != kRoomMemberStatus && type != kRoomMemberStatusOf) return 0;
  if (m.length != 0 && m.length != kRoomItemBytes) return 0;
  BeWriter w(out, capacity);
  w.U16(type);
  if (type == kRoomMemberStatusOf) w.U16(m.slot);
  w.U16(m.length);
  if (m.length != 0) {
    for (uint32_t v : m.items) w.U32(v);
  }
  m.record.WriteLong(w);
  return RoomFinish(w);
}

bool DecodeRoomMemberStatus(const uint8_t* data, size_t size, RoomMemberStatusBlock* out) {
  uint16_t type = 0;
  if (!PeekRoomMessageType(data, size, &type)) return false;
  if (type != kRoomReturnWithSelection && type != kRoomMemberStatus && type != kRoomMemberStatusOf) return false;
  BeReader r(data + 2, size - 2);
  RoomMemberStatusBlock m;
  if (type == kRoomMemberStatusOf) {
    m.slot = static_cast<uint16_t>(r.U16());
    // Only this type carries a slot. For the other two, m.slot keeps its initial value and says
    // nothing about the sender.
    if (!r.ok() || m.slot >= kRoomSlots) return false;
  }
  m.length = static_cast<uint16_t>(r.U16());
  // The length names the item block, nine values or none: anything else
  // would reach past the member's item table.
  if (!r.ok() || (m.length != 0 && m.length != kRoomItemBytes)) return false;
  // Settles the total size before the items and record are read. Without items the whole message
  // is 4 + kSelectLongBytes, or 6 + kSelectLongBytes when it carries a slot.
  if (r.left() != m.length + kSelectLongBytes) return false;
  if (m.length != 0) {
    for (uint32_t& v : m.items) v = r.U32();
  }
  // The record's own reader may refuse its content even though the size was right, and nothing may
  // remain after it.
  if (!m.record.ReadLong(r) || !r.ok() || r.left() != 0) return false;
  *out = m;
  return true;
}

size_t EncodeRoomSelectionPage(const RoomSelectionPage& m, uint8_t* out, size_t capacity) {
  BeWriter w(out, capacity);
  w.U16(kRoomSelectionPage);
  w.U16(m.side);
  w.U32(m.key);
  m.record.WriteLong(w);
  return RoomFinish(w);
}

bool DecodeRoomSelectionPage(const uint8_t* data, size_t size, RoomSelectionPage* out) {
  if (!OpenRoomMessage(data, size, kRoomSelectionPageBytes, kRoomSelectionPage)) return false;
  BeReader r(data + 2, size - 2);
  RoomSelectionPage m;
  m.side = static_cast<uint16_t>(r.U16());
  m.key = r.U32();
  // The side is tested before the record is read, so a page for a side other than 0 or 1 stops
  // here.
  if (!r.ok() || m.side >= 2 || !m.record.ReadLong(r) || !r.ok()) return false;
  *out = m;
  return true;
}

// Runs the full decoder for the type and throws the result away, so a message that passes will
// decode again later. It says nothing about who sent it. slot_count matters only to the info
// table; a count out of range fails that type alone.
bool IsWellFormedRoomMessage(const uint8_t* data, size_t size, int32_t slot_count) {
  uint16_t type = 0;
  if (!PeekRoomMessageType(data, size, &type) || size > kRoomMessageMax) return false;
  // A type without a rule is refused here, even if a decoder could read it. A new type needs a
  // rule and either a case below or a row in kRoomFieldLayouts.
  if (FindRoomMessageRule(type) == nullptr) return false;
  switch (type) {
    case kRoomStatus: {
      RoomStatusMessage m;
      return DecodeRoomStatus(data, size, &m);
    }
    case kRoomInfoTable: {
      NetRoomMemberInfo t[kRoomSlots];
      return DecodeRoomInfoTable(data, size, slot_count, t);
    }
    case kRoomVsPick: {
      RoomVsPick m;
      return DecodeRoomVsPick(data, size, &m);
    }
    case kRoomVsBlock: {
      RoomVsBlock m;
      return DecodeRoomVsBlock(data, size, &m);
    }
    case kRoomMemberProfile: {
      RoomMemberProfile m;
      return DecodeRoomMemberProfile(data, size, &m);
    }
    case kRoomMemberInfo: {
      RoomMemberInfoMessage m;
      return DecodeRoomMemberInfo(data, size, &m);
    }
    case kRoomSettings: {
      RoomSettingsMessage m;
      return DecodeRoomSettings(data, size, &m);
    }
    case kRoomReturnWithSelection:
    case kRoomMemberStatus:
    // The shared decoder reads the type word again to decide whether a slot follows.
    case kRoomMemberStatusOf: {
      RoomMemberStatusBlock m;
      return DecodeRoomMemberStatus(data, size, &m);
    }
    case kRoomSelectionPage: {
      RoomSelectionPage m;
      return DecodeRoomSelectionPage(data, size, &m);
    }
    // Everything else must be a plain-field type; one without a layout row fails inside
    // DecodeRoomFields.
    default: {
      RoomFields m;
      return DecodeRoomFields(data, size, &m);
    }
  }
}

}  // namespace online
