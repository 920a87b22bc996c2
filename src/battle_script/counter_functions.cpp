// BMvTbl: the character's small counters (air counters, wall count, hit
// value, proration minimums, guard limit), its player's combo-limit set and
// the side's combo values (hit count, damage, frames, rate and point). Every
// value lives in the battle's records and so in the battle state image.
// Indexes outside a table answer 0 and write nothing.
#include <algorithm>
#include <cstdint>

#include "battle/battle_words.h"
#include "battle/hits/chara_bound.h"
#include "battle/input/chara_input.h"
#include "battle/objects/chara_data.h"
#include "battle/hits/chara_opponents.h"
#include "battle/hits/combo_disp.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

namespace {

constexpr int32_t kCnAirCounters = 20;
constexpr int32_t kCnAirJumpCount = 17;
constexpr int32_t kCnAirJumpOk = 19;
constexpr int32_t kCnClearedAirCounters = 16;  // the jump count and permission stay
constexpr int32_t kCnMaxHitValue = 100;
constexpr int32_t kCnComboLimitBits = 32 * 32;
constexpr int32_t kCnClearSum = -10000;  // a step of -10000 empties the sum

CHARA_DATA* CnOwner(CHARA_DATA* c) { return c->parent != nullptr ? c->parent : c; }

// The player of the owning object: its body, else its player link.
PLAYER_DATA* CnPlayer(CHARA_DATA* c) {
  if (c == nullptr) return nullptr;
  CHARA_DATA* owner = CnOwner(c);
  if (owner->object_no == 0 && owner->GetObjectKind() == 1) return static_cast<PLAYER_DATA*>(owner);
  return owner->player;
}

ComboRecord* CnCombo(BtlHitsState& hits, const CHARA_DATA* c) {
  return c != nullptr && c->side < 2 ? &hits.BtlComboDisp[c->side].record : nullptr;
}
ComboRecord* CnCombo(const CHARA_DATA* c) { return CnCombo(BtlState(), c); }

int32_t AddAirCount(int32_t i, int32_t v) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr || i < 0 || i >= kCnAirCounters) return 0;
  uint8_t& counter = c->work_byte_19[i];
  if (v != 0 && c->IsPosStateAir()) counter = static_cast<uint8_t>(std::clamp(counter + v, 0, 255));
  return counter;
}
int32_t AddAirJumpCount(int32_t v) { return AddAirCount(kCnAirJumpCount, v); }

void SetAirJumpOK(int32_t v) {
  if (CHARA_DATA* c = CurrentChara()) c->work_byte_19[kCnAirJumpOk] = static_cast<uint8_t>(v);
}

void ClearAllAirCounts() {
  if (CHARA_DATA* c = CurrentChara()) std::fill(c->work_byte_19, c->work_byte_19 + kCnClearedAirCounters, 0);
}

// Only a bound may set a count other than 0.
int32_t SetWallCount(int32_t v) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  CHARA_DATA* o = CnOwner(c);
  if (v >= 0 && (v == 0 || Chara_IsInBound(o))) o->wall_count = static_cast<uint8_t>(std::min(v, 255));
  return o->wall_count;
}

void SetComboLimit(int32_t bit) {
  PLAYER_DATA* p = CnPlayer(CurrentChara());
  if (p == nullptr || bit < 0 || bit >= kCnComboLimitBits) return;
  p->cmd_state.combo_limit_bits[bit / 32] |= 1u << (bit % 32);
  p->cmd_state.combo_limit_last = bit;
}

void ClearComboLimit(int32_t bit) {
  PLAYER_DATA* p = CnPlayer(CurrentChara());
  if (p == nullptr) return;
  if (bit < 0) {
    std::fill(std::begin(p->cmd_state.combo_limit_bits), std::end(p->cmd_state.combo_limit_bits), 0u);
    p->cmd_state.combo_limit_last = -1;
    return;
  }
  if (bit >= kCnComboLimitBits) return;
  p->cmd_state.combo_limit_bits[bit / 32] &= ~(1u << (bit % 32));
  if (p->cmd_state.combo_limit_last == bit) p->cmd_state.combo_limit_last = -1;
}

int32_t CalcHitValue(int32_t v) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return -1;
  const int64_t sum = int64_t{c->attack_active} + v;
  c->attack_active = static_cast<uint8_t>(std::clamp<int64_t>(sum, 0, kCnMaxHitValue));
  return c->attack_active;
}

