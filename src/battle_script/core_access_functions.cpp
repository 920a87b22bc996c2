// BMvCore: acting on another battle object than the one whose script runs
// (a handle pushed as the current character until the matching pop), and
// the pair partner switch of a side that plays as a pair.
#include <cstdint>

#include "battle/battle_status_stack.h"
#include "battle/chara_data.h"
#include "battle/pair_switch.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "battle_script/table_records.h"

namespace battle_script {

namespace {

using BtlSqCoreFunc::CCharaData;

// Every push is matched by a pop: an empty handle pushes a copy of the
// current top (so the pop restores it) and answers 0.
int32_t PushCharaData(CCharaData handle) {
  if (handle.IsDone != 0 && handle.data != nullptr) {
    g_BtlStatusStack.Push(BtlStatusEntry{handle.data, 0});
    return 1;
  }
  g_BtlStatusStack.Push(g_BtlStatusStack.Top());
  return 0;
}

int32_t PopCharaData() {
  if (g_BtlStatusStack.Size() > 0) g_BtlStatusStack.Pop();
  return 1;
}

// The side's waiting partner takes over; 0 when the side fields no pair.
int32_t Pravit_CallSwitch() {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr || c->side > 1) return 0;
  PLAYER_DATA* active = Btl_GetActiveFighter(c->side);
  if (active == nullptr) return 0;
  for (PLAYER_DATA& p : g_PlayerData) {
    if (&p != active && p.exist != 0 && p.object_no == 0 && p.side == active->side &&
        (p.player_flags & kPairStandbyBit) != 0)
      return Chara_SwitchPairPartner(active, &p);
  }
  return 0;
}

const ScriptFunction kCoreAccessFunctions[] = {
    Fn("PushCharaData", &PushCharaData),
    Fn("PopCharaData", &PopCharaData),
    Fn("Pravit_CallSwitch", &Pravit_CallSwitch),
};

}  // namespace

extern const BindingFamily kCoreAccessFamily{.table = "BMvCore", .functions = kCoreAccessFunctions};

}  // namespace battle_script
