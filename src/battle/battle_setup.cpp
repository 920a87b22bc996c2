/*
 * Puts the two sides' records and the battle globals back to a starting state, and derives score
 * and time values from those records. A new match goes through ResetBattleForNewMatch, which
 * resets both sides and then the globals; ResetBattleCharaSlots instead keeps the chosen
 * characters and rebuilds the team slots from the character table. The position order is separate
 * state with its own reset, swap, save and load.
 */
#include "battle/battle_setup.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include "battle/battle_result.h"
#include "battle/effect_step.h"
#include "core/byte_order.h"
#include "rollback/wait_stats.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

// The clamp comes before the scaling, so the key stays within 0..99,999,999,900, which needs 64
// bits. A score of 12,000 with a bonus of 345 gives 1,234,500.
int64_t CBtlPcInfo::GetScoreSortKey() const {
  constexpr int64_t kScoreKeyMax = 999999999;
  constexpr int64_t kScoreKeyScale = 100;
  const int64_t score = total_score + bonus_score;
  return (score < 0 ? 0 : score > kScoreKeyMax ? kScoreKeyMax : score) * kScoreKeyScale;
}

// The sum is made in 64 bits because two large 32-bit times could overflow before the clamp.
int32_t CBtlPcInfo::ClearTime() const {
  const int64_t t = static_cast<int64_t>(stage_time.total) + stage_time.current;
  return static_cast<int32_t>(std::clamp<int64_t>(t, 0, INT32_MAX));
}

// Calling it twice adds nothing the second time, since the round total is already 0.
void CBtlPcInfo::ClearRound() {
  match_total += round_total;
  round_total = 0;
}

void CBtlPcInfo::Reset(int32_t) {
  ClearMatchRecord();
  // With -1 the side names no table entry, so ResetBattleCharaSlots leaves its tag flag alone
  // until a character is set.
  chara_no = -1;
  fervor_count = 0;
  win_count = 0;
  game_points = 0;
  counters[0] = counters[1] = 0;
  round_total = 0;
  match_total = 0;
  time_attack_cleared = 0;
  for (int32_t& t : stage_times) t = 0;
  survival_wins = 0;
  run_new_record = 0;
  bonus_score = 0;
  for (int32_t& b : round_bonus) b = 0;
  best_combo_hits = 0;
  best_combo_damage = 0;
  total_score = 0;
  for (int64_t& s : stage_scores) s = 0;
  // Assigning a fresh value also zeroes the 32 stored entries, which StageValues::Clear would
  // leave.
  stage_time = StageValues{};
  survival_opponents.clear();
  // A new run counts its perfect wins and special finishes from nothing and
  // carries nothing into its first survival battle.
  ClearMatchCounters();
  carried_life = 0;
  carried_sp = 0;
}

int32_t BtlPcInfo_GetRouteBoss(int32_t side) {
  if (side < 0 || side > 1) return 0;
  const CBtlPcInfo::ArcadeRoute& r = BtlState().BtlPcInfo[side].route;
  if (r.current < 0 || static_cast<size_t>(r.current) >= r.stages.size()) return 0;
  return r.stages[static_cast<size_t>(r.current)].boss;
}

namespace {

}  // namespace

void Btl_ResetPositionOrder() {
  for (int32_t i = 0; i < 12; ++i) BtlState().position_order[i] = i;
}

// Swapping 2 and 5 in the fresh slot order leaves entry 2 holding 5 and entry 5 holding 2.
void Btl_SwapPositionOrder(int32_t a, int32_t b) {
  if (a < 0 || a >= 12 || b < 0 || b >= 12) return;
  std::swap(BtlState().position_order[a], BtlState().position_order[b]);
}

int32_t Btl_PositionOrder_Save(uint8_t* out) {
  for (int32_t i = 0; i < 12; ++i) PutBe32(out + i * 4, static_cast<uint32_t>(BtlState().position_order[i]));
  return kBtlPositionOrderImageSize;
}

int32_t Btl_PositionOrder_Load(const uint8_t* in) {
  // Decoded into a local array first, so a refused image leaves the live order untouched.
  int32_t order[12];
  for (int32_t i = 0; i < 12; ++i) {
    order[i] = static_cast<int32_t>(GetBe32(in + i * 4));
    if (order[i] < 0 || order[i] > 12) return 0;
  }
  std::copy(std::begin(order), std::end(order), std::begin(BtlState().position_order));
  return kBtlPositionOrderImageSize;
}

void ResetBattleCharaSlots() {
  for (int32_t side = 0; side < 2; ++side) {
    CBtlPcInfo& info = BtlState().BtlPcInfo[side];
    info.ClearRound();
    info.counters[0] = info.counters[1] = 0;
    info.members[0] = 0;
    info.members[1] = 1;
    info.members[2] = 2;
    info.member_flags[0] = info.member_flags[1] = info.member_flags[2] = 1;
    // A negative number names no entry either: it must not index before the
    // table.
    const int32_t no = info.chara_no;
    if (no < 0 || static_cast<size_t>(no) >= BtlCharaTable().entries.size()) continue;
    const CBtlCharaTable::Entry& entry = BtlCharaTable().entries[static_cast<size_t>(no)];
    if (entry.in_use == 0) continue;
    if (entry.tag == 1) {
      info.tag = 1;
      // Side 0 gets members 0, 2, 0 and side 1 gets 1, 3, 0.
      info.members[0] = side;
      info.members[1] = side + 2;
      info.members[2] = 0;
      info.counters[0] = 0;
    } else {
      info.tag = 0;
    }
  }
}

void ResetBattleGlobals() {
  for (int32_t& w : BtlSetting().lead) w = 0;
  BtlSetting().word6 = 0;
  for (int32_t& w : BtlState().BattleSetupGlobals.state_words) w = 0;
  BtlResult_Reset();
  BtlState().BattleSetupGlobals.round_flow_word = 0;
  BtlState().BattleSetupGlobals.blackout_flag = 1;
  BtlState().BattleSetupGlobals.stage_bg_id[0] = -1;
  BtlState().BattleSetupGlobals.stage_bg_id[1] = -1;
  BtlState().BattleSetupGlobals.stage_bg_word = 0;
}

void ResetBattleForNewMatch() {
  PlEffect_ResetAll();
  BtlState().BtlPcInfo[0].Reset(1);
  BtlState().BtlPcInfo[1].Reset(1);
  ResetBattleGlobals();
  // ResetBattleGlobals leaves the match words alone, so they are set here.
  BtlState().BattleSetupGlobals.match_flag = 1;
  BtlState().BattleSetupGlobals.match_word = 0;
  BtlState().BattleSetupGlobals.match_byte = 0;
  // Once for each side's view of the session.
  rollback::NetWaitStats_Reset();
  rollback::NetWaitStats_Reset();
  BtlState().BattleSetupGlobals.match_byte_2 = 0;
}

}  // namespace battle
