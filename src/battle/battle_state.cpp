#include "battle/battle_state.h"

#include "battle/battle_proc.h"
#include "battle/battle_round.h"
#include "battle/battle_stats.h"
#include "battle/battle_words.h"
#include "battle/chara_update.h"
#include "battle/hits/combo_state.h"
#include "battle/hit_spark.h"
#include "battle/replay_recorder.h"
#include "battle/score_calc.h"

namespace battle {

namespace detail {

BattleState* g_current_battle_state = nullptr;
// The process record's CPU state at exit (see ProcessBattleState).
BtlOwnedState* g_cpu_state_kept_at_exit = nullptr;

BattleState& ProcessBattleState() {
  // The process's own battle, made at its first use and destroyed at exit,
  // all but the CPU's state: its scripts' closures belong to the battle VM,
  // which is gone by the time statics die (the shell releases the CPU's
  // slots while the VM lives). It stays reachable, so no leak is reported.
  // It is made headless: it exists before the shell, which hands it the
  // providers' hosts at start-up.
  // Its words are the ones the menus and the scene flow keep in core: they
  // set it up and read its outcome back.
  struct ProcessRecord {
    BattleState state{HeadlessHosts()};
    ProcessRecord() { state.process_words = true; }
    ~ProcessRecord() {
      g_cpu_state_kept_at_exit = state.cpu_state.release();
    }
  };
  static ProcessRecord record;
  if (g_current_battle_state == nullptr) MakeCurrent(&record.state);
  return record.state;
}

void MakeCurrent(BattleState* state) { g_current_battle_state = state; }

}  // namespace detail

namespace {

// The objects' questions, answered from the record that is current (the
// objects ask of the one they belong to, which is current while they run).
class BattleObjectsHost final : public BtlObjectsHost {
 public:
  bool ComboRunning(int32_t side) const override { return Btl_IsComboDisplayActive(BtlState(), side) != 0; }
  void SettleProration(CHARA_DATA* object) const override { Chara_SettleProration(BtlState(), object); }
  int32_t CharaNo(int32_t side) const override { return BtlState().BtlPcInfo[side].chara_no; }
  bool UpdateActive(const CHARA_DATA* object) const override { return Chara_IsUpdateActive(object) != 0; }
};

const BattleObjectsHost battle_objects_host;

// The input's questions, answered from the record that is current, as the
// objects' are.
class BattleInputHost final : public BtlInputHost {
 public:
  int32_t ReplayMode() const override { return BtlState().BtlSessionWords.replay_mode; }
  int32_t RoundCallState() const override { return BtlState().BtlStateWords.round_call_state; }
  bool RoundOpen() const override { return Btl_IsRoundOpen() != 0; }
  bool KoRegistered() const override { return BtlRound_IsKoRegistered(); }
  CpuInputSource& Cpu() const override { return *BtlState().hosts.cpu; }
  void FeedLessonInput(BtlInputState& input, const PLAYER_DATA* body, int32_t* direction,
                       int32_t* buttons) const override {
    BtlProc_Tutorial().FeedLessonInput(input, body, direction, buttons);
  }
  void ReplayFrameTaken() const override { ReplayRec_StepFrame(); }
  int32_t DecideDummyReaction(PLAYER_DATA* body, int32_t* refresh) const override {
    return BtlProc_Training().DecideDummyReaction(body, refresh);
  }
  int32_t DummyReactionWord() const override { return BtlProc_Training().DummyReactionWord(); }
  void SetDummyReactionWord(int32_t word) const override { BtlProc_Training().SetDummyReactionWord(word); }
  int32_t ApplyMoveAndUpdate(CHARA_DATA* object, int32_t apply) const override {
    return Chara_ApplyMoveAndUpdate(object, apply);
  }
  void UpdateCharaData(CHARA_DATA* object) const override { UpdateCharaData_Func(object); }
};

const BattleInputHost battle_input_host;

// The hits' questions, answered from the record that is current, as the
// objects' are.
class BattleHitsHost final : public BtlHitsHost {
 public:
  bool TimersRun() const override { return Btl_CanCountTimer() != 0; }
  bool RunningFree() const override { return Btl_IsRunningFree() != 0; }
  bool RoundSettling() const override {
    const BtlStateWords& words = BtlState().BtlStateWords;
    return words.round_call_state != 0 || words.round_finish[0] != 0 || words.round_finish[1] != 0;
  }
  int32_t RunKoCheck(CHARA_DATA* object, int32_t queue) const override { return Chara_RunKoCheck(object, queue); }
  void SpawnSpark(CHARA_DATA* target, CHARA_DATA* attacker, int32_t kind, int32_t spark_index) const override {
    Hit_SpawnSpark(target, attacker, kind, spark_index);
  }
  void AnnounceCounter(CHARA_DATA* target, CHARA_DATA* attacker) const override { Hit_AnnounceCounter(target, attacker); }
  void ChipTaken(const CHARA_DATA* attacker, int32_t chip) const override { Btl_RecordChipStatistics(attacker, chip); }
  void DamageScored(const CHARA_DATA* attacker, int32_t damage) const override {
    ScoreCalc_AddDamageScore(attacker, damage);
  }
  void DamageTaken(const CHARA_DATA* target, const CHARA_DATA* attacker, int32_t damage) const override {
    RecordDamageStatistics(target, attacker, damage);
  }
  void LessonHit(CHARA_DATA* attacker, CHARA_DATA* defender, bool guarded) const override {
    BtlProc_Tutorial().LessonHit(attacker, defender, guarded);
  }
  int32_t SurvivalWinsAgainstPlayer(const CHARA_DATA* attacker) const override {
    if (attacker == nullptr || !BtlSetting().IsSurvival()) return 0;
    const int32_t player_side = BtlSetting().GetMainSide();
    if (attacker->side == player_side) return 0;
    return BtlState().BtlPcInfo[player_side].survival_wins;
  }
  BtlJudgeWords JudgeWords(int32_t side) const override {
    const CBtlGrvGauge& g = BtlState().GrvGaugeState.gauge[side & 1];
    return BtlJudgeWords{g.break_state, g.break_timer, g.judge_result, g.result_before_convert};
  }
};

const BattleHitsHost battle_hits_host;

}  // namespace

BattleState::BattleState(const BtlHosts& battle_hosts) : BattleStateFields(), hosts(battle_hosts) {
  host = &battle_objects_host;
  input_host = &battle_input_host;
  hits_host = &battle_hits_host;
}

BtlStateScope::BtlStateScope(BattleState& state) : previous_(&BtlState()) {
  detail::MakeCurrent(&state);
}

BtlStateScope::~BtlStateScope() {
  detail::MakeCurrent(previous_);
}

}  // namespace battle
