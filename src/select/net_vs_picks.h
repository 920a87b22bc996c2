// Public header of src/select (namespace selection).
// The two sides' picks in an online versus select: one record per side,
// the remote side's filled from what the peer sends (through the select's
// host), the local side's from its own cursor and decision; the picker that
// mirrors a remote record into the select's per-side record; and the rule
// that parts two sides who decided the same fighter in the same colour.
// Both machines run the same rule on the same two records, so both end
// with the same colours. Game thread only.
#pragma once

#include <cstdint>

namespace selection {

struct NetVsPickRecord {
  int32_t chara = 0;
  int32_t color = 0;
  int32_t decided = 0;
  int32_t confirmed = 0;  // `decided` as the last clash check saw it
  int32_t extraValue = 0;
  int32_t extraValue2 = 0;
  int32_t extraDecided = 0;
  int32_t followsRemote = 0;  // the select follows this record for the side
};
extern NetVsPickRecord g_NetVsPicks[2];

// Every field of both records but `followsRemote` back to 0.
void CharaSelectPicks_ClearBoth();
// By side 0 or 1 (another side changes nothing).
void NetVsPicks_SetChara(int32_t side, int32_t chara);
void NetVsPicks_SetColor(int32_t side, int32_t color);
void NetVsPicks_SetDecided(int32_t side);
void NetVsPicks_SetFollowsRemote(int32_t side, int32_t value);
// The extra pick lives in side 0's record.
void NetVsPicks_SetExtra(int32_t value, int32_t value2);
void NetVsPicks_SetExtraDecided();

// A remote side as the select shows it.
struct NetVsPicker {
  int32_t side = 0;
  int32_t shownChara = -1;
  int32_t decided = 0;
  int32_t spare = 0;
};
void NetVsPicker_Init(NetVsPicker* picker, int32_t side);
// As Init, keeping the side.
void NetVsPicker_Clear(NetVsPicker* picker);
// The extra pick of side 0's record: *out its second value, the shown
// character its first, decided once the record says so.
void NetVsPicker_ReadExtra(NetVsPicker* picker, int32_t* out);
// Mirrors the side's record into the select's record of the side: the
// cursor to the record's cell (a cursor sound when it moved; -1 off the
// grid), the colour, and on decision the character into the select's and
// the selection record (the decide sound). Returns the shown character.
int32_t NetVsPicker_Step(NetVsPicker* picker);

// The clash rule, side 0 then side 1: a side that has decided is checked
// when the other side had confirmed before it did, or when both had; two
// sides on the same fighter in the same colour part: the side checked takes
// colour 1 when the other has 0, else 0. Each side's select record takes
// its colour, and each side's `confirmed` its `decided`. True when a colour
// changed in a room match (`room`): the room's select data must go out.
bool NetVsPicks_ResolveClash(bool room);
// Two machines linked to each other, with no room to put the decisions in
// one order: which side decided first depends on when each heard of the
// other, so the order rule above could part them differently on the two
// machines. Once both sides have decided, side 1 takes colour 1 when side
// 0 has 0, else 0, when both are on the same fighter in the same colour;
// each side's select record takes its colour. Both machines end alike
// whatever order the decisions came in.
void NetVsPicks_ResolveClashBetweenPeers();

}  // namespace selection
