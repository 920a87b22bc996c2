/*
 * Moves a side's fight from its active fighter to the waiting one, and separately runs a two-stage
 * count. The switch tests both fighters before it writes, so a refusal changes neither; then it
 * rewrites their state words and copies the running values across. The count shares nothing with
 * the switch: Step moves it, Latch notes where it stands.
 */
#include "battle/objects/pair_switch.h"

#include <algorithm>
#include <iterator>

#include "battle/records/battle_state_stream.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/objects_state.h"

namespace battle {

bool PairSwitch_CanSwitch(const PLAYER_DATA* active, const PLAYER_DATA* partner) {
  if (active == nullptr || partner == nullptr || active == partner) return false;
  return active->side == partner->side && (active->player_flags & kPairStandbyBit) == 0 &&
         (partner->player_flags & kPairStandbyBit) != 0;
}

int32_t PairSwitch_CopyState(const PLAYER_DATA* s, PLAYER_DATA* t) {
  t->hp = s->hp;
  t->hp_source = s->hp_source;
  t->hp_regen_wait = s->hp_regen_wait;
  t->low_life = s->low_life;
  t->sp_gauge = s->sp_gauge;
  std::copy(std::begin(s->script_values), std::end(s->script_values), std::begin(t->script_values));
  std::copy(std::begin(s->work_list_a), std::end(s->work_list_a), std::begin(t->work_list_a));
  std::copy(std::begin(s->work_list_b), std::end(s->work_list_b), std::begin(t->work_list_b));
  return 1;
}

int32_t Chara_SwitchPairPartner(BtlObjectsState& objects, PLAYER_DATA* active, PLAYER_DATA* partner) {
  if (!PairSwitch_CanSwitch(active, partner)) return 0;
  partner->pair_state = 0;
  // Both flag words are overwritten whole, so any other bit either fighter held is lost.
  partner->player_flags = 0;
  partner->pair_companion = kPairCompanionSwitched;
  active->pair_state = 1;
  active->player_flags = kPairStandbyBit;
  active->pair_companion = kPairCompanionSwitched;
  if (active->side < 2 && objects.BtlActiveFighter[active->side] == active) objects.BtlActiveFighter[active->side] = partner;
  PairSwitch_CopyState(active, partner);
  return 1;
}

namespace {
constexpr int32_t kFirstStageSteps = 4;
constexpr int32_t kSecondStageSteps = 6;
}  // namespace

// From idle, a start sets first to 4; four more steps empty it and set second to 6, and six more
// end the count. Without a latch, a start during either stage is ignored.
void TwoStageTimer::Step(bool start) {
  if (first > 0) {
    if (hold != 0) {
      first = second = hold = 0;
      if (start) first = kFirstStageSteps;
      return;
    }
    if (--first == 0) second = kSecondStageSteps;
    return;
  }
  // A latch taken in the second stage cancels nothing: its hold is dropped here and the stage
  // counts on.
  hold = 0;
  if (second > 0) {
    if (--second == 0) first = 0;
    return;
  }
  if (start) {
    first = kFirstStageSteps;
    second = 0;
  }
}

void TwoStageTimer::Latch() {
  phase = first > 0 ? 1 : second > 0 ? 0 : -1;
  value = first > 0 ? first : second > 0 ? second : 0;
  hold = 1;
}

void TwoStageTimer::Save(BtlStateWriter& w) const {
  for (int32_t v : {first, second, hold, phase, value}) w.I32(v);
}

void TwoStageTimer::Load(BtlStateReader& r) {
  for (int32_t* v : {&first, &second, &hold, &phase, &value}) *v = r.I32();
}

}  // namespace battle
