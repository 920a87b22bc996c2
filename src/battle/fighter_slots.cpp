/*
 * Looks after the fighters' records in the battle state by slot number: it binds and frees their
 * move lists, takes fighters out of play, and sets them up anew or stands them in their starting
 * places. The state owns a slot's move list through move_lists, while the record's script is a
 * plain pointer to it, so the two must change together. Functions that take a slot do nothing or
 * answer null when it is out of range.
 */
#include "battle/fighter_slots.h"

#include <utility>

#include "battle/battle_start_setup.h"
#include "battle/battle_state.h"
#include "battle/objects/chara_setup_state.h"
#include "battle/objects/script_call.h"

namespace battle {

namespace {

bool IsSlot(int32_t slot) { return slot >= 0 && slot < kPlayerDataCount; }

}  // namespace

PLAYER_DATA* BtlFighterSlot_Record(int32_t slot) { return IsSlot(slot) ? &BtlState().PlayerData[slot] : nullptr; }

// Compares addresses, so a copy of a record gives -1, as null does.
int32_t BtlFighterSlot_Of(const PLAYER_DATA* player) {
  const BattleState& state = BtlState();
  for (int32_t i = 0; i < kPlayerDataCount; ++i) {
    if (&state.PlayerData[i] == player) return i;
  }
  return -1;
}

void BtlFighterSlot_SetMoveList(int32_t slot, std::unique_ptr<CBtlMoveList> list) {
  if (!IsSlot(slot)) return;
  BattleState& state = BtlState();
  // Unbound before the old object goes: the fighter never points at a
  // script object that is being destroyed.
  state.PlayerData[slot].script = nullptr;
  state.move_lists[slot] = std::move(list);
  state.PlayerData[slot].script = state.move_lists[slot].get();
}

std::unique_ptr<CBtlMoveList> BtlFighterSlot_MakeMoveList() { return std::make_unique<CBtlMoveList>(BtlState()); }

CBtlMoveList* BtlFighterSlot_MoveList(int32_t slot) { return IsSlot(slot) ? BtlState().move_lists[slot].get() : nullptr; }

void BtlFighterSlot_SetLoadingChara(int32_t chara) { BtlState().VsLoadingChara = chara; }
int32_t BtlFighterSlot_LoadingChara() { return BtlState().VsLoadingChara.load(); }

void BtlFighterSlots_ClearActive() { BtlState().BtlActiveFighter[0] = BtlState().BtlActiveFighter[1] = nullptr; }

void BtlFighterSlot_TakeOutOfPlay(int32_t slot) {
  if (!IsSlot(slot)) return;
  BattleState& state = BtlState();
  state.PlayerData[slot].script = nullptr;
  state.PlayerData[slot].exist = 0;
  BtlStart_SetFighterLoaded(slot, false);
  state.move_lists[slot].reset();
}

// The record's status is deleted here; the other three pointers are only cleared, and what they
// point at is not freed.
void BtlFighterSlot_ForgetData(int32_t slot) {
  if (!IsSlot(slot)) return;
  PLAYER_DATA& p = BtlState().PlayerData[slot];
  p.chara_data_set = nullptr;
  p.anim.patterns = nullptr;
  p.pattern_data = nullptr;
  delete p.status;
  p.status = nullptr;
}

bool BtlFighterSlots_PairInPlace() {
  for (int32_t side = 0; side < 2; ++side) {
    const PLAYER_DATA* p = BtlState().BtlActiveFighter[side];
    if (p == nullptr) return false;
    // Either the loaded mark or a data set is enough for a side to count as in place.
    if (!BtlStart_IsFighterLoaded(side) && p->chara_data_set == nullptr) return false;
  }
  return true;
}

void BtlFighterSlots_StartAgain() {
  for (int32_t i = 0; i < kPlayerDataCount; ++i) {
    PLAYER_DATA& p = BtlState().PlayerData[i];
    if (p.exist == 0) continue;
    // A fighter that exists without a data set skips the set-up and only has its gauge reset.
    if (p.chara_data_set != nullptr) {
      // Kept aside and written back after Apply, so the fighter keeps its number whatever the
      // set-up does to it.
      const uint8_t player_no = p.player_no;
      CCharaSetupState setup;
      setup.character = &p;
      setup.Capture();
      setup.side = p.side;
      setup.Apply();
      p.player_no = player_no;
      p.exist = 1;
    }
    // The set-up's apply reset the fighter's state whole (a reset of its
    // own here would also drop its pictures).
    p.sp_gauge.Reset();
    if (p.chara_data_set != nullptr) BtlStart_SetFighterLoaded(i, true);
  }
}

void BtlFighterSlots_EmptyGauges() {
  for (PLAYER_DATA& p : BtlState().PlayerData) p.sp_gauge.Reset();
}

void BtlFighterSlots_StandPair() {
  // This comes to 20480: side 0 stands at -20480 with muki 0, side 1 at 20480 with muki 1.
  constexpr int32_t kStartOffset = 160 * 128;
  BattleState& state = BtlState();
  for (int32_t side = 0; side < 2; ++side) {
    PLAYER_DATA* fighter = &state.PlayerData[side];
    fighter->exist = 1;
    fighter->muki = static_cast<uint8_t>(side);
    fighter->muki_req = fighter->muki;
    fighter->pos_x = side == 0 ? -kStartOffset : kStartOffset;
    fighter->pos_y = 0;
    state.BtlActiveFighter[side] = fighter;
  }
}

}  // namespace battle
