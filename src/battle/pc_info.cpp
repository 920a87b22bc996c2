// The route and streak operations of a side's battle information.
#include <algorithm>

#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "core/script_host.h"

namespace battle {

using namespace core;

void CBtlPcInfo::ClearMatchRecord() {
  stage_route.loaded = stage_route.count = 0;
  route_index = 0;
}

// The win count survives unless clear_wins is nonzero.
void CBtlPcInfo::ResetMatch(int32_t clear_wins) {
  ClearMatchRecord();
  ClearRound();
  round_total = match_total = 0;
  if (clear_wins != 0) win_count = 0;
}

void CBtlPcInfo::ClearForNextMatch() {
  counters[0] = counters[1] = 0;
  round_total = match_total = 0;
  total_score = 0;
  bonus_score = 0;
  for (int64_t& v : stage_scores) v = 0;
  for (int32_t& v : round_history) v = 0;
}

bool CBtlPcInfo::LoadRoute(int32_t kind) {
  // The old route is dropped before any check, so a false return leaves none behind.
  ClearMatchRecord();
  if (chara_no < 0) return false;
  if (kind == 3) {
    stage_route.SetSingleDefault();
    return true;
  }
  // The character's battle table, compiled in a machine of its own; a
  // missing or broken file leaves no route (the reader says why).
  CSquirrel vm(1024);
  return stage_route.LoadForChara(BtlState(), &vm, kind, chara_no);
}

namespace {
// Falls back to the default even for a negative chara_no, where DefaultRoute leaves the route
// empty.
void RouteOrDefault(CBtlPcInfo& info, int32_t kind) {
  if (!info.LoadRoute(kind)) info.stage_route.SetSingleDefault();
}
}  // namespace

void CBtlPcInfo::RouteForWin() { RouteOrDefault(*this, 2); }
void CBtlPcInfo::RouteForLoss() { RouteOrDefault(*this, 1); }

// The first variant wins when both are 1; with neither, the kind stays 0.
void CBtlPcInfo::SetResultByMode() {
  int32_t kind = 0;
  if (BtlSetting().arcade_variant[0] == 1) {
    kind = 6;
  } else if (BtlSetting().arcade_variant[1] == 1) {
    kind = 7;
  }
  RouteOrDefault(*this, kind);
}

void CBtlPcInfo::DefaultRoute() {
  ClearMatchRecord();
  if (chara_no >= 0) stage_route.SetSingleDefault();
}

// With 8 entries, index 7 is the last; a side with no route loaded also counts as being at its
// end.
bool CBtlPcInfo::IsLastEntry() const { return stage_route.loaded == 0 || route_index >= stage_route.count - 1; }

// Hit, hit, miss, hit gives 4 attempts, 3 successes, a streak of 1 and a longest streak of 2.
int32_t CBtlPcInfo::CountStreak(bool hit) {
  ++streak_attempts;
  if (hit) {
    ++streak_successes;
    ++streak;
  } else {
    streak = 0;
  }
  streak_longest = std::max(streak_longest, streak);
  return streak;
}

void CBtlPcInfo::KeepRecordsAtMatchStart() {
  at_match_start = {vs_streak, vs_won, vs_played, vs_drawn};
}

void CBtlPcInfo::CountBest(int32_t value) {
  ++best_counter;
  // A tie also replaces the value: with best_count 3, the counter reaching 3 again records the
  // newer one. A negative value records the side's own chara_no instead.
  if (best_counter >= best_count) {
    best_count = best_counter;
    best_value = value < 0 ? chara_no : value;
  }
}

}  // namespace battle
