// Public header of src/netmenu (namespace netmenu): the room two players
// go on in after the online battle they have just played, built from that
// battle's two players rather than from a create menu.
//
// The room's owner is the player whose side made the battle's session:
// on the owner's machine the room is built from its own player, on the
// other's from the opponent, so that both build the same room. The room
// publishes the owner's id and warning flag, both players' fighters (the
// owner's first) and a plain rule set of nine members; its kind follows
// the battle's match kind. Pure: the network menu enters the room it
// describes.
#pragma once

#include <cstdint>

#include "online/net_select_entry.h"
#include "online/room_settings.h"

namespace netmenu {

// Whether a player's record warns the others: its first counter (`a`)
// against its second (`b`). Never without a first count; below 100 of the
// second, from 20 of the first; from 100 on, from a fifth of the second
// (in tens: b / 10 * 2).
bool RoomWarningFlag(int64_t a, int64_t b);

// The room kind of a battle's match kind words: 2 when the match kind is
// 2, or 0 with a secondary kind of 2; 1 otherwise.
int32_t BattleRoomKind(int32_t match_kind, int32_t secondary_kind);

// One player of the battle as its online record gives it.
struct BattleRoomPlayer {
  uint64_t id = 0;
  int32_t chara = -1;
  // The fighter's value word and six values (its colour record).
  int32_t value_word = 0;
  int32_t values[online::kColourWords] = {};
  int64_t counter_a = 0;
  int64_t counter_b = 0;
  int32_t level = 0;
  int32_t further = 0;
  // The member-setting word (5 unless the player set another).
  int32_t member_setting = 5;
};

struct BattleRoom {
  bool owner = false;
  // The player the room is built from: the local side's for the owner,
  // the opponent's otherwise.
  int32_t from_side = 0;
  int32_t kind = 1;
  bool warning = false;
  online::CNetLobbyInfo info;
  online::CNetRoomSettings settings;
};

// The battle just played as the room is built from it: its two players
// by side, the local side, whether the local member owns the battle's
// session (the one who made it) and the match kind words.
struct BattleRoomPlayers {
  BattleRoomPlayer players[2];
  int32_t local_side = 0;
  bool owner = false;
  int32_t match_kind = 0;
  int32_t secondary_kind = 0;
};

// What the player chose after an online matchmaking battle, which the
// network menu reads as it comes back: 2 a player match with the same
// opponent (the room of the two), 0 nothing (the lobby goes on). A player
// match is chosen once a side of the running set has won two of its
// matches and both players asked for it (held their buttons over the
// battle, each side's answer sent and the other's come).
inline constexpr int32_t kPostMatchPlayerMatch = 2;
inline constexpr int32_t kPostMatchSetWins = 2;
int32_t PostMatchChoice(const int32_t series_wins[2], bool asked, bool peer_asked);

// The room of the battle just played: players by side, the local side,
// whether the local member owns the room, the match kind words and the
// network version.
BattleRoom MakeBattleRoom(const BattleRoomPlayer (&players)[2], int32_t local_side, bool owner, int32_t match_kind,
                          int32_t secondary_kind, int32_t version);

}  // namespace netmenu
