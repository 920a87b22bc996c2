/*
 * Turns the two players of a finished battle into the description of a shared room, and decides
 * whether such a room was asked for at all. MakeBattleRoom first picks the player to build from,
 * then derives the warning flag and the kind, and writes the settings record and the lobby
 * information from those same values so that the two agree. Nothing is kept between calls.
 */
#include "netmenu/net_battle_room.h"

#include <algorithm>

namespace netmenu {

bool RoomWarningFlag(int64_t a, int64_t b) {
  if (a == 0) return false;
  if (b < 100) return a >= 20;
  // The division comes first, so the threshold moves in steps: b = 199 gives 19 * 2 = 38, b = 200
  // gives 40.
  return a >= b / 10 * 2;
}

int32_t BattleRoomKind(int32_t match_kind, int32_t secondary_kind) {
  return match_kind == 2 || (match_kind == 0 && secondary_kind == 2) ? 2 : 1;
}

int32_t PostMatchChoice(const int32_t series_wins[2], bool asked, bool peer_asked) {
  const int32_t lead = std::max(std::max(series_wins[0], series_wins[1]), 0);
  return lead >= kPostMatchSetWins && asked && peer_asked ? kPostMatchPlayerMatch : 0;
}

namespace {

online::CNetMemberId EntryOf(const BattleRoomPlayer& p) {
  online::CNetMemberId e;
  e.valid = 1;
  e.number = p.value_word;
  for (int32_t k = 0; k < online::kColourWords; ++k) e.words[k] = p.values[k];
  return e;
}

}  // namespace

BattleRoom MakeBattleRoom(const BattleRoomPlayer (&players)[2], int32_t local_side, bool owner, int32_t match_kind,
                          int32_t secondary_kind, int32_t version) {
  BattleRoom room;
  const int32_t local = local_side == 1 ? 1 : 0;
  room.owner = owner;
  // Gives both machines the same side as long as they number the sides alike and exactly one of
  // them is the owner: the owner at local side 0 gets 0, the other at local side 1 gets 1 - 1 = 0.
  room.from_side = owner ? local : 1 - local;
  room.kind = BattleRoomKind(match_kind, secondary_kind);
  const BattleRoomPlayer& from = players[room.from_side];
  const BattleRoomPlayer& other = players[1 - room.from_side];
  room.warning = RoomWarningFlag(from.counter_a, from.counter_b);

  // The settings record: a room of nine with the player's level and
  // member setting, of the battle's kind, unnamed.
  const int32_t values[10] = {2, 0, 0, 0, 9, from.level, 0, from.member_setting, 0, room.kind};
  online::RoomSettings_Set(&room.settings, 0, values, "");

  // The lobby information: the plain rules, the owner's two level words and
  // the room kind; both fighters, the owner's first.
  const int32_t rules[19] = {0, 0, 0, 0, 9, from.level, from.further, 0, 0, 0, 4, 0, 10, 2, 2, 2, 0, room.kind, 0};
  online::NetAccountId owner_record;
  owner_record.Assign(from.id, 0);
  int16_t slots[online::kLobbyMemberSlots];
  online::CNetMemberId entries[online::kLobbyMemberSlots];
  // The array starts uninitialised and only the first two slots are filled below, so the rest need
  // their -1 from here.
  for (int32_t i = 0; i < online::kLobbyMemberSlots; ++i) slots[i] = -1;
  slots[0] = static_cast<int16_t>(from.chara);
  slots[1] = static_cast<int16_t>(other.chara);
  entries[0] = EntryOf(from);
  entries[1] = EntryOf(other);
  room.info.Clear();
  room.info.Set(rules, "", "", owner_record, "", room.warning ? 1 : 0, from.member_setting, version, slots, entries, 0,
                0);
  return room;
}

}  // namespace netmenu
