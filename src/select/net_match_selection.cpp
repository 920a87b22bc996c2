// The network match's hand-over: the exchanged picks into the selection
// records, the battle's globals and the records of the battle it is handed.
#include "select/net_match_selection.h"

#include <algorithm>

#include "battle/battle_setup.h"
#include "battle/data/stage_list.h"
#include "select/battle_slot_list.h"
#include "select/bg_select.h"
#include "select/select_colors.h"
#include "select/select_helpers.h"

namespace selection {

namespace {

constexpr int32_t kPaletteWords = 8;
// The session's random generator for the room's track.
constexpr int32_t kSessionBgmGenerator = 8;

// Each hand-over writes one field (room_bgm, match_bgm or room_chosen) and leaves the other two at
// their earlier values.
NetAgreedMusic g_agreed;
int32_t g_live_palette[2][kPaletteWords] = {};

// All eight words get the same colour, so comparing word 0 of two rows compares the whole rows.
void SetLiveRow(int32_t side, int32_t colour) { std::fill(std::begin(g_live_palette[side]), std::end(g_live_palette[side]), colour); }

// The fighters a pick fights with: a two-body character's two bodies, any
// other character itself.
void Fighters(int32_t chara, int32_t out[2]) {
  if (!BtlCharaTbl_GetPairBodies(chara, out)) {
    out[0] = chara;
    out[1] = -1;
  }
}

// One common body is enough: a character with bodies 5 and 9 shares a fighter with character 9.
// The test for a[i] >= 0 keeps the -1 filler of two single characters from counting as a match.
bool ShareAFighter(int32_t chara0, int32_t chara1) {
  if (chara0 == chara1) return true;
  int32_t a[2];
  int32_t b[2];
  Fighters(chara0, a);
  Fighters(chara1, b);
  for (int32_t i = 0; i < 2; ++i) {
    for (int32_t j = 0; j < 2; ++j) {
      if (a[i] >= 0 && a[i] == b[j]) return true;
    }
  }
  return false;
}

// Comes before PutSide, so that the picks land on slots that have just been reset.
void ResetSides() {
  for (int32_t side = 0; side < 2; ++side) {
    CharaSelectSlot_Reset(side);
    CharaSelectSlot_SetKind(side, 0);
    CharaSelectSlot_SetTeam(side, side);
  }
}

void PutSide(battle::BtlCarriedRecords& carried, int32_t side, int32_t chara, int32_t colour, int32_t setup) {
  carried.BtlPcInfo[side].chara_no = chara;
  CharaSelectSlot_SetChara(side, chara);
  // Slots 2 and 3 are emptied, so no character from an earlier selection stays there beside the
  // new picks.
  CharaSelectSlot_SetChara(side + 2, -1);
  CharaSelectSlot_SetColor(side, colour);
  CharaSelectSlot_SetInput(side, setup);
  SetLiveRow(side, colour);
}

// Two sides that share a fighter in the same colour would be told apart by
// nothing: side 1 takes colour 1, or 0 when the shared colour is 1 or more.
void ApplyMirrorColour(const NetSelectData& data) {
  // Reads the live rows, so both sides must have been put first. With both on colour 3, side 1
  // goes to 0; with both on 0, it goes to 1. The received record itself keeps its colour.
  if (!ShareAFighter(data.words[0], data.words[3])) return;
  const int32_t v = g_live_palette[0][0];
  if (g_live_palette[1][0] != v) return;
  const int32_t other = v == 0 ? 1 : 0;
  SetLiveRow(1, other);
  CharaSelectSlot_SetColor(1, other);
}

void ApplyPicks(battle::BtlCarriedRecords& carried, const NetSelectData& data) {
  battle::BtlBg_SetSelected(data.words[6]);
  ResetSides();
  for (int32_t side = 0; side < 2; ++side) {
    // Each side owns three words in a row: side 0 reads words 0 to 2, side 1 words 3 to 5.
    PutSide(carried, side, data.words[3 * side], data.words[3 * side + 1], data.words[3 * side + 2]);
  }
  ApplyMirrorColour(data);
}

}  // namespace

NetAgreedMusic& NetAgreedMusic_Get() { return g_agreed; }

bool NetSelectData_IsValid(const NetSelectData& data) {
  for (int32_t side = 0; side < 2; ++side) {
    if (CharaTable_GetName(data.words[3 * side]) == nullptr || data.words[3 * side + 1] < 0) return false;
  }
  const int32_t stage = data.words[6];
  return stage == 0 || battle::BtlBg_IsValid(stage);
}

bool ApplyNetMatchSelection(battle::BtlCarriedRecords& carried, const NetSelectData& data,
                            int32_t network_stage_setting, const save::sysdata::SysSaveData& marks) {
  if (!NetSelectData_IsValid(data)) return false;
  // The received value stands unless it is 0 and the stage setting allows a draw, which then
  // replaces it.
  g_agreed.room_bgm = data.words[7];
  if (data.words[7] == 0 && network_stage_setting != 1) {
    CBgSelect& panel = BgSelect();
    // The list is built afresh for this one draw and freed after it, so the pick has to stay
    // between the two calls.
    panel.FreeBgmList();
    panel.BuildBgmList();
    g_agreed.room_bgm = panel.PickRandomBgm(marks, kSessionBgmGenerator);
    panel.FreeBgmList();
  }
  ApplyPicks(carried, data);
  return true;
}

bool ApplyNetMatchSelectionForMatch(battle::BtlCarriedRecords& carried, const NetSelectData& data) {
  if (!NetSelectData_IsValid(data)) return false;
  g_agreed.match_bgm = data.words[7];
  ApplyPicks(carried, data);
  return true;
}

bool VsScreen_ApplySelectData(battle::BtlCarriedRecords& carried, const NetSelectData& data, SelectRules& rules) {
  if (!NetSelectData_IsValid(data)) return false;
  battle::BtlBg_SetSelected(data.words[6]);
  g_agreed.room_chosen = data.words[7];
  ResetSides();
  // Colours are settled while the sides are placed, so the mirror rule is not run here. `side`
  // also serves as the number of entries filled so far: side 0 is resolved against none, side 1
  // against side 0's character and final colour.
  TakenColor placed[2] = {};
  for (int32_t side = 0; side < 2; ++side) {
    const int32_t chara = data.words[3 * side];
    const int32_t colour = rules.ResolveFreeColor(placed, side, chara, data.words[3 * side + 1]);
    PutSide(carried, side, chara, colour, data.words[3 * side + 2]);
    placed[side] = {chara, colour};
  }
  return true;
}

void SetRoomChosenValue(int32_t value) { g_agreed.room_chosen = value; }
void ClearRoomChosenValue() { g_agreed.room_chosen = -1; }

// Points into the live table, so the next hand-over changes what the caller sees; another side
// gets null.
const int32_t* NetMatch_LivePaletteRow(int32_t side) { return side == 0 || side == 1 ? g_live_palette[side] : nullptr; }

}  // namespace selection
