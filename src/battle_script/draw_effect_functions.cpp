// The effect table's standard call and the character drawing effects:
// StdCall builds one standard call from its table and runs it on the
// current character; SetCharaFlash and SetCharaColor set the flash and the
// tint; PcAfterImage_Set, _Clear and _ClearEx the fighter's after-images;
// PcAuraEffect_Set and _Clear its glow.
#include "battle/objects/chara_color_effect.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/pc_after_image.h"
#include "battle/objects/pc_aura_effect.h"
#include "battle/std_call.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

namespace {

constexpr int32_t kStdCallParams = 12;

// A non-table reads as an empty table: no type, so nothing runs.
int32_t StdCall(Sqrat::Object args) {
  if (args.GetType() != OT_TABLE) return 0;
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

// The drawing effects answer 0 without a current character and 1 for a
// non-table, which changes nothing.
int32_t SetCharaFlash(Sqrat::Object args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  if (args.GetType() != OT_TABLE) return 1;
  Chara_SetFlash(c, static_cast<uint32_t>(GetSlotInt(args, "color", 0)), GetSlotInt(args, "type", 0),
                 GetSlotInt(args, "time", 0), GetSlotInt(args, "intime", 0));
  return 1;
}

int32_t SetCharaColor(Sqrat::Object args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  if (args.GetType() != OT_TABLE) return 1;
  const int32_t time = GetSlotInt(args, "time", 0);
  Chara_SetTint(c, static_cast<uint32_t>(GetSlotInt(args, "color", 0)), GetSlotInt(args, "type", 0), time,
                GetSlotInt(args, "intime", time));
  return 1;
}

// The fighter whose after-images a call sets: the owning object's (the
// current object's parent, or itself) player, else its parent's.
PLAYER_DATA* OwningPlayer() {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return nullptr;
  CHARA_DATA* owner = c->parent != nullptr ? c->parent : c;
  if (owner->player != nullptr) return owner->player;
  return owner->parent != nullptr ? owner->parent->player : nullptr;
}

int32_t PcAfterImage_SetFn(Sqrat::Object args) {
  if (CurrentChara() == nullptr) return 0;
  if (args.GetType() != OT_TABLE) return 1;
  PLAYER_DATA* p = OwningPlayer();
  const int16_t type = GetSlotShort(args, "type", -1);
  if (p == nullptr || type == -1) return 0;
  PcAfterImage_Set(&p->after_image, type, GetSlotShort(args, "range", 60), GetSlotShort(args, "delay", 1),
                   static_cast<uint8_t>(GetSlotInt(args, "blendmode", 0)),
                   static_cast<uint32_t>(GetSlotInt(args, "color", -1)));
  return 1;
}

int32_t PcAfterImage_ClearFn() {
  PLAYER_DATA* p = OwningPlayer();
  if (p == nullptr) return 0;
  PcAfterImage_Clear(&p->after_image);
  return 1;
}

int32_t PcAfterImage_ClearExFn(int32_t keep) {
  PLAYER_DATA* p = OwningPlayer();
  if (p == nullptr) return 0;
  PcAfterImage_ClearEx(&p->after_image, keep);
  return 1;
}

int32_t PcAuraEffect_SetFn(Sqrat::Object args) {
  if (CurrentChara() == nullptr) return 0;
  if (args.GetType() != OT_TABLE) return 1;
  PLAYER_DATA* p = OwningPlayer();
  if (p == nullptr) return 0;
  PcAuraEffectRequest r;
  r.type = GetSlotInt(args, "type", r.type);
  r.time = GetSlotInt(args, "time", r.time);
  r.priority_type = GetSlotInt(args, "priotype", r.priority_type);
  r.power = GetSlotFloat(args, "power", r.power);
  r.blend = GetSlotInt(args, "blendmode", r.blend);
  r.delay = GetSlotInt(args, "delay", r.delay);
  const auto colour = [&](const char* key, uint32_t def) {
    return static_cast<uint32_t>(GetSlotInt(args, key, static_cast<int32_t>(def)));
  };
  r.colour = colour("color", r.colour);
  r.colour_b = colour("colorB", r.colour_b);
  r.chara_colour = colour("color_chara", r.chara_colour);
  return PcAuraEffect_Set(p->aura, r);
}

int32_t PcAuraEffect_ClearFn() {
  PLAYER_DATA* p = OwningPlayer();
  return p != nullptr ? PcAuraEffect_Clear(p->aura) : 0;
}

const ScriptFunction kDrawEffectFunctions[] = {
    Fn("StdCall", &StdCall),
    Fn("SetCharaFlash", &SetCharaFlash),
    Fn("SetCharaColor", &SetCharaColor),
    Fn("PcAfterImage_Set", &PcAfterImage_SetFn),
    Fn("PcAfterImage_Clear", &PcAfterImage_ClearFn),
    Fn("PcAfterImage_ClearEx", &PcAfterImage_ClearExFn),
    Fn("PcAuraEffect_Set", &PcAuraEffect_SetFn),
    Fn("PcAuraEffect_Clear", &PcAuraEffect_ClearFn),
};

}  // namespace

extern const BindingFamily kDrawEffectFamily{.table = "BMvEff", .functions = kDrawEffectFunctions};

}  // namespace battle_script
