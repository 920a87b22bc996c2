// tDDC: the gauge table that character scripts written for other gauge
// systems call. This game has none of those systems (ace time, blast,
// heat, orbit drive, support calls, gems, power-up counts, sub specials),
// so their functions take their arguments and answer what "not in use"
// means to such a script: 0, 1, -1 or nothing. Only six do work: three mode
// questions and three that change a character's life, its source-damage
// override and its player's reverse correction. Everything they change is a
// field of the fighter records, so it is in the battle state image already.
#include <cstdint>

#include "battle/hits/attack_catch.h"
#include "battle/battle_result.h"
#include "battle/battle_start.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_ops.h"
#include "battle/objects/chara_timers.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "core/battle_setting.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

namespace {

constexpr int32_t kDdcSecondLessonMode = 5;
constexpr int32_t kDdcDefaultReverseRecovery = 60;

// A handler whose system this game does not have: any arguments, one answer.
template <int32_t Result, class... Ignored>
int32_t DdcAnswer(Ignored...) {
  return Result;
}
template <class... Ignored>
void DdcIgnore(Ignored...) {}
using DdcArg = Sqrat::Object;

bool DdcIsTable(const Sqrat::Object& o) { return o.GetType() == OT_TABLE; }

// Normal battle, score attack, time attack and survival of the single-play
// mode (one player against the computer), and the second lesson mode.
int32_t IsSingleMode() {
  const CBtlSetting& s = battle::BtlSetting();
  if (s.GetGameMode() == kDdcSecondLessonMode) return 1;
  if (s.GetGameMode() != 0) return 0;
  switch (s.GetSinglePlayKind()) {
    case kSinglePlayNormal:
    case kSinglePlayScoreAttack:
    case kSinglePlayTimeAttack:
    case kSinglePlaySurvival:
      return 1;
    default:
      return 0;
  }
}

// Nobody plays on this machine: an attract battle, a replay being played
// back, or an online battle this machine only watches.
int32_t IsNotPlayMode() {
  if (battle::BtlSetting().IsDemo()) return 1;
  if (BtlState().BtlSessionWords.replay_mode == kReplayModePlayback) return 1;
  return Net_IsSpectatorView() ? 1 : 0;
}

// Online only: the character is on this machine's side, or this machine
// watches (and so sides with everybody).
int32_t IsNotEnemySide() {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr && Net_ShowsSide(c->side) ? 1 : 0;
}

// Heals or hurts the character itself, never during a knock-out: the round
// is being decided then and its life must stay as it was.
int32_t HP_Add(DdcArg args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr || BtlResult_KnockOutRuns()) return 0;
  const bool table = DdcIsTable(args);
  c->hp += table ? GetSlotInt(args, "hp", 0) : 0;
  c->hp_source += table ? GetSlotInt(args, "hpsource", 0) : 0;
  Chara_ClampLife(c);
  Chara_ResetLifeRecoveryDelay(c);
  return 1;
}

// The source-damage override: a running slot set with 0x80 is kept; a time
// of -1 with an ending event lasts until the event.
int32_t HP_SourceDamMode(DdcArg args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  const bool table = DdcIsTable(args);
  const auto value = static_cast<uint8_t>(table ? GetSlotInt(args, "value", 0) : 0);
  const int32_t time = table ? GetSlotInt(args, "time", 0) : 0;
  const auto flag = static_cast<uint8_t>(table ? GetSlotShort(args, "flag", 0) : 0);
  CHARA_TIMED_FLAG& slot = c->hp_source_dam_mode;
  if ((flag & kTimedKeepWhileRunning) != 0 && slot.time > 0) return 1;
  slot.time = time == -1 && (flag & kTimedEndAny) != 0 ? kTimedUntilEvent : time;
  slot.value = value;
  slot.mode = flag;
  return 1;
}

// The player's reverse correction rises or falls by `hosei` (kept within
// 0..10,000) and is held at least `recovery` frames before it decays.
int32_t ReverseCorrect_Set(DdcArg args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  PLAYER_DATA* p = c->player != nullptr ? c->player : c->parent != nullptr ? c->parent->player : nullptr;
  if (p == nullptr) return 0;
  const bool table = DdcIsTable(args);
  ReverseCorrect_Add(p, table ? GetSlotInt(args, "hosei", 0) : 0,
                     table ? GetSlotInt(args, "recovery", kDdcDefaultReverseRecovery) : kDdcDefaultReverseRecovery);
  return 0;
}

