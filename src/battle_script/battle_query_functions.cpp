// BMvTbl: what the character scripts ask the battle about itself (the
// round, the stage and its characters, training drills, the talk scene, the
// subtitles, the last hit partner's patterns), BMvIf.StdCall (a frame
// command run from script) and the class CBtlInfo (character and music
// questions that need no current character).
#include <cstdint>
#include <string>

#include "battle/battle_choices.h"
#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "battle/battle_stats.h"
#include "battle/objects/battle_stop.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/hits/chara_opponents.h"
#include "battle/frame_commands.h"
#include "battle/hits/guard_check.h"
#include "battle/records/round_timer.h"
#include "battle/hits/training_counters.h"
#include "battle/records/win_mark.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "chardata/mrv6_file.h"
#include "core/battle_setting.h"
#include "battle/battle_state.h"

using namespace chardata;
using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

using namespace BtlMvFunc;

// Music and characters of the battle, for the shared scripts: an instance
// holds nothing and every method reads the battle when called.
struct CBtlInfo {
  int32_t CheckCharaAlive(int32_t chara) const;
  int32_t CheckCharaAlive_str(const char* name) const;
  int32_t IsSelectBgm() const;
  int32_t GetSelectBgm() const;
  int32_t IsBgmAuto() const;
  int32_t IsBgmMute() const;
  int32_t GetFixStageBGM() const;
  void SetBattleBgm(int32_t v) const;
};

namespace {

constexpr int32_t kQyMaxShownSeconds = 999;
constexpr int32_t kQyFramesPerSecond = 60;

// The fighter whose values the character's round questions are about: its
// player link, else its parent's.
const PLAYER_DATA* QyPlayer(const CHARA_DATA* c) {
  if (c == nullptr) return nullptr;
  if (c->GetObjectKind() == 1) return static_cast<const PLAYER_DATA*>(c);
  if (c->player != nullptr) return c->player;
  return c->parent != nullptr ? c->parent->player : nullptr;
}

bool QyKnockedOut(const PLAYER_DATA* p) { return p != nullptr && p->ko_state[0] != 0; }

// Training: the single-play training kind of mode 0, or game mode 3.
bool QyTraining() { return battle::BtlSetting().IsTraining(); }
bool QyTutorial() { return battle::BtlSetting().IsTutorial(); }

// The round's seconds as the scripts count them: the frames left / 60 plus
// one (the last frame shows 1), 0 once none are left, -1 with no limit.
int16_t QySecondsLeft(const RoundTimer& t) {
  if (t.setting == kRoundTimerNoLimit) return -1;
  if (t.framesLeft == 0) return 0;
  const int32_t seconds = (t.framesLeft < 0 ? 0 : t.framesLeft) / kQyFramesPerSecond + 1;
  return static_cast<int16_t>(seconds > kQyMaxShownSeconds ? kQyMaxShownSeconds : seconds);
}

MvRoundStatus GetMvRoundStatus() {
  MvRoundStatus out;
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return out;
  out.isKo = QyKnockedOut(Btl_GetActiveFighter(0)) || QyKnockedOut(Btl_GetActiveFighter(1)) ? 1 : 0;
  out.isMyKo = QyKnockedOut(QyPlayer(c)) ? 1 : 0;
  const CBtlWinMark& marks = Btl_GetWinMark();
  const int32_t mode = battle::BtlSetting().GetGameMode();
  const int32_t kind = battle::BtlSetting().GetSinglePlayKind();
  if (mode == 4 || mode == 5) {
    out.Round = -2;
  } else if (mode == 3 || (mode == 0 && (kind == kSinglePlayTrainingAC || kind == kSinglePlaySurvival))) {
    out.Round = -1;
  } else {
    out.Round = static_cast<int16_t>(marks.rounds_played + 1);
  }
  if (c->side < 2) {
    const int32_t mine = c->side;
    const int32_t other = 1 - mine;
    out.isWinRound = marks.slots[mine].wins > 0 ? 1 : 0;
    out.isLoseRound = marks.slots[other].wins > 0 ? 1 : 0;
    // The side lost the match's first round.
    out.isFirstLoseRound = marks.rounds_played > 0 && marks.results[0] == other ? 1 : 0;
    const int32_t winner = BtlResult_Get().winner;
    out.WinType = static_cast<int16_t>(winner < 0 ? -1 : winner == mine ? 1 : 0);
  } else {
    out.WinType = static_cast<int16_t>(BtlResult_Get().winner < 0 ? -1 : 0);
  }
  // A round past the most a match can take without draws.
  out.isExtraRound = marks.rounds_played + 1 > 2 * Btl_GetRoundsToWin() - 1 ? 1 : 0;
  out.Time = QySecondsLeft(RoundTimer_Get());
  out.TimeUpdate = static_cast<int16_t>(Btl_IsRunningFree() != 0 ? 1 : 0);
  out.CharaMoveMode = static_cast<int16_t>(BtlState().BtlStateWords.round_call_state);
  return out;
}

// The characters the sides fight with (the battle's copy of the
// selection).
int32_t QySelectedChara(int32_t side) { return BtlState().BtlPcInfo[side].chara_no; }

MvStageStatus GetMvStageStatus() {
  MvStageStatus out;
  out.story = static_cast<int16_t>(battle::BtlSetting().GetGameMode() == 0 ? 1 : 0);
  out.startSide = static_cast<int16_t>(battle::BtlSetting().GetMainSide());
  out.chara0 = QySelectedChara(0);
  out.chara1 = QySelectedChara(1);
  return out;
}


// A talk scene over the battle holds its script until the talk ends.
int32_t TalkScript_IsDone() { return Btl_IsTalkHolding() != 0 ? 0 : 1; }

int32_t GetSubtitleFlag() { return BtlState().BtlChoices.subtitles; }

void BattleActivity_Increment(int32_t n) { Btl_IncrementActivity(n); }

// Only the dummy's side (the side the player does not start on) drills.
bool QyDummySide(const CHARA_DATA* c) { return c->side != battle::BtlSetting().GetMainSide(); }

// The cancel-shield drill: at the move count the drill names, on the first
// frame of a move, the dummy shields at the drill's rate.
int32_t TM_GetCancelShieldTiming() {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr || !QyTraining() || !QyDummySide(c)) return 0;
  const PLAYER_DATA* p = QyPlayer(c);
  const BtlTrainingSettings& drill = BtlState().BtlTrainingSettings;
  const int32_t t = drill.cancel_shield_timing;
  if (p == nullptr || t == 0 || t != p->cancel_shield_timing || c->mv_unique[1] != 0) return 0;
  return Btl_RollPercent(drill.cancel_shield_rate) ? t : 0;
}

