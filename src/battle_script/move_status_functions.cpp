// The move table's queries of the current move and of how the character was
// last hit.
#include "battle/battle_state.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_ops.h"
#include "battle/hits/vguard.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"

using namespace battle;

namespace battle_script {

namespace {

const char* GetMvName() {
  const CHARA_DATA* c = CurrentChara();
  return c ? c->move.name.c_str() : "";
}

const char* ChangeMv_GetMvName() {
  const CHARA_DATA* c = CurrentChara();
  return c ? c->last_move.name.c_str() : "";
}

BtlMvFunc::MvHitStatus GetMvHitStatus() {
  BtlMvFunc::MvHitStatus status;
  FillMvHitStatus(&status, CurrentChara());
  return status;
}

BtlMvFunc::MvStatus GetMvStatus() {
  BtlMvFunc::MvStatus status;
  FillMvStatus(&status, CurrentChara());
  return status;
}

// The snapshots a fighter took when its current move began; effect objects
// have none.
const PLAYER_DATA* FighterOf(const CHARA_DATA* c) {
  return c != nullptr && c->GetObjectKind() == 1 ? static_cast<const PLAYER_DATA*>(c) : nullptr;
}
BtlMvFunc::MvStatus GetMvStatusBF() {
  const PLAYER_DATA* p = FighterOf(CurrentChara());
  return p != nullptr ? p->mv_status_bf : BtlMvFunc::MvStatus{};
}
BtlMvFunc::MvHitStatus GetMvHitStatusBF() {
  const PLAYER_DATA* p = FighterOf(CurrentChara());
  return p != nullptr ? p->hit_status_bf : BtlMvFunc::MvHitStatus{};
}

// Only Count is taken: the rest of the record is the engine's to decide.
void SetMvHitStatus(BtlMvFunc::MvHitStatus status) {
  CHARA_DATA* c = CurrentChara();
  if (!c || status.Count == 0) return;
  Chara_SetHitStop(c, status.Count, false);
}

// The proximity guard the character may keep now: 0 none, 1 standing,
// 2 crouching, 3 in the air.
int32_t VGuard_CheckKeep() { return Chara_CheckVGuardKeep(BtlState(), CurrentChara()); }
// t below 0 reads the guard-stance timer; else stores its low byte.
int32_t VGuard_Time(int32_t t) {
  CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  if (t < 0) return c->vguard_time;
  c->vguard_time = static_cast<uint8_t>(t);
  return c->vguard_time;
}

const ScriptFunction kMoveStatusFunctions[] = {
    Fn("VGuard_CheckKeep", &VGuard_CheckKeep),
    Fn("VGuard_Time", &VGuard_Time),
    Fn("GetMvName", &GetMvName),
    Fn("ChangeMv_GetMvName", &ChangeMv_GetMvName),
    Fn("GetMvHitStatus", &GetMvHitStatus),
    Fn("GetMvStatus", &GetMvStatus),
    Fn("GetMvStatusBF", &GetMvStatusBF),
    Fn("GetMvHitStatusBF", &GetMvHitStatusBF),
    Fn("SetMvHitStatus", &SetMvHitStatus),
};

}  // namespace

extern const BindingFamily kMoveStatusFamily{.table = "BMvTbl", .functions = kMoveStatusFunctions};

}  // namespace battle_script
