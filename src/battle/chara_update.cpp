#include "battle/chara_update.h"

#include <cstdio>

#include "battle/battle_round.h"
#include "battle/battle_stop.h"
#include "battle/battle_words.h"
#include "battle/chara_data.h"
#include "battle/chara_input.h"
#include "battle/chara_motion.h"
#include "battle/move_phase.h"
#include "battle/presentation_queries.h"
#include "battle/update_list.h"

namespace {

// Fighter flag of a standby partner: its body comes after the active ones.
constexpr int32_t kStandbyPartner = 0x04;
// Effect-object flags that exempt an object from the stop list.
constexpr uint32_t kStopExempt = 0x10000000u | 0x00400000u;

void UpdateList_Rebuild() {
  UpdateList_Clear();
  BtlUpdateList& list = g_BtlUpdateList;
  auto add = [&](CHARA_DATA* o) {
    if (list.count < BtlUpdateList::kCapacity) list.entries[list.count++] = BtlUpdateEntry{o, 0};
  };
  for (PLAYER_DATA& p : g_PlayerData) {
    if (p.exist != 0 && !(p.object_no == 0 && (p.player_flags & kStandbyPartner) != 0)) add(&p);
  }
  for (PLAYER_DATA& p : g_PlayerData) {
    if (p.exist != 0 && p.object_no == 0 && (p.player_flags & kStandbyPartner) != 0) add(&p);
  }
  for (PL_EFFECT& e : g_PlEffect) {
    if (e.exist != 0) add(&e);
  }
}

bool HeldByStop(const CHARA_DATA* o) {
  if (o->object_no != 0 && (o->object_flags & kStopExempt) != 0) return false;
  return Btl_IsObjectStopped(&g_StopTimeList, o->stop_id, false);
}

// The move change and "Update", repeated while "Update" asks for another
// move; a script that always asks is stopped after kMoveLoopLimit passes.
void ApplyMoveAndUpdate(CHARA_DATA* o) {
  for (int32_t pass = 0; pass < kMoveLoopLimit; ++pass) {
    if (!o->next_move.name.empty() && Chara_CallLastUpdate(o, 1) != 0) {
      o->mv_unique[0] = o->mv_unique[1] = o->mv_unique[2] = 0;
    }
    if (o->IsExist() == 0) return;
    Chara_CallUpdate(o);
    if (o->next_move.name.empty()) return;
  }
  Chara_ReturnToNeutral(o, "move loop");
}

// The fighters' bodies in list order, the order input is handed out in.
void DistributeInput() {
  PLAYER_DATA* bodies[kPlayerDataCount];
  int32_t count = 0;
  const BtlUpdateList& list = g_BtlUpdateList;
  for (int32_t i = 0; i < list.count && count < kPlayerDataCount; ++i) {
    CHARA_DATA* o = list.entries[i].object;
    if (UpdateList_IsLive(list.entries[i]) && o->object_no == 0 && o->GetObjectKind() == 1)
      bodies[count++] = static_cast<PLAYER_DATA*>(o);
  }
  // The input layer hands input out only while it sees a round running; the
  // round flow is the one that knows.
  g_BattleInput.round_state = g_BtlRoundFlow.round_state;
  Input_PackSides(Input_GetDelay());
  Input_DistributeToCharas(bodies, count);
}

}  // namespace

void UpdateCharaData_Func(CHARA_DATA* o) {
  // Landing belongs to the step it happens in.
  o->work_byte_17 = o->work_byte_18 = 0;
  Mrv6AdvanceInfo info;
  o->anim.Advance(&info);
  o->frame = o->CurrentFrame();
  Chara_ApplyMotion(o);
}

void Btl_UpdateCharas() {
  UpdateList_Rebuild();
  if (Btl_GetHoldKind() != 0) return;
  StopTimeList_Update(&g_StopTimeList);
  DistributeInput();
  BtlUpdateList& list = g_BtlUpdateList;
  for (int32_t i = 0; i < list.count; ++i) {
    CHARA_DATA* o = list.entries[i].object;
    if (!UpdateList_IsLive(list.entries[i]) || HeldByStop(o)) continue;
    ApplyMoveAndUpdate(o);
    if (o->IsExist() == 0) continue;
    Chara_CallFrameUpdate(o);
    ++o->mv_unique[0];
    ++o->mv_unique[1];
    if (o->IsExist() != 0) UpdateCharaData_Func(o);
  }
  UpdateList_ApplyMovement(0);
}