void TM_SetDownStatus() {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr || !QyDummySide(c) || QyTraining() || !QyTutorial()) return;
  BtlState().BtlTutorialSettings.down_status = 2;
}

// Whether the character's last hit partner's fighter has met pattern `num`
// in its pattern set, or (num below 0) the character's current pattern
// conflicts with the set (a new instance of a pattern it met).
int32_t HitPat_Check(Sqrat::Object args) {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr || args.GetType() != OT_TABLE || c->last_hit_chara == nullptr) return 0;
  const int32_t num = GetSlotInt(args, "num", -1);
  if (num >= 0) return Chara_SkillPatContainsKey(c->last_hit_chara, num);
  return Chara_CheckHitPattern(c->last_hit_chara, c->anim);
}

const ScriptFunction kBattleQueryFunctions[] = {
    Fn("GetMvRoundStatus", &GetMvRoundStatus),
    Fn("GetMvStageStatus", &GetMvStageStatus),
    Fn("TalkScript_IsDone", &TalkScript_IsDone),
    Fn("GetSubtitleFlag", &GetSubtitleFlag),
    Fn("BattleActivity_Increment", &BattleActivity_Increment),
    Fn("TM_GetCancelShieldTiming", &TM_GetCancelShieldTiming),
    Fn("TM_SetDownStatus", &TM_SetDownStatus),
    Fn("HitPat_Check", &HitPat_Check),
};

// ---- BMvIf ----

constexpr int32_t kQyCommandParams = 10;