const ScriptFunction kGaugeCompatFunctions[] = {
    Fn("Ace_Add", &DdcAnswer<0, DdcArg>),
    Fn("Ace_GetValue", &DdcAnswer<0>),
    Fn("Ace_GetMax", &DdcAnswer<0>),
    Fn("Ace_TimeAdd", &DdcAnswer<0, DdcArg, DdcArg>),
    Fn("Ace_CheckTime", &DdcAnswer<0>),
    Fn("Ace_CheckStatus", &DdcAnswer<0>),
    Fn("Ace_GetTime", &DdcAnswer<0>),
    Fn("Ace_SetTimeValue", &DdcIgnore<DdcArg, DdcArg>),
    Fn("Ace_SetInstallCount", &DdcIgnore<DdcArg>),
    Fn("Ace_TimeDamageMinus", &DdcIgnore<DdcArg>),
    Fn("Ace_TimeClear", &DdcIgnore<>),
    Fn("Ace_FinalizeProc", &DdcAnswer<0>),
    Fn("Ace_SubMax", &DdcAnswer<0>),
    Fn("AceWatch_SetEndPalette", &DdcIgnore<DdcArg, DdcArg>),
    Fn("AceWatch_SetParam", &DdcIgnore<DdcArg, DdcArg>),
    Fn("AceWatch_GetParam", &DdcAnswer<0, DdcArg>),
    Fn("Blast_AddPoint", &DdcAnswer<0, DdcArg>),
    Fn("Blast_IsUse", &DdcAnswer<0>),
    Fn("Blast_Use", &DdcAnswer<0, DdcArg>),
    Fn("Blast_SetParam", &DdcAnswer<0, DdcArg>),
    Fn("Blast_SetFailed", &DdcAnswer<0, DdcArg>),
    Fn("Blast_GetUseMode", &DdcAnswer<0>),
    Fn("Blast_CheckClimaxMode", &DdcAnswer<0>),
    Fn("Blast_EndClimaxMode", &DdcAnswer<0>),
    Fn("Blast_SetClimaxTime", &DdcAnswer<0, DdcArg, DdcArg>),
    Fn("Heat_CheckMode", &DdcAnswer<0>),
    Fn("Heat_GetTimeCost", &DdcAnswer<0>),
    Fn("Heat_UseGauge", &DdcAnswer<0>),
    Fn("Orbit_GetType", &DdcAnswer<0>),
    Fn("Orbit_SetType", &DdcAnswer<0, DdcArg>),
    Fn("Orbit_GetValue", &DdcAnswer<0>),
    Fn("Orbit_SetValue", &DdcAnswer<0, DdcArg>),
    Fn("Orbit_AddValue", &DdcAnswer<0, DdcArg>),
    Fn("Orbit_OrbitDriveStart", &DdcAnswer<0, DdcArg>),
    Fn("Orbit_OrbitDriveEnd", &DdcAnswer<0>),
    Fn("Orbit_OrbitDriveIsInfinite", &DdcAnswer<0>),
    Fn("Orbit_ChangeOrbitDriveTimeSpeed", &DdcAnswer<1, DdcArg>),
    Fn("Support_IsUse", &DdcAnswer<0>),
    Fn("Support_Use", &DdcAnswer<0>),
    Fn("Support_SetFailed", &DdcAnswer<0, DdcArg>),
    Fn("Support_StartRecast", &DdcAnswer<0, DdcArg>),
    Fn("Support_GetCallCount", &DdcAnswer<0>),
    Fn("Support_SetRecastCost", &DdcAnswer<0, DdcArg>),
    Fn("Support_GetRecastCost", &DdcAnswer<0>),
    Fn("Support_SetPowerupRecastMax", &DdcIgnore<DdcArg>),
    Fn("Support_GetType", &DdcAnswer<0>),
    Fn("Support_GetCharaNo", &DdcAnswer<0>),
    Fn("Support_GetSelectColor", &DdcAnswer<0>),
    Fn("Support_SetMessage", &DdcAnswer<1, DdcArg, DdcArg, DdcArg>),
    Fn("ExGem_Attack", &DdcIgnore<DdcArg, DdcArg>),
    Fn("Gem_AddCount", &DdcIgnore<DdcArg>),
    Fn("Gem_GetRunFlag", &DdcAnswer<0, DdcArg>),
    Fn("Gem_IsWorking", &DdcAnswer<0, DdcArg>),
    Fn("Gem_IsWorkingEff", &DdcAnswer<0, DdcArg>),
    Fn("Gem_SetMessage", &DdcAnswer<1, DdcArg, DdcArg>),
    Fn("Gem_SetMessageEx", &DdcAnswer<1, DdcArg, DdcArg, DdcArg, DdcArg>),
    Fn("PowerUpSys_GetCount", &DdcAnswer<0, DdcArg>),
    Fn("PowerUpSys_GetLast", &DdcAnswer<-1>),
    Fn("PowerUpSys_IsDouble", &DdcAnswer<-1, DdcArg>),
    Fn("SubSp_GetChara", &DdcAnswer<0>),
    Fn("SubSp_GetType", &DdcAnswer<0>),
    Fn("SkillCountPlus", &DdcIgnore<DdcArg>),
    Fn("AchievementSousai", &DdcIgnore<>),
    Fn("IsSingleMode", &IsSingleMode),
    Fn("IsNotPlayMode", &IsNotPlayMode),
    Fn("IsNotEnemySide", &IsNotEnemySide),
    Fn("HP_Add", &HP_Add),
    Fn("HP_SourceDamMode", &HP_SourceDamMode),
    Fn("ReverseCorrect_Set", &ReverseCorrect_Set),
};

}  // namespace

// The table also binds BMvConst again, adding no constants.
extern const BindingFamily kGaugeCompatFamily{
    .table = "tDDC", .functions = kGaugeCompatFunctions, .constant_alias = "BMvConst"};

}  // namespace battle_script
