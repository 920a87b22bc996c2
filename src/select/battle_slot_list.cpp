/*
 * Carries the character select's picks into the battle and the replay header. The picks live in
 * the global slots, which the accessors read and write; the CharaSelect functions copy them to the
 * carried player records or back again. CBattleSlotList::Build then turns the two sides' picks
 * into battle slots, splitting a paired character into two bodies. Its loaded and failure entries
 * start cleared, and Ready and FailureReport judge the load by them. Picks must therefore be final
 * before Build runs, as later changes do not reach the list.
 */
#include "select/battle_slot_list.h"

#include <algorithm>

#include "battle/battle_setup.h"
#include "battle/battle_words.h"
#include "battle/base/replay_file.h"
#include "battle/replay_recorder.h"
#include "battle/data/stage_list.h"
#include "save/custom_color.h"
#include "select/fighter_load.h"
#include "select/remembered_picks.h"
#include "select/select_helpers.h"
#include "battle/battle_state.h"
#include "battle/view.h"

using namespace core;
using namespace battle;

namespace selection {

CCharaSelectSlot g_CharaSelectSlot[kSelectSlotCount];
bool g_CharaDataResident = false;

namespace {

// Slots 0 and 1 start with character 0 and the rest empty at -1; teams alternate, so slot 3 is on
// team 1.
CCharaSelectSlot ResetSlot(int32_t slot) {
  CCharaSelectSlot s;
  s.chara = slot < 2 ? 0 : -1;
  s.team = slot % 2;
  return s;
}

// The range check shared by the accessors: a bad slot gives null, so setters do nothing and
// getters return 0, or -1 for the character.
CCharaSelectSlot* Slot(int32_t slot) {
  return slot >= 0 && slot < kSelectSlotCount ? &g_CharaSelectSlot[slot] : nullptr;
}

}  // namespace

void CharaSelectSlot_Reset(int32_t slot) {
  if (CCharaSelectSlot* s = Slot(slot)) *s = ResetSlot(slot);
}

int32_t CharaSelectSlot_GetKind(int32_t slot) { return Slot(slot) != nullptr ? Slot(slot)->kind : 0; }
void CharaSelectSlot_SetKind(int32_t slot, int32_t kind) {
  if (CCharaSelectSlot* s = Slot(slot)) s->kind = kind;
}
int32_t CharaSelectSlot_GetColor(int32_t slot) { return Slot(slot) != nullptr ? Slot(slot)->color : 0; }
void CharaSelectSlot_SetColor(int32_t slot, int32_t color) {
  if (CCharaSelectSlot* s = Slot(slot)) s->color = color;
}
int32_t CharaSelectSlot_GetChara(int32_t slot) { return Slot(slot) != nullptr ? Slot(slot)->chara : -1; }
void CharaSelectSlot_SetChara(int32_t slot, int32_t chara) {
  if (CCharaSelectSlot* s = Slot(slot)) s->chara = chara;
}
int32_t CharaSelectSlot_GetInput(int32_t slot) { return Slot(slot) != nullptr ? Slot(slot)->input : 0; }
void CharaSelectSlot_SetInput(int32_t slot, int32_t input) {
  if (CCharaSelectSlot* s = Slot(slot)) s->input = input;
}
int32_t CharaSelectSlot_GetTeam(int32_t slot) { return Slot(slot) != nullptr ? Slot(slot)->team : 0; }
void CharaSelectSlot_SetTeam(int32_t slot, int32_t team) {
  if (CCharaSelectSlot* s = Slot(slot)) s->team = team;
}

const char* CharaSelectSlot_GetCharaName(int32_t slot) {
  const CCharaSelectSlot* s = Slot(slot);
  return s != nullptr ? BtlCharaTbl_GetName(s->chara) : nullptr;
}

// Entry team + 2 * n receives the n-th slot of that team. Teams 1 and 0 give out[1] = 0 and out[0]
// = 1; two slots on team 0 give out[0] = 0 and out[2] = 1. Other team numbers are passed over.
void CharaSelectSlot_BuildTeamOrder(int32_t out[4]) {
  out[0] = 0;
  out[1] = 0;
  int32_t counter[2] = {0, 0};
  for (int32_t slot = 0; slot < 2; ++slot) {
    const int32_t team = g_CharaSelectSlot[slot].team;
    if (team != 0 && team != 1) continue;
    const int32_t at = team + 2 * counter[team];
    if (at < 4) out[at] = slot;
    ++counter[team];
  }
}

// Copies only character and colour; the record's other fields, such as route_index, keep their
// values.
void BtlPcInfo_TakeSelection(CBtlPcInfo* info, int32_t slot) {
  const CCharaSelectSlot* s = Slot(slot);
  if (info == nullptr || s == nullptr) return;
  info->chara_no = s->chara;
  info->colour = s->color;
}

namespace {

void GivePickToBattle(BtlCarriedRecords& carried, int32_t player) {
  BtlPcInfo_TakeSelection(&carried.BtlPcInfo[player], player);
}

}  // namespace

void CharaSelect_ApplyPickToBattle(const BattleView& battle, BtlCarriedRecords& carried, int32_t player) {
  // Online the battle players come from the session, not from this select.
  if (battle.Online() || player < 0 || player > 1) return;
  GivePickToBattle(carried, player);
}

// Does not ask whether the battle is online, unlike CharaSelect_ApplyPickToBattle, so both records
// are overwritten whenever it is called.
void CharaSelect_GiveBattleBothPicks(BtlCarriedRecords& carried) {
  for (int32_t side = 0; side < 2; ++side) GivePickToBattle(carried, side);
}

// Writes the slot and the battle record together so that they agree; a negative colour becomes 0
// in both.
void SetPlayerColor(BtlCarriedRecords& carried, int32_t side, int32_t colour) {
  if (side < 0 || side > 1) return;
  const int32_t c = colour < 0 ? 0 : colour;
  CharaSelectSlot_SetColor(side, c);
  carried.BtlPcInfo[side].colour = c;
}

// Works the other way round from the pick functions: the battle record fills the slot and the
// remembered picks.
void CharaSelect_EnterLastCharacter(BtlCarriedRecords& carried, int32_t side) {
  if (side < 0 || side > 1) return;
  const CBtlPcInfo& info = carried.BtlPcInfo[side];
  CharaSelectSlot_SetChara(side, info.chara_no);
  SetPlayerColor(carried, side, info.colour);
  RememberedPicks_SetChara(side, info.chara_no);
  // Read back from the record because SetPlayerColor may have raised a negative colour to 0.
  RememberedPicks_SetColor(side, carried.BtlPcInfo[side].colour);
}

// Reverses the color_word of CharaSelect_CopyToReplayHeader: 0x00020005 gives colour 5 and input
// 2. The top byte is ignored.
void CharaSelectSlot_UnpackReplayWord(int32_t slot, uint32_t packed) {
  CCharaSelectSlot* s = Slot(slot);
  if (s == nullptr) return;
  s->color = static_cast<int32_t>(packed & 0xFFFFu);
  s->input = static_cast<int32_t>((packed >> 16) & 0xFFu);
}

void CharaSelect_CopyToReplayHeader() {
  if (!ReplayRec_IsRecording()) return;
  ReplayHeader& h = Replay_GetHeader();
  h.stage = static_cast<uint32_t>(BtlBg_GetSelected());
  h.music = static_cast<uint32_t>(BattleBgmNumber_Get());
  for (int32_t side = 0; side < 2; ++side) {
    const CCharaSelectSlot& slot = g_CharaSelectSlot[side];
    ReplayPlayerEntry& p = h.players[side];
    // Cleared first, so colours from an earlier recording do not remain when neither case below
    // fills them.
    p = ReplayPlayerEntry{};
    p.kind = static_cast<uint32_t>(slot.kind);
    p.chara = static_cast<uint32_t>(slot.chara);
    // Colour takes the low 16 bits and input the next 8; the masks stop a larger value from
    // spilling into its neighbour.
    p.color_word = (static_cast<uint32_t>(slot.color) & 0xFFFFu) | (static_cast<uint32_t>(slot.input) & 0xFFu) << 16;
    // An ordinary colour, 0 to 41, is repeated in every colour entry; a custom colour found in the
    // side's table replaces the first eight entries below.
    if (slot.chara >= 0 && slot.chara < 64 && slot.color >= 0 && slot.color <= 41) {
      std::fill(std::begin(p.colors), std::end(p.colors), static_cast<uint32_t>(slot.color));
    }
    const uint8_t* table = FighterLoad_CustomColorTable(side);
    int32_t entry[8] = {};
    if (table != nullptr && slot.color >= save::kFirstCustomColorNumber &&
        save::CustomColor_GetEntry(table, slot.chara, slot.color - save::kFirstCustomColorNumber, entry)) {
      for (int32_t i = 0; i < 8; ++i) p.colors[i] = static_cast<uint32_t>(entry[i]);
    }
  }
}

void CBattleSlotList::Build(BattleState& record) {
  // Only the address is kept, so the record must outlive the list's use of it.
  battleRecord = &record;
  const BtlCarriedRecords& carried = record;
  for (int32_t i = 0; i < kBattleSlotCount; ++i) {
    slots[i] = ResetSlot(i);
    loaded[i] = false;
    failure[i].clear();
  }
  count = 10;
  reserved = 0;
  keepLoaded = false;
  for (int32_t side = 0; side < 2; ++side) {
    settings[side] = carried.BtlPlayerSettings[side];
    routeIndex[side] = carried.BtlPcInfo[side].route_index;
  }
  for (int32_t side = 0; side < 2; ++side) {
    const CCharaSelectSlot& pick = g_CharaSelectSlot[side];
    // A side whose pick has no table entry is skipped and keeps its reset slot.
    if (BtlCharaTbl_GetEntry(&BtlCharaTable(), pick.chara) == nullptr) continue;
    // The input setting comes from the carried player settings, not from the pick's own input
    // field.
    const int32_t input = settings[side].input;
    int32_t bodies[2];
    if (BtlCharaTbl_GetPairBodies(pick.chara, bodies)) {
      for (int32_t body = 0; body < 2; ++body) {
        // Side 1 puts its bodies in slots 1 and 3, so a slot's parity still tells its side.
        // baseChara keeps the picked number, since chara now holds the body's.
        CCharaSelectSlot& slot = slots[side + 2 * body];
        slot.kind = pick.kind;
        slot.color = pick.color;
        slot.chara = bodies[body];
        slot.team = pick.team;
        slot.input = input;
        slot.baseChara = pick.chara;
      }
    } else {
      CCharaSelectSlot& slot = slots[side];
      slot.kind = pick.kind;
      slot.color = pick.color;
      slot.chara = pick.chara;
      slot.team = pick.team;
      slot.input = input;
    }
  }
  // Comes after the picks are copied, because a demo overrides their kind and team.
  if (g_BtlSetting.IsDemo()) {
    slots[0].kind = slots[1].kind = 1;
    for (int32_t i = 0; i < 6; ++i) slots[i].team = i % 2;
  }
  keepLoaded = g_CharaDataResident;
}

// Empty slots do not count, so a list without characters is ready at once. A failure text blocks
// readiness even when the loaded flag is set.
bool CBattleSlotList::Ready() const {
  for (int32_t s = 0; s < kBattleSlotCount; ++s) {
    if (slots[s].chara < 0) continue;
    if (!loaded[s] || !failure[s].empty()) return false;
  }
  return true;
}

// Uses the same tests as Ready, so the text is empty exactly when Ready is true; a recorded
// failure takes the place of the "not loaded" line.
std::string CBattleSlotList::FailureReport() const {
  std::string text;
  for (int32_t s = 0; s < kBattleSlotCount; ++s) {
    if (slots[s].chara < 0) continue;
    if (!failure[s].empty()) {
      text += "slot " + std::to_string(s) + ": " + failure[s] + "\n";
    } else if (!loaded[s]) {
      text += "slot " + std::to_string(s) + ": not loaded\n";
    }
  }
  return text;
}

}  // namespace selection