// One frame command run now for the character: `type` and the first ten
// integers of `param` (anything else 0). Nothing while the character is
// stopped or for type 0.
int32_t QyStdCall(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr || !Chara_IsNotStopped(c)) return 0;
  Mrv6ConditionBlock command;
  command.kind = GetSlotInt(args, "type", 0);
  if (command.kind == 0) return 0;
  const Sqrat::Object params = GetSlotObject(args, "param");
  if (params.GetType() == OT_ARRAY) {
    SQ_ObjectArray list(params);
    for (int32_t i = 0; i < list.GetLength() && i < kQyCommandParams; ++i) {
      Sqrat::Object e;
      if (list.GetAt(&e, i) && e.GetType() == OT_INTEGER) command.params[i] = GetObjectInt(e);
    }
  }
  Chara_ExecObjectCommand(c, command);
  return 1;
}

const ScriptFunction kEngineInterfaceFunctions[] = {
    Fn("StdCall", &QyStdCall),
};

void BindBattleInfo(Sqrat::Table& table) {
  RecordClass<CBtlInfo>(table, "CBtlInfo")
      .Func("CheckCharaAlive", &CBtlInfo::CheckCharaAlive)
      .Func("CheckCharaAlive_str", &CBtlInfo::CheckCharaAlive_str)
      .Func("IsSelectBgm", &CBtlInfo::IsSelectBgm)
      .Func("GetSelectBgm", &CBtlInfo::GetSelectBgm)
      .Func("IsBgmAuto", &CBtlInfo::IsBgmAuto)
      .Func("IsBgmMute", &CBtlInfo::IsBgmMute)
      .Func("GetFixStageBGM", &CBtlInfo::GetFixStageBGM)
      .Func("SetBattleBgm", &CBtlInfo::SetBattleBgm);
}

}  // namespace

int32_t CBtlInfo::CheckCharaAlive(int32_t chara) const {
  return chara >= 0 && (chara == QySelectedChara(0) || chara == QySelectedChara(1)) ? 1 : 0;
}
int32_t CBtlInfo::CheckCharaAlive_str(const char* name) const {
  const auto& entries = BtlCharaTable().entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].in_use != 0 && entries[i].name_short == name) return CheckCharaAlive(static_cast<int32_t>(i));
  }
  return 0;
}
// Training picks its music at select; so does a versus match entered
// through character select (not one that a challenge started).
int32_t CBtlInfo::IsSelectBgm() const {
  const int32_t mode = battle::BtlSetting().GetGameMode();
  if (battle::BtlSetting().IsTraining()) return 1;
  if (mode == 1 || mode == 2) return BtlState().BtlChoices.entry == 0 ? 1 : 0;
  return 0;
}
int32_t CBtlInfo::GetSelectBgm() const { return BtlState().BtlChoices.select_bgm; }
int32_t CBtlInfo::IsBgmAuto() const { return BattleBgmNumber_Get() == -1 ? 1 : 0; }
int32_t CBtlInfo::IsBgmMute() const { return BattleBgmNumber_Get() == -2 ? 1 : 0; }
// The stage's fixed music: the arcade route stage's character's theme, else
// the theme of the side the player faces (its own side in training and
// lessons, side 1 online).
int32_t CBtlInfo::GetFixStageBGM() const {
  const int32_t start = battle::BtlSetting().GetMainSide();
  const CBtlPcInfo::ArcadeRoute& route = BtlState().BtlPcInfo[start].route;
  if (route.current >= 0 && static_cast<size_t>(route.current) < route.stages.size() &&
      route.stages[static_cast<size_t>(route.current)].chara >= 0) {
    return GetCharaThemeBgm(route.stages[static_cast<size_t>(route.current)].chara);
  }
  const int32_t mode = battle::BtlSetting().GetGameMode();
  int32_t side = 1 - start;
  if (battle::BtlSetting().IsTraining() || mode == 4 || mode == 5) {
    side = start;
  } else if (BtlState().BtlSessionWords.online != 0) {
    side = 1;
  }
  return GetCharaThemeBgm(QySelectedChara(side));
}
void CBtlInfo::SetBattleBgm(int32_t v) const { BattleBgmNumber_Set(v); }

extern const BindingFamily kBattleQueryFamily{
    .table = "BMvTbl", .functions = kBattleQueryFunctions, .bind_classes = &BindBattleInfo};
extern const BindingFamily kEngineInterfaceFamily{.table = "BMvIf", .functions = kEngineInterfaceFunctions};

}  // namespace battle_script