int32_t SetGrvLimit(int32_t v) {
  if (CHARA_DATA* c = CurrentChara()) c->grv_limit = static_cast<uint8_t>(v);
  return 1;
}

// The proration minimums: 0 reads as 100 (no minimum).
int32_t CnReadMinimum(uint8_t CHARA_DATA::*field) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 100;
  const uint8_t v = CnOwner(c)->*field;
  return v == 0 ? 100 : v;
}
int32_t CnWriteMinimum(uint8_t CHARA_DATA::*field, int32_t v) {
  if (CHARA_DATA* c = CurrentChara()) CnOwner(c)->*field = static_cast<uint8_t>(std::clamp(v, 0, 255));
  return 1;
}
int32_t GetHoseiMinValue() { return CnReadMinimum(&CHARA_DATA::hosei_min); }
int32_t SetHoseiMinValue(int32_t v) { return CnWriteMinimum(&CHARA_DATA::hosei_min, v); }
int32_t GetHoseiBaseMinValue() { return CnReadMinimum(&CHARA_DATA::hosei_base_min); }
int32_t SetHoseiBaseMinValue(int32_t v) { return CnWriteMinimum(&CHARA_DATA::hosei_base_min, v); }

// 0 hits, 1 total damage, 2 frames (0 while no combo runs); 3 rate and
// 4 point (100 while none runs); other kinds -1.
int32_t GetComboInfo(int32_t kind) {
  const ComboRecord* r = CnCombo(CurrentChara());
  if (r == nullptr || kind < 0 || kind > 4) return -1;
  const bool running = r->running != 0;
  switch (kind) {
    case 0: return running ? r->hits : 0;
    case 1: return running ? r->damage[2] : 0;
    case 2: return running ? r->combo_frames : 0;
    case 3: return running ? r->combo_rate : 100;
    default: return running ? r->combo_point : 100;
  }
}

void AddComboCount(int32_t n) {
  BattleState& state = BtlState();
  if (ComboRecord* r = CnCombo(state, CurrentChara())) {
    const int32_t empty[10] = {};
    r->AddHit(state, n, empty, false);
  }
}

void SetComboRateValue(int32_t v) {
  if (ComboRecord* r = CnCombo(CurrentChara())) r->SetRateValue(v);
}

// Every "ComboRate_HitCount" steps of a running combo its rate is scaled by
// the rate value the script set, times "ComboRate_CorrectVal" percent.
void AddComboRate() {
  CHARA_DATA* c = CurrentChara();
  ComboRecord* r = CnCombo(c);
  const CHARA_STATUS* s = c != nullptr ? c->GetStatus() : nullptr;
  if (r == nullptr || s == nullptr || r->running == 0) return;
  const int32_t step = s->words[CHARA_STATUS::kComboRateHitCount];
  const int32_t percent = s->words[CHARA_STATUS::kComboRateCorrect];
  r->StepComboRate(step, static_cast<int32_t>(int64_t{r->combo_rate_value} * percent / 100));
}

// num (a 16-bit value) moves the combo point; -10000 takes it to the floor.
int32_t ComboPoint_Calc(Sqrat::Object args) {
  ComboRecord* r = CnCombo(CurrentChara());
  if (args.GetType() != OT_TABLE || r == nullptr) return 0;
  const int32_t n = static_cast<int16_t>(GetSlotInt(args, "num", 0));
  const bool running = r->running != 0;
  int32_t d = running ? r->combo_point : 100;
  d = n == kCnClearSum ? 0 : d + n;
  r->combo_point = std::clamp(d, 1, 100);
  if (n != 0 && d != 0) r->last_combo_point = d;
  return running ? r->combo_point : 100;
}

// The bound-correction sum of a running bound (16 bits); outside a bound
// it stays 0.
int32_t BoundCorrect_Calc(Sqrat::Object args) {
  CHARA_DATA* c = CurrentChara();
  if (args.GetType() != OT_TABLE || c == nullptr) return 0;
  const int32_t n = static_cast<int16_t>(GetSlotInt(args, "num", 0));
  int16_t& sum = c->start_correct[2];
  if (n == kCnClearSum) {
    sum = 0;
    return 0;
  }
  sum = static_cast<int16_t>(sum + n);
  if (!Chara_IsInBound(c)) {
    sum = 0;
    return 0;
  }
  if (sum <= 0) sum = 1;
  return sum;
}

