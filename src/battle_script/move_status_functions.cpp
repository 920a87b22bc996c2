// The move table's queries of the current move and of how the character was
// last hit.
#include "battle/chara_data.h"
#include "battle/chara_ops.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"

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

// Only Count is taken: the rest of the record is the engine's to decide.
void SetMvHitStatus(BtlMvFunc::MvHitStatus status) {
  CHARA_DATA* c = CurrentChara();
  if (!c || status.Count == 0) return;
  Chara_SetHitStop(c, status.Count, false);
}

const ScriptFunction kMoveStatusFunctions[] = {
    Fn("GetMvName", &GetMvName),
    Fn("ChangeMv_GetMvName", &ChangeMv_GetMvName),
    Fn("GetMvHitStatus", &GetMvHitStatus),
    Fn("SetMvHitStatus", &SetMvHitStatus),
};

}  // namespace

extern const BindingFamily kMoveStatusFamily{.table = "BMvTbl", .functions = kMoveStatusFunctions};

}  // namespace battle_script
