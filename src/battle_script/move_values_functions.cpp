// The move table's values of the running move (finalize, move codes, skill
// level, action, damage-rate correction, spark-disable words, command
// number and parameter), what the last move change left behind (ChangeMv_),
// the command serials, and who the character is and which way it faces.
//
// Every value here lives in the character's record, so it is in the battle
// state image with the character; nothing is kept in the VM.
#include <cstdint>

#include "battle/hits/chara_calls.h"
#include "battle/battle_proc.h"
#include "battle/battle_setup.h"
#include "battle/objects/battle_stop.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_end.h"
#include "battle/input/chara_input.h"
#include "battle/records/move_request.h"
#include "battle/objects/pair_switch.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "core/mode_words.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

namespace {

constexpr int32_t kMoveCodes = 8;
constexpr int32_t kFinalizeRequested = 1;
constexpr int32_t kFinalizeDone = 255;
constexpr int32_t kCpuControl = 1;

bool InCodeRange(int32_t i) { return i >= 0 && i < kMoveCodes; }

void SetFinalize(int32_t code) {
  CHARA_DATA* c = CurrentChara();
  if (!c) return;
  c->move.finalize_flag = kFinalizeRequested;
  c->move.finalize_code = code;
}
void SetFinalizeCode(int32_t code) {
  if (CHARA_DATA* c = CurrentChara()) c->move.finalize_code = code;
}
int32_t GetFinalizeCode() {
  const CHARA_DATA* c = CurrentChara();
  return c ? c->move.finalize_code : 0;
}
int32_t FromFinalize() {
  const CHARA_DATA* c = CurrentChara();
  return c && c->move.finalize_flag == kFinalizeDone ? 1 : 0;
}

void SetMoveCode(int32_t v) {
  if (CHARA_DATA* c = CurrentChara()) c->move.move_codes[0] = v;
}
int32_t GetMoveCode() {
  const CHARA_DATA* c = CurrentChara();
  return c ? c->move.move_codes[0] : 0;
}
void SetMoveCodeEx(int32_t i, int32_t v) {
  CHARA_DATA* c = CurrentChara();
  if (c && InCodeRange(i)) c->move.move_codes[i] = v;
}
int32_t GetMoveCodeEx(int32_t i) {
  const CHARA_DATA* c = CurrentChara();
  return c && InCodeRange(i) ? c->move.move_codes[i] : 0;
}

int32_t GetCmdNumber() {
  const CHARA_DATA* c = CurrentChara();
  return c ? c->move.kind : 0;
}
int32_t GetCmdParam(int32_t) {
  const CHARA_DATA* c = CurrentChara();
  return c ? c->move.value : 0;
}

int32_t GetSkillLv() {
  const CHARA_DATA* c = CurrentChara();
  return c ? c->skill_lv : 0;
}
void SetSkillLv(int32_t v) {
  if (CHARA_DATA* c = CurrentChara()) c->skill_lv = v;
}
void SetMvAction(int32_t v) {
  if (CHARA_DATA* c = CurrentChara()) c->move.action = v;
}
int32_t GetMvAction() {
  const CHARA_DATA* c = CurrentChara();
  return c ? c->move.action : 0;
}
void SetMvDamageRateCorrect(int32_t v) {
  if (CHARA_DATA* c = CurrentChara()) c->move.SetDamageRateCorrect(v);
}
int32_t GetMvDamageRateCorrect() {
  const CHARA_DATA* c = CurrentChara();
  return c ? c->move.damage_rate : 0;
}
void SetSparkDisableAttack(int32_t v) {
  if (CHARA_DATA* c = CurrentChara()) c->move.spark_disable_attack = v;
}
int32_t GetSparkDisableAttack() {
  const CHARA_DATA* c = CurrentChara();
  return c ? c->move.spark_disable_attack : 0;
}
void SetSparkDisableMove(int32_t v) {
  if (CHARA_DATA* c = CurrentChara()) c->move.spark_disable_move = v;
}
int32_t GetSparkDisableMove() {
  const CHARA_DATA* c = CurrentChara();
  return c ? c->move.spark_disable_move : 0;
}

int32_t ChangeMv_GetMoveCodeEx(int32_t i) {
  const CHARA_DATA* c = CurrentChara();
  return c && InCodeRange(i) ? c->last_move.move_codes[i] : 0;
}
int32_t ChangeMv_GetMvAction() {
  const CHARA_DATA* c = CurrentChara();
  return c ? c->last_move.action : 0;
}
int32_t ChangeMv_GetMvDamageRateCorrect() {
  const CHARA_DATA* c = CurrentChara();
  return c ? c->last_move.damage_rate : 0;
}

// The cancel bytes latched at the last move change: byte 0 the moveable
// byte, bytes 1 to 5 the cancel tests of masks 1, 2, 4, 8 and 6.
int32_t GetMvCancel(int32_t kind) {
  const CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  if (c->parent != nullptr) c = c->parent;
  int32_t i = 0;
  switch (kind) {
    case 1: i = 1; break;
    case 2: i = 2; break;
    case 4: i = 3; break;
    case 8: i = 4; break;
    case 6: i = 5; break;
    default: i = 0; break;
  }
  return c->cancel_cache[i];
}

bool IsFighter(const CHARA_DATA* c) { return c->object_no == 0 && c->GetObjectKind() == 1; }

bool IsActiveFighter(const CHARA_DATA* c) {
  return IsFighter(c) && c->side < 2 && Btl_GetActiveFighter(c->side) == c;
}

int32_t GenarateCmdUniqueID() {
  CHARA_DATA* c = CurrentChara();
  if (!c || !IsFighter(c)) return 0;
  if ((static_cast<PLAYER_DATA*>(c)->player_flags & kPairStandbyBit) != 0) return 0;
  c->cmd_unique_id = c->cmd_unique_id == -1 ? 1 : c->cmd_unique_id + 1;
  return c->cmd_unique_id;
}
int32_t SetCmdUniqueID(int32_t v) {
  CHARA_DATA* c = CurrentChara();
  if (!c || IsActiveFighter(c)) return 0;
  c->cmd_unique_id = v;
  return v;
}
int32_t GetCmdUniqueID() {
  const CHARA_DATA* c = CurrentChara();
  return c ? c->cmd_unique_id : 0;
}

int32_t GetRecoverMvFlags() {
  const CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  const CHARA_DATA* who = c->parent != nullptr ? c->parent : c;
  return who->control_kind == kCpuControl ? c->recover_mv_flags : 0;
}
void SetRecoverMvFlags(int32_t v) {
  if (CHARA_DATA* c = CurrentChara()) c->recover_mv_flags = v;
}
void SetTutoMvFlag(int32_t v) {
  if (CHARA_DATA* c = CurrentChara()) c->tuto_mv_flag = v;
}
int32_t GetTutoMvFlag() {
  const CHARA_DATA* c = CurrentChara();
  return c ? c->tuto_mv_flag : 0;
}

void SetDeleteMoveTable() {
  CHARA_DATA* c = CurrentChara();
  if (!c) return;
  c->next_move.Clear();
  c->next_move.name = kKeepMoveName;
  c->next_move.keep_flag = 1;
}

// ---- identity and facing ----

int32_t GetPlayerSide() {
  const CHARA_DATA* c = CurrentChara();
  return c ? c->side : 0;
}
int32_t GetPlayerNo() {
  const CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  return c->GetObjectKind() == 2 ? -1 : c->player_no;
}
int32_t GetSelectColor() {
  const CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  const CHARA_DATA* f = IsFighter(c) ? c : c->player;
  return f != nullptr ? static_cast<const PLAYER_DATA*>(f)->colour_no : 0;
}
int32_t IsCpu() {
  const CHARA_DATA* c = CurrentChara();
  return c && c->control_kind == kCpuControl ? 1 : 0;
}
int32_t GetControlType() {
  const CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  return (c->parent != nullptr ? c->parent : c)->control_type;
}

// Turns the character: 0 left, 1 right, 10 the other way, anything else
// toward its opponent. A turn mirrors the stick directions of its stored
// input records, so what was forward is forward again.
void SetMuki(int32_t kind) {
  CHARA_DATA* c = CurrentChara();
  if (!c) return;
  uint8_t want;
  switch (kind) {
    case 0: want = 1; break;
    case 1: want = 0; break;
    case 10: want = c->muki == 0 ? 1 : 0; break;
    default: want = c->muki_req; break;
  }
  const bool changed = want != c->muki;
  c->muki = c->muki_req = want;
  if (changed) {
    Input_MirrorRecord(c->input_a);
    Input_MirrorRecord(c->input_b);
    c->turn_wait = 0;
  }
  if (IsFighter(c)) static_cast<PLAYER_DATA*>(c)->cmd_state.facing_changed = 1;
  // What turns with the character turns now, not at its next step.
  Chara_TurnFollowers(c);
}
// Stop time holds the character's input (effects that move through it are
// exempt).
bool InputStoppedHere(const CHARA_DATA* c) {
  constexpr uint32_t kExempt = 0x10000000u | 0x00400000u;
  if (c->object_no != 0 && (c->object_flags & kExempt) != 0) return false;
  return Btl_IsObjectStopped(&BtlState().StopTimeList, c->stop_id, false);
}
// The side's character (each side fights one character at a time).
int32_t GetCharaNo() {
  const CHARA_DATA* c = CurrentChara();
  return c && c->side < 2 ? BtlState().BtlPcInfo[c->side].chara_no : 0;
}
int32_t IsStartSide() {
  const CHARA_DATA* c = CurrentChara();
  return c && c->side == BtlState().BattleInput.local_side ? 1 : 0;
}
// The owning player: the parent's player when there is a parent.
const PLAYER_DATA* OwningPlayer(const CHARA_DATA* c) {
  if (c == nullptr) return nullptr;
  const CHARA_DATA* who = c->parent != nullptr ? c->parent : c;
  if (IsFighter(who)) return static_cast<const PLAYER_DATA*>(who);
  return who->player;
}
int32_t IsActivePlayer(int32_t flag) {
  const PLAYER_DATA* p = OwningPlayer(CurrentChara());
  if (p == nullptr) return 0;
  if (flag == 0) return p->side < 2 && Btl_GetActiveFighter(p->side) == p ? 1 : 0;
  constexpr int32_t kKnockedOut = 1;
  // The level bits that SetExist uses to take a fighter out of the fight.
  constexpr uint32_t kRemovalBits = 0x1u | 0x2u | 0x4u;
  const bool alive = p->alive_flag.IsActive() ? p->alive_flag.value != 0 : p->ko_state[0] != kKnockedOut;
  return alive && (p->exist_level & kRemovalBits) == 0 ? 1 : 0;
}
// The round-flow bits of the owning fighter that the finish sequence waits
// on: round start (its entrance is over) and round end (its result pose is
// over, standing or knocked out).
void SetRoundStart() {
  if (PLAYER_DATA* p = const_cast<PLAYER_DATA*>(OwningPlayer(CurrentChara()))) p->round_move_flags |= kRoundMoveEntranceDone;
}
void SetRoundEnd() {
  if (PLAYER_DATA* p = const_cast<PLAYER_DATA*>(OwningPlayer(CurrentChara()))) p->round_move_flags |= kRoundMoveResultDone;
}
void SetRoundStartType(int32_t v) {
  if (PLAYER_DATA* p = const_cast<PLAYER_DATA*>(OwningPlayer(CurrentChara()))) p->round_start_type = v;
}
int32_t GetPositionBuffer(int32_t row) {
  const CHARA_DATA* c = CurrentChara();
  return c ? Btl_GetPositionBuffer(row, c->player_no) : 0;
}
// The side's rapid-beat setting as the kind asks: kind 0 tells settings 1
// and 2 apart, kind 1 only whether it is on. A computer never beats.
int32_t GetRapidBeatType(int32_t kind) {
  const CHARA_DATA* c = CurrentChara();
  if (!c || c->side > 1) return 0;
  if (c->control_kind == kCpuControl || (c->parent != nullptr && c->parent->control_kind == kCpuControl)) return 0;
  const int32_t mode = battle::BtlSetting().GetGameMode();
  if (mode == 4 || mode == 5) return 0;
  const int32_t s = BtlState().BtlPcInfo[c->side].rapid_beat;
  if (s < 0 || s > 3) return 0;
  static constexpr int32_t kByKind[2][4] = {{0, 1, 2, 0}, {0, 1, 1, 1}};
  return kind == 0 || kind == 1 ? kByKind[kind][s] : 0;
}
// The boss word of the local player's arcade stage, for a computer fighter
// in the arcade modes.
int32_t GetBoss() {
  const CHARA_DATA* c = CurrentChara();
  if (!c || c->control_kind != kCpuControl || battle::BtlSetting().GetGameMode() != 0) return 0;
  const int32_t sub = battle::BtlSetting().GetSinglePlayKind();
  if (sub != 0 && (sub < 2 || sub > 5)) return 0;
  return BtlPcInfo_GetRouteBoss(BtlState().BattleInput.local_side);
}
// A button pushed this step by the character's player. The battle's own
// input records are read, not the pads, so that a replayed or rolled-back
// step sees the same push.
int32_t IsStartTrigger() {
  CHARA_DATA* c = CurrentChara();
  if (!c || InputStoppedHere(c)) return 0;
  const CHARA_DATA* p = IsFighter(c) ? c : c->player;
  if (p == nullptr) return 0;
  constexpr uint32_t kButtons = 0xFFFu;
  constexpr int kPressedWord = 2;
  return (InputRecord_Word(p->input_a, kPressedWord) & kButtons) != 0 ? 1 : 0;
}
int32_t IsMissionSample() {
  const int32_t mode = battle::BtlSetting().GetGameMode();
  if (mode != 4 && mode != 5) return 0;
  return BtlProc_Tutorial().MissionSampleState();
}
// Word 3 of `mv_unique` is the move's serial; word 4 the serial remembered
// from another object.
int32_t CheckMvUniqueID(Sqrat::Object args) {
  CHARA_DATA* c = CurrentChara();
  if (!c || args.GetType() != OT_TABLE) return 0;
  const int32_t kind = GetSlotInt(args, "datatype", 0);
  const CHARA_DATA* target = kind == 1 ? (c->parent != nullptr ? c->parent : c) : kind == 2 ? c->capture_chara : nullptr;
  if (target == nullptr || c->mv_unique[3] == 0) return 0;
  if (target->mv_unique[3] == c->mv_unique[4]) return 1;
  if (GetSlotInt(args, "setid", 0) != 0) c->mv_unique[4] = target->mv_unique[3];
  return 0;
}
int32_t GetMuki() {
  const CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  return c->muki == 0 ? 1 : c->muki == 1 ? -1 : 0;
}
int32_t CheckFurimuki() {
  const CHARA_DATA* c = CurrentChara();
  return c && c->muki != c->muki_req ? 1 : 0;
}

const ScriptFunction kMoveValuesFunctions[] = {
    Fn("SetFinalize", &SetFinalize),
    Fn("SetFinalizeCode", &SetFinalizeCode),
    Fn("GetFinalizeCode", &GetFinalizeCode),
    Fn("FromFinalize", &FromFinalize),
    Fn("SetMoveCode", &SetMoveCode),
    Fn("GetMoveCode", &GetMoveCode),
    Fn("SetMoveCodeEx", &SetMoveCodeEx),
    Fn("GetMoveCodeEx", &GetMoveCodeEx),
    Fn("GetCmdNumber", &GetCmdNumber),
    Fn("GetCmdParam", &GetCmdParam),
    Fn("GetSkillLv", &GetSkillLv),
    Fn("SetSkillLv", &SetSkillLv),
    Fn("SetMvAction", &SetMvAction),
    Fn("GetMvAction", &GetMvAction),
    Fn("SetMvDamageRateCorrect", &SetMvDamageRateCorrect),
    Fn("GetMvDamageRateCorrect", &GetMvDamageRateCorrect),
    Fn("SetSparkDisableAttack", &SetSparkDisableAttack),
    Fn("GetSparkDisableAttack", &GetSparkDisableAttack),
    Fn("SetSparkDisableMove", &SetSparkDisableMove),
    Fn("GetSparkDisableMove", &GetSparkDisableMove),
    Fn("ChangeMv_GetMoveCodeEx", &ChangeMv_GetMoveCodeEx),
    Fn("ChangeMv_GetMvAction", &ChangeMv_GetMvAction),
    Fn("ChangeMv_GetMvDamageRateCorrect", &ChangeMv_GetMvDamageRateCorrect),
    Fn("GetMvCancel", &GetMvCancel),
    Fn("GenarateCmdUniqueID", &GenarateCmdUniqueID),
    Fn("SetCmdUniqueID", &SetCmdUniqueID),
    Fn("GetCmdUniqueID", &GetCmdUniqueID),
    Fn("GetRecoverMvFlags", &GetRecoverMvFlags),
    Fn("SetRecoverMvFlags", &SetRecoverMvFlags),
    Fn("SetTutoMvFlag", &SetTutoMvFlag),
    Fn("GetTutoMvFlag", &GetTutoMvFlag),
    Fn("SetDeleteMoveTable", &SetDeleteMoveTable),
    Fn("GetPlayerSide", &GetPlayerSide),
    Fn("GetPlayerNo", &GetPlayerNo),
    Fn("GetSelectColor", &GetSelectColor),
    Fn("IsCpu", &IsCpu),
    Fn("GetControlType", &GetControlType),
    Fn("SetMuki", &SetMuki),
    Fn("GetCharaNo", &GetCharaNo),
    Fn("IsStartSide", &IsStartSide),
    Fn("IsActivePlayer", &IsActivePlayer),
    Fn("SetRoundStart", &SetRoundStart),
    Fn("SetRoundEnd", &SetRoundEnd),
    Fn("SetRoundStartType", &SetRoundStartType),
    Fn("GetPositionBuffer", &GetPositionBuffer),
    Fn("GetRapidBeatType", &GetRapidBeatType),
    Fn("GetBoss", &GetBoss),
    Fn("IsStartTrigger", &IsStartTrigger),
    Fn("IsMissionSample", &IsMissionSample),
    Fn("CheckMvUniqueID", &CheckMvUniqueID),
    Fn("GetMuki", &GetMuki),
    Fn("CheckFurimuki", &CheckFurimuki),
    Fn("CheckPosState", &CheckPosState),
};

}  // namespace

extern const BindingFamily kMoveValuesFamily{.table = "BMvTbl", .functions = kMoveValuesFunctions};

// Both the move table and the command table answer it.
int32_t CheckPosState(int32_t kind) {
  const CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  switch (kind) {
    case 1: return c->IsPosStateStand() ? 1 : 0;
    case 2: return c->IsPosStateAir() ? 1 : 0;
    case 4: return c->IsPosStateCrouch() ? 1 : 0;
    case 5: return c->IsPosStateStand() || c->IsPosStateCrouch() ? 1 : 0;
    case 7: return 1;
    default: return 0;
  }
}

}  // namespace battle_script