// The air-skill count runs from Begin; Check hands it to the next command
// check (the commands flagged airskill), which then resets both.
constexpr int32_t kCnAirSkillCounting = 1;
constexpr int32_t kCnAirSkillHandOver = 10;
void AirSkill_Begin() {
  if (PLAYER_DATA* p = CnPlayer(CurrentChara())) {
    p->air_skill[0] = kCnAirSkillCounting;
    p->air_skill[1] = 0;
  }
}
void AirSkill_Check() {
  if (PLAYER_DATA* p = CnPlayer(CurrentChara())) p->air_skill[0] = kCnAirSkillHandOver;
}

// Awards are the save data's business; a battle script cannot grant one.
void Achievement_Unlock(int32_t) {}

int32_t UseSkill_Check(Sqrat::Object args) {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr || args.GetType() != OT_TABLE) return 0;
  const Sqrat::Object name = GetSlotObject(args, "name");
  if (name.GetType() != OT_STRING) return 0;
  return Chara_CheckUseSkill(c, GetSlotString(args, "name", "")) != 0 ? 1 : 0;
}

int32_t GetSolvaneFervorMode() {
  const PLAYER_DATA* p = CnPlayer(CurrentChara());
  return p != nullptr ? p->fervor_mode : 0;
}
int32_t SetSolvaneFervorMode(int32_t v) {
  if (PLAYER_DATA* p = CnPlayer(CurrentChara())) p->fervor_mode = std::max(v, 0);
  return 1;
}

// The battle music number: -1 chooses it by itself, -2 is silence.
constexpr int32_t kCnBgmAuto = -1;
constexpr int32_t kCnBgmMute = -2;
int32_t IsBgmAuto() { return BattleBgmNumber_Get() == kCnBgmAuto ? 1 : 0; }
int32_t IsBgmMute() { return BattleBgmNumber_Get() == kCnBgmMute ? 1 : 0; }
void SetBattleBgm(int32_t v) { BattleBgmNumber_Set(v); }

// The nearest enemy's fighter is in a move that forbids a blast against it.
bool CnEnemyForbidsBlast(const CHARA_DATA* c) {
  CHARA_DATA* enemy = Chara_FindNearEnemy(c, 0, 0);
  const PLAYER_DATA* p = enemy != nullptr ? CnPlayer(enemy) : nullptr;
  return p != nullptr && p->move.spark_disable_attack != 0;
}

// Whether the character may not blast now: locked out, in a bound (not a
// guard) whose move or enemy forbids it, or unable to move while the enemy
// forbids it.
int32_t CheckBlast_IsNGStatus(Sqrat::Object) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  if (c->blast_ng != 0) return 1;
  if (Chara_IsInBound(c)) {
    if (c->guard_state != 0) return 0;
    const PLAYER_DATA* p = CnPlayer(c);
    return (p != nullptr && p->move.spark_disable_move != 0) || CnEnemyForbidsBlast(c) ? 1 : 0;
  }
  return !c->IsMoveAble() && CnEnemyForbidsBlast(c) ? 1 : 0;
}

// The blast mark of a bound: the first frame of the bound decides whether
// the enemy forbade a blast then, and the whole bound keeps that answer in
// its move code.
constexpr int32_t kCnBlastRefusedCode = 0x800;
constexpr int32_t kCnBlastRefusedBound = 0x100;
int32_t CheckBlast_BoundInit(Sqrat::Object) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 1;
  const bool forbidden = CnEnemyForbidsBlast(c);
  if (forbidden) c->move.move_codes[0] |= kCnBlastRefusedCode;
  PLAYER_DATA* p = CnPlayer(c);
  if (Chara_IsInBound(c) && c->guard_rec.words[CHARA_STATUS_REC::kVectorCount] == 0) {
    if (p != nullptr) p->pwork_1 = forbidden ? (p->pwork_1 | kCnBlastRefusedBound) : (p->pwork_1 & ~kCnBlastRefusedBound);
  } else if (p != nullptr && (p->pwork_1 & kCnBlastRefusedBound) != 0) {
    c->move.move_codes[0] |= kCnBlastRefusedCode;
  }
  return 1;
}

