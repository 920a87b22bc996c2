// The effect table's knock-out and life calls: finishing moves force a
// knock-out, scripts ask where the finish sequence is, and moves heal or hurt
// their side's fighter (scripted damage scaled like a combo hit).
#include <cstdint>

#include "battle/hits/attack_catch.h"
#include "battle/battle_result.h"
#include "battle/battle_round.h"
#include "battle/objects/chara_data.h"
#include "battle/hits/combo_state.h"
#include "battle/hits/damage_calc.h"
#include "battle/round_outcome.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "battle_script/table_records.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

namespace {

constexpr int32_t kKOModeToEndWait = 208;
constexpr int32_t kKOModeToEndWaitFade = 209;
// The no-damage flag while the battle holds it: scripts do not change it.
constexpr int32_t kNoDamageHeld = 255;

PLAYER_DATA* KlPlayerOf(CHARA_DATA* c) {
  if (c->player != nullptr) return c->player;
  return c->parent != nullptr ? c->parent->player : nullptr;
}

void ForceKO() {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return;
  c->hp = -1;
  if (Chara_RunKoCheck(c, 0) == 2) return;
  if (PLAYER_DATA* p = KlPlayerOf(c)) {
    p->ko_state[0] = 1;
    p->ko_state[1] = p->ko_state[2] = 0;
  }
}

int32_t GetKOMode() { return BtlResult_Get().finish_state; }
int32_t GetKOFadeOutTime() { return BtlResult_Get().fade_length; }
int32_t IsKOSkip() { return BtlResult_Get().skip_flag; }
int32_t IsKoFinishType() { return Btl_IsKoFinishType() != 0 ? 1 : 0; }

void SetNoDamageFlag(int32_t on) {
  int32_t& flag = BtlResult_Get().gauge_freeze;
  if (flag != kNoDamageHeld) flag = on != 0 ? 1 : 0;
}

// The side's controlling fighter: the active member of a side that plays
// as a pair.
CHARA_DATA* KlSideFighter(const CHARA_DATA* c) {
  if (c->side < 2) {
    if (PLAYER_DATA* p = Btl_GetActiveFighter(c->side)) return p;
  }
  return nullptr;
}

// A negative value from an attacker is damage: counted as an empty combo
// hit of the attacker's side and scaled as a hit of that base damage.
int32_t SetHpGauge(Sqrat::Object args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr || args.GetType() != OT_TABLE) return -1;
  CHARA_DATA* f = KlSideFighter(c);
  if (f == nullptr) return -1;
  int32_t value = GetSlotInt(args, "value", kSlotAbsent);
  if (value == kSlotAbsent) return f->hp;
  const int32_t valuetype = GetSlotInt(args, "valuetype", 0);
  const auto result = [&] { return valuetype == 2 ? f->hp_source : f->hp; };
  if (BtlResult_Get().gauge_freeze != 0 && GetSlotInt(args, "nokocheck", 0) == 0) return result();
  BtlSqCoreFunc::CCharaData attacker;
  const Sqrat::Object slot = GetSlotObject(args, "attacker");
  if (value < 0 && slot.GetType() == OT_INSTANCE) {
    HSQUIRRELVM vm = slot.GetVM();
    BtlSqCoreFunc::CCharaData* p = nullptr;
    sq_pushobject(vm, slot.GetObject());
    if (Sqrat::GetInstance<BtlSqCoreFunc::CCharaData>(vm, -1, &p) && p != nullptr) attacker = *p;
    sq_pop(vm, 1);
  }
  if (value < 0 && attacker.IsDone != 0 && attacker.data != nullptr) {
    BattleState& state = BtlState();
    Combo_AddHit(state, attacker.data->side, 0, 0);
    DamageCalcParam param;
    DamageCalcParam_Clear(&param);
    param.defender = f;
    param.attacker = attacker.data;
    param.base_damage = -value;
    param.minimum_rate = GetSlotInt(args, "value_min", 0);
    ComboManage_ComputeDamage(state, &param);
    value = -param.result;
  }
  if (value == 0) return result();
  switch (valuetype) {
    case 0:
      f->hp += value;
      if (value < 0) {
        f->hp_source = f->hp;
        Chara_ResetLifeRecoveryDelay(f);
      }
      break;
    case 1:
      f->hp += value;
      if (value < 0) Chara_ResetLifeRecoveryDelay(f);
      break;
    case 2:
      f->hp_source += value;
      break;
    case 3:
      f->hp_source += value;
      f->hp += value;
      if (value < 0) Chara_ResetLifeRecoveryDelay(f);
      break;
    default:
      break;
  }
  Chara_ClampLife(f);
  return result();
}

const ScriptFunction kKoLifeFunctions[] = {
    Fn("ForceKO", &ForceKO),
    Fn("GetKOMode", &GetKOMode),
    Fn("GetKOFadeOutTime", &GetKOFadeOutTime),
    Fn("IsKOSkip", &IsKOSkip),
    Fn("IsKoFinishType", &IsKoFinishType),
    Fn("SetNoDamageFlag", &SetNoDamageFlag),
    Fn("SetHpGauge", &SetHpGauge),
};

const ScriptConstant kKoConstants[] = {
    {"_KOMode_ToEndWait", kKOModeToEndWait},
    {"_KOMode_ToEndWait_Fade", kKOModeToEndWaitFade},
};

}  // namespace

extern const BindingFamily kKoLifeFamily{
    .table = "BMvEff", .functions = kKoLifeFunctions, .constants = kKoConstants, .constant_alias = "BMvConst"};

}  // namespace battle_script
