// BMvCore: acting on another battle object than the one whose script runs
// (handles on the objects linked to the character, a handle pushed as the
// current character until the matching pop), and the pair partner switch of
// a side that plays as a pair.
#include <cstdint>

#include "battle/hits/attack_catch.h"
#include "battle/battle_setup.h"
#include "battle/records/battle_status_stack.h"
#include "battle/objects/chara_data.h"
#include "battle/hits/chara_opponents.h"
#include "battle/fighter_slots.h"
#include "battle/hits/hit_gauge.h"
#include "battle/objects/pair_switch.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "battle_script/table_records.h"
#include "core/battle_setting.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;

namespace battle_script {

namespace {

using BtlSqCoreFunc::CCharaData;

constexpr int32_t kCaEffectObjectNo = 240;
constexpr uint32_t kCaToParentHitBack = 0x8000;  // `_ObjFlags_ToParentHitBack`

CCharaData CaHandle(battle::CHARA_DATA* object) { return object != nullptr ? CCharaData{1, object} : CCharaData{}; }
// A handle that holds the object only while it exists.
CCharaData CaLiveHandle(battle::CHARA_DATA* object) {
  return CCharaData{object != nullptr && object->IsExist() != 0 ? 1 : 0, object};
}
// The fighter that owns an effect object; the character itself otherwise.
battle::CHARA_DATA* CaRootOwner(battle::CHARA_DATA* c) { return c->owner != nullptr ? c->owner : c; }

CCharaData GetMyCharaData() { return CaHandle(CurrentChara()); }

CCharaData GetCaptureCharaData() {
  battle::CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return CCharaData{};
  battle::CHARA_DATA* held = CaRootOwner(c)->capture_chara;
  return CaHandle(held != nullptr ? held : c->capture_chara);
}

CCharaData GetParentCharaData() {
  battle::CHARA_DATA* c = CurrentChara();
  return c != nullptr ? CaHandle(c->parent) : CCharaData{};
}

CCharaData GetPlayerCharaData() {
  battle::CHARA_DATA* c = CurrentChara();
  return c != nullptr ? CaHandle(CaRootOwner(c)) : CCharaData{};
}

CCharaData GetNearEnemyCharaData() {
  battle::CHARA_DATA* c = CurrentChara();
  return c != nullptr ? CaHandle(battle::Chara_FindNearEnemy(c, 0, 0)) : CCharaData{};
}

// {type: 0 by |dx|, 1 by the straight distance; length: farther ones skipped}.
CCharaData GetEnemyCharaData(Sqrat::Object args) {
  battle::CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return CCharaData{};
  const bool table = args.GetType() == OT_TABLE;
  const int32_t type = table ? GetSlotInt(args, "type", 0) : 0;
  const int32_t length = table ? GetSlotInt(args, "length", 0) : 0;
  return CaHandle(battle::Chara_FindNearEnemy(c, type, length > 0 ? length : 0));
}

// A linked object, or with to_owner the fighter that owns it.
CCharaData CaLinked(battle::CHARA_DATA* battle::CHARA_DATA::*link, int32_t to_owner) {
  battle::CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return CCharaData{};
  battle::CHARA_DATA* o = c->*link;
  if (o != nullptr && to_owner != 0) o = CaRootOwner(o);
  return CaLiveHandle(o);
}
CCharaData GetLastDamageCharaData(int32_t to_owner) { return CaLinked(&battle::CHARA_DATA::last_damage_chara, to_owner); }
CCharaData GetLastHitCharaData(int32_t to_owner) { return CaLinked(&battle::CHARA_DATA::last_hit_chara, to_owner); }
CCharaData GetLastCatchCharaData(int32_t to_owner) { return CaLinked(&battle::CHARA_DATA::last_catch_chara, to_owner); }

// A projectile that sends hits back to its owner is recorded as the owner.
void SetLastDamageCharaData(CCharaData handle) {
  battle::CHARA_DATA* c = CurrentChara();
  if (c == nullptr || handle.IsDone == 0 || handle.data == nullptr) return;
  battle::CHARA_DATA* o = handle.data;
  if (o->object_no >= kCaEffectObjectNo && (o->object_flags & kCaToParentHitBack) != 0) o = CaRootOwner(o);
  c->last_damage_chara = o;
}

// Reads its keys and does nothing: the character data is always loaded.
int32_t CallEntryBCCachePreTransfer(ScriptTable args) {
  GetSlotInt(args, "pat", 0);
  GetSlotInt(args, "frame", 0);
  GetSlotInt(args, "rest", 0);
  return 1;
}

// -1 for a side that does not play as a pair; else 1 for its active member.
int32_t GetTagStatus() {
  battle::CHARA_DATA* c = CurrentChara();
  if (c == nullptr || c->side > 1 || battle::BtlState().BtlPcInfo[c->side].tag == 0) return -1;
  return battle::Btl_GetActiveFighter(c->side) == CaRootOwner(c) ? 1 : 0;
}

int32_t CoreGetCharaNo() {
  const battle::CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return -1;
  return c->side < 2 ? battle::BtlState().BtlPcInfo[c->side].chara_no : 0;
}

int32_t GetBossFlag() {
  const battle::CHARA_DATA* c = CurrentChara();
  return c != nullptr && c->side < 2 ? battle::BtlPcInfo_GetRouteBoss(c->side) : 0;
}

// The first boss-rush flag of the game mode.
int32_t GetBossRushFlag() { return battle::BtlSetting().arcade_variant[0]; }

int32_t VsScreen_GetCharaNo() { return battle::BtlFighterSlot_LoadingChara(); }

CCharaData GetActiveCharaData() {
  battle::CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return CCharaData{};
  const battle::CHARA_DATA* root = CaRootOwner(c);
  return root->side < 2 ? CaHandle(battle::Btl_GetActiveFighter(root->side)) : CCharaData{};
}

// A pair member's other half: the active member for the one waiting, else
// the waiting one.
CCharaData GetPertnerCharaData() {
  battle::CHARA_DATA* c = CurrentChara();
  if (c == nullptr || c->GetObjectKind() != 1 || c->side > 1 || battle::BtlState().BtlPcInfo[c->side].tag == 0) return CCharaData{};
  battle::PLAYER_DATA* active = battle::Btl_GetActiveFighter(c->side);
  if (battle::Chara_IsStandbyPartner(c)) return CaLiveHandle(active);
  for (battle::PLAYER_DATA& p : battle::BtlState().PlayerData) {
    if (&p != c && p.object_no == 0 && p.side == c->side && (p.player_flags & battle::kPairStandbyBit) != 0)
      return CaLiveHandle(&p);
  }
  return CCharaData{};
}

// The other party of a running clash or catch check.
CCharaData GetParamCharaData(int32_t index) {
  if (CurrentChara() == nullptr || index != 0) return CCharaData{};
  return CaHandle(battle::Btl_GetParamChara());
}

int32_t IsMrv6Squirrel() { return 0; }

// Every push is matched by a pop: an empty handle pushes a copy of the
// current top (so the pop restores it) and answers 0.
int32_t PushCharaData(CCharaData handle) {
  battle::CBtlStatusStack& stack = battle::BtlState().BtlStatusStack;
  if (handle.IsDone != 0 && handle.data != nullptr) {
    stack.Push(battle::BtlStatusEntry{handle.data, 0});
    return 1;
  }
  stack.Push(stack.Top());
  return 0;
}

int32_t PopCharaData() {
  battle::CBtlStatusStack& stack = battle::BtlState().BtlStatusStack;
  if (stack.Size() > 0) stack.Pop();
  return 1;
}

// The side's waiting partner takes over; 0 when the side fields no pair.
int32_t Pravit_CallSwitch() {
  battle::CHARA_DATA* c = CurrentChara();
  if (c == nullptr || c->side > 1) return 0;
  battle::PLAYER_DATA* active = battle::Btl_GetActiveFighter(c->side);
  if (active == nullptr) return 0;
  for (battle::PLAYER_DATA& p : battle::BtlState().PlayerData) {
    if (&p != active && p.exist != 0 && p.object_no == 0 && p.side == active->side &&
        (p.player_flags & battle::kPairStandbyBit) != 0)
      return battle::Chara_SwitchPairPartner(active, &p);
  }
  return 0;
}

const ScriptFunction kCoreAccessFunctions[] = {
    Fn("PushCharaData", &PushCharaData),
    Fn("PopCharaData", &PopCharaData),
    Fn("Pravit_CallSwitch", &Pravit_CallSwitch),
    Fn("GetMyCharaData", &GetMyCharaData),
    Fn("GetCaptureCharaData", &GetCaptureCharaData),
    Fn("GetParentCharaData", &GetParentCharaData),
    Fn("GetPlayerCharaData", &GetPlayerCharaData),
    Fn("GetNearEnemyCharaData", &GetNearEnemyCharaData),
    Fn("GetEnemyCharaData", &GetEnemyCharaData),
    Fn("GetLastDamageCharaData", &GetLastDamageCharaData),
    Fn("SetLastDamageCharaData", &SetLastDamageCharaData),
    Fn("GetLastHitCharaData", &GetLastHitCharaData),
    Fn("GetLastCatchCharaData", &GetLastCatchCharaData),
    Fn("CallEntryBCCachePreTransfer", &CallEntryBCCachePreTransfer),
    Fn("GetTagStatus", &GetTagStatus),
    Fn("GetCharaNo", &CoreGetCharaNo),
    Fn("GetBossFlag", &GetBossFlag),
    Fn("GetBossRushFlag", &GetBossRushFlag),
    Fn("VsScreen_GetCharaNo", &VsScreen_GetCharaNo),
    Fn("GetActiveCharaData", &GetActiveCharaData),
    Fn("GetPertnerCharaData", &GetPertnerCharaData),
    Fn("GetParamCharaData", &GetParamCharaData),
    Fn("IsMrv6Squirrel", &IsMrv6Squirrel),
};

void BindFindObject(Sqrat::Table& table) {
  RecordClass<BtlSqCoreFunc::CFindObject>(table, "CFindObject")
      .Func("SetFirst", &BtlSqCoreFunc::CFindObject::SetFirst)
      .Func("Get", &BtlSqCoreFunc::CFindObject::Get);
}

}  // namespace

extern const BindingFamily kCoreAccessFamily{
    .table = "BMvCore", .functions = kCoreAccessFunctions, .bind_classes = &BindFindObject};

}  // namespace battle_script

namespace BtlSqCoreFunc {

CFindObject::CFindObject() {
  walk.owner = battle_script::CurrentChara();
  walk.SetFirst();
}

void CFindObject::SetFirst() { walk.SetFirst(); }

CCharaData CFindObject::Get(int32_t filter) {
  battle::CHARA_DATA* o = walk.GetNext(filter);
  return o != nullptr ? CCharaData{1, o} : CCharaData{};
}

}  // namespace BtlSqCoreFunc