// The damage flag word: its top bit marks a running combo state (the hit
// code sets it, the end of the bound clears the word); the other bits are
// the scripts' while it runs.
constexpr uint32_t kCnDamageRunning = 0x80000000u;
int32_t DamageFlag_IsBound(Sqrat::Object) {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr && (c->timed_mask & kCnDamageRunning) != 0 ? 1 : 0;
}

int32_t DamageFlag_Func(int32_t value, int32_t mode) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr || (c->timed_mask & kCnDamageRunning) == 0) return 0;
  uint32_t& word = c->timed_mask;
  const uint32_t v = static_cast<uint32_t>(value);
  switch (mode) {
    case 0: word = v | kCnDamageRunning; break;  // _ValSet
    case 2: word |= v; break;                    // _ValAdd
    case 3: word = kCnDamageRunning; break;      // _ValClear
    case 4: word &= ~v; break;                   // _ValErase
    case 5: return (word & v) != 0 ? 1 : 0;      // _ValCheck
    default: break;                              // _ValGet and others read
  }
  return static_cast<int32_t>(word);
}

// How this match is played for the character's side: ranked or player
// match, online or not, and (online) whether this machine controls the
// side or only watches.
BtlMvFunc::MvNetworkInfo GetMvNetworkInfo() {
  BtlMvFunc::MvNetworkInfo out;
  if (CnPlayer(CurrentChara()) == nullptr) return out;
  const int32_t kind = BtlState().BtlSessionWords.network_kind;
  if (BtlState().BtlSessionWords.online != 0) {
    if (kind == 1) out.NetworkVsMode = 0;
    if (kind == 2) out.NetworkVsMode = 1;
    const int32_t local = BtlState().BattleInput.local_side;
    out.NetworkVsControlType = static_cast<int16_t>(local == -1 ? 2 : CurrentChara()->side == local ? 0 : 1);
  } else {
    if (kind == 1) out.NetworkVsMode = 2;
    if (kind == 2) out.NetworkVsMode = 3;
  }
  return out;
}

const ScriptFunction kCounterFunctions[] = {
    Fn("AddAirCount", &AddAirCount),
    Fn("AddAirJumpCount", &AddAirJumpCount),
    Fn("SetAirJumpOK", &SetAirJumpOK),
    Fn("ClearAllAirCounts", &ClearAllAirCounts),
    Fn("SetWallCount", &SetWallCount),
    Fn("SetComboLimit", &SetComboLimit),
    Fn("ClearComboLimit", &ClearComboLimit),
    Fn("CalcHitValue", &CalcHitValue),
    Fn("SetGrvLimit", &SetGrvLimit),
    Fn("GetHoseiMinValue", &GetHoseiMinValue),
    Fn("SetHoseiMinValue", &SetHoseiMinValue),
    Fn("GetHoseiBaseMinValue", &GetHoseiBaseMinValue),
    Fn("SetHoseiBaseMinValue", &SetHoseiBaseMinValue),
    Fn("GetComboInfo", &GetComboInfo),
    Fn("AddComboCount", &AddComboCount),
    Fn("SetComboRateValue", &SetComboRateValue),
    Fn("AddComboRate", &AddComboRate),
    Fn("ComboPoint_Calc", &ComboPoint_Calc),
    Fn("BoundCorrect_Calc", &BoundCorrect_Calc),
    Fn("AirSkill_Begin", &AirSkill_Begin),
    Fn("AirSkill_Check", &AirSkill_Check),
    Fn("Achievement_Unlock", &Achievement_Unlock),
    Fn("UseSkill_Check", &UseSkill_Check),
    Fn("GetSolvaneFervorMode", &GetSolvaneFervorMode),
    Fn("SetSolvaneFervorMode", &SetSolvaneFervorMode),
    Fn("IsBgmAuto", &IsBgmAuto),
    Fn("IsBgmMute", &IsBgmMute),
    Fn("SetBattleBgm", &SetBattleBgm),
    Fn("CheckBlast_IsNGStatus", &CheckBlast_IsNGStatus),
    Fn("CheckBlast_BoundInit", &CheckBlast_BoundInit),
    Fn("DamageFlag_IsBound", &DamageFlag_IsBound),
    Fn("DamageFlag_Func", &DamageFlag_Func),
    Fn("GetMvNetworkInfo", &GetMvNetworkInfo),
};

}  // namespace

extern const BindingFamily kCounterFamily{.table = "BMvTbl", .functions = kCounterFunctions};

}  // namespace battle_script
