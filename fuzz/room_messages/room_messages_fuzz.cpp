// Room messages come from any member of a room, and a member is only a
// peer: every reader must refuse or read any bytes without reading past
// them, and what it takes must hold only values its tables can store (slots
// below nine, sides below two, counts and lengths within their fields).
// What a reader takes must write back to a message of the same size that
// reads again to the same bytes.
//
// The input's first byte picks the receiver's slot count (1 to 9, which the
// member info table is read with); the rest is the message.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "online/room_messages.h"

namespace {

using namespace online;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Encoded a, read back, encoded again: the same bytes, of the input's size.
template <typename Encode, typename Decode>
void Again(size_t size, Encode encode, Decode decode) {
  uint8_t first[kRoomMessageMax + 16];
  uint8_t second[kRoomMessageMax + 16];
  const size_t n = encode(first, sizeof first);
  Check(n == size);
  Check(decode(first, n));
  Check(encode(second, sizeof second) == n);
  Check(std::memcmp(first, second, n) == 0);
}

bool SlotOrNone(uint16_t s) { return s < kRoomSlots || s == kRoomNoSlot; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t slot_count = data[0] % kRoomSlots + 1;
  const uint8_t* p = data + 1;
  const size_t n = size - 1;
  const bool well_formed = IsWellFormedRoomMessage(p, n, slot_count);
  uint16_t type = 0;
  if (well_formed) {
    Check(PeekRoomMessageType(p, n, &type));
    Check(FindRoomMessageRule(type) != nullptr);
    Check(n <= kRoomMessageMax);
  }
  bool any = false;

  RoomFields f;
  if (DecodeRoomFields(p, n, &f)) {
    any = true;
    Check(n == RoomFieldsSize(f.type));
    if (f.type == kRoomSideValue || f.type == kRoomSideValueRelay) Check(f.field[0] < 2);
    Again(n, [&](uint8_t* o, size_t c) { return EncodeRoomFields(f, o, c); },
          [&](const uint8_t* o, size_t c) { return DecodeRoomFields(o, c, &f); });
  }
  RoomVsPick pick;
  if (DecodeRoomVsPick(p, n, &pick)) {
    any = true;
    Check(pick.kind <= 1 && pick.side < 2);
    Again(n, [&](uint8_t* o, size_t c) { return EncodeRoomVsPick(pick, o, c); },
          [&](const uint8_t* o, size_t c) { return DecodeRoomVsPick(o, c, &pick); });
  }
  RoomVsBlock block;
  if (DecodeRoomVsBlock(p, n, &block)) {
    any = true;
    Again(n, [&](uint8_t* o, size_t c) { return EncodeRoomVsBlock(block, o, c); },
          [&](const uint8_t* o, size_t c) { return DecodeRoomVsBlock(o, c, &block); });
  }
  RoomStatusMessage status;
  if (DecodeRoomStatus(p, n, &status)) {
    any = true;
    Check(status.order_count <= kRoomSlots && status.second_count <= kRoomSlots);
    for (int k = 0; k < kRoomSlots; ++k) Check(SlotOrNone(status.order[k]) && SlotOrNone(status.second[k]));
    Again(n, [&](uint8_t* o, size_t c) { return EncodeRoomStatus(status, o, c); },
          [&](const uint8_t* o, size_t c) { return DecodeRoomStatus(o, c, &status); });
  }
  NetRoomMemberInfo table[kRoomSlots];
  if (DecodeRoomInfoTable(p, n, slot_count, table)) {
    any = true;
    // Whole entries past the receiver's count are left unread.
    Check(n >= 2 + kRoomInfoEntryBytes * static_cast<size_t>(slot_count));
    Check(n <= 2 + kRoomInfoEntryBytes * kRoomSlots);
    uint8_t o[kRoomMessageMax];
    const size_t w = EncodeRoomInfoTable(table, slot_count, o, sizeof o);
    Check(w == 2 + kRoomInfoEntryBytes * static_cast<size_t>(slot_count));
    NetRoomMemberInfo again[kRoomSlots];
    Check(DecodeRoomInfoTable(o, w, slot_count, again));
  }
  RoomMemberProfile profile;
  if (DecodeRoomMemberProfile(p, n, &profile)) {
    any = true;
    Check(profile.slot < kRoomSlots && profile.requested < kRoomSlots);
    Check(std::memchr(profile.info.name, 0, sizeof profile.info.name) != nullptr);
    Again(n, [&](uint8_t* o, size_t c) { return EncodeRoomMemberProfile(profile, o, c); },
          [&](const uint8_t* o, size_t c) { return DecodeRoomMemberProfile(o, c, &profile); });
  }
  RoomMemberInfoMessage info;
  if (DecodeRoomMemberInfo(p, n, &info)) {
    any = true;
    Check(info.slot < kRoomSlots);
    Check(std::memchr(info.info.name, 0, sizeof info.info.name) != nullptr);
    Again(n, [&](uint8_t* o, size_t c) { return EncodeRoomMemberInfo(info, o, c); },
          [&](const uint8_t* o, size_t c) { return DecodeRoomMemberInfo(o, c, &info); });
  }
  RoomSettingsMessage settings;
  if (DecodeRoomSettings(p, n, &settings)) {
    any = true;
    Check(settings.length <= kRoomSettingsBytesMax && settings.length + 12 == n);
    Again(n, [&](uint8_t* o, size_t c) { return EncodeRoomSettings(settings, o, c); },
          [&](const uint8_t* o, size_t c) { return DecodeRoomSettings(o, c, &settings); });
  }
  RoomMemberStatusBlock member;
  if (DecodeRoomMemberStatus(p, n, &member)) {
    any = true;
    Check(PeekRoomMessageType(p, n, &type));
    Check(member.slot < kRoomSlots);
    Check(member.length == 0 || member.length == kRoomItemBytes);
    Check(member.record.chara >= -1 && member.record.chara <= 40);
    Again(n, [&](uint8_t* o, size_t c) { return EncodeRoomMemberStatus(type, member, o, c); },
          [&](const uint8_t* o, size_t c) { return DecodeRoomMemberStatus(o, c, &member); });
  }
  RoomSelectionPage page;
  if (DecodeRoomSelectionPage(p, n, &page)) {
    any = true;
    Check(page.side < 2);
    Again(n, [&](uint8_t* o, size_t c) { return EncodeRoomSelectionPage(page, o, c); },
          [&](const uint8_t* o, size_t c) { return DecodeRoomSelectionPage(o, c, &page); });
  }
  // A message the room takes is one that some reader took; the dropped
  // types (113 among them) are read by none that the room calls.
  if (well_formed) Check(any);
  return 0;
}
