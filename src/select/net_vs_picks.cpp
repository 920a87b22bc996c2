/*
 * Holds one pick record per side for an online versus select and carries it into the select's
 * player records. The setters fill the records, NetVsPicker_Step mirrors one side with its sounds,
 * and the clash functions part equal picks and then write both sides' colours out. All of them
 * work on g_NetVsPicks, where `confirmed` carries the state of one clash check into the next.
 */
#include "select/net_vs_picks.h"

#include "audio/se_manager.h"
#include "core/battle_setting.h"
#include "online/select_link.h"
#include "select/battle_slot_list.h"
#include "select/chara_select.h"
#include "select/select_grid.h"

namespace selection {

NetVsPickRecord g_NetVsPicks[2];

namespace {

constexpr int32_t kNetSeCursor = 152;
constexpr int32_t kNetSeDecide = 151;

bool NetIsSide(int32_t side) { return side == 0 || side == 1; }

void NetSe(int32_t n) { audio::SoundEffectManager().PlayNormal(n); }

}  // namespace

void CharaSelectPicks_ClearBoth() {
  for (NetVsPickRecord& r : g_NetVsPicks) {
    const int32_t follows = r.followsRemote;
    r = NetVsPickRecord{};
    r.followsRemote = follows;
  }
}

void NetVsPicks_SetChara(int32_t side, int32_t chara) {
  if (NetIsSide(side)) g_NetVsPicks[side].chara = chara;
}

void NetVsPicks_SetColor(int32_t side, int32_t color) {
  if (NetIsSide(side)) g_NetVsPicks[side].color = color;
}

void NetVsPicks_SetDecided(int32_t side) {
  if (NetIsSide(side)) g_NetVsPicks[side].decided = 1;
}

void NetVsPicks_SetFollowsRemote(int32_t side, int32_t value) {
  if (NetIsSide(side)) g_NetVsPicks[side].followsRemote = value;
}

void NetVsPicks_SetExtra(int32_t value, int32_t value2) {
  g_NetVsPicks[0].extraValue = value;
  g_NetVsPicks[0].extraValue2 = value2;
}

void NetVsPicks_SetExtraDecided() { g_NetVsPicks[0].extraDecided = 1; }

void NetVsPicker_Init(NetVsPicker* picker, int32_t side) {
  *picker = NetVsPicker{};
  picker->side = side;
}

// The side is passed by value, so it survives the reset inside Init.
void NetVsPicker_Clear(NetVsPicker* picker) { NetVsPicker_Init(picker, picker->side); }

void NetVsPicker_ReadExtra(NetVsPicker* picker, int32_t* out) {
  const NetVsPickRecord& r = g_NetVsPicks[0];
  *out = r.extraValue2;
  picker->shownChara = r.extraValue;
  if (r.extraDecided != 0) picker->decided = 1;
}

int32_t NetVsPicker_Step(NetVsPicker* picker) {
  const int32_t s = picker->side;
  if (!NetIsSide(s)) return picker->shownChara;
  const NetVsPickRecord& r = g_NetVsPicks[s];
  CharaSelectPlayer& p = g_CharaSelectPlayer[s];
  // The random cell is no cell of a character: it reads as off the grid.
  int32_t cell = CharaSelect_FindCell(r.chara, nullptr, nullptr);
  if (cell >= 0 && SelectGrid_CellValue(cell) == kRandomCell) cell = -1;
  // Only a change of cell counts as a move. Two characters off the grid both read as -1, so going
  // from one to the other makes no sound and leaves shownChara alone until the decision.
  if (cell != p.cursor) {
    NetSe(kNetSeCursor);
    picker->shownChara = r.chara;
    p.cursor = cell;
  }
  if (r.color != p.color) p.color = r.color;
  // picker->decided is not tested here, so every step on a decided record plays the sound again; a
  // caller that wants it once stops stepping when picker->decided is 1.
  if (r.decided != 0) {
    NetSe(kNetSeDecide);
    picker->shownChara = r.chara;
    CharaSelectSlot_SetChara(s, r.chara);
    p.chara = r.chara;
    p.locked = 1;
    picker->decided = 1;
  }
  return picker->shownChara;
}

bool NetVsPicks_ResolveClash(bool room) {
  bool send = false;
  for (int32_t i = 0; i < 2; ++i) {
    NetVsPickRecord& mine = g_NetVsPicks[i];
    const NetVsPickRecord& other = g_NetVsPicks[i ^ 1];
    // When both sides decide between two checks, side 0 passes unchecked, since neither is
    // confirmed, and is confirmed at the end of its turn. Side 1 then meets a confirmed side 0 and
    // gives way: both on colour 0 end as 0 and 1. The update of `confirmed` must therefore stay
    // last in the loop.
    const bool check = mine.decided != 0 && ((mine.confirmed == 0 && other.confirmed != 0) ||
                                             (mine.confirmed != 0 && other.decided != 0 && other.confirmed != 0));
    if (check && mine.chara == other.chara && mine.color == other.color) {
      mine.color = online::PartedSelectColour(other.color);
      if (room) send = true;
    }
    g_CharaSelectPlayer[i].color = mine.color;
    mine.confirmed = mine.decided;
  }
  return send;
}

void NetVsPicks_ResolveClashBetweenPeers() {
  NetVsPickRecord& first = g_NetVsPicks[0];
  NetVsPickRecord& second = g_NetVsPicks[1];
  if (first.decided != 0 && second.decided != 0 && first.chara == second.chara && first.color == second.color)
    second.color = online::PartedSelectColour(first.color);
  for (int32_t i = 0; i < 2; ++i) {
    g_CharaSelectPlayer[i].color = g_NetVsPicks[i].color;
    g_NetVsPicks[i].confirmed = g_NetVsPicks[i].decided;
  }
}

}  // namespace selection
