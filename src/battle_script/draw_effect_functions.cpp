// The effect table's standard call and the character colour effects: StdCall
// builds one standard call from its table and runs it on the current
// character; SetCharaFlash and SetCharaColor set the flash and the tint.
#include "battle/chara_color_effect.h"
#include "battle/chara_data.h"
#include "battle/std_call.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"

namespace battle_script {

namespace {

constexpr int32_t kStdCallParams = 12;

int32_t StdCall(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  BtlStdCallRecord call;
  call.type = GetSlotInt(args, "type", 0);
  call.no = GetSlotInt(args, "no", 0);
  if (call.type == 0 || c == nullptr) return 0;
  SQ_ObjectArray params(GetSlotObject(args, "param"));
  const int32_t n = params.GetLength();
  for (int32_t i = 0; i < n && i < kStdCallParams; ++i) {
    Sqrat::Object element;
    // Elements that are not integers stay 0.
    if (params.GetAt(&element, i) && element.GetType() == OT_INTEGER) call.p[i] = GetObjectInt(element);
  }
  PlEffect_RunStdCall(c, &call);
  return 1;
}

int32_t SetCharaFlash(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 1;
  Chara_SetFlash(c, static_cast<uint32_t>(GetSlotInt(args, "color", 0)), GetSlotInt(args, "type", 0),
                 GetSlotInt(args, "time", 0), GetSlotInt(args, "intime", 0));
  return 1;
}

int32_t SetCharaColor(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 1;
  const int32_t time = GetSlotInt(args, "time", 0);
  Chara_SetTint(c, static_cast<uint32_t>(GetSlotInt(args, "color", 0)), GetSlotInt(args, "type", 0), time,
                GetSlotInt(args, "intime", time));
  return 1;
}

const ScriptFunction kDrawEffectFunctions[] = {
    Fn("StdCall", &StdCall),
    Fn("SetCharaFlash", &SetCharaFlash),
    Fn("SetCharaColor", &SetCharaColor),
};

}  // namespace

extern const BindingFamily kDrawEffectFamily{.table = "BMvEff", .functions = kDrawEffectFunctions};

}  // namespace battle_script
